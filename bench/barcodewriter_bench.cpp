// The barcode writer against zint alone on the same symbol: the writer is
// zint's encode-and-buffer plus the hand-over of its bitmap into an ARGB32
// picture; the baseline is ZBarcode_Encode_and_Buffer by itself, its symbol
// made and freed outside the timed part.
#include "barcode/barcodewriter.h"
#include "benchsupport.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <zint.h>

namespace {

QByteArray text(int length)
{
    static const char kAlphabet[] =
        "Zelvin OCR barcode 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ.";
    QByteArray data(length, ' ');
    for (int i = 0; i < length; ++i)
        data[i] = kAlphabet[i % (sizeof kAlphabet - 1)];
    return data;
}

QByteArray digits(int length)
{
    QByteArray data(length, '0');
    for (int i = 0; i < length; ++i)
        data[i] = char('0' + (i * 7 + 3) % 10);
    return data;
}

struct Case {
    const char* name;
    int symbology;
    QByteArray data;
};

const Case& caseOf(int index)
{
    static const Case cases[] = {
        {"QR", BARCODE_QRCODE, text(2000)},
        {"DataMatrix", BARCODE_DATAMATRIX, text(2000)},
        {"Code128", BARCODE_CODE128, digits(80)},
    };
    return cases[index];
}

void BM_Writer(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    state.SetLabel(c.name);
    const BarcodeWriter::Options options{c.symbology, true, false};
    for (auto _ : state) {
        BarcodeWriter::Result result = BarcodeWriter::writeUtf8(options, c.data);
        if (!result.succeeded())
            state.SkipWithError("the writer failed");
        benchmark::DoNotOptimize(result.picture.constBits());
    }
}
BENCHMARK(BM_Writer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZintAlone(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    state.SetLabel(c.name);
    for (auto _ : state) {
        state.PauseTiming();
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = c.symbology;
        symbol->show_hrt = 1;
        symbol->input_mode = UNICODE_MODE;
        state.ResumeTiming();
        const int code = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(c.data.constData()),
                                                    int(c.data.size()), 0);
        state.PauseTiming();
        if (code >= ZINT_ERROR)
            state.SkipWithError("zint failed");
        benchmark::DoNotOptimize(symbol->bitmap);
        ZBarcode_Delete(symbol);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZintAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hand-over alone: zint's bitmap of the case, kept outside the timed part.
void BM_HandOver(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    state.SetLabel(c.name);
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = c.symbology;
    symbol->show_hrt = 1;
    symbol->input_mode = UNICODE_MODE;
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(c.data.constData()),
                                   int(c.data.size()), 0) >= ZINT_ERROR)
        state.SkipWithError("zint failed");
    for (auto _ : state) {
        const QImage picture = BarcodeWriter::fromRgbTriplets(symbol->bitmap, symbol->bitmap_width,
                                                              symbol->bitmap_height);
        benchmark::DoNotOptimize(picture.constBits());
    }
    ZBarcode_Delete(symbol);
}
BENCHMARK(BM_HandOver)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void printComparison(const std::map<std::string, double>& m)
{
    std::printf("\nWriter against zint alone (median ms), load %s\n", BenchSupport::loadAverage().c_str());
    for (int i = 0; i < 3; ++i) {
        const std::string arg = "/" + std::to_string(i);
        const double writer = BenchSupport::find(m, "BM_Writer" + arg);
        const double zint = BenchSupport::find(m, "BM_ZintAlone" + arg);
        if (writer < 0 || zint <= 0)
            continue;
        std::printf("  %-11s writer %8.3f   zint %8.3f   ratio %.2f\n", caseOf(i).name, writer, zint, writer / zint);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // ZELVIN_BENCH_KEEP_HEAP=1: freed memory stays with the process, as in a
    // program that has run a while, so neither side pays for fresh pages.
    // On a loaded virtual machine a page fault costs tens of microseconds and
    // the writer's second buffer (the picture) then weighs more than its pass.
    if (std::getenv("ZELVIN_BENCH_KEEP_HEAP")) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    }
    return BenchSupport::runRecorded(argc, argv, printComparison);
}

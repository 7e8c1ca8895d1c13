// The barcode writer against zint alone on the same symbol: the writer is
// zint's symbol made, encoded and buffered, and freed, plus the hand-over of
// its bitmap into an ARGB32 picture; the baseline is the same zint work by
// itself, its symbol made and freed inside the timed part as the writer's
// is. A memcpy of the writer's picture into a buffer that exists stands
// beside each as the floor. Medians of interleaved repetitions.
#include "barcode/barcodewriter.h"
#include "benchsupport.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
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
BENCHMARK(BM_Writer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(9)->UseRealTime();

void BM_ZintAlone(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    state.SetLabel(c.name);
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = c.symbology;
        symbol->show_hrt = 1;
        symbol->input_mode = UNICODE_MODE;
        const int code = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(c.data.constData()),
                                                    int(c.data.size()), 0);
        if (code >= ZINT_ERROR)
            state.SkipWithError("zint failed");
        benchmark::DoNotOptimize(symbol->bitmap);
        ZBarcode_Delete(symbol);
    }
}
BENCHMARK(BM_ZintAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(9)->UseRealTime();

// The floor: the writer's picture of the case copied once into a buffer that exists.
void BM_Memcpy(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    state.SetLabel(c.name);
    const QImage picture = BarcodeWriter::writeUtf8({c.symbology, true, false}, c.data).picture;
    std::vector<uchar> target(size_t(picture.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), picture.constBits(), target.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(9)->UseRealTime();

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
BENCHMARK(BM_HandOver)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(9)->UseRealTime();

void printComparison(const std::map<std::string, double>& m)
{
    std::printf("\nWriter against zint alone (median ms), load %s\n", BenchSupport::loadAverage().c_str());
    for (int i = 0; i < 3; ++i) {
        const std::string arg = "/" + std::to_string(i);
        const double writer = BenchSupport::find(m, "BM_Writer" + arg);
        const double zint = BenchSupport::find(m, "BM_ZintAlone" + arg);
        const double floor = BenchSupport::find(m, "BM_Memcpy" + arg);
        if (writer < 0 || zint <= 0)
            continue;
        std::printf("  %-11s writer %8.3f   zint %8.3f   ratio %.2f   memcpy %8.4f\n", caseOf(i).name, writer, zint,
                    writer / zint, floor);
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
    // The repetitions of every case interleave unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    args.push_back(nullptr);
    return BenchSupport::runRecorded(argc, args.data(), printComparison);
}

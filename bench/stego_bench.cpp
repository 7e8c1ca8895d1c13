// Hiding and revealing the longest message a 24-megapixel picture holds
// (8,999,995 characters, with a password), each beside the plain memory work
// it cannot do without: hiding against QImage::copy() of the same picture
// (hiding makes a copy anyway), revealing against a memcpy of the picture's
// 96 MB into a buffer that already exists.
#include "benchsupport.h"

#include "stego/stegocodec.h"

#include <QImage>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kMessageLength = 8'999'995; // (8n + 42) / 3 = 24,000,000 pixels exactly
const QString kPassword = QStringLiteral("correct horse");

const QImage& picture()
{
    static const QImage p = BenchSupport::photoLikePicture();
    return p;
}

const QString& message()
{
    static const QString m = [] {
        QString text(kMessageLength, Qt::Uninitialized);
        std::mt19937 rng(7);
        for (QChar& c : text)
            c = QChar(char16_t(32 + rng() % 224)); // printable Latin-1
        return text;
    }();
    return m;
}

const QImage& hiddenPicture()
{
    static const QImage p = StegoCodec::hide(picture(), message(), kPassword).picture;
    return p;
}

void BM_Copy(benchmark::State& state)
{
    const QImage& source = picture();
    for (auto _ : state) {
        QImage copy = source.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Hide(benchmark::State& state)
{
    const QImage& source = picture();
    const QString& text = message();
    for (auto _ : state) {
        StegoCodec::Hidden hidden = StegoCodec::hide(source, text, kPassword);
        benchmark::DoNotOptimize(hidden.picture.constBits());
    }
    if (StegoCodec::hide(source, text, kPassword).status != StegoCodec::Hidden::Status::Hidden)
        state.SkipWithError("the message did not fit");
}
BENCHMARK(BM_Hide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    const QImage& source = picture();
    const std::size_t bytes = std::size_t(source.sizeInBytes());
    std::vector<uchar> target(bytes, 1); // allocated and touched outside the timing
    for (auto _ : state) {
        std::memcpy(target.data(), source.constBits(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reveal(benchmark::State& state)
{
    const QImage& hidden = hiddenPicture();
    for (auto _ : state) {
        StegoResult result = StegoCodec::reveal(hidden, kPassword);
        benchmark::DoNotOptimize(&result);
    }
    const StegoResult check = StegoCodec::reveal(hidden, kPassword);
    if (!std::holds_alternative<QString>(check) || std::get<QString>(check) != message())
        state.SkipWithError("the message did not come back");
}
BENCHMARK(BM_Reveal)->Unit(benchmark::kMillisecond)->UseRealTime();

void printComparison(const std::map<std::string, double>& m)
{
    const double copy = BenchSupport::find(m, "BM_Copy"), hide = BenchSupport::find(m, "BM_Hide");
    const double memcpyTime = BenchSupport::find(m, "BM_Memcpy"), reveal = BenchSupport::find(m, "BM_Reveal");
    std::printf("\n%u hardware threads, load average %s\n", std::thread::hardware_concurrency(),
                BenchSupport::loadAverage().c_str());
    std::printf("%-8s %10s %-14s %10s %7s %7s\n", "step", "ms", "against", "ms", "ratio", "bound");
    if (copy > 0 && hide > 0)
        std::printf("%-8s %10.2f %-14s %10.2f %7.2f %7s\n", "hide", hide, "QImage::copy", copy, hide / copy, "2x");
    if (memcpyTime > 0 && reveal > 0)
        std::printf("%-8s %10.2f %-14s %10.2f %7.2f %7s\n", "reveal", reveal, "memcpy 96 MB", memcpyTime,
                    reveal / memcpyTime, "12x");
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runRecorded(argc, argv, printComparison);
}

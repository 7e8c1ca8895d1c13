// Hiding and revealing the longest message a 24-megapixel picture holds
// (8,999,995 characters, with a password), beside the floor of both: a memcpy
// of the picture's 96 MB into a buffer that already exists. Hiding makes a
// new picture; it is timed as the program meets it, in memory a picture just
// freed leaves (the previous round's result), and also in memory fresh from
// the system, whose pages are filled while the result is written.
#include "benchsupport.h"

#include "platform/picturememory.h"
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
BENCHMARK(BM_Hide)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Hide_FreshMemory(benchmark::State& state)
{
    const QImage& source = picture();
    const QString& text = message();
    for (auto _ : state) {
        state.PauseTiming();
        PictureMemory::releaseSpares();
        state.ResumeTiming();
        StegoCodec::Hidden hidden = StegoCodec::hide(source, text, kPassword);
        benchmark::DoNotOptimize(hidden.picture.constBits());
        state.PauseTiming();
        hidden = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Hide_FreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_Reveal)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void printComparison(const std::map<std::string, double>& m)
{
    const double floor = BenchSupport::find(m, "BM_Memcpy");
    std::printf("\n%u hardware threads, load average %s\n", std::thread::hardware_concurrency(),
                BenchSupport::loadAverage().c_str());
    std::printf("medians of 5 repetitions; floor: memcpy of 96 MB into an existing buffer, %.2f ms\n", floor);
    std::printf("%-22s %10s %9s %7s\n", "step", "ms", "/ memcpy", "bound");
    const std::pair<const char*, const char*> steps[] = {
        {"BM_Hide", "hide"}, {"BM_Hide_FreshMemory", "hide, fresh memory"}, {"BM_Reveal", "reveal"}};
    for (const auto& [name, label] : steps) {
        const double t = BenchSupport::find(m, name);
        if (floor > 0 && t > 0)
            std::printf("%-22s %10.2f %8.2fx %7s\n", label, t, t / floor, "5x");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runRecorded(argc, argv, printComparison);
}

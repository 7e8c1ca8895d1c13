// Unique-colour count of a 24-megapixel picture: the program's bit set against
// GraphicsMagick's own colour count on the same pixels.
#include "document/documentinfo.h"
#include "platform/magick/magickbridge.h"

#include <QImage>
#include <Magick++.h>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// 6000 x 4000 gives 24,000,000 pixels, the size of both test pictures and the item count per
// iteration.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Noise: every pixel a random colour, so the set is hit all over (worst case).
const QImage& noisePicture()
{
    // Built on the first call and kept for the life of the process. The benchmarks call this
    // before their timed loops, so filling the picture is not measured.
    static const QImage picture = [] {
        QImage p(kWidth, kHeight, QImage::Format_ARGB32);
        // The fixed seed gives the same pixels on every run, so timings stay comparable.
        std::mt19937 rng(12345);
        for (int y = 0; y < kHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                line[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
        }
        return p;
    }();
    return picture;
}

// Smooth gradients, as in a photograph: neighbouring pixels share colours.
const QImage& gradientPicture()
{
    static const QImage picture = [] {
        QImage p(kWidth, kHeight, QImage::Format_ARGB32);
        // Red and green scale to 0..254: at x = 5999, 5999 * 255 / 6000 is 254 in integer
        // division. Blue wraps every 256 steps along x + y.
        for (int y = 0; y < kHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                line[x] = qRgb(x * 255 / kWidth, y * 255 / kHeight, (x + y) % 256);
        }
        return p;
    }();
    return picture;
}

void BM_UniqueColors_Noise(benchmark::State& state)
{
    const QImage& picture = noisePicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentInfo::countUniqueColors(picture, 1));
    // Items are pixels, so the report shows pixels per second.
    state.SetItemsProcessed(state.iterations() * qint64(kWidth) * kHeight);
}
BENCHMARK(BM_UniqueColors_Noise)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UniqueColors_Gradient(benchmark::State& state)
{
    const QImage& picture = gradientPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentInfo::countUniqueColors(picture, 1));
    state.SetItemsProcessed(state.iterations() * qint64(kWidth) * kHeight);
}
BENCHMARK(BM_UniqueColors_Gradient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GraphicsMagick_TotalColors_Noise(benchmark::State& state)
{
    // Converted once ahead of the loop, so only the count is timed.
    Magick::Image image = MagickBridge::fromQImage(noisePicture());
    for (auto _ : state)
        benchmark::DoNotOptimize(image.totalColors());
}
// One fixed pass instead of repeating up to a minimum time, so the figure is a single sample.
BENCHMARK(BM_GraphicsMagick_TotalColors_Noise)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Must run before the benchmarks, since one of them creates a Magick image.
    Magick::InitializeMagick(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

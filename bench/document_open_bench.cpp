// Opening a 24-megapixel JPEG up to the first paint of the view, beside
// GraphicsMagick's own decode of the same file with the same allocator and a
// memcpy of the picture as the floor; and the memory a picture of that size
// costs while it opens and while it is open with its undo copy.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "benchapp.h"
#include "benchsupport.h"
#include "canvas/customcanvas.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"
#include "platform/picturememory.h"

#include <QImage>
#include <Magick++.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>
#include <benchmark/benchmark.h>

namespace {

using BenchSupport::kHeight;
using BenchSupport::kWidth;

// Both sides with the same memory: the program's allocator, which serves the
// library too, with nothing kept from the round before. The program's open
// hands the decoded cache back as it fills the picture, so it never finds
// memory to reuse; the library's read alone must not either.
void giveBackKeptMemory(benchmark::State& state)
{
    state.PauseTiming();
    PictureMemory::releaseSpares();
    state.ResumeTiming();
}

// The floor beside the figures: the picture's bytes copied into an existing picture.
void BM_Memcpy(benchmark::State& state)
{
    const QImage picture = BenchSupport::photoLikePicture();
    QImage target(picture.size(), QImage::Format_ARGB32);
    target.fill(1);
    for (auto _ : state) {
        std::memcpy(target.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
        benchmark::ClobberMemory();
    }
}

void BM_GraphicsMagickDecode(benchmark::State& state)
{
    const std::string path = BenchSupport::photoJpegPath().toStdString();
    MagickSetup::ReadPermit permit(BenchSupport::photoJpegPath());
    for (auto _ : state) {
        giveBackKeptMemory(state);
        Magick::Image image;
        image.read(path);
        benchmark::DoNotOptimize(image.columns());
        state.PauseTiming();
        image = Magick::Image();
        state.ResumeTiming();
    }
}

// The decode and the hand-over to a picture, without the window.
void BM_ReadIntoPicture(benchmark::State& state)
{
    for (auto _ : state) {
        giveBackKeptMemory(state);
        MagickBridge::Loaded loaded = MagickBridge::readFile(BenchSupport::photoJpegPath());
        benchmark::DoNotOptimize(loaded.picture.constBits());
        state.PauseTiming();
        loaded = MagickBridge::Loaded();
        state.ResumeTiming();
    }
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    winImageViewer* w = winImageViewer::instance();
    App()->documentArguments = {BenchSupport::photoJpegPath()};
    for (auto _ : state) {
        giveBackKeptMemory(state);
        w->CommandLineLoad();
        const QPixmap shown = w->Canvas1->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }
    if (w->mypict.size() != QSize(kWidth, kHeight))
        state.SkipWithError("the picture did not open");
}

// Runs `prepare` untimed and `open` timed on the main window, `open` with the
// peak reset, and reports the most the process held during any `open`.
void measurePeak(benchmark::State& state, const std::function<void(winImageViewer*)>& prepare,
                 const std::function<void(winImageViewer*)>& open)
{
    winImageViewer* w = winImageViewer::instance();
    App()->documentArguments = {BenchSupport::photoJpegPath()};
    double peak = 0;
    double baseline = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(w);
        baseline = BenchSupport::residentMegabytes();
        BenchSupport::resetPeak();
        state.ResumeTiming();
        open(w);
        benchmark::DoNotOptimize(w->mypict.constBits());
        peak = std::max(peak, BenchSupport::peakMegabytes());
    }
    const double pixelsMb = kWidth * double(kHeight) * 4 / (1024 * 1024);
    state.counters["picture_MB"] = pixelsMb;
    state.counters["baseline_MB"] = baseline;
    state.counters["peak_MB"] = peak;
    state.counters["peak_over_picture"] = peak / pixelsMb;
    state.counters["resident_MB"] = BenchSupport::residentMegabytes();
    state.counters["resident_over_picture"] = BenchSupport::residentMegabytes() / pixelsMb;
}

// The document open and changed, so that it and its undo copy both exist.
void openAndChange(winImageViewer* w)
{
    w->CommandLineLoad();
    w->takeUndoCopy();
    w->mypict.fill(Qt::white);
}

// The most the process holds from opening the picture into an empty window
// until it has been changed, so that it and its undo copy both exist.
void BM_PeakMemoryOpenWithUndo(benchmark::State& state)
{
    measurePeak(
        state,
        [](winImageViewer* w) {
            w->mypict = QImage(1, 1, QImage::Format_ARGB32);
            w->UndoMypict = QImage();
        },
        openAndChange);
}

// Opening it again over such a document: the old picture and its undo copy
// stay until the new one has been read, so that a failed open loses nothing.
void BM_PeakMemoryReopen(benchmark::State& state)
{
    measurePeak(state, openAndChange, [](winImageViewer* w) { w->CommandLineLoad(); });
}

} // namespace

// Medians of five repetitions each, the repetitions of all cases run in
// random interleaved order (unless the command line says otherwise), so a
// drifting machine load falls on every case alike.
#define OPEN_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)
#define PEAK_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)

OPEN_BENCH(BM_Memcpy);
OPEN_BENCH(BM_GraphicsMagickDecode);
OPEN_BENCH(BM_ReadIntoPicture);
OPEN_BENCH(BM_OpenToFirstPaint);
PEAK_BENCH(BM_PeakMemoryOpenWithUndo);
PEAK_BENCH(BM_PeakMemoryReopen);

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    BenchSupport::photoJpegPath();
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave); // a later argument still overrides it
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

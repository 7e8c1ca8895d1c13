// Opening a 24-megapixel JPEG up to the first paint of the view, beside
// GraphicsMagick's own decode of the same file; and the memory a picture of
// that size costs while it opens and while it is open with its undo copy.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "benchapp.h"
#include "benchsupport.h"
#include "canvas/customcanvas.h"
#include "platform/magickbridge.h"
#include "platform/magicksetup.h"
#include "platform/picturememory.h"

#include <QImage>
#include <Magick++.h>
#include <algorithm>
#include <functional>
#include <benchmark/benchmark.h>

namespace {

using BenchSupport::kHeight;
using BenchSupport::kWidth;

void BM_GraphicsMagickDecode(benchmark::State& state)
{
    const std::string path = BenchSupport::photoJpegPath().toStdString();
    MagickSetup::ReadPermit permit(BenchSupport::photoJpegPath());
    for (auto _ : state) {
        Magick::Image image;
        image.read(path);
        benchmark::DoNotOptimize(image.columns());
    }
}

// The same read with no memory of an earlier picture to reuse, as the first
// read after a pause (and every open, which hands its cache back) finds it.
void BM_GraphicsMagickDecode_Cold(benchmark::State& state)
{
    const std::string path = BenchSupport::photoJpegPath().toStdString();
    MagickSetup::ReadPermit permit(BenchSupport::photoJpegPath());
    for (auto _ : state) {
        state.PauseTiming();
        PictureMemory::releaseSpares();
        state.ResumeTiming();
        Magick::Image image;
        image.read(path);
        benchmark::DoNotOptimize(image.columns());
    }
}

// The decode and the hand-over to a picture, without the window.
void BM_ReadIntoPicture(benchmark::State& state)
{
    for (auto _ : state) {
        const MagickBridge::Loaded loaded = MagickBridge::readFile(BenchSupport::photoJpegPath());
        benchmark::DoNotOptimize(loaded.picture.constBits());
    }
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    winImageViewer* w = winImageViewer::instance();
    App()->documentArguments = {BenchSupport::photoJpegPath()};
    for (auto _ : state) {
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

BENCHMARK(BM_GraphicsMagickDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GraphicsMagickDecode_Cold)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadIntoPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeakMemoryOpenWithUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeakMemoryReopen)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    BenchSupport::photoJpegPath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

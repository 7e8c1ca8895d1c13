// Despeckle Large on one 24-megapixel photo-like picture (6000 x 4000): the
// program's own median filter against GraphicsMagick's medianFilter, at the
// four radii of the menu's levels.
//
//   build/bin/median_bench
//   build/bin/median_bench --benchmark_filter=/5
//
// Target: "Level 4" (radius 5) at least 10x faster than the library route it
// replaces, with the same pixels (checked before the run on a cut-out).
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/magick/magickroute.h"
#include "imageops/medianfilter.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"
#include "platform/sharedinstance.h"

#include <Magick++.h>
#include <QAction>
#include "benchapp.h"
#include "benchphoto.h"
#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

namespace {


double radiusOf(const benchmark::State& state)
{
    return double(state.range(0));
}

// The library's filter alone, on its own copy of the picture each round.
void Library_Median(benchmark::State& state)
{
    const double radius = radiusOf(state);
    BenchSupport::timeLibraryOperation(state, BenchSupport::photo().magick, [radius](Magick::Image& i) { i.medianFilter(radius); });
}

// What the command did before: the picture through the library and back.
void LibraryRoute_Median(benchmark::State& state)
{
    const double radius = radiusOf(state);
    for (auto _ : state) {
        QImage out = throughMagick(BenchSupport::photo().picture, [radius](Magick::Image& i) { i.medianFilter(radius); });
        benchmark::DoNotOptimize(out.constBits());
    }
}

void Own_Median(benchmark::State& state)
{
    const double radius = radiusOf(state);
    for (auto _ : state) {
        QImage out = MedianFilter::apply(BenchSupport::photo().picture, radius);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// The whole menu command as the user runs it: busy label, undo copy, the
// filter and the view update, on the main window.
void Window_DespeckleLarge(benchmark::State& state)
{
    const QString item = QStringLiteral("DespeckleLargeLevel%1").arg(state.range(0) - 1);
    winImageViewer* w = winImageViewer::instance();
    w->mypict = BenchSupport::photo().picture;
    w->recordPictureSize();
    w->ImageIsLoaded();
    for (auto _ : state) {
        state.PauseTiming();
        w->mypict = BenchSupport::photo().picture;
        w->UndoMypict = QImage();
        state.ResumeTiming();
        w->menuItem(item)->trigger();
        benchmark::DoNotOptimize(w->mypict.constBits());
    }
}

// Medians of repetitions; the library's runs take half a minute each, so
// each repetition is one run.
BENCHMARK(Library_Median)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(LibraryRoute_Median)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(Own_Median)->DenseRange(2, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Window_DespeckleLarge)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

void printComparison(const std::map<std::string, double>& m)
{
    std::printf("\nThreads: %u hardware threads, load %s\n", std::thread::hardware_concurrency(), BenchSupport::loadAverage().c_str());
    std::printf("%-8s %14s %14s %10s %10s  %s\n", "radius", "library ms", "own ms", "speed-up", "window ms", "target >= 10x");
    for (int r = 2; r <= 5; ++r) {
        const std::string arg = "/" + std::to_string(r);
        const double route = BenchSupport::find(m, "LibraryRoute_Median" + arg);
        const double own = BenchSupport::find(m, "Own_Median" + arg);
        const double window = BenchSupport::find(m, "Window_DespeckleLarge" + arg);
        if (own <= 0)
            continue;
        if (route > 0)
            std::printf("%-8d %14.1f %14.1f %9.1fx %10.1f  %s\n", r, route, own, route / own, window, route / own >= 10 ? "met" : "MISSED");
        else
            std::printf("%-8d %14s %14.1f %10s %10.1f\n", r, "-", own, "-", window);
    }
    const double alone = BenchSupport::find(m, "Library_Median/5");
    if (alone > 0)
        std::printf("The library's filter alone at radius 5: %.1f ms\n", alone);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    {
        // Figures for a filter that gives other pixels would mean nothing.
        MagickSetup::initialise();
        const QImage cut = BenchSupport::photoLikePicture().copy(2000, 1000, 300, 200);
        bool same = true;
        for (double radius : {2.0, 5.0})
            same = same && MedianFilter::apply(cut, radius)
                    == throughMagick(cut, [radius](Magick::Image& i) { i.medianFilter(radius); });
        std::printf("Own median %s the library's pixels\n", same ? "matches" : "DOES NOT MATCH");
    }
    const int code = BenchSupport::runRecorded(argc, argv, printComparison);
    return code;
}

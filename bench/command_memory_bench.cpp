// The most memory a menu command takes, as a multiple of the picture's 8-bit
// pixels (width x height x 4 bytes): the process's peak resident size during
// the command, less what it held with no picture at all, so the document
// itself counts as 1. Pictures of 6000 x 4000; Emboss and the Equalize cases
// at 2400 x 1600, the size they were measured at when the library did them
// whole (Emboss 5.46x on its _First), and Despeckle at both (6.26x at 2400).
//
//   build/bin/command_memory_bench
//
// _First: the command on a freshly opened picture, nothing kept from before.
// _AfterPause: right after an earlier command, its kept memory given back as
// it is after a pause; the earlier command's undo copy still there.
// _Second: the same with no pause, while the memory the earlier command freed
// may still be kept for reuse. Kept blocks must not raise the peak: each
// _Second is at most its _AfterPause.
// Target: each command that hands the library its picture in bands of rows,
// and Despeckle, Emboss and the quarter turns, which the program does itself,
// at most 3x on its _First (the others 1x more for the earlier undo copy).
// Emboss goes twice over bands of rows: the levels of every band are counted
// before any band is equalized, and the result is made only once the counts
// are gone. Normalize stretches the whole picture in the library: measured,
// no target.
#include "app/winimageviewer.h"
#include "benchapp.h"
#include "benchsupport.h"
#include "canvas/customcanvas.h"
#include "platform/picturememory.h"

#include <QAction>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const QImage& source(int width)
{
    static std::map<int, QImage> pictures;
    QImage& picture = pictures[width];
    if (picture.isNull())
        picture = BenchSupport::photoLikePicture().scaled(width, width * 2 / 3);
    return picture;
}

double pictureMb(const QImage& picture)
{
    return double(picture.sizeInBytes()) / (1024 * 1024);
}

// No picture anywhere in the window, and nothing kept.
void clearDocument(winImageViewer* w)
{
    w->mypict = QImage();
    w->UndoMypict = QImage();
    w->Canvas1->setPic(QImage(1, 1, QImage::Format_ARGB32));
    PictureMemory::releaseSpares();
}

// The picture as opening a file leaves it: in the program's picture memory.
void openDocument(winImageViewer* w, const QImage& source)
{
    QImage picture = PictureMemory::newPicture(source.width(), source.height());
    std::memcpy(picture.bits(), source.constBits(), size_t(source.sizeInBytes()));
    w->mypict = picture;
    w->Canvas1->setPic(w->mypict);
    w->recordPictureSize();
    w->ImageIsLoaded();
}

void trigger(winImageViewer* w, const char* item)
{
    w->menuItem(QString::fromLatin1(item))->trigger();
}

enum class Before { Nothing, Pause, NoPause };

// On a picture of state.range(0) x 2/3 of it: `before` (when given) runs
// first, unmeasured, then `item` with the peak reset.
void measure(benchmark::State& state, Before how, const char* before, const char* item)
{
    winImageViewer* w = winImageViewer::instance();
    const QImage& picture = source(int(state.range(0)));
    double over = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearDocument(w);
        const double baseline = BenchSupport::residentMegabytes();
        openDocument(w, picture);
        if (how != Before::Nothing)
            trigger(w, before);
        if (how == Before::Pause)
            PictureMemory::releaseSpares();
        BenchSupport::resetPeak();
        state.ResumeTiming();
        trigger(w, item);
        state.PauseTiming();
        over = (BenchSupport::peakMegabytes() - baseline) / pictureMb(picture);
        state.ResumeTiming();
    }
    if (w->mypict.size() != picture.size() && w->mypict.size() != picture.size().transposed())
        state.SkipWithError("the command left no picture of the same size");
    clearDocument(w);
    state.counters["peak_over_picture"] = over;
}

constexpr const char* kNegative = "ImageNegative";
constexpr const char* kFlip = "ImageHorizontalFlip";
constexpr const char* kDespeckle = "ImageDespeckle";
constexpr const char* kEqualize = "ImageEqualize";

constexpr const char* kVerticalFlip = "ImageVerticalFlip";
constexpr const char* kGrayScale = "ImageGrayScale";
constexpr const char* kEnhance = "ImageEnhance";
constexpr const char* kEmboss = "ImageEmboss";
constexpr const char* kEdge = "EdgeEnhancementHigh";
constexpr const char* kNormalize = "ImageNormalize";
constexpr const char* kRotate90 = "Rotate90Deg";
constexpr const char* kRotate180 = "Rotate180Deg";

void NegativeFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kNegative); }
void NegativeAfterPause(benchmark::State& s) { measure(s, Before::Pause, kNegative, kNegative); }
void NegativeSecond(benchmark::State& s) { measure(s, Before::NoPause, kNegative, kNegative); }
void FlipFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kFlip); }
void FlipAfterPause(benchmark::State& s) { measure(s, Before::Pause, kFlip, kFlip); }
void FlipSecond(benchmark::State& s) { measure(s, Before::NoPause, kFlip, kFlip); }
void DespeckleFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kDespeckle); }
void DespeckleAfterPause(benchmark::State& s) { measure(s, Before::Pause, kDespeckle, kDespeckle); }
void DespeckleSecond(benchmark::State& s) { measure(s, Before::NoPause, kDespeckle, kDespeckle); }
void VerticalFlipFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kVerticalFlip); }
void GrayScaleFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kGrayScale); }
void EnhanceFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kEnhance); }
void EmbossFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kEmboss); }
void EdgeFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kEdge); }
void NormalizeFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kNormalize); }
void Rotate90First(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kRotate90); }
void Rotate180First(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kRotate180); }
// The blocks of another route's command (the library's, whole), then the kit's.
void EqualizeFirst(benchmark::State& s) { measure(s, Before::Nothing, nullptr, kEqualize); }
void EqualizeAfterPause(benchmark::State& s) { measure(s, Before::Pause, kEmboss, kEqualize); }
void EqualizeSecond(benchmark::State& s) { measure(s, Before::NoPause, kEmboss, kEqualize); }

#define MEMORY_BENCH(fn, name, width)                                                                    \
    BENCHMARK(fn)->Name(name)->Arg(width)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1) \
        ->Repetitions(5)->ReportAggregatesOnly(true)

MEMORY_BENCH(NegativeFirst, "Negative_First", 6000);
MEMORY_BENCH(NegativeAfterPause, "Negative_AfterPause", 6000);
MEMORY_BENCH(NegativeSecond, "Negative_Second", 6000);
MEMORY_BENCH(FlipFirst, "HorizontalFlip_First", 6000);
MEMORY_BENCH(FlipAfterPause, "HorizontalFlip_AfterPause", 6000);
MEMORY_BENCH(FlipSecond, "HorizontalFlip_Second", 6000);
MEMORY_BENCH(DespeckleFirst, "Despeckle_First", 2400);
MEMORY_BENCH(DespeckleAfterPause, "Despeckle_AfterPause", 2400);
MEMORY_BENCH(DespeckleSecond, "Despeckle_Second", 2400);
MEMORY_BENCH(DespeckleFirst, "Despeckle_First", 6000);
MEMORY_BENCH(DespeckleAfterPause, "Despeckle_AfterPause", 6000);
MEMORY_BENCH(DespeckleSecond, "Despeckle_Second", 6000);
MEMORY_BENCH(VerticalFlipFirst, "VerticalFlip_First", 6000);
MEMORY_BENCH(GrayScaleFirst, "GrayScale_First", 6000);
MEMORY_BENCH(EnhanceFirst, "Enhance_First", 6000);
MEMORY_BENCH(EmbossFirst, "Emboss_First", 2400);
MEMORY_BENCH(EdgeFirst, "EdgeEnhancementHigh_First", 6000);
MEMORY_BENCH(NormalizeFirst, "Normalize_First", 6000);
MEMORY_BENCH(Rotate90First, "Rotate90_First", 6000);
MEMORY_BENCH(Rotate180First, "Rotate180_First", 6000);
MEMORY_BENCH(EqualizeFirst, "EqualizeAfterEmboss_First", 2400);
MEMORY_BENCH(EqualizeAfterPause, "EqualizeAfterEmboss_AfterPause", 2400);
MEMORY_BENCH(EqualizeSecond, "EqualizeAfterEmboss_Second", 2400);

// Keeps the median of each case's peak, for the table after the run.
class PeakReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> peaks;
    std::vector<std::string> order;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const auto it = run.counters.find("peak_over_picture");
            if (it == run.counters.end())
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (!peaks.count(name))
                order.push_back(name);
            peaks[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printSummary(const PeakReporter& r)
{
    std::printf("\nPeak during the command, medians, as multiples of the 8-bit picture (name/width):\n");
    for (const std::string& name : r.order) {
        std::string verdict;
        const std::string::size_type cut = name.find("_Second");
        if (cut != std::string::npos) {
            const auto paused = r.peaks.find(name.substr(0, cut) + "_AfterPause" + name.substr(cut + 7));
            if (paused != r.peaks.end())
                verdict = r.peaks.at(name) <= paused->second + 0.05 ? "  (kept blocks add nothing: met)"
                                                                    : "  (kept blocks add to the peak: MISSED)";
        }
        for (const char* banded : {"Negative_First", "HorizontalFlip_First", "VerticalFlip_First",
                                   "GrayScale_First", "EdgeEnhancementHigh_First", "Enhance_First",
                                   "Despeckle_First", "Emboss_First", "Rotate90_First", "Rotate180_First"}) {
            if (name.rfind(banded, 0) == 0)
                verdict = r.peaks.at(name) <= 3.0 ? "  (target <= 3x: met)" : "  (target <= 3x: MISSED)";
        }
        std::printf("%-40s %5.2fx%s\n", name.c_str(), r.peaks.at(name), verdict.c_str());
    }
    std::printf("Load average: %s\n", BenchSupport::loadAverage().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PeakReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}

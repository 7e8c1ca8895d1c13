#pragma once
#include <QImage>
#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What several benchmarks share.
namespace BenchSupport {

// A photo-like 6000 x 4000 picture: smooth gradients, blocks of another tone
// and fine noise, opaque. Always the same pixels.
inline constexpr int kWidth = 6000;
inline constexpr int kHeight = 4000;
QImage photoLikePicture();

// That picture as a JPEG of quality 90, written once per process into a
// temporary folder; its path.
QString photoJpegPath();

// Memory of this process, in MiB: what it holds now, and the most it has held
// since the last resetPeak() (or since it started).
double residentMegabytes();
double peakMegabytes();
void resetPeak();

// The machine's load average, printed beside figures that it skews.
std::string loadAverage();

// A console reporter that also keeps each benchmark's real time (in its unit),
// the median when it ran with repetitions, for the comparison tables printed
// after a run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> millis;
    void ReportRuns(const std::vector<Run>& runs) override;
};

// Runs the benchmarks the command line selects, recorded, then hands their
// times to summary (the comparison table). Returns the program's exit code:
// 1 for arguments it does not know.
int runRecorded(int& argc, char** argv, const std::function<void(const std::map<std::string, double>&)>& summary);

// The time of the benchmark named prefix (with or without its arguments); -1 when absent.
double find(const std::map<std::string, double>& m, const std::string& prefix);

// Times one GraphicsMagick operation alone: each round gets its own copy of
// base, made (pixels unshared) and destroyed outside the timed part, so the
// library's copy-on-write of a shared pixel cache is never counted.
template <typename Image, typename Op>
void timeLibraryOperation(benchmark::State& state, const Image& base, Op op)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_unique<Image>(base);
        image->modifyImage();
        // Writing one pixel makes the library copy the shared pixel cache now.
        image->getPixels(0, 0, 1, 1);
        image->syncPixels();
        state.ResumeTiming();
        op(*image);
        benchmark::DoNotOptimize(image->columns());
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
}

} // namespace BenchSupport

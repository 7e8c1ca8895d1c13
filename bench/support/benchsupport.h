#pragma once
#include <QImage>
#include <QString>
#include <benchmark/benchmark.h>
#include <map>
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
// for the comparison tables printed after a run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> millis;
    void ReportRuns(const std::vector<Run>& runs) override;
};

// The time of the benchmark named prefix (with or without its arguments); -1 when absent.
double find(const std::map<std::string, double>& m, const std::string& prefix);

} // namespace BenchSupport

/*
 * Makes the synthetic test picture and its JPEG, reads this process's memory use and the machine's
 * load from Linux's /proc, and runs the selected benchmarks with a reporter that keeps their times
 * by name. runRecorded() hands the reporter's map to the caller's summary, which can look up
 * single times with find(). Where a /proc file cannot be opened, the memory readers give 0 and the
 * load reads "unknown", so a run goes on without those figures.
 */
#include "benchsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace BenchSupport {

QImage photoLikePicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // The 32-bit product wraps by design; the fixed start value makes the noise the same
            // on every run.
            seed = seed * 1664525u + 1013904223u;
            // Five of the upper bits, 0 to 31, shifted to -16 to 15; the low bits of such a
            // generator repeat after short periods.
            const int noise = static_cast<int>((seed >> 24) & 31) - 16;
            int r = 40 + x * 150 / kWidth + noise;
            int g = 60 + y * 120 / kHeight + noise;
            int b = 200 - (x + y) * 120 / (kWidth + kHeight) + noise;
            // Tiles of 500 x 400 whose column and row add up to a multiple of 3, so the changed
            // ones lie on diagonals: x 0-499 in the top row is changed, x 500-1499 is not.
            if (((x / 500) + (y / 400)) % 3 == 0) { // blocks of another tone
                r = 255 - r;
                b = b / 2;
            }
            row[x] = qRgba(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255), 255);
        }
    }
    return picture;
}

QString photoJpegPath()
{
    // Static, so the folder lasts until the process ends and the returned path stays usable.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        photoLikePicture().save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages, taken as 4096 bytes each: 25600 pages give 100. A
    // missing field reads as 0.
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives this figure in kB, so "VmHWM: 204800 kB" gives 200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

void resetPeak()
{
    // Linux resets the peak resident size when 5 is written here.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

std::string loadAverage()
{
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f)
        return "unknown";
    char text[128] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs)
{
    // With repetitions the median stands for the benchmark; a single run stands for itself.
    for (const Run& run : runs) {
        // A failed run leaves no entry, so find() gives -1 for it.
        if (run.error_occurred)
            continue;
        // The single rounds of a repeated benchmark are passed over; its median is stored under
        // the same plain run name.
        if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
            millis[run.run_name.str()] = run.GetAdjustedRealTime();
        else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            millis[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

int runRecorded(int& argc, char** argv, const std::function<void(const std::map<std::string, double>&)>& summary)
{
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken its own flags out of argv, so what is left is unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter.millis);
    benchmark::Shutdown();
    return 0;
}

double find(const std::map<std::string, double>& m, const std::string& prefix)
{
    // The slash keeps "Blur" from matching "BlurFast/8". Among several arguments the first in the
    // map's text order wins: "Blur/16" comes before "Blur/8".
    for (const auto& [name, ms] : m)
        if (name.rfind(prefix + "/", 0) == 0 || name == prefix)
            return ms;
    return -1;
}

} // namespace BenchSupport

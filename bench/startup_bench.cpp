// Start-up to the first painted window: the program beside a Qt Widgets
// hello-world built with the same flags, each started as a fresh process,
// in turn (A B B A ...), so a drifting machine load falls on both alike.
//
//   build/bin/startup_bench                         (offscreen)
//   QT_QPA_PLATFORM=xcb DISPLAY=:99 build/bin/startup_bench   (under Xvfb)
//
// Each process tells its first paint through the "zelvin.app" logging
// category; it is timed from its start to that line, then ended.
// Target: the program at most 1.5x the hello-world (medians).
#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 31;

std::vector<double> g_program;
std::vector<double> g_hello;

// Milliseconds from starting `binary` to its first-paint line; -1 when it never came.
double timeToFirstPaint(const QString& binary)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelvin.app.debug=true"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(binary, {});
    QByteArray said;
    double ms = -1;
    while (process.waitForReadyRead(20000)) {
        said += process.readAllStandardError();
        if (said.contains("main window first painted")) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    // Ended as a signal ends it, so it cleans up after itself.
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return ms;
}

void Startup_ProgramAndHelloWorld(benchmark::State& state)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString program = dir + QStringLiteral("/ZelvinOCR");
    const QString hello = dir + QStringLiteral("/startup_hello");
    // Once each untimed: the files in the page cache for both.
    timeToFirstPaint(program);
    timeToFirstPaint(hello);
    int round = 0;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (round++ % 2 == 0) {
            a = timeToFirstPaint(program);
            b = timeToFirstPaint(hello);
        } else {
            b = timeToFirstPaint(hello);
            a = timeToFirstPaint(program);
        }
        if (a < 0 || b < 0) {
            state.SkipWithError("a process never painted its window");
            break;
        }
        g_program.push_back(a);
        g_hello.push_back(b);
        state.SetIterationTime(a / 1000);
    }
}

BENCHMARK(Startup_ProgramAndHelloWorld)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printSummary()
{
    if (g_program.empty())
        return;
    std::vector<double> ratios;
    for (size_t i = 0; i < g_program.size(); ++i)
        ratios.push_back(g_program[i] / g_hello[i]);
    const double program = median(g_program), hello = median(g_hello), ratio = median(ratios);
    std::printf("\nStart-up to the first painted window, medians of %zu runs each:\n", g_program.size());
    std::printf("  program %.1f ms (min %.1f, max %.1f)\n", program, *std::min_element(g_program.begin(), g_program.end()),
                *std::max_element(g_program.begin(), g_program.end()));
    std::printf("  hello-world %.1f ms (min %.1f, max %.1f)\n", hello, *std::min_element(g_hello.begin(), g_hello.end()),
                *std::max_element(g_hello.begin(), g_hello.end()));
    std::printf("  program / hello-world: %.2fx of the medians, %.2fx the median of pairs (target <= 1.5x: %s)\n",
                program / hello, ratio, ratio <= 1.5 ? "met" : "MISSED");
    std::printf("Load average: %s\n", BenchSupport::loadAverage().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}

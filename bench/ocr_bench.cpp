// OCR of an A4 page at 300 dpi, a sparse one (one paragraph) and a dense one
// (body text down the page), by the program beside the engine's own
// command-line program on the same PNG, same language and mode, in the same
// run; and one repaint of the result view with every word box coloured by
// confidence.
//
//   build/bin/ocr_bench
//   OMP_THREAD_LIMIT=1 build/bin/ocr_bench     the engine on one thread, both sides
//
// Per page, each repetition times, in turns that change their order so that
// whatever else the machine does weighs on all alike:
//   recognition   the program's recognition alone, on its worker as OCR runs
//                 it (engine started and page read beforehand, untimed);
//   file to text  the program from the file to the text, as OCR's worker does
//                 it: engine started, page read, recognised; the command line's
//                 whole process does the same, plus its own process start;
//   command line  the `tesseract` process, from start to exit.
// A memcpy of the page's pixels stands beside them as the floor.
//
// Target: recognition at most 0.75x the command line (median of the ratios).
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "ocr/ocrengine.h"
#include "ocr/tessdatafolder.h"
#include "ocr/windowocr.h"
#include "platform/backgroundwork.h"
#include "platform/scriptedui.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 2480; // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr int kDotsPerMeter300 = 11811;
constexpr int kRepetitions = 5;
// The program's starting mode 2 recognises as the engine's mode 3 does; the
// command-line program prints no text for mode 2.
constexpr int kProgramMode = 2;
constexpr int kCommandLineMode = 3;

enum Page { Sparse, Dense, PageCount };
const char* const kPageNames[PageCount] = {"sparse", "dense"};

QString g_pages[PageCount];

struct Figures {
    double recognition = 0;
    double fileToText = 0;
    double commandLine = 0;
    double memcpyFloor = 0;
    double ratio = 0; // recognition / command line, median of the repetitions
    double fileRatio = 0;
    bool sameText = false;
    std::string loadBefore;
    std::string loadAfter;
};
Figures g_figures[PageCount];

// Body text in 11 pt lines with margins, like a printed letter: one
// paragraph of it, or down to the bottom margin.
QImage renderPage(Page which)
{
    static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                                  "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                                  "magna", "aliqua", "enim", "minim", "veniam", "quis", "nostrud"};
    QImage page(kWidth, kHeight, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(42);
    painter.setFont(font);
    painter.setPen(Qt::black);
    constexpr int kLineHeight = 72;
    const int bottom = which == Sparse ? 300 + 8 * kLineHeight : kHeight - 250;
    int k = 0;
    for (int y = 300; y < bottom; y += kLineHeight) {
        QString line;
        while (line.size() < 68) {
            line += QString::fromLatin1(words[k++ % std::size(words)]);
            line += QLatin1Char(' ');
        }
        painter.drawText(236, y, line.trimmed());
    }
    painter.end();
    page.setDotsPerMeterX(kDotsPerMeter300);
    page.setDotsPerMeterY(kDotsPerMeter300);
    return page;
}

void closeResultWindows()
{
    QList<QPointer<WindowOCR>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<WindowOCR*>(widget))
            windows << window;
    }
    for (const QPointer<WindowOCR>& window : windows)
        delete window.data();
}

WindowOCR* runProgram()
{
    winImageViewer* main = winImageViewer::instance();
    main->PageSegmentation = kProgramMode;
    main->DoOCR(QStringLiteral("eng"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<WindowOCR*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

QString runCommandLine(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng"),
                                                QStringLiteral("--psm"), QString::number(kCommandLineMode)});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The three sides of one page, kRepetitions times, in turns that rotate which
// goes first. The reported time is the program's recognition.
void OCR_Recognition_vs_CommandLine(benchmark::State& state)
{
    const Page which = static_cast<Page>(state.range(0));
    const QString file = g_pages[which];
    const QString dataFolder = TessdataFolder::path();
    Figures& figures = g_figures[which];
    figures.loadBefore = BenchSupport::loadAverage();

    const QImage pixels = renderPage(which);
    QImage copy(pixels.size(), pixels.format());

    std::vector<double> recognition, fileToText, commandLine, floor, ratios, fileRatios;
    QString programText;
    QString commandLineText;
    bool sameText = true;
    int turn = 0;
    for (auto _ : state) {
        double recognitionMs = 0, fileMs = 0, commandLineMs = 0;
        for (int step = 0; step < 3; ++step) {
            switch ((step + turn) % 3) {
            case 0: {
                auto engine = std::make_unique<OcrEngine>();
                bool ready = false;
                BackgroundWork::run([&] { ready = !engine->start(dataFolder, QStringLiteral("eng")) && engine->setPage(file); });
                if (!ready) {
                    state.SkipWithError("the engine did not start or read the page");
                    return;
                }
                QElapsedTimer timer;
                timer.start();
                programText = BackgroundWork::run([&] { return engine->recognise(kProgramMode); });
                recognitionMs = elapsedMs(timer);
                break;
            }
            case 1: {
                QElapsedTimer timer;
                timer.start();
                const QString text = BackgroundWork::run([&] {
                    OcrEngine engine;
                    if (engine.start(dataFolder, QStringLiteral("eng")) || !engine.setPage(file))
                        return QString();
                    return engine.recognise(kProgramMode);
                });
                fileMs = elapsedMs(timer);
                sameText = sameText && text == programText;
                break;
            }
            default: {
                QElapsedTimer timer;
                timer.start();
                commandLineText = runCommandLine(file);
                commandLineMs = elapsedMs(timer);
                break;
            }
            }
        }
        ++turn;
        QElapsedTimer timer;
        timer.start();
        std::memcpy(copy.bits(), pixels.constBits(), size_t(pixels.sizeInBytes()));
        floor.push_back(elapsedMs(timer));
        benchmark::DoNotOptimize(copy.constBits());

        recognition.push_back(recognitionMs);
        fileToText.push_back(fileMs);
        commandLine.push_back(commandLineMs);
        ratios.push_back(recognitionMs / commandLineMs);
        fileRatios.push_back(fileMs / commandLineMs);
        sameText = sameText && programText == commandLineText;
        state.SetIterationTime(recognitionMs / 1000.0);
    }
    figures.recognition = median(recognition);
    figures.fileToText = median(fileToText);
    figures.commandLine = median(commandLine);
    figures.memcpyFloor = median(floor);
    figures.ratio = median(ratios);
    figures.fileRatio = median(fileRatios);
    figures.sameText = sameText && !programText.isEmpty();
    figures.loadAfter = BenchSupport::loadAverage();
    state.counters["file_to_text_ms"] = figures.fileToText;
    state.counters["cli_ms"] = figures.commandLine;
    state.counters["memcpy_ms"] = figures.memcpyFloor;
    state.counters["ratio"] = figures.ratio;
}

// One repaint of the result view: the page and every word box, coloured.
void OCR_PaintWordBoxes(benchmark::State& state)
{
    WindowOCR* window = runProgram();
    if (!window) {
        state.SkipWithError("no result window");
        return;
    }
    window->CheckBox1->setChecked(true);
    int words = 0;
    window->OCR->forEachWord([&](const QRect&, float) { ++words; });
    QImage target(window->Out->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        window->Out_Paint(&painter);
    }
    state.counters["words"] = words;
    closeResultWindows();
}

BENCHMARK(OCR_Recognition_vs_CommandLine)
    ->ArgName("page")
    ->Arg(Sparse)
    ->Arg(Dense)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRepetitions)
    ->UseManualTime();
BENCHMARK(OCR_PaintWordBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ZelvinOCR app(argc, argv);
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    Ui::install(std::move(scripted));
    Startup::_EarlyStartup(app, argv[0]);

    QTemporaryDir dir;
    for (int page = 0; page < PageCount; ++page) {
        g_pages[page] = dir.filePath(QString::fromLatin1(kPageNames[page]) + QStringLiteral(".png"));
        if (!renderPage(static_cast<Page>(page)).save(g_pages[page])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(g_pages[page]));
            return 1;
        }
    }
    // The dense page is the document, opened from its file as the user would:
    // the worker has run the image library before OCR, as in the program.
    app.documentArguments = {g_pages[Dense]};
    winImageViewer::instance();

    std::printf("Load average at the start: %s; OMP_THREAD_LIMIT=%s\n", BenchSupport::loadAverage().c_str(),
                qEnvironmentVariableIsSet("OMP_THREAD_LIMIT") ? qPrintable(qEnvironmentVariable("OMP_THREAD_LIMIT")) : "unset");
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nLoad average at the end (other work on the machine skews every figure): %s\n", BenchSupport::loadAverage().c_str());
    std::printf("\nMedians of %d repetitions, ms (the recognition ratio is the median of the per-repetition ratios):\n",
                kRepetitions);
    std::printf("%-7s %12s %13s %13s %8s %10s %9s  %-5s  %s\n", "page", "recognition", "file to text", "command line",
                "memcpy", "ratio", "file/cli", "text", "load before -> after");
    for (int page = 0; page < PageCount; ++page) {
        const Figures& f = g_figures[page];
        if (f.commandLine <= 0)
            continue;
        std::printf("%-7s %12.0f %13.0f %13.0f %8.2f %9.3fx %8.3fx  %-5s  %s -> %s\n", kPageNames[page], f.recognition,
                    f.fileToText, f.commandLine, f.memcpyFloor, f.ratio, f.fileRatio, f.sameText ? "same" : "DIFF",
                    f.loadBefore.c_str(), f.loadAfter.c_str());
    }
    std::printf("Target: recognition <= 0.75x the command line on both pages.\n");
    if (!ui->messages.isEmpty())
        std::printf("Messages: %s\n", qPrintable(ui->messages.join(QStringLiteral(" | "))));
    closeResultWindows();
    delete winImageViewer::existing();
    benchmark::Shutdown();
    return 0;
}

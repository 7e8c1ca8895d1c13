// OCR of one A4 page at 300 dpi: the program's whole run (DoOCR: the input
// file written, the engine started, the page recognised, the text in the
// result window) beside the engine's own command-line program on the same
// PNG with the same language and mode, in the same run; and one repaint of
// the result view with every word box coloured by confidence.
//
//   build/bin/ocr_bench
//   OMP_THREAD_LIMIT=1 build/bin/ocr_bench     the engine on one thread, both sides
//
// Target: DoOCR at most 1.1x the command-line program (median of the pairs).
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "ocr/windowocr.h"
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
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 2480;  // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr int kDotsPerMeter300 = 11811;
// The program's starting mode 2 recognises as the engine's mode 3 does; the
// command-line program prints no text for mode 2.
constexpr int kProgramMode = 2;
constexpr int kCommandLineMode = 3;

QTemporaryDir* g_dir = nullptr;
QString g_page;
QString g_commandLineText;
QString g_programText;
double g_programMedian = 0;
double g_commandLineMedian = 0;
double g_ratioMedian = 0;

// A page of body text: 11 pt lines with margins, like a printed letter.
QImage renderPage()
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
    int k = 0;
    for (int y = 300; y < kHeight - 250; y += 72) {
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

QString runCommandLine()
{
    QProcess process;
    process.start(QStringLiteral("tesseract"), {g_page, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng"),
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

// The two sides in pairs, taking turns at going first, so that whatever else
// the machine does weighs on both alike. The reported time is DoOCR's.
void OCR_DoOCR_vs_CommandLine(benchmark::State& state)
{
    std::vector<double> program;
    std::vector<double> commandLine;
    std::vector<double> ratios;
    bool programFirst = false;
    for (auto _ : state) {
        double programMs = 0;
        double commandLineMs = 0;
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer timer;
            if ((side == 0) == programFirst) {
                timer.start();
                WindowOCR* window = runProgram();
                programMs = timer.nsecsElapsed() / 1e6;
                if (!window) {
                    state.SkipWithError("no result window");
                    return;
                }
                g_programText = window->EditField1->toPlainText();
                closeResultWindows();
            } else {
                timer.start();
                g_commandLineText = runCommandLine();
                commandLineMs = timer.nsecsElapsed() / 1e6;
            }
        }
        programFirst = !programFirst;
        program.push_back(programMs);
        commandLine.push_back(commandLineMs);
        ratios.push_back(programMs / commandLineMs);
        state.SetIterationTime(programMs / 1000.0);
    }
    g_programMedian = median(program);
    g_commandLineMedian = median(commandLine);
    g_ratioMedian = median(ratios);
    state.counters["cli_ms"] = g_commandLineMedian;
    state.counters["ratio"] = g_ratioMedian;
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

BENCHMARK(OCR_DoOCR_vs_CommandLine)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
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
    g_dir = &dir;
    g_page = dir.filePath(QStringLiteral("page.png"));
    if (!renderPage().save(g_page)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(g_page));
        return 1;
    }
    // The page is the document, opened from its file as the user would.
    app.documentArguments = {g_page};
    winImageViewer::instance();

    std::printf("Load average at the start: %s; OMP_THREAD_LIMIT=%s\n", BenchSupport::loadAverage().c_str(),
                qEnvironmentVariableIsSet("OMP_THREAD_LIMIT") ? qPrintable(qEnvironmentVariable("OMP_THREAD_LIMIT")) : "unset");
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nLoad average at the end (other work on the machine skews every figure): %s\n", BenchSupport::loadAverage().c_str());
    if (g_commandLineMedian > 0 && g_programMedian > 0) {
        std::printf("Medians over the pairs: DoOCR %.0f ms, command line %.0f ms; median of the pair ratios %.3fx "
                    "(target <= 1.1x: %s)\n",
                    g_programMedian, g_commandLineMedian, g_ratioMedian, g_ratioMedian <= 1.1 ? "met" : "MISSED");
        std::printf("Same text as the command line: %s\n", g_programText == g_commandLineText ? "yes" : "NO");
    }
    if (!ui->messages.isEmpty())
        std::printf("Messages: %s\n", qPrintable(ui->messages.join(QStringLiteral(" | "))));
    closeResultWindows();
    delete winImageViewer::existing();
    benchmark::Shutdown();
    return 0;
}

// How long the main window goes without painting while a long command runs
// on a 24-megapixel photo: the window is asked to repaint every 10 ms (as a
// window manager's exposes would) and the longest gap between two of its
// paints, from the command's start to its end, is the figure. The time shown
// for each benchmark is that gap (median of the repetitions).
//
//   build/bin/responsiveness_bench
//
// Target: under 100 ms for Negative, Rotate 90, Despeckle Large "Level 4",
// oil paint, OCR and the adoption of a scan (the photo as a scanner's page:
// its scan file, preview, read-back and adoption); and for Save as PNG and as
// JPEG, Export to PDF and the barcode read of a 100-megapixel picture with a
// QR code in it.
#include "acquire/scanner.h"
#include "acquire/winscanacquire.h"
#include "acquire/winscanwindows.h"
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "barcode/barcodewriter.h"
#include "barcode/winbarcode.h"
#include "document/winpdfview.h"
#include "imageops/parameterdialogs.h"
#include "ocr/windowocr.h"
#include "platform/magick/magicksetup.h"
#include "platform/scriptedui.h"
#include "platform/sharedinstance.h"

#include "benchapp.h"
#include "benchsupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Times of the window's paints.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~PaintClock() override { m_window->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(clock.nsecsElapsed());
        return false;
    }
    QElapsedTimer clock;
    std::vector<qint64> paints;

private:
    QWidget* m_window;
};

winImageViewer* mainWindow()
{
    winImageViewer* w = winImageViewer::instance();
    if (!w->isVisible()) {
        w->show();
        QCoreApplication::processEvents();
    }
    return w;
}

void closeResultWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<WindowOCR*>(widget))
            widget->close();
        // Opened again by the next barcode read or export, as the user would.
        if (qobject_cast<winBarcode*>(widget) || qobject_cast<winPDFView*>(widget))
            widget->close();
    }
    QCoreApplication::processEvents();
}

// Runs the command on the photo and reports the longest gap between paints.
void longestGap(benchmark::State& state, const std::function<void(winImageViewer*)>& command)
{
    static const QImage photo = BenchSupport::photoLikePicture();
    winImageViewer* w = mainWindow();
    // The oil paint dialog's start values, then OK.
    setParameterDialogObserver([](winImageViewer& window, ParameterDialog) {
        window.OilBrushSize = 4;
        window.OilSmoothness = 70;
        window.ModalResult = 1;
    });
    for (auto _ : state) {
        w->mypict = photo;
        w->UndoMypict = QImage();
        w->recordPictureSize();
        w->ImageIsLoaded();
        QCoreApplication::processEvents();

        PaintClock clock(w);
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, w, [w] { w->update(); });
        ticker.start();
        clock.clock.start();
        command(w);
        const qint64 end = clock.clock.nsecsElapsed();
        ticker.stop();

        qint64 previous = 0;
        qint64 gap = 0;
        for (const qint64 at : clock.paints) {
            gap = std::max(gap, at - previous);
            previous = at;
        }
        gap = std::max(gap, end - previous);
        state.SetIterationTime(double(gap) / 1e9);
        state.counters["paints"] = double(clock.paints.size());
        state.counters["command_ms"] = double(end) / 1e6;
        closeResultWindows();
    }
    setParameterDialogObserver({});
}

void trigger(winImageViewer* w, const char* item)
{
    w->menuItem(QString::fromLatin1(item))->trigger();
}

void Gap_Negative(benchmark::State& s) { longestGap(s, [](winImageViewer* w) { trigger(w, "ImageNegative"); }); }
void Gap_Rotate90(benchmark::State& s) { longestGap(s, [](winImageViewer* w) { trigger(w, "Rotate90Deg"); }); }
void Gap_DespeckleLargeLevel4(benchmark::State& s)
{
    longestGap(s, [](winImageViewer* w) { trigger(w, "DespeckleLargeLevel4"); });
}
void Gap_OilPaint(benchmark::State& s) { longestGap(s, [](winImageViewer* w) { trigger(w, "ImageOilPainting"); }); }
void Gap_OcrEnglish(benchmark::State& s) { longestGap(s, [](winImageViewer* w) { w->DoOcrEnglish(1)->trigger(); }); }

// A scanner that hands over the photo as soon as it is asked.
class PhotoScanner : public Scanner {
public:
    std::optional<QString> start() override { return std::nullopt; }
    QList<ScanDevice> devices() override { return {{QStringLiteral("bench:0"), QStringLiteral("Bench scanner")}}; }
    QImage acquire(const QString&, const Progress&) override
    {
        static const QImage photo = BenchSupport::photoLikePicture();
        return photo;
    }
    void cancel() override {}
};

// File > "Scan Image (WIA)": Scan in the scan window and in the scanner dialog, then OK.
void Gap_ScanAdoption(benchmark::State& s)
{
    const Scanner::Factory previous = Scanner::setFactory([] { return std::make_unique<PhotoScanner>(); });
    longestGap(s, [](winImageViewer* w) {
        QTimer::singleShot(0, w, [] {
            auto* window = qobject_cast<winScanWindows*>(QApplication::activeModalWidget());
            if (!window)
                return;
            QTimer::singleShot(0, window, [] {
                if (auto* dialog = qobject_cast<winScanAcquire*>(QApplication::activeModalWidget()))
                    dialog->btnScan->click();
            });
            window->btnScan->click();
            window->btnOK->click();
        });
        trigger(w, "FileScanImageWindows");
    });
    Scanner::setFactory(previous);
}

// Save and Export write into a folder of their own; a scripted Ui answers
// the save dialog with the name given.
QString gapFile(const char* name)
{
    static QTemporaryDir folder;
    return folder.filePath(QString::fromLatin1(name));
}

void withSaveAnswer(const QString& path, const std::function<void()>& command)
{
    auto scripted = std::make_unique<ScriptedUi>();
    scripted->saveAnswers << path;
    std::unique_ptr<Ui> previous = Ui::install(std::move(scripted));
    command();
    Ui::install(std::move(previous));
}

// Save to that file. A document an earlier case left as one from no file
// (a scan) makes Save ask for a name: the same name is the answer.
void saveAs(winImageViewer* w, const char* name)
{
    w->OriginalFile = gapFile(name);
    withSaveAnswer(w->OriginalFile, [w] { trigger(w, "FileSave"); });
}

void Gap_SavePng(benchmark::State& s) { longestGap(s, [](winImageViewer* w) { saveAs(w, "gap.png"); }); }
void Gap_SaveJpeg(benchmark::State& s) { longestGap(s, [](winImageViewer* w) { saveAs(w, "gap.jpg"); }); }
void Gap_ExportPdf(benchmark::State& s)
{
    longestGap(s, [](winImageViewer* w) { withSaveAnswer(gapFile("gap.pdf"), [w] { trigger(w, "FileExporttoPDF"); }); });
}

// 12240 x 8170, the photo enlarged, with a 600 x 600 QR code.
const QImage& hundredMegapixelsWithCode()
{
    static const QImage picture = [] {
        QImage p = BenchSupport::photoLikePicture().scaled(12240, 8170, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        BarcodeWriter::Options options;
        options.symbology = 58; // QR Code
        options.showText = false;
        options.whiteSpace = true;
        const QImage code = BarcodeWriter::write(options, QStringLiteral("Zelvin responsiveness")).picture;
        QPainter(&p).drawImage(QRect(8000, 5000, 600, 600), code);
        return p;
    }();
    return picture;
}

void Gap_ReadBarcodes100Mp(benchmark::State& s)
{
    const QImage& picture = hundredMegapixelsWithCode();
    longestGap(s, [&picture, &s](winImageViewer* w) {
        // The picture is shared, not copied: the assignment costs nothing.
        w->mypict = picture;
        trigger(w, "ImageInfoReadBarcodes");
        if (!winBarcode::existing() || winBarcode::existing()->codes().size() != 1)
            s.SkipWithError("the code was not read");
    });
}

#define GAP_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)

GAP_BENCH(Gap_Negative);
GAP_BENCH(Gap_Rotate90);
GAP_BENCH(Gap_DespeckleLargeLevel4);
GAP_BENCH(Gap_OilPaint);
GAP_BENCH(Gap_ScanAdoption);
GAP_BENCH(Gap_SavePng);
GAP_BENCH(Gap_SaveJpeg);
GAP_BENCH(Gap_ExportPdf);
GAP_BENCH(Gap_ReadBarcodes100Mp);
BENCHMARK(Gap_OcrEnglish)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void printSummary(const std::map<std::string, double>& m)
{
    std::printf("\nLongest gap between two paints of the main window (median ms), target < 100 ms; load %s\n",
                BenchSupport::loadAverage().c_str());
    for (const char* name : {"Gap_Negative", "Gap_Rotate90", "Gap_DespeckleLargeLevel4", "Gap_OilPaint", "Gap_OcrEnglish",
                             "Gap_ScanAdoption"}) {
        const double t = BenchSupport::find(m, name);
        if (t >= 0)
            std::printf("%-26s %8.1f  %s\n", name, t, t < 100.0 ? "met" : "MISSED");
    }
    for (const char* name : {"Gap_SavePng", "Gap_SaveJpeg", "Gap_ExportPdf", "Gap_ReadBarcodes100Mp"}) {
        const double t = BenchSupport::find(m, name);
        if (t >= 0)
            std::printf("%-26s %8.1f  %s\n", name, t, t < 100.0 ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    MagickSetup::initialise();
    const int code = BenchSupport::runRecorded(argc, argv, printSummary);
    closeResultWindows();
    return code;
}

/*
 * Checks PDF export, the window that shows the result, and printing, by rendering the written PDF
 * again and looking at single pixels. An export test queues a save answer, calls the export action
 * and then examines the file, the messages and the one view window. A print test puts its own Ui
 * in place of the scripted one, so that the job ends in a PDF file that can be rendered the same
 * way. The view window outlives an export, so it is closed before each test; otherwise a check
 * that none exists would find the previous one.
 */
#include "testsupport.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "document/winpdfview.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

QImage filled(int w, int h, QColor colour)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// The limits leave room for rendering and compression, yet bare paper fails whether it is white,
// with green at 255, or transparent, with alpha at 0.
bool isRed(QRgb p) { return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool isBlue(QRgb p) { return qAlpha(p) > 200 && qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }

// The first page rendered at one pixel per point.
QImage renderFirstPage(const QString& path, QSizeF* pointSize = nullptr)
{
    QPdfDocument document;
    // A file that cannot be loaded gives a null image and leaves pointSize untouched.
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return QImage();
    const QSizeF points = document.pagePointSize(0);
    if (pointSize)
        *pointSize = points;
    // A point is 1/72 inch, so a Letter page of 8.5 x 11 inches becomes 612 x 792 pixels, and
    // pixel (x, y) lies x points from the left and y points from the top.
    return document.render(0, points.toSize()).convertToFormat(QImage::Format_ARGB32);
}

// Sends the print job to a PDF file, the whole sheet being the drawing area.
class PdfPrinterUi : public ScriptedUi {
public:
    explicit PdfPrinterUi(QString path) : m_path(std::move(path)) {}
    bool printDialog(QPrinter& printer, QWidget* parent) override
    {
        // The scripted dialog runs first, so the call is counted and the queued answer used up as
        // usual. The printer is redirected whatever the answer was, and a cancelled job is then
        // recognised by the file not appearing.
        const bool ok = ScriptedUi::printDialog(printer, parent);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        // Puts the origin at the corner of the paper and not at the margins, so that a printed
        // pixel can be found by its point position.
        printer.setFullPage(true);
        return ok;
    }

private:
    QString m_path;
};

// Installs a Ui for one test and puts the scripted one back afterwards.
class UiSwap {
public:
    // install() hands back the Ui that was in place, and this object owns it for as long as the
    // replacement is in use.
    explicit UiSwap(std::unique_ptr<Ui> ui) : m_previous(Ui::install(std::move(ui))) {}
    // Runs also when a failing check leaves the test early, so the next test finds the scripted Ui
    // again. The replacement is given up here, and raw pointers to it must not be used afterwards.
    ~UiSwap() { Ui::install(std::move(m_previous)); }

private:
    std::unique_ptr<Ui> m_previous;
};

} // namespace

class PdfExportTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Deleting a null pointer does nothing, so this may be called when no window is open.
    static void closeViewWindow() { delete winPDFView::existing(); }

private slots:
    void init()
    {
        TestSupport::resetUi();
        closeViewWindow();
    }
    // init() runs only before a test, so the window left by the last one is closed here.
    void cleanupTestCase() { closeViewWindow(); }

    // The picture is scaled by the smaller of 612 / width and 792 / height, but never enlarged.
    // 1224 x 792 gives min(0.5, 1) = 0.5 and so 612 x 396; 100 x 50 would fit six times over and
    // stays as it is.
    void exportPlacesThePictureAtTheTopLeft_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("small: one pixel per point") << QSize(100, 50) << QSize(100, 50);
        QTest::newRow("exactly the page") << QSize(612, 792) << QSize(612, 792);
        QTest::newRow("wide: halved") << QSize(1224, 792) << QSize(612, 396);
        QTest::newRow("tall: halved") << QSize(300, 1584) << QSize(150, 792);
    }
    void exportPlacesThePictureAtTheTopLeft()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, drawn);
        winImageViewer* w = TestSupport::windowWith(filled(picture.width(), picture.height(), Qt::red));
        const QString target = path(QStringLiteral("placement.pdf"));
        TestSupport::ui().saveAnswers << target;
        // The action returns true after a cancelled or failed export too, as the tests below show,
        // so success is judged by the messages and the file.
        QVERIFY(w->_FileExporttoPDF_Action());
        QVERIFY(TestSupport::ui().messages.isEmpty());

        QSizeF points;
        const QImage page = renderFirstPage(target, &points);
        QCOMPARE(points, QSizeF(612, 792));
        QCOMPARE(page.size(), QSize(612, 792));
        // Two pixels in from every edge of the drawn area, and two pixels beyond it.
        QVERIFY(isRed(page.pixel(2, 2)));
        // For a 100 x 50 picture this is pixel (97, 47), two in from the last one at (99, 49).
        QVERIFY(isRed(page.pixel(drawn.width() - 3, drawn.height() - 3)));
        // A picture as wide as the page has no paper beside it, so there is nothing to look at.
        if (drawn.width() + 2 < 612)
            QVERIFY(!isRed(page.pixel(drawn.width() + 2, 2)));
        if (drawn.height() + 2 < 792)
            QVERIFY(!isRed(page.pixel(2, drawn.height() + 2)));
    }

    // No answer is queued, so the dialog is cancelled and only the name it was offered is
    // examined. The whole window title becomes the name, with its last extension replaced by pdf.
    void exportSuggestsAPdfName()
    {
        winImageViewer* w = TestSupport::windowWith(filled(10, 10, Qt::red));
        w->setWindowTitle(QStringLiteral("Zelvin OCR - Image Name = holiday.jpg"));
        QVERIFY(w->_FileExporttoPDF_Action());
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        const QFileInfo suggested(TestSupport::ui().saveCalls.first().directory);
        QCOMPARE(suggested.fileName(), QStringLiteral("Zelvin OCR - Image Name = holiday.pdf"));
        QVERIFY(suggested.isAbsolute() && suggested.absoluteDir().exists());
        QCOMPARE(TestSupport::ui().saveCalls.first().filter, FileTypes1::Pdf()->filter());
    }

    void cancelWritesNothingAndOpensNoWindow()
    {
        winImageViewer* w = TestSupport::windowWith(filled(10, 10, Qt::red));
        // The folder holds files of earlier tests, so the count is compared with its earlier value
        // and not with zero.
        const int before = int(QDir(m_dir.path()).entryList(QDir::Files).size());
        QVERIFY(w->_FileExporttoPDF_Action());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), before);
        QVERIFY(!winPDFView::existing());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // The message has to come before the save dialog, so the user is not asked to name a file that
    // cannot be made.
    void noPicture()
    {
        winImageViewer* w = TestSupport::windowWith(QImage());
        QVERIFY(w->_FileExporttoPDF_Action());
        QCOMPARE(TestSupport::ui().messages, QStringList{"No input image provided."});
        QVERIFY(TestSupport::ui().saveCalls.isEmpty());
        QVERIFY(!winPDFView::existing());
    }

    void viewWindowShowsTheExportedFile()
    {
        winImageViewer* w = TestSupport::windowWith(filled(50, 50, Qt::red));
        // One answer for each of the two exports, used in this order.
        TestSupport::ui().saveAnswers << path(QStringLiteral("first.pdf")) << path(QStringLiteral("second.pdf"));
        QVERIFY(w->_FileExporttoPDF_Action());
        winPDFView* view = winPDFView::existing();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("Zelvin OCR - PDF View"));
        QCOMPARE(view->size(), QSize(870, 600));
        QCOMPARE(view->PDFViewer->geometry(), QRect(0, 0, 870, 600));
        QCOMPARE(view->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(view->document()->pagePointSize(0), QSizeF(612, 792));
        QVERIFY(isRed(view->document()->render(0, QSize(612, 792)).pixel(10, 10)));

        // A second export reuses the open window and shows the new file; the title is not set again.
        view->setWindowTitle(QStringLiteral("kept"));
        // Another colour tells the second file from the first in the reused window.
        w->mypict = filled(50, 50, Qt::blue);
        QVERIFY(w->_FileExporttoPDF_Action());
        QCOMPARE(winPDFView::existing(), view);
        QCOMPARE(view->windowTitle(), QStringLiteral("kept"));
        QVERIFY(isBlue(view->document()->render(0, QSize(612, 792)).pixel(10, 10)));

        // The viewer keeps filling the window.
        view->resize(64, 64);
        QCOMPARE(view->PDFViewer->geometry(), QRect(0, 0, 64, 64));
    }

    // The view window opens centred on the main screen, frame included,
    // wherever the main window stands. Along a side longer than the screen's
    // the window system may move it to fit, so only a side that fits is checked.
    void viewWindowOpensCentred()
    {
        winImageViewer* w = TestSupport::windowWith(filled(20, 20, Qt::red));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Moves the main window to a corner, so that a view centred on it and not on the screen
        // would fail.
        w->move(screen.topLeft() + QPoint(5, 7));
        TestSupport::ui().saveAnswers << path(QStringLiteral("centred.pdf"));
        w->menuItem(QStringLiteral("FileExporttoPDF"))->trigger();
        winPDFView* view = winPDFView::existing();
        QVERIFY(view);
        // The frame's size and place are settled only once the window system has shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->size(), QSize(870, 600));
        const QRect frame = view->frameGeometry();
        // At least one side must fit the screen; otherwise both checks below would be skipped and
        // the test would pass without testing.
        QVERIFY(frame.width() <= screen.width() || frame.height() <= screen.height());
        // One pixel of slack, because the centre of a QRect is rounded to whole pixels.
        if (frame.width() <= screen.width())
            QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 1, qPrintable(QString::number(frame.x())));
        if (frame.height() <= screen.height())
            QVERIFY2(qAbs(frame.center().y() - screen.center().y()) <= 1, qPrintable(QString::number(frame.y())));
    }

    void exportReplacesAnExistingFile()
    {
        const QString target = path(QStringLiteral("existing.pdf"));
        {
            // The inner block closes the old file before the export replaces it.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents that are longer than nothing");
        }
        winImageViewer* w = TestSupport::windowWith(filled(20, 20, Qt::red));
        TestSupport::ui().saveAnswers << target;
        QVERIFY(w->_FileExporttoPDF_Action());
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Shows that the new contents start at the first byte, with none of the old text before
        // them.
        QVERIFY(written.readAll().startsWith("%PDF-"));
        QVERIFY(isRed(renderFirstPage(target).pixel(5, 5)));
    }

    // The three targets fail in different ways: the folder does not exist, the name belongs to a
    // folder, or the answer is no local path at all.
    void failedExportIsReportedAndHarmsNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/out.pdf") << QStringLiteral("Error saving file: ");
        QTest::newRow("a folder") << QStringLiteral("afolder") << QStringLiteral("Error saving file: ");
        QTest::newRow("not a local file") << QStringLiteral("https://example.com/out.pdf")
                                          << QStringLiteral("Only local files can be written: ");
    }
    void failedExportIsReportedAndHarmsNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, messageStart);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("afolder")));
        // A file inside makes the folder worth keeping; the export must neither remove it nor
        // empty it.
        QFile inside(path(QStringLiteral("afolder/keep.txt")));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("keep");
        inside.close();
        // A URL is passed on as it stands, while the other targets are placed in the temporary
        // folder.
        const QString answer = target.contains(QLatin1String("://")) ? target : path(target);

        // Listed only after the test has set up its own files, so any difference at the end comes
        // from the export.
        const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);

        winImageViewer* w = TestSupport::windowWith(filled(20, 20, Qt::red));
        const QString title = w->windowTitle();
        TestSupport::ui().saveAnswers << answer;
        QVERIFY(w->_FileExporttoPDF_Action());
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY2(TestSupport::ui().messages.first().startsWith(messageStart),
                 qPrintable(TestSupport::ui().messages.first()));
        QVERIFY(!winPDFView::existing());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->mypict.size(), QSize(20, 20));
        QVERIFY(QFileInfo(path(QStringLiteral("afolder"))).isDir());
        QVERIFY(QFile::exists(path(QStringLiteral("afolder/keep.txt"))));
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
    }

    // Page setup is asked first, and refusing it must keep the printer dialog from appearing,
    // hence 0 calls in the first row and 1 in the second.
    void printCancelled_data()
    {
        QTest::addColumn<bool>("pageSetupOk");
        QTest::addColumn<int>("printDialogs");
        QTest::newRow("page setup cancelled") << false << 0;
        QTest::newRow("printer dialog cancelled") << true << 1;
    }
    void printCancelled()
    {
        QFETCH(bool, pageSetupOk);
        QFETCH(int, printDialogs);
        const QString out = path(QStringLiteral("cancelled-print.pdf"));
        // The plain pointer is for reading the counters; UiSwap owns the object, so it is valid
        // only while swap exists.
        auto* ui = new PdfPrinterUi(out);
        UiSwap swap{std::unique_ptr<Ui>(ui)};
        ui->pageSetupAnswers << pageSetupOk;
        ui->printAnswers << false;
        winImageViewer* w = TestSupport::windowWith(filled(100, 50, Qt::red));
        QVERIFY(w->_FilePrint_Action());
        QCOMPARE(ui->pageSetupCalls, 1);
        QCOMPARE(ui->printDialogCalls, printDialogs);
        QVERIFY(!QFile::exists(out));
        QVERIFY(ui->messages.isEmpty());
    }

    // Unlike the export, which reports the missing picture, printing then does nothing, and does
    // not even ask for the page setup.
    void printWithoutPictureIsSilent()
    {
        winImageViewer* w = TestSupport::windowWith(QImage());
        QVERIFY(w->_FilePrint_Action());
        QCOMPARE(TestSupport::ui().pageSetupCalls, 0);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // Printing enlarges a small picture to fill the sheet, where the export would leave it at 100
    // x 50.
    void printScalesToTheDrawingArea()
    {
        // 100 x 50 on a whole Letter sheet: scale 6.12 (the width ratio), 612 x 306 points.
        const QString out = path(QStringLiteral("printed.pdf"));
        auto* ui = new PdfPrinterUi(out);
        UiSwap swap{std::unique_ptr<Ui>(ui)};
        ui->pageSetupAnswers << true;
        ui->printAnswers << true;
        winImageViewer* w = TestSupport::windowWith(filled(100, 50, Qt::red));
        QVERIFY(w->_FilePrint_Action());
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->messages.join(u'\n')));
        const QImage page = renderFirstPage(out);
        QCOMPARE(page.size(), QSize(612, 792));
        QVERIFY(isRed(page.pixel(2, 2)));
        // Two pixels in from the drawn corner at (611, 305); the point checked next, in row 309,
        // lies just below the picture.
        QVERIFY(isRed(page.pixel(609, 303)));
        QVERIFY(!isRed(page.pixel(300, 309)));
    }
};

ZELVIN_TEST_MAIN(PdfExportTest)
#include "tst_pdfexport.moc"

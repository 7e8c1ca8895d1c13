/*
 * Checks the picture reports, the barcode step, and the placement and naming rules for PDF and
 * print output. Report tests put a small picture into a main window through TestSupport, call the
 * action directly and compare the messages TestSupport recorded. Functions ending in _data fill a
 * table, and Qt Test runs the test of the same name once per row, with init() before each run. The
 * default locale and the recorded messages outlive a single test, so init() prepares both. The
 * GCD, colour counting, placement and naming tests call static functions and need no window.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "document/documentinfo.h"
#include "kit/kitparallel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A picture holding exactly the given colours, one pixel each, in a row.
QImage colours(const QList<QRgb>& pixels)
{
    // The list length becomes the width, so an empty list would give a null image. ARGB32 keeps
    // the alpha byte of each entry, which the alpha row of uniqueColourReport relies on.
    QImage picture(int(pixels.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < pixels.size(); ++x)
        picture.setPixel(x, 0, pixels.at(x));
    return picture;
}

// The default colour is opaque and arbitrary, for tests where only the size matters. The fill sets
// each pixel, as a new QImage starts with undefined content.
QImage filled(int w, int h, QRgb colour = qRgb(10, 20, 30))
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

class InfoTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Tests compare the complete message list, so a message left over from an earlier test or
        // data row would make the next one fail.
        TestSupport::resetUi();
        // The expected texts use commas as group separators. The default locale is process-wide
        // and pixelCountReport changes it, so it is set again before each run.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void gcd_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("1920 1080") << qint64(1920) << qint64(1080) << qint64(120);
        QTest::newRow("smaller first") << qint64(1080) << qint64(1920) << qint64(120);
        QTest::newRow("coprime") << qint64(17) << qint64(5) << qint64(1);
        QTest::newRow("b zero") << qint64(42) << qint64(0) << qint64(42);
        QTest::newRow("a zero") << qint64(0) << qint64(42) << qint64(42);
        // 3 * 2^40 and 2^41 share 2^40: the remainder of the first division is 2^40, which divides
        // 2^41 evenly. The operands don't fit in 32 bits, so arithmetic narrowed to int would fail
        // here.
        QTest::newRow("large") << (qint64(1) << 40) * 3 << (qint64(1) << 41) << (qint64(1) << 40);
    }
    void gcd()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, expected);
        QCOMPARE(winImageViewer::GCD(a, b), expected);
    }

    void aspectRatioReport_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("16:9") << QSize(1920, 1080) << "The image has an aspect ratio of 16:9";
        QTest::newRow("square") << QSize(37, 37) << "The image has an aspect ratio of 1:1";
        // The greatest common divisor of 1366 and 768 is 2, which gives 683:384. The report must
        // keep this exact ratio although it is very close to 16:9.
        QTest::newRow("not rounded to a common ratio") << QSize(1366, 768) << "The image has an aspect ratio of 683:384";
        // With the US locale set in init(), a grouped number would read 12,007, so this row fails
        // if the ratio is formatted like the pixel count.
        QTest::newRow("no separators") << QSize(12007, 1) << "The image has an aspect ratio of 12007:1";
    }
    void aspectRatioReport()
    {
        QFETCH(QSize, size);
        QFETCH(QString, expected);
        winImageViewer* w = TestSupport::windowWith(filled(size.width(), size.height()));
        QVERIFY(w->_ImageInfoAspectRatio_Action());
        // Comparing with a list of one entry checks the text and also that the action reported
        // exactly once.
        QCOMPARE(TestSupport::ui().messages, QStringList{expected});
        // The working label has to be hidden again by the time the action returns.
        QVERIFY(!w->lblWorking->isVisible());
    }

    void pixelCountReport_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("english") << QSize(1920, 1080) << english << "The image contains 2,073,600 total pixels.";
        QTest::newRow("german") << QSize(1920, 1080) << QLocale(QLocale::German, QLocale::Germany)
                                << "The image contains 2.073.600 total pixels.";
        // Qt's C locale leaves out group separators by default, so plain locale formatting would
        // give 2073600 and fail this row.
        QTest::newRow("C locale still groups") << QSize(1920, 1080) << QLocale::c()
                                               << "The image contains 2,073,600 total pixels.";
        QTest::newRow("one pixel keeps the plural") << QSize(1, 1) << english << "The image contains 1 total pixels.";
    }
    void pixelCountReport()
    {
        QFETCH(QSize, size);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        // The locale has to be in place before the action formats its number. Nothing restores it
        // at the end of the test, because init() does so before the next run.
        QLocale::setDefault(locale);
        winImageViewer* w = TestSupport::windowWith(filled(size.width(), size.height()));
        QVERIFY(w->_ImageInfoNumberofPixels_Action());
        QCOMPARE(TestSupport::ui().messages, QStringList{expected});
    }

    void uniqueColourReport_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one pixel") << colours({qRgb(1, 2, 3)}) << "The image contains 1 unique colors.";
        // Three of the four pixels differ in alpha alone and count as one colour. The last differs
        // in blue by 1 and is the second.
        QTest::newRow("alpha is not a colour")
            << colours({qRgba(9, 9, 9, 255), qRgba(9, 9, 9, 0), qRgba(9, 9, 9, 17), qRgb(9, 9, 10)})
            << "The image contains 2 unique colors.";
        QTest::newRow("black and white are counted")
            << colours({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)}) << "The image contains 2 unique colors.";
        // Red and green together encode x and blue encodes y, so all 3000 pixels differ. For x =
        // 999 red is 231 and green is 3, since 3 * 256 + 231 = 999. A total above 999 is needed to
        // see the separator.
        QImage ramp(1000, 3, QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 1000; ++x)
                ramp.setPixel(x, y, qRgb(x % 256, x / 256, y));
        }
        QTest::newRow("grouped") << ramp << "The image contains 3,000 unique colors.";
    }
    void uniqueColourReport()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, expected);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(w->_ImageInfoUniqueColors_Action());
        QCOMPARE(TestSupport::ui().messages, QStringList{expected});
    }

    void everyColourOnce()
    {
        // 4096 x 4096 holds each 24-bit colour exactly once: the set's upper bound.
        QImage all(4096, 4096, QImage::Format_ARGB32);
        for (int y = 0; y < 4096; ++y) {
            // Writing through the row pointer avoids a setPixel call for each of the 16,777,216
            // pixels. The cast fits because an ARGB32 pixel is stored as one QRgb. The colour
            // takes its upper 12 bits from y and its lower 12 from x, so no two pixels agree.
            QRgb* line = reinterpret_cast<QRgb*>(all.scanLine(y));
            for (int x = 0; x < 4096; ++x)
                line[x] = 0xFF000000u | (quint32(y) << 12) | quint32(x);
        }
        QCOMPARE(winImageViewer::CountUniqueColors(all, 1), qint64(1) << 24);
        // The same count however many threads share the rows.
        KitParallel::SetThreadLimit(1);
        const qint64 single = winImageViewer::CountUniqueColors(all, 1);
        // The limit is lifted before the result is compared. A failing QCOMPARE leaves the
        // function at once, and the limit of one thread would then stay in force for later tests.
        KitParallel::SetThreadLimit(0);
        QCOMPARE(single, qint64(1) << 24);
        // This pixel held white, the one place where white occurs, and black is already at (0, 0).
        // One colour is lost and none is gained, hence 2^24 - 1. The change doesn't affect the
        // count with step 2 below, which visits even coordinates and finds 2048 * 2048 = 2^22
        // colours.
        all.setPixel(4095, 4095, qRgb(0, 0, 0)); // a repeat in the last band only
        QCOMPARE(winImageViewer::CountUniqueColors(all, 1), (qint64(1) << 24) - 1);
        // Every second column and row: the low bits of x and of y stay even.
        QCOMPARE(winImageViewer::CountUniqueColors(all, 2), qint64(1) << 22);
    }

    void samplingStep()
    {
        // Each pixel has its own colour, so the number of colours equals the number of pixels the
        // step visits.
        QImage picture(5, 5, QImage::Format_ARGB32);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x)
                picture.setPixel(x, y, qRgb(x, y, 0));
        }
        QCOMPARE(winImageViewer::CountUniqueColors(picture, 1), qint64(25));
        QCOMPARE(winImageViewer::CountUniqueColors(picture, 2), qint64(9)); // 0, 2, 4 each way
        // A step as large as the picture leaves just the pixel at (0, 0).
        QCOMPARE(winImageViewer::CountUniqueColors(picture, 5), qint64(1));
        // A step of 0 must count like a step of 1, since a loop that advances by 0 would never
        // end.
        QCOMPARE(winImageViewer::CountUniqueColors(picture, 0), qint64(25)); // no endless loop
    }

    void bitDepthReport()
    {
        winImageViewer* w = TestSupport::windowWith(filled(3, 3));
        QVERIFY(w->_ImageInfoBitDepth_Action());
        QCOMPARE(TestSupport::ui().messages, QStringList{"The image bit depth is: 32 bits per channel"});
    }

    void reportsDescribeThePlaceholder()
    {
        // The window starts without a given picture, so the expected number is computed from
        // whatever mypict holds. The width is widened to qint64 before the multiplication to keep
        // the product out of int range limits.
        winImageViewer* w = TestSupport::freshMainWindow();
        QVERIFY(w->_ImageInfoNumberofPixels_Action());
        QCOMPARE(TestSupport::ui().messages,
                 QStringList{"The image contains " + QLocale().toString(qint64(w->mypict.width()) * w->mypict.height())
                             + " total pixels."});
    }

    void reportsWithoutPicture()
    {
        winImageViewer* w = TestSupport::windowWith(QImage());
        QVERIFY(w->_ImageInfoAspectRatio_Action());
        QVERIFY(w->_ImageInfoNumberofPixels_Action());
        QVERIFY(w->_ImageInfoUniqueColors_Action());
        // Each of the three actions still returns true and adds the same message once, so a null
        // picture is reported rather than treated as a failed action.
        QCOMPARE(TestSupport::ui().messages, QStringList(3, "No input image provided."));
        QVERIFY(!w->lblWorking->isVisible());
    }

    void generateBarcodeCancelledLeavesTheDocument()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30, qRgb(1, 2, 3)));
        // The undo picture differs from the document in both size and colour, so the comparison
        // after the dialog can't succeed by mistaking one for the other.
        const QImage undo = filled(5, 5, qRgb(200, 0, 0));
        w->UndoMypict = undo;
        const QString title = w->windowTitle();
        const QString size = w->lblHeightWidth->text();
        const double zoom = w->Canvas1->ZoomFactor();
        // A result left over from an earlier dialog must not pass for an accepted barcode.
        w->ModalResult = 1;
        bool opened = false;
        // The action doesn't return until its modal dialog closes, so the test can't act after the
        // call. A zero interval timer started beforehand runs inside the dialog's own event loop
        // and dismisses it from there.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The timer may fire before the dialog is up. activeModalWidget() then returns null,
            // the cast passes null on, and the next tick tries again.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                opened = true;
                dialog->reject();
            }
        });
        poll.start();
        QVERIFY(w->_ImageInfoGenerateBarcode_Action());
        poll.stop();
        // Without this check the test would also pass if the action returned without showing a
        // dialog, as nothing would have changed then either.
        QVERIFY(opened);
        QCOMPARE(w->ModalResult, 0);
        // The undo copy taken before the dialog is put back: nothing changed.
        QCOMPARE(w->UndoMypict, undo);
        QCOMPARE(w->mypict.size(), QSize(40, 30));
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->lblHeightWidth->text(), size);
        QCOMPARE(w->Canvas1->ZoomFactor(), zoom);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    void acceptedBarcodeIsShownAtTheEarlierZoom()
    {
        winImageViewer* w = TestSupport::windowWith(filled(400, 300));
        w->Canvas1->setZoomFactor(2.5);
        w->mypict = filled(120, 60, qRgb(0, 0, 0)); // what the generator's OK leaves
        // Enters the busy state by hand, as no action runs here. The last check then shows that
        // ShowGeneratedBarcode() ends it.
        w->WorkingOn();
        w->ShowGeneratedBarcode(2.5);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Barcode"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 120, Height: 60"));
        QCOMPARE(w->ImageWidth, 120);
        QCOMPARE(w->ImageHeight, 60);
        // The picture shrinks from 400 x 300 to 120 x 60, yet the zoom must be the 2.5 passed in,
        // not a value fitted to the new size.
        QCOMPARE(w->Canvas1->ZoomFactor(), 2.5);
        QCOMPARE(w->Canvas1->Pic().size(), QSize(120, 60));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // A generated barcode is no file's content: Save asks for a name instead
    // of replacing the file opened before, and Reload has nothing to read.
    void acceptedBarcodeNeverReplacesTheOpenedFile()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writePicture(dir.filePath(QStringLiteral("a.png")), filled(50, 40));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is closed so that it isn't held open while the window works with it, and
        // because the same QFile can be opened again later only after being closed.
        file.close();
        winImageViewer* w = TestSupport::freshMainWindow({path});
        QCOMPARE(w->OriginalFile, path);
        w->mypict = filled(120, 60, qRgb(0, 0, 0)); // what the generator's OK leaves
        w->WorkingOn();
        w->ShowGeneratedBarcode(1.0);

        w->menuItem(QStringLiteral("FileSave"))->trigger();
        // One recorded save request shows that Save asked for a name. The byte comparison after it
        // shows that a.png was left as it was.
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        w->menuItem(QStringLiteral("FileReload"))->trigger();
        // Had Reload read the file again, the size would be 50 x 40.
        QCOMPARE(w->mypict.size(), QSize(120, 60));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // On a page of 612 x 792 a picture is reduced to fit but never enlarged. The factor is the
    // smaller of the two page to picture ratios, capped at 1: 1224 x 792 gives min(0.5, 1) = 0.5
    // and so 612 x 396.
    void pdfPlacement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("small: own size") << QSize(100, 50) << QRectF(0, 0, 100, 50);
        QTest::newRow("exactly the page") << QSize(612, 792) << QRectF(0, 0, 612, 792);
        QTest::newRow("wide: width ratio") << QSize(1224, 792) << QRectF(0, 0, 612, 396);
        QTest::newRow("tall and narrow") << QSize(300, 1584) << QRectF(0, 0, 150, 792);
        QTest::newRow("not rounded") << QSize(1000, 1000) << QRectF(0, 0, 612, 612);
        // The height becomes about 9.98 and must stay a fraction. Rounding it to 10 would distort
        // the picture slightly.
        QTest::newRow("odd ratio") << QSize(613, 10) << QRectF(0, 0, 612, 10.0 * 612.0 / 613.0);
    }
    void pdfPlacement()
    {
        QFETCH(QSize, picture);
        QFETCH(QRectF, expected);
        QCOMPARE(DocumentInfo::pdfPlacement(QSizeF(612, 792), picture), expected);
    }

    // Unlike the PDF rule, printing also enlarges. 100 x 50 on 500 x 700 allows factors 5 and 14,
    // and the smaller gives 500 x 250. An empty picture has no ratio to compute and must yield an
    // empty rectangle.
    void printPlacement_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("small is enlarged") << QSizeF(500, 700) << QSize(100, 50) << QRectF(0, 0, 500, 250);
        QTest::newRow("large is reduced") << QSizeF(500, 700) << QSize(1000, 2800) << QRectF(0, 0, 250, 700);
        QTest::newRow("empty picture") << QSizeF(500, 700) << QSize(0, 0) << QRectF();
    }
    void printPlacement()
    {
        QFETCH(QSizeF, page);
        QFETCH(QSize, picture);
        QFETCH(QRectF, expected);
        QCOMPARE(DocumentInfo::printPlacement(page, picture), expected);
    }

    void suggestedPdfName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("picture extension replaced") << "Zelvin OCR - Image Name = photo.jpg"
                                                    << "Zelvin OCR - Image Name = photo.pdf";
        // The cut is made at the last dot, so the one inside the name survives. A title without a
        // dot gets .pdf appended instead.
        QTest::newRow("only the last extension") << "Zelvin OCR - Image Name = scan.v2.tiff"
                                                 << "Zelvin OCR - Image Name = scan.v2.pdf";
        QTest::newRow("no extension") << "Zelvin OCR - Image Name = Barcode" << "Zelvin OCR - Image Name = Barcode.pdf";
        QTest::newRow("bare title") << "Zelvin OCR" << "Zelvin OCR.pdf";
        QTest::newRow("already pdf") << "Zelvin OCR - Image Name = a.pdf" << "Zelvin OCR - Image Name = a.pdf";
    }
    void suggestedPdfName()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(DocumentInfo::suggestedPdfName(title), expected);
    }
};

ZELVIN_TEST_MAIN(InfoTest)
#include "tst_info.moc"

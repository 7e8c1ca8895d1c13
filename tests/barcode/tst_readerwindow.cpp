/*
 * Drives the barcode window as a user would: a picture is put into the main window, the menu entry
 * is triggered, and rows and buttons are clicked with the mouse. The checks then look at the
 * window's list, text, label, painted canvas and clipboard. The menu entry returns with the read
 * finished, so the tests can look at the results straight away. The barcode window and the reader
 * process both outlive a single step, so init and cleanup remove them between tests. Two tests
 * replace the reader with a fake program that is controlled through environment variables.
 */
#include "codepictures.h"
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "barcode/barcodereader.h"
#include "barcode/winbarcode.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

using CodePictures::centred;
using CodePictures::symbol;

namespace {

// Returns null when no window was opened, so callers check it before use. If a barcode window is
// already open, that one comes back with its old results.
winBarcode* openReader(const QImage& picture)
{
    winImageViewer* w = TestSupport::windowWith(picture);
    w->menuItem(QStringLiteral("ImageInfoReadBarcodes"))->trigger();
    return winBarcode::existing();
}

// Includes the note row when there is one, so the result can be longer than the window's list of
// codes.
QStringList rowTexts(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

// Sends a real click instead of setting the selection, so the flags that make a row unselectable
// count too. visualItemRect gives viewport coordinates, which is why the viewport receives the
// click.
void clickRow(winBarcode* window, int row)
{
    QTreeWidget* list = window->lstResults;
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A point half-way along the first edge of a code's outline.
QPoint onFirstEdge(const DecodedCode& code)
{
    // Needs an outline of at least two points. The middle of an edge lies on the drawn line and
    // away from the corners.
    return (code.outline.at(0) + code.outline.at(1)) / 2;
}

// The smallest rectangle around the pixels of exactly this colour, or a null one if there are
// none. Other colours inside it do not matter.
QRect extentOf(const QImage& image, QRgb color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class ReaderWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestSupport::resetUi();
        // A window left open would keep its old results when the menu entry is triggered again,
        // and the next test would check those. Deleting null is harmless.
        delete winBarcode::existing();
        QGuiApplication::clipboard()->clear();
    }
    // Runs after each data row, also after a failed one, so a fake reader set up by one test
    // cannot answer the reads of the next.
    void cleanup()
    {
        BarcodeReader::setReaderProgram(QString());
        qunsetenv("ZELVIN_FAKE_READER");
        qunsetenv("ZELVIN_FAKE_CODES");
        // The reader lives on between reads: the next one starts with the environment.
        BarcodeReader::endReader();
    }

    void fourCodesListedFirstShown()
    {
        winBarcode* window = openReader(CodePictures::fourCodes());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR - Read Barcodes"));
        QCOMPARE(window->lstResults->headerItem()->text(0), QStringLiteral("Results Detected"));
        QCOMPARE(rowTexts(window->lstResults), QStringList({"Result 1", "Result 2", "Result 3", "Result 4"}));
        // Row 0 is shown without a click.
        QCOMPARE(window->lstResults->selectedItems(), QList{window->lstResults->topLevelItem(0)});
        const DecodedCode first = window->codes().first();
        QCOMPARE(window->txtResult->toPlainText(), first.text);
        QVERIFY(window->lblCodeType->text().endsWith(QStringLiteral(" detected")));
        QVERIFY(window->lblCodeType->text() != QStringLiteral("No code detected"));
        // The drawn copy keeps the full size of the picture; fitting to the canvas happens only
        // when it is painted.
        QCOMPARE(window->imageToDraw.size(), QSize(2400, 1200));
        QCOMPARE(window->lblData->text(), QStringLiteral("Data read from the image:"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // The read and each outlined copy of the picture run on the worker under
    // the main window's busy label; the window repaints meanwhile and a click
    // given then never runs.
    void readAndOutlineRunOnTheWorkerUnderTheBusyLabel()
    {
        winImageViewer* w = TestSupport::windowWith(CodePictures::fourCodes());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A value to recognise afterwards: the busy state must leave the slider where it was.
        w->sldZoom->setValue(150);
        // Created before the menu entry is triggered, or the read itself would not be counted.
        const TestSupport::WorkWatch watch(w);
        w->menuItem(QStringLiteral("ImageInfoReadBarcodes"))->trigger();
        winBarcode* window = winBarcode::existing();
        QVERIFY(window);
        QCOMPARE(window->codes().size(), 4);
        // The read, then the first code's outline.
        QCOMPARE(watch.works().size(), 2);
        QVERIFY(!w->lblWorking->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        clickRow(window, 2);
        QCOMPARE(window->txtResult->toPlainText(), window->codes().at(2).text);
        // One click adds exactly one piece of work, the new outline. The picture is not read
        // again.
        QCOMPARE(watch.works().size(), 3);
        QVERIFY(watch.allRanInTheBackground());
        QVERIFY(!w->lblWorking->isVisible());
        QCOMPARE(w->sldZoom->value(), 150);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void selectingAnotherRowMovesTheOutline()
    {
        winBarcode* window = openReader(CodePictures::fourCodes());
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        const QList<DecodedCode> codes = window->codes();
        const QRgb red = qRgb(255, 0, 0);
        clickRow(window, 1);
        QCOMPARE(window->txtResult->toPlainText(), codes.at(1).text);
        QCOMPARE(window->imageToDraw.pixel(onFirstEdge(codes.at(1))), red);
        clickRow(window, 0);
        QCOMPARE(window->txtResult->toPlainText(), codes.at(0).text);
        QCOMPARE(window->imageToDraw.pixel(onFirstEdge(codes.at(0))), red);
        // Each outline is drawn on a fresh copy of the decoded picture. Drawing onto the shown one
        // would leave the line of row 1 in place here.
        QVERIFY(window->imageToDraw.pixel(onFirstEdge(codes.at(1))) != red);
        // Off the line: inside the code the picture is as it was.
        const QPoint inside = QPolygon(codes.at(0).outline).boundingRect().center();
        QCOMPARE(window->imageToDraw.pixel(inside), window->m_Image.pixel(inside));
        // The decoded picture itself carries no outline.
        QVERIFY(window->m_Image.pixel(onFirstEdge(codes.at(0))) != red);

        // Leaving no row selected changes nothing.
        const QImage shown = window->imageToDraw;
        window->lstResults->clearSelection();
        QCOMPARE(window->txtResult->toPlainText(), codes.at(0).text);
        QCOMPARE(window->imageToDraw, shown);
    }

    // Outside text is shown and copied exactly as decoded, never as markup.
    void hostileTextShownAndCopiedExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"><h1>big</h1>");
        // 0x2028 is the Unicode line separator and 0x202E the right-to-left override; both have to
        // survive decoding and copying.
        QTest::newRow("NUL, controls and separators")
            << QString::fromUtf8("a\0b\x1b[31m\r\n", 9) + QChar(0x2028) + QChar(0x202E) + QStringLiteral("end");
    }
    void hostileTextShownAndCopiedExactly()
    {
        QFETCH(QString, text);
        const QImage code = symbol({58, text.toUtf8(), 4, 26});
        // The extra 100 pixels in each direction leave a margin around the code.
        winBarcode* window = openReader(centred(code, code.size() + QSize(100, 100)));
        QVERIFY(window);
        QCOMPARE(window->codes().size(), 1);
        QCOMPARE(window->codes().first().text, text);
        // The text box turns separators into line breaks of its own, so what it gives back can
        // differ from the decoded text. Only the start is compared for such a row.
        if (QTest::currentDataTag() == QByteArray("markup"))
            QCOMPARE(window->txtResult->toPlainText(), text);
        else
            QVERIFY(window->txtResult->toPlainText().startsWith(QStringLiteral("a")));
        QTest::mouseClick(window->btnCopyBarcodeData, Qt::LeftButton);
        // The whole text is expected here for both rows, so the copy has to come from the decoded
        // code and not from the text box.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QTest::mouseClick(window->btnCopyBarcodeData1, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Data: ") + text + QStringLiteral("   Symbology: QR Code detected"));
    }

    void blankPicture()
    {
        winBarcode* window = openReader(TestSupport::filled(640, 480));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->lstResults->topLevelItemCount(), 0);
        QVERIFY(window->lstResults->selectedItems().isEmpty());
        QVERIFY(window->imageToDraw.isNull());
        QVERIFY(window->txtResult->toPlainText().isEmpty());
        QVERIFY(window->lblCodeType->text().isEmpty());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // Something to overwrite: with no code the button still replaces the clipboard, with empty
        // text, instead of leaving the old content there.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        QTest::mouseClick(window->btnCopyBarcodeData, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QTest::mouseClick(window->btnCopyBarcodeData1, Qt::LeftButton);
        // Text and label are empty, so the space after "Data:" and the three before "Symbology:"
        // stand together.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Data:    Symbology: "));
    }

    void pictureFittedToTheCanvas()
    {
        const QRgb blue = qRgb(0, 0, 255);
        QImage picture(1000, 500, QImage::Format_ARGB32);
        picture.fill(blue);
        const QImage qr = symbol({58, "fit", 6});
        // The code is kept away from the borders, so the blue still reaches all four sides and its
        // extent is that of the painted picture. The temporary painter ends with the statement,
        // before the picture is used.
        QPainter(&picture).drawImage(300, 100, qr);
        winBarcode* window = openReader(picture);
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->Canvas1->size(), QSize(579, 568));
        // The scale is 579/1000, so the height is 289.5, cut to 289. The picture is painted from
        // the canvas's top left corner, not centred.
        QCOMPARE(extentOf(window->Canvas1->grab().toImage(), blue), QRect(0, 0, 579, 289));

        // Narrowed until a fitted side would be below a pixel: nothing is painted.
        window->resize(258, 688);
        QCOMPARE(window->Canvas1->width(), 1);
        QVERIFY(extentOf(window->Canvas1->grab().toImage(), blue).isNull());
        // By the same margins the canvas would get 64 - 257 = -193 by 64 - 120 = -56. Painting has
        // to cope with a canvas that has no area.
        window->resize(64, 64);
        window->repaint();
        // Grown again: back to its own size at most.
        window->resize(2000, 1200);
        // The canvas now has room for more than 1000 by 500, but the scale stops at 1.
        QCOMPARE(extentOf(window->Canvas1->grab().toImage(), blue), QRect(0, 0, 1000, 500));
    }

    void controlsFollowTheirEdges()
    {
        winBarcode* window = openReader(TestSupport::filled(100, 100));
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(836, 688));
        QCOMPARE(window->Canvas1->geometry(), QRect(10, 111, 579, 568));
        QCOMPARE(window->lstResults->geometry(), QRect(601, 111, 225, 568));
        const QRect text = window->txtResult->geometry();
        const QRect button = window->btnCopyBarcodeData->geometry();
        const QRect button1 = window->btnCopyBarcodeData1->geometry();
        // 100 wider and 50 higher. The canvas takes up both, the list moves right by 100 and grows
        // by 50, and the text box and buttons stay where they are.
        window->resize(936, 738);
        QCOMPARE(window->Canvas1->geometry(), QRect(10, 111, 679, 618));
        QCOMPARE(window->lstResults->geometry(), QRect(701, 111, 225, 618));
        QCOMPARE(window->txtResult->geometry(), text);
        QCOMPARE(window->btnCopyBarcodeData->geometry(), button);
        QCOMPARE(window->btnCopyBarcodeData1->geometry(), button1);
        // At the form's place; a caption our font needs more room for grows to the left.
        QCOMPARE(button.right(), 825);
        QCOMPARE(button1.right(), 825);
        QCOMPARE(QList({button.top(), button.height(), button1.top(), button1.height()}), QList({52, 30, 10, 30}));
        QVERIFY(button.width() >= 225 && button1.width() >= 225);
    }

    void askingAgainKeepsTheOpenWindowsResults()
    {
        winBarcode* window = openReader(centred(symbol({58, "first", 4}), QSize(400, 400)));
        QVERIFY(window);
        winImageViewer* w = winImageViewer::existing();
        // Replaces the picture behind the open window. The second trigger must only bring back
        // that window, without reading the new picture.
        w->mypict = centred(symbol({58, "second", 4}), QSize(400, 400));
        w->menuItem(QStringLiteral("ImageInfoReadBarcodes"))->trigger();
        QCOMPARE(winBarcode::existing(), window);
        QCOMPARE(window->codes().first().text, QStringLiteral("first"));
        QCOMPARE(window->txtResult->toPlainText(), QStringLiteral("first"));

        // Closed and asked again: the new picture is decoded.
        window->close();
        // Closing deletes the window through a deferred delete. No event loop runs here to deliver
        // it, so the test does; without this existing() would still find the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!winBarcode::existing());
        w->menuItem(QStringLiteral("ImageInfoReadBarcodes"))->trigger();
        QVERIFY(winBarcode::existing());
        QCOMPARE(winBarcode::existing()->txtResult->toPlainText(), QStringLiteral("second"));
    }

    void noPictureNoWindow()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        // A null picture is left unanswered: no window opens, no message appears and the main
        // window stays.
        w->mypict = QImage();
        w->menuItem(QStringLiteral("ImageInfoReadBarcodes"))->trigger();
        QVERIFY(!winBarcode::existing());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(w->isVisible());
    }

    // The library dies on the DataBar unless it reads it alone, one code at a
    // time: all three codes are listed, then a note that cannot be selected.
    void threeCodesListedWithTheNote()
    {
        winBarcode* window = openReader(CodePictures::threeCodes());
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QCOMPARE(rowTexts(window->lstResults),
                 QStringList({"Result 1", "Result 2", "Result 3", winBarcode::kMayHoldMore}));
        // The texts are sorted because the test does not depend on the order in which the codes
        // were found. Rows and codes still match by index, with the note after them.
        QStringList found;
        for (const DecodedCode& c : window->codes())
            found << c.text;
        found.sort();
        QCOMPARE(found, QStringList({"03612345678904", "Hello QR", "PDF417 sample"}));
        QVERIFY(TestSupport::ui().messages.isEmpty());

        // The whole note shows, wrapped.
        QTreeWidgetItem* note = window->lstResults->topLevelItem(3);
        const QRect noteRect = window->lstResults->visualItemRect(note);
        // Measures the text as it would wrap in the row, less 4 pixels on either side. An item
        // without a font of its own takes the list's, hence the resolve.
        const QRect wrapped = QFontMetrics(note->font(0).resolve(window->lstResults->font()))
                                  .boundingRect(noteRect.adjusted(4, 0, -4, 0), Qt::TextWordWrap, note->text(0));
        // Higher than an ordinary row, so the note really does wrap; the next check makes sure
        // that its row is high enough for all the lines.
        QVERIFY(wrapped.height() > window->lstResults->visualItemRect(window->lstResults->topLevelItem(0)).height());
        QVERIFY2(wrapped.height() <= noteRect.height(),
                 qPrintable(QStringLiteral("%1 in %2").arg(wrapped.height()).arg(noteRect.height())));

        // Clicking the note leaves the shown result as it was.
        const QString shown = window->txtResult->toPlainText();
        QCOMPARE(shown, window->codes().first().text);
        clickRow(window, 3);
        // The note cannot be selected, so the click must not clear the selection of row 0 either.
        QCOMPARE(window->lstResults->selectedItems(), QList{window->lstResults->topLevelItem(0)});
        QCOMPARE(window->txtResult->toPlainText(), shown);
        clickRow(window, 2);
        QCOMPARE(window->txtResult->toPlainText(), window->codes().at(2).text);
    }

    // A reader that dies on some formats however it reads them.
    void formatsThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("beside readable codes") << QByteArray("32,4096,8192")
                                               << QStringList({"Result 1", "Result 2", winBarcode::kMayHoldMore});
        // No code can be read, yet the list is not empty: the note alone says that the picture may
        // hold something.
        QTest::newRow("alone") << QByteArray("32") << QStringList{winBarcode::kMayHoldMore};
    }
    void formatsThatCannotBeRead()
    {
        QFETCH(QByteArray, codes);
        // The fake program is expected beside the test executable. The program and both variables
        // are set before the window opens, because a running reader keeps the environment it was
        // started with.
        BarcodeReader::setReaderProgram(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zelvin-fake-barcode-reader")));
        qputenv("ZELVIN_FAKE_READER", "012@32");
        qputenv("ZELVIN_FAKE_CODES", codes);
        winBarcode* window = openReader(TestSupport::filled(300, 200));
        QVERIFY(window);
        QTEST(rowTexts(window->lstResults), "rows");
        QVERIFY(TestSupport::ui().messages.isEmpty());
        for (const DecodedCode& c : window->codes())
            QVERIFY(c.format != 32);
        // One row more than there are codes: the note. With the single format 32 that is 0 codes
        // and 1 row.
        QCOMPARE(window->codes().size(), window->lstResults->topLevelItemCount() - 1);
        // The first result is shown; with none, nothing is.
        const QList<QTreeWidgetItem*> selected = window->lstResults->selectedItems();
        // The note is never selected in place of a result, so without codes there is no selection
        // and nothing to draw.
        if (window->codes().isEmpty()) {
            QVERIFY(selected.isEmpty());
            QVERIFY(window->imageToDraw.isNull());
        } else {
            QCOMPARE(selected, QList{window->lstResults->topLevelItem(0)});
        }
    }

    // Every read died: a message, an empty list, and the program and the document stay.
    void unreadablePicture()
    {
        BarcodeReader::setReaderProgram(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zelvin-fake-barcode-reader")));
        qputenv("ZELVIN_FAKE_READER", "012");
        const QImage picture = CodePictures::fourCodes();
        winBarcode* window = openReader(picture);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Unlike a picture that was read in part, this one gives a message and no note row.
        // Comparing the whole list also shows that the message appears only once.
        QCOMPARE(TestSupport::ui().messages, QStringList{winBarcode::kUnreadable});
        QCOMPARE(window->lstResults->topLevelItemCount(), 0);
        QVERIFY(window->imageToDraw.isNull());
        // The failed read must not touch the document in the main window.
        QCOMPARE(winImageViewer::existing()->mypict, picture);
    }
};

ZELVIN_TEST_MAIN(ReaderWindowTest)
#include "tst_readerwindow.moc"

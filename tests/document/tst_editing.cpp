/*
 * Drives a real main window through its clipboard, crop, paste, undo, annotation colour and
 * mark-removal commands, and checks the resulting picture, labels, title and messages. The
 * coordinate arithmetic behind selections is tested on its own first, from data tables, without a
 * window. The window tests set the selection, zoom or clipboard directly, run a command through
 * its menu item or its method, then compare pixels with a generated picture. The clipboard and the
 * scripted message list outlive a single test, so both are reset before each one.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "document/selectionmath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

namespace {

// Within the first 256 columns and rows no two pixels are alike, since red carries x and green
// carries y. A copy or crop that is one pixel off therefore fails the comparison. Beyond that the
// colours repeat: column 300 looks like column 44.
QImage pattern(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    }
    return picture;
}

// QImage's equality also compares the pixel format, and the clipboard may hand back another one.
// Converting to the format used by pattern() leaves only the pixels to differ.
QImage clipboardImage()
{
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
}

// The qualified call is needed, because an unqualified one would find this function again and
// recurse. Tests that leave the zoom alone count on the window being at 100 % with no scroll
// afterwards, so that selection coordinates equal picture coordinates.
winImageViewer* windowWith(const QImage& picture)
{
    winImageViewer* w = TestSupport::windowWith(picture);
    w->ZoomNudge(101);
    w->UpdateScrollbars();
    return w;
}

} // namespace

// Qt Test runs the private slots as tests. The exceptions are init(), which it calls before each
// test and each data row, and the slots ending in _data, which supply the rows for the test of the
// same name.
class EditingTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Several tests compare the complete list of messages, so one left over from an earlier
        // test would make them fail.
        TestSupport::resetUi();
        QGuiApplication::clipboard()->clear();
    }

    void selectionMapping_data()
    {
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scrollX");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("actual size") << QRectF(10, 20, 30, 40) << 1.0 << 0 << QRect(10, 20, 30, 40);
        // The scroll offset is added before dividing by the zoom: x is (10 + 30) / 2 = 20, y is 20
        // / 2 = 10, and the size halves to 50 x 25.
        QTest::newRow("zoom 2, scrolled") << QRectF(10, 20, 100, 50) << 2.0 << 30 << QRect(20, 10, 50, 25);
        // At zoom 4 the corner lies at 5 / 4 = 1.25, giving pixel 1, and the side is 1 / 4 of a
        // pixel, giving 0. The result is an empty rectangle that still has a position.
        QTest::newRow("narrower than a pixel") << QRectF(5, 5, 1, 1) << 4.0 << 0 << QRect(1, 1, 0, 0);
    }

    void selectionMapping()
    {
        QFETCH(QRectF, selection);
        QFETCH(double, zoom);
        QFETCH(int, scrollX);
        QFETCH(QRect, picture);
        const QRect r = SelectionMath::toPicture(selection, zoom, scrollX, 0);
        QCOMPARE(QList<int>({r.x(), r.y(), r.width(), r.height()}),
                 QList<int>({picture.x(), picture.y(), picture.width(), picture.height()}));
    }

    void fitting_data()
    {
        QTest::addColumn<QSize>("pasted");
        QTest::addColumn<QRect>("target");
        QTest::addColumn<QRect>("landing");
        // The scale is the smaller of 100 / 200 and 100 / 100, so the picture becomes 100 x 50.
        // The 50 rows left over are split evenly, which puts the top at 40 + 25 = 65.
        QTest::newRow("wider: centred vertically") << QSize(200, 100) << QRect(40, 40, 100, 100) << QRect(40, 65, 100, 50);
        QTest::newRow("narrower: centred across") << QSize(100, 200) << QRect(40, 40, 100, 100) << QRect(65, 40, 50, 100);
        // Both ratios are 1.6, so the target is filled exactly. This row also shows that a small
        // picture is enlarged, not just centred.
        QTest::newRow("same ratio: by height") << QSize(50, 25) << QRect(0, 0, 80, 40) << QRect(0, 0, 80, 40);
    }

    void fitting()
    {
        QFETCH(QSize, pasted);
        QFETCH(QRect, target);
        QFETCH(QRect, landing);
        QCOMPARE(SelectionMath::fitInto(pasted, target), landing);
    }

    void cropRectStaysInsideThePicture_data()
    {
        QTest::addColumn<QRect>("part");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside") << QRect(10, 10, 20, 20) << QRect(10, 10, 20, 20);
        // The picture used by the test is 100 x 80, so of the 50 columns starting at 90 just 10
        // remain.
        QTest::newRow("past the right edge") << QRect(90, 10, 50, 20) << QRect(90, 10, 10, 20);
        // A negative start moves to 0 while the width stays 50; it is not reduced to the 20
        // columns that overlap the picture.
        QTest::newRow("left of the picture") << QRect(-30, 0, 50, 20) << QRect(0, 0, 50, 20);
        QTest::newRow("outside") << QRect(150, 10, 20, 20) << QRect();
        // An empty part comes back as a default QRect(), not as a zero-width rectangle at 10, 10,
        // so callers can test the result for emptiness.
        QTest::newRow("no width") << QRect(10, 10, 0, 20) << QRect();
    }

    void cropRectStaysInsideThePicture()
    {
        QFETCH(QRect, part);
        QFETCH(QRect, kept);
        QCOMPARE(SelectionMath::cropRect(part, QSize(100, 80)), kept);
    }

    void copyImageTakesTheWholePicture()
    {
        const QImage picture = pattern(300, 200);
        winImageViewer* w = windowWith(picture);
        // The zoom is set away from 100 % to show that the copy comes from the document at its own
        // size, not from the scaled view.
        w->sldZoom->setValue(250);
        w->CopyImageToClipboard();
        QCOMPARE(clipboardImage(), picture);
        // Copying this way changes nothing in the document, so no undo copy is made;
        // _EditCopy_Action(), tested further down, does make one.
        QVERIFY(w->UndoMypict.isNull());
    }

    void copySelectionTakesThePicturePart()
    {
        const QImage picture = pattern(300, 200);
        winImageViewer* w = windowWith(picture);
        w->mSelectedRect = QRectF(10, 20, 30, 40);
        w->CopySelectionToClipboard();
        QCOMPARE(clipboardImage(), picture.copy(10, 20, 30, 40));
        QVERIFY(w->mSelectedRect.has_value());
    }

    void emptySelectionCopiesAndCropsNothing()
    {
        const QImage picture = pattern(300, 200);
        winImageViewer* w = windowWith(picture);
        w->sldZoom->setValue(400);
        // At 400 % the selection covers 0.5 by 0.75 of a picture pixel, which maps to an empty
        // part. Both commands must then leave things as they are: the clipboard keeps its text and
        // the document its pixels.
        w->mSelectedRect = QRectF(5, 5, 2, 3); // under one picture pixel
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        w->CopySelectionToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        w->CropToSelection();
        QCOMPARE(w->mypict, picture);
    }

    void cropAtZoomTwoWithScroll()
    {
        const QImage picture = pattern(600, 400);
        winImageViewer* w = windowWith(picture);
        w->sldZoom->setValue(200);
        w->hScrollbar->setValue(30);
        // A scroll bar clamps its value to its range, so this confirms that the offset of 30
        // really arrived before the selection is mapped with it.
        QCOMPARE(w->scrollOffsetX, 30);
        w->mSelectedRect = QRectF(10, 20, 100, 50);
        w->menuItem(QStringLiteral("EditCropToSelection"))->trigger();
        QVERIFY(!w->lblWorking->isVisible());
        // The selection maps as (10 + 30) / 2 = 20 and 20 / 2 = 10, with size 50 x 25. Ignoring
        // the scroll offset would start the crop at column 5.
        QCOMPARE(w->mypict, picture.copy(20, 10, 50, 25));
        QCOMPARE(w->ImageWidth, 50);
        QCOMPARE(w->ImageHeight, 25);
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 50, Height: 25"));
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QVERIFY(!w->mSelectedRect.has_value());
        // Undo brings back the whole picture, twice alike.
        w->UndoLastChange();
        QCOMPARE(w->mypict, picture);
        // Undo is no toggle: a second call restores the same copy again and does not bring the
        // crop back.
        w->UndoLastChange();
        QCOMPARE(w->mypict, picture);
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 600, Height: 400"));
    }

    void pasteIntoSelectionFitsAndCentres()
    {
        const QImage picture = pattern(300, 200);
        winImageViewer* w = windowWith(picture);
        QImage pasted(200, 100, QImage::Format_ARGB32);
        pasted.fill(QColor(255, 0, 255));
        QGuiApplication::clipboard()->setImage(pasted);
        w->mSelectedRect = QRectF(40, 40, 100, 100);
        w->PasteSelectionFromClipboard();
        QCOMPARE(w->mypict.size(), QSize(300, 200));
        // The 200 x 100 picture is scaled to 100 x 50 and lands at 40, 65, so it covers columns 40
        // to 139 and rows 65 to 114. These two checks probe its first and last pixel, and the next
        // two the rows just above and below, which must keep the old picture.
        QCOMPARE(w->mypict.pixel(40, 65), qRgb(255, 0, 255));
        QCOMPARE(w->mypict.pixel(139, 114), qRgb(255, 0, 255));
        QCOMPARE(w->mypict.pixel(40, 64), picture.pixel(40, 64));
        QCOMPARE(w->mypict.pixel(40, 115), picture.pixel(40, 115));
        QCOMPARE(w->UndoMypict, picture);
        QVERIFY(!w->mSelectedRect.has_value());
    }

    void pasteIntoSelectionWithoutAPictureDoesNothing()
    {
        const QImage picture = pattern(100, 100);
        winImageViewer* w = windowWith(picture);
        QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        w->mSelectedRect = QRectF(0, 0, 50, 50);
        w->PasteSelectionFromClipboard();
        QCOMPARE(w->mypict, picture);
        // With no picture on the clipboard the command stops before taking an undo copy, keeps the
        // selection and shows no message. PasteImage() differs: it reports the problem.
        QVERIFY(w->UndoMypict.isNull());
        QVERIFY(w->mSelectedRect.has_value());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void pasteImageMakesANewDocument()
    {
        const QImage picture = pattern(120, 90);
        winImageViewer* w = windowWith(picture);
        const QImage pasted = pattern(40, 30).mirrored();
        QGuiApplication::clipboard()->setImage(pasted);
        // Starting from 300 % makes the later checks meaningful: a pasted document has to bring
        // both the canvas and the slider back to 100 %.
        w->sldZoom->setValue(300);
        w->PasteImage();
        QCOMPARE(w->mypict, pasted);
        QCOMPARE(w->UndoMypict, picture);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Pasted-Image.png"));
        QVERIFY(w->OriginalFile.endsWith(QStringLiteral("/Pasted-Image.png")));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 40, Height: 30"));
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QCOMPARE(w->sldZoom->value(), 100);
        QVERIFY(w->menuItem(QStringLiteral("EditUndo"))->isEnabled());
        // Pasting again keeps the first paste as the undo copy.
        w->PasteImage();
        QCOMPARE(w->UndoMypict, pasted);
    }

    // Undo after Paste Image gives back the picture from before under its
    // name; after a later change, Undo goes back to the pasted picture,
    // which keeps its own name.
    void undoOfPasteImageGivesBackTheName()
    {
        QTemporaryDir dir;
        const QImage picture = pattern(120, 90);
        const QString path = TestSupport::writePicture(dir.filePath(QStringLiteral("kept.png")), picture);
        // Loading from a file gives the document a real path and title, which Undo must restore
        // together with the pixels.
        winImageViewer* w = TestSupport::freshMainWindow({path});
        const QString title = w->windowTitle();
        QCOMPARE(title, QStringLiteral("Zelvin OCR - Image Name = kept.png"));
        const QImage pasted = pattern(40, 30).mirrored();
        QGuiApplication::clipboard()->setImage(pasted);
        w->menuItem(QStringLiteral("EditPaste"))->trigger();
        const QString pastedTitle = QStringLiteral("Zelvin OCR - Image Name = Pasted-Image.png");
        QCOMPARE(w->windowTitle(), pastedTitle);

        w->menuItem(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(w->mypict, picture);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->OriginalFile, path);

        w->menuItem(QStringLiteral("EditPaste"))->trigger();
        // The negative replaces the undo copy, which until now held the picture from before the
        // paste. Undo then goes back one step only, to the pasted picture, and must not bring back
        // the older name with it.
        w->menuItem(QStringLiteral("ImageNegative"))->trigger();
        w->menuItem(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(w->mypict, pasted);
        QCOMPARE(w->windowTitle(), pastedTitle);
    }

    void pasteImageWithoutAPictureSaysSo()
    {
        const QImage picture = pattern(50, 50);
        winImageViewer* w = windowWith(picture);
        QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
        w->PasteImage();
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("No picture available on the clipboard.")});
        QCOMPARE(w->mypict, picture);
        // The undo copy is taken even though nothing was pasted. It equals the current picture, so
        // the Undo that follows has no visible effect.
        QCOMPARE(w->UndoMypict, picture);
        w->UndoLastChange();
        QCOMPARE(w->mypict, picture);
    }

    void pasteOfAPictureTooLargeIsRefused()
    {
        const QImage picture = pattern(50, 50);
        winImageViewer* w = windowWith(picture);
        // One pixel over the limit of 32767 on a single side is enough to be refused; a height of
        // 1 keeps the test image small in memory.
        QGuiApplication::clipboard()->setImage(TestSupport::filled(32768, 1));
        w->PasteImage();
        QCOMPARE(TestSupport::ui().messages,
                 QStringList{QStringLiteral("The picture is 32768 x 1 pixels; pictures larger than 32767 pixels on a side cannot be opened.")});
        QCOMPARE(w->mypict, picture);
        QCOMPARE(w->ImageWidth, 50);
        QVERIFY(!w->windowTitle().contains(QStringLiteral("Pasted")));
    }

    void undoWithoutACopyChangesNothing()
    {
        const QImage picture = pattern(50, 50);
        winImageViewer* w = windowWith(picture);
        // No change has been made, so there is no copy to restore. The document must not be
        // replaced by a null image, and the busy label must not stay on.
        w->UndoLastChange();
        QCOMPARE(w->mypict, picture);
        QVERIFY(!w->lblWorking->isVisible());
    }

    void undoCopyIsNotChangedByLaterEdits()
    {
        const QImage picture = pattern(60, 60);
        winImageViewer* w = windowWith(picture);
        w->takeUndoCopy();
        // QImage shares its pixels between copies until one is written to. Filling the document
        // must detach it from the undo copy, or the copy would turn black as well.
        w->mypict.fill(Qt::black);
        QCOMPARE(w->UndoMypict, picture);
        w->UndoLastChange();
        // After undo, drawing into the document leaves the undo copy alone.
        QGuiApplication::clipboard()->setImage(pattern(10, 10));
        w->mSelectedRect = QRectF(0, 0, 20, 20);
        w->PasteSelectionFromClipboard();
        QCOMPARE(w->UndoMypict, picture);
    }

    void annotationColours_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("label");
        QTest::newRow("red") << "ColorRed" << QColor(255, 0, 0) << "Annotation Color = Red";
        QTest::newRow("blue") << "ColorBlue" << QColor(0, 0, 255) << "Annotation Color = Blue";
        QTest::newRow("green") << "ColorGreen" << QColor(0, 255, 0) << "Annotation Color = Green";
        QTest::newRow("black") << "ColorBlack" << QColor(0, 0, 0) << "Annotation Color = Black";
        QTest::newRow("white") << "ColorWhite" << QColor(255, 255, 255) << "Annotation Color = White";
    }

    // Choosing a colour item of Annotation > Color sets the colour and its label,
    // whatever colour was chosen before.
    void annotationColours()
    {
        QFETCH(QString, item);
        QFETCH(QColor, colour);
        QFETCH(QString, label);
        winImageViewer* w = TestSupport::freshMainWindow();
        // Another colour is chosen first, so a row cannot pass merely because the window already
        // had the expected one. White serves for this, except in the white row, which uses black.
        const QString other = item == QLatin1String("ColorWhite") ? QStringLiteral("ColorBlack") : QStringLiteral("ColorWhite");
        w->menuItem(other)->trigger();
        QVERIFY(w->AnnotationColor != colour);
        w->menuItem(item)->trigger();
        QCOMPARE(w->AnnotationColor, colour);
        QCOMPARE(w->AnnotationColor.alpha(), 255);
        QCOMPARE(w->lblAnnotationColor->text(), label);
    }

    // The whole-picture copy bound to the name EditCopy (no item carries it):
    // the picture goes to the clipboard and becomes the undo copy.
    void editCopyTakesAnUndoCopy()
    {
        const QImage picture = pattern(70, 40);
        winImageViewer* w = windowWith(picture);
        // An old undo copy of another size shows that the command replaces an existing copy and
        // does not just fill an empty one.
        w->UndoMypict = pattern(5, 5);
        QVERIFY(w->_EditCopy_Action());
        QCOMPARE(clipboardImage(), picture);
        QCOMPARE(w->UndoMypict, picture);
        w->mypict.fill(Qt::black);
        QCOMPARE(w->UndoMypict, picture);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    void editCopyWithoutAPictureSaysSo()
    {
        winImageViewer* w = windowWith(QImage());
        const QImage undo = pattern(5, 5);
        w->UndoMypict = undo;
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        // The action returns true here too, so its result does not tell whether anything was
        // copied; the message does.
        QVERIFY(w->_EditCopy_Action());
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("There is not an image loaded to copy.")});
        // Equal cache keys mean the undo copy is still the very same image data, a stricter check
        // than equal pixels.
        QCOMPARE(w->UndoMypict.cacheKey(), undo.cacheKey());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!w->lblWorking->isVisible());
    }

    void removingMarks()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        w->startX = 1;
        w->startY = 2;
        w->endX = 3;
        w->endY = 4;
        w->Canvas1->vertexX = 10;
        w->Canvas1->arm1X = 20;
        w->Canvas1->clickCount = 2;
        w->RemoveRuler();
        QCOMPARE(QList<qint64>({w->startX, w->startY, w->endX, w->endY}), QList<qint64>({-1, -1, -1, -1}));
        // The two marks are cleared separately: removing the ruler sets its four coordinates to -1
        // but leaves the clicks of the protractor alone.
        QCOMPARE(w->Canvas1->clickCount, 2);
        w->RemoveProtractor();
        QCOMPARE(w->Canvas1->clickCount, 0);
        QCOMPARE(w->Canvas1->vertexX, -1.0);
        QCOMPARE(w->Canvas1->arm1X, -1.0);
        QCOMPARE(w->AnnotationColor, QColor(255, 0, 0));
    }
};

ZELVIN_TEST_MAIN(EditingTest)
#include "tst_editing.moc"

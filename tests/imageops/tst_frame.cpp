// The command frame shared by every image operation, driven through the real
// menu items of a real main window, and the single-step library operations.
#include "imageopstest.h"

#include "ocr/winpagesegentationmode.h"
#include "platform/picturememory.h"
#include "platform/scriptedui.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <stdexcept>

using namespace ImageOpsTest;

namespace {

// Pairs a menu item with the Magick++ call it must amount to. singleStepsMatchTheLibrary runs both
// on the same picture and compares the pixels.
struct SingleStep {
    const char* item;
    std::function<void(Magick::Image&)> op;
};

const QList<SingleStep>& singleSteps()
{
    // The list is built on the first call and then kept, so the row numbers stored by the _data
    // function still point at the same entries when the test runs. The four despeckle levels use
    // their number plus one as the radius: level 1 filters with 2.0, level 4 with 5.0.
    static const QList<SingleStep> steps = {
        {"ImageHorizontalFlip", [](Magick::Image& i) { i.flop(); }},
        {"ImageVerticalFlip", [](Magick::Image& i) { i.flip(); }},
        {"ImageGrayScale", [](Magick::Image& i) { i.modulate(100.0, 0.0, 100.0); }},
        {"ImageNegative", [](Magick::Image& i) { i.negate(false); }},
        {"ImageNormalize", [](Magick::Image& i) { i.normalize(); }},
        {"ImageEmboss", [](Magick::Image& i) { i.emboss(0.0, 1.0); }},
        {"ImageDespeckle", [](Magick::Image& i) { i.despeckle(); }},
        {"ImageEnhance", [](Magick::Image& i) { i.enhance(); }},
        {"DespeckleLargeLevel1", [](Magick::Image& i) { i.medianFilter(2.0); }},
        {"DespeckleLargeLevel2", [](Magick::Image& i) { i.medianFilter(3.0); }},
        {"DespeckleLargeLevel3", [](Magick::Image& i) { i.medianFilter(4.0); }},
        {"DespeckleLargeLevel4", [](Magick::Image& i) { i.medianFilter(5.0); }},
        {"EdgeEnhancementLow", [](Magick::Image& i) { i.edge(1.0); }},
        {"EdgeEnhancementMedium", [](Magick::Image& i) { i.edge(2.0); }},
        {"EdgeEnhancementHigh", [](Magick::Image& i) { i.edge(3.0); }},
    };
    return steps;
}

// Every command with a parameter dialog.
struct DialogCommand {
    // Used as the data row's name, so it should be distinct within the list.
    const char* name;
    const char* item;
    // What DialogScript must record as opened when the item is triggered. It catches a menu item
    // wired to another command's dialog.
    ParameterDialog dialog;
};

const QList<DialogCommand>& dialogCommands()
{
    // An entry added here gets one row in the cancel test and two in the test of an earlier OK,
    // with no other change to either.
    static const QList<DialogCommand> commands = {
        {"free rotation", "RotateFreeRotation", ParameterDialog::FreeRotation},
        {"border", "ImageAddBorder", ParameterDialog::BorderSettings},
        {"bitone", "ImageBitone", ParameterDialog::BitoneThreshold},
        {"sharpen", "ImageSharpen", ParameterDialog::Sharpen},
        {"resize", "ImageResize", ParameterDialog::Resize},
        {"blur", "ImageBlur", ParameterDialog::Blur},
        {"brightness", "ImageBrightnessandContrast", ParameterDialog::BrightContrast},
        {"gain", "ImageBiasGain", ParameterDialog::GainBias},
        {"convolution", "ImageConvolutionFilter", ParameterDialog::ConvolutionFilter},
        {"oil", "ImageOilPainting", ParameterDialog::OilPaint},
        {"sepia", "ImageSepia", ParameterDialog::Sepia},
        {"levels", "ImageHistogram", ParameterDialog::Histogram},
        {"matrix", "ImageMatrixFilter", ParameterDialog::Matrix},
        {"posterize", "ColorPosterize", ParameterDialog::Posterize},
        {"white balance", "ColorAWB", ParameterDialog::AWB},
        {"coloured pencil", "PencilSketchColor", ParameterDialog::ColorPencil},
    };
    return commands;
}

} // namespace

// Needed before addColumn and QFETCH can carry an Input in the tests of dropped keys and clicks.
Q_DECLARE_METATYPE(Input)

class FrameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row, so a message or script setting from one row cannot count in the
    // next.
    void init() { TestSupport::resetUi(); }

    void negativeThroughTheMenuKeepsAnUndoCopy()
    {
        const QImage picture = pattern(12, 9);
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("ImageNegative"));

        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
        QCOMPARE(w->mypict.size(), picture.size());
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 12; ++x) {
                const QRgb p = picture.pixel(x, y);
                // Each colour channel becomes 255 minus its value, so 10 turns into 245, while
                // alpha stays at 255.
                QCOMPARE(rgba(w->mypict.pixel(x, y)), QList<int>({255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), 255}));
            }
        }
        // The canvas must show the same image data the window holds. Equal keys prove sharing,
        // where equal pixels would also accept a stale look-alike.
        QCOMPARE(w->Canvas1->Pic().cacheKey(), w->mypict.cacheKey());
        QVERIFY(samePixels(w->UndoMypict, picture));
        // A later change of the picture never reaches the undo copy.
        w->mypict.setPixel(0, 0, qRgb(1, 2, 3));
        // setPixel detaches mypict from data it shares, so the undo picture must still show the
        // original pixels.
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    void negativeOfGreysAndExtremes_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QList<int>>("out");
        QTest::newRow("black") << qRgb(0, 0, 0) << QList<int>({255, 255, 255, 255});
        QTest::newRow("white") << qRgb(255, 255, 255) << QList<int>({0, 0, 0, 255});
        QTest::newRow("grey") << qRgb(77, 77, 77) << QList<int>({178, 178, 178, 255});
        QTest::newRow("colour") << qRgb(10, 200, 128) << QList<int>({245, 55, 127, 255});
    }

    void negativeOfGreysAndExtremes()
    {
        QFETCH(QRgb, in);
        QFETCH(QList<int>, out);
        winImageViewer* w = windowWith(filled(3, 2, in));
        // Calls the action directly, without the menu. The true it returns is part of what is
        // tested.
        QVERIFY(w->_ImageNegative_Action());
        // (2, 1) is the last pixel of the 3 x 2 picture, so the work has to reach the far corner.
        QCOMPARE(rgba(w->mypict.pixel(2, 1)), out);
    }

    void flipsMovePixels()
    {
        const QImage picture = pattern(7, 5);
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("ImageHorizontalFlip"));
        // With a width of 7, column 0 lands in column 6 and the middle column 3 stays where it is.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                QCOMPARE(w->mypict.pixel(6 - x, y), picture.pixel(x, y));
        // The original goes back in, so the vertical flip is judged alone and not on top of the
        // horizontal one.
        w->mypict = picture;
        trigger(w, QStringLiteral("ImageVerticalFlip"));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                QCOMPARE(w->mypict.pixel(x, 4 - y), picture.pixel(x, y));
    }

    void twiceGivesThePictureBack_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("horizontal flip") << QStringLiteral("ImageHorizontalFlip");
        QTest::newRow("vertical flip") << QStringLiteral("ImageVerticalFlip");
        QTest::newRow("negative") << QStringLiteral("ImageNegative");
    }

    void twiceGivesThePictureBack()
    {
        QFETCH(QString, item);
        const QImage picture = pattern(8, 6);
        winImageViewer* w = windowWith(picture);
        trigger(w, item);
        // This copy shares its data with mypict, but Qt's implicit sharing keeps it intact when
        // the window's picture changes later.
        const QImage once = w->mypict;
        // Without this check a command that did nothing would pass, since doing nothing twice also
        // gives the picture back.
        QVERIFY(!samePixels(once, picture));
        trigger(w, item);
        QVERIFY(samePixels(w->mypict, picture));
        // Undo after the second command gives the picture the first one left.
        trigger(w, QStringLiteral("EditUndo"));
        // Undo goes back one command, not to the start: it gives the once-changed picture and not
        // the original.
        QVERIFY(samePixels(w->mypict, once));
    }

    void grayScaleMakesChannelsEqual()
    {
        winImageViewer* w = windowWith(pattern(10, 10));
        trigger(w, QStringLiteral("ImageGrayScale"));
        QCOMPARE(w->mypict.size(), QSize(10, 10));
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const QRgb p = w->mypict.pixel(x, y);
                // Red equal to green and green equal to blue is enough to make all three equal.
                // The grey level itself is left to the comparison with the library.
                QCOMPARE(qRed(p), qGreen(p));
                QCOMPARE(qGreen(p), qBlue(p));
            }
        }
    }

    void singleStepsMatchTheLibrary_data()
    {
        // The row carries an index into singleSteps(), so the operation itself needs no metatype
        // of its own.
        QTest::addColumn<int>("row");
        for (int i = 0; i < singleSteps().size(); ++i)
            QTest::newRow(singleSteps()[i].item) << i;
    }

    // The result is the library's operation with the given arguments on the
    // full picture; the size and the recorded size stay.
    void singleStepsMatchTheLibrary()
    {
        QFETCH(int, row);
        const SingleStep& step = singleSteps()[row];
        const QImage picture = pattern(24, 18);
        winImageViewer* w = windowWith(picture);
        // A marker text: had the command written the size label, even with the right numbers, the
        // text would be gone.
        w->lblHeightWidth->setText(QStringLiteral("unchanged"));
        // Another marker. 7.5 is none of the radii in the list, so a command that stored its own
        // argument in the shared field would be noticed.
        w->radius = 7.5;
        trigger(w, QString::fromLatin1(step.item));
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        // The expected picture comes from the library at run time, so no stored reference images
        // have to follow a change of library.
        QVERIFY(samePixels(w->mypict, magick(picture, step.op)));
        QVERIFY(samePixels(w->UndoMypict, picture));
        QCOMPARE(w->mypict.size(), picture.size());
        QCOMPARE(w->ImageWidth, qint64(24));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("unchanged"));
        QCOMPARE(w->radius, 7.5); // edge levels never touch the blur and sharpen radius
        QVERIFY(!w->lblWorking->isVisible());
    }

    void despeckleLevelsDiffer()
    {
        // Level 1 filters with radius 2, not 1: the two differ on this picture.
        const QImage picture = pattern(24, 18);
        // This backs up the comparison with the library: if both radii gave the same pixels on
        // this pattern, that test could not tell a wrong radius from the right one.
        QVERIFY(!samePixels(magick(picture, [](Magick::Image& i) { i.medianFilter(1.0); }),
                            magick(picture, [](Magick::Image& i) { i.medianFilter(2.0); })));
    }

    void zoomIsPutBackAfterTheRefit_data()
    {
        QTest::addColumn<int>("slider");
        QTest::newRow("100 %") << 100;
        QTest::newRow("250 %") << 250;
    }

    // Handing the wide result to the canvas fits its zoom on the way; the zoom
    // from before comes back, with the slider, label and scrollbars.
    void zoomIsPutBackAfterTheRefit()
    {
        QFETCH(int, slider);
        // The picture is very wide and only 8 pixels high, so a zoom fitted to it would hardly
        // equal 100 % or 250 %.
        winImageViewer* w = windowWith(pattern(1700, 8));
        w->sldZoom->setValue(slider);
        w->hScrollbar->setValue(40);
        // Everything to be restored is read after the slider and scrollbar are set and before the
        // command runs. The checks then compare before with after and need no fixed zoom or range
        // values.
        const double zoom = w->Canvas1->ZoomFactor();
        const QString label = w->lblZoom->text();
        const int hMax = w->hScrollbar->maximum();
        const int vMax = w->vScrollbar->maximum();
        trigger(w, QStringLiteral("ImageNegative"));
        QCOMPARE(w->Canvas1->ZoomFactor(), zoom);
        QCOMPARE(w->sldZoom->value(), slider);
        QCOMPARE(w->lblZoom->text(), label);
        QCOMPARE(w->hScrollbar->maximum(), hMax);
        QCOMPARE(w->vScrollbar->maximum(), vMax);
        // The horizontal offset set through the scrollbar must survive too, or the view would jump
        // sideways after each command.
        QCOMPARE(w->scrollOffsetX, 40);
    }

    void promptPictureIsFilteredLikeAnyOther()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        // A fresh window already holds a picture, the prompt. The copy taken here is what the undo
        // picture and the library's result are measured against.
        const QImage prompt = w->mypict;
        trigger(w, QStringLiteral("EdgeEnhancementLow"));
        QVERIFY(samePixels(w->UndoMypict, prompt));
        QVERIFY(samePixels(w->mypict, magick(prompt, [](Magick::Image& i) { i.edge(1.0); })));
    }

    void noPictureIsReported_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dialogFirst");
        const QString none = QStringLiteral("No input image provided.");
        // These commands must notice the missing picture before opening anything. ImageSharpen and
        // ImageMatrixFilter belong here although they have a dialog, because theirs must not
        // appear without a picture.
        for (const char* item : {"ImageHorizontalFlip", "ImageVerticalFlip", "ImageGrayScale", "ImageNegative",
                                 "ImageNormalize", "ImageEmboss", "ImageDespeckle", "ImageEnhance",
                                 "DespeckleLargeLevel1", "DespeckleLargeLevel4", "EdgeEnhancementLow",
                                 "EdgeEnhancementMedium", "EdgeEnhancementHigh", "Rotate90Deg", "Rotate180Deg",
                                 "Rotate270Deg", "ImageContrastStretch", "ImageEqualize", "PencilSketchGray",
                                 "ImagePrismEffect", "OrientationDeskew", "ImageSharpen", "ImageMatrixFilter"})
            QTest::newRow(item) << QString::fromLatin1(item) << none << false;
        // These commands open their dialog first and report the missing picture only once it is
        // answered with OK.
        for (const char* item : {"RotateFreeRotation", "ImageAddBorder", "ImageBitone", "ImageResize", "ImageBlur",
                                 "ImageBrightnessandContrast", "ImageBiasGain", "ImageConvolutionFilter",
                                 "ImageOilPainting", "ImageSepia", "ImageHistogram", "ColorPosterize",
                                 "PencilSketchColor"})
            QTest::newRow(item) << QString::fromLatin1(item) << none << true;
        // White balance has a message text of its own, so it cannot share the row loop above.
        QTest::newRow("ColorAWB") << QStringLiteral("ColorAWB") << QStringLiteral("Error: mypict is empty.") << true;
    }

    // No undo copy is taken, the message shows once, and nothing changes.
    void noPictureIsReported()
    {
        QFETCH(QString, item);
        QFETCH(QString, message);
        QFETCH(bool, dialogFirst);
        winImageViewer* w = windowWith(QImage());
        const QImage undo = pattern(3, 3);
        // The undo picture is one of its own, so a command that stored the null picture over it
        // would change the key compared below.
        w->UndoMypict = undo;
        // The histogram row must report the missing picture even though HistoResult holds one.
        w->HistoResult = pattern(4, 4);
        const double zoom = w->Canvas1->ZoomFactor();
        // Answers OK to whatever opens, so the commands with a dialog first get past it and reach
        // their check for a picture.
        DialogScript dialogs(okWith());
        trigger(w, item);
        // Comparing the whole list checks the text and also that the message was shown only once.
        QCOMPARE(TestSupport::ui().messages, QStringList({message}));
        QVERIFY(w->mypict.isNull());
        QCOMPARE(w->UndoMypict.cacheKey(), undo.cacheKey());
        QCOMPARE(w->Canvas1->ZoomFactor(), zoom);
        QVERIFY(!w->lblWorking->isVisible());
        // Tells the two groups of rows apart: one dialog where it comes first, none where the
        // missing picture is found before it.
        QCOMPARE(dialogs.opened.size(), dialogFirst ? 1 : 0);
    }

    void cancelKeepsThePictureAndItsUndoCopy_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<ParameterDialog>("dialog");
        for (const DialogCommand& c : dialogCommands())
            QTest::newRow(c.name) << QString::fromLatin1(c.item) << c.dialog;
    }

    // Cancel ends the command at the dialog: the picture, its size and the
    // undo copy of the command before all stay.
    void cancelKeepsThePictureAndItsUndoCopy()
    {
        QFETCH(QString, item);
        QFETCH(ParameterDialog, dialog);
        const QImage picture = pattern(16, 12);
        winImageViewer* w = windowWith(picture);
        const QImage undo = pattern(2, 2);
        w->UndoMypict = undo;
        w->HistoResult = pattern(5, 5);
        w->ImageWidth = 8; // what a resize dialog would ask for
        w->ImageHeight = 6;
        // ModalResult 0 is the answer for Cancel. Nothing else is set, so whatever changes
        // afterwards is the command's own doing.
        DialogScript dialogs([](winImageViewer& window, ParameterDialog) { window.ModalResult = 0; });
        trigger(w, item);
        // The list must hold this one dialog and no other, so a command that asked a second time
        // after Cancel would fail.
        QCOMPARE(dialogs.opened, QList<ParameterDialog>({dialog}));
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undo.cacheKey());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
        // The label still gives the picture's real size, not the 8 x 6 left in the window's size
        // fields.
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 16, Height: 12"));
    }

    // Undo after a cancelled dialog gives back the picture from before the
    // command that last changed it.
    void undoAfterACancelledDialog()
    {
        const QImage picture = pattern(16, 12);
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("ImageGrayScale"));
        const QImage grey = w->mypict;
        // Makes sure gray scale really changed the picture, otherwise the undo at the end would
        // prove nothing.
        QVERIFY(!samePixels(grey, picture));
        {
            // The script has a block of its own, so it is gone before Undo is triggered.
            DialogScript cancel([](winImageViewer& window, ParameterDialog) { window.ModalResult = 0; });
            trigger(w, QStringLiteral("ImageResize"));
            QCOMPARE(cancel.opened.size(), 1);
        }
        // The cancelled resize leaves the grey picture in place, and its undo copy must still be
        // the original and not the grey one.
        QCOMPARE(w->mypict.cacheKey(), grey.cacheKey());
        trigger(w, QStringLiteral("EditUndo"));
        QVERIFY(samePixels(w->mypict, picture));
    }

    void earlierOkNeverAnswersADialog_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<ParameterDialog>("dialog");
        QTest::addColumn<bool>("cancel");
        // Sixteen commands, each once unanswered and once cancelled, give 32 rows.
        for (const bool cancel : {false, true}) {
            for (const DialogCommand& c : dialogCommands()) {
                const QByteArray row = QByteArray(c.name) + (cancel ? ", cancelled" : ", unanswered");
                QTest::newRow(row.constData()) << QString::fromLatin1(c.item) << c.dialog << cancel;
            }
        }
    }

    // After a real OK in another dialog (OCR > page segmentation mode), a
    // dialog that closes without its own OK changes neither the picture nor
    // the undo copy.
    void earlierOkNeverAnswersADialog()
    {
        QFETCH(QString, item);
        QFETCH(ParameterDialog, dialog);
        QFETCH(bool, cancel);
        const QImage picture = pattern(16, 12);
        winImageViewer* w = windowWith(picture);
        const QImage undo = pattern(2, 2);
        w->UndoMypict = undo;
        bool answered = false;
        // Queued before the menu item is triggered, because trigger does not return until the
        // dialog closes. The timer fires inside the dialog's own event loop and presses its OK.
        QTimer::singleShot(0, w, [&answered] {
            // The cast yields null for any other window, so "answered" becomes true only if the
            // expected dialog was up.
            if (auto* d = qobject_cast<winPageSegentationMode*>(QApplication::activeModalWidget())) {
                answered = true;
                d->btnOK->click();
            }
        });
        w->OCRSetSegmentationMode()->trigger();
        QVERIFY(answered);
        // The precondition of the test: the earlier OK really is still standing in the shared
        // ModalResult.
        QCOMPARE(w->ModalResult, 1);

        // In the unanswered rows the script sets nothing, so the leftover 1 would pass for an OK
        // unless the command clears ModalResult before it opens its dialog.
        DialogScript dialogs([cancel](winImageViewer& window, ParameterDialog) {
            if (cancel)
                window.ModalResult = 0;
        });
        trigger(w, item);
        QCOMPARE(dialogs.opened, QList<ParameterDialog>({dialog}));
        // 0 is required in both kinds of row. In the unanswered one only the command itself can
        // have put it there.
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undo.cacheKey());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Rows for failures: with no undo copy yet, and with the copy an earlier
    // command left, which Undo must still reach afterwards.
    static void earlierUndoRows()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no earlier undo copy") << false;
        QTest::newRow("earlier undo copy") << true;
    }

    // What the undo copy was before the command: null, or a picture of its own.
    static QImage earlierUndoOf(winImageViewer* w, bool earlier)
    {
        // Without an earlier copy the window's own undo picture is returned as it stands, so
        // callers compare against whatever was there and need not assume it.
        if (earlier)
            w->UndoMypict = filled(3, 2, qRgb(90, 90, 90));
        return w->UndoMypict;
    }

    void libraryFailureIsReported_data() { earlierUndoRows(); }

    void libraryFailureIsReported()
    {
        QFETCH(bool, earlier);
        // Bevels wider than the border: the library refuses the frame.
        const QImage picture = pattern(20, 16);
        winImageViewer* w = windowWith(picture);
        const QImage undoBefore = earlierUndoOf(w, earlier);
        // A slider value of 150 means a zoom factor of 1.5, which the failed command must leave in
        // place.
        w->sldZoom->setValue(150);
        // The bevels add up to 12 on a border of 2, the same kind of request that tst_extremes
        // makes with 5 + 5 on 1.
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.BorderWidth = 2;
            d.BorderInnerBevel = 6;
            d.BorderOuterBevel = 6;
        }));
        trigger(w, QStringLiteral("ImageAddBorder"));
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY2(TestSupport::ui().messages.first().startsWith(QStringLiteral("Error processing image: ")),
                 qPrintable(TestSupport::ui().messages.first()));
        // The prefix is 24 characters long, so a longer message proves that the library's reason
        // follows it.
        QVERIFY(TestSupport::ui().messages.first().size() > 24);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undoBefore.cacheKey());
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.5);
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Any failure of an apply step (the kit's or our own) is caught: reported,
    // busy label hidden, the picture and its undo copy kept.
    void failureInApplyIsCaught_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("earlier");
        // Two kinds of failure, each with and without an earlier undo copy, give four rows. The
        // suffix keeps their names apart.
        for (const bool earlier : {false, true}) {
            const char* undo = earlier ? ", earlier undo copy" : "";
            QTest::addRow("runtime error%s", undo) << 0 << QStringLiteral("Error processing image: broken") << earlier;
            QTest::addRow("out of memory%s", undo) << 1 << QStringLiteral("Error processing image: Out of memory") << earlier;
        }
    }

    void failureInApplyIsCaught()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, earlier);
        const QImage picture = pattern(10, 10);
        winImageViewer* w = windowWith(picture);
        const QImage undoBefore = earlierUndoOf(w, earlier);
        // The command is built by hand and passed straight to runImageCommand, so the frame is
        // tested without any real operation or menu item.
        ImageCommand c;
        c.recordSize = true;
        // The return type has to be written out: the body only throws, so the compiler would
        // deduce void.
        c.apply = [kind](const QImage&) -> QImage {
            if (kind == 0)
                throw std::runtime_error("broken");
            throw std::bad_alloc();
        };
        // True here means that the command was dealt with, not that it succeeded. A failure
        // already reported to the user also returns true.
        QVERIFY(runImageCommand(*w, c));
        QCOMPARE(TestSupport::ui().messages, QStringList({message}));
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undoBefore.cacheKey());
        // recordSize is on, yet with no result there is no new size to record, so the width stays
        // at 10.
        QCOMPARE(w->ImageWidth, qint64(10));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // An apply that gives no picture ends the command quietly, as if it never ran.
    void noResultKeepsDocumentAndUndoCopy()
    {
        const QImage picture = pattern(10, 10);
        winImageViewer* w = windowWith(picture);
        const QImage undoBefore = earlierUndoOf(w, true);
        ImageCommand c;
        // A null picture is how an apply step says that it has no result. Unlike an exception, it
        // must produce no message.
        c.apply = [](const QImage&) { return QImage(); };
        QVERIFY(runImageCommand(*w, c));
        QCOMPARE(TestSupport::ui().messages, QStringList());
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undoBefore.cacheKey());
    }

    // Blocks an earlier command freed and kept for reuse go back before this
    // command's full-size work, so they never sit beside the memory it maps.
    void keptBlocksGoBackBeforeTheWork()
    {
        winImageViewer* w = windowWith(pattern(10, 10));
        // The returned picture is dropped at once, so its block is freed and kept for reuse. That
        // sets up the spare memory the command has to give back.
        PictureMemory::newPicture(2500, 2000);
        // Without spare bytes at this point the zero below would hold for any command and prove
        // nothing.
        QVERIFY(PictureMemory::spareBytes() > 0);
        // Starts at 1, not 0, so the test also fails if the apply step never runs.
        std::size_t keptDuringWork = 1;
        ImageCommand c;
        c.apply = [&](const QImage& picture) {
            keptDuringWork = PictureMemory::spareBytes();
            return picture.mirrored();
        };
        QVERIFY(runImageCommand(*w, c));
        QCOMPARE(keptDuringWork, std::size_t(0));
    }

    void busyLabelShowsWhileAMessageIsUp()
    {
        // Notes whether the busy label showed while each message was up.
        auto watching = std::make_unique<TestSupport::WatchingUi>(TestSupport::busyLabelShows);
        // Ownership moves to Ui::install on the next line. This plain pointer stays usable only
        // while the watching Ui is installed.
        TestSupport::WatchingUi* ui = watching.get();
        std::unique_ptr<Ui> previous = Ui::install(std::move(watching));
        // The first of two messages: a null picture makes the negative command report that there
        // is none.
        winImageViewer* w = windowWith(QImage());
        trigger(w, QStringLiteral("ImageNegative"));
        w->mypict = pattern(20, 16);
        // The second message: a bevel of 5 on a border of 1 makes the library refuse the frame.
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.BorderWidth = 1;
            d.BorderInnerBevel = 5;
        }));
        trigger(w, QStringLiteral("ImageAddBorder"));
        // The list is copied before the previous Ui goes back in, because that call releases the
        // watching one and leaves the pointer dangling.
        const QList<bool> seen = ui->seen;
        const bool hiddenAfter = !w->lblWorking->isVisible();
        // The previous Ui is restored before the checks. A failed check returns at once and would
        // leave the watching Ui installed for later tests.
        Ui::install(std::move(previous));
        QCOMPARE(seen, QList<bool>({true, true}));
        QVERIFY(hiddenAfter);
    }

    void inputDuringACommandIsDropped_data()
    {
        addInputRows();
    }

    // Keys and clicks given while a command works never run after it; the
    // same input given afterwards does.
    void inputDuringACommandIsDropped()
    {
        QFETCH(Input, input);
        const QImage picture = pattern(12, 9);
        winImageViewer* w = activeWindowWith(picture);
        ImageCommand c;
        // The input arrives in the middle of the work, from inside the apply step, just as a
        // user's key would while the window is busy.
        c.apply = [w, input](const QImage& p) {
            give(w, input);
            return inverted(p);
        };
        QVERIFY(runImageCommand(*w, c));
        QCoreApplication::processEvents(); // anything left in the queue would run now
        // An Undo that slipped through would bring the original back, so finding the inverted
        // picture shows that it was dropped.
        QVERIFY(samePixels(w->mypict, inverted(picture)));
        // The window starts at 150. The other inputs would have moved the slider to 100, 149 or
        // 151.
        QCOMPARE(w->sldZoom->value(), 150);
        QVERIFY(TestSupport::ui().messages.isEmpty());

        // The same input is given again with no command running. This shows that it does work in
        // this window, so its silence above was not for some other reason.
        give(w, input);
        QCoreApplication::processEvents();
        switch (input) {
        case Input::Undo: QVERIFY(samePixels(w->mypict, picture)); break;
        case Input::SetTo100: QCOMPARE(w->sldZoom->value(), 100); break;
        case Input::Wheel: QCOMPARE(w->sldZoom->value(), 149); break; // turned towards the user
        case Input::SliderKey: QCOMPARE(w->sldZoom->value(), 151); break;
        }
    }

    // The same through a menu command whose dialog step is answered while
    // the user's Ctrl+Z waits.
    void ctrlZDuringAMenuCommandIsDropped()
    {
        const QImage picture = pattern(12, 9);
        winImageViewer* w = activeWindowWith(picture);
        // Cleared so that only the script's own 1 can answer the dialog.
        w->ModalResult = 0;
        DialogScript dialogs([](winImageViewer& window, ParameterDialog) {
            // Ctrl+Z comes while the dialog step is open, before the picture has changed. If it
            // were merely postponed, it would undo the bitone once the command ended.
            give(&window, Input::Undo);
            window.Threshhold = 100;
            window.BitoneBasic = false;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageBitone"));
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.opened.size(), 1);
        // Checks both halves: the bitone result is still there, and the undo copy still holds the
        // original for a Ctrl+Z given later.
        QVERIFY(!samePixels(w->mypict, picture));
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    void inputDuringACommandWithoutItsLabelIsDropped_data()
    {
        addInputRows();
    }

    // A command drops the input given while it runs whether or not it puts
    // up the busy label: the command itself holds the input, not the label.
    void inputDuringACommandWithoutItsLabelIsDropped()
    {
        QFETCH(Input, input);
        const QImage picture = pattern(12, 9);
        winImageViewer* w = activeWindowWith(picture);
        w->UndoMypict = inverted(picture); // what a Ctrl+Z let through would bring back
        // runCommand is called directly with a body that only gives the input. No ImageCommand
        // takes part, so no picture is replaced along the way.
        QVERIFY(w->runCommand([&] { give(w, input); }));
        QCoreApplication::processEvents(); // anything left in the queue would run now
        QVERIFY(samePixels(w->mypict, picture));
        QCOMPARE(w->sldZoom->value(), 150);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // From WorkingOn to WorkingOff input is dropped outside a command too,
    // as while a picture named on the command line loads.
    void inputWhileBusyIsDropped()
    {
        winImageViewer* w = activeWindowWith(pattern(6, 6));
        w->WorkingOn();
        // One click and one key. Had either got through, the slider would not be at 150 below.
        give(w, Input::SetTo100);
        give(w, Input::SliderKey);
        // Input given before this call must be gone for good. If it were only held back, the
        // processEvents that follows would deliver it.
        w->WorkingOff();
        QCoreApplication::processEvents();
        QCOMPARE(w->sldZoom->value(), 150);
        // The key works again after WorkingOff, taking the slider from 150 to 151, so the block
        // does not outlast the busy state.
        give(w, Input::SliderKey);
        QCoreApplication::processEvents();
        QCOMPARE(w->sldZoom->value(), 151);
    }

    // A message box a command shows while input is blocked still takes the
    // key that answers it.
    void messageBoxDuringACommandTakesItsKey()
    {
        winImageViewer* w = activeWindowWith(pattern(6, 6));
        // The scripted Ui only records messages, so the real one is installed to open a real box.
        // The scripted one is kept to be put back afterwards.
        std::unique_ptr<Ui> scripted = Ui::install(std::make_unique<QtUi>());
        QString shown;
        bool closedByForce = false;
        QTimer answer; // Return, as the user would press it, once the box is up
        // An interval of 0 fires on every pass of the event loop, including the loop the message
        // box runs, so the key comes as soon as the box is up.
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                // Stopped before the key is sent, so that the timer cannot fire again and send a
                // second Return.
                answer.stop();
                // qt_msgbox_label is the object name Qt gives the text label inside a QMessageBox.
                // The text is read before the key closes the box.
                shown = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        QTimer rescue; // should the key be lost, the box is closed and the test fails
        // message() does not return while the box is open, so a lost key would hang the test.
        // Closing the box by force turns that into a failed check.
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                closedByForce = true;
                box->close();
            }
        });
        ImageCommand c;
        c.apply = [w, &answer, &rescue](const QImage& p) {
            // Both timers start inside the apply step, when input is already blocked. The rescue
            // waits 10 seconds.
            answer.start();
            rescue.start(10000);
            Ui::instance().message(QStringLiteral("Half way."), w);
            return inverted(p);
        };
        const bool handled = runImageCommand(*w, c);
        // Restored before the first check, since a failing check returns early and would leave
        // real message boxes on for the tests that follow.
        Ui::install(std::move(scripted));
        QVERIFY(handled);
        QCOMPARE(shown, QStringLiteral("Half way."));
        QVERIFY(!closedByForce);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The busy label is on the screen before the work starts.
    void busyLabelIsOnTheScreenDuringTheWork()
    {
        winImageViewer* w = activeWindowWith(pattern(6, 6));
        // The window has to be shown by the system first, or the grab could miss it and say
        // nothing about the label.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QImage shot;
        ImageCommand c;
        c.apply = [w, &shot](const QImage& p) {
            // Grabs what the screen shows, not what the widget would paint if asked. A label made
            // visible but not yet repainted would be missing from the shot.
            shot = w->screen()->grabWindow(w->winId()).toImage();
            return p;
        };
        QVERIFY(runImageCommand(*w, c));
        QVERIFY(!shot.isNull());
        // mapTo turns the label's corner into window coordinates, which are the coordinates of the
        // shot.
        const QRect label(w->lblWorking->mapTo(w, QPoint(0, 0)), w->lblWorking->size());
        int red = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
        // and not <.
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                if (const QRgb p = shot.pixel(x, y); qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80)
                    ++red;
        // Counts clearly red pixels and asks for more than 20, so a few stray ones do not pass for
        // the label and its exact drawing does not matter. The number is printed if the check
        // fails.
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
    }
};

ZELVIN_TEST_MAIN(FrameTest)
#include "tst_frame.moc"

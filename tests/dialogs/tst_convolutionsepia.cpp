// The convolution and sepia dialogs, driven through their menu items: what
// they show on opening, how the controls drive the preview, and what OK and
// the other ways out hand back.
#include "dialogstest.h"

#include "dialogs/winconvolutionfilter.h"
#include "dialogs/winsepia.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace DialogsTest;

namespace {

// The name must be the object name of a button in the dialog, because findChild() gives null
// otherwise and the click would have no target.
void press(QWidget* dialog, const char* name)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Chooses a row of the popup as the user does: open it, click the row.
void choose(QComboBox* popup, int row)
{
    popup->showPopup();
    QAbstractItemView* list = popup->view();
    // The popup may appear only after events are handled, so this waits for it. On a timeout the
    // macro returns from choose() alone and the calling test goes on.
    QTRY_VERIFY(list->isVisible());
    // visualRect() gives coordinates of the list's viewport, so the click has to go to the
    // viewport and not to the list. The row must be within the visible part of the popup.
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    // Waiting until the popup is gone keeps the next click or visibility check from meeting a list
    // that is still open.
    QTRY_VERIFY(!list->isVisible());
}

// Builds the expected picture by calling the effect directly, without the dialog. The picture
// takes the same conversions there and back, so what remains to differ is the kind and weight the
// dialog passed on.
QImage convolved(const QImage& picture, int kind, int weight)
{
    return RawBitmapConverter::ToPicture(
        KitEffects::convolution(*RawBitmapConverter::FromPicture(picture), kind, weight), false);
}

// The same for sepia: the expected picture for a given amount, made without the dialog.
QImage toned(const QImage& picture, int amount)
{
    return RawBitmapConverter::ToPicture(KitEffects::sepia(*RawBitmapConverter::FromPicture(picture), amount),
                                         false);
}

} // namespace

// openThroughMenu hands over the common base BeforeAfterDialog, so a test casts it to the dialog
// it expects before using that dialog's own controls.
class ConvolutionSepiaTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    // On opening: "Sharpen", weight 30 with the pair hidden, the preview with
    // kind 1 and weight 30; OK at once hands back 1 and 30.
    void convolutionOpening()
    {
        const QImage picture = photo(60, 40);
        winImageViewer* w = TestSupport::windowWith(picture);
        // Kind 3 and weight 99 are planted to show that this dialog opens with the form's values,
        // not the window's, and that OK overwrites both.
        w->ConvolutionType = 3;
        w->ConvolutionSmoothWeight = 99;
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageConvolutionFilter"), [&](BeforeAfterDialog* d) {
            auto* c = qobject_cast<winConvolutionFilter*>(d);
            QVERIFY(c);
            QCOMPARE(c->windowTitle(), QStringLiteral("Zelvin OCR - Convolution Filter"));
            QCOMPARE(c->size(), QSize(620, 450));
            QCOMPARE(c->cmbConvolutionType->currentText(), QStringLiteral("Sharpen"));
            QCOMPARE(c->cmbConvolutionType->count(), 6);
            QCOMPARE(c->slSmoothWeight->value(), 30);
            QVERIFY(!c->slSmoothWeight->isVisible());
            QVERIFY(!c->lblSmoothWeight->isVisible());
            // The picture is smaller than the canvas, so the preview works on the full picture and
            // can be compared with the full-size effect.
            QVERIFY(samePixels(c->Canvas2->picture(), convolved(picture, 1, 30)));
            QTest::keyClick(c, Qt::Key_Return); // presses nothing
            QVERIFY(c->isVisible());
            press(c, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->ConvolutionType, 1);
        QCOMPARE(w->ConvolutionSmoothWeight, 30);
        QVERIFY(samePixels(w->mypict, convolved(picture, 1, 30)));
    }

    void convolutionVisibility_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0 Smooth") << 0 << true;
        for (int row = 1; row <= 5; ++row)
            QTest::addRow("%d", row) << row << false;
        // Clearing the selection still counts as a report: the preview runs with kind -1 and the
        // pair is hidden.
        QTest::newRow("-1 no row") << -1 << false;
    }

    // The pair shows exactly for row 0, coming from either state; every
    // report previews once, with the row's kind and the slider's weight.
    void convolutionVisibility()
    {
        QFETCH(int, row);
        QFETCH(bool, shown);
        const QImage picture = photo(50, 30);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageConvolutionFilter"), [&](BeforeAfterDialog* d) {
            auto* c = qobject_cast<winConvolutionFilter*>(d);
            // The spy is connected once the dialog is open, so a preview made while opening is not
            // counted.
            QSignalSpy previews(c, &BeforeAfterDialog::previewChanged);
            // Row 0 starts with the pair shown and row 1 with it hidden, so each target row is
            // reached from both states.
            for (int from : {0, 1}) {
                choose(c->cmbConvolutionType, from);
                // Drops the previews caused by choosing the starting row, leaving only those of
                // the row under test.
                previews.clear();
                if (row < 0)
                    c->cmbConvolutionType->setCurrentIndex(-1); // no user path leads there
                else
                    choose(c->cmbConvolutionType, row);
                // This also holds when the target equals the starting row, as with row 0 from row
                // 0: choosing it again still previews once.
                QCOMPARE(previews.count(), 1);
                QCOMPARE(c->lblSmoothWeight->isVisible(), shown);
                QCOMPARE(c->slSmoothWeight->isVisible(), shown);
                QVERIFY(samePixels(c->Canvas2->picture(), convolved(picture, row, 30)));
            }
            press(c, "btnCancel");
        }));
        QCOMPARE(w->ModalResult, 0);
    }

    // "Smooth", weight 75, then "Emboss": the hidden slider's weight goes
    // with the kind; the full-size result is the preview's effect.
    void convolutionSmoothThenEmboss()
    {
        const QImage picture = photo(120, 90);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage preview;
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageConvolutionFilter"), [&](BeforeAfterDialog* d) {
            auto* c = qobject_cast<winConvolutionFilter*>(d);
            choose(c->cmbConvolutionType, 0);
            stepTo(c->slSmoothWeight, 75);
            QVERIFY(samePixels(c->Canvas2->picture(), convolved(picture, 0, 75)));
            choose(c->cmbConvolutionType, 4);
            QVERIFY(!c->slSmoothWeight->isVisible());
            // Hiding the slider does not put it back to 30, so the 75 set under "Smooth" stays in
            // force for "Emboss".
            QCOMPARE(c->slSmoothWeight->value(), 75);
            // Kept in a variable outside the lambda, because the dialog's canvas is not available
            // for the comparison after it closes.
            preview = c->Canvas2->picture();
            press(c, "btnOK");
        }));
        // The picture fits the canvas: the preview is the full-size result.
        QVERIFY(samePixels(w->mypict, preview));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->ConvolutionType, 4);
        QCOMPARE(w->ConvolutionSmoothWeight, 75);
        QVERIFY(samePixels(w->mypict, convolved(picture, 4, 75)));
        // The undo picture holds what was there before the command.
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    // Choosing the row that is already chosen previews once more.
    void convolutionSameRowAgain()
    {
        winImageViewer* w = TestSupport::windowWith(photo(30, 30));
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageConvolutionFilter"), [&](BeforeAfterDialog* d) {
            auto* c = qobject_cast<winConvolutionFilter*>(d);
            QSignalSpy previews(c, &BeforeAfterDialog::previewChanged);
            // Row 1 is the one the form starts with, so the index does not change here. A handler
            // tied only to index changes would miss this choice.
            choose(c->cmbConvolutionType, 1);
            QCOMPARE(previews.count(), 1);
            press(c, "btnCancel");
        }));
    }

    void sepiaOpening()
    {
        const QImage picture = photo(70, 50);
        winImageViewer* w = TestSupport::windowWith(picture);
        // 700 is planted to show that the slider starts at the form's 300 whatever the window
        // holds.
        w->SepiaLevel = 700;
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageSepia"), [&](BeforeAfterDialog* d) {
            auto* s = qobject_cast<winSepia*>(d);
            QVERIFY(s);
            QCOMPARE(s->windowTitle(), QStringLiteral("Zelvin OCR - Sepia Filter"));
            QCOMPARE(s->size(), QSize(730, 463));
            QCOMPARE(s->Slider1->value(), 300);
            QCOMPARE(s->txtValue->text(), QStringLiteral("300"));
            QVERIFY(samePixels(s->Canvas2->picture(), toned(picture, 300)));
            press(s, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->SepiaLevel, 300);
        QVERIFY(samePixels(w->mypict, toned(picture, 300)));
    }

    void sepiaEnds_data()
    {
        QTest::addColumn<int>("amount");
        // 0 and 1000 are the two ends the test steps to, and 437 is a position between them that
        // is not a round number.
        QTest::newRow("0") << 0;
        QTest::newRow("1000") << 1000;
        QTest::newRow("437") << 437;
    }

    // The box follows the slider; preview and OK use the slider's amount.
    void sepiaEnds()
    {
        QFETCH(int, amount);
        const QImage picture = photo(64, 48);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage preview;
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageSepia"), [&](BeforeAfterDialog* d) {
            auto* s = qobject_cast<winSepia*>(d);
            stepTo(s->Slider1, amount);
            QCOMPARE(s->txtValue->text(), QString::number(amount));
            preview = s->Canvas2->picture();
            QVERIFY(samePixels(preview, toned(picture, amount)));
            press(s, "btnOK");
        }));
        QCOMPARE(w->SepiaLevel, amount);
        // The picture fits the canvas: the preview is the full-size result.
        QVERIFY(samePixels(w->mypict, preview));
        // Amount 0 must leave the picture exactly as it was, a check that does not rest on
        // toned().
        if (amount == 0)
            QVERIFY(samePixels(w->mypict, picture));
    }

    // Typing in the box changes neither the preview nor what OK writes.
    void sepiaTypingInTheBox()
    {
        const QImage picture = photo(40, 40);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openThroughMenu(w, QStringLiteral("ImageSepia"), [&](BeforeAfterDialog* d) {
            auto* s = qobject_cast<winSepia*>(d);
            // A new preview would be a new image with a new cache key even if its pixels were
            // equal, so this notices a needless repeat as well as a changed result.
            const qint64 before = s->Canvas2->picture().cacheKey();
            QTest::mouseClick(s->txtValue, Qt::LeftButton);
            s->txtValue->selectAll();
            QTest::keyClicks(s->txtValue, QStringLiteral("900"));
            // The box does accept the text, so 900 stands there while the slider stays at 300. OK
            // takes the slider's amount.
            QCOMPARE(s->txtValue->text(), QStringLiteral("900"));
            QCOMPARE(s->Canvas2->picture().cacheKey(), before);
            QCOMPARE(s->Slider1->value(), 300);
            QTest::keyClick(s->txtValue, Qt::Key_Return); // presses nothing
            QVERIFY(s->isVisible());
            press(s, "btnOK");
        }));
        QCOMPARE(w->SepiaLevel, 300);
        QVERIFY(samePixels(w->mypict, toned(picture, 300)));
    }

    void fit_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("copy");
        const QString convolution = QStringLiteral("ImageConvolutionFilter");
        const QString sepia = QStringLiteral("ImageSepia");
        // The longer side is brought down to the canvas limit, 295 here and 350 for sepia, and the
        // other side follows: 800 * 295 / 1000 = 236.
        QTest::newRow("convolution 1000 x 800") << convolution << QSize(1000, 800) << QSize(295, 236);
        // The width comes out at 294, one below the limit, and the height is cut and not rounded:
        // 100 * 295 / 543 is about 54.3, giving 54. The sepia row 589 x 300 ends at 349 in the
        // same way.
        QTest::newRow("convolution 543 x 100") << convolution << QSize(543, 100) << QSize(294, 54);
        QTest::newRow("convolution 885 x 3") << convolution << QSize(885, 3) << QSize(295, 1);
        QTest::newRow("convolution 296 x 1") << convolution << QSize(296, 1) << QSize(295, 1);
        // 3 * 295 / 886 is just under 1 and would be cut to 0, so the minimum of 1 pixel applies.
        // In the 885 x 3 row the same sum gives exactly 1.
        QTest::newRow("convolution 886 x 3") << convolution << QSize(886, 3) << QSize(295, 1);
        // 14455 is 49 * 295, so the height comes to exactly 1, with a far greater reduction than
        // in the rows above.
        QTest::newRow("convolution 14455 x 49") << convolution << QSize(14455, 49) << QSize(295, 1);
        QTest::newRow("convolution 100 x 50") << convolution << QSize(100, 50) << QSize(100, 50);
        // A picture of exactly the limit counts as fitting and is not copied.
        QTest::newRow("convolution 295 x 295") << convolution << QSize(295, 295) << QSize(295, 295);
        QTest::newRow("sepia 589 x 300") << sepia << QSize(589, 300) << QSize(349, 178);
        // 333 * 350 / 1000 is 116.55, and the fraction is cut, giving 116.
        QTest::newRow("sepia 1000 x 333") << sepia << QSize(1000, 333) << QSize(350, 116);
        QTest::newRow("sepia 351 x 1") << sepia << QSize(351, 1) << QSize(350, 1);
        QTest::newRow("sepia 200 x 100") << sepia << QSize(200, 100) << QSize(200, 100);
    }

    // The left canvas: the picture object itself when it fits, else a reduced
    // copy with each side at least 1 pixel; the right canvas previews it.
    void fit()
    {
        QFETCH(QString, item);
        QFETCH(QSize, picture);
        QFETCH(QSize, copy);
        const QImage document = photo(picture.width(), picture.height());
        winImageViewer* w = TestSupport::windowWith(document);
        QVERIFY(openThroughMenu(w, item, [&](BeforeAfterDialog* d) {
            QCOMPARE(d->Canvas1->picture().size(), copy);
            // Two yes-or-no answers are compared: the canvas must share the document's image data
            // exactly when the expected size equals the picture's size. A needless copy of a
            // fitting picture fails here too.
            QCOMPARE(d->Canvas1->picture().cacheKey() == document.cacheKey(), copy == picture);
            QCOMPARE(d->Canvas2->picture().size(), copy);
            press(d, "btnCancel");
        }));
        QCOMPARE(w->ModalResult, 0);
        // Previewing and cancelling must not replace the window's picture, not even by an equal
        // one.
        QCOMPARE(w->mypict.cacheKey(), document.cacheKey());
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("way");
        // The two loops give six rows, each dialog with each way out.
        for (const char* item : {"ImageConvolutionFilter", "ImageSepia"})
            for (const char* way : {"Cancel", "Escape", "close box"})
                QTest::addRow("%s, %s", item, way) << QString::fromLatin1(item) << QString::fromLatin1(way);
    }

    // After an OK, a second opening that moves the controls and leaves any
    // way but OK answers 0 and keeps the first OK's values and picture.
    void waysOut()
    {
        QFETCH(QString, item);
        QFETCH(QString, way);
        winImageViewer* w = TestSupport::windowWith(photo(50, 40));
        const bool convolution = item == QLatin1String("ImageConvolutionFilter");
        QVERIFY(openThroughMenu(w, item, [&](BeforeAfterDialog* d) {
            // Only the convolution dialog gets a change in the first round. Row 2 differs from the
            // form's start row 1, which lets the second opening tell the two apart; sepia is
            // accepted at its 300.
            if (auto* c = qobject_cast<winConvolutionFilter*>(d))
                choose(c->cmbConvolutionType, 2);
            press(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        // Taken after the first OK, so the second opening has to leave the picture with the effect
        // already applied.
        const QImage afterOk = w->mypict;
        QVERIFY(openThroughMenu(w, item, [&](BeforeAfterDialog* d) {
            if (auto* c = qobject_cast<winConvolutionFilter*>(d)) {
                QCOMPARE(c->cmbConvolutionType->currentIndex(), 1); // the form's row, not the stored kind
                choose(c->cmbConvolutionType, 0);
                // Row 0 is chosen first because the weight slider is visible only there, and
                // stepTo works on the shown slider.
                stepTo(c->slSmoothWeight, 90);
            } else if (auto* s = qobject_cast<winSepia*>(d)) {
                QCOMPARE(s->Slider1->value(), 300);
                stepTo(s->Slider1, 800);
            }
            if (way == QLatin1String("Cancel"))
                press(d, "btnCancel");
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->mypict.cacheKey(), afterOk.cacheKey());
        if (convolution) {
            QCOMPARE(w->ConvolutionType, 2);
            // The first opening did not touch the weight, so the form's 30 was stored. The 90 from
            // the second must not appear.
            QCOMPARE(w->ConvolutionSmoothWeight, 30);
        } else {
            QCOMPARE(w->SepiaLevel, 300);
        }
        // Both must be gone after closing, so that the next opening builds a fresh form with its
        // start values.
        QVERIFY(!winConvolutionFilter::existing());
        QVERIFY(!winSepia::existing());
    }
};

ZELVIN_TEST_MAIN(ConvolutionSepiaTest)
#include "tst_convolutionsepia.moc"

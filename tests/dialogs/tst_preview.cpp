// The before-and-after preview: the fitted copy, the preview against the
// full-size command, and when the right-hand picture follows the sliders.
#include "dialogstest.h"

#include "dialogs/previewfit.h"
#include "platform/formcontrols.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <new>

using namespace DialogsTest;

namespace {

// Finds the middle of the slider's thumb, in the slider's own coordinates, by asking the style.
// The option is filled by hand because QSlider::initStyleOption is protected. The horizontal flag
// is set whatever the orientation, so the helper is meant for horizontal sliders.
QPoint handleCentre(QSlider* s)
{
    QStyleOptionSlider option;
    option.initFrom(s);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = s->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = s->minimum();
    option.maximum = s->maximum();
    // The style places the thumb by the slider position, which can run ahead of the value during a
    // drag when tracking is off.
    option.sliderPosition = s->sliderPosition();
    option.sliderValue = s->value();
    option.singleStep = s->singleStep();
    option.pageStep = s->pageStep();
    option.tickPosition = s->tickPosition();
    option.upsideDown = s->invertedAppearance();
    return s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s).center();
}

// Finds the button by object name, so it works through the base dialog type. A button of that name
// must exist, as findChild gives null otherwise.
void press(QWidget* dialog, const char* name)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// A preview whose effect fails while `failing` is set, as the kit does when
// memory runs out.
class FailingPreview : public BeforeAfterDialog {
public:
    FailingPreview()
    {
        setFixedSize(200, 100);
        createCanvases({0, 0, 80, 60}, {100, 0, 80, 60});
        // Starts at 50 and moves by 1, so the two Right presses in failedPreviewKeepsTheLastOne()
        // lead to 51 and then 52.
        level = FormControls::slider(this, "level", {0, 70, 100, 20}, {0, 100, 50, 1, 20, true, true});
        connect(level, &QSlider::valueChanged, this, [this] { Modify(); });
    }
    // Nothing to prepare: the test shows the dialog and sets the picture itself.
    void Event_Opening() override {}

    QSlider* level = nullptr;
    // Read when Modify() runs, so setting it affects the next slider change and not the preview
    // already shown.
    bool failing = false;

protected:
    void Modify() override
    {
        // A slider change before SetPicture() has no source to work on.
        if (!m_PictureSource)
            return;
        const int gain = level->value();
        // Copied into a local so that the effect captures plain values and does not reach back
        // into the dialog.
        const bool fail = failing;
        // The right canvas is repainted just when preview() reports success. After a throw the
        // canvas keeps what it had.
        if (preview([=](const RawBitmap& source) {
                if (fail)
                    throw std::bad_alloc();
                return KitEffects::gainBias(source, gain, 50);
            }))
            Canvas2->update();
    }
};

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    void fittedCopy_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("copy");
        // The blur dialog's canvas is 320 x 283.
        QTest::newRow("fits exactly: no copy") << "blur" << QSize(320, 283) << QSize(320, 283);
        // A smaller picture is not blown up to the canvas size.
        QTest::newRow("smaller: no copy") << "blur" << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("half") << "blur" << QSize(640, 200) << QSize(320, 100);
        // The lower side of the canvas decides: 283 / 1000 scales both sides to 283.
        QTest::newRow("square") << "blur" << QSize(1000, 1000) << QSize(283, 283);
        // The width decides and should come out at 320, but the scale 320 / 581 multiplied back
        // lands just below and is cut to 319. The height is 300 * 320 / 581 = 165.2, cut to 165.
        QTest::newRow("cut one short") << "blur" << QSize(581, 300) << QSize(319, 165);
        // One pixel too wide is enough for a copy: 283 * 320 / 321 = 282.1, cut to 282.
        QTest::newRow("one too wide") << "blur" << QSize(321, 283) << QSize(320, 282);
        QTest::newRow("a line 2000 x 1") << "blur" << QSize(2000, 1) << QSize(320, 1);
        // The brightness and contrast dialog's canvas is 300 x 283.
        QTest::newRow("narrower canvas") << "brightness and contrast" << QSize(320, 283) << QSize(300, 265);
        // The gain and bias dialog's canvas is 295 x 275.
        QTest::newRow("landscape") << "gain and bias" << QSize(1000, 500) << QSize(295, 147);
        // 3000 * 295 / 4000 = 221.25, cut to 221; the width decides.
        QTest::newRow("4000 x 3000") << "gain and bias" << QSize(4000, 3000) << QSize(295, 221);
        // The same picture turned: now the height decides, and 3000 * 275 / 4000 = 206.25 is cut
        // to 206.
        QTest::newRow("portrait") << "gain and bias" << QSize(3000, 4000) << QSize(206, 275);
        // The width fits exactly but the height does not, so both shrink: 295 * 275 / 300 = 270.4.
        QTest::newRow("taller than the canvas") << "gain and bias" << QSize(295, 300) << QSize(270, 275);
        // 543 loses a pixel as 581 does on the wider canvas: 294 in place of 295. The height is
        // 200 * 295 / 543 = 108.7, cut to 108.
        QTest::newRow("543 wide") << "gain and bias" << QSize(543, 200) << QSize(294, 108);
        QTest::newRow("a line 296 x 1") << "gain and bias" << QSize(296, 1) << QSize(295, 1);
        QTest::newRow("a strip 3000 x 10") << "gain and bias" << QSize(3000, 10) << QSize(295, 1);
        // 10 * 275 / 3000 is about 0.9 and would be cut to 0, so the lower limit applies to the
        // width as well as the height.
        QTest::newRow("a column 10 x 3000") << "gain and bias" << QSize(10, 3000) << QSize(1, 275);
    }

    // The left canvas shows the picture itself when it fits, else a copy
    // fitted into it (never enlarged, each side at least 1 pixel); the right
    // canvas previews that copy from the moment the dialog is up.
    void fittedCopy()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, picture);
        QFETCH(QSize, copy);
        const DialogCase& c = dialogCase(dialog);
        const QImage document = photo(picture.width(), picture.height());
        winImageViewer* w = TestSupport::windowWith(document);
        QVERIFY(openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            const QImage left = d->Canvas1->picture();
            QCOMPARE(left.size(), copy);
            // A shared cache key means the same pixels in memory, so this asks for the document
            // itself when it fits and for a separate image when it does not.
            QCOMPARE(left.cacheKey() == document.cacheKey(), copy == picture);
            QCOMPARE(d->Canvas2->picture().size(), copy);
            // The starting preview must be there without any slider being touched, made from the
            // left picture at the sliders' start values.
            QVERIFY(samePixels(d->Canvas2->picture(), withEffect(left, c, c.starts())));
            // Drawn unscaled in the top-left corner.
            const QSize visible = copy.boundedTo(d->Canvas1->size());
            QVERIFY(samePixels(shown(d->Canvas1, visible), left.copy(QRect(QPoint(0, 0), visible))));
            press(d, "btnCancel");
        }));
    }

    void toWidth_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("copy");
        QTest::newRow("reduced") << QSize(600, 400) << QSize(300, 200);
        // 1080 * 300 / 1920 = 168.75; the fraction is dropped.
        QTest::newRow("height cut") << QSize(1920, 1080) << QSize(300, 168);
        QTest::newRow("enlarged") << QSize(100, 50) << QSize(300, 150);
        // The width is subject to the same cut: 281 scaled by the rounded 300 / 281 falls just
        // under 300 and becomes 299.
        QTest::newRow("one short") << QSize(281, 100) << QSize(299, 106);
        // Only the width is bound; the height may come out larger than it.
        QTest::newRow("taller than wide") << QSize(400, 800) << QSize(300, 600);
        QTest::newRow("a line") << QSize(10000, 1) << QSize(300, 1);
    }

    // The other preview layout scales to 300 pixels wide, up or down.
    void toWidth()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, copy);
        // Checks the size calculation directly, with no dialog or window.
        QCOMPARE(PreviewFit::toWidth(picture, 300), copy);
    }

    void reducedCopyAverages_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("pixel");
        // 6000 / 320 = 18.75, so the source areas do not end on whole pixels. Partly covered
        // pixels must be weighted so that the sum still gives the exact colour.
        QTest::newRow("one colour stays exact") << TestSupport::filled(6000, 4000, qRgb(13, 200, 77)) << QSize(320, 213)
                                                << qRgb(13, 200, 77);
        QImage checker(8, 8, QImage::Format_ARGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // Each target pixel covers a 4 x 4 block with 8 black and 8 white pixels: 255 * 8 / 16 =
        // 127.5, rounded up to 128.
        QTest::newRow("checker to grey") << checker << QSize(2, 2) << qRgb(128, 128, 128);
        QImage half(8, 8, QImage::Format_ARGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                half.setPixel(x, y, x < 4 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
        // Half the area is opaque, so alpha is 127.5, rounded to 128. Colours count by their
        // alpha, so the green under alpha 0 adds nothing and red stays at 255; a plain average
        // would mix in green.
        QTest::newRow("transparent lends no colour") << half << QSize(1, 1) << qRgba(255, 0, 0, 128);
    }

    // Each pixel of a reduced copy averages the picture under it.
    void reducedCopyAverages()
    {
        QFETCH(QImage, picture);
        QFETCH(QSize, size);
        QFETCH(QRgb, pixel);
        const QImage copy = PreviewFit::resampled(picture, size);
        QCOMPARE(copy.size(), size);
        // The checker and half pictures are ARGB32 already; the copy must have that format
        // whatever the source has.
        QCOMPARE(copy.format(), QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(copy.pixel(x, y), pixel);
    }

    void previewEqualsCommand_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QList<int>>("values");
        // Whether the effect at these values must alter the picture at all.
        QTest::addColumn<bool>("changes");
        // The one row that expects an unchanged picture.
        QTest::newRow("blur 0") << "blur" << QList<int>{0} << false;
        QTest::newRow("blur 7") << "blur" << QList<int>{7} << true;
        QTest::newRow("blur 100") << "blur" << QList<int>{100} << true;
        QTest::newRow("brightness 300, contrast -100") << "brightness and contrast" << QList<int>{300, -100} << true;
        QTest::newRow("brightness -500, contrast 600") << "brightness and contrast" << QList<int>{-500, 600} << true;
        // Even this small a step must show in the preview.
        QTest::newRow("brightness 2: one level") << "brightness and contrast" << QList<int>{2, 0} << true;
        QTest::newRow("gain 73, bias 20") << "gain and bias" << QList<int>{73, 20} << true;
        QTest::newRow("gain 0, bias 100") << "gain and bias" << QList<int>{0, 100} << true;
        QTest::newRow("gain 100, bias 0") << "gain and bias" << QList<int>{100, 0} << true;
    }

    // For a picture that fits the canvas, what the right canvas shows is what
    // OK then makes of the full picture, pixel for pixel.
    void previewEqualsCommand()
    {
        QFETCH(QString, dialog);
        QFETCH(QList<int>, values);
        QFETCH(bool, changes);
        const DialogCase& c = dialogCase(dialog);
        const QImage picture = photo(120, 90);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage previewed;
        QVERIFY(openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            // `values` is in the order of the dialog case's sliders and needs one entry for each
            // of them.
            for (int i = 0; i < c.sliders.size(); ++i)
                stepTo(slider(d, QString::fromLatin1(c.sliders[i].name)), values[i]);
            // Must be taken while the dialog is up and all sliders are set; the canvas is not used
            // after OK.
            previewed = shown(d->Canvas2, picture.size());
            press(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        QVERIFY(samePixels(w->mypict, previewed));
        // Ties the result to the row. Without it, an effect that did nothing would pass the
        // comparison above.
        QCOMPARE(!samePixels(previewed, picture), changes);
    }

    void dragging_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("index");
        // Makes one row per slider of each dialog. The index has a meaning just together with the
        // dialog's name, so both are stored.
        for (const DialogCase& c : dialogCases()) {
            for (int i = 0; i < c.sliders.size(); ++i)
                QTest::newRow(c.sliders[i].name) << QString::fromLatin1(c.name) << i;
        }
    }

    // A live slider previews every value it passes while its thumb is
    // dragged; brightness and contrast preview once, when the thumb is let go.
    void dragging()
    {
        QFETCH(QString, dialog);
        QFETCH(int, index);
        const DialogCase& c = dialogCase(dialog);
        const bool live = c.sliders[index].live;
        const QImage picture = photo(100, 80);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            QSlider* s = slider(d, QString::fromLatin1(c.sliders[index].name));
            // Both spies start before the press, so that previews and value changes are counted
            // from the same moment.
            QSignalSpy previews(d, &BeforeAfterDialog::previewChanged);
            QSignalSpy values(s, &QSlider::valueChanged);
            const QImage atOpening = d->Canvas2->picture();
            // Pressing on the thumb itself starts a drag. A press on the groove would be handled
            // as a page step or a jump instead.
            QPoint at = handleCentre(s);
            QTest::mousePress(s, Qt::LeftButton, {}, at);
            QVERIFY(s->isSliderDown());
            for (int move = 0; move < 8; ++move) {
                at += QPoint(5, 0);
                QTest::mouseMove(s, at);
                if (live) {
                    // Counts are compared, not fixed, because a 5 pixel move may pass no new value
                    // on one slider and one on another. What must hold is one preview per value
                    // change.
                    QCOMPARE(previews.size(), values.size());
                    QVERIFY(samePixels(d->Canvas2->picture(), withEffect(picture, c, valuesOf(d, c))));
                } else {
                    QCOMPARE(previews.size(), 0);
                    // The same cache key shows that the right picture was not even replaced by an
                    // equal one.
                    QCOMPARE(d->Canvas2->picture().cacheKey(), atOpening.cacheKey());
                }
            }
            // Makes sure the thumb really travelled. If the moves had been lost, the checks in the
            // loop would still have passed.
            QVERIFY(s->sliderPosition() > c.sliders[index].start + 1);
            QTest::mouseRelease(s, Qt::LeftButton, {}, at);
            // For a slider that is not live, the value catches up with the thumb position at this
            // point.
            QCOMPARE(s->value(), s->sliderPosition());
            if (live)
                QVERIFY(values.size() > 1); // the drag passed several values
            else
                QCOMPARE(values.size(), 1);
            // Covers the release too: it may not add a preview without a new value.
            QCOMPARE(previews.size(), values.size());
            QVERIFY(samePixels(d->Canvas2->picture(), withEffect(picture, c, valuesOf(d, c))));
            press(d, "btnCancel");
        }));
    }

    // One step of a slider is one new preview; a slider moved away and back
    // gives the picture it gave before.
    void stepsAndBack()
    {
        QFETCH(QString, dialog);
        QFETCH(int, index);
        const DialogCase& c = dialogCase(dialog);
        const QImage picture = photo(100, 80);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            QSlider* s = slider(d, QString::fromLatin1(c.sliders[index].name));
            const QImage atOpening = d->Canvas2->picture();
            QSignalSpy previews(d, &BeforeAfterDialog::previewChanged);
            QTest::keyClick(s, Qt::Key_Right);
            // Exactly one: a second preview for the same step would be wasted work on the effect.
            QCOMPARE(previews.size(), 1);
            QTest::keyClick(s, Qt::Key_PageUp);
            QCOMPARE(previews.size(), 2);
            QTest::keyClick(s, Qt::Key_End);
            // Shows that the slider had an effect, so that the return to the opening picture below
            // proves something.
            QVERIFY(!samePixels(d->Canvas2->picture(), atOpening));
            stepTo(s, c.sliders[index].start);
            // Compares pixels, not cache keys, since the returning preview may be a newly made
            // image. Equality also means that earlier previews leave no trace in later ones.
            QVERIFY(samePixels(d->Canvas2->picture(), atOpening));
            press(d, "btnCancel");
        }));
    }
    // Uses the same rows, one per slider. Qt Test finds the data by the function name plus
    // "_data".
    void stepsAndBack_data() { dragging_data(); }

    // A failing effect (out of memory in the kit) stays inside the dialog:
    // logged, no message, the last preview stays, and the next change previews.
    void failedPreviewKeepsTheLastOne()
    {
        FailingPreview d;
        // show() does not block, so the test can work on the dialog directly and without the menu.
        d.show();
        const QImage picture = photo(60, 40);
        d.SetPicture(picture);
        const QImage before = d.Canvas2->picture();
        // The first preview has to succeed, or there would be nothing to keep after the failure.
        QVERIFY(!before.isNull());
        d.failing = true;
        // Has to be set before the key press that causes the message. It also makes the log line
        // compulsory: Qt Test fails the function if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, "preview failed: Out of memory");
        QTest::keyClick(d.level, Qt::Key_Right);
        // The slider is now at 51, while the canvas still holds the very image made at 50.
        QCOMPARE(d.Canvas2->picture().cacheKey(), before.cacheKey());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(d.isVisible());
        d.failing = false;
        // The failed step moved the slider as well, so this one goes from 51 to 52, the gain
        // expected below.
        QTest::keyClick(d.level, Qt::Key_Right);
        QVERIFY(samePixels(d.Canvas2->picture(),
                           RawBitmapConverter::ToPicture(KitEffects::gainBias(*RawBitmapConverter::FromPicture(picture),
                                                                              52, 50))));
    }
};

// The .moc include that follows supplies the meta-object code for PreviewTest, which is defined in
// this source file and not in a header.
ZELVIN_TEST_MAIN(PreviewTest)
#include "tst_preview.moc"

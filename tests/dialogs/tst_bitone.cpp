// The bitone threshold dialog, driven through its menu item: the form and its
// two sets of controls, the 300-wide copy, the black-and-white preview against
// the command, and what each way out hands back.
#include "modaltest.h"

#include "dialogs/winbitonethreshold.h"
#include "platform/magick/magickroute.h"
#include "platform/magick/magickeffects.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <Magick++.h>

using namespace DialogsTest;

namespace {

const QString kItem = QStringLiteral("ImageBitone");

// False means that no bitone dialog came up. The act runs while trigger() is still waiting on the
// modal dialog, so it has to close the dialog itself when its checks pass; openAs cancels it only
// after a failed one. A QVERIFY or QCOMPARE that fails inside the act leaves just the lambda, and
// the test function then goes on after the call.
bool openBitone(winImageViewer* w, const std::function<void(winBitoneThreshold*)>& act)
{
    return openAs<winBitoneThreshold>(w, kItem, act);
}

// The defaults equal the start values that form() checks on the sliders, so Settings{} describes
// an untouched dialog. settingsOf fills the members by position; keep the order in step with it.
struct Settings {
    bool adaptive = false;
    int level = 50, offset = 20, width = 5, height = 5;
};

// Reads the five controls whether enabled or not, so the set that is switched off still
// contributes its last values.
Settings settingsOf(winBitoneThreshold* d)
{
    return {d->ckbAdaptiveThreshhold->isChecked(), d->sldThreshold->value(), d->sldAdaptiveThreshod->value(),
            d->sldNaborhoodWidth->value(), d->sldNaborhoodHeight->value()};
}

// The expected picture: runs the effect directly on the given picture, without the dialog. Tests
// pass it either the dialog's reduced copy, to check a preview, or the full picture, to check what
// OK made.
QImage bitone(const QImage& picture, const Settings& s)
{
    return throughMagick(picture, [&](Magick::Image& image) {
        MagickEffects::bitone(image, s.adaptive, s.level, s.offset, s.width, s.height);
    });
}

// A grey ramp from `from` to `to` across its width.
QImage ramp(int width, int height, int from, int to)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int x = 0; x < width; ++x) {
        // Multiplying before dividing keeps the integer steps even and makes the last column
        // exactly `to`. For 300 columns from 0 to 100, column 150 gives 15000 / 299 = 50. The
        // width must be at least 2, or this divides by zero.
        const int g = from + (to - from) * x / (width - 1);
        for (int y = 0; y < height; ++y)
            picture.setPixel(x, y, qRgb(g, g, g));
    }
    return picture;
}

// The share of pixels darker than mid-grey, from 0 to 1. The picture must not be empty, since the
// result would then be 0 / 0.
double blackShare(const QImage& picture)
{
    qint64 black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            black += qGray(picture.pixel(x, y)) < 128;
    // Widening the first factor makes the product a double too, so a large picture can't overflow
    // int.
    return double(black) / (double(picture.width()) * picture.height());
}

// The controls that the checkbox switches on and off together. The checkbox itself is left out, as
// it has to stay usable in both states.
QList<QWidget*> adaptiveSet(winBitoneThreshold* d)
{
    return {d->sldAdaptiveThreshod, d->txtAdaptiveThreshod, d->sldNaborhoodWidth, d->txtAdaptiveThreshodWidth,
            d->sldNaborhoodHeight, d->txtAdaptiveThreshodHeight};
}

// The five properties the dialog hands back, as one list so that a single QCOMPARE covers them.
// Height comes before width here, the reverse of Settings. BitoneBasic is expected to be 0 with
// the box unticked and 1 with it ticked, as answers() shows.
QList<double> answer(const winImageViewer& w)
{
    return {double(w.BitoneBasic), double(w.Threshhold), double(w.AdaptiveThreshold),
            double(w.AdaptiveThresholdHeight), double(w.AdaptiveThresholdWidth)};
}

} // namespace

// Qt Test runs each private slot as a test, except init and the slots ending in _data; those
// supply the rows for the test of the same name.
class BitoneTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, and again before each of its data rows.
    void init() { TestSupport::resetUi(); }

    void form()
    {
        winImageViewer* w = TestSupport::windowWith(photo(60, 40));
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Bitone Threshold"));
            QCOMPARE(d->size(), QSize(941, 453));
            // Equal minimum and maximum sizes mean that the user can't resize the window.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            // Compares centres with the window frame included, on the part of the screen that the
            // desktop leaves free. Two pixels of slack absorb rounding and uneven frames.
            const QPoint off = d->frameGeometry().center() - w->screen()->availableGeometry().center();
            QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2, qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));

            // inWindow maps to window coordinates, so these rectangles hold whatever group box or
            // window a control is parented to.
            QCOMPARE(inWindow(d->previewCanvas), QRect(71, 20, 300, 300));
            QCOMPARE(inWindow(d->btnCancel), QRect(798, 404, 60, 29));
            QCOMPARE(inWindow(d->btnOK), QRect(870, 404, 60, 29));
            QCOMPARE(d->gpbBasic->title(), QStringLiteral("Basic Threshhold"));
            QCOMPARE(inWindow(d->gpbBasic), QRect(20, 337, 498, 96));
            QCOMPARE(d->gpbAdaptive->title(), QStringLiteral("Adaptive Threshhold"));
            QCOMPARE(inWindow(d->gpbAdaptive), QRect(410, 20, 511, 314));
            QCOMPARE(d->ckbAdaptiveThreshhold->text(), QStringLiteral("Adaptive Threshhold"));
            QCOMPARE(inWindow(d->ckbAdaptiveThreshhold).topLeft(), QPoint(465, 56));
            QVERIFY(d->ckbAdaptiveThreshhold->focusPolicy() & Qt::TabFocus);
            QVERIFY(d->gpbAdaptive->isAncestorOf(d->ckbAdaptiveThreshhold));

            // One row for each slider with its read-only field. The group is the slider's frame;
            // the first row's field is not inside that frame, which is checked separately after
            // the loop.
            const struct {
                QSlider* slider;
                QLineEdit* field;
                QGroupBox* group;
                QRect sliderRect, fieldRect;
                int minimum, maximum, start;
            } rows[] = {
                {d->sldThreshold, d->txtThreshold, d->gpbBasic, {28, 387, 385, 30}, {425, 387, 80, 22}, 0, 255, 50},
                {d->sldAdaptiveThreshod, d->txtAdaptiveThreshod, d->gpbAdaptive, {432, 127, 385, 30},
                 {829, 127, 80, 22}, 0, 255, 20},
                {d->sldNaborhoodWidth, d->txtAdaptiveThreshodWidth, d->gpbAdaptive, {432, 209, 385, 30},
                 {829, 209, 80, 22}, 3, 50, 5},
                {d->sldNaborhoodHeight, d->txtAdaptiveThreshodHeight, d->gpbAdaptive, {432, 285, 385, 31},
                 {829, 285, 80, 23}, 3, 50, 5},
            };
            for (const auto& r : rows) {
                QCOMPARE(inWindow(r.slider), r.sliderRect);
                QVERIFY(r.group->isAncestorOf(r.slider));
                QCOMPARE(r.slider->minimum(), r.minimum);
                QCOMPARE(r.slider->maximum(), r.maximum);
                QCOMPARE(r.slider->value(), r.start);
                QCOMPARE(r.slider->singleStep(), 1);
                QCOMPARE(r.slider->pageStep(), 20);
                QVERIFY(r.slider->hasTracking());
                QCOMPARE(r.slider->tickPosition(), QSlider::TicksBelow);
                // Tab passes the sliders by, while the checkbox above must accept it. The tests
                // can still send keys to a slider directly.
                QVERIFY(!(r.slider->focusPolicy() & Qt::TabFocus));
                QCOMPARE(inWindow(r.field), r.fieldRect);
                QCOMPARE(r.field->text(), QString::number(r.start));
                QVERIFY(r.field->isReadOnly());
                // The alignment also carries a vertical flag, which the mask removes before the
                // comparison.
                QCOMPARE(r.field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            }
            // The basic field lies in the basic frame but on the window.
            QCOMPARE(d->txtThreshold->parentWidget(), static_cast<QWidget*>(d));

            const std::tuple<const char*, const char*, QRect> labels[] = {
                {"lblSliderHigh", "255", {386, 362, 27, 20}},
                {"lblSliderLow", "0", {28, 362, 21, 20}},
                {"lblAdaptiveThreshodHigh", "255", {790, 105, 27, 20}},
                {"lblAdaptiveThreshodLow", "0", {432, 105, 21, 20}},
                {"lblNaborhoodWidthHigh", "50", {790, 184, 27, 20}},
                {"lblNaborhoodWidthLow", "3", {432, 184, 21, 20}},
                {"lblNaborhoodHeightHigh", "50", {790, 260, 27, 21}},
                {"lblNaborhoodHeightLow", "3", {432, 260, 21, 21}},
                {"lblNaborhoodHeight", "Naborhood Height", {472, 261, 300, 20}},
                {"lblNaborhoodWidth", "Neighborhood Width", {472, 184, 300, 20}},
                {"lbAdaptiveThreshod", "Adaptive Threshod", {472, 105, 300, 20}},
            };
            for (const auto& [name, text, rect] : labels) {
                auto* l = d->findChild<QLabel*>(QString::fromLatin1(name));
                // Stops here with the label's name if it is missing, before the pointer is used.
                QVERIFY2(l, name);
                QCOMPARE(l->text(), QString::fromLatin1(text));
                QCOMPARE(inWindow(l), rect);
                QVERIFY(l->font().bold());
            }

            // Start state: the basic set.
            QVERIFY(!d->ckbAdaptiveThreshhold->isChecked());
            QVERIFY(d->sldThreshold->isEnabled());
            QVERIFY(d->txtThreshold->isEnabled());
            for (QWidget* c : adaptiveSet(d))
                QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
            // A disabled field looks disabled: greyed, not the enabled black on white.
            const QImage enabled = d->txtThreshold->grab().toImage();
            const QImage disabled = d->txtAdaptiveThreshod->grab().toImage();
            // Five pixels from the left edge at half height lies beside the centred digits, so the
            // sample is background and not text.
            QCOMPARE(enabled.pixelColor(5, enabled.height() / 2), QColor(Qt::white));
            QVERIFY(disabled.pixelColor(5, disabled.height() / 2) != QColor(Qt::white));
            pressButton(d, "btnCancel");
        }));
    }

    // Each side is multiplied by 300 / width and cut down to a whole number, then held within the
    // limits. For 7 x 5 the height is 5 * 42.857 = 214.28, so 214.
    void copy_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("copy");
        QTest::newRow("600 x 400") << QSize(600, 400) << QSize(300, 200);
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(300, 225);
        QTest::newRow("100 x 50 enlarged") << QSize(100, 50) << QSize(300, 150);
        QTest::newRow("7 x 5") << QSize(7, 5) << QSize(300, 214);
        QTest::newRow("1 x 1") << QSize(1, 1) << QSize(300, 300);
        // The factor is about 1.0676, and 100 times that is 106.76, expected as 106. A width of
        // 299 fits a product that lands just short of 300 in floating point and is then cut.
        QTest::newRow("281 wide") << QSize(281, 100) << QSize(299, 106);
        // 1 * 0.3 would be cut to 0 rows, and an image with no rows is null.
        QTest::newRow("1000 x 1: at least one row") << QSize(1000, 1) << QSize(300, 1);
        // 20000 * 300 is 6,000,000 rows before the cap.
        QTest::newRow("1 x 20000: at most 32767 rows") << QSize(1, 20000) << QSize(300, 32767);
    }

    // The copy is 300 wide by the same factor, each side within 1 to 32767,
    // and the first preview is the basic threshold of it.
    void copy()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, copy);
        winImageViewer* w = TestSupport::windowWith(photo(picture.width(), picture.height()));
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            QCOMPARE(d->previewPict.size(), copy);
            QCOMPARE(d->previewCanvas->picture().size(), copy);
            // No control has been touched yet, so this checks the preview made at opening, and
            // with it that the form's start values were the ones used.
            QVERIFY(samePixels(d->processedPreview, bitone(d->previewPict, settingsOf(d))));
            pressButton(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
    }

    // Ticking switches to the adaptive set and its inverted result; the ends
    // show in the fields; unticking returns to the basic set and result. A
    // slider and its field change each other once per step, no more.
    void sets()
    {
        winImageViewer* w = TestSupport::windowWith(photo(600, 400));
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            // Kept for the end of the test, where unticking has to bring back the same pixels.
            const QImage basic = d->processedPreview;
            // Clicks near the left edge, on the box itself. The default is the centre of the
            // widget, which may lie beyond the part of a wide checkbox that reacts.
            QTest::mouseClick(d->ckbAdaptiveThreshhold, Qt::LeftButton, {}, QPoint(5, d->ckbAdaptiveThreshhold->height() / 2));
            QVERIFY(d->ckbAdaptiveThreshhold->isChecked());
            QVERIFY(!d->sldThreshold->isEnabled());
            QVERIFY(!d->txtThreshold->isEnabled());
            for (QWidget* c : adaptiveSet(d))
                QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
            QCOMPARE(d->txtAdaptiveThreshod->text(), QStringLiteral("20"));
            const QImage adaptive = d->processedPreview;
            QVERIFY(samePixels(adaptive, bitone(d->previewPict, settingsOf(d))));
            // Without this, a tick that left the basic preview in place could go unnoticed if the
            // expected picture happened to match it too.
            QVERIFY(!samePixels(adaptive, basic));

            // The spies start after the tick, so they count just the one key press. If the slider
            // and field kept setting each other, there would be more than one signal.
            QSignalSpy values(d->sldNaborhoodWidth, &QSlider::valueChanged);
            QSignalSpy texts(d->txtAdaptiveThreshodWidth, &QLineEdit::textChanged);
            QTest::keyClick(d->sldNaborhoodWidth, Qt::Key_Right);
            QCOMPARE(values.size(), 1);
            QCOMPARE(texts.size(), 1);
            QCOMPARE(d->txtAdaptiveThreshodWidth->text(), QStringLiteral("6"));
            QVERIFY(samePixels(d->processedPreview, bitone(d->previewPict, settingsOf(d))));

            // Home and End jump to the ends of the range: offset 0, width 50 and height 3. A 50 x
            // 3 neighbourhood still fits the 300 x 200 copy, so the preview goes on following.
            QTest::keyClick(d->sldAdaptiveThreshod, Qt::Key_Home);
            QTest::keyClick(d->sldNaborhoodWidth, Qt::Key_End);
            QTest::keyClick(d->sldNaborhoodHeight, Qt::Key_Home);
            QCOMPARE(d->txtAdaptiveThreshod->text(), QStringLiteral("0"));
            QCOMPARE(d->txtAdaptiveThreshodWidth->text(), QStringLiteral("50"));
            QCOMPARE(d->txtAdaptiveThreshodHeight->text(), QStringLiteral("3"));
            QVERIFY(samePixels(d->processedPreview, bitone(d->previewPict, settingsOf(d))));

            QTest::mouseClick(d->ckbAdaptiveThreshhold, Qt::LeftButton, {}, QPoint(5, d->ckbAdaptiveThreshhold->height() / 2));
            QVERIFY(!d->ckbAdaptiveThreshhold->isChecked());
            QVERIFY(d->sldThreshold->isEnabled());
            for (QWidget* c : adaptiveSet(d))
                QVERIFY(!c->isEnabled());
            // The basic slider was not moved while it was disabled, so the level is still 50 and
            // the first picture must return.
            QVERIFY(samePixels(d->processedPreview, basic));
            QCOMPARE(d->txtAdaptiveThreshodWidth->text(), QStringLiteral("50")); // keeps its last text
            QTest::keyClick(d->sldThreshold, Qt::Key_End);
            QCOMPARE(d->txtThreshold->text(), QStringLiteral("255"));
            pressButton(d, "btnCancel");
        }));
    }

    // The values of the set that a row leaves disabled must equal the form's start: offset 20 and
    // side 5 in a basic row, level 50 in an adaptive one. A disabled slider ignores keys, and
    // stepTo would loop forever waiting for it to reach another value.
    void previewIsTheCommand_data()
    {
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("offset");
        // Used for both the width and the height of the neighbourhood.
        QTest::addColumn<int>("side");
        QTest::newRow("basic at the start") << false << 50 << 20 << 5;
        QTest::newRow("basic at 90") << false << 90 << 20 << 5;
        QTest::newRow("adaptive at the start") << true << 50 << 20 << 5;
        QTest::newRow("adaptive 8, 12 x 12") << true << 50 << 8 << 12;
    }

    // For a picture exactly 300 wide the copy is the picture, and the preview
    // is what OK then makes of it, pixel for pixel. A grey ramp from 0 to 100
    // tells a normalised threshold from a plain one.
    void previewIsTheCommand()
    {
        QFETCH(bool, adaptive);
        QFETCH(int, level);
        QFETCH(int, offset);
        QFETCH(int, side);
        QImage picture = ramp(300, 40, 0, 100);
        // The remainder keeps the row inside the 40-high picture: column 7 is marked in row 7,
        // column 42 in row 2. Where the ramp is brighter than 10, the mark is a dark spot on it.
        for (int x = 0; x < 300; x += 7)
            picture.setPixel(x, x % 40, qRgb(10, 10, 10)); // marks for the adaptive threshold to find
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage previewed;
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            // Ticking has to come before the steps, because the adaptive sliders accept keys only
            // once they are enabled.
            if (adaptive)
                QTest::mouseClick(d->ckbAdaptiveThreshhold, Qt::LeftButton, {}, QPoint(5, d->ckbAdaptiveThreshhold->height() / 2));
            stepTo(d->sldThreshold, level);
            stepTo(d->sldAdaptiveThreshod, offset);
            stepTo(d->sldNaborhoodWidth, side);
            stepTo(d->sldNaborhoodHeight, side);
            // Grabbed from the canvas as drawn, before OK closes the dialog. The canvas is 300 x
            // 300 and the picture 300 x 40, so just the top-left part is compared.
            previewed = shown(d->previewCanvas, picture.size());
            pressButton(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        // After OK, mypict is the command's result and no longer the ramp that was passed in.
        QVERIFY(samePixels(previewed, w->mypict));
    }

    // A 0 to 255 ramp at 128 comes out about half black, previewed and applied.
    void rampHalfBlack()
    {
        // At 1200 columns the preview works on a copy a quarter as wide, so the two shares come
        // from pictures of different sizes. In the ramp, grey 128 starts at column 602, which is
        // close to half.
        winImageViewer* w = TestSupport::windowWith(ramp(1200, 50, 0, 255));
        double previewed = 0;
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            // From 50 this takes three page steps to 110 and then 18 single ones, each a change of
            // the slider.
            stepTo(d->sldThreshold, 128);
            previewed = blackShare(d->processedPreview);
            pressButton(d, "btnOK");
        }));
        const double applied = blackShare(w->mypict);
        // A range instead of an exact half, since scaling and the treatment of the level itself
        // can shift a few columns.
        QVERIFY2(previewed > 0.45 && previewed < 0.55, qPrintable(QString::number(previewed)));
        QVERIFY2(applied > 0.45 && applied < 0.55, qPrintable(QString::number(applied)));
    }

    // A neighbourhood larger than the copy fails in the library: the previous
    // preview stays, without a word, and a smaller one previews again.
    void neighbourhoodLargerThanTheCopy()
    {
        winImageViewer* w = TestSupport::windowWith(photo(1000, 20)); // a 300 x 6 copy
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            QCOMPARE(d->previewPict.size(), QSize(300, 6));
            QTest::mouseClick(d->ckbAdaptiveThreshhold, Qt::LeftButton, {}, QPoint(5, d->ckbAdaptiveThreshhold->height() / 2));
            // 50 wide by the starting 5 high still fits into 300 x 6, so this step previews
            // normally and gives the picture that has to survive the failure.
            QTest::keyClick(d->sldNaborhoodWidth, Qt::Key_End);
            const QImage before = d->processedPreview;
            QVERIFY(samePixels(before, bitone(d->previewPict, settingsOf(d))));
            // Created after the last good preview, so a count of 0 below belongs to the failing
            // step alone.
            QSignalSpy previews(d, &WidthPreviewDialog::previewChanged);
            // One key takes the height from 5 to 50, beyond the 6 rows of the copy.
            QTest::keyClick(d->sldNaborhoodHeight, Qt::Key_End);
            QCOMPARE(d->txtAdaptiveThreshodHeight->text(), QStringLiteral("50"));
            // An equal cache key means that the very same image was kept, not replaced by one that
            // looks alike.
            QCOMPARE(d->processedPreview.cacheKey(), before.cacheKey());
            QCOMPARE(previews.size(), 0);
            // The height goes first: at 3 rows it fits the copy again, so the width change that
            // follows can preview as well.
            QTest::keyClick(d->sldNaborhoodHeight, Qt::Key_Home);
            QTest::keyClick(d->sldNaborhoodWidth, Qt::Key_Home);
            QVERIFY(previews.size() >= 1);
            QVERIFY(samePixels(d->processedPreview, bitone(d->previewPict, settingsOf(d))));
            pressButton(d, "btnCancel");
        }));
        // The failure must not have shown the user a message.
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // The names are the ones leave() understands. It treats a name it doesn't know as the window's
    // close, so a misspelt row would quietly test that instead.
    void answers_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"OK", "Cancel", "Escape", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // OK at once writes the form's values; the second opening starts from the
    // form again, is ticked and moved, shrugs off Return and ends the row's
    // way: OK writes True and every slider, Threshhold included; the other
    // ways leave the five values and answer 0 although the earlier OK left 1.
    void answers()
    {
        QFETCH(QString, way);
        const QImage picture = photo(90, 60);
        winImageViewer* w = TestSupport::windowWith(picture);
        // This first OK sets the baseline: a result of 1, known properties and a changed picture,
        // which the second opening then has to replace or leave alone.
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) { pressButton(d, "btnOK"); }));
        QCOMPARE(w->ModalResult, 1);
        const QList<double> first{0, 50, 20, 5, 5};
        QCOMPARE(answer(*w), first);
        const QImage afterOk = w->mypict;
        QVERIFY(samePixels(afterOk, bitone(picture, Settings{})));

        // Filled in while the dialog is up and checked after it has closed. Both start false, so a
        // step that never ran counts as a failure.
        bool fromForm = false;
        bool stayedOnReturn = false;
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            const Settings s = settingsOf(d);
            fromForm = !s.adaptive && s.level == 50 && s.offset == 20 && s.width == 5 && s.height == 5
                && d->txtThreshold->text() == QLatin1String("50");
            // The basic slider has to move before the tick, which disables it. Afterwards stepTo
            // could no longer change its value and would not end.
            stepTo(d->sldThreshold, 77);
            QTest::mouseClick(d->ckbAdaptiveThreshhold, Qt::LeftButton, {}, QPoint(5, d->ckbAdaptiveThreshhold->height() / 2));
            // The adaptive sliders, in turn, can be moved only after the tick. From 20 to 255 this
            // is eleven page steps to 240 and then 15 single ones.
            stepTo(d->sldAdaptiveThreshod, 255);
            stepTo(d->sldNaborhoodWidth, 3);
            stepTo(d->sldNaborhoodHeight, 50);
            // Sent to the dialog itself, not to a button. Had Return accepted or closed the
            // dialog, it would be hidden by the next line.
            QTest::keyClick(d, Qt::Key_Return);
            stayedOnReturn = d->isVisible();
            leave(d, way);
        }));
        QVERIFY(fromForm);
        QVERIFY(stayedOnReturn);
        if (way == "OK") {
            QCOMPARE(w->ModalResult, 1);
            // In the order of answer(): ticked, level, offset, height 50, width 3. The level of 77
            // is handed back although its slider was disabled when OK was pressed.
            QCOMPARE(answer(*w), (QList<double>{1, 77, 255, 50, 3}));
        } else {
            // The first opening left 1 here, so 0 proves that the second one wrote its own result.
            QCOMPARE(w->ModalResult, 0);
            QCOMPARE(answer(*w), first);
            // The same cache key shows that the picture was not even rewritten with equal pixels.
            QCOMPARE(w->mypict.cacheKey(), afterOk.cacheKey());
        }
    }

    // Without a picture the canvas stays empty and OK answers the form's values.
    void noPicture()
    {
        winImageViewer* w = TestSupport::windowWith(photo(20, 20));
        // The window is built with a picture, which is then taken away before the dialog opens.
        w->mypict = QImage();
        QVERIFY(openBitone(w, [&](winBitoneThreshold* d) {
            QVERIFY(d->previewCanvas->picture().isNull());
            // The slider and its field must work without a picture: 50 + 1 gives 51, while the
            // preview stays null.
            QTest::keyClick(d->sldThreshold, Qt::Key_Right);
            QCOMPARE(d->txtThreshold->text(), QStringLiteral("51"));
            QVERIFY(d->processedPreview.isNull());
            pressButton(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        // OK hands back the moved value, so the answer doesn't depend on having had something to
        // preview.
        QCOMPARE(w->Threshhold, 51);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its .moc file included after the class, or its
// meta-object is missing at link time.
ZELVIN_TEST_MAIN(BitoneTest)
#include "tst_bitone.moc"

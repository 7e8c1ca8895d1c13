// The levels dialog driven as a user drives it: dragging on the histogram,
// typing into the level boxes (committed when a box loses the focus),
// choosing a channel, and what OK, Cancel and Escape hand back.
#include "dialogstest.h"

#include "dialogs/dialogframe.h"

#include "dialogs/histogramcontrol.h"
#include "dialogs/winhistogram.h"
#include "kit/nearestselection.h"
#include "kit/toneeffects.h"
#include "platform/cnumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace DialogsTest;

namespace {

// Middle of the row of input arrows in a histogram 366 high, y 300. On both rows a drag starts at
// x = level + 10.
constexpr int kInputRow = 366 - 66;
constexpr int kOutputRow = 366 - 18;

// Indexed by channel: 0 is red, 1 green, 2 blue.
struct Ranges {
    UInt8Range in[3];
    UInt8Range out[3];
};

// The same pair of ranges for all three channels, which is what a change made under RGB results
// in.
Ranges uniform(UInt8Range in, UInt8Range out)
{
    return {{in, in, in}, {out, out, out}};
}

// The full-size kit pass that OK must hand back for these ranges.
QImage levelled(const QImage& picture, const Ranges& r)
{
    // The accessors return pointers into the effect, so each range has to be written through them
    // before Apply() runs.
    LevelsEffectRaw levels;
    *levels.InRangeRed() = r.in[0];
    *levels.InRangeGreen() = r.in[1];
    *levels.InRangeBlue() = r.in[2];
    *levels.OutRangeRed() = r.out[0];
    *levels.OutRangeGreen() = r.out[1];
    *levels.OutRangeBlue() = r.out[2];
    return RawBitmapConverter::ToPicture(levels.Apply(*RawBitmapConverter::FromPicture(picture)), false);
}

// Object names are matched by exact case, so "tbOutPutFrom" needs its capital P while "tbOutputTo"
// has none.
QLineEdit* box(winHistogram* d, const char* name)
{
    return d->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// The focus leaves the box for the next control, as Tab does.
void leave(QLineEdit* box)
{
    // The event is delivered directly and handled before sendEvent() returns, so the level is
    // committed when leave() ends. The real focus does not move, and no other box receives a focus
    // event.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Replaces the box's text as pasting over it would (bypasses its validator).
void enter(QLineEdit* box, const QString& text)
{
    // Text such as "-5" or "abc" can reach a box this way even if typing would refuse it. Setting
    // the text alone commits nothing; leaving the box does.
    box->setText(text);
    leave(box);
}

// Rows 0 to 3 are RGB, Red, Green and Blue. Each key moves one row, so the rows in between are
// chosen on the way: going from Green to RGB passes Red. The row must exist, or the loop would not
// end.
void choose(winHistogram* d, int row)
{
    QComboBox* popup = d->PopupMenu1;
    while (popup->currentIndex() != row)
        QTest::keyClick(popup, popup->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
}

// Points are in the histogram's own coordinates. The start has to hit an arrow, and the travel in
// x is then the change in level, so going from 10 to 40 raises a minimum of 0 to 30.
void drag(winHistogram* d, QPoint from, QPoint to)
{
    QTest::mousePress(d->histo, Qt::LeftButton, {}, from);
    QTest::mouseMove(d->histo, to);
    QTest::mouseRelease(d->histo, Qt::LeftButton, {}, to);
}

// Always in the order input From, input To, output From, output To.
QStringList texts(winHistogram* d)
{
    return {box(d, "tbInputFrom")->text(), box(d, "tbInputTo")->text(), box(d, "tbOutPutFrom")->text(),
            box(d, "tbOutputTo")->text()};
}

bool open(winImageViewer* w, const std::function<void(winHistogram*)>& act)
{
    return openAs<winHistogram>(w, "ImageHistogram", act);
}

} // namespace

// Each test acts on the open dialog inside a lambda, which ends it by OK, Cancel or Escape, and
// then compares the window's picture with one computed by levelled(). Dragging and typing both
// change the ranges that the histogram control holds; the boxes show those of the chosen channel.
// OK hands back the last previewed result, so whether a change was previewed decides whether it
// reaches the picture.
class LevelsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    void opening()
    {
        winImageViewer* w = TestSupport::windowWith(photo(40, 30));
        QVERIFY(open(w, [&](winHistogram* d) {
            QCOMPARE(d->windowTitle(), w->WindowTitles + QStringLiteral(" - Histogram"));
            QCOMPARE(d->size(), QSize(698, 451));
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QCOMPARE(texts(d), (QStringList{"0", "255", "0", "255"}));
            QCOMPARE(d->PopupMenu1->currentText(), QStringLiteral("RGB"));
            // Both on: the box shows the state the control works in.
            QVERIFY(d->chkLiveUpdate->isChecked());
            QVERIFY(d->histo->LivePreview);
            QVERIFY(samePixels(d->displayed(), w->mypict));
            // Nothing is handed back while the dialog is open; the result appears with OK, even if
            // no level was changed.
            QVERIFY(w->HistoResult.isNull());
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 1);
        QVERIFY(samePixels(w->HistoResult, w->mypict));
        // A second use starts without the first one's result.
        QVERIFY(open(w, [&](winHistogram* d) {
            QVERIFY(w->HistoResult.isNull());
            // Calls the slot behind the button directly, which ends the dialog without a simulated
            // click.
            d->btnCancel_Pressed();
        }));
    }

    // The display copy is limited to 366 pixels a side, keeps the proportions and is never
    // enlarged. Fractions are dropped: 366 x 366 / 367 gives 365, and 480 x 366 / 640 = 274.5
    // gives 274. The thin picture would come out at less than one pixel high and is held at 1.
    void displayCopy_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("display");
        QTest::newRow("fits") << QSize(300, 200) << QSize(300, 200);
        QTest::newRow("square") << QSize(366, 366) << QSize(366, 366);
        QTest::newRow("one wider") << QSize(367, 366) << QSize(366, 365);
        QTest::newRow("640 x 480") << QSize(640, 480) << QSize(366, 274);
        QTest::newRow("thin") << QSize(2000, 1) << QSize(366, 1);
    }

    // The canvas shows the fitted full-size result: nearest pixels of it.
    void displayCopy()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, display);
        winImageViewer* w = TestSupport::windowWith(photo(picture.width(), picture.height()));
        const QImage original = w->mypict;
        QVERIFY(open(w, [&](winHistogram* d) {
            drag(d, QPoint(10, kOutputRow), QPoint(40, kOutputRow));
            QCOMPARE(d->displayed().size(), display);
            // The expectation levels the whole picture first and only then picks the pixels for
            // the display size.
            const QImage full = levelled(original, uniform({0, 255}, {30, 255}));
            const QImage fitted = RawBitmapConverter::ToPicture(
                SelectNearest(*RawBitmapConverter::FromPicture(full), display.width(), display.height()), false);
            QVERIFY(samePixels(d->displayed(), fitted));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // OK returns the picture at its own size, not the reduced copy on the canvas.
        QVERIFY(samePixels(w->mypict, levelled(original, uniform({0, 255}, {30, 255}))));
    }

    // RGB: the input maximum dragged to 200 holds for all three channels.
    void rgbDragSetsAllChannels()
    {
        winImageViewer* w = TestSupport::windowWith(photo(50, 40));
        const QImage original = w->mypict;
        QVERIFY(open(w, [&](winHistogram* d) {
            // 265 to 210 is 55 levels down, from 255 to 200; the 30 pixels of y travel have no
            // effect.
            drag(d, QPoint(265, kInputRow), QPoint(210, kInputRow + 30));
            QCOMPARE(texts(d), (QStringList{"0", "200", "0", "255"}));
            // Visits each channel in turn, as under RGB the boxes alone could not show that all
            // three were set.
            for (int row : {1, 2, 3}) {
                choose(d, row);
                QCOMPARE(texts(d), (QStringList{"0", "200", "0", "255"}));
            }
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QVERIFY(samePixels(w->mypict, levelled(original, uniform({0, 200}, {0, 255}))));
    }

    // Red: only red's output minimum moves, and red's ranges outlive a visit to Green.
    void singleChannels()
    {
        winImageViewer* w = TestSupport::windowWith(photo(50, 40));
        const QImage original = w->mypict;
        QVERIFY(open(w, [&](winHistogram* d) {
            choose(d, 1);
            // 40 pixels to the right raise red's output minimum from 0 to 40.
            drag(d, QPoint(10, kOutputRow), QPoint(50, kOutputRow));
            QCOMPARE(texts(d), (QStringList{"0", "255", "40", "255"}));
            // A typed level goes to the channel chosen at that moment, so both boxes are filled in
            // before leaving Red.
            enter(box(d, "tbInputFrom"), "20");
            enter(box(d, "tbInputTo"), "200");
            choose(d, 2);
            QCOMPARE(texts(d), (QStringList{"0", "255", "0", "255"}));
            choose(d, 3);
            QCOMPARE(texts(d), (QStringList{"0", "255", "0", "255"}));
            choose(d, 1);
            QCOMPARE(texts(d), (QStringList{"20", "200", "40", "255"}));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // Green and blue keep the full range; index 0 is red.
        Ranges r = uniform({0, 255}, {0, 255});
        r.in[0] = {20, 200};
        r.out[0] = {40, 255};
        QVERIFY(samePixels(w->mypict, levelled(original, r)));
    }

    // Choosing RGB copies red over green and blue: a Green change is lost.
    void greenChangeLostAfterRgb()
    {
        winImageViewer* w = TestSupport::windowWith(photo(30, 20));
        const QImage original = w->mypict;
        QVERIFY(open(w, [&](winHistogram* d) {
            choose(d, 2);
            enter(box(d, "tbOutputTo"), "100");
            QCOMPARE(texts(d), (QStringList{"0", "255", "0", "100"}));
            choose(d, 0);
            // Red was never changed, so its full ranges are what the boxes show and what green
            // receives.
            QCOMPARE(texts(d), (QStringList{"0", "255", "0", "255"}));
            choose(d, 2);
            QCOMPARE(texts(d), (QStringList{"0", "255", "0", "255"}));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // With every range back at 0 to 255 the levels change nothing, and OK returns the original
        // pixels.
        QVERIFY(samePixels(w->mypict, original));
    }

    // The number at the start of the text counts, with its fraction dropped and limited to 0 to
    // 255; text without a number counts as 0. A From level also stops at To, and a To level at
    // From. The box is rewritten only if its number differs from the current level: "012" stays as
    // typed at 12, but "300" at 255 becomes "255".
    void levelBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before"); // the box's level first, committed
        QTest::addColumn<QString>("partnerBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("inputBoxes"); // From, To afterwards
        QTest::newRow("300") << "tbInputTo" << "255" << "0" << "300" << QStringList{"0", "255"};
        QTest::newRow("255.5") << "tbInputTo" << "200" << "0" << "255.5" << QStringList{"0", "255"};
        QTest::newRow("1e3") << "tbInputTo" << "200" << "0" << "1e3" << QStringList{"0", "255"};
        QTest::newRow("300 digits") << "tbInputTo" << "200" << "0" << QString(300, u'9') << QStringList{"0", "255"};
        QTest::newRow("-5 in To") << "tbInputTo" << "255" << "0" << "-5" << QStringList{"0", "0"};
        QTest::newRow("abc in To") << "tbInputTo" << "255" << "0" << "abc" << QStringList{"0", "0"};
        QTest::newRow("From above To") << "tbInputFrom" << "0" << "100" << "200" << QStringList{"100", "100"};
        QTest::newRow("To below From") << "tbInputTo" << "255" << "100" << "50" << QStringList{"100", "100"};
        QTest::newRow("12.7") << "tbInputTo" << "255" << "0" << "12.7" << QStringList{"0", "12"};
        QTest::newRow("012 at 12") << "tbInputTo" << "12" << "0" << "012" << QStringList{"0", "012"};
        QTest::newRow("12.0 at 12") << "tbInputTo" << "12" << "0" << "12.0" << QStringList{"0", "12.0"};
        QTest::newRow("equal") << "tbInputTo" << "255" << "128" << "128" << QStringList{"128", "128"};
        QTest::newRow("negative From") << "tbInputFrom" << "10" << "255" << "-5" << QStringList{"0", "255"};
        QTest::newRow("emptied From at 10") << "tbInputFrom" << "10" << "255" << "" << QStringList{"0", "255"};
        // An empty box counts as 0, which is already the level, so it stays empty; at 10, in the
        // row above, it is filled with "0".
        QTest::newRow("emptied From at 0") << "tbInputFrom" << "0" << "255" << "" << QStringList{"", "255"};
    }

    // What a box shows after the focus leaves it, and the level it sets.
    void levelBox()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, partnerBefore);
        QFETCH(QString, text);
        QFETCH(QStringList, inputBoxes);
        winImageViewer* w = TestSupport::windowWith(photo(20, 10));
        QVERIFY(open(w, [&](winHistogram* d) {
            QLineEdit* b = box(d, qPrintable(name));
            QLineEdit* partner = box(d, name == "tbInputTo" ? "tbInputFrom" : "tbInputTo");
            const bool isFrom = name == "tbInputFrom";
            // Set the start levels, the To box first when it must make room.
            if (isFrom) {
                enter(partner, partnerBefore);
                enter(b, before);
            } else {
                // To is set while From is still 0, so any value fits. Setting From first could let
                // it stop the To level that the row asks for.
                enter(b, before);
                enter(partner, partnerBefore);
            }
            enter(b, text);
            QCOMPARE((QStringList{box(d, "tbInputFrom")->text(), box(d, "tbInputTo")->text()}), inputBoxes);
            const std::shared_ptr<UInt8Range> range = d->histo->InputRange();
            // The level is read from the control, not from the box. leadingValue() is needed for
            // the texts left as typed, where "012" stands for 12 and an empty box for 0.
            QCOMPARE(int(range->Minimum), int(cnum::leadingValue(inputBoxes[0])));
            QCOMPARE(int(range->Maximum), int(cnum::leadingValue(inputBoxes[1])));
            d->btnCancel_Pressed();
        }));
    }

    // The From boxes take up to three digits and nothing else.
    void fromBoxTakesDigitsOnly()
    {
        winImageViewer* w = TestSupport::windowWith(photo(20, 10));
        QVERIFY(open(w, [&](winHistogram* d) {
            QLineEdit* from = box(d, "tbOutPutFrom");
            // With the old text selected, the first accepted key replaces it instead of adding to
            // it.
            from->selectAll();
            QTest::keyClicks(from, "-5x1234");
            // The minus sign and the x are refused, then 5, 1 and 2 fill the three places, so 3
            // and 4 no longer fit.
            QCOMPARE(from->text(), QStringLiteral("512"));
            leave(from);
            // 512 is cut to 255, which the output maximum of 255 still allows.
            QCOMPARE(texts(d), (QStringList{"0", "255", "255", "255"}));
            d->btnCancel_Pressed();
        }));
    }

    // Passing through the boxes without typing raises nothing and previews nothing.
    void tabbingChangesNothing()
    {
        winImageViewer* w = TestSupport::windowWith(photo(20, 10));
        QVERIFY(open(w, [&](winHistogram* d) {
            // The spies count from here on, so the events raised while the dialog opened are left
            // out.
            QSignalSpy in(d->histo, &HistogramControl::InputRangeChanged);
            QSignalSpy out(d->histo, &HistogramControl::OutputRangeChanged);
            QSignalSpy preview(d->histo, &HistogramControl::UpdatePreview);
            for (const char* name : {"tbInputTo", "tbInputFrom", "tbOutputTo", "tbOutPutFrom"})
                leave(box(d, name));
            // Counts cannot be negative, so a sum of 0 means that none of the three signals was
            // raised.
            QCOMPARE(in.count() + out.count() + preview.count(), 0);
            d->btnCancel_Pressed();
        }));
    }

    // Live update off: a typed level is not previewed, so OK does not hand it back.
    void typedLevelWithoutPreviewIsNotApplied()
    {
        winImageViewer* w = TestSupport::windowWith(photo(30, 20));
        const QImage original = w->mypict;
        QVERIFY(open(w, [&](winHistogram* d) {
            // Live update is still on here, so this change is previewed and becomes the result
            // that OK later returns.
            drag(d, QPoint(10, kOutputRow), QPoint(30, kOutputRow));
            const QImage shownBefore = d->displayed();
            QTest::mouseClick(d->chkLiveUpdate, Qt::LeftButton);
            QVERIFY(!d->histo->LivePreview);
            enter(box(d, "tbInputTo"), "100");
            // The typed level is accepted and shown as 100 although the canvas keeps the earlier
            // preview.
            QCOMPARE(texts(d), (QStringList{"0", "100", "20", "255"}));
            QVERIFY(samePixels(d->displayed(), shownBefore));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // Output 20 to 255 from the drag, but the full input range: the typed 100 had no preview.
        QVERIFY(samePixels(w->mypict, levelled(original, uniform({0, 255}, {20, 255}))));
    }

    // Live update off: a drag previews once, at its release.
    void dragPreviewsAtReleaseWhenNotLive()
    {
        winImageViewer* w = TestSupport::windowWith(photo(30, 20));
        const QImage original = w->mypict;
        QVERIFY(open(w, [&](winHistogram* d) {
            QTest::mouseClick(d->chkLiveUpdate, Qt::LeftButton);
            // Press, move and release are sent one by one, because drag() leaves no place to look
            // at the canvas before the release.
            QTest::mousePress(d->histo, Qt::LeftButton, {}, QPoint(265, kInputRow));
            QTest::mouseMove(d->histo, QPoint(215, kInputRow));
            QVERIFY(samePixels(d->displayed(), original));
            QTest::mouseRelease(d->histo, Qt::LeftButton, {}, QPoint(215, kInputRow));
            QVERIFY(!samePixels(d->displayed(), original));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // 50 pixels to the left take the input maximum from 255 to 205.
        QVERIFY(samePixels(w->mypict, levelled(original, uniform({0, 205}, {0, 255}))));
    }

    void cancelKeepsPicture_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelKeepsPicture()
    {
        QFETCH(bool, escape);
        winImageViewer* w = TestSupport::windowWith(photo(30, 20));
        const QImage original = w->mypict;
        // Starting from 1 makes the final 0 meaningful: it has to be written by this dialog, not
        // left from before.
        w->ModalResult = 1; // an earlier OK
        QVERIFY(open(w, [&](winHistogram* d) {
            // Takes the input maximum to 90 with live update on, so a changed preview exists that
            // must not reach the picture.
            drag(d, QPoint(265, kInputRow), QPoint(100, kInputRow));
            // Return goes to the channel list, which has to keep it from ending the dialog as OK
            // would.
            QTest::keyClick(d->PopupMenu1, Qt::Key_Return); // presses no button
            QVERIFY(d->isVisible());
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 0);
        QVERIFY(samePixels(w->mypict, original));
    }
};

// As the Q_OBJECT class is defined in this .cpp file, its generated code is included after this
// line.
ZELVIN_TEST_MAIN(LevelsDialogTest)
#include "tst_levels.moc"

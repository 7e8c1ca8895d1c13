// The posterize, auto white balance and coloured pencil dialogs, driven
// through their menu items: start values, read-outs and what OK, Cancel and
// Escape leave in the main window.
#include "dialogstest.h"

#include "dialogs/dialogframe.h"

#include "dialogs/winawb.h"
#include "dialogs/wincolorpencil.h"
#include "dialogs/winposterize.h"
#include "platform/cnumber.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace DialogsTest;

namespace {

// Sends a real press and release to the middle of the button, so handlers tied to mouse events run
// too, unlike with QPushButton::click().
void press(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Restores the default locale when a test that changed it ends.
struct DefaultLocale {
    // QLocale::setDefault() affects only QLocale objects constructed by default afterwards, so the
    // guard has to be created before the dialog opens.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Goes back to the C locale, not to the one that was set before. As a destructor it also runs
    // when a failed check returns early from the test.
    ~DefaultLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// The slots share no members. Each makes its own main window, and the values a dialog keeps from
// one opening to the next are read from and written to that window.
class ColourDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    // ---- posterize ----

    void posterizeForm()
    {
        // The form's own values, before any opening.
        winPosterize* d = winPosterize::instance();
        // Nothing has been opened yet, so these values come from the form itself and not from a
        // window's PosterizeLevel.
        QCOMPARE(d->sldLevels->value(), 128);
        QCOMPARE(d->txtLevels->text(), QStringLiteral("128"));
        QVERIFY(d->txtLevels->isReadOnly());
        QCOMPARE(d->size(), QSize(662, 151));
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // No opening took place that could end this form, so the test deletes it itself.
        delete d;
    }

    void posterizeOpensAtLastAcceptedLevel()
    {
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        QVERIFY(openAs<winPosterize>(w, "ColorPosterize", [&](winPosterize* d) {
            QCOMPARE(d->windowTitle(), w->WindowTitles + QStringLiteral(" - Posterize"));
            QCOMPARE(d->sldLevels->value(), 128);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("128"));
            // Home and End give the ends of the range, 2 and 256, and show that the read-out
            // follows the keyboard.
            QTest::keyClick(d->sldLevels, Qt::Key_Home);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("2"));
            QTest::keyClick(d->sldLevels, Qt::Key_End);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("256"));
            stepTo(d->sldLevels, 5);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("5"));
            press(d->btnOK);
        }));
        QCOMPARE(w->PosterizeLevel, 5);
        QCOMPARE(w->ModalResult, 1);
        // The second opening starts from the window's PosterizeLevel of 5. Level 77 is then set
        // and cancelled, so a Cancel that stored the slider would leave 77.
        QVERIFY(openAs<winPosterize>(w, "ColorPosterize", [&](winPosterize* d) {
            QCOMPARE(d->sldLevels->value(), 5);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("5"));
            stepTo(d->sldLevels, 77);
            press(d->btnCancel);
        }));
        QCOMPARE(w->PosterizeLevel, 5);
        QCOMPARE(w->ModalResult, 0);
    }

    void posterizeEscapeKeepsLevel()
    {
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        const QImage before = w->mypict;
        // With 1 planted here, the 0 expected at the end must have been written by this opening.
        w->ModalResult = 1; // an earlier OK
        QVERIFY(openAs<winPosterize>(w, "ColorPosterize", [&](winPosterize* d) {
            stepTo(d->sldLevels, 40);
            QTest::keyClick(d->sldLevels, Qt::Key_Return); // presses nothing
            QVERIFY(d->isVisible());
            QTest::keyClick(d->sldLevels, Qt::Key_Escape);
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->PosterizeLevel, 128);
        QVERIFY(samePixels(w->mypict, before));
    }

    // ---- auto white balance ----

    void whiteBalanceFirstOpening()
    {
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        QVERIFY(openAs<winAWB>(w, "ColorAWB", [&](winAWB* d) {
            QCOMPARE(d->windowTitle(), w->WindowTitles + QStringLiteral(" - Auto White Balance"));
            QCOMPARE(d->size(), QSize(782, 203));
            // Both sliders start at 100 with different meanings: gamma is position / 100, giving
            // 1.0, and the offset is position - 100, giving 0.
            QCOMPARE(d->sldGamma->value(), 100);
            QCOMPARE(d->sldBrightnessOffset->value(), 100);
            // The text is read back as a number, so this check does not depend on how many
            // decimals the read-out shows.
            QCOMPARE(cnum::toDouble(d->txtGamma->text()), 1.0);
            QCOMPARE(d->txtBrightnessOffset->text(), QStringLiteral("0"));
            // The right-aligned captions show their whole text and stop before their sliders.
            for (QLabel* caption : {d->lblGamma, d->lblBrightnessOffset}) {
                QVERIFY(caption->width() >= caption->sizeHint().width());
                QVERIFY(caption->x() >= 0);
                // geometry() and x() are relative to the parent widget, so the comparison holds
                // only while captions and sliders have the same parent. Both captions are measured
                // against the gamma slider's left edge.
                QVERIFY(caption->geometry().right() < d->sldGamma->x());
            }
            press(d->btnOK);
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->AWBgamma, 1.0);
        QCOMPARE(w->AWBbrightnessOffset, 0);
    }

    // Every position's read-out reads back as exactly the position's value.
    void whiteBalanceReadOutsRoundTrip()
    {
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        QVERIFY(openAs<winAWB>(w, "ColorAWB", [&](winAWB* d) {
            QTest::keyClick(d->sldGamma, Qt::Key_Home);
            // The check comes before the key press, so the first pass tests position 1, where Home
            // leads. The loop relies on one Right key moving the slider by exactly one.
            for (int k = 1; k <= 500; ++k) {
                QCOMPARE(d->sldGamma->value(), k);
                QCOMPARE(cnum::toDouble(d->txtGamma->text()), k / 100.0);
                QTest::keyClick(d->sldGamma, Qt::Key_Right);
            }
            QTest::keyClick(d->sldBrightnessOffset, Qt::Key_Home);
            for (int k = 0; k <= 200; ++k) {
                // Positions 0 to 200 stand for offsets -100 to 100.
                QCOMPARE(cnum::toInt(d->txtBrightnessOffset->text()), k - 100);
                QTest::keyClick(d->sldBrightnessOffset, Qt::Key_Right);
            }
            d->btnCancel_Pressed();
        }));
    }

    void whiteBalanceReopensTruncated_data()
    {
        QTest::addColumn<QString>("locale");
        // The same steps and expected texts serve both locales: the read-out must show "0.57" with
        // a point under German too.
        QTest::newRow("C") << QStringLiteral("C");
        // Writes "0,57" where a locale-bound conversion is used.
        QTest::newRow("German") << QStringLiteral("de_DE");
    }

    // 57 / 100.0 times 100 falls just below 57: the slider reopens at 56 while
    // the read-out and OK keep 0.57.
    void whiteBalanceReopensTruncated()
    {
        QFETCH(QString, locale);
        DefaultLocale scope{QLocale(locale)};
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        QVERIFY(openAs<winAWB>(w, "ColorAWB", [&](winAWB* d) {
            // 57 / 100.0 is stored as 0.57, and 0.57 * 100 gives about 56.99999999999999, which
            // becomes 56 when cut to an integer on reopening.
            stepTo(d->sldGamma, 57);
            stepTo(d->sldBrightnessOffset, 37);
            QCOMPARE(d->txtGamma->text(), QStringLiteral("0.57"));
            press(d->btnOK);
        }));
        QCOMPARE(w->AWBgamma, 0.57);
        QCOMPARE(w->AWBbrightnessOffset, -63);
        QVERIFY(openAs<winAWB>(w, "ColorAWB", [&](winAWB* d) {
            QCOMPARE(d->sldGamma->value(), 56);
            QCOMPARE(d->txtGamma->text(), QStringLiteral("0.57"));
            // The offset is an integer, so -63 + 100 brings back 37 with nothing lost.
            QCOMPARE(d->sldBrightnessOffset->value(), 37);
            QCOMPARE(d->txtBrightnessOffset->text(), QStringLiteral("-63"));
            press(d->btnOK);
        }));
        // OK without moving the slider must keep the stored 0.57. Reading the slider instead would
        // give 56 / 100 = 0.56, and the value would sink with each reopening.
        QCOMPARE(w->AWBgamma, 0.57);
        QCOMPARE(w->AWBbrightnessOffset, -63);
    }

    void whiteBalanceCancelKeepsBoth()
    {
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        w->AWBgamma = 2.5;
        w->AWBbrightnessOffset = 7;
        const QImage before = w->mypict;
        QVERIFY(openAs<winAWB>(w, "ColorAWB", [&](winAWB* d) {
            // These positions would store 0.3 and -90, clearly apart from the 2.5 and 7 set above.
            stepTo(d->sldGamma, 30);
            stepTo(d->sldBrightnessOffset, 10);
            press(d->btnCancel);
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->AWBgamma, 2.5);
        QCOMPARE(w->AWBbrightnessOffset, 7);
        QVERIFY(samePixels(w->mypict, before));
    }

    // ---- coloured pencil ----

    void pencilFirstOpening()
    {
        {
            winColorPencil* d = winColorPencil::instance();
            QCOMPARE(d->sldLevels->value(), 60);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("6.0"));
            delete d;
        }
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        QVERIFY(openAs<winColorPencil>(w, "PencilSketchColor", [&](winColorPencil* d) {
            QCOMPARE(d->windowTitle(), w->WindowTitles + QStringLiteral(" - Colored Pencil"));
            QCOMPARE(d->sldLevels->value(), 60);
            QCOMPARE(cnum::toDouble(d->txtLevels->text()), 6.0);
            QTest::keyClick(d->sldLevels, Qt::Key_Home);
            // The position is ten times the weight, so the range 15 to 90 gives 1.5 to 9.0.
            QCOMPARE(cnum::toDouble(d->txtLevels->text()), 1.5);
            QTest::keyClick(d->sldLevels, Qt::Key_End);
            QCOMPARE(cnum::toDouble(d->txtLevels->text()), 9.0);
            press(d->btnOK);
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->PencilColorWeight, 9.0);
    }

    // Every position accepted with OK is where the next opening starts.
    void pencilReopensAtEveryPosition()
    {
        // The German locale stays in force for all the openings below, so a conversion bound to
        // the locale would break the round trip on its decimal comma.
        DefaultLocale scope{QLocale(QLocale::German)};
        winImageViewer* w = TestSupport::windowWith(photo(6, 5));
        // Each of the 76 positions takes two openings: one that accepts it, and one that only
        // looks where the slider starts and then cancels. The window is shared, so a pass starts
        // from the weight of the pass before.
        for (int k = 15; k <= 90; ++k) {
            QVERIFY(openAs<winColorPencil>(w, "PencilSketchColor", [&](winColorPencil* d) {
                stepTo(d->sldLevels, k);
                press(d->btnOK);
            }));
            QCOMPARE(w->PencilColorWeight, k / 10.0);
            QVERIFY(openAs<winColorPencil>(w, "PencilSketchColor", [&](winColorPencil* d) {
                QCOMPARE(d->sldLevels->value(), k);
                d->btnCancel_Pressed();
            }));
        }
    }

    void pencilKeepsAWeightBetweenTenths()
    {
        winImageViewer* w = TestSupport::windowWith(photo(12, 9));
        // 6.09 * 10 is 60.9, which the slider can show only as 60, while the read-out keeps the
        // full 6.09.
        w->PencilColorWeight = 6.09;
        QVERIFY(openAs<winColorPencil>(w, "PencilSketchColor", [&](winColorPencil* d) {
            QCOMPARE(d->sldLevels->value(), 60);
            QCOMPARE(d->txtLevels->text(), QStringLiteral("6.09"));
            press(d->btnOK);
        }));
        // OK with an untouched slider hands back the stored weight, not the 6.0 that position 60
        // would give.
        QCOMPARE(w->PencilColorWeight, 6.09);
        QVERIFY(openAs<winColorPencil>(w, "PencilSketchColor", [&](winColorPencil* d) {
            stepTo(d->sldLevels, 20);
            press(d->btnCancel);
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->PencilColorWeight, 6.09);
    }
};

ZELVIN_TEST_MAIN(ColourDialogsTest)
#include "tst_colourdialogs.moc"

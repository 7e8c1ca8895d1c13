// The free rotation dialog, driven through its menu item: the form, the
// 300-wide copy, the turned preview and what each way out hands back.
#include "modaltest.h"

#include "dialogs/winfreerotation.h"
#include "platform/magick/magickroute.h"
#include "platform/magick/magickeffects.h"
#include "platform/magick/magickpreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <Magick++.h>

using namespace DialogsTest;

namespace {

// Opens the rotation dialog through the main window's menu item and checks it while it is open.
// Each test puts a generated photo into a window and hands openRotation() a lambda that works the
// dialog and ends it with one of its ways out. Afterwards the window's ModalResult, Rotation and
// mypict show what came back. Expected pictures come from turned(), which applies the rotation
// effect without the dialog. The failure hook is set outside any dialog and would outlast it, so
// it has to be cleared between tests.
const QString kItem = QStringLiteral("RotateFreeRotation");

bool openRotation(winImageViewer* w, const std::function<void(winFreeRotation*)>& act)
{
    return openAs<winFreeRotation>(w, kItem, act);
}

// Computes the expected picture by running the same effect on a picture and angle the test
// chooses. A match therefore proves that the dialog passed on the right source and the right
// degrees, not that the rotation itself is correct.
QImage turned(const QImage& picture, double degrees)
{
    return throughMagick(picture, [=](Magick::Image& image) { MagickEffects::freeRotation(image, degrees); });
}

// The result is cast to qint64 because QCOMPARE wants the same type on both sides.
qint64 libraryThreads()
{
    return qint64(MagickLib::GetMagickResourceLimit(MagickLib::ThreadsResource));
}

} // namespace

// The class has Q_OBJECT and is defined in a .cpp file, so its moc output has to be included after
// it at the end.
class RotationTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so rows do not inherit messages
    // or a failure hook from one another.
    void init() { TestSupport::resetUi(); }
    // Runs even when a check has ended the test early, so a hook that throws cannot reach the next
    // test.
    void cleanup() { MagickPreview::setFailureForTest({}); }

    void form()
    {
        winImageViewer* w = TestSupport::windowWith(photo(60, 40));
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Free Rotation"));
            QCOMPARE(d->size(), QSize(517, 465));
            // Equal minimum and maximum sizes mean the user cannot resize the dialog.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            // Centred on the screen, not over the main window.
            const QPoint off = d->frameGeometry().center() - w->screen()->availableGeometry().center();
            // Two pixels of slack in each direction absorb integer rounding of the two centres.
            QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2, qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));

            QSlider* s = d->sldRotation;
            QCOMPARE(s->objectName(), QStringLiteral("sldRotation"));
            QCOMPARE(inWindow(s), QRect(20, 367, 385, 30));
            QCOMPARE(s->minimum(), -180);
            QCOMPARE(s->maximum(), 180);
            QCOMPARE(s->value(), 0);
            QCOMPARE(s->singleStep(), 1);
            QCOMPARE(s->pageStep(), 20);
            QCOMPARE(s->tickPosition(), QSlider::TicksBelow);
            // With tracking on, valueChanged comes during a drag and not just on release.
            QVERIFY(s->hasTracking());
            QVERIFY(!(s->focusPolicy() & Qt::TabFocus));

            QLineEdit* t = d->txtRotation;
            QCOMPARE(t->objectName(), QStringLiteral("txtRotation"));
            QCOMPARE(inWindow(t), QRect(417, 367, 80, 22));
            QCOMPARE(t->text(), QStringLiteral("0"));
            QVERIFY(t->isReadOnly());
            QVERIFY(!(t->focusPolicy() & Qt::TabFocus));
            QVERIFY(t->font().bold());
            QCOMPARE(t->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            // Typing changes nothing.
            t->setFocus();
            // Keys are sent straight to the field after it was given focus by code, so this tests
            // the read-only state and not the missing Tab focus.
            QTest::keyClicks(t, QStringLiteral("12"));
            QCOMPARE(t->text(), QStringLiteral("0"));

            for (const auto& [name, text, rect] : {std::tuple{"lblSliderLow", "-180", QRect(12, 342, 35, 20)},
                                                    std::tuple{"lblSliderHigh", "180", QRect(378, 342, 27, 20)}}) {
                // Looked up by object name, so a renamed label fails here with its name as the
                // message.
                auto* l = d->findChild<QLabel*>(QString::fromLatin1(name));
                QVERIFY2(l, name);
                QCOMPARE(l->text(), QString::fromLatin1(text));
                QCOMPARE(inWindow(l), rect);
                QVERIFY(l->font().bold());
            }
            // Label and slider end at the same x: 378 + 27 = 405 and 20 + 385 = 405. Right
            // alignment puts "180" at that end.
            QCOMPARE(d->lblSliderHigh->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

            QCOMPARE(d->previewCanvas->objectName(), QStringLiteral("previewCanvas"));
            QCOMPARE(inWindow(d->previewCanvas), QRect(111, 20, 300, 300));
            QCOMPARE(d->previewCanvas->focusPolicy(), Qt::NoFocus);
            QCOMPARE(inWindow(d->btnCancel), QRect(365, 416, 60, 29));
            QCOMPARE(inWindow(d->btnOK), QRect(437, 416, 60, 29));
            // Click focus keeps both buttons out of the Tab order.
            QCOMPARE(d->btnOK->focusPolicy(), Qt::ClickFocus);
            QCOMPARE(d->btnCancel->focusPolicy(), Qt::ClickFocus);
            pressButton(d, "btnCancel");
        }));
    }

    void copy_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("copy");
        QTest::newRow("600 x 400") << QSize(600, 400) << QSize(300, 200);
        // The factor is 300 / 1920 = 0.15625, and 1080 times that is 168.75. The fraction is cut
        // off, not rounded, hence 168; the next row cuts 99.9 to 99 in the same way.
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(300, 168);
        QTest::newRow("1000 x 333") << QSize(1000, 333) << QSize(300, 99);
        QTest::newRow("100 x 50 enlarged") << QSize(100, 50) << QSize(300, 150);
        // The width goes through the factor as well. 300 / 281 is not exact, so multiplying it by
        // 281 lands just below 300 and the cut leaves 299.
        QTest::newRow("281 x 281 one short") << QSize(281, 281) << QSize(299, 299);
        QTest::newRow("400 x 800 taller than the canvas") << QSize(400, 800) << QSize(300, 600);
        // The factor 300 would give a height of 3,000,000; it is held at 32767 while the width
        // stays 300, so the proportions are given up here.
        QTest::newRow("1 x 10000 bounded") << QSize(1, 10000) << QSize(300, 32767);
    }

    // The copy is made once per opening, 300 wide by the same factor; the
    // canvas shows it unturned at its top-left corner from the start.
    void copy()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, copy);
        winImageViewer* w = TestSupport::windowWith(photo(picture.width(), picture.height()));
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            QCOMPARE(d->previewPict.size(), copy);
            QVERIFY(samePixels(d->previewCanvas->picture(), d->previewPict));
            // A 300 x 600 copy is compared over 300 x 300, the part the canvas can show; a 300 x
            // 200 copy is compared whole.
            const QSize visible = copy.boundedTo(d->previewCanvas->size());
            QVERIFY(samePixels(shown(d->previewCanvas, visible), d->previewPict.copy(QRect(QPoint(0, 0), visible))));
            pressButton(d, "btnCancel");
        }));
        QCOMPARE(w->ModalResult, 0);
    }

    // -45 turns the copy on white; back at 0 the copy shows unturned. Every
    // step starts from the copy, never from the last preview.
    void turnAndBack()
    {
        winImageViewer* w = TestSupport::windowWith(photo(600, 400));
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            // This QImage shares its pixels with previewPict, so a later write to previewPict or
            // its replacement shows up as a different cacheKey.
            const QImage copy = d->previewPict;
            // Created after the opening, so the count covers slider changes alone.
            QSignalSpy previews(d, &WidthPreviewDialog::previewChanged);
            stepTo(d->sldRotation, -45);
            QCOMPARE(previews.size(), 7); // two page steps and five line steps, one preview each
            QCOMPARE(d->txtRotation->text(), QStringLiteral("-45°"));
            const QImage preview = d->previewCanvas->picture();
            // Seven previews have been made by now. Turning one preview after another would add up
            // angles and borders and could not match a single turn of the copy by -45.
            QVERIFY(samePixels(preview, turned(copy, -45.0)));
            // The preview grows to hold the turned picture: for 300 x 200 at 45 degrees about (300
            // + 200) * 0.707, or 354 wide.
            QVERIFY(preview.width() > 300);
            QCOMPARE(preview.pixel(0, 0), qRgb(255, 255, 255));
            QCOMPARE(preview.pixel(preview.width() - 1, preview.height() - 1), qRgb(255, 255, 255));
            // The canvas does not shrink or centre the larger preview; it shows the top-left 300 x
            // 300.
            QVERIFY(samePixels(shown(d->previewCanvas, {300, 300}), preview.copy(0, 0, 300, 300)));
            QTest::keyClick(d->sldRotation, Qt::Key_End);
            QCOMPARE(d->txtRotation->text(), QStringLiteral("180°"));
            stepTo(d->sldRotation, 0);
            // The degree sign comes with the first change, so 0 now reads differently from the
            // plain "0" of the opening.
            QCOMPARE(d->txtRotation->text(), QStringLiteral("0°"));
            QVERIFY(samePixels(d->previewCanvas->picture(), copy));
            QCOMPARE(d->previewPict.cacheKey(), copy.cacheKey());
            pressButton(d, "btnCancel");
        }));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("way");
        // The row name is also the word leave() receives, so both must stay in step.
        for (const char* way : {"OK", "Cancel", "Escape", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // A first opening ends with OK at 30 degrees; the second opens at 0 and
    // "0" all the same, moves to -45, shrugs off Return and ends the row's
    // way. Only OK answers 1, writes Rotation and turns the picture; the other
    // ways answer 0 although the earlier OK left 1.
    void answers()
    {
        QFETCH(QString, way);
        const QImage picture = photo(64, 48);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            stepTo(d->sldRotation, 30);
            pressButton(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->Rotation, 30);
        const QImage afterOk = w->mypict;
        QVERIFY(samePixels(afterOk, turned(picture, 30.0)));

        // Values are stored here and compared after the dialog has ended, because a failed
        // QCOMPARE inside the lambda would return before leave() is reached.
        int opening = -1;
        QString openingText;
        bool stayedOnReturn = false;
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            opening = d->sldRotation->value();
            openingText = d->txtRotation->text();
            stepTo(d->sldRotation, -45);
            QTest::keyClick(d, Qt::Key_Return);
            stayedOnReturn = d->isVisible();
            leave(d, way);
        }));
        QCOMPARE(opening, 0);
        QCOMPARE(openingText, QStringLiteral("0"));
        QVERIFY(stayedOnReturn);
        if (way == "OK") {
            QCOMPARE(w->ModalResult, 1);
            QCOMPARE(w->Rotation, -45);
            // Turns add up on the window's picture, unlike in the preview: -45 is applied to the
            // result of the 30 degree turn, borders included, which is not the same as turning the
            // original by -15.
            QVERIFY(samePixels(w->mypict, turned(afterOk, -45.0)));
            QCOMPARE(QSize(int(w->ImageWidth), int(w->ImageHeight)), w->mypict.size());
        } else {
            QCOMPARE(w->ModalResult, 0);
            QCOMPARE(w->Rotation, 30);
            // An equal cacheKey is stricter than equal pixels: the picture was neither replaced
            // nor written to.
            QCOMPARE(w->mypict.cacheKey(), afterOk.cacheKey());
        }
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // Without a picture there is no copy: the canvas stays empty, while the
    // slider, the read-out and OK work as ever.
    void noPicture()
    {
        winImageViewer* w = TestSupport::windowWith(photo(20, 20));
        // The window starts with a picture and loses it afterwards, so the menu item is tried with
        // a null mypict.
        w->mypict = QImage();
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            QVERIFY(d->previewPict.isNull());
            QVERIFY(d->previewCanvas->picture().isNull());
            QSignalSpy previews(d, &WidthPreviewDialog::previewChanged);
            QTest::keyClick(d->sldRotation, Qt::Key_Left);
            QCOMPARE(d->txtRotation->text(), QStringLiteral("-1°"));
            QCOMPARE(previews.size(), 0);
            QVERIFY(d->processedPreview.isNull());
            pressButton(d, "btnOK");
        }));
        // OK hands back the slider's value even though there was nothing to turn.
        QCOMPARE(w->Rotation, -1);
        QCOMPARE(w->ModalResult, 1);
    }

    // A library failure leaves the previous preview, silently; the read-out
    // follows the slider and the next change that works previews again. The
    // library's thread limit is back as it was, also after the failure.
    void failureKeepsThePreview()
    {
        winImageViewer* w = TestSupport::windowWith(photo(600, 400));
        const qint64 threads = libraryThreads();
        // At a limit of 1 the checks below could not tell a lowered limit from a restored one.
        QVERIFY(threads > 1);
        QVERIFY(openRotation(w, [&](winFreeRotation* d) {
            QCOMPARE(libraryThreads(), threads);
            QTest::keyClick(d->sldRotation, Qt::Key_Right);
            const QImage before = d->previewCanvas->picture();
            // The hook runs inside the preview computation, at a point where the thread limit is
            // already lowered to kThreads, and throws as the library would when short of
            // resources.
            MagickPreview::setFailureForTest([] {
                QCOMPARE(libraryThreads(), qint64(MagickPreview::kThreads));
                throw Magick::ErrorResourceLimit("no memory for the test");
            });
            QSignalSpy previews(d, &WidthPreviewDialog::previewChanged);
            QTest::keyClick(d->sldRotation, Qt::Key_PageUp);
            // One line step and one page step: 1 + 20 = 21. The text moves on although the canvas
            // still holds the preview for 1 degree.
            QCOMPARE(d->txtRotation->text(), QStringLiteral("21°"));
            QCOMPARE(d->previewCanvas->picture().cacheKey(), before.cacheKey());
            QCOMPARE(previews.size(), 0);
            // The exception left the computation early, yet the limit must be back.
            QCOMPARE(libraryThreads(), threads);
            MagickPreview::setFailureForTest({});
            QTest::keyClick(d->sldRotation, Qt::Key_Right);
            QCOMPARE(previews.size(), 1);
            // The slider went on from 21 to 22, and the preview is again made from the untouched
            // copy.
            QVERIFY(samePixels(d->previewCanvas->picture(), turned(d->previewPict, 22.0)));
            pressButton(d, "btnOK");
        }));
        QCOMPARE(w->Rotation, 22);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }
};

ZELVIN_TEST_MAIN(RotationTest)
#include "tst_rotation.moc"

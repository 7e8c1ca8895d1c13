// The oil paint dialog, driven through Image Mod Tools > Oil Painting: its
// form, the preview against the command, the value boxes and its answer.
#include "dialogstest.h"
#include "modaltest.h"

#include "dialogs/winoilpaint.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DialogsTest;

namespace {

// The menu item opened by openOil; both openings in waysOut() go through it too.
const QString kItem = QStringLiteral("ImageOilPainting");

// The command's effect at these slider values.
QImage oilPainted(const QImage& picture, int brushSize, int smoothness)
{
    // Computes the expected picture without the dialog: to a raw bitmap, through the kit's effect,
    // and back to a QImage. The tests hold the preview and the OK result against this same
    // calculation.
    return RawBitmapConverter::ToPicture(
        KitEffects::oilPaint(*RawBitmapConverter::FromPicture(picture), brushSize, smoothness), false);
}

// Opens the dialog from the menu and runs `act` on it. The menu helper hands over the base type,
// so the cast doubles as a check that the item opens winOilPaint; on another class it gives null
// and `act` is not run. QVERIFY leaves only the lambda here, so callers check the returned bool as
// well.
bool openOil(winImageViewer* w, const std::function<void(winOilPaint*)>& act)
{
    return openThroughMenu(w, kItem, [&](BeforeAfterDialog* d) {
        auto* oil = qobject_cast<winOilPaint*>(d);
        QVERIFY(oil);
        act(oil);
    });
}

} // namespace

class OilPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and again before each data row, so the user
    // interface state is reset between rows.
    void init() { TestSupport::resetUi(); }

    // Title, fixed window, placement and the form's controls at their start values.
    void form()
    {
        winImageViewer* w = TestSupport::windowWith(photo(40, 30));
        QVERIFY(openOil(w, [&](winOilPaint* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Oil Paint"));
            QCOMPARE(d->size(), QSize(620, 430));
            // Equal minimum and maximum sizes are what make the window fixed: the user has no room
            // to resize it.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            // Centres are whole pixels and round for odd sizes, so the dialog may sit up to 2
            // pixels off the window's centre in either direction.
            const QPoint off = d->frameGeometry().center() - w->frameGeometry().center();
            QVERIFY(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2);
            QCOMPARE(d->GroupBox1->title(), QStringLiteral("Oil Paint"));
            QCOMPARE(inWindow(d->GroupBox1), QRect(20, 315, 420, 105));
            // Slider, its place in the window, then minimum, maximum and start value.
            const QList<std::tuple<QSlider*, QRect, int, int, int>> sliders = {
                {d->sldBrushSize, {116, 348, 248, 16}, 1, 5, 4},
                {d->sldSmoothness, {116, 387, 248, 16}, 4, 100, 70},
            };
            for (const auto& [s, rect, minimum, maximum, start] : sliders) {
                QCOMPARE(inWindow(s), rect);
                QCOMPARE(s->minimum(), minimum);
                QCOMPARE(s->maximum(), maximum);
                QCOMPARE(s->value(), start);
                QCOMPARE(s->singleStep(), 1);
                // A page of 20 is wider than the whole brush range of 1 to 5, so a page key takes
                // that slider straight to an end.
                QCOMPARE(s->pageStep(), 20);
                // With tracking on, valueChanged comes during a drag and not just at its end,
                // which a live preview needs.
                QVERIFY(s->hasTracking());
                QVERIFY(s->focusPolicy() & Qt::TabFocus);
                QVERIFY(d->GroupBox1->isAncestorOf(s));
            }
            for (const auto& [label, text, top] :
                 {std::tuple{d->lblBrushSize, "Brush Size:", 344}, std::tuple{d->lblSmoothness, "Smoothness:", 383}}) {
                QCOMPARE(label->text(), QString::fromLatin1(text));
                QCOMPARE(inWindow(label).topLeft(), QPoint(25, top));
                QVERIFY(label->font().bold());
                QCOMPARE(label->font().pointSizeF(), QApplication::font().pointSizeF());
                // Both sliders begin at x = 116, so a label whose last pixel lies left of that
                // does not run under its slider.
                QVERIFY(inWindow(label).right() < 116);
            }
            for (const auto& [box, text, top] :
                 {std::tuple{d->txtBrushSize, "4", 344}, std::tuple{d->txtSmoothness, "70", 383}}) {
                QCOMPARE(box->text(), QString::fromLatin1(text));
                // The sliders end at 116 + 248 = 364, which leaves a gap of 12 pixels before the
                // boxes at 376.
                QCOMPARE(inWindow(box), QRect(376, top, 50, 22));
                QVERIFY(box->isReadOnly());
            }
            // The two canvases fill the width: 10 + 295 + 10 + 295 + 10 = 620.
            QCOMPARE(inWindow(d->Canvas1), QRect(10, 10, 295, 295));
            QCOMPARE(inWindow(d->Canvas2), QRect(315, 10, 295, 295));
            // OK ends 20 pixels from the right (540 + 60 = 600 of 620) and 20 from the bottom (381
            // + 29 = 410 of 430).
            QCOMPARE(inWindow(d->btnOK), QRect(540, 381, 60, 29));
            QCOMPARE(inWindow(d->btnCancel), QRect(468, 381, 60, 29));
            d->btnCancel->click();
        }));
    }

    void fittedCopy_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("copy");
        // The scale is 295 / 1000, so the height is 147.5, and the fraction is dropped, not
        // rounded up.
        QTest::newRow("1000 x 500") << QSize(1000, 500) << QSize(295, 147);
        // Exact arithmetic would give 295. The expected 294 fits a scale that is rounded first and
        // multiplied back to just under 295, with the fraction then dropped.
        QTest::newRow("543 x 543") << QSize(543, 543) << QSize(294, 294);
        // The height decides here: 100 * 295 / 296 = 99.7, cut to 99.
        QTest::newRow("100 x 296") << QSize(100, 296) << QSize(99, 295);
        QTest::newRow("300 x 100") << QSize(300, 100) << QSize(295, 98);
        QTest::newRow("200 x 100 kept") << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("295 x 295 kept") << QSize(295, 295) << QSize(295, 295);
        // 5 * 295 / 10000 is about 0.15, which would be cut to 0; the lower limit makes it 1.
        QTest::newRow("10000 x 5") << QSize(10000, 5) << QSize(295, 1);
        QTest::newRow("296 x 1") << QSize(296, 1) << QSize(295, 1);
    }

    // The left canvas shows the picture, or a copy fitted into the canvas
    // (each side at least 1 pixel); the right one that copy with the
    // command's effect at the start values 4 and 70.
    void fittedCopy()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, copy);
        const QImage document = photo(picture.width(), picture.height());
        winImageViewer* w = TestSupport::windowWith(document);
        QVERIFY(openOil(w, [&](winOilPaint* d) {
            const QImage left = d->Canvas1->picture();
            QCOMPARE(left.size(), copy);
            // Equal cache keys mean the two QImages share one set of pixels. The key must match
            // exactly when the expected size is the picture's own, so a needless copy fails as
            // surely as a missing one.
            QCOMPARE(left.cacheKey() == document.cacheKey(), copy == picture);
            // The effect is expected on the reduced copy. Reducing an already painted full picture
            // would give other pixels.
            QVERIFY(samePixels(d->Canvas2->picture(), oilPainted(left, 4, 70)));
            QCOMPARE(d->txtBrushSize->text(), QStringLiteral("4"));
            QCOMPARE(d->txtSmoothness->text(), QStringLiteral("70"));
            d->btnCancel->click();
        }));
    }

    // Either slider previews with both present values, and both boxes show them.
    void boxesFollowBothSliders()
    {
        // 90 x 70 fits the 295 x 295 canvas, so the preview works on the picture itself and the
        // expected image can be made from it directly.
        const QImage picture = photo(90, 70);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openOil(w, [&](winOilPaint* d) {
            // Left is one single step down, from 70 to 69; the brush stays at its start value.
            QTest::keyClick(d->sldSmoothness, Qt::Key_Left);
            QCOMPARE(d->txtSmoothness->text(), QStringLiteral("69"));
            QCOMPARE(d->txtBrushSize->text(), QStringLiteral("4"));
            QVERIFY(samePixels(d->Canvas2->picture(), oilPainted(picture, 4, 69)));
            // Moving the other slider must keep the 69 set before. A preview that took just the
            // moved slider's value would fail here.
            QTest::keyClick(d->sldBrushSize, Qt::Key_Home);
            QCOMPARE(d->txtBrushSize->text(), QStringLiteral("1"));
            QCOMPARE(d->txtSmoothness->text(), QStringLiteral("69"));
            QVERIFY(samePixels(d->Canvas2->picture(), oilPainted(picture, 1, 69)));
            QTest::keyClick(d->sldSmoothness, Qt::Key_End);
            QCOMPARE(d->txtSmoothness->text(), QStringLiteral("100"));
            QVERIFY(samePixels(d->Canvas2->picture(), oilPainted(picture, 1, 100)));
            // Back to the start: the preview it gave at opening.
            QTest::keyClick(d->sldBrushSize, Qt::Key_End);
            // End goes to 5 and one step left returns to 4.
            QTest::keyClick(d->sldBrushSize, Qt::Key_Left);
            stepTo(d->sldSmoothness, 70);
            // Matches only if each preview is made from the source picture. Effects laid over one
            // another would not come back to the same pixels.
            QVERIFY(samePixels(d->Canvas2->picture(), oilPainted(picture, 4, 70)));
            // The line above checks the picture the canvas holds; this one checks what it
            // displays.
            QVERIFY(samePixels(shown(d->Canvas2, picture.size()), oilPainted(picture, 4, 70)));
            d->btnCancel->click();
        }));
    }

    void okWrites_data()
    {
        QTest::addColumn<int>("brushKey");
        QTest::addColumn<int>("smoothnessKey");
        QTest::addColumn<int>("brushSize");
        QTest::addColumn<int>("smoothness");
        // A key of 0 stands for no key press, so this row presses OK on the untouched start values
        // 4 and 70.
        QTest::newRow("at once") << 0 << 0 << 4 << 70;
        QTest::newRow("lower ends") << int(Qt::Key_Home) << int(Qt::Key_Home) << 1 << 4;
        QTest::newRow("upper ends") << int(Qt::Key_End) << int(Qt::Key_End) << 5 << 100;
        // Brush 4 - 20 is stopped at the minimum 1, while smoothness 70 - 20 gives 50.
        QTest::newRow("a page down") << int(Qt::Key_PageDown) << int(Qt::Key_PageDown) << 1 << 50;
    }

    // OK hands back the slider values as they stand, and the command paints
    // the full picture with them, as the preview did.
    void okWrites()
    {
        QFETCH(int, brushKey);
        QFETCH(int, smoothnessKey);
        QFETCH(int, brushSize);
        QFETCH(int, smoothness);
        // Small enough to be shown without a reduced copy; otherwise preview and command could not
        // be compared pixel for pixel.
        const QImage picture = photo(120, 90);
        winImageViewer* w = TestSupport::windowWith(picture);
        // Lives outside the lambda so that the preview can be compared after the dialog has
        // closed.
        QImage previewed;
        QVERIFY(openOil(w, [&](winOilPaint* d) {
            if (brushKey)
                QTest::keyClick(d->sldBrushSize, Qt::Key(brushKey));
            if (smoothnessKey)
                QTest::keyClick(d->sldSmoothness, Qt::Key(smoothnessKey));
            // Taken after the last key and before OK, so it is the picture the user agreed to.
            previewed = shown(d->Canvas2, picture.size());
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->OilBrushSize, brushSize);
        QCOMPARE(w->OilSmoothness, smoothness);
        QVERIFY(samePixels(w->mypict, oilPainted(picture, brushSize, smoothness)));
        QVERIFY(samePixels(w->mypict, previewed));
        // Guards the two checks above: they would also pass if neither the preview nor the command
        // did anything.
        QVERIFY(!samePixels(w->mypict, picture));
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        // Each string serves as row name and value. waysOut() compares it literally, and whatever
        // is not "Cancel" or "Escape" there ends in close().
        for (const char* way : {"Cancel", "Escape", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // After an earlier OK left 1, the next opening starts at 4 and 70; Return
    // presses nothing, and every way out but OK answers 0 and leaves the
    // values and the picture.
    void waysOut()
    {
        QFETCH(QString, way);
        winImageViewer* w = TestSupport::windowWith(photo(60, 40));
        // The first round leaves 2 and 30 in the window, values that differ from the start values.
        // The second round can then tell a fresh start from remembered values, and untouched
        // fields from rewritten ones.
        QVERIFY(openOil(w, [](winOilPaint* d) {
            stepTo(d->sldBrushSize, 2);
            stepTo(d->sldSmoothness, 30);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 1);
        // This copy shares its pixels with mypict. Should anything replace mypict or write into
        // it, the cache keys compared at the end would differ.
        const QImage picture = w->mypict;
        bool stayedOnReturn = false;
        QVERIFY(openOil(w, [&](winOilPaint* d) {
            QCOMPARE(d->sldBrushSize->value(), 4);
            QCOMPARE(d->sldSmoothness->value(), 70);
            // Moves smoothness from 70 to 90, so a way out that wrongly wrote its values back
            // would show up against the 30 expected below.
            QTest::keyClick(d->sldSmoothness, Qt::Key_PageUp);
            QTest::keyClick(d, Qt::Key_Return);
            // Read at once, since the way out that follows closes the dialog; had Return pressed a
            // button, the dialog would already be hidden.
            stayedOnReturn = d->isVisible();
            if (way == "Cancel")
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            else if (way == "Escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        }));
        QVERIFY(stayedOnReturn);
        // The earlier OK left 1 here, so a 0 shows that this opening set its own answer.
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->OilBrushSize, 2);
        QCOMPARE(w->OilSmoothness, 30);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a source file has its
// meta-object code generated for that file; without it the test would not link.
ZELVIN_TEST_MAIN(OilPaintTest)
#include "tst_oilpaint.moc"

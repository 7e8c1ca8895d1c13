// The commands on the program's own pixel algorithms, through the real menu
// items: white balance, posterize, pencil sketch, prism effect and deskew.
#include "imageopstest.h"

#include "imageops/pixelalgorithms.h"
#include "kit/kit.h"

#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

using namespace ImageOpsTest;

namespace {

QImage twoPixels(QRgb a, QRgb b)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, a);
    picture.setPixel(1, 0, b);
    return picture;
}

// A page with dark vertical rules, turned by degrees about its centre on white.
QImage skewedPage(double degrees)
{
    QImage page(200, 200, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // The painter's steps act on a point in reverse order: the centre moves to the origin, the
    // turn is made, and the centre moves back. Without the two moves the page would turn about its
    // top left corner. A positive angle turns clockwise on the screen.
    p.translate(100, 100);
    p.rotate(degrees);
    p.translate(-100, -100);
    // Four rules, at x 20, 45, 70 and 95, each 3 wide and 130 high.
    for (int x = 20; x <= 100; x += 25)
        p.fillRect(QRect(x, 10, 3, 130), Qt::black);
    // Ends the painting before the page is returned, so no painter is still active on it.
    p.end();
    return page;
}

// The grey pencil drawing made by hand from the kit's effects, at a blur radius.
QImage sketchByHand(const QImage& picture, int radius)
{
    // An even tone g has the negative 255 - g, which the blur leaves as it is, and the dodge of
    // the two gives white. Near an edge the blurred negative no longer matches the grey, and that
    // difference is what draws the line.
    const RawBitmapPtr grey = GrayscaleEffectRaw().Apply(*RawBitmapConverter::FromPicture(picture));
    // The blur works on the negative, not on the grey itself, which is still needed unblurred for
    // the dodge.
    const RawBitmapPtr blurred = GaussianBlurEffectRaw(radius).Apply(*InvertEffectRaw().Apply(*grey));
    return PixelAlgorithms::colourDodge(RawBitmapConverter::ToPicture(grey), RawBitmapConverter::ToPicture(blurred));
}

} // namespace

class OwnCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    void whiteBalance_data()
    {
        QTest::addColumn<double>("gamma");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        // The channel means are 150, 100 and 75, and their mean is 108.33. Each channel is scaled
        // to that: 200 * 108.33 / 150 = 144.4, stored as 144. Gamma 2 then takes 255 * sqrt(144.4
        // / 255) = 191.9, stored as 191. The fraction is dropped only at the end: starting from
        // 108 instead of 108.33, green would give 165 and not 166. The offset of 50 is added to
        // the balanced level, 144 + 50 = 194.
        QTest::newRow("gamma 1") << 1.0 << qint64(0) << QList<int>({144, 108, 72, 255}) << QList<int>({72, 108, 144, 255});
        QTest::newRow("gamma 2") << 2.0 << qint64(0) << QList<int>({191, 166, 135, 255}) << QList<int>({135, 166, 191, 255});
        QTest::newRow("offset 50") << 1.0 << qint64(50) << QList<int>({194, 158, 122, 255}) << QList<int>({122, 158, 194, 255});
    }

    void whiteBalance()
    {
        QFETCH(double, gamma);
        QFETCH(qint64, offset);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        const QImage picture = twoPixels(qRgb(200, 100, 50), qRgb(100, 100, 100));
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs([&](winImageViewer& window, ParameterDialog) {
            window.AWBgamma = gamma;
            window.AWBbrightnessOffset = offset;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ColorAWB"));
        // The list must hold this one entry, so a second dialog or another one would fail as well.
        QCOMPARE(dialogs.opened, QList<ParameterDialog>({ParameterDialog::AWB}));
        QCOMPARE(rgba(w->mypict.pixel(0, 0)), first);
        QCOMPARE(rgba(w->mypict.pixel(1, 0)), second);
        QVERIFY(samePixels(w->UndoMypict, picture));
        QCOMPARE(w->Canvas1->Pic().cacheKey(), w->mypict.cacheKey());
    }

    // A picture without any blue: the blue gain is 1, the others still balance.
    void whiteBalanceWithAnEmptyChannel()
    {
        // The means are 75, 75 and 0, and the empty blue still counts in their mean of 50. Red and
        // green get 50 / 75, so 100 becomes 66 and 50 becomes 33. The same sum for blue would
        // divide by zero.
        winImageViewer* w = windowWith(twoPixels(qRgb(100, 50, 0), qRgb(50, 100, 0)));
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.AWBgamma = 1.0;
            d.AWBbrightnessOffset = 0;
        }));
        trigger(w, QStringLiteral("ColorAWB"));
        QCOMPARE(rgba(w->mypict.pixel(0, 0)), QList<int>({66, 33, 0, 255}));
        QCOMPARE(rgba(w->mypict.pixel(1, 0)), QList<int>({33, 66, 0, 255}));
    }

    void whiteBalanceMethodWithoutAPicture()
    {
        winImageViewer* w = windowWith(QImage());
        // Called directly and not through the menu, so it is the method's own check that has to
        // report the missing picture and leave it null.
        w->AWB(1.0, 0);
        QCOMPARE(TestSupport::ui().messages, QStringList({QStringLiteral("Error: mypict is not initialized.")}));
        QVERIFY(w->mypict.isNull());
    }

    // The step is 255 / (levels - 1) in whole numbers, and a level goes to the nearest multiple,
    // halves upward. With 4 levels the step is 85, so 100 gives 85 and 200 gives 170. With 128 the
    // step is 2: 1 goes up to 2, and 255 would go to 256 but is held at 255. With 200 the step is
    // 1, which changes nothing.
    void posterize_data()
    {
        QTest::addColumn<qint64>("levels");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QList<int>>("out");
        QTest::newRow("2") << qint64(2) << qRgb(127, 128, 0) << QList<int>({0, 255, 0, 255});
        QTest::newRow("4") << qint64(4) << qRgb(100, 200, 42) << QList<int>({85, 170, 0, 255});
        QTest::newRow("default 128") << qint64(128) << qRgb(1, 2, 3) << QList<int>({2, 2, 4, 255});
        QTest::newRow("128, the top stays 255") << qint64(128) << qRgb(255, 255, 255) << QList<int>({255, 255, 255, 255});
        QTest::newRow("200: unchanged") << qint64(200) << qRgb(9, 99, 199) << QList<int>({9, 99, 199, 255});
    }

    void posterize()
    {
        QFETCH(qint64, levels);
        QFETCH(QRgb, in);
        QFETCH(QList<int>, out);
        const QImage picture = filled(3, 2, in);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([levels](winImageViewer& d) { d.PosterizeLevel = levels; }));
        trigger(w, QStringLiteral("ColorPosterize"));
        QCOMPARE(rgba(w->mypict.pixel(2, 1)), out);
        // Also holds in the row with 200 levels, where the pixels stay the same but the picture is
        // still a new one.
        QVERIFY(w->mypict.cacheKey() != picture.cacheKey());
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    // An even tone dodges to white; the drawing is made with the kit's grey,
    // negative and blur, radius 5 up to 800 pixels wide and 8 beyond.
    void pencilGray_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("radius");
        QTest::newRow("800 wide") << 800 << 5;
        QTest::newRow("801 wide") << 801 << 8;
    }

    void pencilGray()
    {
        QFETCH(int, width);
        QFETCH(int, radius);
        QImage picture = filled(width, 12, qRgb(180, 120, 60));
        // A dark bar of ten columns gives the drawing an edge. On a flat picture both radii would
        // give plain white, and the test could not tell them apart.
        for (int y = 0; y < 12; ++y)
            for (int x = 395; x < 405; ++x)
                picture.setPixel(x, y, qRgb(20, 30, 40));
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("PencilSketchGray"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(samePixels(w->mypict, sketchByHand(picture, radius)));
        // The result must differ from the other radius, which proves that the choice between 800
        // and 801 pixels has an effect here.
        QVERIFY(!samePixels(w->mypict, sketchByHand(picture, radius == 5 ? 8 : 5)));
        // Nearly 300 columns from the bar, far beyond the reach of either blur, so the tone there
        // is even.
        QCOMPARE(rgba(w->mypict.pixel(100, 5)), QList<int>({255, 255, 255, 255}));
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    void pencilColour()
    {
        QImage picture = filled(40, 20, qRgb(200, 120, 40));
        // A line one pixel wide at x 20. The picture is only 40 wide, so the smaller radius of 5
        // applies.
        for (int y = 0; y < 20; ++y)
            picture.setPixel(20, y, qRgb(10, 10, 10));
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs([](winImageViewer& window, ParameterDialog) {
            window.PencilColorWeight = 6.0;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("PencilSketchColor"));
        QCOMPARE(dialogs.opened, QList<ParameterDialog>({ParameterDialog::ColorPencil}));
        // The colour version is the grey sketch blended with the original picture, so it needs the
        // untouched source as well as the drawing.
        const QImage expected = PixelAlgorithms::blendWithColor(sketchByHand(picture, 5), picture, 6.0);
        QVERIFY(samePixels(w->mypict, expected));
        // Far from the line the sketch is white, and so is the blend.
        QCOMPARE(rgba(w->mypict.pixel(2, 2)), QList<int>({255, 255, 255, 255}));
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    void blendMethodRefusesDifferentSizes()
    {
        winImageViewer* w = windowWith(pattern(4, 4));
        // The heights differ by one row. The method reports it and returns a null picture instead
        // of blending the part both have.
        QVERIFY(w->BlendWithColor(pattern(4, 4), pattern(4, 5), 6.0).isNull());
        QCOMPARE(TestSupport::ui().messages,
                 QStringList({QStringLiteral("Error: Images must be the same size for blending.")}));
    }

    void prism()
    {
        // White, so the colours read below come from the effect and not from the picture. The
        // probes include the first and the last row.
        const QImage picture = filled(30, 11, qRgb(255, 255, 255));
        winImageViewer* w = windowWith(picture);
        w->sldZoom->setValue(400);
        trigger(w, QStringLiteral("ImagePrismEffect"));
        QCOMPARE(w->mypict.size(), QSize(30, 11));
        QCOMPARE(rgba(w->mypict.pixel(10, 0)), QList<int>({157, 0, 0, 255}));
        QCOMPARE(rgba(w->mypict.pixel(24, 10)), QList<int>({254, 223, 172, 255}));
        QCOMPARE(rgba(w->mypict.pixel(0, 0)), QList<int>({0, 0, 0, 255}));
        QCOMPARE(w->Canvas1->ZoomFactor(), 4.0);
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    // A page skewed by a known angle comes back straight, at its size, at 100 %.
    void deskewStraightensAPage_data()
    {
        QTest::addColumn<double>("skew");
        // Both sliders start away from 100, so the return to 100 % can be seen. 101 is the nearest
        // start that still shows it.
        QTest::addColumn<int>("slider");
        QTest::newRow("7, from 250 %") << 7.0 << 250;
        QTest::newRow("-9, from 101 %") << -9.0 << 101;
    }

    void deskewStraightensAPage()
    {
        QFETCH(double, skew);
        QFETCH(int, slider);
        const QImage page = skewedPage(skew);
        winImageViewer* w = windowWith(page);
        w->sldZoom->setValue(slider);
        // The sign matters as much as the size: a page turned by -9 must measure near -9, or the
        // command would turn it further the wrong way.
        const double measured = w->DetectSkewAngle(page);
        QVERIFY2(std::abs(measured - skew) <= 0.5, qPrintable(QString::number(measured)));
        trigger(w, QStringLiteral("OrientationDeskew"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // The turned page needs more room at its corners, yet the result keeps the page's size,
        // and the stored width and height must agree with it.
        QCOMPARE(w->mypict.size(), page.size());
        QCOMPARE(w->ImageWidth, qint64(200));
        QCOMPARE(w->ImageHeight, qint64(200));
        // Measures the result again: what skew is left must be within half a degree, on either
        // side.
        QCOMPARE(std::abs(w->DetectSkewAngle(w->mypict)) <= 0.5, true);
        QCOMPARE(qAlpha(w->mypict.pixel(0, 0)), 0); // a corner uncovered by the turn
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        // The slider and the canvas are checked separately, since one could be reset without the
        // other.
        QCOMPARE(w->sldZoom->value(), 100);
        QVERIFY(samePixels(w->UndoMypict, page));
    }

    void deskewOfABlankPageChangesNothing()
    {
        const QImage page = filled(50, 40, qRgb(255, 255, 255));
        winImageViewer* w = windowWith(page);
        w->sldZoom->setValue(100);
        trigger(w, QStringLiteral("OrientationDeskew"));
        QVERIFY(samePixels(w->mypict, page));
        // With no skew to correct the command still makes a new picture, equal to the page pixel
        // by pixel.
        QVERIFY(w->mypict.cacheKey() != page.cacheKey());
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 50, Height: 40"));
    }

    void deskewOfOnePixel()
    {
        // The smallest picture there is: no line can be found in it, so the angle is 0 and the
        // pixel must come through opaque and black.
        winImageViewer* w = windowWith(filled(1, 1, qRgb(0, 0, 0)));
        QCOMPARE(w->DetectSkewAngle(w->mypict), 0.0);
        trigger(w, QStringLiteral("OrientationDeskew"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(rgba(w->mypict.pixel(0, 0)), QList<int>({0, 0, 0, 255}));
    }
};

ZELVIN_TEST_MAIN(OwnCommandsTest)
#include "tst_owncommands.moc"

// The program's own median filter against GraphicsMagick's medianFilter on the
// same pictures: every pixel equal, at every radius Despeckle Large uses.
#include "imageopstest.h"

#include "imageops/medianfilter.h"
#include "kit/kitparallel.h"

#include <QPainter>
#include <QRandomGenerator>

using namespace ImageOpsTest;

namespace {

// The windows are 5, 7, 9 and 11 pixels wide. A picture therefore needs at least 11 pixels each
// way to be filtered at all four radii.
const QList<double> kRadii = {2.0, 3.0, 4.0, 5.0};

// Sharp edges: a black half, white stripes and a disc across the middle.
QImage edges(int width, int height)
{
    QImage picture = filled(width, height, qRgb(0, 0, 0));
    QPainter p(&picture);
    // Starts at the middle with the full width, so half of the rectangle lies outside the picture
    // and the painter clips it.
    p.fillRect(QRect(width / 2, 0, width, height), Qt::white);
    for (int y = 1; y < height; y += 4)
        p.fillRect(QRect(0, y, width / 3, 1), QColor(250, 30, 30));
    p.setBrush(QColor(20, 200, 90));
    // Without this the disc would get an outline in the default pen, one more colour at its rim.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(width / 2, height / 2), width / 4, height / 4);
    return picture;
}

// Opaque but for a few see-through pixels in a band of rows: the windows
// around the band have alpha to filter, the others none.
QImage fewSeeThrough(int width, int height)
{
    QImage picture = pattern(width, height);
    // Alpha follows x, from 0 at the left edge. At a width of 45 it reaches 42, so the band holds
    // only low alphas.
    for (int x = 0; x < width; x += 3)
        picture.setPixel(x, height / 2, qRgba(x % 256, 40, 90, x % 200));
    picture.setPixel(width - 1, height - 1, qRgba(1, 2, 3, 0));
    return picture;
}

// The reference result. A Magick::Exception from the filter passes through to the caller, and
// smallerThanTheWindow relies on that.
QImage library(const QImage& picture, double radius)
{
    return magick(picture, [radius](Magick::Image& image) { image.medianFilter(radius); });
}

} // namespace

class MedianTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row, also after a failed one. sameAsLibrary ends with a limit of one thread,
    // which would otherwise hold for the tests that follow; 0 lifts the limit.
    void cleanup() { KitParallel::SetThreadLimit(0); }

    // The side is twice the radius rounded up, plus the middle pixel: 2.2 becomes 3, so 2 * 3 + 1
    // = 7. A radius that gives no usable window has side 0, which also covers NaN and values far
    // too large for an int.
    void windowSide_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("side");
        QTest::newRow("2") << 2.0 << 5;
        QTest::newRow("5") << 5.0 << 11;
        QTest::newRow("a fraction rounds up") << 2.2 << 7;
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("negative") << -3.0 << 0;
        QTest::newRow("NaN") << qQNaN() << 0;
        QTest::newRow("beyond any picture") << 1e300 << 0;
    }

    void windowSide()
    {
        QFETCH(double, radius);
        QFETCH(int, side);
        QCOMPARE(MedianFilter::windowSide(radius), side);
    }

    // The rows with 11 in their size just hold the largest window, so it has one place to stand in
    // that direction and the rest comes from the edges.
    void sameAsLibrary_data()
    {
        QTest::addColumn<QImage>("picture");
        const QList<std::pair<const char*, QImage>> pictures = {
            {"photo", photoLike(83, 61)},
            {"opaque noise", noise(40, 37, 1, true)},
            {"noise with alpha", noise(33, 29, 2)},
            {"flat", filled(30, 20, qRgb(90, 120, 200))},
            {"flat see-through", filled(25, 24, qRgba(10, 20, 30, 77))},
            {"edges", edges(64, 48)},
            {"few see-through", fewSeeThrough(45, 40)},
            {"exactly the largest window", noise(11, 11, 3)},
            {"one window high", noise(50, 11, 4, true)},
            {"one window wide", noise(11, 50, 5)},
            {"rgb32", noise(30, 30, 6, true).convertToFormat(QImage::Format_RGB32)},
        };
        for (const auto& [name, picture] : pictures)
            QTest::newRow(name) << picture;
    }

    // Each row at the four radii, on all cores and on one.
    void sameAsLibrary()
    {
        QFETCH(QImage, picture);
        for (double radius : kRadii) {
            QVERIFY(MedianFilter::fits(picture, radius));
            const QImage expected = library(picture, radius);
            // 0 sets no limit and 1 runs on a single thread. Both must give the library's pixels,
            // so the way the rows are shared out cannot show in the result.
            for (int threads : {0, 1}) {
                KitParallel::SetThreadLimit(threads);
                const QImage got = MedianFilter::apply(picture, radius);
                // Holds for the rgb32 row too: the result format does not follow the input.
                QCOMPARE(got.format(), QImage::Format_ARGB32);
                // The quick comparison decides. The loops run only on a mismatch, to name the
                // first differing pixel in the message.
                if (got != expected) {
                    for (int y = 0; y < got.height(); ++y)
                        for (int x = 0; x < got.width(); ++x)
                            if (got.pixel(x, y) != expected.pixel(x, y))
                                QFAIL(qPrintable(QStringLiteral("radius %1, %2 threads: first difference at %3,%4: %5 against %6")
                                                     .arg(radius).arg(threads).arg(x).arg(y)
                                                     .arg(got.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16)));
                    QCOMPARE(got.size(), expected.size());
                }
            }
        }
    }

    void smallerThanTheWindow_data()
    {
        QTest::addColumn<QImage>("picture");
        // The shorter side decides. 5 x 5 takes radius 2 (window 5) but not 3 (window 7), and 9 x
        // 40 takes radius 4 (window 9) but not 5 (window 11).
        QTest::addColumn<double>("largestFitting"); // 0: none
        QTest::newRow("1 x 1") << noise(1, 1, 8) << 0.0;
        QTest::newRow("2 x 3") << noise(2, 3, 9) << 0.0;
        QTest::newRow("5 x 1") << noise(5, 1, 10, true) << 0.0;
        QTest::newRow("5 x 5") << noise(5, 5, 11) << 2.0;
        QTest::newRow("9 x 40") << noise(9, 40, 12, true) << 4.0;
        QTest::newRow("null") << QImage() << 0.0;
    }

    // What the library refuses is not filtered here either; what it takes is
    // filtered the same.
    void smallerThanTheWindow()
    {
        QFETCH(QImage, picture);
        QFETCH(double, largestFitting);
        for (double radius : kRadii) {
            const bool fits = radius <= largestFitting;
            QCOMPARE(MedianFilter::fits(picture, radius), fits);
            const QImage got = MedianFilter::apply(picture, radius);
            // A null picture only has to get through fits() and apply(). There is nothing to hand
            // to the library for comparison.
            if (picture.isNull())
                continue;
            if (fits) {
                QCOMPARE(got, library(picture, radius));
            } else {
                QVERIFY(got.isNull());
                // Shows that the limit is the library's own: it throws for the same picture and
                // radius for which apply() gives a null image.
                QVERIFY_THROWS_EXCEPTION(Magick::Exception, library(picture, radius));
            }
        }
    }
};

ZELVIN_TEST_MAIN(MedianTest)
#include "tst_median.moc"

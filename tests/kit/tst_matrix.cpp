// The 5 x 5 matrix filter: kernel orientation, left-out cells,
// displacement before scale, truncation, clamping, the unfiltered frame,
// premultiplied reading and threads.
#include "kittest.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace KitTest;

namespace {

constexpr qint64 kEmpty = 256; // what the dialog writes for an empty cell

// Repeatable noise: the same seed gives the same picture. Every pixel is opaque, so premultiplying
// changes no colour, and tests that need transparency set such a pixel themselves.
QImage randomPicture(int width, int height, quint32 seed)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    quint32 s = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The quint32 arithmetic wraps by definition. Colours come from the upper three bytes,
            // as the low bits of such a generator repeat after short periods.
            s = s * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgba(s >> 24, (s >> 16) & 0xFF, (s >> 8) & 0xFF, 255));
        }
    return picture;
}

void setAll(PictureMatrixMBS& p, qint64 w)
{
    for (quint32 y = 0; y < 5; ++y)
        for (quint32 x = 0; x < 5; ++x)
            p.Matrix(x, y) = w;
}

// The dialog's starting grid: -1 above, left, right and below, 5 in the middle.
void setStartingGrid(PictureMatrixMBS& p)
{
    // This has to come first, because it overwrites all 25 cells. The weights total 5 - 4 = 1, so
    // a flat level of 37 gives 185 - 148 = 37.
    setAll(p, kEmpty);
    p.Matrix(2, 1) = -1;
    p.Matrix(1, 2) = -1;
    p.Matrix(3, 2) = -1;
    p.Matrix(2, 3) = -1;
    p.Matrix(2, 2) = 5;
}

// Turns a pixel into text so that a failed QCOMPARE shows its four channels.
QString rgba(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

} // namespace

// Each test builds its own filter, fills in the source, the cells and the settings, calls Run()
// and then reads DestinationPicture. No state passes from one test to the next, so their order
// does not matter.
class MatrixTest : public QObject {
    Q_OBJECT

private slots:
    void newFilter()
    {
        PictureMatrixMBS p;
        for (quint32 y = 0; y < 5; ++y)
            for (quint32 x = 0; x < 5; ++x)
                QCOMPARE(p.Matrix(x, y), qint64(0));
        QCOMPARE(p.ScaleFactor, 1.0);
        QCOMPARE(p.Displacement, qint64(0));
        QVERIFY(p.SourcePicture.isNull());
        QVERIFY(p.DestinationPicture.isNull());
        // Both indexes are checked, 4 being the last valid one. In the second line the call throws
        // before there is a cell to assign to.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.Matrix(5, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.Matrix(0, 5) = 1);
    }

    void noSourceFails()
    {
        PictureMatrixMBS p;
        // The destination is filled beforehand, so the null check after Run() shows that a failed
        // run clears an old result and does not leave it standing.
        p.DestinationPicture = QImage(2, 2, QImage::Format_ARGB32);
        QVERIFY(!p.Run());
        QVERIFY(p.DestinationPicture.isNull());
    }

    // The worked example of the matrix dialog: red around the pixel 10..90, a
    // horizontal-gradient kernel with cells 7 and 17 empty, sum 80.
    void workedExample_data()
    {
        QTest::addColumn<qint64>("displacement");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("greenAndBlue"); // their sums are 0
        // The red sum is (30 - 10) + 2 * (60 - 40) + (90 - 70) = 80. With 128 and 0.5 this gives
        // (128 + 80) * 0.5 = 104, where scaling first would give 168. With 1 and 0.5 it is 40.5,
        // cut to 40. With -100 it is -20, so 0, and with 30 and 2.5 it is 275, so 255.
        QTest::newRow("0, 1.0") << qint64(0) << 1.0 << 80 << 0;
        QTest::newRow("128, 0.5: displacement before scale") << qint64(128) << 0.5 << 104 << 64;
        QTest::newRow("1, 0.5: truncated") << qint64(1) << 0.5 << 40 << 0;
        QTest::newRow("-100, 1.0: clamped at 0") << qint64(-100) << 1.0 << 0 << 0;
        QTest::newRow("30, 2.5: clamped at 255") << qint64(30) << 2.5 << 255 << 75;
    }

    void workedExample()
    {
        QFETCH(qint64, displacement);
        QFETCH(double, scale);
        QFETCH(int, red);
        QFETCH(int, greenAndBlue);
        QImage picture(5, 5, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 0, 255));
        // The level runs on from row to row: 10, 20, 30 in row 1, 40 to 60 in row 2 and 70 to 90
        // in row 3.
        int level = 10;
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 3; ++x, level += 10)
                picture.setPixel(x, y, qRgba(level, 0, 0, 255));
        PictureMatrixMBS p;
        p.SourcePicture = picture;
        // Cells (2, 1) and (2, 3) are not set again below, so they stay empty and the pixels 20
        // and 80 do not count.
        setAll(p, kEmpty);
        p.Matrix(1, 1) = -1;
        p.Matrix(3, 1) = 1;
        p.Matrix(1, 2) = -2;
        p.Matrix(2, 2) = 0;
        p.Matrix(3, 2) = 2;
        p.Matrix(1, 3) = -1;
        p.Matrix(3, 3) = 1;
        p.Displacement = displacement;
        p.ScaleFactor = scale;
        QVERIFY(p.Run());
        QCOMPARE(rgba(p.DestinationPicture.pixel(2, 2)), rgba(qRgba(red, greenAndBlue, greenAndBlue, 255)));
    }

    // Matrix(x, y) weights the pixel x - 2 columns right and y - 2 rows down.
    void kernelOrientation()
    {
        QImage picture(5, 5, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 0, 255));
        picture.setPixel(4, 1, qRgba(7, 0, 0, 255)); // two right, one up
        PictureMatrixMBS p;
        p.SourcePicture = picture;
        // A new filter has 0 in all its cells, so this one weight decides the result: 3 * 7 = 21.
        p.Matrix(4, 1) = 3;
        QVERIFY(p.Run());
        QCOMPARE(qRed(p.DestinationPicture.pixel(2, 2)), 21);
        p.Matrix(4, 1) = 0;
        // The mirrored cell now points at column 1, row 4, which is black. If x and y were
        // swapped, it would find the red pixel and give 21 again.
        p.Matrix(1, 4) = 3;
        QVERIFY(p.Run());
        QCOMPARE(qRed(p.DestinationPicture.pixel(2, 2)), 0);
    }

    void startingGridKeepsFlatAreas()
    {
        QImage picture(12, 9, QImage::Format_ARGB32);
        picture.fill(qRgba(37, 201, 90, 255));
        PictureMatrixMBS p;
        p.SourcePicture = picture;
        setStartingGrid(p);
        QVERIFY(p.Run());
        // The window reaches two pixels each way, so in 12 x 9 the filtered block is columns 2..9
        // and rows 2..6.
        for (int y = 2; y <= 6; ++y)
            for (int x = 2; x <= 9; ++x)
                QCOMPARE(rgba(p.DestinationPicture.pixel(x, y)), rgba(qRgba(37, 201, 90, 255)));
    }

    void onlyTheInnerBlockIsWritten()
    {
        PictureMatrixMBS p;
        p.SourcePicture = randomPicture(10, 10, 3);
        p.SourcePicture.setPixel(0, 0, qRgba(1, 2, 3, 255));
        setStartingGrid(p);
        QVERIFY(p.Run());
        const QImage& d = p.DestinationPicture;
        QCOMPARE(d.size(), QSize(10, 10));
        QCOMPARE(d.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // For a side of 10 the filtered positions run from 2 to 10 - 3 = 7. All others
                // have to equal the source.
                const bool inner = x >= 2 && x <= 7 && y >= 2 && y <= 7;
                if (inner)
                    QCOMPARE(qAlpha(d.pixel(x, y)), 255);
                else
                    QCOMPARE(rgba(d.pixel(x, y)), rgba(p.SourcePicture.pixel(x, y))); // the source's own frame
            }
    }

    void cellsOf255OrMoreTakeNoPart_data()
    {
        QTest::addColumn<qint64>("weight");
        for (qint64 w : {qint64(0), qint64(255), qint64(256), qint64(300), qint64(1000)})
            QTest::addRow("%lld", static_cast<long long>(w)) << w;
    }

    void cellsOf255OrMoreTakeNoPart()
    {
        QFETCH(qint64, weight);
        PictureMatrixMBS p;
        p.SourcePicture = randomPicture(9, 8, 5);
        setStartingGrid(p);
        p.Run();
        // The reference is made with both corners empty, so every weight in the table has to act
        // just like an empty cell.
        const QImage reference = p.DestinationPicture;
        p.Matrix(0, 0) = weight;
        p.Matrix(4, 4) = weight;
        QVERIFY(p.Run());
        QCOMPARE(p.DestinationPicture, reference);
        // Only one corner changes, and 254 is the highest weight that still counts; it has to
        // alter the picture, which shows that the cell is really read.
        p.Matrix(0, 0) = 254; // below the limit it counts
        QVERIFY(p.Run());
        QVERIFY(p.DestinationPicture != reference);
    }

    void scaleZeroMakesEveryFilteredPixelBlack()
    {
        PictureMatrixMBS p;
        p.SourcePicture = randomPicture(8, 8, 9);
        setStartingGrid(p);
        p.Displacement = 100;
        p.ScaleFactor = 0.0;
        QVERIFY(p.Run());
        // (100 + sum) * 0 is 0 whatever the sum, so the displacement does not show. Alpha is still
        // written as 255.
        for (int y = 2; y <= 5; ++y)
            for (int x = 2; x <= 5; ++x)
                QCOMPARE(p.DestinationPicture.pixel(x, y), qRgba(0, 0, 0, 255));
    }

    void smallPicturesAreNotFiltered_data()
    {
        QTest::addColumn<QSize>("size");
        // In each size at least one side is below 5. For a side of 4 the last filtered position
        // would be 4 - 3 = 1, which is before the first one, 2.
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("4 x 4") << QSize(4, 4);
        QTest::newRow("4 x 10") << QSize(4, 10);
        QTest::newRow("10 x 4") << QSize(10, 4);
    }

    void smallPicturesAreNotFiltered()
    {
        QFETCH(QSize, size);
        PictureMatrixMBS p;
        p.SourcePicture = randomPicture(size.width(), size.height(), 1);
        setStartingGrid(p);
        QVERIFY(p.Run());
        QCOMPARE(p.DestinationPicture.size(), size);
        QCOMPARE(p.DestinationPicture, p.SourcePicture); // nothing filtered: the source as it was
    }

    void coloursAreReadPremultiplied()
    {
        QImage picture(5, 5, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 0, 255));
        // Premultiplied, this pixel is (0, 0, 0), so a weight of 1 has to give black. Reading the
        // stored colour would give white.
        picture.setPixel(2, 2, qRgba(255, 255, 255, 0)); // fully transparent white
        PictureMatrixMBS p;
        p.SourcePicture = picture;
        p.Matrix(2, 2) = 1;
        QVERIFY(p.Run());
        QCOMPARE(rgba(p.DestinationPicture.pixel(2, 2)), rgba(qRgba(0, 0, 0, 255)));

        const QRgb half = qRgba(200, 100, 50, 128);
        picture.setPixel(2, 2, half);
        // The picture has to be assigned again: QImage copies share their pixels only until one is
        // written to, so the setPixel above did not reach the filter's copy. The expected colour
        // is (100, 50, 25), with alpha 255 and not 128.
        p.SourcePicture = picture;
        QVERIFY(p.Run());
        const QRgb premultiplied = qPremultiply(half);
        QCOMPARE(rgba(p.DestinationPicture.pixel(2, 2)),
            rgba(qRgba(qRed(premultiplied), qGreen(premultiplied), qBlue(premultiplied), 255)));
    }

    void runsDoNotCompoundAndLeaveTheSourceAlone()
    {
        PictureMatrixMBS p;
        const QImage source = randomPicture(30, 20, 4);
        // copy() makes separate pixels at once, which gives a record that does not depend on
        // `source`.
        const QImage copy = source.copy();
        p.SourcePicture = source;
        setStartingGrid(p);
        QVERIFY(p.Run());
        const QImage first = p.DestinationPicture;
        // The second run has to start from the source again. Filtering the last result further
        // would sharpen it twice and differ from `first`.
        QVERIFY(p.Run());
        QCOMPARE(p.DestinationPicture, first);
        QCOMPARE(source, copy);
        QCOMPARE(p.SourcePicture, copy);
    }

    void resolutionIsCopied()
    {
        QImage picture = randomPicture(6, 6, 2);
        // The two values differ, so swapping the directions would be noticed.
        picture.setDotsPerMeterX(3937);
        picture.setDotsPerMeterY(7874);
        PictureMatrixMBS p;
        p.SourcePicture = picture;
        QVERIFY(p.Run());
        QCOMPARE(p.DestinationPicture.dotsPerMeterX(), 3937);
        QCOMPARE(p.DestinationPicture.dotsPerMeterY(), 7874);
    }

    void hugeValuesStayInRange()
    {
        PictureMatrixMBS p;
        p.SourcePicture = randomPicture(7, 7, 6);
        // This weight times any level above 1 does not fit in a qint64. The test therefore asks
        // only that red ends at one of the limits and that alpha is 255.
        p.Matrix(2, 2) = std::numeric_limits<qint64>::min();
        p.Displacement = std::numeric_limits<qint64>::max();
        p.ScaleFactor = 1e300;
        QVERIFY(p.Run());
        const QRgb v = p.DestinationPicture.pixel(3, 3);
        QVERIFY(qRed(v) == 0 || qRed(v) == 255);
        QCOMPARE(qAlpha(v), 255);
    }

    // The pass against a plain rendering of the filter formula, for small and for
    // very large weights (the latter take the 64-bit route).
    void agreesWithTheFilterFormula_data()
    {
        QTest::addColumn<qint64>("spread");
        QTest::addColumn<qint64>("displacement");
        QTest::addColumn<double>("scale");
        QTest::newRow("small weights, scale 1") << qint64(8) << qint64(17) << 1.0;
        QTest::newRow("small weights, scale 0.3") << qint64(8) << qint64(-40) << 0.3;
        QTest::newRow("small weights, negative scale") << qint64(8) << qint64(-300) << -0.75;
        // A full window of such weights can reach 20000000 * 255 * 25, about 1.3e11, far beyond 32
        // bits.
        QTest::newRow("large weights") << qint64(20000000) << qint64(5) << 0.001;
        // The displacement is limited to 2147483647 before scaling, which gives about 214.7 and so
        // 214. Unlimited, it would give 400 and end at 255.
        QTest::newRow("large displacement") << qint64(3) << qint64(4000000000LL) << 1e-7;
    }

    void agreesWithTheFilterFormula()
    {
        QFETCH(qint64, spread);
        QFETCH(qint64, displacement);
        QFETCH(double, scale);
        QImage picture = randomPicture(41, 23, 13);
        picture.setPixel(5, 5, qRgba(90, 80, 70, 100)); // read premultiplied
        PictureMatrixMBS p;
        p.SourcePicture = picture;
        quint32 s = 5;
        for (quint32 y = 0; y < 5; ++y)
            for (quint32 x = 0; x < 5; ++x) {
                s = s * 1664525u + 1013904223u;
                // The remainder lies in 0..2 * spread, so for a spread of 8 the weights run from
                // -8 to 8. The next line makes a cell empty when the top two bits of s are 0.
                const qint64 w = static_cast<qint64>(s % (2 * spread + 1)) - spread;
                p.Matrix(x, y) = (s >> 30) == 0 ? kEmpty : w;
            }
        p.Displacement = displacement;
        p.ScaleFactor = scale;
        QVERIFY(p.Run());
        const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const qint64 d = std::clamp<qint64>(displacement, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        for (int y = 2; y <= picture.height() - 3; ++y)
            for (int x = 2; x <= picture.width() - 3; ++x) {
                int channel[3];
                for (int c = 0; c < 3; ++c) {
                    qint64 sum = 0;
                    for (int j = 0; j < 5; ++j)
                        for (int i = 0; i < 5; ++i) {
                            const qint64 w = p.Matrix(i, j);
                            if (w >= 255)
                                continue;
                            const QRgb q = premultiplied.pixel(x - 2 + i, y - 2 + j);
                            sum += w * (c == 0 ? qRed(q) : c == 1 ? qGreen(q) : qBlue(q));
                        }
                    // trunc cuts towards zero, for negative values too. The limits are tested
                    // while the value is still a double, because converting one that is out of
                    // range to int is undefined.
                    const double v = std::trunc(static_cast<double>(d + sum) * scale);
                    channel[c] = v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
                }
                QCOMPARE(rgba(p.DestinationPicture.pixel(x, y)), rgba(qRgba(channel[0], channel[1], channel[2], 255)));
            }
    }

    void singleAndMultiThreadedAgree()
    {
        PictureMatrixMBS p;
        p.SourcePicture = randomPicture(331, 457, 8);
        quint32 s = 77;
        for (quint32 y = 0; y < 5; ++y)
            for (quint32 x = 0; x < 5; ++x) {
                s = s * 1664525u + 1013904223u;
                // The top four bits give 0..15, so the weights lie in -6..9 and all 25 cells take
                // part.
                p.Matrix(x, y) = static_cast<qint64>(s >> 28) - 6;
            }
        p.Displacement = 40;
        p.ScaleFactor = 0.37;
        p.Threads = 1;
        QVERIFY(p.Run());
        // Kept as the reference; the runs below change only Threads, so a difference can come only
        // from how the rows are shared out.
        const QImage one = p.DestinationPicture;
        for (int threads : {2, 3, 0}) {
            p.Threads = threads;
            QVERIFY(p.Run());
            QCOMPARE(p.DestinationPicture, one);
        }
    }
};

QTEST_APPLESS_MAIN(MatrixTest)
#include "tst_matrix.moc"

// The program's own pixel algorithms on their own: white balance, posterize,
// pencil dodge and blend, prism waves and the deskew angle search.
#include "imageopstest.h"

#include "imageops/pixelalgorithms.h"
#include "kit/kitparallel.h"

#include <QPainter>
#include <cmath>

using namespace ImageOpsTest;
using namespace PixelAlgorithms;

namespace {

// Builds a picture one pixel high from the list, so a test can state its input and expected output
// pixel by pixel. ARGB32 is not premultiplied, so the colour of a pixel with alpha 0 is kept as
// given. An empty list gives a null image.
QImage row(const QList<QRgb>& pixels)
{
    QImage picture(int(pixels.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < pixels.size(); ++x)
        picture.setPixel(x, 0, pixels[x]);
    return picture;
}

// A page with dark vertical rules and lines of "text", turned by degrees
// (positive turns the x axis toward the y axis) on white.
QImage skewedPage(double degrees)
{
    // Hard-edged dark shapes on white: without antialiasing there are no half tones that could
    // fall on either side of the black threshold. The upright rules matter most, as at angle 0 the
    // search gathers dark pixels by column, so it scores highest when the rules line up with its
    // bins.
    QImage page(240, 240, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // QPainter applies the last transform to the points first: the centre (120, 120) moves to the
    // origin, the page turns there, then moves back. Without the two moves the turn would be about
    // the top left corner and push much of the text off the page.
    p.translate(120, 120);
    p.rotate(degrees);
    p.translate(-120, -120);
    for (int x = 20; x <= 110; x += 30)
        p.fillRect(QRect(x, 12, 3, 150), Qt::black);
    for (int y = 30; y <= 150; y += 12)
        p.fillRect(QRect(24, y, 80, 4), QColor(60, 60, 60));
    // Ends the painting before the page is returned, as the painter would otherwise still be
    // active on it while the result is handed over.
    p.end();
    return page;
}

// The wave formula of one pixel at one level.
int wave(double value)
{
    // The cast cuts toward zero and % keeps the sign, so abs comes last: -300.7 becomes -300, then
    // -45, then 45. A value of 255 gives 0, and the result lies between 0 and 254.
    const qint64 t = qint64(value);
    return int(std::abs(t % 255));
}

} // namespace

// Each test slot with a _data partner runs once per row of that table. Expected values are either
// worked by hand or computed here from a plain form of the formula. Q_OBJECT in a .cpp file is why
// the moc output is included at the end.
class AlgorithmsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when a check has failed and left the test
    // early, so a thread limit set by one test doesn't carry over into the next.
    void cleanup() { KitParallel::SetThreadLimit(0); }

    void whiteBalanceWorkedExamples_data()
    {
        // The type of a column must match what the rows stream in and what QFETCH asks for. That
        // is why the offsets are written as qint64(0): a plain 0 is an int and would be refused at
        // run time.
        QTest::addColumn<double>("gamma");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        // The channel means of the two input pixels are 150, 100 and 75, and their average is
        // 108.33. Red is therefore scaled by 108.33 / 150: 200 becomes 144.4 and is cut to 144.
        // Blue is scaled by 108.33 / 75, so 50 becomes 72.2.
        QTest::newRow("gamma 1") << 1.0 << qint64(0) << QList<int>({144, 108, 72}) << QList<int>({72, 108, 144});
        // Gamma works on the balanced value before it is cut to an integer: 255 x sqrt(108.33 /
        // 255) is 166.2, giving 166, whereas starting from 108 would give 165. The cut at the end
        // is not a rounding either, as 191.9 gives 191.
        QTest::newRow("gamma 2") << 2.0 << qint64(0) << QList<int>({191, 166, 135}) << QList<int>({135, 166, 191});
        QTest::newRow("offset 50") << 1.0 << qint64(50) << QList<int>({194, 158, 122}) << QList<int>({122, 158, 194});
    }

    void whiteBalanceWorkedExamples()
    {
        QFETCH(double, gamma);
        QFETCH(qint64, offset);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        const QImage out = autoWhiteBalance(row({qRgb(200, 100, 50), qRgb(100, 100, 100)}), gamma, offset);
        QCOMPARE(rgb(out.pixel(0, 0)), first);
        QCOMPARE(rgb(out.pixel(1, 0)), second);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 255);
    }

    void whiteBalanceEdges_data()
    {
        QTest::addColumn<QImage>("in");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QImage>("out");
        QTest::newRow("uniform grey unchanged") << filled(3, 2, qRgb(90, 90, 90)) << 1.0 << qint64(0)
                                                << filled(3, 2, qRgb(90, 90, 90));
        QTest::newRow("offset 100 clamps at 255") << filled(2, 2, qRgb(200, 200, 200)) << 1.0 << qint64(100)
                                                  << filled(2, 2, qRgb(255, 255, 255));
        QTest::newRow("offset -100 clamps at 0") << filled(2, 2, qRgb(50, 50, 50)) << 1.0 << qint64(-100)
                                                 << filled(2, 2, qRgb(0, 0, 0));
        // No blue anywhere: blue keeps a gain of 1 instead of 0 x infinity.
        QTest::newRow("channel with mean 0") << row({qRgb(100, 50, 0), qRgb(50, 100, 0)}) << 1.0 << qint64(0)
                                             << row({qRgb(66, 33, 0), qRgb(33, 66, 0)});
        // All three means are 0, so there is nothing to balance and no division by a mean may take
        // place; only the offset of 30 shows.
        QTest::newRow("all black") << filled(2, 2, qRgb(0, 0, 0)) << 1.0 << qint64(30)
                                   << filled(2, 2, qRgb(30, 30, 30));
        QTest::newRow("transparent pixel counts and turns opaque")
            << row({qRgba(40, 40, 40, 0), qRgb(40, 40, 40)}) << 1.0 << qint64(0) << filled(2, 1, qRgb(40, 40, 40));
    }

    void whiteBalanceEdges()
    {
        QFETCH(QImage, in);
        QFETCH(double, gamma);
        QFETCH(qint64, offset);
        QFETCH(QImage, out);
        QVERIFY(samePixels(autoWhiteBalance(in, gamma, offset), out));
    }

    void posterizeSteps_data()
    {
        QTest::addColumn<qint64>("levels");
        QTest::addColumn<int>("step");
        // The step is 255 / (levels - 1) in integers, with levels first held to 2..256. So 87
        // levels give 255 / 86 = 2 and 129 give 255 / 128 = 1. Counts of 1, 0 and -7 act as 2,
        // which also keeps the divisor from being 0 or negative.
        const QList<QPair<int, int>> table = {{2, 255}, {3, 127}, {4, 85}, {5, 63}, {6, 51}, {8, 36}, {16, 17},
                                              {32, 8}, {64, 4}, {87, 2}, {128, 2}, {129, 1}, {256, 1},
                                              {1, 255}, {0, 255}, {-7, 255}, {257, 1}, {100000, 1}};
        for (const auto& [levels, step] : table)
            QTest::newRow(qPrintable(QString::number(levels))) << qint64(levels) << step;
    }

    void posterizeSteps()
    {
        QFETCH(qint64, levels);
        QFETCH(int, step);
        QCOMPARE(posterizeStep(levels), step);
    }

    void posterizeValues_data()
    {
        QTest::addColumn<qint64>("levels");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QList<int>>("out");
        QTest::newRow("2 levels") << qint64(2) << qRgb(127, 128, 0) << QList<int>({0, 255, 0});
        // The step is 85, and a channel goes to the nearest multiple: 100 / 85 = 1.18 gives 85,
        // 200 / 85 = 2.35 gives 170, and 42 / 85 = 0.49 gives 0.
        QTest::newRow("4 levels") << qint64(4) << qRgb(100, 200, 42) << QList<int>({85, 170, 0});
        QTest::newRow("4 levels, 43 rounds up") << qint64(4) << qRgb(43, 43, 43) << QList<int>({85, 85, 85});
        // With step 2 the odd values lie halfway and go up: 1 becomes 2 and 3 becomes 4. Rounding
        // halves to even would turn 1 into 0.
        QTest::newRow("128 levels") << qint64(128) << qRgb(1, 2, 3) << QList<int>({2, 2, 4});
        // 256 and 258 would wrap to 0 and 2; they stay at the top instead.
        QTest::newRow("128 levels, 255 reaches 256") << qint64(128) << qRgb(255, 254, 253) << QList<int>({255, 254, 254});
        QTest::newRow("64 levels") << qint64(64) << qRgb(254, 255, 250) << QList<int>({255, 255, 252});
        QTest::newRow("32 levels") << qint64(32) << qRgb(252, 251, 3) << QList<int>({255, 248, 0});
        QTest::newRow("40 levels, 258") << qint64(40) << qRgb(255, 252, 2) << QList<int>({255, 252, 0});
        // The step is 13: 254 / 13 = 19.5 rounds to 20, and 20 x 13 = 260 is held at 255. At the
        // low end 7 / 13 = 0.54 rounds up to 13.
        QTest::newRow("20 levels, 260") << qint64(20) << qRgb(254, 255, 7) << QList<int>({255, 255, 13});
        QTest::newRow("256 levels: unchanged") << qint64(256) << qRgb(17, 99, 201) << QList<int>({17, 99, 201});
    }

    void posterizeValues()
    {
        QFETCH(qint64, levels);
        QFETCH(QRgb, in);
        QFETCH(QList<int>, out);
        // The second pixel is fully transparent, to check that the result is made opaque whatever
        // alpha came in.
        const QImage result = posterize(row({in, qRgba(0, 0, 0, 0)}), levels);
        QCOMPARE(rgba(result.pixel(0, 0)), out + QList<int>({255}));
        QCOMPARE(qAlpha(result.pixel(1, 0)), 255);
    }

    void dodgePairs_data()
    {
        QTest::addColumn<int>("grey");
        QTest::addColumn<int>("negative");
        QTest::addColumn<int>("out");
        // The dodge is grey x 255 / (255 - negative), cut to an integer and capped at 255: 100 x
        // 255 / 155 = 164.5 gives 164.
        QTest::newRow("100, 100") << 100 << 100 << 164;
        QTest::newRow("200, 50") << 200 << 50 << 248;
        QTest::newRow("100, 155") << 100 << 155 << 255;
        QTest::newRow("128, 127") << 128 << 127 << 255;
        QTest::newRow("0, 0") << 0 << 0 << 0;
        // With a negative of 255 the divisor would be 0. That case gives 255 even for grey 0,
        // where the fraction itself would be 0 / 0.
        QTest::newRow("0, 255") << 0 << 255 << 255;
        QTest::newRow("200, 255") << 200 << 255 << 255;
        QTest::newRow("255, 254") << 255 << 254 << 255;
    }

    void dodgePairs()
    {
        QFETCH(int, grey);
        QFETCH(int, negative);
        QFETCH(int, out);
        QCOMPARE(dodge(grey, negative), out);
        // The same through the picture form, channel by channel.
        const QImage result = colourDodge(row({qRgb(grey, 0, grey)}), row({qRgb(negative, 255, 0)}));
        // Different pairs in the three channels show up any mix-up between them. Green is the pair
        // 0, 255 and must be 255; blue has a negative of 0, which leaves grey as it is.
        QCOMPARE(rgba(result.pixel(0, 0)), QList<int>({out, 255, dodge(grey, 0), 255}));
    }

    void blendPairs_data()
    {
        QTest::addColumn<QRgb>("sketch");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QList<int>>("out");
        // This row and the next two share one expected result: sketch values of 0 and 20 are
        // raised to 30 before blending.
        QTest::newRow("dark sketch counts as 30") << qRgb(20, 20, 20) << qRgb(90, 60, 30) << 1.5 << QList<int>({136, 85, 34});
        QTest::newRow("sketch 0 as 30") << qRgb(0, 0, 0) << qRgb(90, 60, 30) << 1.5 << QList<int>({136, 85, 34});
        QTest::newRow("sketch 30") << qRgb(30, 30, 30) << qRgb(90, 60, 30) << 1.5 << QList<int>({136, 85, 34});
        // The white cut-off goes by the sum of the three sketch channels: 3 x 246 = 738 is white
        // whatever the colour, and one less is blended. The next row uses black as its colour, so
        // a blended result of 0 can't be mistaken for white.
        QTest::newRow("sum 738: white") << qRgb(246, 246, 246) << qRgb(10, 20, 30) << 6.0 << QList<int>({255, 255, 255});
        QTest::newRow("sum 737: blended") << qRgb(246, 246, 245) << qRgb(0, 0, 0) << 1.5 << QList<int>({0, 0, 0});
        // 1030, 676 and -110 before clamping: they must not wrap.
        QTest::newRow("clamped, not wrapped") << qRgb(100, 100, 100) << qRgb(200, 120, 40) << 6.0 << QList<int>({255, 255, 0});
    }

    void blendPairs()
    {
        QFETCH(QRgb, sketch);
        QFETCH(QRgb, colour);
        QFETCH(double, weight);
        QFETCH(QList<int>, out);
        const QImage result = blendWithColor(row({sketch}), row({colour}), weight);
        QCOMPARE(rgba(result.pixel(0, 0)), out + QList<int>({255}));
    }

    void blendNeedsOneSize()
    {
        // Pictures of different sizes give a null image, which a caller has to check for before
        // using the result.
        QVERIFY(blendWithColor(filled(2, 2, 0xff000000), filled(2, 3, 0xff000000), 6.0).isNull());
    }

    void prismWorkedExamples()
    {
        const QImage white = filled(30, 11, qRgb(255, 255, 255));
        QImage target(30, 11, QImage::Format_ARGB32);
        fractalTransform(white, target, 1);
        // Red is sin(10 / 15) x 255 = 157.7, cut to 157. Green is cos(0) x 255 = 255, which the
        // remainder by 255 turns into 0, so full white comes out without green in row 0.
        QCOMPARE(rgba(target.pixel(10, 0)), QList<int>({157, 0, 0, 255}));
        // Red is sin(1.6) x 255 = 254.9, green cos(0.5) x 255 = 223.8 and blue sin(240 / 100) x
        // 255 = 172.2, each cut to an integer.
        QCOMPARE(rgba(target.pixel(24, 10)), QList<int>({254, 223, 172, 255}));
        QCOMPARE(rgba(target.pixel(0, 0)), QList<int>({0, 0, 0, 255}));
        // Column 0 has sin(0) in both red and blue, and row 0 has it in blue, so those stay 0. No
        // channel reaches 255, since a remainder by 255 is at most 254.
        for (int y = 0; y < 11; ++y) {
            QCOMPARE(qRed(target.pixel(0, y)), 0);
            QCOMPARE(qBlue(target.pixel(0, y)), 0);
            for (int x = 0; x < 30; ++x) {
                const QRgb p = target.pixel(x, y);
                QVERIFY(qRed(p) < 255 && qGreen(p) < 255 && qBlue(p) < 255);
            }
        }
        for (int x = 0; x < 30; ++x)
            QCOMPARE(qBlue(target.pixel(x, 0)), 0);
    }

    void prismChannelsFollowTheirWaves()
    {
        QImage source = pattern(40, 25);
        source.setPixel(3, 4, qRgba(200, 100, 50, 0)); // transparent: painted opaque all the same
        QImage target(40, 25, QImage::Format_ARGB32);
        fractalTransform(source, target, 1);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QRgb s = source.pixel(x, y);
                const QList<int> expected = {wave(std::sin(x / 15.0) * qRed(s)), wave(std::cos(y / 20.0) * qGreen(s)),
                                             wave(std::sin(double(x * y) / 100.0) * qBlue(s)), 255};
                QCOMPARE(rgba(target.pixel(x, y)), expected);
            }
        }
        // The source may be smaller than the target. Black makes waves of 0, so the pixel left at
        // (4, 4) by the first call must be overwritten with opaque black.
        fractalTransform(filled(5, 5, qRgb(0, 0, 0)), target, 1);
        QCOMPARE(rgba(target.pixel(4, 4)), QList<int>({0, 0, 0, 255}));
    }

    // The blue wave is bit for bit the one made with the library's sine, over
    // the whole range of column x row that a 32767 x 32767 picture reaches.
    void prismBlueMatchesTheLibrarySine()
    {
        quint64 seed = 99;
        // A small generator with a fixed start gives the same cases in each run. The
        // multiplication wraps at 64 bits by design, and the shift drops the low bits, which are
        // the least random in this kind of generator.
        auto next = [&seed] { seed = seed * 6364136223846793005ull + 1442695040888963407ull; return seed >> 11; };
        // Hand-picked cases: zero, products near a quarter wave (157) and near a multiple of pi
        // (31416), both sides of 160000000 where the fast sine stops serving, and the largest
        // column x row, 32766 x 32766.
        QList<qint64> accs = {0, 1, 100, 157, 31416, 159999999, 160000001, qint64(32766) * 32766};
        for (int i = 0; i < 100000; ++i) {
            accs.append(qint64(next() % (qint64(32766) * 32766 + 1)));
            accs.append(qint64(next() % 160000000)); // where the fast sine serves
        }
        for (qint64 acc : accs) {
            for (int k : {1, 2, 7}) {
                const int blue = int(next() % 256);
                // The order of the products is part of the check: sine times k first, then times
                // blue. Doubles round after each step, so another grouping could land on the other
                // side of an integer and change the cut value.
                const int expected = wave((std::sin(double(acc) / 100.0) * double(k)) * double(blue));
                if (prismBlue(acc, k, blue) != expected)
                    QFAIL(qPrintable(QStringLiteral("acc %1, k %2, blue %3").arg(acc).arg(k).arg(blue)));
            }
        }
    }

    void prismLevels()
    {
        const QImage source = pattern(12, 9);
        // No level paints nothing.
        QImage untouched = filled(12, 9, qRgba(1, 2, 3, 4));
        fractalTransform(source, untouched, 0);
        fractalTransform(source, untouched, -3);
        QVERIFY(samePixels(untouched, filled(12, 9, qRgba(1, 2, 3, 4))));
        // Two levels: multiplier 2 from the source, then 1 over the target itself.
        QImage two(12, 9, QImage::Format_ARGB32);
        // The levels run from the highest multiplier down to 1, and the second pass reads what the
        // first wrote. The expected values are chained the same way: r1, g1 and b1 take the place
        // of the source channels in the second formula.
        fractalTransform(source, two, 2);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 12; ++x) {
                const QRgb s = source.pixel(x, y);
                const int r1 = wave((std::sin(x / 15.0) * qRed(s)) * 2.0);
                const int g1 = wave((std::cos(y / 20.0) * qGreen(s)) * 2.0);
                const int b1 = wave((std::sin(double(x * y) / 100.0) * 2.0) * qBlue(s));
                const QList<int> expected = {wave(std::sin(x / 15.0) * r1), wave(std::cos(y / 20.0) * g1),
                                             wave(std::sin(double(x * y) / 100.0) * b1), 255};
                QCOMPARE(rgba(two.pixel(x, y)), expected);
            }
        }
        // Source and target may be one picture.
        QImage same = source;
        fractalTransform(same, same, 1);
        QImage other(12, 9, QImage::Format_ARGB32);
        fractalTransform(source, other, 1);
        QVERIFY(samePixels(same, other));
        QVERIFY(samePixels(source, pattern(12, 9)));
    }

    // Two dark pixels at 100 x 100: D = 141, 70 bins of 2.0142857, offset 35.
    void varianceBinGeometry_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("sameBin");
        // A dark pixel falls into bin floor((x cos a + y sin a) / 2.0142857 + 35). Column 49 gives
        // 59.3 and column 50 gives 59.8, both bin 59, while 51 gives 60.3.
        QTest::newRow("columns 49 and 50 share bin 59") << QPoint(49, 0) << QPoint(50, 0) << 0.0 << 2 << true;
        QTest::newRow("columns 50 and 51 differ") << QPoint(50, 0) << QPoint(51, 0) << 0.0 << 2 << false;
        // Column 71 gives 70.2, past the last bin 69, so that pixel is dropped rather than put
        // into the last bin. With one pixel counted, the sameBin value is not used.
        QTest::newRow("column 71 is beyond the bins") << QPoint(50, 0) << QPoint(71, 0) << 0.0 << 1 << true;
        // The sine of -30 degrees is -0.5, so row 98 projects to -49 and gives 10.7. Negative
        // projections are what the offset of 35 is for.
        QTest::newRow("-30: row 98 lands in bin 10") << QPoint(0, 98) << QPoint(0, 97) << -30.0 << 2 << true;
        QTest::newRow("-30: bins 10 and 11") << QPoint(0, 98) << QPoint(0, 94) << -30.0 << 2 << false;
    }

    void varianceBinGeometry()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(double, angle);
        QFETCH(int, counted);
        QFETCH(bool, sameBin);
        QImage picture = filled(100, 100, qRgb(255, 255, 255));
        picture.setPixel(a, qRgb(0, 255, 255));
        picture.setPixel(b, qRgb(126, 0, 0)); // red below 127 counts; green and blue are never looked at
        const double n = 70.0;
        // The variance over n bins is (sum of squared counts - total squared / n) / n. Two pixels
        // in one bin have a sum of squares of 4, in two bins of 2, while the total squared is 4 in
        // both cases.
        double expected = 0.0;
        if (counted == 1)
            expected = (1.0 - 1.0 / n) / n;
        else
            expected = sameBin ? (4.0 - 4.0 / n) / n : (2.0 - 4.0 / n) / n;
        QCOMPARE(varianceAtAngle(picture, angle, 1), expected);
    }

    void varianceCountsRedBelow127Only()
    {
        QImage picture = filled(100, 100, qRgb(255, 255, 255));
        picture.setPixel(10, 10, qRgb(127, 0, 0));
        QCOMPARE(varianceAtAngle(picture, 0.0, 1), 0.0);
        // Step 2 never looks at an odd column.
        picture.setPixel(11, 10, qRgb(0, 0, 0));
        // The comparison with 0.0 has no tolerance in effect, as the fuzzy compare scales with the
        // smaller value. A single counted pixel would already fail it.
        QCOMPARE(varianceAtAngle(picture, 0.0, 2), 0.0);
        QVERIFY(varianceAtAngle(picture, 0.0, 1) > 0.0);
    }

    void tinyPictures()
    {
        // The diagonal of 1 x 1 is 1, and half of it in integers is 0 bins, so this must return
        // before it divides by the number of bins.
        QCOMPARE(varianceAtAngle(filled(1, 1, qRgb(0, 0, 0)), 0.0, 2), 0.0);
        QCOMPARE(detectSkewAngle(filled(1, 1, qRgb(0, 0, 0))), 0.0);
        // 2 x 1: one bin, whose variance is always 0.
        QCOMPARE(varianceAtAngle(filled(2, 1, qRgb(0, 0, 0)), 10.0, 1), 0.0);
        // A score of 0 at all angles means no skew found and gives 0.0, not the smallest angle
        // that wins a tie between positive scores.
        QCOMPARE(detectSkewAngle(filled(2, 1, qRgb(0, 0, 0))), 0.0);
    }

    void skewSearchEdges_data()
    {
        QTest::addColumn<QRgb>("corner");
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<double>("angle");
        QTest::newRow("blank page") << qRgb(255, 255, 255) << QPoint(0, 0) << 0.0;
        // One dark pixel at the origin scores alike at every angle: the smallest wins.
        QTest::newRow("ties: smallest angle") << qRgb(0, 0, 0) << QPoint(0, 0) << -35.0;
        // The search decides black by the sum of the channels, here 127 + 128 + 128 = 383. That
        // differs from varianceAtAngle, which looks at red alone and would not count a red of 127.
        QTest::newRow("sum 383 is black") << qRgb(127, 128, 128) << QPoint(0, 0) << -35.0;
        QTest::newRow("sum 384 is white") << qRgb(128, 128, 128) << QPoint(0, 0) << 0.0;
        // The search samples even columns and rows only, so a lone dark pixel at an odd place
        // leaves the page blank to it.
        QTest::newRow("odd column never counts") << qRgb(0, 0, 0) << QPoint(1, 0) << 0.0;
        QTest::newRow("odd row never counts") << qRgb(0, 0, 0) << QPoint(0, 3) << 0.0;
    }

    void skewSearchEdges()
    {
        QFETCH(QRgb, corner);
        QFETCH(QPoint, where);
        QFETCH(double, angle);
        QImage picture = filled(40, 30, qRgb(255, 255, 255));
        picture.setPixel(where, corner);
        QCOMPARE(detectSkewAngle(picture), angle);
    }

    void skewOfASyntheticPage_data()
    {
        QTest::addColumn<double>("skew");
        QTest::newRow("7") << 7.0;
        QTest::newRow("-12") << -12.0;
        QTest::newRow("3.5") << 3.5;
        QTest::newRow("22") << 22.0;
        QTest::newRow("0") << 0.0;
    }

    void skewOfASyntheticPage()
    {
        QFETCH(double, skew);
        const double found = detectSkewAngle(skewedPage(skew));
        // Half a degree is the tolerance, as the turned page has stepped edges and the bins are
        // about two pixels wide. The sign must match as well: the angle found is the one the page
        // was turned by.
        QVERIFY2(std::abs(found - skew) <= 0.5, qPrintable(QString::number(found)));
    }

    void turningKeepsTheSize()
    {
        const QImage picture = pattern(31, 20);
        QVERIFY(samePixels(turnAboutCentre(picture, 0.0), picture));
        // Negative zero compares equal to zero and must take the same path, giving the picture
        // back pixel for pixel.
        QVERIFY(samePixels(turnAboutCentre(picture, -0.0), picture));
        const QImage turned = turnAboutCentre(picture, 0.4);
        QCOMPARE(turned.size(), picture.size());
        // The turned picture is cut to the old frame rather than enlarging it. The corner it no
        // longer covers is transparent, while the centre stays covered.
        QCOMPARE(qAlpha(turned.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(turned.pixel(15, 10)), 255);
    }

    void threadsGiveTheSameResult_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("white balance") << 0;
        QTest::newRow("posterize") << 1;
        QTest::newRow("dodge") << 2;
        QTest::newRow("blend") << 3;
        QTest::newRow("prism") << 4;
        QTest::newRow("skew") << 5;
    }

    void threadsGiveTheSameResult()
    {
        QFETCH(int, which);
        const QImage a = pattern(300, 180);
        // Scaled to the size of a, since blending needs one size, yet with other content, so that
        // the two inputs are not interchangeable.
        const QImage b = pattern(180, 300).scaled(300, 180);
        auto run = [&]() -> QImage {
            switch (which) {
            case 0: return autoWhiteBalance(a, 1.7, 12);
            case 1: return posterize(a, 7);
            case 2: return colourDodge(a, b);
            case 3: return blendWithColor(a, b, 4.5);
            case 4: {
                // The target starts with undefined pixels. The comparison therefore also relies on
                // the prism painting all of them in both runs.
                QImage t(a.size(), QImage::Format_ARGB32);
                fractalTransform(a, t, 3);
                return t;
            }
            default: {
                QImage r(1, 1, QImage::Format_ARGB32);
                // Packs the angle into one pixel in thousandths, so 9.0 is stored as 9000 and
                // samePixels can compare it like the other results. Going through qint64 first
                // keeps a negative angle well defined; a negative double cast straight to uint is
                // not.
                r.setPixel(0, 0, uint(qint64(detectSkewAngle(skewedPage(9.0)) * 1000)));
                return r;
            }
            }
        };
        // The reference comes from a single thread and the second run from the default limit. A
        // result that depended on how the rows are shared out, or on the order in which partial
        // sums are added, would differ here.
        KitParallel::SetThreadLimit(1);
        const QImage single = run();
        KitParallel::SetThreadLimit(0);
        QVERIFY(samePixels(run(), single));
    }
};

ZELVIN_TEST_MAIN(AlgorithmsTest)
#include "tst_algorithms.moc"

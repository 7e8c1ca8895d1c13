/*
 * Checks the arithmetic behind the image view through plain function calls, with no view or mouse
 * events. Most tests are tables: a _data method lists the rows and the method of the same name
 * runs once for each, fetching its columns by name. Results whose last bits matter go through
 * COMPARE_EXACT, the others through QCOMPARE. Brightness is checked both on single colours and
 * through row and column profiles of small images built in the test.
 */
#include "testsupport.h"

#include "canvas/viewmath.h"

#include <cmath>

using namespace ViewMath;

// Exact comparison: the documented values differ from the rounded ones only in
// the last bits, which QCOMPARE's fuzzy double comparison would hide.
#define COMPARE_EXACT(actual, expected)                                                            \
    QVERIFY2((actual) == (expected),                                                               \
             qPrintable(QStringLiteral("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

class ViewMathTest : public QObject {
    Q_OBJECT
private slots:
    void angle_data()
    {
        QTest::addColumn<double>("ax");
        QTest::addColumn<double>("ay");
        QTest::addColumn<double>("bx");
        QTest::addColumn<double>("by");
        QTest::addColumn<double>("expected");
        // The trailing digits are part of the expected result. Reordering the calculation or
        // changing its degree factor can alter them and fail this row.
        QTest::newRow("right angle") << 1.0 << 0.0 << 0.0 << 1.0 << 90.00000000000009;
        QTest::newRow("opposite") << -5.0 << 0.0 << 5.0 << 0.0 << 180.00000000000017;
        // The vectors differ only in length: 50 / (5 * 10) is a cosine of 1, hence angle 0.
        QTest::newRow("same direction") << 3.0 << 4.0 << 6.0 << 8.0 << 0.0;
        // A vector of length zero has no direction, and dividing by its length would give NaN; the
        // result is defined as 0.
        QTest::newRow("zero vector") << 0.0 << 0.0 << 1.0 << 0.0 << 0.0;
        // The cosine rounds to 1.0000000000000002 and -1.0000000000000002 here.
        QTest::newRow("same direction, cosine above 1") << 1.0 << 6.0 << 3.0 << 18.0 << 0.0;
        QTest::newRow("opposite, cosine below -1") << 3.0 << 3.0 << -3.0 << -3.0 << 180.00000000000017;
    }
    void angle()
    {
        QFETCH(double, ax);
        QFETCH(double, ay);
        QFETCH(double, bx);
        QFETCH(double, by);
        QFETCH(double, expected);
        const double angle = CalculateAngle(ax, ay, bx, by);
        // The arc cosine of a value even slightly outside -1 to 1 is NaN, so the cosine has to be
        // limited first.
        QVERIFY(!std::isnan(angle));
        COMPARE_EXACT(angle, expected);
    }

    void clamp()
    {
        QCOMPARE(Clamp(3, 5, 100), 5.0);
        QCOMPARE(Clamp(200, 5, 100), 100.0);
        // The bounds are crossed here, a case in which std::clamp has undefined behaviour, so it
        // cannot simply stand in for this function.
        QCOMPARE(Clamp(7, 10, 5), 10.0); // the low bound wins
    }

    void pointInside_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("inside");
        QTest::newRow("origin") << 0.0 << 0.0 << true;
        QTest::newRow("far corner, one past the last pixel") << 400.0 << 300.0 << true;
        QTest::newRow("right edge") << 400.0 << 0.5 << true;
        QTest::newRow("left of it") << -0.001 << 10.0 << false;
        QTest::newRow("right of it") << 400.5 << 10.0 << false;
        QTest::newRow("below it") << 10.0 << 300.25 << false;
        // Every comparison with NaN is false. A test for lying within the edges rejects it,
        // whereas one for lying beyond them would let it pass as inside.
        QTest::newRow("NaN") << std::nan("") << 10.0 << false;
    }
    void pointInside()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, inside);
        QCOMPARE(IsPointInside(x, y, 400, 300), inside);
    }

    void pointerToPixel_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<qint64>("pixel");
        // The offset is added before dividing: (5 + 10) / 2 = 7.5, truncated to 7.
        QTest::newRow("zoom 2, scrolled 10") << qint64(5) << qint64(10) << 2.0 << qint64(7);
        QTest::newRow("zoom 3 truncates") << qint64(8) << qint64(0) << 3.0 << qint64(2);
        // Below zoom 1 the pixel number grows: 15 / 0.5 = 30.
        QTest::newRow("zoom 0.5") << qint64(5) << qint64(10) << 0.5 << qint64(30);
        // Treating 0 as 1 avoids a division by zero.
        QTest::newRow("zoom 0 counts as 1") << qint64(8) << qint64(0) << 0.0 << qint64(8);
        // Positions before the first pixel are held at 0 rather than returned as negative numbers.
        QTest::newRow("left of the picture") << qint64(-30) << qint64(0) << 1.0 << qint64(0);
    }
    void pointerToPixel()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, offset);
        QFETCH(double, zoom);
        QFETCH(qint64, pixel);
        QCOMPARE(ViewMath::pointerToPixel(position, offset, zoom), pixel);
    }

    void scrollMaximum_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("picture");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("maximum");
        QTest::newRow("picture smaller than the view") << 1.0 << 400 << 850 << 0;
        QTest::newRow("truncated, not rounded") << 1.234 << 1001 << 850 << 385;
        QTest::newRow("zoom 1.5 width") << 1.5 << 1000 << 850 << 650;
        // 400 * 1.5 = 600 scaled pixels less the 587 in view leave 13 to scroll.
        QTest::newRow("zoom 1.5 height") << 1.5 << 400 << 587 << 13;
        // 1699 * 0.5 - 850 = -0.5; a negative remainder means the picture fits and there is
        // nothing to scroll.
        QTest::newRow("half a pixel below 0") << 0.5 << 1699 << 850 << 0;
        QTest::newRow("-516.67 becomes 0") << 0.2 << 1667 << 850 << 0;
        // 40 * 2000000000 does not fit an int, and converting such a double is undefined, so the
        // value must be capped before the conversion.
        QTest::newRow("beyond the integer range") << 40.0 << 2000000000 << 850 << 2147483647;
    }
    void scrollMaximum()
    {
        QFETCH(double, zoom);
        QFETCH(int, picture);
        QFETCH(int, view);
        QFETCH(int, maximum);
        QCOMPARE(ViewMath::scrollMaximum(zoom, picture, view), maximum);
    }

    void dragScroll_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("result");
        // Moving right lowers the scroll by the distance divided by the zoom: 100 - 10 / 2 = 95.
        QTest::newRow("zoom 2, 10 right") << 100 << qint64(60) << qint64(50) << 2.0 << 1000 << 95;
        QTest::newRow("zoom 4, one right") << 10 << qint64(51) << qint64(50) << 4.0 << 1000 << 9;
        // 10 + 0.25 truncates back to 10, while the opposite step above, 9.75, drops to 9, so
        // small steps are not symmetrical.
        QTest::newRow("zoom 4, one left") << 10 << qint64(49) << qint64(50) << 4.0 << 1000 << 10;
        QTest::newRow("fits the view") << 0 << qint64(0) << qint64(50) << 1.0 << 0 << 0;
        // 90 + 50 = 140 is cut to the maximum of 100; in the next row 10 - 50 = -40 is raised to
        // 0.
        QTest::newRow("held at the maximum") << 90 << qint64(0) << qint64(50) << 1.0 << 100 << 100;
        QTest::newRow("raised to the minimum") << 10 << qint64(100) << qint64(50) << 1.0 << 100 << 0;
    }
    void dragScroll()
    {
        QFETCH(int, scroll);
        QFETCH(qint64, position);
        QFETCH(qint64, previous);
        QFETCH(double, zoom);
        QFETCH(int, maximum);
        QFETCH(int, result);
        QCOMPARE(ViewMath::dragScroll(scroll, position, previous, zoom, 0, maximum), result);
    }

    void brightness_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<double>("expected");
        QTest::newRow("white") << qRgb(255, 255, 255) << 255.0;
        QTest::newRow("black") << qRgb(0, 0, 0) << 0.0;
        // The three pure colours show the weights: 0.3 * 255 = 76.5 for red, 0.59 * 255 = 150.45
        // for green and 0.11 * 255 = 28.05 for blue.
        QTest::newRow("red") << qRgb(255, 0, 0) << 76.5;
        QTest::newRow("green") << qRgb(0, 255, 0) << 150.45;
        QTest::newRow("blue") << qRgb(0, 0, 255) << 28.05;
        // The weights add up to 1 on paper, but in doubles a grey lands just below its own level,
        // and that value must not be rounded away.
        QTest::newRow("grey 128") << qRgb(128, 128, 128) << 127.99999999999999;
        QTest::newRow("grey 1") << qRgb(1, 1, 1) << 0.9999999999999999;
        QTest::newRow("alpha does not count") << qRgba(128, 128, 128, 7) << 127.99999999999999;
    }
    void brightness()
    {
        QFETCH(QRgb, pixel);
        QFETCH(double, expected);
        COMPARE_EXACT(ViewMath::brightness(pixel), expected);
        // Read back from a picture, row and column alike.
        QImage picture(1, 1, QImage::Format_ARGB32);
        // ARGB32 keeps colours unmultiplied, so the pixel with alpha 7 comes back with its full
        // 128s; a premultiplied format would lose them.
        picture.setPixel(0, 0, pixel);
        // value(0) yields 0 for an empty profile instead of reading out of range.
        COMPARE_EXACT(rowProfile(picture, 0).value(0), expected);
        COMPARE_EXACT(columnProfile(picture, 0).value(0), expected);
    }

    void profileFollowsTheRowAndColumn()
    {
        QImage picture(5, 3, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, 1, qRgb(255, 255, 255));
        // Placed where row 1 and column 3 cross, so both profiles must show 76.5, at index 3 in
        // the row and index 1 in the column.
        picture.setPixel(3, 1, qRgb(255, 0, 0));
        QCOMPARE(rowProfile(picture, 1), (QVector<double>{255, 255, 255, 76.5, 255}));
        QCOMPARE(columnProfile(picture, 3), (QVector<double>{0, 76.5, 0}));
        // With unequal sides, 5 and 3, a mix-up of width and height shows in the lengths.
        QCOMPARE(rowProfile(picture, 0).size(), 5);
        QCOMPARE(columnProfile(picture, 0).size(), 3);
    }

    void profileOutsideThePictureIsEmpty_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::newRow("negative") << qint64(-1);
        QTest::newRow("one past the end") << qint64(3);
        // The low 32 bits of this number are all zero, so narrowing it to int before the range
        // check would turn it into the valid index 0.
        QTest::newRow("far past the end") << (qint64(1) << 40);
    }
    void profileOutsideThePictureIsEmpty()
    {
        QFETCH(qint64, index);
        QImage picture(3, 3, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QVERIFY(rowProfile(picture, index).isEmpty());
        QVERIFY(columnProfile(picture, index).isEmpty());
        // A null picture has no row 0 either, so the first index is already out of range.
        QVERIFY(rowProfile(QImage(), 0).isEmpty());
    }
};

ZELVIN_TEST_MAIN(ViewMathTest)
#include "tst_viewmath.moc"

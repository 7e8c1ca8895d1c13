// The nearest-pixel selection that the levels preview maps instead of the
// full-size picture.
#include "kittest.h"

#include "kit/nearestselection.h"

using namespace KitTest;

// Checks that nearest-pixel selection copies source pixels without mixing them, so that the levels
// effect gives the same result before or after it. Fixed pixels pin down the sampling position and
// the empty results; a table of sizes then feeds a comparison of both orders over random pictures
// and ranges.
class SelectionTest : public QObject {
    Q_OBJECT

private slots:
    void picksSourcePixels()
    {
        const RawBitmap source = bitmapOf({{{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}}});
        const RawBitmapPtr half = SelectNearest(source, 2, 1);
        QVERIFY(half);
        // Samples lie at the middle of the block they stand for: 0.5 x 4 / 2 = 1 and 1.5 x 4 / 2 =
        // 3, so source pixels 1 and 3 are taken, not 0 and 2.
        QCOMPARE(half->Pixel(0, 0).r, 2);
        QCOMPARE(half->Pixel(1, 0).r, 4);
        const RawBitmapPtr same = SelectNearest(source, 4, 1);
        QVERIFY(same->SamePixels(source));
        // A zero target size or an empty source gives a null pointer, not an empty bitmap.
        QVERIFY(!SelectNearest(source, 0, 1));
        QVERIFY(!SelectNearest(RawBitmap(), 3, 3));
    }

    void levelsCommuteWithSelection_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("toWidth");
        QTest::addColumn<int>("toHeight");
        QTest::newRow("odd reduced") << 97 << 61 << 31 << 19;
        QTest::newRow("one row") << 2000 << 1 << 366 << 1;
        QTest::newRow("tall") << 13 << 501 << 3 << 366;
        QTest::newRow("enlarged") << 5 << 7 << 11 << 9;
    }

    // Mapping the selected copy gives, bit for bit, the selection of the mapped picture.
    void levelsCommuteWithSelection()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, toWidth);
        QFETCH(int, toHeight);
        const RawBitmap source = randomBitmap(width, height, width * 31 + height);
        quint32 s = 7;
        // Takes the top byte because the low bits of such a generator repeat after a few steps.
        auto next = [&s] { s = s * 1664525u + 1013904223u; return static_cast<quint8>(s >> 24); };
        for (int round = 0; round < 20; ++round) {
            LevelsEffectRaw levels;
            for (const auto& range : {levels.InRangeRed(), levels.InRangeGreen(), levels.InRangeBlue(),
                                      levels.OutRangeRed(), levels.OutRangeGreen(), levels.OutRangeBlue()}) {
                // The getters hand out the effect's own ranges, so this changes levels itself. The
                // ends are drawn independently, so a range may run backwards.
                range->Minimum = next();
                range->Maximum = next();
            }
            const RawBitmapPtr mappedThenSelected = SelectNearest(*levels.Apply(source), toWidth, toHeight);
            const RawBitmapPtr selectedThenMapped = levels.Apply(*SelectNearest(source, toWidth, toHeight));
            QVERIFY(mappedThenSelected->SamePixels(*selectedThenMapped));
        }
    }
};

QTEST_APPLESS_MAIN(SelectionTest)
#include "tst_selection.moc"

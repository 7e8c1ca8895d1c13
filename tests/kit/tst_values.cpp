// Hand-computed results of each effect, the histograms and ranges of the
// levels effect, and the bitmap with its conversions to and from pictures.
#include "kittest.h"

#include <QPainter>
#include <QtTest>

using namespace KitTest;
using Kind = ConvolutionEffectRaw::ConvolutionTypeValues;

// Compares effects, histograms and conversions with numbers worked out by hand, so a change in
// rounding, clamping or channel order shows up as a wrong value. Most effect tests send a single
// pixel or a tiny picture through an effect and compare the result as text, which makes a failure
// readable. Tables pair with the test of the same name: the columns added in the _data method must
// match the QFETCH names and types. Larger random pictures cover the histogram counts, copying and
// round trips. Declaring the pixel as a metatype lets it stand in a table column.
Q_DECLARE_METATYPE(RawPixel)

class ValuesTest : public QObject {
    Q_OBJECT

    // Applies a one-pixel-wide effect to one pixel.
    template <typename Fn>
    static RawPixel onePixel(RawPixel p, Fn fn)
    {
        // The callable returns a pointer to a new bitmap. That bitmap lives until the end of the
        // return statement, long enough for its pixel to be copied out.
        RawBitmap b(1, 1);
        b.SetPixel(0, 0, p);
        return fn(b)->Pixel(0, 0);
    }

    // The centre of a 3 x 3 picture after a convolution.
    static int convolvedCentre(Kind kind, int smoothWeight, const std::array<int, 9>& levels)
    {
        RawBitmap b(3, 3);
        // The nine levels are read row by row, so index 4 is the centre. It is the one pixel with
        // a full ring of neighbours, which keeps the edge rule out of these results.
        for (int i = 0; i < 9; ++i)
            b.SetPixel(i % 3, i / 3, grey(levels[i]));
        ConvolutionEffectRaw e;
        e.ConvolutionType = kind;
        e.SmoothWeight = static_cast<quint8>(smoothWeight);
        // The input is grey, so the red channel stands for the other two.
        const RawPixel p = e.Apply(b)->Pixel(1, 1);
        return p.r;
    }

private slots:
    // ---- Tone effects ----

    void brightness_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<RawPixel>("in");
        QTest::addColumn<RawPixel>("out");
        // offset = value x 255 rounded: 0.2 -> 51, -0.4 -> -102, 0.5 -> 128
        QTest::newRow("0.2") << 0.2f << RawPixel{100, 0, 250, 17} << RawPixel{151, 51, 255, 17};
        // 200 - 102 = 98 and 102 - 102 = 0 exactly, while 50 - 102 is negative and clamps to 0.
        QTest::newRow("-0.4") << -0.4f << RawPixel{200, 102, 50, 255} << RawPixel{98, 0, 0, 255};
        // 127 + 128 = 255 just fits and 128 + 128 = 256 clamps. Alpha 0 does not stop the colour
        // from being changed, and alpha itself is left alone.
        QTest::newRow("0.5") << 0.5f << RawPixel{0, 127, 128, 0} << RawPixel{128, 255, 255, 0};
    }

    // Runs the copying and the in-place form on the same input, since both must give the same
    // pixel.
    void brightness()
    {
        QFETCH(float, value);
        QFETCH(RawPixel, in);
        QFETCH(RawPixel, out);
        QCOMPARE(describe(onePixel(in, [&](const RawBitmap& b) { return BrightnessEffectRaw().Apply(b, value); })), describe(out));
        RawBitmap inPlace(1, 1);
        inPlace.SetPixel(0, 0, in);
        BrightnessEffectRaw().ApplyInPlace(inPlace, value);
        QCOMPARE(describe(inPlace.Pixel(0, 0)), describe(out));
    }

    void contrast_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<RawPixel>("in");
        QTest::addColumn<RawPixel>("out");
        // (v - 127.5) x (1 + c) / (1 - c) + 127.5, rounded half up
        QTest::newRow("0.5: factor 3") << 0.5f << RawPixel{100, 140, 200, 255} << RawPixel{45, 165, 255, 255};
        // 0.5 x 3 + 127.5 = 129, so even 128 moves: the pivot is 127.5, halfway between two
        // levels. The ends would land at -255 and 510 and are clamped.
        QTest::newRow("0.5: ends and middle") << 0.5f << RawPixel{0, 128, 255, 3} << RawPixel{0, 129, 255, 3};
        // The factor is 0.5 / 1.5, so the full scale shrinks to a third of its width: 127.5 - 42.5
        // = 85 and 127.5 + 42.5 = 170. 100 gives 127.5 - 9.17 = 118.33.
        QTest::newRow("-0.5: factor 1/3") << -0.5f << RawPixel{0, 255, 100, 255} << RawPixel{85, 170, 118, 255};
    }

    // As with brightness, the copying and in-place forms must agree.
    void contrast()
    {
        QFETCH(float, value);
        QFETCH(RawPixel, in);
        QFETCH(RawPixel, out);
        QCOMPARE(describe(onePixel(in, [&](const RawBitmap& b) { return ContrastEffectRaw().Apply(b, value); })), describe(out));
        RawBitmap inPlace(1, 1);
        inPlace.SetPixel(0, 0, in);
        ContrastEffectRaw().ApplyInPlace(inPlace, value);
        QCOMPARE(describe(inPlace.Pixel(0, 0)), describe(out));
    }

    // The order matters: contrast first would take 100 to 45, and brightness would then give 96
    // instead of 198.
    void brightnessThenContrastActsOnTheBrightenedPixels()
    {
        RawBitmap b(1, 1);
        b.SetPixel(0, 0, RawPixel{100, 100, 100, 255});
        RawBitmapPtr out = BrightnessEffectRaw().Apply(b, 0.2f); // 151
        ContrastEffectRaw().ApplyInPlace(*out, 0.5f);            // (151 - 127.5) x 3 + 127.5 = 198
        QCOMPARE(describe(out->Pixel(0, 0)), describe(RawPixel{198, 198, 198, 255}));
        // Apply writes to a new bitmap, so the source keeps its 100 even after the in-place step
        // on the result.
        QCOMPARE(b.Pixel(0, 0).r, quint8(100));
    }

    void gainAndBias_data()
    {
        QTest::addColumn<float>("gain");
        QTest::addColumn<float>("bias");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // bias 0.25 is t^2: 128 -> 255 x 0.502^2 = 64.25
        QTest::newRow("bias 0.25 at 64") << 0.5f << 0.25f << 64 << 16;
        QTest::newRow("bias 0.25 at 128") << 0.5f << 0.25f << 128 << 64;
        // 200 / 255 = 0.784, squared 0.615, times 255 = 156.9. Gain 0.5 is neutral in these three
        // rows, so they show bias by itself.
        QTest::newRow("bias 0.25 at 200") << 0.5f << 0.25f << 200 << 157;
        // gain 0.25 flattens towards the middle: 64 -> 95.78
        QTest::newRow("gain 0.25 at 32") << 0.25f << 0.5f << 32 << 72;
        QTest::newRow("gain 0.25 at 64") << 0.25f << 0.5f << 64 << 96;
        QTest::newRow("gain 0.25 at 128") << 0.25f << 0.5f << 128 << 128;
        // Gain is symmetric about the middle of the scale: 64 and 191 add up to 255, and so do
        // their results 96 and 159.
        QTest::newRow("gain 0.25 at 191") << 0.25f << 0.5f << 191 << 159;
        QTest::newRow("gain 0.25 at 224") << 0.25f << 0.5f << 224 << 184;
        // This row fixes the order, bias before gain. Bias takes 64 / 255 = 0.251 to 0.091 and
        // gain takes that to 0.0095, which is 2.4 of 255. Gain before bias would give about 4.7,
        // so 5.
        QTest::newRow("gain 0.8 bias 0.3 at 64") << 0.8f << 0.3f << 64 << 2;
        QTest::newRow("gain 0.8 bias 0.3 at 128") << 0.8f << 0.3f << 128 << 40;
        QTest::newRow("gain 0.8 bias 0.3 at 200") << 0.8f << 0.3f << 200 << 201;
        QTest::newRow("black stays black") << 0.8f << 0.3f << 0 << 0;
        // Both curves pass through 0 and 1, so the ends of the scale stay put even at strong
        // settings.
        QTest::newRow("white stays white") << 0.1f << 0.9f << 255 << 255;
    }

    // Checks the settings given to the constructor and the same settings assigned to the fields;
    // the two ways must lead to the same curve.
    void gainAndBias()
    {
        QFETCH(float, gain);
        QFETCH(float, bias);
        QFETCH(int, in);
        QFETCH(int, out);
        const RawPixel p = onePixel(RawPixel{quint8(in), quint8(in), quint8(in), 99},
            [&](const RawBitmap& b) { return GainEffectRaw(gain, bias).Apply(b); });
        QCOMPARE(describe(p), describe(RawPixel{quint8(out), quint8(out), quint8(out), 99}));
        GainEffectRaw effect;
        effect.Gain = gain;
        effect.Bias = bias;
        // The map can be read straight from the effect with an empty bitmap, because the curve
        // depends on gain and bias and not on the picture. The input level is the index.
        QCOMPARE(int(effect.CreateMaps(RawBitmap()).red[in]), out);
    }

    // ---- Colour effects ----

    void sepia_data()
    {
        QTest::addColumn<float>("amount");
        QTest::addColumn<RawPixel>("in");
        QTest::addColumn<RawPixel>("out");
        // full sepia of (50, 100, 150): .393x50 + .769x100 + .189x150 = 124.9, 111.25, 86.65
        QTest::newRow("1.0") << 1.0f << RawPixel{50, 100, 150, 255} << RawPixel{125, 111, 87, 255};
        // a quarter of the way: 50 + 75/4 = 68.75, 100 + 11/4 = 102.75, 150 - 63/4 = 134.25
        QTest::newRow("0.25") << 0.25f << RawPixel{50, 100, 150, 7} << RawPixel{69, 103, 134, 7};
        // sepia (192, 171, 133) mixed 30 %
        QTest::newRow("0.3") << 0.3f << RawPixel{100, 150, 200, 255} << RawPixel{128, 156, 180, 255};
        // The sepia channels are weighted sums of the input without a constant part, so black has
        // nothing to tint.
        QTest::newRow("black") << 1.0f << RawPixel{0, 0, 0, 255} << RawPixel{0, 0, 0, 255};
    }

    // Alpha is part of the comparison: the row with alpha 7 must come back with 7, however much
    // the colours are mixed.
    void sepia()
    {
        QFETCH(float, amount);
        QFETCH(RawPixel, in);
        QFETCH(RawPixel, out);
        QCOMPARE(describe(onePixel(in, [&](const RawBitmap& b) { return SepiaEffectRaw().Apply(b, amount); })), describe(out));
    }

    void grayscale_data()
    {
        QTest::addColumn<RawPixel>("in");
        QTest::addColumn<int>("out");
        // .299 R + .587 G + .114 B
        QTest::newRow("mixed") << RawPixel{100, 150, 200, 33} << 141; // 140.75
        QTest::newRow("red") << RawPixel{255, 0, 0, 255} << 76;       // 76.2
        QTest::newRow("green") << RawPixel{0, 255, 0, 255} << 150;    // 149.7
        QTest::newRow("blue") << RawPixel{0, 0, 255, 255} << 29;      // 29.1
        // The three weights add up to 1, so white keeps its full level. The pixel is fully
        // transparent, yet its colour is still computed.
        QTest::newRow("white") << RawPixel{255, 255, 255, 0} << 255;
    }

    void grayscale()
    {
        QFETCH(RawPixel, in);
        QFETCH(int, out);
        const RawPixel p = onePixel(in, [](const RawBitmap& b) { return GrayscaleEffectRaw().Apply(b); });
        // The three colour channels must be equal, while alpha comes from the input and takes no
        // part in the sum.
        QCOMPARE(describe(p), describe(RawPixel{quint8(out), quint8(out), quint8(out), in.a}));
    }

    // Colour channels become 255 - v, so 100 turns into 155 and the ends swap. Alpha 77 is not
    // inverted.
    void invert()
    {
        QCOMPARE(describe(onePixel(RawPixel{0, 100, 255, 77}, [](const RawBitmap& b) { return InvertEffectRaw().Apply(b); })),
            describe(RawPixel{255, 155, 0, 77}));
    }

    // ---- Blur ----

    void blurWeights()
    {
        // sigma = 1/3: exp(-4.5) / (1 + 2 exp(-4.5)) x 65536 = 712.2
        QCOMPARE(GaussianBlurEffectRaw::Weights(1), (std::vector<quint32>{64112, 712}));
        // Weights are fixed-point fractions of 65536. Radius 0 leaves the whole weight on the
        // pixel itself, which makes the blur an identity.
        QCOMPARE(GaussianBlurEffectRaw::Weights(0), (std::vector<quint32>{65536}));
        for (int r : {1, 2, 3, 5, 10, 30, 100, 1000}) {
            const std::vector<quint32> w = GaussianBlurEffectRaw::Weights(r);
            QCOMPARE(int(w.size()), r + 1);
            // The list holds the centre and one side of a symmetric kernel, so the centre counts
            // once and the others twice: 64112 + 2 x 712 = 65536.
            quint32 sum = w[0];
            for (int k = 1; k <= r; ++k) {
                sum += 2 * w[k];
                // A weight may equal the one before it, since far out in a wide kernel rounding
                // makes neighbours the same, but it must not grow with distance.
                QVERIFY(w[k] <= w[k - 1]);
            }
            // The sum must be exact, not merely close: a total below 65536 would darken flat
            // areas, and one above would brighten them.
            QCOMPARE(sum, 65536u);
        }
        // A radius beyond the limit is cut to kMaxRadius instead of being refused. The loop above
        // needs that limit to be at least 1000.
        QCOMPARE(int(GaussianBlurEffectRaw::Weights(5000).size()), GaussianBlurEffectRaw::kMaxRadius + 1);
    }

    void blurImpulse()
    {
        // One white pixel in black, radius 1: column pass 31931 in the middle
        // row and 355 above and below; row pass 64112 x 31931 / 2^23 = 244.04.
        RawBitmap b = flatBitmap(5, 5, RawPixel{0, 0, 0, 255});
        b.SetPixel(2, 2, RawPixel{255, 255, 255, 255});
        const RawBitmapPtr out = GaussianBlurEffectRaw(1).Apply(b);
        // The column pass keeps 7 extra bits: 64112 x 255 / 512 = 31931 and 712 x 255 / 512 = 355.
        // The side values are then 712 x 31931 / 2^23 = 2.7, rounded to 3, and the corners 712 x
        // 355 / 2^23 = 0.03, rounded to 0. Rounding to whole levels between the passes would lose
        // this precision.
        const int expected[5][5] = {
            {0, 0, 0, 0, 0},
            {0, 0, 3, 0, 0},
            {0, 3, 244, 3, 0},
            {0, 0, 3, 0, 0},
            {0, 0, 0, 0, 0},
        };
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(int(out->Pixel(x, y).g), expected[y][x]);
    }

    void blurStep()
    {
        // Columns 0 0 0 255 255 255, radius 1: 712 x 255 / 65536 = 2.77 and
        // (64112 + 712) x 255 / 65536 = 252.2.
        RawBitmap b(6, 2);
        // Both rows are alike, so the column pass changes nothing and the row pass can be checked
        // alone. The even alpha of 128 weighs neighbours equally, so the colours come out as for
        // an opaque picture.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                b.SetPixel(x, y, grey(x < 3 ? 0 : 255, 128));
        const RawBitmapPtr out = GaussianBlurEffectRaw(1).Apply(b);
        // The outermost columns stay at 0 and 255 because the edge pixel is repeated beyond the
        // border; a black border would darken the last column.
        const int expected[6] = {0, 0, 3, 252, 255, 255};
        for (int x = 0; x < 6; ++x) {
            QCOMPARE(int(out->Pixel(x, 1).r), expected[x]);
            QCOMPARE(int(out->Pixel(x, 1).a), 128);
        }
    }

    // ---- Convolution ----

    void convolution_data()
    {
        // The kind is a plain number here and is cast to the enum in the test, so these rows
        // depend on the enum's values: 0 smooth, 1 sharpen, 2 edge detect, 3 mean removal, 4
        // emboss, 5 blur.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<int>("centre");
        // The corners are 0 and the result is still 500 - 360 = 140, so sharpening reads the four
        // direct neighbours and not the diagonal ones.
        QTest::newRow("sharpen: 5 x 100 - 4 x 90") << 1 << 30 << QList<int>{0, 90, 0, 90, 100, 90, 0, 90, 0} << 140;
        QTest::newRow("smooth 2: (8 x 10 + 2 x 100) / 10") << 0 << 2 << QList<int>{10, 10, 10, 10, 100, 10, 10, 10, 10} << 28;
        // The divisor is 8 plus the weight, so weight 0 divides by 8 and not by zero: 8 x 10 / 8 =
        // 10.
        QTest::newRow("smooth 0 leaves out the centre") << 0 << 0 << QList<int>{10, 10, 10, 10, 100, 10, 10, 10, 10} << 10;
        QTest::newRow("smooth 2 rounds 0.8 up") << 0 << 2 << QList<int>{1, 1, 1, 1, 0, 1, 1, 1, 1} << 1;
        // Four neighbours at 1 give 4 / 10. Together with the row above, this shows rounding to
        // the nearest level, not cutting off or rounding up.
        QTest::newRow("smooth 2 rounds 0.4 down") << 0 << 2 << QList<int>{1, 1, 1, 0, 0, 0, 1, 0, 0} << 0;
        QTest::newRow("blur: 4 x 100 / 16") << 5 << 30 << QList<int>{0, 0, 0, 0, 100, 0, 0, 0, 0} << 25;
        QTest::newRow("blur rounds 0.5 up") << 5 << 30 << QList<int>{0, 0, 0, 0, 2, 0, 0, 0, 0} << 1;
        QTest::newRow("edge detect: 8 x 100 - 8 x 90") << 2 << 30 << QList<int>{90, 90, 90, 90, 100, 90, 90, 90, 90} << 80;
        QTest::newRow("mean removal: 9 x 100 - 8 x 90") << 3 << 30 << QList<int>{90, 90, 90, 90, 100, 90, 90, 90, 90} << 180;
        // The odd level stands at the top left, the first entry, so this row also fixes which
        // corner carries the weight -2. A mirrored kernel would give another result.
        QTest::newRow("emboss: -2 x 50 + 3 x 100") << 4 << 30 << QList<int>{50, 100, 100, 100, 100, 100, 100, 100, 100} << 200;
    }

    void convolution()
    {
        QFETCH(int, kind);
        QFETCH(int, weight);
        QFETCH(QList<int>, levels);
        QFETCH(int, centre);
        std::array<int, 9> l;
        // Copies the whole list into a fixed array, so a row must hold exactly nine levels: more
        // would run past the end, and fewer would leave entries unset.
        std::copy(levels.begin(), levels.end(), l.begin());
        QCOMPARE(convolvedCentre(static_cast<Kind>(kind), weight, l), centre);
    }

    // The right column tells repeating apart from a black border: a missing neighbour read as 0
    // would give 500 - 300 = 200 there instead of 100.
    void convolutionRepeatsTheEdgePixels()
    {
        // Left column 0, the rest 100; at the left edge the missing column repeats the edge.
        RawBitmap b(3, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                b.SetPixel(x, y, grey(x == 0 ? 0 : 100));
        ConvolutionEffectRaw e;
        e.ConvolutionType = Kind::Sharpen;
        const RawBitmapPtr out = e.Apply(b);
        QCOMPARE(int(out->Pixel(0, 1).r), 0);   // 5 x 0 - 0 - 0 - 0 - 100 -> clamped
        QCOMPARE(int(out->Pixel(1, 1).r), 200); // 500 - 0 - 100 - 100 - 100
        QCOMPARE(int(out->Pixel(2, 1).r), 100); // 500 - 100 - 100 - 100 - 100
    }

    // ---- Oil paint ----

    void oilPaint()
    {
        // Smoothness 1.0 gives 4 intensity classes: the dark pixels (sum 30 and
        // 60) fall in class 0, the bright ones (600) in class 3.
        QCOMPARE(OilPaintEffectRaw::IntensityLevels(1.0f), 4);
        // Higher smoothness means fewer classes. The three results fit 64 - 60 x smoothness,
        // rounded: 64 - 42 = 22 and 64 - 2.4 = 61.6, so 62.
        QCOMPARE(OilPaintEffectRaw::IntensityLevels(0.7f), 22);
        QCOMPARE(OilPaintEffectRaw::IntensityLevels(0.04f), 62);
        // The three alphas differ on purpose: an output pixel must carry the alpha of the source
        // pixel at its own place, not an average and not that of the winning class.
        const RawPixel d1 = grey(10, 11), d2 = grey(20, 22), b = grey(200, 33);
        const RawBitmap source = bitmapOf({{d1, d1, d1}, {d2, d2, b}, {b, b, b}});
        OilPaintEffectRaw e;
        // Brush size 1 reaches one pixel to each side, a 3 x 3 window that is cut at the border,
        // not filled up with repeated pixels.
        e.BrushSize = 1;
        e.Smoothness = 1.0f;
        const RawBitmapPtr out = e.Apply(source);
        // centre: 5 dark (3 x 10 + 2 x 20) against 4 bright -> 70 / 5 = 14
        QCOMPARE(describe(out->Pixel(1, 1)), describe(grey(14, 22)));
        // top left, its window cut to 2 x 2: 10, 10, 20, 20 -> 15
        QCOMPARE(describe(out->Pixel(0, 0)), describe(grey(15, 11)));
        // bottom right: 20 against three 200s
        QCOMPARE(describe(out->Pixel(2, 2)), describe(grey(200, 33)));
        // top right, 2 x 2 window 10, 10, 20, 200 -> dark 40 / 3 = 13.3
        QCOMPARE(describe(out->Pixel(2, 0)), describe(grey(13, 11)));
    }

    // Both pixels see the same window, one dark and one bright, so the classes tie at one each.
    // The darker class must win for both, which keeps the result independent of which pixel is at
    // the centre.
    void oilPaintTieGoesToTheDarkerClass()
    {
        const RawPixel d = grey(10), b = grey(250);
        const RawBitmap source = bitmapOf({{d, b}});
        OilPaintEffectRaw e;
        e.BrushSize = 1;
        e.Smoothness = 1.0f;
        const RawBitmapPtr out = e.Apply(source);
        QCOMPARE(describe(out->Pixel(0, 0)), describe(d));
        QCOMPARE(describe(out->Pixel(1, 0)), describe(d));
    }

    // ---- Equalize and contrast stretch ----

    void equalize()
    {
        // red 10, 10, 20, 30: cdf 2, 3, 4, lowest 2 -> 0, 0, (3-2) x 255 / 2 = 127.5 -> 128, 255
        // green a single level: kept; blue 0, 85, 170, 255 already even
        const RawBitmap source = bitmapOf({{RawPixel{10, 7, 0, 255}, RawPixel{10, 7, 85, 255}, RawPixel{20, 7, 170, 255}, RawPixel{30, 7, 255, 1}}});
        // A level maps to (cdf - lowest) x 255 / (count - lowest), separately for each channel.
        // Green has one level, so the divisor would be 4 - 4 = 0, which is why such a channel is
        // kept. Blue gives 0, 1, 2 and 3 times 255 / 3, its own values.
        const RawBitmapPtr out = EqualizeEffectRaw().Apply(source);
        QCOMPARE(describe(out->Pixel(0, 0)), describe(RawPixel{0, 7, 0, 255}));
        QCOMPARE(describe(out->Pixel(1, 0)), describe(RawPixel{0, 7, 85, 255}));
        QCOMPARE(describe(out->Pixel(2, 0)), describe(RawPixel{128, 7, 170, 255}));
        QCOMPARE(describe(out->Pixel(3, 0)), describe(RawPixel{255, 7, 255, 1}));
    }

    void contrastStretch()
    {
        // red 50, 100, 150, 100 -> (v - 50) x 255 / 100: 0, 127.5 -> 128, 255
        const RawBitmap source = bitmapOf({{RawPixel{50, 9, 0, 255}, RawPixel{100, 9, 128, 255}, RawPixel{150, 9, 64, 255}, RawPixel{100, 9, 1, 4}}});
        // Blue runs from 0 to 128, so 64 becomes 127.5, rounded to 128, and 1 becomes 1.99,
        // rounded to 2. Green has equal ends and no range to divide by, so it stays at 9.
        const RawBitmapPtr out = ContrastStretchEffectRaw().Apply(source);
        QCOMPARE(describe(out->Pixel(0, 0)), describe(RawPixel{0, 9, 0, 255}));
        QCOMPARE(describe(out->Pixel(1, 0)), describe(RawPixel{128, 9, 255, 255}));
        QCOMPARE(describe(out->Pixel(2, 0)), describe(RawPixel{255, 9, 128, 255}));
        QCOMPARE(describe(out->Pixel(3, 0)), describe(RawPixel{128, 9, 2, 4}));
    }

    void equalizeDiffersFromContrastStretchOnASkewedHistogram()
    {
        // 90 % of the pixels at 100, the rest spread over 0..255: the stretch
        // has nothing to stretch, while equalizing spreads the crowded level.
        RawBitmap source(100, 100);
        // Multiplying before dividing lets the last 1000 pixels climb from 0 to exactly 255 in
        // whole numbers: the final one is 999 x 255 / 999.
        for (int i = 0; i < 10000; ++i)
            source.SetPixel(i % 100, i / 100, i < 9000 ? grey(100) : grey((i - 9000) * 255 / 999));
        const RawBitmapPtr stretched = ContrastStretchEffectRaw().Apply(source);
        const RawBitmapPtr equalized = EqualizeEffectRaw().Apply(source);
        // The levels already span 0 to 255, so stretching must change nothing, not even by
        // rounding.
        QVERIFY(stretched->SamePixels(source));
        QVERIFY(!equalized->SamePixels(source));
        QVERIFY(!equalized->SamePixels(*stretched));
        // 9000 pixels at 100 and 396 of the ramp lie at or below level 100, and the lowest level
        // holds 4, so the result is 9392 x 255 / 9996, about 240.
        QVERIFY(equalized->Pixel(0, 0).r > 200); // the crowded level moves up the scale
        QCOMPARE(int(equalized->Pixel(99, 99).r), 255); // the highest level stays at the top
    }

    // ---- Levels, histograms and ranges ----

    void levels_data()
    {
        QTest::addColumn<int>("inMin");
        QTest::addColumn<int>("inMax");
        QTest::addColumn<int>("outMin");
        QTest::addColumn<int>("outMax");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // (100 - 50) x 255 / 150 = 85. The next two rows lie outside the input range and clamp to
        // the ends of the output range.
        QTest::newRow("input 50..200: 100") << 50 << 200 << 0 << 255 << 100 << 85;
        QTest::newRow("input 50..200: below") << 50 << 200 << 0 << 255 << 20 << 0;
        QTest::newRow("input 50..200: above") << 50 << 200 << 0 << 255 << 250 << 255;
        QTest::newRow("output 100..200: 0") << 0 << 255 << 100 << 200 << 0 << 100;
        // 100 + 51 x 100 / 255 = 120.
        QTest::newRow("output 100..200: 51") << 0 << 255 << 100 << 200 << 51 << 120;
        QTest::newRow("output 100..200: 255") << 0 << 255 << 100 << 200 << 255 << 200;
        // An output range that runs backwards is allowed and inverts the channel: 100 becomes 255
        // - 100 = 155 in the next row.
        QTest::newRow("output backwards: 0") << 0 << 255 << 255 << 0 << 0 << 255;
        QTest::newRow("output backwards: 100") << 0 << 255 << 255 << 0 << 100 << 155;
        // With equal input ends the effect acts as a threshold instead of dividing by zero: levels
        // below 128 take the output minimum, and 128 itself takes the maximum.
        QTest::newRow("empty input range: below") << 128 << 128 << 10 << 240 << 127 << 10;
        QTest::newRow("empty input range: at") << 128 << 128 << 10 << 240 << 128 << 240;
        // 150 is below the minimum 200 and also above the maximum 100. The result 10 shows that
        // the test against the minimum decides.
        QTest::newRow("input range backwards") << 200 << 100 << 10 << 240 << 150 << 10;
    }

    void levels()
    {
        QFETCH(int, inMin);
        QFETCH(int, inMax);
        QFETCH(int, outMin);
        QFETCH(int, outMax);
        QFETCH(int, in);
        QFETCH(int, out);
        LevelsEffectRaw e;
        // Only green is set: red and blue keep their starting ranges and pass unchanged.
        e.InRangeGreen()->Minimum = quint8(inMin);
        // The ranges belong to the effect, so writing through the getters is enough and nothing
        // has to be set back.
        e.InRangeGreen()->Maximum = quint8(inMax);
        e.OutRangeGreen()->Minimum = quint8(outMin);
        e.OutRangeGreen()->Maximum = quint8(outMax);
        const RawPixel p = onePixel(RawPixel{quint8(in), quint8(in), quint8(in), 44}, [&](const RawBitmap& b) { return e.Apply(b); });
        // Red and blue carry the same input level as green, so a range applied to the wrong
        // channel would show at once.
        QCOMPARE(describe(p), describe(RawPixel{quint8(in), quint8(out), quint8(in), 44}));
    }

    void levelsRangesAreTheEffectsOwnObjects()
    {
        LevelsEffectRaw e;
        // The starting ranges of 0 to 255 on both sides make a new effect an identity.
        for (const auto& range : {e.InRangeRed(), e.InRangeGreen(), e.InRangeBlue(), e.OutRangeRed(), e.OutRangeGreen(), e.OutRangeBlue()}) {
            QCOMPARE(int(range->Minimum), 0);
            QCOMPARE(int(range->Maximum), 255);
        }
        // These compare the pointers, not the values: repeated calls must return the same object,
        // and different ranges must be different objects even while their values are equal.
        QVERIFY(e.InRangeRed() == e.InRangeRed());
        QVERIFY(e.InRangeRed() != e.InRangeGreen());
        QVERIFY(e.OutRangeBlue() != e.InRangeBlue());
        std::shared_ptr<UInt8Range> held = e.OutRangeRed();
        // A caller may keep the pointer and change the range later; the effect sees the change
        // without a setter being called.
        held->Maximum = 100;
        QCOMPARE(int(e.OutRangeRed()->Maximum), 100);
        // no order is kept between the two ends
        held->Minimum = 200;
        QCOMPARE(int(held->Minimum), 200);
        QCOMPARE(int(held->Maximum), 100);
    }

    void histograms()
    {
        LevelsEffectRaw e;
        // The histogram objects exist before the first CreateHistograms and read as zero, so
        // callers need no null check.
        QCOMPARE(e.RGBHistogram()->Maximum(), 0);
        QCOMPARE(e.RedHistogram()->Value(0), 0);
        const RawBitmap source = bitmapOf({{RawPixel{0, 0, 255, 0}, RawPixel{0, 7, 255, 9}, RawPixel{3, 7, 7, 255}}});
        e.CreateHistograms(source);
        QCOMPARE(e.RedHistogram()->Value(0), 2);
        QCOMPARE(e.RedHistogram()->Value(3), 1);
        // Maximum is the highest count, not the highest level in use: red reaches level 3, but its
        // fullest level holds two pixels.
        QCOMPARE(e.RedHistogram()->Maximum(), 2);
        QCOMPARE(e.GreenHistogram()->Value(7), 2);
        QCOMPARE(e.BlueHistogram()->Value(255), 2);
        QCOMPARE(e.BlueHistogram()->Value(7), 1);
        // the combined histogram counts every channel: level 0 three times, 7 three times
        QCOMPARE(e.RGBHistogram()->Value(0), 3);
        QCOMPARE(e.RGBHistogram()->Value(7), 3);
        // Alpha is not counted: the third pixel's alpha of 255 would make this 3. Transparent
        // pixels do count, as the first pixel's red at level 0 shows.
        QCOMPARE(e.RGBHistogram()->Value(255), 2);
        QCOMPARE(e.RGBHistogram()->Value(3), 1);
        QCOMPARE(e.RGBHistogram()->Maximum(), 3);
        // Levels outside 0 to 255 read as zero instead of failing.
        QCOMPARE(e.RGBHistogram()->Value(-1), 0);
        QCOMPARE(e.RGBHistogram()->Value(256), 0);
        // reading computes nothing: the same object until the next CreateHistograms
        QVERIFY(e.RedHistogram() == e.RedHistogram());
    }

    void histogramsOfALargePicture()
    {
        // The counts are compared with a plain loop over the pixels, and the totals of 517 x 333
        // and three times that catch pixels skipped or counted twice.
        const RawBitmap source = randomBitmap(517, 333, 8);
        LevelsEffectRaw e;
        e.CreateHistograms(source);
        qint64 red = 0, all = 0;
        std::array<qint64, 256> byHand{};
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                byHand[source.Pixel(x, y).r]++;
        for (int v = 0; v < 256; ++v) {
            QCOMPARE(e.RedHistogram()->Value(v), byHand[v]);
            red += e.RedHistogram()->Value(v);
            all += e.RGBHistogram()->Value(v);
        }
        QCOMPARE(red, qint64(517) * 333);
        QCOMPARE(all, 3 * qint64(517) * 333);
    }

    // ---- Bitmap and conversions ----

    void newBitmapIsTransparentBlack()
    {
        RawBitmap b(7, 5);
        QCOMPARE(b.Width(), 7);
        QCOMPARE(b.Height(), 5);
        // Four bytes a pixel and no padding: 7 x 4 = 28.
        QCOMPARE(b.RowBytes(), std::size_t(28));
        for (std::size_t i = 0; i < b.ByteCount(); ++i)
            QCOMPARE(int(b.Data()[i]), 0);
        // large bitmaps come from the system as zero pages
        RawBitmap big(2000, 1000);
        // The step is just under 4096, so pages of that size are each touched at least once, and
        // as it is odd, the four channel bytes are visited in turn.
        for (std::size_t i = 0; i < big.ByteCount(); i += 4093)
            QCOMPARE(int(big.Data()[i]), 0);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RawBitmap(-1, 3));
        // The valid columns are 0 to 6, so 7 is the first one refused. Reading and writing both
        // check their coordinates and throw instead of touching memory outside the bitmap.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b.Pixel(7, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, b.SetPixel(0, -1, RawPixel{}));
    }

    void cloneIsDeep()
    {
        RawBitmap b = randomBitmap(2000, 700, 3); // large enough for the system's pages
        const RawBitmapPtr c = b.Clone(false);
        QVERIFY(c->SamePixels(b));
        QVERIFY(c->Data() != b.Data());
        // Changes one pixel on each side, so shared memory would be noticed whichever of the two
        // bitmaps is written.
        b.SetPixel(0, 0, RawPixel{1, 2, 3, 4});
        c->SetPixel(1, 0, RawPixel{5, 6, 7, 8});
        QVERIFY(!(c->Pixel(0, 0) == b.Pixel(0, 0)));
        QVERIFY(!(c->Pixel(1, 0) == b.Pixel(1, 0)));
        RawBitmap assigned;
        assigned = *c;
        QVERIFY(assigned.SamePixels(*c));
        RawBitmap moved = std::move(assigned);
        QVERIFY(moved.SamePixels(*c));
        // Moving hands over the pixels and leaves an empty bitmap behind, with width 0 rather than
        // an old size without data.
        QCOMPARE(assigned.Width(), 0);
    }

    void fromPictureKeepsEveryChannel()
    {
        // This format stores colours that are not multiplied by alpha. A premultiplied one would
        // lose the 255 and 128 hidden under alpha 0 in the second pixel.
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgba(10, 20, 30, 40));
        picture.setPixel(1, 0, qRgba(255, 0, 128, 0));
        picture.setPixel(2, 0, qRgba(1, 2, 3, 255));
        picture.setPixel(0, 1, qRgba(0, 0, 0, 0));
        picture.setPixel(1, 1, qRgba(200, 100, 50, 128));
        picture.setPixel(2, 1, qRgba(255, 255, 255, 255));
        const RawBitmapPtr b = RawBitmapConverter::FromPicture(picture);
        QVERIFY(b);
        QCOMPARE(b->Width(), 3);
        QCOMPARE(b->Height(), 2);
        QCOMPARE(describe(b->Pixel(0, 0)), describe(RawPixel{10, 20, 30, 40}));
        QCOMPARE(describe(b->Pixel(1, 0)), describe(RawPixel{255, 0, 128, 0}));
        QCOMPARE(describe(b->Pixel(1, 1)), describe(RawPixel{200, 100, 50, 128}));
        const QImage back = RawBitmapConverter::ToPicture(b, false);
        QCOMPARE(back.format(), QImage::Format_ARGB32);
        QCOMPARE(back, picture);
        // Checked by itself because a visual comparison would miss it: the colour under alpha 0
        // must survive both conversions.
        QCOMPARE(back.pixel(1, 0), qRgba(255, 0, 128, 0));
    }

    void roundTripOfALargePicture()
    {
        const RawBitmap b = randomBitmap(1931, 1077, 12);
        const QImage picture = RawBitmapConverter::ToPicture(b);
        QCOMPARE(picture.size(), QSize(1931, 1077));
        // One pixel is compared through the picture's own reader. The round trip below would pass
        // even if both conversions swapped channels in the same way.
        QCOMPARE(picture.pixel(17, 1000), qRgba(b.Pixel(17, 1000).r, b.Pixel(17, 1000).g, b.Pixel(17, 1000).b, b.Pixel(17, 1000).a));
        const RawBitmapPtr again = RawBitmapConverter::FromPicture(picture);
        QVERIFY(again->SamePixels(b));
    }

    // A large picture made by the kit lives and dies like any other picture.
    void largePictureBehavesLikeAnyOther()
    {
        const RawBitmap b = flatBitmap(1200, 1000, RawPixel{10, 20, 30, 255});
        QImage picture = RawBitmapConverter::ToPicture(b);
        QImage shared = picture;
        // The pixel memory has two holders at this point, so the write must copy it first and
        // leave the other picture as it was.
        picture.setPixel(5, 5, qRgba(1, 2, 3, 4)); // detaches from the shared copy
        QCOMPARE(shared.pixel(5, 5), qRgba(10, 20, 30, 255));
        QCOMPARE(picture.pixel(5, 5), qRgba(1, 2, 3, 4));
        {
            // The inner block ends the painter before the picture is read, scaled and replaced; a
            // painter must not outlive the picture it draws on.
            QPainter painter(&shared);
            painter.fillRect(QRect(0, 0, 10, 10), QColor(200, 100, 50));
        }
        QCOMPARE(shared.pixel(9, 9), qRgba(200, 100, 50, 255));
        const QImage scaled = shared.scaled(100, 100);
        QCOMPARE(scaled.size(), QSize(100, 100));
        // Drops both large pictures while the scaled one is still in use. That one has its own
        // pixels and must stay readable after their memory is released.
        picture = QImage();
        shared = QImage();
        QCOMPARE(scaled.pixel(99, 99), qRgba(10, 20, 30, 255));
    }

    void otherPictureFormatsAreConverted()
    {
        QImage rgb(2, 1, QImage::Format_RGB32);
        rgb.setPixel(0, 0, qRgb(9, 8, 7));
        rgb.setPixel(1, 0, qRgb(250, 0, 1));
        const RawBitmapPtr b = RawBitmapConverter::FromPicture(rgb);
        // The source format has no alpha channel, so its pixels must arrive fully opaque.
        QCOMPARE(describe(b->Pixel(0, 0)), describe(RawPixel{9, 8, 7, 255}));
        QCOMPARE(describe(b->Pixel(1, 0)), describe(RawPixel{250, 0, 1, 255}));
    }

    // Having no picture is an ordinary case in both directions: a null image gives a null pointer
    // and a null pointer gives a null image, without an exception.
    void noPictureNoBitmap()
    {
        QVERIFY(!RawBitmapConverter::FromPicture(QImage()));
        QVERIFY(RawBitmapConverter::ToPicture(RawBitmapPtr()).isNull());
    }
};

// Runs without an application object, which suffices as long as the tests stay with pixels and
// plain fills; drawing text would need a GUI application.
QTEST_APPLESS_MAIN(ValuesTest)
#include "tst_values.moc"

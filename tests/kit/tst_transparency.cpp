// The effects that mix neighbouring pixels on pictures with transparency:
// the colour hidden in a fully transparent pixel never shows, a shape keeps
// its colour up to its rim, and the averaging effects soften its edge.
#include "kittest.h"

#include <QtTest>

using namespace KitTest;
using Kind = ConvolutionEffectRaw::ConvolutionTypeValues;

Q_DECLARE_METATYPE(KitTest::Effect)
Q_DECLARE_METATYPE(RawPixel)

namespace {

Effect blur(int radius)
{
    return [radius](const RawBitmap& s, int t) {
        GaussianBlurEffectRaw e(radius);
        e.Threads = t;
        return e.Apply(s);
    };
}

Effect convolution(Kind kind, int weight = 30)
{
    return [kind, weight](const RawBitmap& s, int t) {
        ConvolutionEffectRaw e;
        e.ConvolutionType = kind;
        e.SmoothWeight = static_cast<quint8>(weight);
        e.Threads = t;
        return e.Apply(s);
    };
}

Effect oilPaint(int brush, float smoothness)
{
    return [brush, smoothness](const RawBitmap& s, int t) {
        OilPaintEffectRaw e;
        e.BrushSize = static_cast<quint8>(brush);
        e.Smoothness = smoothness;
        e.Threads = t;
        return e.Apply(s);
    };
}

// An opaque rectangle of one colour on a fully transparent background whose
// hidden colour is `hidden` (alpha 0).
RawBitmap shape(RawPixel colour, RawPixel hidden, int width = 48, int height = 40, QRect rect = QRect(12, 10, 20, 16))
{
    RawBitmap b = flatBitmap(width, height, hidden);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            b.SetPixel(x, y, colour);
    return b;
}

} // namespace

class TransparencyTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { KitParallel::SetThreadLimit(0); }

    // Effects that average their neighbours: every pixel that is visible
    // after the effect has exactly the shape's colour, however dark or light
    // the colour hidden in the transparent background.
    void averagingKeepsTheShapesColour_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<RawPixel>("colour");
        QTest::addColumn<RawPixel>("hidden");
        const struct {
            const char* name;
            Effect effect;
        } effects[] = {
            {"blur 1", blur(1)},
            {"blur 5", blur(5)},
            {"blur 30", blur(30)},
            {"smooth 30", convolution(Kind::Smooth, 30)},
            {"smooth 0", convolution(Kind::Smooth, 0)},
            {"convolution blur", convolution(Kind::Blur)},
            {"oil paint 4 0.7", oilPaint(4, 0.7f)},
            {"oil paint 5 1.0", oilPaint(5, 1.0f)},
        };
        const RawPixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, olive{128, 128, 0, 255};
        const RawPixel black{0, 0, 0, 0}, white{255, 255, 255, 0};
        for (const auto& e : effects) {
            QTest::addRow("%s: red on transparent black", e.name) << e.effect << red << black;
            QTest::addRow("%s: blue on transparent black", e.name) << e.effect << blue << black;
            QTest::addRow("%s: olive on transparent white", e.name) << e.effect << olive << white;
        }
    }

    void averagingKeepsTheShapesColour()
    {
        QFETCH(Effect, effect);
        QFETCH(RawPixel, colour);
        QFETCH(RawPixel, hidden);
        const RawBitmap source = shape(colour, hidden);
        const RawBitmapPtr out = effect(source, 0);
        int visible = 0;
        for (int y = 0; y < out->Height(); ++y) {
            for (int x = 0; x < out->Width(); ++x) {
                RawPixel p = out->Pixel(x, y);
                if (p.a == 0) {
                    QVERIFY2(p == (RawPixel{0, 0, 0, 0}), qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(describe(p))));
                    continue;
                }
                ++visible;
                p.a = 255;
                QVERIFY2(p == colour, qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(describe(out->Pixel(x, y)))));
            }
        }
        QVERIFY(visible > 0);
    }

    // The blur and the averaging convolutions soften the shape's edge:
    // across it, alpha falls step by step instead of dropping from 255 to 0.
    void averagingSoftensTheEdge_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("steps"); // pixels with 0 < alpha < 255 on each side of the edge
        QTest::newRow("blur 1") << blur(1) << 1;
        QTest::newRow("blur 5") << blur(5) << 4;
        QTest::newRow("blur 30") << blur(30) << 20;
        QTest::newRow("smooth 30") << convolution(Kind::Smooth, 30) << 1;
        QTest::newRow("convolution blur") << convolution(Kind::Blur) << 1;
    }

    void averagingSoftensTheEdge()
    {
        QFETCH(Effect, effect);
        QFETCH(int, steps);
        // Left half opaque red, right half transparent: the middle row crosses the edge at x = 99 | 100.
        const RawBitmap source = shape(RawPixel{255, 0, 0, 255}, RawPixel{0, 0, 0, 0}, 200, 90, QRect(0, 0, 100, 90));
        const RawBitmapPtr out = effect(source, 0);
        const int y = 45;
        int previous = 256, softLeft = 0, softRight = 0;
        for (int x = 0; x < 200; ++x) {
            const int a = out->Pixel(x, y).a;
            QVERIFY2(a <= previous, qPrintable(QStringLiteral("alpha rises at x = %1").arg(x)));
            previous = a;
            if (a > 0 && a < 255)
                ++(x < 100 ? softLeft : softRight);
        }
        QVERIFY2(softLeft >= steps && softRight >= steps, qPrintable(QStringLiteral("%1 and %2 soft pixels").arg(softLeft).arg(softRight)));
        QCOMPARE(int(out->Pixel(0, y).a), 255);
        QCOMPARE(int(out->Pixel(199, y).a), 0);
    }

    // Radius 1 across an opaque | transparent edge, worked by hand: alpha
    // is blurred as the colours of an opaque picture are (712 x 255 / 65536
    // = 2.77 and 64824 x 255 / 65536 = 252.2), and the colour stays red.
    void blurredEdgeByHand()
    {
        RawBitmap b(6, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                b.SetPixel(x, y, x < 3 ? RawPixel{255, 0, 0, 255} : RawPixel{0, 255, 255, 0});
        const RawBitmapPtr out = GaussianBlurEffectRaw(1).Apply(b);
        const RawPixel expected[6] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 252}, {255, 0, 0, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        for (int x = 0; x < 6; ++x)
            QCOMPARE(describe(out->Pixel(x, 1)), describe(expected[x]));
    }

    // A translucent neighbour counts by its alpha: beside blue at alpha 51,
    // red pixels blend in a fifth as much blue as opaque blue would give.
    void translucentNeighboursWeighByAlpha()
    {
        const RawPixel red{255, 0, 0, 255}, faintBlue{0, 0, 255, 51};
        const RawBitmap source = bitmapOf({{red, faintBlue}, {red, faintBlue}});
        const RawBitmapPtr out = convolution(Kind::Smooth, 2)(source, 0);
        // Smooth 2 (divisor 10), edges repeated: the left pixel weighs its own
        // column 7 and the other 3, the right pixel the other way round.
        //   left:  sum w a = 7 x 255 + 3 x 51 = 1938, alpha 193.8 -> 194;
        //          red 7 x 255 x 255 / 1938 = 234.9 -> 235, blue 3 x 51 x 255 / 1938 = 20.1 -> 20
        //   right: sum w a = 3 x 255 + 7 x 51 = 1122, alpha 112.2 -> 112;
        //          red 3 x 255 x 255 / 1122 = 173.9 -> 174, blue 7 x 51 x 255 / 1122 = 81.1 -> 81
        QCOMPARE(describe(out->Pixel(0, 0)), describe(RawPixel{235, 0, 20, 194}));
        QCOMPARE(describe(out->Pixel(1, 0)), describe(RawPixel{174, 0, 81, 112}));
    }

    // Every effect that mixes neighbours gives the same result whatever
    // colour the fully transparent pixels hide.
    void hiddenColourNeverShows_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::newRow("blur 1") << blur(1);
        QTest::newRow("blur 3") << blur(3);
        QTest::newRow("blur 30") << blur(30);
        QTest::newRow("smooth 30") << convolution(Kind::Smooth, 30);
        QTest::newRow("smooth 0") << convolution(Kind::Smooth, 0);
        QTest::newRow("sharpen") << convolution(Kind::Sharpen);
        QTest::newRow("edge detect") << convolution(Kind::EdgeDetect);
        QTest::newRow("mean removal") << convolution(Kind::MeanRemoval);
        QTest::newRow("emboss") << convolution(Kind::Emboss);
        QTest::newRow("convolution blur") << convolution(Kind::Blur);
        QTest::newRow("oil paint 4 0.7") << oilPaint(4, 0.7f);
        QTest::newRow("oil paint 1 0.04") << oilPaint(1, 0.04f);
    }

    void hiddenColourNeverShows()
    {
        QFETCH(Effect, effect);
        // Random colours and alpha, a third of the pixels fully transparent;
        // the second picture hides other colours in those pixels.
        RawBitmap first = randomBitmap(67, 45, 17);
        RawBitmap second = first;
        const RawBitmap other = randomBitmap(67, 45, 18);
        for (int y = 0; y < first.Height(); ++y) {
            for (int x = 0; x < first.Width(); ++x) {
                if ((x * 7 + y * 3) % 3 != 0)
                    continue;
                RawPixel p = first.Pixel(x, y);
                p.a = 0;
                first.SetPixel(x, y, p);
                RawPixel q = other.Pixel(x, y);
                q.a = 0;
                second.SetPixel(x, y, q);
            }
        }
        const RawBitmapPtr a = effect(first, 0);
        const RawBitmapPtr b = effect(second, 0);
        QVERIFY2(a->SamePixels(*b), qPrintable(firstDifference(*a, *b)));
    }

    // Sharpening and edge finding keep each pixel's alpha and read a
    // transparent neighbour as no light at all, whatever it hides.
    void sharpeningKeepsAlpha_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<RawPixel>("rim"); // the shape's left rim pixel
        // Grey 100 with a transparent left neighbour: sharpen 5 x 100 - 3 x 100 = 200,
        // edge detect 8 x 100 - 5 x 100 = 300 -> 255, mean removal 9 x 100 - 5 x 100 = 400 -> 255.
        QTest::newRow("sharpen") << convolution(Kind::Sharpen) << grey(200);
        QTest::newRow("edge detect") << convolution(Kind::EdgeDetect) << grey(255);
        QTest::newRow("mean removal") << convolution(Kind::MeanRemoval) << grey(255);
    }

    void sharpeningKeepsAlpha()
    {
        QFETCH(Effect, effect);
        QFETCH(RawPixel, rim);
        const RawBitmap source = shape(grey(100), RawPixel{255, 255, 255, 0});
        const RawBitmapPtr out = effect(source, 0);
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                QCOMPARE(out->Pixel(x, y).a, source.Pixel(x, y).a);
        QCOMPARE(describe(out->Pixel(12, 18)), describe(rim));
        QCOMPARE(describe(out->Pixel(5, 5)), describe(RawPixel{0, 0, 0, 0}));
    }

    // One thread or many: the same result on pictures with transparency.
    void threadsAgree_data()
    {
        hiddenColourNeverShows_data();
    }

    void threadsAgree()
    {
        QFETCH(Effect, effect);
        const RawBitmap source = shape(RawPixel{200, 30, 60, 255}, RawPixel{0, 0, 0, 0}, 643, 487, QRect(100, 80, 300, 250));
        RawBitmap mixed = source;
        const RawBitmap noise = randomBitmap(643, 487, 5);
        for (int y = 0; y < 487; y += 3)
            for (int x = 0; x < 643; ++x)
                mixed.SetPixel(x, y, noise.Pixel(x, y));
        const RawBitmapPtr one = effect(mixed, 1);
        for (int threads : {2, 3, 8, 0}) {
            const RawBitmapPtr many = effect(mixed, threads);
            QVERIFY2(many->SamePixels(*one), qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(firstDifference(*many, *one))));
        }
    }
};

QTEST_APPLESS_MAIN(TransparencyTest)
#include "tst_transparency.moc"

// The kit's effects as a whole: identities, the source left alone, a new
// result of the same size, flat areas, clamping, and results that do not
// depend on the number of threads or on the vector instructions used.
#include "kittest.h"

#include "kit/kitpixels.h"

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <stdexcept>

using namespace KitTest;
using Kind = ConvolutionEffectRaw::ConvolutionTypeValues;

// QtTest identifies a data column by its meta type, so these declarations let Effect and RawPixel
// be used with addColumn and QFETCH. The macro has to stand at namespace scope, outside the test
// class.
Q_DECLARE_METATYPE(KitTest::Effect)
Q_DECLARE_METATYPE(RawPixel)

class EffectsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this slot after every test function and after each data row, also when a check
    // has failed and returned early. The thread limit and the forced vector level are kit-wide
    // settings, so without this reset one failing row would change how the later ones run.
    void cleanup()
    {
        KitParallel::SetThreadLimit(0);
        KitPixels::ResetSimd();
    }

    // ---- Settings that copy the pixels exactly ----

    void identities_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::newRow("brightness 0") << Effect([](const RawBitmap& s, int) { return BrightnessEffectRaw().Apply(s, 0.0f); });
        QTest::newRow("contrast 0") << Effect([](const RawBitmap& s, int) { return ContrastEffectRaw().Apply(s, 0.0f); });
        // Chains the two entry points: the bitmap made by the first effect is altered in place by
        // the second, so a rounding loss in either of them shows in the result.
        QTest::newRow("brightness 0 then contrast 0 in place") << Effect([](const RawBitmap& s, int) {
            RawBitmapPtr out = BrightnessEffectRaw().Apply(s, 0.0f);
            ContrastEffectRaw().ApplyInPlace(*out, 0.0f);
            return out;
        });
        QTest::newRow("gain 0.5 bias 0.5") << Effect([](const RawBitmap& s, int) { return GainEffectRaw(0.5f, 0.5f).Apply(s); });
        QTest::newRow("gain default") << Effect([](const RawBitmap& s, int) { return GainEffectRaw().Apply(s); });
        QTest::newRow("blur radius 0") << Effect([](const RawBitmap& s, int) { return GaussianBlurEffectRaw(0).Apply(s); });
        QTest::newRow("blur negative radius") << Effect([](const RawBitmap& s, int) { return GaussianBlurEffectRaw(-5).Apply(s); });
        QTest::newRow("sepia 0") << Effect([](const RawBitmap& s, int) { return SepiaEffectRaw().Apply(s, 0.0f); });
        QTest::newRow("sepia below 0") << Effect([](const RawBitmap& s, int) { return SepiaEffectRaw().Apply(s, -1.0f); });
        QTest::newRow("levels as made") << Effect([](const RawBitmap& s, int) { return LevelsEffectRaw().Apply(s); });
        QTest::newRow("oil paint brush 0") << Effect([](const RawBitmap& s, int) {
            OilPaintEffectRaw e;
            e.BrushSize = 0;
            return e.Apply(s);
        });
        // The cast stores the number 7 as the convolution kind, and the row expects an exact copy
        // for it.
        QTest::newRow("convolution kind 7") << Effect([](const RawBitmap& s, int) {
            ConvolutionEffectRaw e;
            e.ConvolutionType = static_cast<Kind>(7);
            return e.Apply(s);
        });
        // 255 - (255 - v) gives v back for every level, so the pair of calls has to restore the
        // source, once through Apply and once through ApplyInPlace.
        QTest::newRow("invert twice") << Effect([](const RawBitmap& s, int) {
            RawBitmapPtr out = InvertEffectRaw().Apply(s);
            InvertEffectRaw().ApplyInPlace(*out);
            return out;
        });
    }

    void identities()
    {
        QFETCH(Effect, effect);
        // The fixed seed makes a failure repeatable. A width of 97 is no multiple of 4, 8 or 16,
        // so a loop that takes pixels in such groups is left with a remainder in each row.
        const RawBitmap source = randomBitmap(97, 61, 7);
        const RawBitmapPtr out = effect(source, 0);
        // The pointer is checked first because the next line dereferences it.
        QVERIFY(out);
        QVERIFY2(out->SamePixels(source), qPrintable(firstDifference(*out, source)));
    }

    void everyGreyLevelIdentity_data()
    {
        // Rows go into the table of the test that is running, so calling the other data function
        // gives this test the same list. A row added to identities_data is therefore checked here
        // too.
        identities_data();
    }

    // All 256 levels of every channel, with every alpha.
    void everyGreyLevelIdentity()
    {
        QFETCH(Effect, effect);
        RawBitmap source(256, 3);
        for (int x = 0; x < 256; ++x) {
            // Row 0 pairs level x with alpha x, and row 1 has alpha fall as red rises. For x =
            // 200, row 1 holds (200, 55, 100, 55). In row 2 red is 200 * 7 = 1400, which quint8
            // wraps to 120; as 7 is odd, the wrapped values still reach all 256 levels.
            source.SetPixel(x, 0, grey(x, x));
            source.SetPixel(x, 1, RawPixel{quint8(x), quint8(255 - x), quint8(x / 2), quint8(255 - x)});
            source.SetPixel(x, 2, RawPixel{quint8(x * 7), quint8(x), quint8(255 - x / 3), 255});
        }
        const RawBitmapPtr out = effect(source, 0);
        QVERIFY2(out->SamePixels(source), qPrintable(firstDifference(*out, source)));
    }

    // ---- The source stays as it was; the result is a new bitmap of its size ----

    void sourceUntouchedAndNewResult_data()
    {
        // These rows come from the shared list in allEffects and also serve
        // singleAndMultiThreadedAgree, so an effect added to that list is covered by both tests.
        QTest::addColumn<Effect>("effect");
        for (const NamedEffect& e : allEffects())
            QTest::newRow(e.name) << e.run;
    }

    void sourceUntouchedAndNewResult()
    {
        QFETCH(Effect, effect);
        const RawBitmap source = randomBitmap(123, 77, 11);
        // Copied before the effect runs, since only an earlier copy can show that the effect wrote
        // to its source.
        const RawBitmap before = source;
        const RawBitmapPtr out = effect(source, 0);
        QVERIFY(out);
        // Two separate conditions: the result is another object, and its pixels lie in another
        // buffer. A new bitmap that shared the source's pixels would pass the first and fail the
        // second.
        QVERIFY(out.get() != &source);
        QVERIFY(out->Data() != source.Data());
        QCOMPARE(out->Width(), source.Width());
        QCOMPARE(out->Height(), source.Height());
        QVERIFY2(source.SamePixels(before), qPrintable(firstDifference(source, before)));
    }

    void alphaKept_data()
    {
        QTest::addColumn<Effect>("effect");
        // Rows are left out by their name, so renaming an entry in allEffects can change whether
        // its alpha is checked here.
        for (const NamedEffect& e : allEffects())
            if (!averagesAlpha(e.name))
                QTest::newRow(e.name) << e.run;
    }

    // Every effect but those that average neighbours (they soften alpha as
    // well, tst_transparency) keeps each pixel's alpha.
    void alphaKept()
    {
        QFETCH(Effect, effect);
        const RawBitmap source = randomBitmap(64, 40, 5);
        const RawBitmapPtr out = effect(source, 0);
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                QCOMPARE(out->Pixel(x, y).a, source.Pixel(x, y).a);
    }

    // ---- Flat areas ----

    void flatStaysFlat_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<RawPixel>("expected"); // for the flat colour below
        // flatStaysFlat builds its source from the same four numbers written out again. Both
        // places have to change together, or every row that expects `flat` fails.
        const RawPixel flat{37, 201, 90, 200};
        // The lambdas capture by value because QtTest runs them after this function has returned.
        // A captured reference to the loop variable would dangle by then.
        for (int r : {1, 2, 3, 5, 30, 100}) {
            QTest::addRow("blur %d", r) << Effect([r](const RawBitmap& s, int) { return GaussianBlurEffectRaw(r).Apply(s); }) << flat;
        }
        // SmoothWeight is a quint8, so 0 and 255 are the two ends of its range. The flat colour
        // has to survive whatever share the centre pixel gets.
        for (int w : {0, 1, 30, 255}) {
            QTest::addRow("smooth %d", w) << Effect([w](const RawBitmap& s, int) {
                ConvolutionEffectRaw e;
                e.ConvolutionType = Kind::Smooth;
                e.SmoothWeight = static_cast<quint8>(w);
                return e.Apply(s);
            }) << flat;
        }
        for (auto [name, kind] : {std::pair{"sharpen", Kind::Sharpen}, std::pair{"mean removal", Kind::MeanRemoval},
                 std::pair{"emboss", Kind::Emboss}, std::pair{"convolution blur", Kind::Blur}}) {
            QTest::newRow(name) << Effect([kind](const RawBitmap& s, int) {
                ConvolutionEffectRaw e;
                e.ConvolutionType = kind;
                return e.Apply(s);
            }) << flat;
        }
        // The one row whose result differs from its source, and the reason for the `expected`
        // column: equal neighbours leave no difference to show, so the colours go to 0 while alpha
        // stays 200.
        QTest::newRow("edge detect turns it black") << Effect([](const RawBitmap& s, int) {
            ConvolutionEffectRaw e;
            e.ConvolutionType = Kind::EdgeDetect;
            return e.Apply(s);
        }) << RawPixel{0, 0, 0, 200};
        for (int brush : {1, 4, 5, 40}) {
            QTest::addRow("oil paint %d", brush) << Effect([brush](const RawBitmap& s, int) {
                OilPaintEffectRaw e;
                e.BrushSize = static_cast<quint8>(brush);
                return e.Apply(s);
            }) << flat;
        }
        QTest::newRow("equalize") << Effect([](const RawBitmap& s, int) { return EqualizeEffectRaw().Apply(s); }) << flat;
        QTest::newRow("contrast stretch") << Effect([](const RawBitmap& s, int) { return ContrastStretchEffectRaw().Apply(s); }) << flat;
    }

    void flatStaysFlat()
    {
        QFETCH(Effect, effect);
        QFETCH(RawPixel, expected);
        // In a flat picture repeated edge pixels equal the real ones, so the whole bitmap can be
        // compared, borders included.
        const RawBitmap source = flatBitmap(71, 53, RawPixel{37, 201, 90, 200});
        const RawBitmapPtr out = effect(source, 0);
        QVERIFY2(out->SamePixels(flatBitmap(71, 53, expected)), qPrintable(firstDifference(*out, flatBitmap(71, 53, expected))));
    }

    // Beyond the radius from an edge between two colours the blur leaves each side exactly as it was.
    void blurKeepsFlatSidesOfAnEdge_data()
    {
        QTest::addColumn<int>("radius");
        for (int r : {1, 2, 7, 30})
            QTest::addRow("radius %d", r) << r;
    }

    void blurKeepsFlatSidesOfAnEdge()
    {
        // A pixel at x reads columns x - radius to x + radius, and the colours meet between
        // columns 99 and 100. The left side is untouched while x + radius <= 99, the right side
        // once x - radius >= 100. For radius 30 that checks columns 0..69 and 130..199 and leaves
        // 70..129 free to change.
        QFETCH(int, radius);
        const RawPixel left{200, 10, 90, 255}, right{20, 240, 130, 255};
        RawBitmap source(200, 90);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 200; ++x)
                source.SetPixel(x, y, x < 100 ? left : right);
        const RawBitmapPtr out = GaussianBlurEffectRaw(radius).Apply(source);
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 100 - radius; ++x)
                QVERIFY2(out->Pixel(x, y) == left, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            for (int x = 100 + radius; x < 200; ++x)
                QVERIFY2(out->Pixel(x, y) == right, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
        // and the edge itself is softened
        QVERIFY(!(out->Pixel(99, 45) == left));
        // Columns 99 and 100 touch the other colour even at radius 1, so both have to change.
        // Without these two checks a blur that merely copied its source would pass.
        QVERIFY(!(out->Pixel(100, 45) == right));
    }

    // ---- Invert and greyscale ----

    void invertIsExactly255MinusV()
    {
        const RawBitmap source = randomBitmap(83, 29, 3);
        const RawBitmapPtr out = InvertEffectRaw().Apply(source);
        // Walks the raw bytes, four to a pixel with alpha last, so i % 4 == 3 picks out the alpha
        // bytes, which must stay as they are.
        for (std::size_t i = 0; i < source.ByteCount(); ++i) {
            const int expected = i % 4 == 3 ? source.Data()[i] : 255 - source.Data()[i];
            QCOMPARE(int(out->Data()[i]), expected);
        }
        // The in-place call starts from the same pixels and has to match the result that was just
        // checked byte by byte.
        RawBitmap inPlace = source;
        InvertEffectRaw().ApplyInPlace(inPlace);
        QVERIFY(inPlace.SamePixels(*out));
    }

    void grayscaleGivesEqualChannels()
    {
        const RawBitmap source = randomBitmap(83, 29, 4);
        const RawBitmapPtr out = GrayscaleEffectRaw().Apply(source);
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x) {
                const RawPixel p = out->Pixel(x, y);
                QCOMPARE(p.g, p.r);
                QCOMPARE(p.b, p.r);
                QCOMPARE(p.a, source.Pixel(x, y).a);
            }
        }
        // a grey pixel keeps its level
        RawBitmap greys(256, 1);
        // Each level has to come back exactly. Channel weights that add up to slightly less than
        // one, combined with truncation, would turn some level v into v - 1.
        for (int v = 0; v < 256; ++v)
            greys.SetPixel(v, 0, grey(v));
        QVERIFY(GrayscaleEffectRaw().Apply(greys)->SamePixels(greys));
    }

    // ---- Clamping: every value ends in 0..255, nothing wraps ----

    void clamping_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<RawPixel>("centre");    // the middle pixel of a 3 x 3 picture
        QTest::addColumn<RawPixel>("around");    // the other eight
        QTest::addColumn<RawPixel>("expected");  // the middle pixel afterwards

        // These helpers return an Effect that holds its own copy of the setting, so the rows stay
        // valid after this function ends.
        auto brightness = [](float v) { return Effect([v](const RawBitmap& s, int) { return BrightnessEffectRaw().Apply(s, v); }); };
        auto contrast = [](float v) { return Effect([v](const RawBitmap& s, int) { return ContrastEffectRaw().Apply(s, v); }); };
        auto conv = [](Kind k) {
            return Effect([k](const RawBitmap& s, int) {
                ConvolutionEffectRaw e;
                e.ConvolutionType = k;
                return e.Apply(s);
            });
        };
        // 127 has to reach 255, so the offset for +0.5 is at least 128. Red would then be 328 or
        // more, which wraps to a dark value if it is stored without clamping.
        QTest::newRow("brightness +0.5 tops out") << brightness(0.5f) << RawPixel{200, 127, 128, 255} << RawPixel{200, 127, 128, 255} << RawPixel{255, 255, 255, 255};
        // With the offset of -127 green lands exactly on 0, while red gives -77 and blue -1, both
        // of which have to be clamped. Alpha 9 is not shifted.
        QTest::newRow("brightness -0.5 bottoms out") << brightness(-0.5f) << RawPixel{50, 127, 126, 9} << RawPixel{50, 127, 126, 9} << RawPixel{0, 0, 0, 9}; // offset -127
        // An offset that takes 0 to 255 is the full range, so 3.0 has to act like 1.0. Level 254
        // would wrap if the sum were cut to eight bits.
        QTest::newRow("brightness beyond 1 counts as 1") << brightness(3.0f) << RawPixel{0, 1, 254, 255} << RawPixel{0, 1, 254, 255} << RawPixel{255, 255, 255, 255};
        QTest::newRow("brightness beyond -1 counts as -1") << brightness(-3.0f) << RawPixel{255, 1, 254, 255} << RawPixel{255, 1, 254, 255} << RawPixel{0, 0, 0, 255};
        // Red and green end at the limits, but blue stays inside the range and so checks the
        // strength itself: from 1 below 128 it moves to 3 below.
        QTest::newRow("contrast 0.6") << contrast(0.6f) << RawPixel{10, 250, 127, 255} << RawPixel{10, 250, 127, 255} << RawPixel{0, 255, 125, 255};
        // The neighbouring levels 127 and 128 go to opposite ends, which pins the turning point
        // between them. The next row takes every level to 128.
        QTest::newRow("contrast 1 splits at mid-grey") << contrast(1.0f) << RawPixel{127, 128, 0, 255} << RawPixel{127, 128, 0, 255} << RawPixel{0, 255, 0, 255};
        QTest::newRow("contrast -1 is mid-grey") << contrast(-1.0f) << RawPixel{0, 128, 255, 255} << RawPixel{0, 128, 255, 255} << RawPixel{128, 128, 128, 255};
        // Blue is the channel that stays below the limit, so 239 checks the tint while red and
        // green check the upper clamp.
        QTest::newRow("sepia 1 on white") << Effect([](const RawBitmap& s, int) { return SepiaEffectRaw().Apply(s, 1.0f); })
                                         << RawPixel{255, 255, 255, 255} << RawPixel{255, 255, 255, 255} << RawPixel{255, 255, 239, 255};
        QTest::newRow("sepia beyond 1 counts as 1") << Effect([](const RawBitmap& s, int) { return SepiaEffectRaw().Apply(s, 9.0f); })
                                                   << RawPixel{255, 255, 255, 255} << RawPixel{255, 255, 255, 255} << RawPixel{255, 255, 239, 255};
        QTest::newRow("sharpen bright centre") << conv(Kind::Sharpen) << RawPixel{255, 255, 255, 255} << RawPixel{0, 0, 0, 255} << RawPixel{255, 255, 255, 255};
        QTest::newRow("sharpen dark centre") << conv(Kind::Sharpen) << RawPixel{0, 0, 0, 255} << RawPixel{255, 255, 255, 255} << RawPixel{0, 0, 0, 255};
        // Each channel tests another case: red is a bright centre in black and goes over the top,
        // green is a dark centre in white and goes below zero, and blue is flat and has to keep
        // its 100.
        QTest::newRow("mean removal") << conv(Kind::MeanRemoval) << RawPixel{255, 0, 100, 255} << RawPixel{0, 255, 100, 255} << RawPixel{255, 0, 100, 255};
        // Blue is 200 among 100s. It is already a strong enough edge to hit the upper limit, while
        // green, darker than its surroundings, stops at 0.
        QTest::newRow("edge detect") << conv(Kind::EdgeDetect) << RawPixel{255, 0, 200, 255} << RawPixel{0, 255, 100, 255} << RawPixel{255, 0, 255, 255};
        QTest::newRow("emboss") << conv(Kind::Emboss) << RawPixel{255, 0, 200, 255} << RawPixel{0, 255, 100, 255} << RawPixel{255, 0, 200, 255};
        QTest::newRow("gain 1 bias 0") << Effect([](const RawBitmap& s, int) { return GainEffectRaw(1.0f, 0.0f).Apply(s); })
                                      << RawPixel{0, 128, 255, 255} << RawPixel{0, 128, 255, 255} << RawPixel{0, 0, 255, 255};
        QTest::newRow("gain 0 bias 1") << Effect([](const RawBitmap& s, int) { return GainEffectRaw(0.0f, 1.0f).Apply(s); })
                                      << RawPixel{0, 128, 255, 255} << RawPixel{0, 128, 255, 255} << RawPixel{0, 255, 255, 255};
    }

    void clamping()
    {
        QFETCH(Effect, effect);
        QFETCH(RawPixel, centre);
        QFETCH(RawPixel, around);
        QFETCH(RawPixel, expected);
        // The centre of a 3 x 3 picture is the only pixel with eight real neighbours. Checking
        // just that one keeps the handling of the picture's edges out of the expected values.
        const RawBitmap source = bitmapOf({{around, around, around}, {around, centre, around}, {around, around, around}});
        const RawBitmapPtr out = effect(source, 0);
        // Compared as text, so that a failure prints both pixels.
        QCOMPARE(describe(out->Pixel(1, 1)), describe(expected));
    }

    // ---- Threads and vector instructions do not change a result ----

    void singleAndMultiThreadedAgree_data()
    {
        sourceUntouchedAndNewResult_data();
    }

    void singleAndMultiThreadedAgree()
    {
        QFETCH(Effect, effect);
        const RawBitmap source = randomBitmap(641, 483, 21);
        // The single-threaded result is the reference for all the others. The count 0 in the list
        // below leaves the choice to the kit.
        const RawBitmapPtr one = effect(source, 1);
        for (int threads : {2, 3, 8, 0}) {
            const RawBitmapPtr many = effect(source, threads);
            QVERIFY2(many->SamePixels(*one), qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(firstDifference(*many, *one))));
        }
        // The kit-wide limit forces a single thread as well.
        KitParallel::SetThreadLimit(1);
        // The limit also caps an explicit request: 8 resolves to 1. This part has to come after
        // the loop, because with the limit in force the runs above would all use one thread and
        // compare nothing.
        QCOMPARE(KitParallel::ResolveThreads(0), 1);
        QCOMPARE(KitParallel::ResolveThreads(8), 1);
        QVERIFY(effect(source, 0)->SamePixels(*one));
    }

    void threadLimit()
    {
        // 0 means no limit, so an automatic choice only has to be at least 1. With the limit at 2
        // the choice may still be 1 on a small machine, hence <= and not an exact value.
        KitParallel::SetThreadLimit(0);
        QVERIFY(KitParallel::ResolveThreads(0) >= 1);
        QCOMPARE(KitParallel::ResolveThreads(1), 1);
        KitParallel::SetThreadLimit(2);
        QVERIFY(KitParallel::ResolveThreads(0) <= 2);
        QCOMPARE(KitParallel::ThreadLimit(), 2);
    }

    void bandsCoverEveryRowOnce()
    {
        // 257 is prime, so no thread count or grain above 1 divides it and the last band has to
        // take up an uneven rest. A grain of 1000 is larger than the whole range.
        for (int threads : {1, 2, 5, 8}) {
            for (int grain : {1, 3, 16, 1000}) {
                // The counters are atomic because bands may run at the same time; if two of them
                // were given the same row, a plain int could lose one of the counts and hide it.
                // The vector gets its size here, as atomics cannot be moved by a later resize.
                std::vector<std::atomic<int>> seen(257);
                KitParallel::ForBands(257, threads, grain, [&](int b, int e) {
                    for (int i = b; i < e; ++i)
                        seen[i]++;
                });
                // Reading the counters here relies on ForBands returning only after all its bands
                // are done. A count of 0 is a missed row, and 2 a row handed out twice.
                for (int i = 0; i < 257; ++i)
                    QCOMPARE(seen[i].load(), 1);
            }
        }
    }

    void bandExceptionReachesTheCaller()
    {
        bool thrown = false;
        try {
            // The throw depends on a band that starts exactly at row 37, which is why the grain is
            // 1. If the 100 rows were split into four bands of 25, they would start at 0, 25, 50
            // and 75, nothing would be thrown and the test would fail.
            KitParallel::ForBands(100, 4, 1, [](int b, int) {
                if (b == 37)
                    throw std::runtime_error("band 37");
            });
        } catch (const std::runtime_error& e) {
            // The message is compared as well, so that some other runtime_error does not count.
            // QByteArray compares the characters, not the pointers.
            thrown = QByteArray(e.what()) == "band 37";
        }
        QVERIFY(thrown);
    }

    void blurVectorCodeAgreesWithPortableCode_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("opaque");
        // Opaque and transparent sources take different routes in naiveBlur, so each size runs
        // with both. Widths 16 and 17 are a full group of sixteen and one pixel more, and widths
        // below the radius make the window reach past both sides at once.
        for (bool opaque : {true, false})
            for (int r : {1, 2, 3, 4, 7, 30, 100})
                for (int w : {1, 3, 5, 16, 17, 203})
                    QTest::addRow("radius %d width %d%s", r, w, opaque ? " opaque" : "") << r << w << 37 << opaque;
        // With one row every sample of the column pass is the same repeated row, so the column
        // pass should change nothing.
        QTest::newRow("one row") << 5 << 300 << 1 << false;
        QTest::newRow("one row opaque") << 5 << 300 << 1 << true;
    }

    void blurVectorCodeAgreesWithPortableCode()
    {
        QFETCH(int, radius);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, opaque);
        const RawBitmap source = randomBitmap(width, height, 99 + radius, opaque);
        const RawBitmapPtr best = GaussianBlurEffectRaw(radius).Apply(source);
        // `best` was made at the level the kit picks for itself; each forced level has to give the
        // same bytes. ForceSimd stays in effect until ResetSimd, and if a check fails in between,
        // cleanup() does the reset.
        for (KitPixels::Simd level : {KitPixels::Simd::Sse2, KitPixels::Simd::Portable}) {
            KitPixels::ForceSimd(level);
            const RawBitmapPtr other = GaussianBlurEffectRaw(radius).Apply(source);
            QVERIFY2(other->SamePixels(*best), qPrintable(firstDifference(*other, *best)));
        }
        KitPixels::ResetSimd();
        // Comparing the levels with each other cannot find a mistake they share, so the result is
        // also held against the plain calculation below.
        const RawBitmapPtr reference = naiveBlur(source, radius);
        QVERIFY2(reference->SamePixels(*best), qPrintable(firstDifference(*reference, *best)));
    }

    // ---- Small and empty pictures ----

    void tinyPictures_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const NamedEffect& e : allEffects()) {
            QTest::addRow("%s 1 x 1", e.name) << e.run << 1 << 1;
            QTest::addRow("%s 2 x 1", e.name) << e.run << 2 << 1;
            QTest::addRow("%s 1 x 3", e.name) << e.run << 1 << 3;
            // The empty picture has no pixels to read, so an effect must not touch a first row or
            // divide by a pixel count of 0 without looking.
            QTest::addRow("%s 0 x 0", e.name) << e.run << 0 << 0;
        }
    }

    void tinyPictures()
    {
        QFETCH(Effect, effect);
        QFETCH(int, width);
        QFETCH(int, height);
        const RawBitmap source = randomBitmap(width, height, 1);
        const RawBitmapPtr out = effect(source, 0);
        // Only the size is checked here, since a picture this small is mostly edge handling.
        QCOMPARE(out->Width(), width);
        QCOMPARE(out->Height(), height);
    }

private:
    // The space in "blur " keeps the match to names that begin with that word, and "convolution
    // blur" is compared whole because it does not start that way. A new effect that averages
    // neighbours has to be matched here, or alphaKept will fail for it.
    static bool averagesAlpha(const char* name)
    {
        const QByteArray n(name);
        return n.startsWith("blur ") || n.startsWith("convolution smooth") || n == "convolution blur";
    }

    // The blur as its header documents it, pixel by pixel: weights from
    // Weights(), the column pass kept with 7 extra bits, edges repeated.
    static RawBitmapPtr naiveBlur(const RawBitmap& s, int radius)
    {
        const std::vector<quint32> w = GaussianBlurEffectRaw::Weights(radius);
        const int W = s.Width(), H = s.Height();
        // One pixel that is not fully opaque sends the whole picture to the weighted route.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (s.Pixel(x, y).a != 255)
                    return naiveWeightedBlur(s, w, radius);
        std::vector<quint32> t(static_cast<std::size_t>(W) * H * 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 4; ++c) {
                    quint64 acc = 0;
                    // Weights holds one half of the symmetric window, so w[0] is the centre and
                    // w[abs(k)] serves both sides. The clamp repeats the edge: at y = 0 every
                    // negative k reads row 0.
                    for (int k = -radius; k <= radius; ++k)
                        acc += w[std::abs(k)] * s.Row(std::clamp(y + k, 0, H - 1))[4 * x + c];
                    // Adding 256, half of 512, rounds to nearest. The shifts fit weights that
                    // total 65536 over the window: a flat 200 sums to 13107200, and >> 9 leaves
                    // 25600, which is 200 * 128.
                    t[(static_cast<std::size_t>(y) * W + x) * 4 + c] = static_cast<quint32>((acc + 256) >> 9);
                }
        auto out = std::make_shared<RawBitmap>(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                for (int c = 0; c < 3; ++c) {
                    quint64 acc = 0;
                    for (int k = -radius; k <= radius; ++k)
                        acc += w[std::abs(k)] * t[(static_cast<std::size_t>(y) * W + std::clamp(x + k, 0, W - 1)) * 4 + c];
                    // The 16 bits of the weights and the 7 extra bits make 23. A flat 25600 sums
                    // to 25600 * 65536, and the shift brings back exactly 200.
                    out->Row(y)[4 * x + c] = static_cast<quint8>((acc + (1u << 22)) >> 23);
                }
                // Alpha is taken from the source, as on this route it is 255 everywhere.
                out->Row(y)[4 * x + 3] = s.Row(y)[4 * x + 3];
            }
        return out;
    }

    // With transparency: colours premultiplied by alpha with 7 extra bits,
    // all four channels blurred, the column pass rounded to 8 extra bits,
    // colours divided by the blurred alpha and rounded half up.
    static RawBitmapPtr naiveWeightedBlur(const RawBitmap& s, const std::vector<quint32>& w, int radius)
    {
        const int W = s.Width(), H = s.Height();
        // The clamp sits in here, so callers may pass positions outside the picture. For v = 200
        // and alpha 100 the result is (2560000 + 127) / 255 = 10039. Channel 3 uses v = 255 and
        // gives exactly alpha * 128.
        auto pre = [&](int x, int y, int c) -> quint64 {
            const RawPixel p = s.Pixel(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
            const quint64 v = c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : 255;
            return (v * p.a * 128 + 127) / 255;
        };
        std::vector<quint64> t(static_cast<std::size_t>(W) * H * 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 4; ++c) {
                    quint64 acc = 0;
                    for (int k = -radius; k <= radius; ++k)
                        acc += w[std::abs(k)] * pre(x, y + k, c);
                    // The input has 7 extra bits and the weights add 16, so shifting by 15 leaves
                    // 8. Full alpha, 32640 going in, comes out as 65280 = 255 * 256.
                    t[(static_cast<std::size_t>(y) * W + x) * 4 + c] = (acc + 16384) >> 15;
                }
        auto out = std::make_shared<RawBitmap>(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                quint64 sums[4];
                for (int c = 0; c < 4; ++c) {
                    sums[c] = 0;
                    for (int k = -radius; k <= radius; ++k)
                        sums[c] += w[std::abs(k)] * t[(static_cast<std::size_t>(y) * W + std::clamp(x + k, 0, W - 1)) * 4 + c];
                }
                // 8 extra bits plus 16 from the weights make 24, and 1 << 23 is the half for
                // rounding. A flat alpha of 200 is held as 51200 and comes back as 200.
                const quint64 alpha = (sums[3] + (1u << 23)) >> 24;
                RawPixel p{0, 0, 0, 0};
                // Where alpha rounds to 0 the pixel stays all zero. The test also protects the
                // divisions: alpha above 0 means sums[3] is at least 1 << 23.
                if (alpha > 0) {
                    // This is 255 * colour / alpha + 1/2 in whole numbers: a colour sum half as
                    // large as the alpha sum gives 127.5 and rounds to 128. It divides by the
                    // unrounded alpha sum, so no precision is lost at low alpha. A premultiplied
                    // colour never exceeds its alpha, so the result stays within 255.
                    p.r = static_cast<quint8>((510 * sums[0] + sums[3]) / (2 * sums[3]));
                    p.g = static_cast<quint8>((510 * sums[1] + sums[3]) / (2 * sums[3]));
                    p.b = static_cast<quint8>((510 * sums[2] + sums[3]) / (2 * sums[3]));
                    p.a = static_cast<quint8>(alpha);
                }
                out->SetPixel(x, y, p);
            }
        return out;
    }
};

// Runs the tests without creating an application object. The .moc include below is needed because
// a class with Q_OBJECT is defined in this .cpp file.
QTEST_APPLESS_MAIN(EffectsTest)
#include "tst_effects.moc"

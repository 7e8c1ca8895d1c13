/*
 * Makes source bitmaps from a seed, from one pixel value or from rows of pixels, and wraps kit
 * effects as named functions with one common signature. A test can walk through the table, run an
 * entry on a bitmap with different thread counts and compare the results with firstDifference,
 * which gives the text "none" when they are equal. The effect objects are made anew inside each
 * run, so no setting passes from one run to the next. The functions are inline so that several
 * test sources can include them.
 */
#pragma once
// Pictures and effect tables shared by the kit's tests.
#include "kit/kit.h"

#include <QString>
#include <QtTest>
#include <functional>
#include <vector>

namespace KitTest {

// Pseudo-random pixels; alpha random too unless opaque.
inline RawBitmap randomBitmap(int width, int height, quint32 seed, bool opaque = false)
{
    RawBitmap b(width, height);
    // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same bytes on every
    // platform and a failure can be repeated. The 1 keeps seed 0 from starting at 0.
    quint32 s = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < b.ByteCount(); ++i) {
        s = s * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after very few
        // steps.
        b.Data()[i] = static_cast<quint8>(s >> 24);
        // Every fourth byte is alpha. The generator has already moved on for it, so the opaque
        // bitmap has the same colours as the one with random alpha from the same seed.
        if (opaque && i % 4 == 3)
            b.Data()[i] = 255;
    }
    return b;
}

inline RawBitmap flatBitmap(int width, int height, RawPixel p)
{
    RawBitmap b(width, height);
    b.Fill(p);
    return b;
}

// A bitmap from rows of pixels (all rows the same length).
inline RawBitmap bitmapOf(const std::vector<std::vector<RawPixel>>& rows)
{
    // The width comes from the first row, so there must be at least one. A shorter row further
    // down would be read past its end.
    RawBitmap b(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, rows[y][x]);
    return b;
}

inline RawPixel grey(int v, int a = 255)
{
    // The casts are needed because braces do not allow an int to be narrowed. They keep the low
    // byte, so values belong within 0 to 255; 256 would become 0.
    return RawPixel{quint8(v), quint8(v), quint8(v), quint8(a)};
}

inline QString describe(RawPixel p)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(p.r).arg(p.g).arg(p.b).arg(p.a);
}

// The first pixel where two bitmaps differ, for failure messages.
inline QString firstDifference(const RawBitmap& a, const RawBitmap& b)
{
    // Sizes come first, because the loops below use the bounds of a to read both bitmaps.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return QStringLiteral("sizes %1 x %2 and %3 x %4").arg(a.Width()).arg(a.Height()).arg(b.Width()).arg(b.Height());
    // Goes row by row from the top, so the pixel named is the first in reading order.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.Pixel(x, y) == b.Pixel(x, y)))
                return QStringLiteral("pixel (%1, %2): %3 and %4").arg(x).arg(y).arg(describe(a.Pixel(x, y)), describe(b.Pixel(x, y)));
    return QStringLiteral("none");
}

// An effect run with a given thread count (0: as many as the kit allows).
using Effect = std::function<RawBitmapPtr(const RawBitmap& source, int threads)>;

// The name is a bare pointer that is not owned. The table uses string literals, which last as long
// as the program.
struct NamedEffect {
    const char* name;
    Effect run;
};

// Every kit effect with a few settings each.
inline std::vector<NamedEffect> allEffects()
{
    using Kind = ConvolutionEffectRaw::ConvolutionTypeValues;
    // Returns a function that holds the radius by value, since the parameter is gone once blur()
    // has returned. The effect is built in the call, so it gets that run's thread count.
    auto blur = [](int r) {
        return [r](const RawBitmap& s, int t) { GaussianBlurEffectRaw e(r); e.Threads = t; return e.Apply(s); };
    };
    auto conv = [](Kind k, int weight) {
        return [k, weight](const RawBitmap& s, int t) {
            ConvolutionEffectRaw e;
            e.ConvolutionType = k;
            // The weight is stored as one byte, so only 0 to 255 arrive unchanged.
            e.SmoothWeight = static_cast<quint8>(weight);
            e.Threads = t;
            return e.Apply(s);
        };
    };
    // Brush and smoothness are captured by value for the same reason as in blur().
    auto oil = [](int brush, float smoothness) {
        return [brush, smoothness](const RawBitmap& s, int t) {
            OilPaintEffectRaw e;
            e.MultiprocessingHint = 1;
            e.BrushSize = static_cast<quint8>(brush);
            e.Smoothness = smoothness;
            e.Threads = t;
            return e.Apply(s);
        };
    };
    return {
        {"blur 1", blur(1)},
        {"blur 2", blur(2)},
        {"blur 5", blur(5)},
        {"blur 30", blur(30)},
        {"brightness 0.3", [](const RawBitmap& s, int t) { BrightnessEffectRaw e; e.Threads = t; return e.Apply(s, 0.3f); }},
        {"brightness -0.5", [](const RawBitmap& s, int t) { BrightnessEffectRaw e; e.Threads = t; return e.Apply(s, -0.5f); }},
        {"contrast 0.6", [](const RawBitmap& s, int t) { ContrastEffectRaw e; e.Threads = t; return e.Apply(s, 0.6f); }},
        {"contrast -0.6", [](const RawBitmap& s, int t) { ContrastEffectRaw e; e.Threads = t; return e.Apply(s, -0.6f); }},
        {"brightness then contrast in place", [](const RawBitmap& s, int t) {
             BrightnessEffectRaw b;
             ContrastEffectRaw c;
             // Both effects get the same thread count, so a run with one thread is single in both
             // steps.
             b.Threads = c.Threads = t;
             RawBitmapPtr out = b.Apply(s, -0.2f);
             // Contrast overwrites the bitmap that brightness made. The source stays as it was and
             // can be used for the next entry.
             c.ApplyInPlace(*out, 0.4f);
             return out;
         }},
        {"gain 0.8 bias 0.3", [](const RawBitmap& s, int t) { GainEffectRaw e(0.8f, 0.3f); e.Threads = t; return e.Apply(s); }},
        {"gain 0 bias 1", [](const RawBitmap& s, int t) { GainEffectRaw e(0.0f, 1.0f); e.Threads = t; return e.Apply(s); }},
        {"convolution smooth 30", conv(Kind::Smooth, 30)},
        {"convolution smooth 0", conv(Kind::Smooth, 0)},
        {"convolution sharpen", conv(Kind::Sharpen, 30)},
        {"convolution edge detect", conv(Kind::EdgeDetect, 30)},
        {"convolution mean removal", conv(Kind::MeanRemoval, 30)},
        {"convolution emboss", conv(Kind::Emboss, 30)},
        {"convolution blur", conv(Kind::Blur, 30)},
        {"sepia 0.3", [](const RawBitmap& s, int t) { SepiaEffectRaw e; e.Threads = t; return e.Apply(s, 0.3f); }},
        {"sepia 1", [](const RawBitmap& s, int t) { SepiaEffectRaw e; e.Threads = t; return e.Apply(s, 1.0f); }},
        {"oil paint 4 0.7", oil(4, 0.7f)},
        {"oil paint 1 0.04", oil(1, 0.04f)},
        {"oil paint 5 1.0", oil(5, 1.0f)},
        {"equalize", [](const RawBitmap& s, int t) { EqualizeEffectRaw e; e.Threads = t; return e.Apply(s); }},
        {"contrast stretch", [](const RawBitmap& s, int t) { ContrastStretchEffectRaw e; e.Threads = t; return e.Apply(s); }},
        {"grayscale", [](const RawBitmap& s, int t) { GrayscaleEffectRaw e; e.Threads = t; return e.Apply(s); }},
        {"invert", [](const RawBitmap& s, int t) { InvertEffectRaw e; e.Threads = t; return e.Apply(s); }},
        {"levels", [](const RawBitmap& s, int t) {
             LevelsEffectRaw e;
             e.Threads = t;
             // Only some ends of the ranges are set and the others keep their defaults, so the
             // channels are treated differently. Red narrows its input to 20..200 and green raises
             // its lowest output to 40.
             e.InRangeRed()->Minimum = 20;
             e.InRangeRed()->Maximum = 200;
             e.OutRangeGreen()->Minimum = 40;
             // The blue output range runs backwards, from 250 down to 10, to cover a minimum that
             // lies above the maximum.
             e.OutRangeBlue()->Minimum = 250;
             e.OutRangeBlue()->Maximum = 10;
             return e.Apply(s);
         }},
    };
}

} // namespace KitTest

#pragma once
#include <QImage>
#include <QtGlobal>

// The program's own pixel algorithms, apart from any window so they are tested
// and measured on their own. Every picture they make is Format_ARGB32 and
// fully opaque where they write; they read red, green and blue only, never
// alpha. Work may be split over the cores (KitParallel's limit applies); the
// result never depends on how many threads ran.
namespace PixelAlgorithms {

// A colour component from a computed value: below 0 gives 0, above 255 gives
// 255, NaN gives 0, anything else is cut toward zero. Nothing wraps.
inline int clampComponent(double v)
{
    if (!(v > 0.0)) // also NaN
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(v);
}

// Grey-world white balance with a gamma curve and a brightness offset, on a
// new picture. A channel with no light at all (mean 0) keeps a gain of 1.
QImage autoWhiteBalance(const QImage& picture, double gamma, qint64 brightnessOffset);

// The posterize step for a number of levels: 255 / (levels - 1) cut toward
// zero, kept within 1..255 (fewer than 2 levels act as 2, more than 256 as 256).
int posterizeStep(qint64 levels);
// Every component becomes Round(v / step) x step, clamped to 255.
QImage posterize(const QImage& picture, qint64 levels);

// The colour dodge of one grey component by one blurred-negative component.
int dodge(int grey, int blurredNegative);
// The dodge of two pictures of one size, pixel by pixel and channel by channel.
QImage colourDodge(const QImage& grey, const QImage& blurredNegative);
// The coloured-pencil blend of a sketch with a colour picture of its size;
// a null picture when the sizes differ.
QImage blendWithColor(const QImage& sketch, const QImage& colour, double weight);
// The blend of one channel (the sketch is not white there).
int blendComponent(int sketch, int colour, double weight);

// The prism waves: `levels` passes with multipliers levels, levels - 1, ..., 1;
// the first reads source, every later one reads and repaints target. Target
// is painted where it overlaps the source (the callers give it the source's
// size). Fewer than 1 level paints nothing.
void fractalTransform(const QImage& source, QImage& target, qint64 levels);
// The blue of one prism pixel at accumulator acc (column x row) and multiplier
// k: |trunc((sin(acc / 100) x k) x blue) rem 255|, as fractalTransform makes it.
int prismBlue(qint64 acc, qint64 k, int blue);

// The variance of the projection profile of the dark pixels (red below 127) of
// every step-th column and row at an angle in degrees; 0 when the picture is
// too small to have a bin.
double varianceAtAngle(const QImage& picture, double angleDegrees, qint64 step);
// The skew angle in degrees (a multiple of 0.5 within -35..35, 0 when nothing
// scores): coarse search over -30..30 by 5, then +-5 by 0.5 around the best.
double detectSkewAngle(const QImage& picture);
// A new picture of the same size: the picture turned about its centre by
// radians (positive turns the x axis toward the y axis); corners uncovered
// by the turn are transparent.
QImage turnAboutCentre(const QImage& picture, double radians);

} // namespace PixelAlgorithms

/*
 * Repaints each pixel with the average colour of the commonest brightness class around it. Apply
 * first sorts all pixels into classes, then paint slides a square window along each row and keeps
 * a count and colour sums per class in bins. The class table is complete before painting starts,
 * because a window reaches into rows of other bands. Each band owns its bins and refills them for
 * every row, so the way rows are cut does not affect the result.
 */
#include "kit/oilpainteffect.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Running totals for one intensity class in the current window. With a radius of at most 255 the
// window holds at most 511 x 511 pixels, so a colour sum stays below 67 million and fits 32 bits.
struct Bin {
    quint32 count;
    quint32 r;
    quint32 g;
    quint32 b;
};

// Fully transparent pixels hide a colour nobody sees: with SkipTransparent
// they neither vote for a class nor lend their colour to the average, and
// come out transparent black. A visible pixel is in its own window, so the
// winning class then always holds at least one pixel.
template <bool SkipTransparent>
void paint(const RawBitmap& source, const std::vector<quint8>& classes, int levels, int radius, int threads, RawBitmap& out)
{
    const int width = source.Width();
    const int height = source.Height();
    KitParallel::ForBands(height, threads, KitParallel::GrainForWidth(width, 1 << 14), [&](int y0, int y1) {
        std::vector<Bin> bins(static_cast<std::size_t>(levels));
        for (int y = y0; y < y1; ++y) {
            const int top = std::max(0, y - radius);
            const int bottom = std::min(height - 1, y + radius);
            std::fill(bins.begin(), bins.end(), Bin{0, 0, 0, 0});
            // Adds (sign 1) or removes (sign -1) one column of the window. The negative values
            // wrap as unsigned numbers, and the modular sum still comes out exact because each
            // column removed was added before, under the same transparency test.
            auto column = [&](int x, int sign) {
                for (int yy = top; yy <= bottom; ++yy) {
                    const quint8* p = source.Row(yy) + 4 * static_cast<std::size_t>(x);
                    if (SkipTransparent && p[3] == 0)
                        continue;
                    Bin& b = bins[classes[static_cast<std::size_t>(yy) * width + x]];
                    b.count += static_cast<quint32>(sign);
                    b.r += static_cast<quint32>(sign * p[0]);
                    b.g += static_cast<quint32>(sign * p[1]);
                    b.b += static_cast<quint32>(sign * p[2]);
                }
            };
            // The window of pixel 0 is filled here; later pixels only drop the column that leaves
            // and add the one that enters. With radius 4, x = 5 drops column 0 and adds column 9.
            for (int x = 0; x <= std::min(width - 1, radius); ++x)
                column(x, 1);
            const quint8* in = source.Row(y);
            quint8* o = out.Row(y);
            for (int x = 0; x < width; ++x) {
                if (x > 0) {
                    if (x - radius - 1 >= 0)
                        column(x - radius - 1, -1);
                    if (x + radius < width)
                        column(x + radius, 1);
                }
                int best = 0;
                quint32 bestCount = bins[0].count;
                for (int i = 1; i < levels; ++i) {
                    // The strict comparison keeps the lower, darker class on a tie.
                    if (bins[i].count > bestCount) {
                        bestCount = bins[i].count;
                        best = i;
                    }
                }
                const Bin& b = bins[best];
                // This test must come before the divisions: around a transparent pixel all bins
                // may be empty, with a count of 0. The window has already moved on, so skipping
                // the rest leaves the bins right for the next pixel.
                if (SkipTransparent && in[4 * x + 3] == 0) {
                    o[4 * x] = o[4 * x + 1] = o[4 * x + 2] = o[4 * x + 3] = 0;
                    continue;
                }
                const quint32 half = b.count / 2;
                o[4 * x] = static_cast<quint8>((b.r + half) / b.count);
                o[4 * x + 1] = static_cast<quint8>((b.g + half) / b.count);
                o[4 * x + 2] = static_cast<quint8>((b.b + half) / b.count);
                o[4 * x + 3] = in[4 * x + 3];
            }
        }
    });
}

} // namespace

int OilPaintEffectRaw::IntensityLevels(float smoothness)
{
    double s = smoothness;
    if (!(s >= 0.0))
        s = 0.0;
    if (s > 1.0)
        s = 1.0;
    // Smoothness 0.7 gives 4 + 18 = 22 classes; 0, and NaN through the test above, gives 64.
    return 4 + static_cast<int>(std::floor((1.0 - s) * 60.0 + 0.5));
}

RawBitmapPtr OilPaintEffectRaw::Apply(const RawBitmap& source) const
{
    const int radius = BrushSize;
    if (radius == 0 || source.IsEmpty())
        return source.Clone();

    const int levels = IntensityLevels(Smoothness);
    const int width = source.Width();
    const int height = source.Height();
    const int threads = threadCount();

    // The intensity class of every pixel, once.
    std::vector<quint8> classes(static_cast<std::size_t>(width) * height);
    KitParallel::ForBands(height, threads, KitParallel::GrainForWidth(width, 1 << 17), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const quint8* in = source.Row(y);
            quint8* c = classes.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const int sum = in[4 * x] + in[4 * x + 1] + in[4 * x + 2];
                // Dividing by 766, one more than the largest sum, keeps the class below levels:
                // white with 64 levels gives 765 x 64 / 766 = 63.
                c[x] = static_cast<quint8>(sum * levels / 766);
            }
        }
    });

    RawBitmapPtr out = KitPixels::NewLike(source);
    if (KitPixels::IsOpaque(source, threads))
        paint<false>(source, classes, levels, radius, threads, *out);
    else
        paint<true>(source, classes, levels, radius, threads, *out);
    return out;
}

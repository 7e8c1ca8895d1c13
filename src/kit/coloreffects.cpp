/*
 * Recolours a bitmap pixel by pixel to grey, negative or sepia, leaving the alpha byte as it was.
 * An Apply method allocates the output and hands a row function to runRows, which feeds it whole
 * rows as 32-bit words on little-endian machines, or single pixels assembled from bytes elsewhere.
 * The row functions hold no state and an output pixel depends only on the input pixel at the same
 * place, so bands of rows can be processed independently.
 */
#include "kit/coloreffects.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <cmath>

namespace {

using KitPixels::PixelWord;

// Pixels are handled as 32-bit words whose bytes are R, G, B, A; on a
// little-endian machine that is R + (G << 8) + (B << 16) + (A << 24).
constexpr bool kLittle = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

KIT_SIMD void greyRow(const PixelWord* __restrict in, PixelWord* __restrict out, int width)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        // The sum is at most 255 * 65536 + 32768, which fits 32 bits, so y stays within 0..255 and
        // needs no clamp. Pure red 255 gives 5029493 >> 16 = 76.
        const quint32 y = (19595u * (p & 0xFF) + 38470u * ((p >> 8) & 0xFF) + 7471u * ((p >> 16) & 0xFF) + 32768u) >> 16;
        out[x] = (p & 0xFF000000u) | (y << 16) | (y << 8) | y;
    }
}

// The pointers must stay without __restrict, unlike in the other row functions, because
// ApplyInPlace passes the same row as in and out.
KIT_SIMD void invertRow(const PixelWord* in, PixelWord* out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = in[x] ^ 0x00FFFFFFu;
}

// Sepia weights in 16-bit fixed point, rounded from the thousandths of the matrix.
constexpr int fx(int thousandths)
{
    // Adding 500 rounds to nearest: fx(393) = 25756148 / 1000 = 25756.
    return (thousandths * 65536 + 500) / 1000;
}
constexpr int kRR = fx(393), kRG = fx(769), kRB = fx(189);
constexpr int kGR = fx(349), kGG = fx(686), kGB = fx(168);
constexpr int kBR = fx(272), kBG = fx(534), kBB = fx(131);

inline int sepiaChannel(int base, int target, int amount)
{
    // base + round half up of (target - base) * amount / 65536; >> on a
    // negative int floors (C++20 arithmetic shift).
    return base + (((target - base) * amount + 32768) >> 16);
}

KIT_SIMD void sepiaRow(const PixelWord* __restrict in, PixelWord* __restrict out, int width, int amount)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        const int r = static_cast<int>(p & 0xFF);
        const int g = static_cast<int>((p >> 8) & 0xFF);
        const int b = static_cast<int>((p >> 16) & 0xFF);
        int sr = (kRR * r + kRG * g + kRB * b + 32768) >> 16;
        int sg = (kGR * r + kGG * g + kGB * b + 32768) >> 16;
        int sb = (kBR * r + kBG * g + kBB * b + 32768) >> 16;
        // Some matrix rows sum to more than 1, so bright pixels overshoot: white gives a red of
        // 344, cut to 255. The clamp comes before the mix, so the mix heads for a displayable
        // colour.
        sr = sr > 255 ? 255 : sr;
        sg = sg > 255 ? 255 : sg;
        sb = sb > 255 ? 255 : sb;
        // The mixed value lies between the channel and its sepia target, so it stays in 0..255 and
        // cannot spill into neighbouring bytes when packed. At amount 32768, 100 moving towards 97
        // gives 100 + (-65536 >> 16) = 99.
        const quint32 nr = static_cast<quint32>(sepiaChannel(r, sr, amount));
        const quint32 ng = static_cast<quint32>(sepiaChannel(g, sg, amount));
        const quint32 nb = static_cast<quint32>(sepiaChannel(b, sb, amount));
        out[x] = (p & 0xFF000000u) | (nb << 16) | (ng << 8) | nr;
    }
}

// Runs a row function over all rows; rows are viewed as 32-bit pixel words.
template <typename RowFn>
void forRows(const RawBitmap& src, RawBitmap& dst, int threads, RowFn fn)
{
    const int width = src.Width();
    KitParallel::ForBands(src.Height(), threads, KitParallel::GrainForWidth(width, 1 << 17),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                fn(reinterpret_cast<const PixelWord*>(src.Row(y)), reinterpret_cast<PixelWord*>(dst.Row(y)), width);
        });
}

// The same per-pixel step for big-endian machines, byte by byte.
template <typename PixelFn>
void forPixelsPortable(const RawBitmap& src, RawBitmap& dst, int threads, PixelFn fn)
{
    const int width = src.Width();
    KitParallel::ForBands(src.Height(), threads, KitParallel::GrainForWidth(width, 1 << 17),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const quint8* in = src.Row(y);
                quint8* out = dst.Row(y);
                for (int x = 0; x < width; ++x) {
                    const quint32 p = quint32(in[4 * x]) | (quint32(in[4 * x + 1]) << 8)
                        | (quint32(in[4 * x + 2]) << 16) | (quint32(in[4 * x + 3]) << 24);
                    quint32 o;
                    // The row function runs on a row of one pixel, with p and o as separate
                    // locals, so this path also works when src and dst are the same bitmap.
                    fn(&p, &o, 1);
                    out[4 * x] = quint8(o);
                    out[4 * x + 1] = quint8(o >> 8);
                    out[4 * x + 2] = quint8(o >> 16);
                    out[4 * x + 3] = quint8(o >> 24);
                }
            }
        });
}

template <typename RowFn>
void runRows(const RawBitmap& src, RawBitmap& dst, int threads, RowFn fn)
{
    if constexpr (kLittle)
        forRows(src, dst, threads, fn);
    else
        forPixelsPortable(src, dst, threads, fn);
}

} // namespace

RawBitmapPtr GrayscaleEffectRaw::Apply(const RawBitmap& source) const
{
    RawBitmapPtr out = KitPixels::NewLike(source);
    runRows(source, *out, threadCount(), [](const PixelWord* in, PixelWord* o, int w) { greyRow(in, o, w); });
    return out;
}

RawBitmapPtr InvertEffectRaw::Apply(const RawBitmap& source) const
{
    RawBitmapPtr out = KitPixels::NewLike(source);
    runRows(source, *out, threadCount(), [](const PixelWord* in, PixelWord* o, int w) { invertRow(in, o, w); });
    return out;
}

void InvertEffectRaw::ApplyInPlace(RawBitmap& source) const
{
    runRows(source, source, threadCount(), [](const PixelWord* in, PixelWord* o, int w) { invertRow(in, o, w); });
}

RawBitmapPtr SepiaEffectRaw::Apply(const RawBitmap& source, float value) const
{
    double v = value;
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0 instead
    // of reaching the integer conversion below.
    if (!(v >= 0.0))
        v = 0.0;
    if (v > 1.0)
        v = 1.0;
    // Maps 0..1 to 0..65536 inclusive; 0.5 becomes 32768, and 65536 makes sepiaChannel return
    // exactly the target.
    const int amount = static_cast<int>(std::floor(v * 65536.0 + 0.5));
    RawBitmapPtr out = KitPixels::NewLike(source);
    runRows(source, *out, threadCount(), [amount](const PixelWord* in, PixelWord* o, int w) { sepiaRow(in, o, w, amount); });
    return out;
}

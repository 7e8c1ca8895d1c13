#pragma once
// Pixel loops shared by the kit's effects (internal to src/kit).
#include "kit/mpimagefilter.h"
#include "kit/rawbitmap.h"

#include <array>
#include <cstdint>

// The hottest loops are built twice, for AVX2 and for any x86-64, and the
// processor picks one when the program starts. Both give the same integers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define KIT_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define KIT_SIMD
#endif

namespace KitPixels {

// A pixel read or written as one 32-bit word (bytes R, G, B, A in memory);
// may alias the bytes of the bitmap.
typedef quint32 __attribute__((may_alias)) PixelWord;

inline quint8 clampByte(int v)
{
    return static_cast<quint8>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The vector instructions the hand-written loops use. Every level gives the
// same integers; tests force the lower levels to check that.
enum class Simd { Portable, Sse2, Avx2 };
// The level in use: the forced one, else the best the processor has.
Simd ActiveSimd();
// Forces a level (never above what the processor has); Portable..Avx2, or
// reset with ResetSimd.
void ForceSimd(Simd level);
void ResetSimd();

// Rounds half up: floor(x + 0.5), then clamps to 0..255. NaN gives 0.
quint8 roundToByte(double x);

// A new bitmap of the source's size whose pixels the caller will write.
RawBitmapPtr NewLike(const RawBitmap& source);

// True when every pixel's alpha is 255. The effects that mix neighbouring
// pixels then take their plain path; otherwise they weight colours by alpha.
bool IsOpaque(const RawBitmap& source, int threads);

// dst = tables applied to src (dst may be src); alpha copied.
void MapPixels(const RawBitmap& src, RawBitmap& dst, const MapEffectRaw::Maps& maps, int threads);
// The same into a new bitmap of the source's size.
RawBitmapPtr MappedCopy(const RawBitmap& src, const MapEffectRaw::Maps& maps, int threads);

// Number of pixels at each level of each colour channel (alpha ignored).
struct ChannelHistograms {
    std::array<quint64, 256> red{};
    std::array<quint64, 256> green{};
    std::array<quint64, 256> blue{};
};
ChannelHistograms CountLevels(const RawBitmap& source, int threads);

} // namespace KitPixels

#include "kit/blureffect.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIT_BLUR_X86 1
#include <immintrin.h>
#endif

// The blur in integers, the same in every code path:
//   column pass  t = (w0 c + sum w_k (a_k + b_k) + 256) >> 9     (0..32640: 7 extra bits)
//   row pass     v = (w0 t + sum w_k (l_k + r_k) + 2^22) >> 23    (0..255)
// with weights adding up to 65536. Every partial sum is at most 32640 x 65536
// < 2^31, and the 16-bit values and weights fit the processor's signed
// 16 x 16 -> 32-bit multiply-add (each side weight is at most 65536 / 3, and
// the centre weight is split into two halves below 32768).

namespace {

constexpr int kChunk = 1024;  // row elements of one block of the column pass
constexpr int kBandRows = 16; // rows whose column pass runs block by block

struct BlurKernel {
    int radius;
    const quint32* w; // w[0..radius]
};

// ---- Portable code (also the tails of the vector code) ----

void columnPassPortable(const quint8* const* around, const BlurKernel& k, int i0, int i1, quint16* out)
{
    for (int i = i0; i < i1; ++i) {
        quint32 acc = k.w[0] * around[0][i];
        for (int t = 1; t <= k.radius; ++t)
            acc += k.w[t] * (quint32(around[-t][i]) + quint32(around[t][i]));
        out[i] = static_cast<quint16>((acc + 256u) >> 9);
    }
}

void rowPassPortable(const quint16* p, const BlurKernel& k, int i0, int i1, quint8* out)
{
    for (int i = i0; i < i1; ++i) {
        quint32 acc = k.w[0] * p[i];
        for (int t = 1; t <= k.radius; ++t)
            acc += k.w[t] * (quint32(p[i - 4 * t]) + quint32(p[i + 4 * t]));
        out[i] = static_cast<quint8>((acc + (1u << 22)) >> 23);
    }
}

#ifdef KIT_BLUR_X86

// Two 16-bit weights side by side in each 32-bit lane.
inline int weightPair(quint32 first, quint32 second)
{
    return static_cast<int>((second << 16) | first);
}

// ---- SSE2 (every x86-64): 8 elements at a time ----

void columnPassSse2(const quint8* const* around, const BlurKernel& k, int n, quint16* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i centreWeights = _mm_set1_epi32(weightPair(k.w[0] / 2, k.w[0] - k.w[0] / 2));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[0] + i)), zero);
        __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(c, c), centreWeights);
        __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(c, c), centreWeights);
        int t = 1;
        for (; t + 1 <= k.radius; t += 2) {
            const __m128i s1 = _mm_add_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[-t] + i)), zero),
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[t] + i)), zero));
            const __m128i s2 = _mm_add_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[-t - 1] + i)), zero),
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[t + 1] + i)), zero));
            const __m128i wt = _mm_set1_epi32(weightPair(k.w[t], k.w[t + 1]));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(s1, s2), wt));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(s1, s2), wt));
        }
        if (t <= k.radius) {
            const __m128i s1 = _mm_add_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[-t] + i)), zero),
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(around[t] + i)), zero));
            const __m128i wt = _mm_set1_epi32(weightPair(k.w[t], 0));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(s1, zero), wt));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(s1, zero), wt));
        }
        const __m128i round = _mm_set1_epi32(256);
        lo = _mm_srli_epi32(_mm_add_epi32(lo, round), 9);
        hi = _mm_srli_epi32(_mm_add_epi32(hi, round), 9);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
    }
    columnPassPortable(around, k, i, n, out);
}

void rowPassSse2(const quint16* p, const BlurKernel& k, int n, quint8* out)
{
    const __m128i centreWeights = _mm_set1_epi32(weightPair(k.w[0] / 2, k.w[0] - k.w[0] / 2));
    const __m128i round = _mm_set1_epi32(1 << 22);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i words[2];
        for (int half = 0; half < 2; ++half) {
            const int j = i + 8 * half;
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
            __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(c, c), centreWeights);
            __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(c, c), centreWeights);
            for (int t = 1; t <= k.radius; ++t) {
                const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j - 4 * t));
                const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j + 4 * t));
                const __m128i wt = _mm_set1_epi32(weightPair(k.w[t], k.w[t]));
                lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(l, r), wt));
                hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(l, r), wt));
            }
            lo = _mm_srli_epi32(_mm_add_epi32(lo, round), 23);
            hi = _mm_srli_epi32(_mm_add_epi32(hi, round), 23);
            words[half] = _mm_packs_epi32(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words[0], words[1]));
    }
    rowPassPortable(p, k, i, n, out);
}

// ---- AVX2: 16 elements per vector, several vectors per pass over the taps ----

__attribute__((target("avx2"))) inline __m256i load16(const quint8* q)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
}

template <int B>
__attribute__((target("avx2"))) inline void columnBlockAvx2(const quint8* const* around, const BlurKernel& k, int i, quint16* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i centreWeights = _mm256_set1_epi32(weightPair(k.w[0] / 2, k.w[0] - k.w[0] / 2));
    __m256i lo[B], hi[B];
    for (int b = 0; b < B; ++b) {
        const __m256i c = load16(around[0] + i + 16 * b);
        lo[b] = _mm256_madd_epi16(_mm256_unpacklo_epi16(c, c), centreWeights);
        hi[b] = _mm256_madd_epi16(_mm256_unpackhi_epi16(c, c), centreWeights);
    }
    int t = 1;
    for (; t + 1 <= k.radius; t += 2) {
        const quint8* a1 = around[-t] + i;
        const quint8* b1 = around[t] + i;
        const quint8* a2 = around[-t - 1] + i;
        const quint8* b2 = around[t + 1] + i;
        const __m256i wt = _mm256_set1_epi32(weightPair(k.w[t], k.w[t + 1]));
        for (int b = 0; b < B; ++b) {
            const __m256i s1 = _mm256_add_epi16(load16(a1 + 16 * b), load16(b1 + 16 * b));
            const __m256i s2 = _mm256_add_epi16(load16(a2 + 16 * b), load16(b2 + 16 * b));
            lo[b] = _mm256_add_epi32(lo[b], _mm256_madd_epi16(_mm256_unpacklo_epi16(s1, s2), wt));
            hi[b] = _mm256_add_epi32(hi[b], _mm256_madd_epi16(_mm256_unpackhi_epi16(s1, s2), wt));
        }
    }
    if (t <= k.radius) {
        const __m256i wt = _mm256_set1_epi32(weightPair(k.w[t], 0));
        for (int b = 0; b < B; ++b) {
            const __m256i s1 = _mm256_add_epi16(load16(around[-t] + i + 16 * b), load16(around[t] + i + 16 * b));
            lo[b] = _mm256_add_epi32(lo[b], _mm256_madd_epi16(_mm256_unpacklo_epi16(s1, zero), wt));
            hi[b] = _mm256_add_epi32(hi[b], _mm256_madd_epi16(_mm256_unpackhi_epi16(s1, zero), wt));
        }
    }
    const __m256i round = _mm256_set1_epi32(256);
    for (int b = 0; b < B; ++b) {
        const __m256i l = _mm256_srli_epi32(_mm256_add_epi32(lo[b], round), 9);
        const __m256i h = _mm256_srli_epi32(_mm256_add_epi32(hi[b], round), 9);
        // unpack and pack both work within 128-bit lanes, so the order comes back.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16 * b), _mm256_packs_epi32(l, h));
    }
}

__attribute__((target("avx2"))) void columnPassAvx2(const quint8* const* around, const BlurKernel& k, int n, quint16* out)
{
    int i = 0;
    for (; i + 64 <= n; i += 64)
        columnBlockAvx2<4>(around, k, i, out);
    for (; i + 16 <= n; i += 16)
        columnBlockAvx2<1>(around, k, i, out);
    columnPassPortable(around, k, i, n, out);
}

template <int B>
__attribute__((target("avx2"))) inline void rowBlockAvx2(const quint16* p, const BlurKernel& k, int i, quint8* out)
{
    const __m256i centreWeights = _mm256_set1_epi32(weightPair(k.w[0] / 2, k.w[0] - k.w[0] / 2));
    __m256i lo[B], hi[B];
    for (int b = 0; b < B; ++b) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 16 * b));
        lo[b] = _mm256_madd_epi16(_mm256_unpacklo_epi16(c, c), centreWeights);
        hi[b] = _mm256_madd_epi16(_mm256_unpackhi_epi16(c, c), centreWeights);
    }
    for (int t = 1; t <= k.radius; ++t) {
        const quint16* left = p + i - 4 * t;
        const quint16* right = p + i + 4 * t;
        const __m256i wt = _mm256_set1_epi32(weightPair(k.w[t], k.w[t]));
        for (int b = 0; b < B; ++b) {
            const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + 16 * b));
            const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + 16 * b));
            lo[b] = _mm256_add_epi32(lo[b], _mm256_madd_epi16(_mm256_unpacklo_epi16(l, r), wt));
            hi[b] = _mm256_add_epi32(hi[b], _mm256_madd_epi16(_mm256_unpackhi_epi16(l, r), wt));
        }
    }
    const __m256i round = _mm256_set1_epi32(1 << 22);
    for (int b = 0; b < B; ++b) {
        const __m256i l = _mm256_srli_epi32(_mm256_add_epi32(lo[b], round), 23);
        const __m256i h = _mm256_srli_epi32(_mm256_add_epi32(hi[b], round), 23);
        const __m256i words = _mm256_packs_epi32(l, h); // elements 0..15 in order
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * b), bytes);
    }
}

__attribute__((target("avx2"))) void rowPassAvx2(const quint16* p, const BlurKernel& k, int n, quint8* out)
{
    int i = 0;
    for (; i + 64 <= n; i += 64)
        rowBlockAvx2<4>(p, k, i, out);
    for (; i + 16 <= n; i += 16)
        rowBlockAvx2<1>(p, k, i, out);
    rowPassPortable(p, k, i, n, out);
}

#endif // KIT_BLUR_X86

void columnPass(const quint8* const* around, const BlurKernel& k, int i0, int i1, quint16* out)
{
#ifdef KIT_BLUR_X86
    // The vector code works on [0, n); shift the pointers to the block.
    const int n = i1 - i0;
    const quint8* shifted[2 * GaussianBlurEffectRaw::kMaxRadius + 1];
    const quint8** mid = shifted + k.radius;
    for (int t = -k.radius; t <= k.radius; ++t)
        mid[t] = around[t] + i0;
    switch (KitPixels::ActiveSimd()) {
    case KitPixels::Simd::Avx2:
        columnPassAvx2(mid, k, n, out + i0);
        return;
    case KitPixels::Simd::Sse2:
        columnPassSse2(mid, k, n, out + i0);
        return;
    case KitPixels::Simd::Portable:
        break;
    }
#endif
    columnPassPortable(around, k, i0, i1, out);
}

// The row's first and last pixel repeated `radius` times beyond its ends,
// where the kernel reaches out of the picture.
void extendEdges(quint16* row, int n, int radius)
{
    for (int k = 1; k <= radius; ++k) {
        for (int c = 0; c < 4; ++c) {
            row[-4 * k + c] = row[c];
            row[n - 4 + 4 * k + c] = row[n - 4 + c];
        }
    }
}

void rowPass(const quint16* p, const BlurKernel& k, int n, quint8* out)
{
#ifdef KIT_BLUR_X86
    switch (KitPixels::ActiveSimd()) {
    case KitPixels::Simd::Avx2:
        rowPassAvx2(p, k, n, out);
        return;
    case KitPixels::Simd::Sse2:
        rowPassSse2(p, k, n, out);
        return;
    case KitPixels::Simd::Portable:
        break;
    }
#endif
    rowPassPortable(p, k, 0, n, out);
}


// ---- Pictures with transparency ----
// Colours are weighted by alpha: the source is premultiplied into 16 bits
// with 7 extra bits (colour c at alpha a: c a 128 / 255 rounded; alpha:
// 128 a), all four channels are blurred, and each colour is divided by the
// blurred alpha. A fully transparent pixel thus adds no colour, and alpha is
// blurred with the colours, so edges against transparency soften too.
//   column pass  t = (w0 p + sum w_k (a_k + b_k) + 2^14) >> 15       (0..65280: 8 extra bits)
//   row pass     S = w0 t + sum w_k (l_k + r_k)                      (< 2^32)
//   alpha = (S_a + 2^23) >> 24, colour = 255 S_c / S_a rounded half up,
// and a pixel whose alpha comes out 0 is transparent black. A colour that
// is 0 or 255 wherever alpha is above 0 stays exactly that.

constexpr quint32 kOpaqueSum = 255u * 256u * 65536u; // S_a of a fully opaque window

KIT_SIMD void premultiplyRow(const quint8* in, int width, quint16* out)
{
    for (int x = 0; x < width; ++x) {
        const quint32 a = in[4 * x + 3];
        for (int c = 0; c < 3; ++c)
            out[4 * x + c] = static_cast<quint16>((in[4 * x + c] * a * 128u + 127u) / 255u);
        out[4 * x + 3] = static_cast<quint16>(a * 128u);
    }
}

KIT_SIMD void columnPassWeighted(const quint16* const* around, const BlurKernel& k, int i0, int i1, quint32* __restrict acc,
    quint16* __restrict out)
{
    const int m = i1 - i0;
    const quint16* c = around[0] + i0;
    const quint32 w0 = k.w[0];
    for (int j = 0; j < m; ++j)
        acc[j] = w0 * c[j];
    for (int t = 1; t <= k.radius; ++t) {
        const quint16* a = around[-t] + i0;
        const quint16* b = around[t] + i0;
        const quint32 wt = k.w[t];
        for (int j = 0; j < m; ++j)
            acc[j] += wt * (quint32(a[j]) + quint32(b[j]));
    }
    for (int j = 0; j < m; ++j)
        out[i0 + j] = static_cast<quint16>((acc[j] + 16384u) >> 15);
}

KIT_SIMD void rowSumsWeighted(const quint16* p, const BlurKernel& k, int i0, int i1, quint32* __restrict acc)
{
    const int m = i1 - i0;
    const quint16* c = p + i0;
    const quint32 w0 = k.w[0];
    for (int j = 0; j < m; ++j)
        acc[j] = w0 * c[j];
    for (int t = 1; t <= k.radius; ++t) {
        const quint16* l = c - 4 * t;
        const quint16* r = c + 4 * t;
        const quint32 wt = k.w[t];
        for (int j = 0; j < m; ++j)
            acc[j] += wt * (quint32(l[j]) + quint32(r[j]));
    }
}

#ifdef KIT_BLUR_X86

// The same two passes with the processor's 16 x 16 -> 32-bit multiply-add,
// 16 elements per vector. The column pass reads values up to 32640, which
// fit the signed multiply. The row pass reads values up to 65280: they are
// read as v - 32768, and 32768 x 65536 = 2^31 is added back at the end
// (modulo 2^32, so every sum is exact).

__attribute__((target("avx2"))) void columnPassWeightedAvx2(const quint16* const* around, const BlurKernel& k, int i0, int i1,
    quint16* out)
{
    const __m256i centreWeights = _mm256_set1_epi32(weightPair(k.w[0] / 2, k.w[0] - k.w[0] / 2));
    const __m256i round = _mm256_set1_epi32(1 << 14);
    int i = i0;
    for (; i + 16 <= i1; i += 16) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(around[0] + i));
        __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(c, c), centreWeights);
        __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(c, c), centreWeights);
        for (int t = 1; t <= k.radius; ++t) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(around[-t] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(around[t] + i));
            const __m256i wt = _mm256_set1_epi32(weightPair(k.w[t], k.w[t]));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wt));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wt));
        }
        lo = _mm256_srli_epi32(_mm256_add_epi32(lo, round), 15);
        hi = _mm256_srli_epi32(_mm256_add_epi32(hi, round), 15);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi32(lo, hi));
    }
    for (; i < i1; ++i) {
        quint32 acc = k.w[0] * around[0][i];
        for (int t = 1; t <= k.radius; ++t)
            acc += k.w[t] * (quint32(around[-t][i]) + quint32(around[t][i]));
        out[i] = static_cast<quint16>((acc + 16384u) >> 15);
    }
}

__attribute__((target("avx2"))) void rowSumsWeightedAvx2(const quint16* p, const BlurKernel& k, int i0, int i1, quint32* acc)
{
    const __m256i centreWeights = _mm256_set1_epi32(weightPair(k.w[0] / 2, k.w[0] - k.w[0] / 2));
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i back = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    int i = i0;
    for (; i + 16 <= i1; i += 16) {
        const __m256i c = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), bias);
        __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(c, c), centreWeights);
        __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(c, c), centreWeights);
        for (int t = 1; t <= k.radius; ++t) {
            const __m256i l = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i - 4 * t)), bias);
            const __m256i r = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 4 * t)), bias);
            const __m256i wt = _mm256_set1_epi32(weightPair(k.w[t], k.w[t]));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(l, r), wt));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(l, r), wt));
        }
        lo = _mm256_add_epi32(lo, back);
        hi = _mm256_add_epi32(hi, back);
        // lo holds elements 0-3 and 8-11, hi 4-7 and 12-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + (i - i0)), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + (i - i0) + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; i < i1; ++i) {
        quint32 sum = k.w[0] * p[i];
        for (int t = 1; t <= k.radius; ++t)
            sum += k.w[t] * (quint32(p[i - 4 * t]) + quint32(p[i + 4 * t]));
        acc[i - i0] = sum;
    }
}

#endif // KIT_BLUR_X86

void columnWeighted(const quint16* const* around, const BlurKernel& k, int i0, int i1, quint32* acc, quint16* out)
{
#ifdef KIT_BLUR_X86
    if (KitPixels::ActiveSimd() == KitPixels::Simd::Avx2) {
        columnPassWeightedAvx2(around, k, i0, i1, out);
        return;
    }
#endif
    columnPassWeighted(around, k, i0, i1, acc, out);
}

void rowWeighted(const quint16* p, const BlurKernel& k, int i0, int i1, quint32* acc)
{
#ifdef KIT_BLUR_X86
    if (KitPixels::ActiveSimd() == KitPixels::Simd::Avx2) {
        rowSumsWeightedAvx2(p, k, i0, i1, acc);
        return;
    }
#endif
    rowSumsWeighted(p, k, i0, i1, acc);
}

// The sums of whole pixels made colours divided by alpha (m a multiple of 4).
void unpremultiply(const quint32* acc, int m, quint8* out)
{
    for (int j = 0; j < m; j += 4) {
        const quint32 sa = acc[j + 3];
        const quint32 alpha = static_cast<quint32>((quint64(sa) + (1u << 23)) >> 24);
        if (alpha == 0) {
            out[j] = out[j + 1] = out[j + 2] = out[j + 3] = 0;
        } else if (sa == kOpaqueSum) {
            for (int c = 0; c < 3; ++c)
                out[j + c] = static_cast<quint8>((quint64(acc[j + c]) + (1u << 23)) >> 24);
            out[j + 3] = 255;
        } else {
            // Exact in double: both sums are below 2^32.
            for (int c = 0; c < 3; ++c) {
                const quint32 v = static_cast<quint32>(std::floor(static_cast<double>(acc[j + c]) * 255.0 / sa + 0.5));
                out[j + c] = static_cast<quint8>(v > 255 ? 255 : v);
            }
            out[j + 3] = static_cast<quint8>(alpha);
        }
    }
}


RawBitmapPtr blurWeighted(const RawBitmap& source, const BlurKernel& kernel, int threads, int grain)
{
    const int radius = kernel.radius;
    const int width = source.Width();
    const int height = source.Height();
    const int n = width * 4;
    const int pad = 4 * radius;
    RawBitmapPtr out = KitPixels::NewLike(source);

    // Every element is written before it is read.
    const auto pre = std::make_unique_for_overwrite<quint16[]>(static_cast<std::size_t>(n) * height);
    KitParallel::ForBands(height, threads, KitParallel::GrainForWidth(width, 1 << 17), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            premultiplyRow(source.Row(y), width, pre.get() + static_cast<std::size_t>(n) * y);
    });
    std::vector<const quint16*> rows(static_cast<std::size_t>(height) + 2 * radius);
    for (int y = -radius; y < height + radius; ++y)
        rows[y + radius] = pre.get() + static_cast<std::size_t>(n) * std::clamp(y, 0, height - 1);

    KitParallel::ForBands(height, threads, grain, [&](int b0, int b1) {
        const std::size_t padded = static_cast<std::size_t>(n) + 2 * pad;
        std::vector<quint16> band(padded * kBandRows);
        std::vector<quint32> acc(kChunk);
        quint16* bandRows[kBandRows];
        for (int r = 0; r < kBandRows; ++r)
            bandRows[r] = band.data() + padded * r + pad;
        for (int y0 = b0; y0 < b1; y0 += kBandRows) {
            const int y1 = std::min(b1, y0 + kBandRows);
            for (int i0 = 0; i0 < n; i0 += kChunk) {
                const int i1 = std::min(n, i0 + kChunk);
                for (int y = y0; y < y1; ++y)
                    columnWeighted(rows.data() + y + radius, kernel, i0, i1, acc.data(), bandRows[y - y0]);
            }
            for (int y = y0; y < y1; ++y) {
                quint16* row = bandRows[y - y0];
                extendEdges(row, n, radius);
                quint8* o = out->Row(y);
                for (int i0 = 0; i0 < n; i0 += kChunk) {
                    const int i1 = std::min(n, i0 + kChunk);
                    rowWeighted(row, kernel, i0, i1, acc.data());
                    unpremultiply(acc.data(), i1 - i0, o + i0);
                }
            }
        }
    });
    return out;
}

} // namespace

GaussianBlurEffectRaw::GaussianBlurEffectRaw(qint64 radius)
    : Radius(radius)
{
}

std::vector<quint32> GaussianBlurEffectRaw::Weights(int radius)
{
    radius = std::clamp(radius, 0, kMaxRadius);
    std::vector<quint32> w(static_cast<std::size_t>(radius) + 1, 0);
    if (radius == 0) {
        w[0] = 65536;
        return w;
    }
    const double sigma = radius / 3.0;
    std::vector<double> g(w.size());
    double total = 0;
    for (int k = 0; k <= radius; ++k) {
        g[k] = std::exp(-double(k) * k / (2.0 * sigma * sigma));
        total += k == 0 ? g[k] : 2.0 * g[k];
    }
    quint32 sides = 0;
    for (int k = 1; k <= radius; ++k) {
        w[k] = static_cast<quint32>(std::floor(g[k] / total * 65536.0 + 0.5));
        sides += w[k];
    }
    w[0] = 65536u - 2u * sides; // the weights add up to exactly 65536
    return w;
}

RawBitmapPtr GaussianBlurEffectRaw::Apply(const RawBitmap& source) const
{
    const int radius = static_cast<int>(std::clamp<qint64>(Radius, 0, kMaxRadius));
    if (radius == 0 || source.IsEmpty())
        return source.Clone();

    const std::vector<quint32> w = Weights(radius);
    const BlurKernel kernel{radius, w.data()};
    const int width = source.Width();
    const int height = source.Height();
    const int n = width * 4;
    const int pad = 4 * radius;
    RawBitmapPtr out = KitPixels::NewLike(source);

    // Rows beyond the top and bottom edges repeat the edge rows.
    std::vector<const quint8*> rows(static_cast<std::size_t>(height) + 2 * radius);
    for (int y = -radius; y < height + radius; ++y)
        rows[y + radius] = source.Row(std::clamp(y, 0, height - 1));

    // Bands of several blocks of rows, so that each band's scratch row buffer
    // serves a good share of the picture.
    const int threads = threadCount();
    const int grain = kBandRows * std::max(1, std::min(8, height / (kBandRows * 4 * threads)));
    if (!KitPixels::IsOpaque(source, threads))
        return blurWeighted(source, kernel, threads, grain);
    KitParallel::ForBands(height, threads, grain, [&](int b0, int b1) {
        // The column pass of up to kBandRows rows, each padded on both sides
        // with 4 x radius elements for the row pass.
        const std::size_t padded = static_cast<std::size_t>(n) + 2 * pad;
        std::vector<quint16> band(padded * kBandRows);
        quint16* bandRows[kBandRows];
        for (int r = 0; r < kBandRows; ++r)
            bandRows[r] = band.data() + padded * r + pad;
        for (int y0 = b0; y0 < b1; y0 += kBandRows) {
            const int y1 = std::min(b1, y0 + kBandRows);
            // Block by block, so that the source rows of a block stay in the cache.
            for (int i0 = 0; i0 < n; i0 += kChunk) {
                const int i1 = std::min(n, i0 + kChunk);
                for (int y = y0; y < y1; ++y)
                    columnPass(rows.data() + y + radius, kernel, i0, i1, bandRows[y - y0]);
            }
            for (int y = y0; y < y1; ++y) {
                quint16* row = bandRows[y - y0];
                extendEdges(row, n, radius);
                quint8* o = out->Row(y);
                rowPass(row, kernel, n, o);
                const quint8* in = source.Row(y);
                for (int x = 0; x < width; ++x)
                    o[4 * x + 3] = in[4 * x + 3];
            }
        }
    });
    return out;
}

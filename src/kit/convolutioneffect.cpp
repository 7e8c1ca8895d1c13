#include "kit/convolutioneffect.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kChunk = 1024;

// Sums of the kernel over the interior elements i in [begin, end) of one row
// (elements are bytes; the neighbours of an element are 4 bytes apart). The
// fixed kernels are compiled with their weights, so zero weights vanish and
// weights of 1 and -1 become additions; only Smooth's centre is multiplied.
template <int K0, int K1, int K2, int K3, int K5, int K6, int K7, int K8>
KIT_SIMD void sumRowFixed(const quint8* up, const quint8* mid, const quint8* down, int centre, int begin, int end,
    int* __restrict sums)
{
    for (int i = begin; i < end; ++i) {
        sums[i - begin] = K0 * up[i - 4] + K1 * up[i] + K2 * up[i + 4]
            + K3 * mid[i - 4] + centre * mid[i] + K5 * mid[i + 4]
            + K6 * down[i - 4] + K7 * down[i] + K8 * down[i + 4];
    }
}

// Any other kernel.
KIT_SIMD void sumRowAny(const quint8* up, const quint8* mid, const quint8* down, const int* k, int begin, int end,
    int* __restrict sums)
{
    const int k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7], k8 = k[8];
    for (int i = begin; i < end; ++i) {
        sums[i - begin] = k0 * up[i - 4] + k1 * up[i] + k2 * up[i + 4]
            + k3 * mid[i - 4] + k4 * mid[i] + k5 * mid[i + 4]
            + k6 * down[i - 4] + k7 * down[i] + k8 * down[i + 4];
    }
}

using SumRow = void (*)(const quint8*, const quint8*, const quint8*, int, int, int, int*);

// The compiled sum for a kernel whose outer weights match one of the fixed
// kinds (the centre is passed at run time), or none.
SumRow fixedSumFor(const std::array<int, 9>& k)
{
    const std::array<int, 8> outer{k[0], k[1], k[2], k[3], k[5], k[6], k[7], k[8]};
    if (outer == std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1})
        return sumRowFixed<1, 1, 1, 1, 1, 1, 1, 1>;
    if (outer == std::array<int, 8>{0, -1, 0, -1, -1, 0, -1, 0})
        return sumRowFixed<0, -1, 0, -1, -1, 0, -1, 0>;
    if (outer == std::array<int, 8>{-1, -1, -1, -1, -1, -1, -1, -1})
        return sumRowFixed<-1, -1, -1, -1, -1, -1, -1, -1>;
    if (outer == std::array<int, 8>{-2, -1, 0, -1, 1, 0, 1, 2})
        return sumRowFixed<-2, -1, 0, -1, 1, 0, 1, 2>;
    if (outer == std::array<int, 8>{1, 2, 1, 2, 2, 1, 2, 1})
        return sumRowFixed<1, 2, 1, 2, 2, 1, 2, 1>;
    return nullptr;
}

// floor(s / d + 1/2): the sum divided by the divisor, rounded half up. A
// kernel with a divisor above 1 has no negative weight, so s >= 0 there.
inline int divideRounded(int s, int d)
{
    if (d == 1)
        return s;
    return (2 * s + d) / (2 * d);
}

// The sums of a block made results: divided, rounded, offset, clamped. The
// division by a divisor other than 1 goes through a float reciprocal and is
// then corrected to the exact quotient (the numerators stay below 2^24).
KIT_SIMD void finishRow(const int* __restrict sums, int m, int d, int offset, quint8* __restrict out)
{
    if (d == 1) {
        for (int j = 0; j < m; ++j) {
            const int v = sums[j] + offset;
            out[j] = static_cast<quint8>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        return;
    }
    const int d2 = 2 * d;
    const float inverse = 1.0f / static_cast<float>(d2);
    for (int j = 0; j < m; ++j) {
        const int num = 2 * sums[j] + d;
        int q = static_cast<int>(static_cast<float>(num) * inverse);
        q += (q + 1) * d2 <= num ? 1 : 0;
        q -= q * d2 > num ? 1 : 0;
        const int v = q + offset;
        out[j] = static_cast<quint8>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}


// floor(num / den + 1/2) for den > 0 and any num.
inline int roundedQuotient(int num, int den)
{
    const int n = 2 * num + den, d = 2 * den;
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// A picture with transparency, pixel by pixel: every colour is weighted by
// its pixel's alpha, so a transparent pixel lends its neighbours no colour.
// A kernel without negative weights averages, and alpha is averaged with the
// colours (sum w a c / sum w a); a kernel with negative weights sharpens or
// finds edges, keeps each pixel's alpha and divides by it
// (sum w a c / a d). A pixel that ends fully transparent is transparent
// black. On opaque pixels both give the plain kernel's integers.
void convolveWeighted(const RawBitmap& source, const ConvolutionEffectRaw::Kernel& kernel, RawBitmap& out, int threads)
{
    const int width = source.Width();
    const int height = source.Height();
    const int* k = kernel.weights.data();
    const int d = kernel.divisor;
    const bool averages = std::all_of(kernel.weights.begin(), kernel.weights.end(), [](int w) { return w >= 0; });
    KitParallel::ForBands(height, threads, KitParallel::GrainForWidth(width, 1 << 15), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const quint8* rows[3] = {source.Row(std::max(0, y - 1)), source.Row(y), source.Row(std::min(height - 1, y + 1))};
            quint8* o = out.Row(y);
            for (int x = 0; x < width; ++x) {
                const int xs[3] = {std::max(0, x - 1), x, std::min(width - 1, x + 1)};
                int sa = 0, sr = 0, sg = 0, sb = 0;
                for (int r = 0; r < 3; ++r) {
                    for (int q = 0; q < 3; ++q) {
                        const quint8* p = rows[r] + 4 * xs[q];
                        const int wa = k[3 * r + q] * p[3];
                        sa += wa;
                        sr += wa * p[0];
                        sg += wa * p[1];
                        sb += wa * p[2];
                    }
                }
                int alpha, den;
                if (averages) {
                    alpha = sa > 0 ? roundedQuotient(sa, d) : 0;
                    den = sa;
                } else {
                    alpha = rows[1][4 * x + 3];
                    den = alpha * d;
                }
                quint8* px = o + 4 * x;
                if (alpha == 0) {
                    px[0] = px[1] = px[2] = px[3] = 0;
                    continue;
                }
                px[0] = KitPixels::clampByte(roundedQuotient(sr, den) + kernel.offset);
                px[1] = KitPixels::clampByte(roundedQuotient(sg, den) + kernel.offset);
                px[2] = KitPixels::clampByte(roundedQuotient(sb, den) + kernel.offset);
                px[3] = static_cast<quint8>(std::min(alpha, 255));
            }
        }
    });
}

} // namespace

bool ConvolutionEffectRaw::KernelFor(ConvolutionTypeValues type, quint8 smoothWeight, Kernel& kernel)
{
    switch (type) {
    case ConvolutionTypeValues::Smooth:
        kernel = Kernel{{1, 1, 1, 1, int(smoothWeight), 1, 1, 1, 1}, 8 + int(smoothWeight), 0};
        return true;
    case ConvolutionTypeValues::Sharpen:
        kernel = Kernel{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0};
        return true;
    case ConvolutionTypeValues::EdgeDetect:
        kernel = Kernel{{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0};
        return true;
    case ConvolutionTypeValues::MeanRemoval:
        kernel = Kernel{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0};
        return true;
    case ConvolutionTypeValues::Emboss:
        kernel = Kernel{{-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1, 0};
        return true;
    case ConvolutionTypeValues::Blur:
        kernel = Kernel{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0};
        return true;
    }
    return false;
}

RawBitmapPtr ConvolutionEffectRaw::Apply(const RawBitmap& source) const
{
    Kernel kernel;
    if (!KernelFor(ConvolutionType, SmoothWeight, kernel) || source.IsEmpty())
        return source.Clone();

    const int width = source.Width();
    const int height = source.Height();
    const int n = 4 * width;
    RawBitmapPtr out = KitPixels::NewLike(source);
    const int* k = kernel.weights.data();
    const int d = kernel.divisor;
    const int offset = kernel.offset;
    const SumRow fixed = fixedSumFor(kernel.weights);
    if (!KitPixels::IsOpaque(source, threadCount())) {
        convolveWeighted(source, kernel, *out, threadCount());
        return out;
    }

    // One pixel with clamped neighbours (the left and right edges).
    auto edgePixel = [&](const quint8* up, const quint8* mid, const quint8* down, int x, quint8* o) {
        const int xs[3] = {std::max(0, x - 1), x, std::min(width - 1, x + 1)};
        const quint8* rows[3] = {up, mid, down};
        for (int c = 0; c < 3; ++c) {
            int s = 0;
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 3; ++q)
                    s += k[3 * r + q] * rows[r][4 * xs[q] + c];
            o[4 * x + c] = KitPixels::clampByte(divideRounded(s, d) + offset);
        }
        o[4 * x + 3] = mid[4 * x + 3];
    };

    KitParallel::ForBands(height, threadCount(), KitParallel::GrainForWidth(width, 1 << 16),
        [&](int y0, int y1) {
            std::vector<int> sums(kChunk);
            for (int y = y0; y < y1; ++y) {
                const quint8* up = source.Row(std::max(0, y - 1));
                const quint8* mid = source.Row(y);
                const quint8* down = source.Row(std::min(height - 1, y + 1));
                quint8* o = out->Row(y);
                edgePixel(up, mid, down, 0, o);
                if (width > 1)
                    edgePixel(up, mid, down, width - 1, o);
                // Interior pixels 1 .. width - 2: elements 4 .. n - 5.
                for (int i0 = 4; i0 < n - 4; i0 += kChunk) {
                    const int i1 = std::min(n - 4, i0 + kChunk);
                    if (fixed)
                        fixed(up, mid, down, k[4], i0, i1, sums.data());
                    else
                        sumRowAny(up, mid, down, k, i0, i1, sums.data());
                    finishRow(sums.data(), i1 - i0, d, offset, o + i0);
                }
                for (int x = 1; x < width - 1; ++x)
                    o[4 * x + 3] = mid[4 * x + 3];
            }
        });
    return out;
}

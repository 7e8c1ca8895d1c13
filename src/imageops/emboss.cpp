#include "imageops/emboss.h"

#include "imageops/equalization.h"
#include "kit/kitparallel.h"
#include "platform/picturememory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every sum here is a float sum in the library's order (-ffp-contract=off for
// the whole program: no fused multiply-add the library's build did not have).

namespace Emboss {

namespace {

constexpr double kPi = 3.14159265358979323846264338327950288419716939937510;
constexpr double kSqrt2Pi = 2.50662827463100024161235523934010416269302368164062;

using Equalization::Quantums;

// One weight of the normalized kernel, at row v and column u of its window.
struct Tap {
    int v;
    int u;
    float weight;
};

// The library's ConvolveImage normalizes the kernel in doubles and keeps each
// weight as a float (its float_quantum_t below 32-bit quanta). A weight of
// zero is left out: adding a zero product changes no sum but the sign of a
// zero one, which rounds to the same level.
std::vector<Tap> normalizedTaps(const std::vector<double>& kernel, int width)
{
    double normalize = 0.0;
    for (const double k : kernel)
        normalize += k;
    if ((normalize < 0 ? -normalize : normalize) <= 1.0e-12)
        normalize = 1.0;
    normalize = 1.0 / normalize;
    std::vector<Tap> taps;
    for (int v = 0; v < width; ++v)
        for (int u = 0; u < width; ++u) {
            const float weight = float(normalize * kernel[std::size_t(v) * width + u]);
            if (weight != 0.0f)
                taps.push_back({v, u, weight});
        }
    return taps;
}

// RoundFloatToQuantum: the half added in floats, then truncated.
std::uint16_t roundToQuantum(float value)
{
    return value < 0.0f ? 0 : value > 65535.0f ? 65535 : std::uint16_t(value + 0.5f);
}

void putQuantums(QRgb pixel, float* out)
{
    out[0] = float(qBlue(pixel) * 257);
    out[1] = float(qGreen(pixel) * 257);
    out[2] = float(qRed(pixel) * 257);
    out[3] = float((255 - qAlpha(pixel)) * 257);
}

// A row as the library holds it (each byte b as b x 257, opacity for alpha:
// the program's pictures always go over with matte), in floats, blue, green,
// red, opacity a pixel, with `half` copies of its end pixels beyond each end:
// the library's edge virtual pixels.
void widenRow(const QRgb* line, int width, int half, float* out)
{
    for (int i = 0; i < half; ++i)
        putQuantums(line[0], out + 4 * i);
    float* row = out + 4 * half;
    int x = 0;
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi32(int(0xff000000u)); // alpha a becomes 255 - a
    const __m128i zero = _mm_setzero_si128();
    const __m128i scale = _mm_set1_epi16(257);
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)), flip);
        const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), scale);
        const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), scale);
        float* o = row + 4 * x;
        _mm_storeu_ps(o, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        _mm_storeu_ps(o + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        _mm_storeu_ps(o + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        _mm_storeu_ps(o + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
#endif
    for (; x < width; ++x)
        putQuantums(line[x], row + 4 * x);
    for (int i = 0; i < half; ++i)
        putQuantums(line[width - 1], row + 4 * (width + i));
}

// One output row: rows[v] is the widened source row v - half rows from it.
// Each pixel's four channels are one vector; each lane sums its products in
// the library's order, tap after tap, v then u.
void convolveRow(const float* const* rows, const std::vector<Tap>& taps, int width, Quantums* out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128 lowest = _mm_setzero_ps();
    const __m128 highest = _mm_set1_ps(65535.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i unbias = _mm_set1_epi16(short(0x8000));
    const auto quantums = [&](__m128 sum) {
        // Clamped first: a sum past either end then rounds to that end.
        return _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(sum, lowest), highest), half)), bias);
    };
    // Eight pixels at once: eight sums in flight hide the adds' latency.
    constexpr int kBlock = 8;
    for (; x + kBlock <= width; x += kBlock) {
        __m128 sum[kBlock];
        for (int j = 0; j < kBlock; ++j)
            sum[j] = _mm_setzero_ps();
        for (const Tap& tap : taps) {
            const float* p = rows[tap.v] + 4 * (x + tap.u);
            const __m128 weight = _mm_set1_ps(tap.weight);
#pragma GCC unroll 8
            for (int j = 0; j < kBlock; ++j)
                sum[j] = _mm_add_ps(sum[j], _mm_mul_ps(weight, _mm_loadu_ps(p + 4 * j)));
        }
        // Two pixels' levels to eight 16-bit values (a signed pack, so offset by half the range).
        for (int j = 0; j < kBlock; j += 2) {
            const __m128i packed = _mm_packs_epi32(quantums(sum[j]), quantums(sum[j + 1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + j), _mm_xor_si128(packed, unbias));
        }
    }
#endif
    for (; x < width; ++x) {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (const Tap& tap : taps) {
            const float* p = rows[tap.v] + 4 * (x + tap.u);
            for (int c = 0; c < 4; ++c)
                sum[c] = sum[c] + tap.weight * p[c];
        }
        out[x].blue = roundToQuantum(sum[0]);
        out[x].green = roundToQuantum(sum[1]);
        out[x].red = roundToQuantum(sum[2]);
        out[x].opacity = roundToQuantum(sum[3]);
    }
}

// The library's convolution of a picture (ARGB32), a run of rows at a time.
class Convolution {
public:
    Convolution(const QImage& picture, int width, const std::vector<double>& kernel)
        : m_picture(picture), m_size(width), m_half(width / 2), m_taps(normalizedTaps(kernel, width))
    {
    }

    int size() const { return m_size; }

    // row(y, levels) for each row y in [begin, end), in order; the source rows
    // around them are widened once each.
    template <typename Row>
    void rows(int begin, int end, Row&& row) const
    {
        const int width = m_picture.width();
        const int height = m_picture.height();
        const std::size_t span = std::size_t(width + 2 * m_half) * 4;
        const std::unique_ptr<float[]> ring(new float[span * std::size_t(m_size)]);
        std::vector<int> held(static_cast<std::size_t>(m_size), -1); // the source row in each slot
        std::vector<const float*> window(static_cast<std::size_t>(m_size));
        std::vector<Quantums> levels(static_cast<std::size_t>(width));
        for (int y = begin; y < end; ++y) {
            for (int v = 0; v < m_size; ++v) {
                // The window's rows are consecutive but at the edges: their slots never collide.
                const int source = std::clamp(y - m_half + v, 0, height - 1);
                const std::size_t slot = std::size_t(source % m_size);
                float* widened = ring.get() + span * slot;
                if (held[slot] != source) {
                    widenRow(reinterpret_cast<const QRgb*>(m_picture.constScanLine(source)), width, m_half, widened);
                    held[slot] = source;
                }
                window[std::size_t(v)] = widened;
            }
            convolveRow(window.data(), m_taps, width, levels.data());
            row(y, levels.data());
        }
    }

private:
    const QImage& m_picture;
    const int m_size;
    const int m_half;
    const std::vector<Tap> m_taps;
};

// The histograms of the bands counting at once: a band takes one no other
// band holds, and gives it back when done.
class Tallies {
public:
    class Lease {
    public:
        explicit Lease(Tallies& tallies) : m_tallies(tallies), m_histogram(tallies.take()) {}
        ~Lease() { m_tallies.give(m_histogram); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Equalization::Histogram& operator*() const { return *m_histogram; }

    private:
        Tallies& m_tallies;
        Equalization::Histogram* m_histogram;
    };

    Equalization::Histogram sum()
    {
        Equalization::Histogram total;
        for (const auto& histogram : m_all)
            total.add(*histogram);
        m_all.clear();
        m_free.clear();
        return total;
    }

private:
    Equalization::Histogram* take()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_free.empty()) {
            m_all.push_back(std::make_unique<Equalization::Histogram>());
            return m_all.back().get();
        }
        Equalization::Histogram* histogram = m_free.back();
        m_free.pop_back();
        return histogram;
    }

    void give(Equalization::Histogram* histogram)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_free.push_back(histogram);
    }

    std::mutex m_lock;
    std::vector<std::unique_ptr<Equalization::Histogram>> m_all;
    std::vector<Equalization::Histogram*> m_free;
};

// Each equalized level as the byte the program's picture gets for it (the
// bridge's quantum / 257, rounded down; alpha is 255 less opacity's byte).
std::array<std::vector<std::uint8_t>, 4> bytesOf(const Equalization::Levels& levels)
{
    std::array<std::vector<std::uint8_t>, 4> bytes;
    for (int c = 0; c < 4; ++c) {
        bytes[std::size_t(c)].resize(Equalization::kLevels);
        for (std::size_t q = 0; q < Equalization::kLevels; ++q) {
            const int byte = levels.level(Equalization::Channel(c), std::uint16_t(q)) / 257;
            bytes[std::size_t(c)][q] = std::uint8_t(c == Equalization::Opacity ? 255 - byte : byte);
        }
    }
    return bytes;
}

} // namespace

int kernelWidth(double radius)
{
    // GetOptimalKernelWidth1D(radius, 0.5) step for step: the same doubles
    // decide the same width.
    if (radius > 0.0)
        return int(2.0 * std::ceil(radius) + 1.0);
    constexpr double sigma = 0.5;
    const double epsilon = std::max(1.0 / 65535.0, 1.0e-12);
    long width = 5;
    for (;;) {
        double normalize = 0.0;
        for (long u = -width / 2; u <= width / 2; ++u)
            normalize += std::exp(-(double(u) * u) / (2.0 * sigma * sigma)) / (kSqrt2Pi * sigma);
        const long u = width / 2;
        const double value = std::exp(-(double(u) * u) / (2.0 * sigma * sigma)) / (kSqrt2Pi * sigma) / normalize;
        if (value < epsilon)
            break;
        width += 2;
    }
    return int(width - 2);
}

std::vector<double> kernel(int width, double sigma)
{
    // Term for term as the library writes it: the doubles, and so the
    // rounding of every convolved pixel, come out the same.
    std::vector<double> weights(std::size_t(width) * std::size_t(width));
    std::size_t i = 0;
    long j = width / 2;
    for (long v = -width / 2; v <= width / 2; ++v) {
        for (long u = -width / 2; u <= width / 2; ++u) {
            const double alpha = std::exp(-(double(u) * u + double(v) * v) / (2.0 * sigma * sigma));
            weights[i] = ((u < 0) || (v < 0) ? -8.0 : 8.0) * alpha / (2.0 * kPi * sigma * sigma);
            if (u == j)
                weights[i] = v == j ? 1.0 : 0.0;
            ++i;
        }
        --j;
    }
    return weights;
}

bool fitsKernel(const QImage& picture, double radius)
{
    const int width = kernelWidth(radius);
    return picture.width() >= width && picture.height() >= width;
}

QImage emboss(const QImage& picture, double radius, double sigma, int threads)
{
    if (!fitsKernel(picture, radius))
        throw std::invalid_argument("the picture is smaller than the emboss kernel");
    const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture
                                                                   : picture.convertToFormat(QImage::Format_ARGB32);
    const int size = kernelWidth(radius);
    const Convolution convolution(argb, size, kernel(size, sigma));
    const int width = argb.width();
    const int height = argb.height();
    const int workers = KitParallel::ResolveThreads(threads);
    // Several bands a thread, for the load to even out, and none much thinner
    // than its margins, which each band widens again.
    const int grain = std::max(
        2 * size, std::min(KitParallel::GrainForWidth(width, 1 << 18), (height + 4 * workers - 1) / (4 * workers)));

    // The library's matte is always on for the program's pictures: opacity is
    // counted and levelled too.
    std::optional<Equalization::Levels> levels;
    {
        Tallies tallies;
        KitParallel::ForBands(height, workers, grain, [&](int begin, int end) {
            const Tallies::Lease histogram(tallies);
            convolution.rows(begin, end, [&](int, const Quantums* row) { (*histogram).add(row, std::size_t(width), true); });
        });
        levels.emplace(tallies.sum(), true);
    }
    const std::array<std::vector<std::uint8_t>, 4> bytes = bytesOf(*levels);
    levels.reset();

    // Made only now, the histograms gone: the peak is the picture and the result.
    QImage result = PictureMemory::newPicture(width, height);
    if (result.isNull())
        throw std::bad_alloc();
    uchar* const bits = result.bits(); // detached once, before the threads write
    const qsizetype stride = result.bytesPerLine();
    const std::uint8_t* const red = bytes[Equalization::Red].data();
    const std::uint8_t* const green = bytes[Equalization::Green].data();
    const std::uint8_t* const blue = bytes[Equalization::Blue].data();
    const std::uint8_t* const alpha = bytes[Equalization::Opacity].data();
    KitParallel::ForBands(height, workers, grain, [&](int begin, int end) {
        convolution.rows(begin, end, [&](int y, const Quantums* row) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + stride * y);
            for (int x = 0; x < width; ++x) {
                const Quantums& q = row[x];
                line[x] = (uint(alpha[q.opacity]) << 24) | (uint(red[q.red]) << 16) | (uint(green[q.green]) << 8)
                    | uint(blue[q.blue]);
            }
        });
    });
    return result;
}

} // namespace Emboss

#include "imageops/despeckle.h"

#include "kit/kitparallel.h"
#include "platform/picturememory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Despeckle {

namespace {

// One pass of a hull, on the bytes of one row:
// out[i] from the previous pass's value v at i and its neighbours at the
// offset (r, the row y + dy at x + dx) and, in the second pass of a hull, at
// minus the offset (s). A value moves one step when the neighbour is at least
// two steps beyond it.
//
//   first pass,  up:   v + 1 when r >= v + 2
//   first pass,  down: v - 1 when r <= v - 2
//   second pass, up:   v + 1 when s >= v + 2 and r > v
//   second pass, down: v - 1 when s <= v - 2 and r < v
//
// The four channels of a pixel are four bytes side by side: a pixel's
// neighbour is 4 bytes away, and every byte is filtered alike.
struct Pass {
    int dx;
    int dy;
    bool second;
    bool up;
};

constexpr int kPasses = 32;

// The library's order: 4 directions, each with the hulls up along the
// direction, up against it, down against it and down along it, each hull its
// two passes.
constexpr std::array<Pass, kPasses> passes()
{
    constexpr int X[4] = {0, 1, 1, -1};
    constexpr int Y[4] = {1, 0, 1, 1};
    std::array<Pass, kPasses> list{};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int sign[4] = {1, -1, -1, 1};
        const bool up[4] = {true, true, false, false};
        for (int h = 0; h < 4; ++h) {
            list[n++] = Pass{sign[h] * X[i], sign[h] * Y[i], false, up[h]};
            list[n++] = Pass{sign[h] * X[i], sign[h] * Y[i], true, up[h]};
        }
    }
    return list;
}

constexpr std::array<Pass, kPasses> kOrder = passes();

template <bool Up>
void firstPass(uint8_t* out, const uint8_t* p, const uint8_t* r, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        // a > b + 1 (b + 1 saturated at 255) is a - sat(b + 1) above 0, a byte's subtraction saturated at 0.
        if (Up) {
            const __m128i step = _mm_min_epu8(_mm_subs_epu8(w, _mm_adds_epu8(v, one)), one);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(v, step));
        } else {
            const __m128i step = _mm_min_epu8(_mm_subs_epu8(v, _mm_adds_epu8(w, one)), one);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(v, step));
        }
    }
#endif
    for (; i < n; ++i) {
        const int v = p[i];
        if (Up)
            out[i] = uint8_t(v + int(r[i] >= v + 2));
        else
            out[i] = uint8_t(v - int(r[i] <= v - 2));
    }
}

template <bool Up>
void secondPass(uint8_t* out, const uint8_t* q, const uint8_t* r, const uint8_t* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (Up) {
            const __m128i far = _mm_min_epu8(_mm_subs_epu8(b, _mm_adds_epu8(v, one)), one);
            const __m128i beyond = _mm_subs_epu8(a, v); // above 0 when r > v
            const __m128i step = _mm_and_si128(far, _mm_min_epu8(beyond, one));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(v, step));
        } else {
            const __m128i far = _mm_min_epu8(_mm_subs_epu8(v, _mm_adds_epu8(b, one)), one);
            const __m128i beyond = _mm_subs_epu8(v, a); // above 0 when r < v
            const __m128i step = _mm_and_si128(far, _mm_min_epu8(beyond, one));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(v, step));
        }
    }
#endif
    for (; i < n; ++i) {
        const int v = q[i];
        if (Up)
            out[i] = uint8_t(v + int(s[i] >= v + 2 && r[i] > v));
        else
            out[i] = uint8_t(v - int(s[i] <= v - 2 && r[i] < v));
    }
}

void runPass(const Pass& pass, uint8_t* out, const uint8_t* v, const uint8_t* r, const uint8_t* s, int n)
{
    if (!pass.second) {
        if (pass.up)
            firstPass<true>(out, v, r, n);
        else
            firstPass<false>(out, v, r, n);
    } else {
        if (pass.up)
            secondPass<true>(out, v, r, s, n);
        else
            secondPass<false>(out, v, r, s, n);
    }
}

// Alpha a and the library's opacity 255 - a, both ways: the top byte of each pixel.
void flipAlpha(const quint32* in, quint32* out, int pixels)
{
    for (int x = 0; x < pixels; ++x)
        out[x] = in[x] ^ 0xFF000000u;
}

std::atomic<int> g_tileColumns{0};
std::atomic<int> g_tileRows{0};

// The tiles: about 512 columns, so that a thread's rows of every pass stay
// in its own cache, and rows enough for 8 tiles a thread (an even share of
// the work when some finish first), yet at least 4 margins high: each tile
// also computes the margins it needs.
struct Grid {
    int columns = 1;
    int rows = 1;
    int across = 1;
    int down = 1;
};

Grid gridFor(int w, int h)
{
    Grid g;
    const int wantColumns = g_tileColumns.load();
    const int wantRows = g_tileRows.load();
    if (wantColumns > 0) {
        g.columns = std::min(w, wantColumns);
    } else {
        const int across = std::max(1, (w + 256) / 512);
        g.columns = (w + across - 1) / across;
    }
    g.across = (w + g.columns - 1) / g.columns;
    if (wantRows > 0) {
        g.rows = std::min(h, wantRows);
    } else {
        const int threads = KitParallel::ResolveThreads(0);
        const int down = std::max(1, (8 * threads + g.across - 1) / g.across);
        g.rows = std::min(h, std::max(4 * kPasses, (h + down - 1) / down));
    }
    g.down = (h + g.rows - 1) / g.rows;
    return g;
}

// One thread's rows: for passes 0 (the picture, alpha turned to opacity) to
// 31, the last 3 rows it made, each one pixel wider on both sides than the
// tile with its margins. The last pass writes into the result.
class Tiler {
public:
    Tiler(const QImage& source, uchar* bits, qsizetype stride, const Grid& grid)
        : m_source(source)
        , m_bits(bits)
        , m_stride(stride)
        , m_w(source.width())
        , m_h(source.height())
        , m_rowBytes(std::size_t(std::min(m_w, grid.columns + 2 * kPasses) + 2) * 4)
        , m_rings(m_rowBytes * 3 * kPasses, 0)
        , m_zero(m_rowBytes, 0)
    {
    }

    // The result's rows [top, bottom) and columns [left, right).
    void tile(int top, int bottom, int left, int right)
    {
        const int a0 = std::max(0, left - kPasses);
        const int a1 = std::min(m_w, right + kPasses);
        const int width = a1 - a0;
        // Outside the picture the library's border is 0; inside it the pixel
        // beside the tile's margin is never read for a pixel of the tile.
        for (int pass = 0; pass < kPasses; ++pass)
            for (int k = 0; k < 3; ++k) {
                uint8_t* row = m_rings.data() + (std::size_t(pass) * 3 + std::size_t(k)) * m_rowBytes;
                std::memset(row, 0, 4);
                std::memset(row + std::size_t(width + 1) * 4, 0, 4);
            }
        // Pass p (0: the picture) is needed on the rows [topOf(p), bottomOf(p))
        // and the columns [leftOf(p), rightOf(p)): its margin shrinks by one a pass.
        const auto topOf = [&](int p) { return std::max(0, top - (kPasses - p)); };
        const auto bottomOf = [&](int p) { return std::min(m_h, bottom + (kPasses - p)); };
        const auto leftOf = [&](int p) { return std::max(a0, left - (kPasses - p)); };
        const auto rightOf = [&](int p) { return std::min(a1, right + (kPasses - p)); };
        // Pass p's row y, at column a0 - 1 (its first byte); a row outside the picture is 0.
        const auto rowOf = [&](int p, int y) -> uint8_t* {
            if (y < 0 || y >= m_h)
                return m_zero.data();
            return m_rings.data() + (std::size_t(p) * 3 + std::size_t(y % 3)) * m_rowBytes;
        };
        const auto at = [&](uint8_t* row, int x) { return row + std::ptrdiff_t(x - a0 + 1) * 4; };

        // Step k reads the picture's row k, and pass p makes its row k - p:
        // the rows k - p - 1 to k - p + 1 of the pass before are there by then,
        // and the oldest of them is overwritten only at the next step.
        for (int k = topOf(0); k < bottom + kPasses; ++k) {
            if (k < bottomOf(0)) {
                const auto* in = reinterpret_cast<const quint32*>(m_source.constScanLine(k)) + a0;
                flipAlpha(in, reinterpret_cast<quint32*>(at(rowOf(0, k), a0)), width);
            }
            for (int p = 1; p <= kPasses; ++p) {
                const int y = k - p;
                if (y < topOf(p) || y >= bottomOf(p))
                    continue;
                const Pass& pass = kOrder[size_t(p - 1)];
                const int x0 = leftOf(p);
                const int n = (rightOf(p) - x0) * 4;
                uint8_t* out = p == kPasses ? m_bits + m_stride * y + std::ptrdiff_t(x0) * 4 : at(rowOf(p, y), x0);
                const uint8_t* v = at(rowOf(p - 1, y), x0);
                const uint8_t* r = at(rowOf(p - 1, y + pass.dy), x0 + pass.dx);
                const uint8_t* s = at(rowOf(p - 1, y - pass.dy), x0 - pass.dx);
                runPass(pass, out, v, r, s, n);
                if (p == kPasses)
                    flipAlpha(reinterpret_cast<const quint32*>(out), reinterpret_cast<quint32*>(out), n / 4);
            }
        }
    }

private:
    const QImage& m_source;
    uchar* const m_bits;
    const qsizetype m_stride;
    const int m_w;
    const int m_h;
    const std::size_t m_rowBytes;
    std::vector<uint8_t> m_rings; // pass p's row y at (3p + y % 3) rows
    std::vector<uint8_t> m_zero;
};

} // namespace

QImage apply(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        throw std::bad_alloc();
    const int w = source.width();
    const int h = source.height();
    QImage out = PictureMemory::newPicture(w, h);
    if (out.isNull())
        throw std::bad_alloc();
    uchar* const bits = out.bits(); // detached once, before the threads write
    const qsizetype stride = out.bytesPerLine();
    const Grid grid = gridFor(w, h);
    KitParallel::ForBands(grid.across * grid.down, KitParallel::ResolveThreads(0), 1, [&](int begin, int end) {
        Tiler tiler(source, bits, stride, grid);
        for (int t = begin; t < end; ++t) {
            const int top = (t / grid.across) * grid.rows;
            const int left = (t % grid.across) * grid.columns;
            tiler.tile(top, std::min(h, top + grid.rows), left, std::min(w, left + grid.columns));
        }
    });
    return out;
}

void setTileForTest(int columns, int rows)
{
    g_tileColumns.store(std::max(0, columns));
    g_tileRows.store(std::max(0, rows));
}

} // namespace Despeckle

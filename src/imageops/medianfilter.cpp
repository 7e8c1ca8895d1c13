#include "imageops/medianfilter.h"

#include "kit/kitparallel.h"
#include "kit/rawbitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace MedianFilter {

namespace {

// One window of one row's pixels, one histogram per channel, slid one column
// at a time: the column that leaves and the one that enters change the counts,
// and each channel's median moves from where it was, which in a photo is a few
// levels at most.
template <int Channels>
class Window {
public:
    Window(const quint32* const* rows, int side, int width) : m_rows(rows), m_side(side), m_width(width), m_center(side * side / 2) {}

    void filterRow(quint32* out)
    {
        const int half = m_side / 2;
        for (auto& h : m_count)
            h.fill(0);
        for (int k = 0; k < m_side; ++k)
            for (int dx = -half; dx <= half; ++dx) {
                const quint32 px = m_rows[k][std::clamp(dx, 0, m_width - 1)];
                for (int c = 0; c < Channels; ++c)
                    ++m_count[c][level(px, c)];
            }
        // Kept in locals, which the counts' stores cannot alias.
        int median[Channels] = {};
        int below[Channels] = {}; // values below the median, per channel
        for (int c = 0; c < Channels; ++c)
            settle(c, median[c], below[c]);
        for (int x = 0;; ++x) {
            quint32 px = Channels == 4 ? 0u : 0xFF000000u; // an opaque window keeps alpha 255
            for (int c = 0; c < Channels; ++c)
                px |= quint32(median[c]) << (8 * c);
            out[x] = px;
            if (x + 1 == m_width)
                break;
            const int leaving = std::max(x - half, 0);
            const int entering = std::min(x + half + 1, m_width - 1);
            for (int k = 0; k < m_side; ++k) {
                const quint32 o = m_rows[k][leaving];
                const quint32 i = m_rows[k][entering];
                if (o == i) // flat areas: nothing changes
                    continue;
                for (int c = 0; c < Channels; ++c) {
                    const int lo = level(o, c);
                    const int li = level(i, c);
                    --m_count[c][lo];
                    ++m_count[c][li];
                    below[c] += int(li < median[c]) - int(lo < median[c]);
                }
            }
            for (int c = 0; c < Channels; ++c)
                settle(c, median[c], below[c]);
        }
    }

private:
    static int level(quint32 px, int c) { return int((px >> (8 * c)) & 0xFFu); }

    // Moves channel c's median to the level that holds the window's middle
    // value in ascending order (index side * side / 2): fewer than that many
    // values lie below it, more than that many at or below it.
    void settle(int c, int& median, int& below) const
    {
        int m = median;
        int b = below;
        const auto& count = m_count[c];
        if (b > m_center) {
            do {
                --m;
                b -= int(count[m]);
            } while (b > m_center);
        } else {
            while (b + int(count[m]) <= m_center) {
                b += int(count[m]);
                ++m;
            }
        }
        median = m;
        below = b;
    }

    const quint32* const* m_rows;
    const int m_side;
    const int m_width;
    const int m_center;
    std::array<std::array<quint32, 256>, Channels> m_count;
};

} // namespace

int windowSide(double radius)
{
    // Beyond this no picture fits anyway; it also keeps the arithmetic in range.
    if (!(radius > 0) || radius > 40000)
        return 0;
    return 2 * static_cast<int>(std::ceil(radius)) + 1;
}

bool fits(const QImage& picture, double radius)
{
    const int side = windowSide(radius);
    return side > 0 && !picture.isNull() && picture.width() >= side && picture.height() >= side;
}

QImage apply(const QImage& picture, double radius)
{
    if (!fits(picture, radius))
        return QImage();
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width();
    const int h = source.height();
    const int side = windowSide(radius);
    const int half = side / 2;
    QImage out = KitPixels::NewPicture(w, h);
    if (out.isNull())
        throw std::bad_alloc();
    uchar* const bits = out.bits(); // detached once, before the threads write
    const qsizetype stride = out.bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<const quint32*>(source.constScanLine(std::clamp(y, 0, h - 1))); };

    // Rows with any alpha below 255, counted from the top: a window whose rows
    // are all opaque has the median 255 there, and its alpha needs no histogram.
    std::vector<int> seeThroughAbove(static_cast<size_t>(h) + 1, 0);
    {
        std::vector<char> seeThrough(static_cast<size_t>(h), 0);
        KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                const quint32* line = row(y);
                quint32 all = 0xFF000000u;
                for (int x = 0; x < w; ++x)
                    all &= line[x];
                seeThrough[size_t(y)] = all != 0xFF000000u;
            }
        });
        for (int y = 0; y < h; ++y)
            seeThroughAbove[size_t(y) + 1] = seeThroughAbove[size_t(y)] + seeThrough[size_t(y)];
    }

    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int begin, int end) {
        std::vector<const quint32*> rows(static_cast<size_t>(side));
        Window<3> opaque(rows.data(), side, w);
        Window<4> withAlpha(rows.data(), side, w);
        for (int y = begin; y < end; ++y) {
            for (int k = 0; k < side; ++k)
                rows[size_t(k)] = row(y - half + k);
            const int first = std::max(y - half, 0);
            const int last = std::min(y + half, h - 1);
            quint32* line = reinterpret_cast<quint32*>(bits + stride * y);
            if (seeThroughAbove[size_t(last) + 1] == seeThroughAbove[size_t(first)])
                opaque.filterRow(line);
            else
                withAlpha.filterRow(line);
        }
    });
    return out;
}

} // namespace MedianFilter

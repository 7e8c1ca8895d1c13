/*
 * Counts how many pixels sit at each 16-bit level of each channel, then turns those counts into a
 * lookup table per channel that spreads the levels over the full range. Rows may be counted in
 * several histograms and merged with add, in any order, since the counts are only summed. A Levels
 * object reads the histogram once, in its constructor, so every row must be counted and merged
 * before it is built. After that, apply rewrites pixels in place from the tables alone.
 */
#include "imageops/equalization.h"

#include <algorithm>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace Equalization {

namespace {
constexpr std::uint64_t kNarrowMost = std::numeric_limits<std::uint32_t>::max();
constexpr double kMaxMap = 65535.0;
} // namespace

void Unmap::operator()(void* pages) const
{
    munmap(pages, bytes);
}

template <typename Count>
Histogram::Counts<Count> Histogram::mapped()
{
    // One page block holds four counts per level: 1 MiB with 32-bit counts, 2 MiB with 64-bit
    // ones.
    const std::size_t bytes = kLevels * sizeof(std::array<Count, 4>);
    void* counts = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (counts == MAP_FAILED)
        throw std::bad_alloc();
    return Counts<Count>(static_cast<std::array<Count, 4>*>(counts), Unmap{bytes});
}

Histogram::Histogram() : m_counts(mapped<std::uint32_t>()) {}

void Histogram::widen()
{
    // The wide table is kept once made, so later calls add to it; count() sums both tables.
    if (!m_wide)
        m_wide = mapped<std::uint64_t>();
    for (std::size_t i = 0; i < kLevels; ++i)
        for (int c = 0; c < 4; ++c)
            m_wide[i][c] += m_counts[i][c];
    std::fill(m_counts.get(), m_counts.get() + kLevels, std::array<std::uint32_t, 4>{});
    m_narrowPixels = 0;
}

void Histogram::add(const Quantums* pixels, std::size_t count, bool matte)
{
    while (count > 0) {
        if (m_narrowPixels >= kNarrowMost)
            widen();
        // No single count can exceed the pixels counted, so capping those at 2^32 - 1 keeps each
        // 32-bit count from wrapping.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(count, kNarrowMost - m_narrowPixels));
        for (std::size_t i = 0; i < n; ++i) {
            const Quantums& p = pixels[i];
            ++m_counts[p.red][Red];
            ++m_counts[p.green][Green];
            ++m_counts[p.blue][Blue];
            if (matte)
                ++m_counts[p.opacity][Opacity];
        }
        m_narrowPixels += n;
        pixels += n;
        count -= n;
    }
}

void Histogram::add(const Histogram& other)
{
    if (other.m_wide) {
        if (!m_wide)
            m_wide = mapped<std::uint64_t>();
        for (std::size_t i = 0; i < kLevels; ++i)
            for (int c = 0; c < 4; ++c)
                m_wide[i][c] += other.m_wide[i][c];
    }
    // After widening, the narrow counts are zero, and the other histogram's narrow part fits by
    // itself.
    if (m_narrowPixels + other.m_narrowPixels > kNarrowMost)
        widen();
    for (std::size_t i = 0; i < kLevels; ++i)
        for (int c = 0; c < 4; ++c)
            m_counts[i][c] += other.m_counts[i][c];
    m_narrowPixels += other.m_narrowPixels;
}

std::uint64_t Histogram::count(std::size_t level, Channel channel) const
{
    return m_counts[level][channel] + (m_wide ? m_wide[level][channel] : 0);
}

Levels::Levels(const Histogram& histogram, bool matte)
{
    // The library sums its counts in doubles, exact for any picture's count;
    // "low" is the count at level 0, not the lowest level in use.
    std::array<double, 4> low{};
    std::array<double, 4> high{};
    const int channels = matte ? 4 : 3;
    for (int c = 0; c < channels; ++c) {
        low[c] = double(histogram.count(0, Channel(c)));
        for (std::size_t i = 0; i < kLevels; ++i)
            high[c] += double(histogram.count(i, Channel(c)));
        // Equal when every pixel is at level 0 or none was counted; skipping those channels also
        // keeps the division below from being by zero.
        m_levelled[c] = low[c] != high[c];
    }
    for (int c = 0; c < 4; ++c) {
        if (!m_levelled[c])
            continue;
        m_map[c].resize(kLevels);
        double intensity = 0;
        for (std::size_t i = 0; i < kLevels; ++i) {
            // Pixels at levels 0, 0, 100 and 200 give low 2 and high 4: level 0 maps to 0, 100 to
            // 32767 (32767.5 cut) and 200 to 65535.
            intensity += double(histogram.count(i, Channel(c)));
            // The library's ScaleMapToQuantum at 16 bits: the double cast, truncated.
            m_map[c][i] = std::uint16_t((kMaxMap * (intensity - low[c])) / (high[c] - low[c]));
        }
    }
}

void Levels::apply(Quantums* pixels, std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i) {
        Quantums& p = pixels[i];
        p.red = level(Red, p.red);
        p.green = level(Green, p.green);
        p.blue = level(Blue, p.blue);
        p.opacity = level(Opacity, p.opacity);
    }
}

} // namespace Equalization

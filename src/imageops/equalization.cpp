#include "imageops/equalization.h"

namespace Equalization {

// The library's scaling macros name its quantum type unqualified.
using MagickLib::Quantum;

Histogram::Histogram() : m_counts(std::size_t(MaxMap) + 1) {}

void Histogram::add(const MagickLib::PixelPacket* pixels, std::size_t count, bool matte)
{
    for (std::size_t i = 0; i < count; ++i) {
        const MagickLib::PixelPacket& p = pixels[i];
        ++m_counts[ScaleQuantumToMap(p.red)][0];
        ++m_counts[ScaleQuantumToMap(p.green)][1];
        ++m_counts[ScaleQuantumToMap(p.blue)][2];
        if (matte)
            ++m_counts[ScaleQuantumToMap(p.opacity)][3];
    }
}

void Histogram::add(const Histogram& other)
{
    for (std::size_t i = 0; i < m_counts.size(); ++i)
        for (int c = 0; c < 4; ++c)
            m_counts[i][c] += other.m_counts[i][c];
}

Levels::Levels(const Histogram& histogram, bool matte)
{
    const auto& counts = histogram.m_counts;
    // The library sums its counts in doubles, exact for any picture's count;
    // "low" is the count at level 0, not the lowest level in use.
    std::array<double, 4> low{};
    std::array<double, 4> high{};
    const int channels = matte ? 4 : 3;
    for (int c = 0; c < channels; ++c) {
        low[c] = double(counts[0][c]);
        for (const auto& level : counts)
            high[c] += double(level[c]);
        m_levelled[c] = low[c] != high[c];
    }
    for (int c = 0; c < 4; ++c) {
        if (!m_levelled[c])
            continue;
        m_map[c].resize(counts.size());
        double intensity = 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            intensity += double(counts[i][c]);
            m_map[c][i] = ScaleMapToQuantum((double(MaxMap) * (intensity - low[c])) / (high[c] - low[c]));
        }
    }
}

void Levels::apply(MagickLib::PixelPacket* pixels, std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i) {
        MagickLib::PixelPacket& p = pixels[i];
        if (m_levelled[0])
            p.red = m_map[0][ScaleQuantumToMap(p.red)];
        if (m_levelled[1])
            p.green = m_map[1][ScaleQuantumToMap(p.green)];
        if (m_levelled[2])
            p.blue = m_map[2][ScaleQuantumToMap(p.blue)];
        if (m_levelled[3])
            p.opacity = m_map[3][ScaleQuantumToMap(p.opacity)];
    }
}

} // namespace Equalization

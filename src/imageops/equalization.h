#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// GraphicsMagick's histogram equalization (its EqualizeImage) in two steps, so
// that an image's rows can be counted and then levelled a few at a time: the
// same levels as the library gives the whole image. Channels are 16-bit
// levels, as at the library's quantum depth.
namespace Equalization {

enum Channel { Red, Green, Blue, Opacity };

// One pixel's levels, in the byte order of the program's pictures.
struct Quantums {
    std::uint16_t blue = 0;
    std::uint16_t green = 0;
    std::uint16_t red = 0;
    std::uint16_t opacity = 0;
};

constexpr std::size_t kLevels = 65536;

struct Unmap {
    std::size_t bytes = 0;
    void operator()(void* pages) const;
};

// How many pixels hold each level of each channel. Opacity is counted only
// for an image with matte, as the library does.
class Histogram {
public:
    Histogram();
    void add(const Quantums* pixels, std::size_t count, bool matte);
    // The counts of other rows of the same image.
    void add(const Histogram& other);
    std::uint64_t count(std::size_t level, Channel channel) const;

private:
    // Counts in pages of their own, mapped zeroed and given back to the
    // system when the histogram goes: a few histograms a thread must not stay
    // in the process's memory while the picture's result is made.
    template <typename Count>
    using Counts = std::unique_ptr<std::array<Count, 4>[], Unmap>;
    template <typename Count>
    static Counts<Count> mapped();

    // 32-bit counts while they cannot overflow: a histogram per thread stays
    // small. Wider ones are kept only once more pixels than that are counted.
    void widen();

    Counts<std::uint32_t> m_counts; // per level: red, green, blue, opacity
    Counts<std::uint64_t> m_wide;
    std::uint64_t m_narrowPixels = 0; // pixels in m_counts
};

// The map from each level to its equalized level, built as the library builds
// it: a channel whose pixels all sit at level 0 is left as it is, and so is
// opacity without matte.
class Levels {
public:
    Levels(const Histogram& histogram, bool matte);
    std::uint16_t level(Channel channel, std::uint16_t value) const
    {
        return m_levelled[channel] ? m_map[channel][value] : value;
    }
    void apply(Quantums* pixels, std::size_t count) const;

private:
    std::array<bool, 4> m_levelled{};
    std::array<std::vector<std::uint16_t>, 4> m_map;
};

} // namespace Equalization

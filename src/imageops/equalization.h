#pragma once
#include <Magick++/Include.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// GraphicsMagick's histogram equalization (its EqualizeImage) in two steps, so
// that an image's rows can be counted and then levelled a few at a time: the
// same levels as the library gives the whole image. Channels are red, green,
// blue and opacity, each at the library's quantum depth.
namespace Equalization {

// How many pixels hold each level of each channel. Opacity is counted only
// for an image with matte, as the library does.
class Histogram {
public:
    Histogram();
    void add(const MagickLib::PixelPacket* pixels, std::size_t count, bool matte);
    // The counts of other rows of the same image.
    void add(const Histogram& other);

private:
    friend class Levels;
    std::vector<std::array<std::uint64_t, 4>> m_counts; // per level: red, green, blue, opacity
};

// The map from each level to its equalized level, built as the library builds
// it: a channel whose pixels all sit at level 0 is left as it is, and so is
// opacity without matte.
class Levels {
public:
    Levels(const Histogram& histogram, bool matte);
    void apply(MagickLib::PixelPacket* pixels, std::size_t count) const;

private:
    std::array<bool, 4> m_levelled{};
    std::array<std::vector<MagickLib::Quantum>, 4> m_map;
};

} // namespace Equalization

#pragma once
#include <QImage>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <memory>

// One pixel of a RawBitmap: 8-bit red, green, blue and alpha (255 = opaque).
struct RawPixel {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    quint8 a = 0;
    friend bool operator==(const RawPixel&, const RawPixel&) = default;
};

// Owns a bitmap's pixel memory and knows how it was obtained.
struct RawBitmapStorage {
    std::size_t mapped = 0; // bytes mapped from the system; 0: from calloc
    quint8* allocate(std::size_t bytes); // zeroed
    void release(quint8* p);
    void operator()(quint8* p) { release(p); }
};

// The pixel buffer that every kit effect reads and writes: Width x Height
// pixels, rows from the top, each row Width * 4 bytes in the order
// red, green, blue, alpha, with no padding between rows. Colours are not
// premultiplied by alpha. A new bitmap is all zero (transparent black).
// Copies are deep.
class RawBitmap {
public:
    RawBitmap() = default;
    RawBitmap(int width, int height); // throws std::invalid_argument for a negative side
    RawBitmap(const RawBitmap& other);
    RawBitmap& operator=(const RawBitmap& other);
    RawBitmap(RawBitmap&& other) noexcept;
    RawBitmap& operator=(RawBitmap&& other) noexcept;
    ~RawBitmap() = default;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }
    // Bytes per row (Width * 4) and in all.
    std::size_t RowBytes() const { return static_cast<std::size_t>(m_width) * 4; }
    std::size_t ByteCount() const { return RowBytes() * static_cast<std::size_t>(m_height); }

    quint8* Data() { return m_data.get(); }
    const quint8* Data() const { return m_data.get(); }
    quint8* Row(int y) { return m_data.get() + RowBytes() * static_cast<std::size_t>(y); }
    const quint8* Row(int y) const { return m_data.get() + RowBytes() * static_cast<std::size_t>(y); }

    RawPixel Pixel(int x, int y) const;
    void SetPixel(int x, int y, RawPixel p);
    // Every pixel set to p.
    void Fill(RawPixel p);

    // A new bitmap with the same pixels. Every bitmap of the kit has an alpha
    // channel, so addAlphaChannel changes nothing.
    std::shared_ptr<RawBitmap> Clone(bool addAlphaChannel = false) const;

    // Same size and the same bytes.
    bool SamePixels(const RawBitmap& other) const;

private:
    using Storage = RawBitmapStorage;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<quint8[], Storage> m_data;
};

// The kit passes bitmaps as shared references; an empty pointer is "no bitmap".
using RawBitmapPtr = std::shared_ptr<RawBitmap>;

// Conversions between the program's pictures (QImage::Format_ARGB32, not
// premultiplied) and RawBitmap. Both keep every pixel's colour and alpha exactly.
class RawBitmapConverter {
public:
    // A new bitmap with the picture's pixels; none for a null picture. A picture
    // in another format is converted to Format_ARGB32 first.
    static RawBitmapPtr FromPicture(const QImage& image);
    // A new Format_ARGB32 picture with the bitmap's pixels (alpha kept as it
    // is; favorAlphaChannelOverMask changes nothing, since a bitmap has no mask).
    // A null picture for no bitmap.
    static QImage ToPicture(const RawBitmap& image, bool favorAlphaChannelOverMask = false);
    static QImage ToPicture(const RawBitmapPtr& image, bool favorAlphaChannelOverMask = false);
};

namespace KitPixels {
// A new Format_ARGB32 picture for the caller to fill, from memory got as a
// bitmap's is: a large one is backed by huge pages where the system has them
// (its pixels then start as zero), so filling it costs a few dozen page
// faults instead of tens of thousands. A null picture when there is no memory.
QImage NewPicture(int width, int height);
} // namespace KitPixels

// A level range of one channel. The two ends are kept exactly as written; no
// order between them is enforced (callers keep Minimum <= Maximum).
class UInt8Range {
public:
    UInt8Range() = default;
    UInt8Range(quint8 minimum, quint8 maximum) : Minimum(minimum), Maximum(maximum) {}
    quint8 Minimum = 0;
    quint8 Maximum = 255;
};

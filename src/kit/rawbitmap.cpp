/*
 * Holds the kit's pixel buffer and converts it to and from Qt's ARGB32 pictures. Memory comes from
 * mmap or calloc depending on size, and the storage object, which is also the unique_ptr's
 * deleter, remembers which, so a block must be freed by the object that allocated it or by one
 * that took over its state. Conversions run in parallel bands of rows and swap red and blue on the
 * way; a band writes only its own rows, so no locking is needed. Pictures for the way back come
 * from NewPicture, which applies the same size limit but gives QImage a cleanup function instead.
 */
#include "kit/rawbitmap.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <utility>

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif
#include <stdexcept>

namespace {

// Large bitmaps come straight from the system as zero pages, asked for as huge
// pages where the system offers them: a 24-megapixel result then costs a few
// dozen page faults instead of tens of thousands. Small ones use calloc.
constexpr std::size_t kMappedFrom = std::size_t(4) << 20;

} // namespace

// Notes in mapped how the block must be freed. Calling it while a block is still held would
// overwrite that block's length, so the constructors call it on a fresh m_data that owns nothing
// yet.
quint8* RawBitmapStorage::allocate(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
#ifdef __linux__
    // The limit is 4 194 304 bytes: 1024 x 1024 pixels at 4 bytes each reach it exactly and are
    // mapped, while one row less goes to calloc.
    if (bytes >= kMappedFrom) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE); // a hint; without it the pages are small
        mapped = bytes;
        return static_cast<quint8*>(p);
    }
#endif
    void* p = std::calloc(bytes, 1);
    if (!p)
        throw std::bad_alloc();
    mapped = 0;
    return static_cast<quint8*>(p);
}

void RawBitmapStorage::release(quint8* p)
{
    // Null is tested before mapped because a moved-from storage can keep its old nonzero length
    // beside a null pointer.
    if (!p)
        return;
#ifdef __linux__
    if (mapped) {
        munmap(p, mapped);
        return;
    }
#endif
    std::free(p);
}

namespace {

// ARGB32 keeps a pixel as the 32-bit value 0xAARRGGBB; RawBitmap keeps the
// bytes R, G, B, A, which read as a little-endian 32-bit value are 0xAABBGGRR.
// The same swap turns either into the other.
typedef quint32 __attribute__((may_alias)) PixelWord;

// Alpha and green stay in place while the other two bytes trade places: 0xFF112233 becomes
// 0xFF332211, stored on a little-endian machine as 11 22 33 FF, which is red, green, blue, alpha.
inline quint32 swapRedBlue(quint32 p)
{
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

void argbRowToRaw(const PixelWord* in, quint8* out, int width)
{
    // The word swap yields the R, G, B, A byte order on little-endian machines only; elsewhere the
    // bytes are placed one by one. PixelWord is marked may_alias, so the byte buffer may be
    // accessed as words.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        PixelWord* o = reinterpret_cast<PixelWord*>(out);
        for (int x = 0; x < width; ++x)
            o[x] = swapRedBlue(in[x]);
    } else {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            out[4 * x] = static_cast<quint8>(p >> 16);
            out[4 * x + 1] = static_cast<quint8>(p >> 8);
            out[4 * x + 2] = static_cast<quint8>(p);
            out[4 * x + 3] = static_cast<quint8>(p >> 24);
        }
    }
}

void rawRowToArgb(const quint8* in, PixelWord* out, int width)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        const PixelWord* i = reinterpret_cast<const PixelWord*>(in);
        for (int x = 0; x < width; ++x)
            out[x] = swapRedBlue(i[x]);
    } else {
        for (int x = 0; x < width; ++x) {
            out[x] = (quint32(in[4 * x + 3]) << 24) | (quint32(in[4 * x]) << 16)
                | (quint32(in[4 * x + 1]) << 8) | quint32(in[4 * x + 2]);
        }
    }
}

} // namespace

RawBitmap::RawBitmap(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("RawBitmap: negative size");
    m_width = width;
    m_height = height;
    // ByteCount reads both sides, so they must be set first. A side of 0 gives 0 bytes and a null
    // pointer.
    m_data.reset(m_data.get_deleter().allocate(ByteCount()));
}

RawBitmap::RawBitmap(const RawBitmap& other)
    : m_width(other.m_width)
    , m_height(other.m_height)
{
    const std::size_t bytes = ByteCount();
    // An empty source passes on its sides, such as 0 x 5, but has no memory to copy.
    if (bytes) {
        m_data.reset(m_data.get_deleter().allocate(bytes));
        std::memcpy(m_data.get(), other.m_data.get(), bytes);
    }
}

RawBitmap& RawBitmap::operator=(const RawBitmap& other)
{
    if (this != &other) {
        // The copy is complete before this bitmap changes, so a failed allocation leaves it as it
        // was.
        RawBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

RawBitmap::RawBitmap(RawBitmap&& other) noexcept
    : m_width(other.m_width)
    , m_height(other.m_height)
    , m_data(std::move(other.m_data))
{
    // The sides go to 0 together with the memory; otherwise the moved-from bitmap would pass
    // Pixel's range check and read through a null pointer.
    other.m_width = 0;
    other.m_height = 0;
}

RawBitmap& RawBitmap::operator=(RawBitmap&& other) noexcept
{
    if (this != &other) {
        m_width = other.m_width;
        m_height = other.m_height;
        // unique_ptr frees the old block with the old deleter first and only then takes over the
        // other's deleter, so each block meets its own mapped length.
        m_data = std::move(other.m_data);
        other.m_width = 0;
        other.m_height = 0;
    }
    return *this;
}

RawPixel RawBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("RawBitmap::Pixel outside the bitmap");
    const quint8* p = Row(y) + 4 * static_cast<std::size_t>(x);
    return RawPixel{p[0], p[1], p[2], p[3]};
}

void RawBitmap::SetPixel(int x, int y, RawPixel px)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("RawBitmap::SetPixel outside the bitmap");
    quint8* p = Row(y) + 4 * static_cast<std::size_t>(x);
    p[0] = px.r;
    p[1] = px.g;
    p[2] = px.b;
    p[3] = px.a;
}

void RawBitmap::Fill(RawPixel px)
{
    quint8* p = m_data.get();
    const std::size_t n = static_cast<std::size_t>(m_width) * m_height;
    for (std::size_t i = 0; i < n; ++i) {
        p[4 * i] = px.r;
        p[4 * i + 1] = px.g;
        p[4 * i + 2] = px.b;
        p[4 * i + 3] = px.a;
    }
}

std::shared_ptr<RawBitmap> RawBitmap::Clone(bool) const
{
    return std::make_shared<RawBitmap>(*this);
}

bool RawBitmap::SamePixels(const RawBitmap& other) const
{
    if (m_width != other.m_width || m_height != other.m_height)
        return false;
    const std::size_t bytes = ByteCount();
    // Rows have no padding, so one comparison covers the whole bitmap. Empty bitmaps hold null
    // pointers, which must not reach memcmp.
    return bytes == 0 || std::memcmp(m_data.get(), other.m_data.get(), bytes) == 0;
}

RawBitmapPtr RawBitmapConverter::FromPicture(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return nullptr;
    auto out = std::make_shared<RawBitmap>(argb.width(), argb.height());
    const int width = argb.width();
    // Address and stride are fetched once, before the bands start, so the workers touch plain
    // memory and not the QImage.
    const uchar* bits = argb.constBits();
    const qsizetype stride = argb.bytesPerLine();
    KitParallel::ForBands(argb.height(), KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width, 1 << 18),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                argbRowToRaw(reinterpret_cast<const PixelWord*>(bits + stride * y), out->Row(y), width);
        });
    return out;
}

namespace KitPixels {

#ifdef __linux__
namespace {
// QImage calls this once its last copy is gone. The heap-allocated pair carries both address and
// length because munmap needs both.
void unmapPicture(void* info)
{
    auto* block = static_cast<std::pair<void*, std::size_t>*>(info);
    munmap(block->first, block->second);
    delete block;
}
} // namespace
#endif

QImage NewPicture(int width, int height)
{
#ifdef __linux__
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (width > 0 && height > 0 && bytes >= kMappedFrom) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return QImage();
        madvise(p, bytes, MADV_HUGEPAGE);
        auto* block = new std::pair<void*, std::size_t>(p, bytes);
        QImage picture(static_cast<uchar*>(p), width, height, qsizetype(width) * 4, QImage::Format_ARGB32, unmapPicture, block);
        if (picture.isNull())
            unmapPicture(block);
        return picture;
    }
#endif
    return QImage(width, height, QImage::Format_ARGB32);
}

} // namespace KitPixels

QImage RawBitmapConverter::ToPicture(const RawBitmap& image, bool)
{
    QImage out = KitPixels::NewPicture(image.Width(), image.Height());
    // This test must precede the null test: an empty bitmap also gives a null picture, which is
    // its proper result and not a lack of memory.
    if (image.IsEmpty())
        return out;
    if (out.isNull())
        throw std::bad_alloc();
    const int width = image.Width();
    // The non-const bits() can detach a shared picture, so it is called once here and not inside
    // the bands.
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    KitParallel::ForBands(image.Height(), KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width, 1 << 18),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                rawRowToArgb(image.Row(y), reinterpret_cast<PixelWord*>(bits + stride * y), width);
        });
    return out;
}

QImage RawBitmapConverter::ToPicture(const RawBitmapPtr& image, bool favorAlphaChannelOverMask)
{
    if (!image)
        return QImage();
    return ToPicture(*image, favorAlphaChannelOverMask);
}

#include "platform/magickbridge.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/magicksetup.h"
#include "kit/kitparallel.h"
#include "kit/rawbitmap.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <memory>
#include <cstring>
#include <optional>
#include <utility>
#include <sys/mman.h>
#include <unistd.h>
#include <Magick++.h>

namespace MagickBridge {

// The library's scaling macros name its quantum type unqualified.
using MagickLib::Quantum;
namespace {

// The whole pages inside [begin, end): their start and length (0: none).
std::pair<void*, size_t> wholePages(const void* begin, const void* end)
{
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
    return {reinterpret_cast<void*>(first), last > first ? last - first : 0};
}

// Gives the whole pages inside [begin, end) back to the system. Only for
// memory that is never read again: the pages come back zeroed if touched.
void releasePages(const void* begin, const void* end)
{
    const auto [first, length] = wholePages(begin, end);
    if (length)
        madvise(first, length, MADV_DONTNEED);
}

// Asks for a large picture's memory that nobody has touched yet to come as
// huge pages, as the kit's bitmaps do: filling the library's fresh pixel cache
// then costs a few dozen page faults instead of tens of thousands. Only
// advice: pages already touched stay as they are, the pixels are the same.
void adviseHugePages(const void* begin, const void* end)
{
    constexpr std::ptrdiff_t kLarge = std::ptrdiff_t(4) << 20;
    if (static_cast<const char*>(end) - static_cast<const char*>(begin) < kLarge)
        return;
    const auto [first, length] = wholePages(begin, end);
    if (length)
        madvise(first, length, MADV_HUGEPAGE);
}

// Hands a cache that nobody reads again back to the system while it is being
// converted, in aligned 2 MiB pieces, each as soon as every row on it is done:
// a whole huge page goes back without being split, which would cost more than
// the conversion itself. The library keeps 8 bytes a pixel against the
// picture's 4, so the two are never resident at once.
class Spender {
public:
    Spender(const void* begin, const void* end)
        : m_begin(reinterpret_cast<uintptr_t>(begin))
        , m_end(reinterpret_cast<uintptr_t>(end))
        , m_first(m_begin & ~(kPiece - 1))
        , m_done(new std::atomic<size_t>[(m_end - m_first + kPiece - 1) / kPiece]())
    {
    }

    // [begin, end) of the cache is converted; any piece now done goes back.
    void converted(const void* begin, const void* end)
    {
        const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
        const uintptr_t e = reinterpret_cast<uintptr_t>(end);
        for (uintptr_t piece = b & ~(kPiece - 1); piece < e; piece += kPiece) {
            const uintptr_t from = std::max(piece, m_begin);
            const uintptr_t to = std::min(piece + kPiece, m_end);
            const size_t mine = std::min(to, e) - std::max(from, b);
            if (m_done[(piece - m_first) / kPiece].fetch_add(mine) + mine == to - from)
                releasePages(reinterpret_cast<const void*>(from), reinterpret_cast<const void*>(to));
        }
    }

private:
    static constexpr uintptr_t kPiece = uintptr_t(2) << 20;
    const uintptr_t m_begin;
    const uintptr_t m_end;
    const uintptr_t m_first;
    std::unique_ptr<std::atomic<size_t>[]> m_done; // bytes converted, per piece
};

// With `spend`, `pixels` belong to a cache nobody else reads again, handed
// back to the system as it is converted.
QImage convert(const Magick::PixelPacket* pixels, int w, int h, bool matte, bool spend)
{
    QImage out = KitPixels::NewPicture(w, h);
    if (out.isNull())
        throw std::bad_alloc();
    uchar* const bits = out.bits(); // detached once, before the threads write
    const qsizetype stride = out.bytesPerLine();
    std::optional<Spender> spender;
    if (spend)
        spender.emplace(pixels, pixels + static_cast<qsizetype>(w) * h);
    // Straight from the library's pixel cache, rows split over the cores: the
    // same values its own export gives (quantum / 257 at 16 bits), in a fraction
    // of the time.
    const auto toByte = [](MagickLib::Quantum q) { return static_cast<uint>(ScaleQuantumToChar(q)); };
    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const Magick::PixelPacket* p = pixels + static_cast<qsizetype>(y) * w;
            QRgb* line = reinterpret_cast<QRgb*>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint alpha = matte ? 255u - toByte(p[x].opacity) : 255u;
                line[x] = (alpha << 24) | (toByte(p[x].red) << 16) | (toByte(p[x].green) << 8) | toByte(p[x].blue);
            }
        }
        if (spender)
            spender->converted(pixels + static_cast<qsizetype>(begin) * w, pixels + static_cast<qsizetype>(end) * w);
    });
    return out;
}

double dotsPerInch(const Magick::Image& image)
{
    switch (image.resolutionUnits()) {
    case Magick::PixelsPerInchResolution:
        return image.xResolution();
    case Magick::PixelsPerCentimeterResolution:
        return image.xResolution() * 2.54;
    default:
        return 0; // a bare ratio, or nothing: no size on paper
    }
}

// The width and height the file declares, from its header alone; nothing when
// the library cannot tell without reading pixels.
std::optional<std::pair<qint64, qint64>> declaredSize(const std::string& name)
{
    MagickSetup::HeaderOnly headerOnly;
    Magick::Image image;
    image.quiet(true);
    try {
        image.ping(name);
    } catch (const std::exception& e) {
        qCDebug(lcMagick) << "no size from the header:" << e.what();
        return std::nullopt;
    }
    if (image.columns() == 0 || image.rows() == 0)
        return std::nullopt;
    return std::make_pair(qint64(image.columns()), qint64(image.rows()));
}

// CMYK and the other colour spaces keep their own channels in the library's
// red, green and blue: such a picture becomes RGB before it is converted.
void makeRgb(Magick::Image& image)
{
    using namespace MagickLib; // the library's colour space macros name its values unqualified
    const ColorspaceType space = image.constImage()->colorspace;
    if (space == UndefinedColorspace || IsRGBColorspace(space))
        return;
    image.modifyImage();
    TransformColorspace(image.image(), RGBColorspace);
    image.throwImageException();
}

} // namespace

QImage toQImage(const Magick::Image& image)
{
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    const Magick::PixelPacket* pixels = image.getConstPixels(0, 0, w, h);
    if (!pixels)
        throw std::runtime_error("cannot read the picture's pixels");
    return convert(pixels, w, h, image.matte(), false);
}

QImage takeQImage(Magick::Image& image)
{
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    // Writable pixels: the library first gives this image a cache of its own
    // if it shared one, so no other image loses its pixels below.
    image.modifyImage();
    const Magick::PixelPacket* pixels = image.getPixels(0, 0, w, h);
    if (!pixels)
        throw std::runtime_error("cannot read the picture's pixels");
    QImage out = convert(pixels, w, h, image.matte(), true);
    image = Magick::Image();
    return out;
}

Magick::Image fromQImage(const QImage& picture)
{
    const QImage argb = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    // A bare image whose cache is written once, rather than one filled with a
    // background first: filling 24 megapixels costs more than the copy itself.
    MagickLib::ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
    MagickLib::Image* raw = MagickLib::AllocateImage(info);
    MagickLib::DestroyImageInfo(info);
    if (!raw)
        throw std::bad_alloc();
    raw->columns = static_cast<unsigned long>(w);
    raw->rows = static_cast<unsigned long>(h);
    raw->matte = MagickTrue;
    MagickLib::PixelPacket* pixels = MagickLib::SetImagePixels(raw, 0, 0, raw->columns, raw->rows);
    if (!pixels) {
        MagickLib::DestroyImage(raw);
        throw std::runtime_error("cannot write the picture's pixels");
    }
    adviseHugePages(pixels, pixels + static_cast<qsizetype>(w) * h);
    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            MagickLib::PixelPacket* p = pixels + static_cast<qsizetype>(y) * w;
            for (int x = 0; x < w; ++x) {
                p[x].red = ScaleCharToQuantum(qRed(line[x]));
                p[x].green = ScaleCharToQuantum(qGreen(line[x]));
                p[x].blue = ScaleCharToQuantum(qBlue(line[x]));
                p[x].opacity = ScaleCharToQuantum(255 - qAlpha(line[x]));
            }
        }
    });
    if (!MagickLib::SyncImagePixels(raw)) {
        MagickLib::DestroyImage(raw);
        throw std::runtime_error("cannot write the picture's pixels");
    }
    return Magick::Image(raw);
}

Loaded readFile(const QString& path)
{
    MagickSetup::ReadPermit permit(path);
    const std::string name = QFile::encodeName(path).toStdString();
    // The library's own limits refuse an oversize picture without saying why:
    // its declared size is read first, before any pixel.
    if (const auto size = declaredSize(name)) {
        const QString oversize = MagickSetup::oversizeMessage(size->first, size->second);
        if (!oversize.isEmpty())
            throw UserError(oversize);
    }
    Magick::Image image;
    try {
        image.read(name);
    } catch (const Magick::Warning& warning) {
        // Warnings (stray bytes, odd profiles) leave a usable picture, but a
        // file that ends before its pixels do would open half grey.
        if (std::strstr(warning.what(), "Premature end"))
            throw Magick::ErrorCorruptImage(warning.what());
        qCDebug(lcMagick) << "warning while reading:" << warning.what();
    } catch (const Magick::ErrorResourceLimit& error) {
        // No memory for the picture within the limits the library was given:
        // to the program, that is running out of memory.
        qCWarning(lcMagick) << "no memory to read the picture:" << error.what();
        throw std::bad_alloc();
    }
    if (!image.isValid() || image.columns() == 0 || image.rows() == 0)
        throw Magick::ErrorCorruptImage("not a picture");
    const QString oversize = MagickSetup::oversizeMessage(image.columns(), image.rows());
    if (!oversize.isEmpty())
        throw UserError(oversize);
    Loaded loaded;
    loaded.depth = image.depth();
    loaded.resolution = dotsPerInch(image);
    makeRgb(image);
    loaded.picture = takeQImage(image);
    return loaded;
}

} // namespace MagickBridge

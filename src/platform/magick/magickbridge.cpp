#include "platform/magick/magickbridge.h"

#include "kit/kitparallel.h"
#include "platform/magick/magicksetup.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/picturememory.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <memory>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// Hands a cache that nobody reads again back to the system while it is being
// converted, in aligned 2 MiB chunks, each as soon as every row on it is done:
// a whole huge page goes back without being split, which would cost more than
// the conversion itself. The library keeps 8 bytes a pixel against the
// picture's 4, so the two are never resident at once.
class Spender {
public:
    Spender(const void* begin, const void* end)
        : m_begin(reinterpret_cast<uintptr_t>(begin))
        , m_end(reinterpret_cast<uintptr_t>(end))
        , m_first(m_begin & ~(kChunk - 1))
        , m_done(new std::atomic<size_t>[(m_end - m_first + kChunk - 1) / kChunk]())
    {
    }

    // [begin, end) of the cache is converted; any chunk now done goes back.
    void converted(const void* begin, const void* end)
    {
        const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
        const uintptr_t e = reinterpret_cast<uintptr_t>(end);
        for (uintptr_t chunk = b & ~(kChunk - 1); chunk < e; chunk += kChunk) {
            const uintptr_t from = std::max(chunk, m_begin);
            const uintptr_t to = std::min(chunk + kChunk, m_end);
            const size_t mine = std::min(to, e) - std::max(from, b);
            if (m_done[(chunk - m_first) / kChunk].fetch_add(mine) + mine == to - from)
                releasePages(reinterpret_cast<const void*>(from), reinterpret_cast<const void*>(to));
        }
    }

private:
    static constexpr uintptr_t kChunk = uintptr_t(2) << 20;
    const uintptr_t m_begin;
    const uintptr_t m_end;
    const uintptr_t m_first;
    std::unique_ptr<std::atomic<size_t>[]> m_done; // bytes converted, per chunk
};

// Runs body(begin, end) over bands of rows [0, rows), split over the cores.
// With OpenMP, on the library's own threads: they are spinning, ready, right
// after its operations, and other threads next to them would wait for cores.
void forRows(int rows, int width, const std::function<void(int, int)>& body)
{
    const int grain = KitParallel::GrainForWidth(width);
#if defined(_OPENMP)
    const int bands = (rows + grain - 1) / grain;
#pragma omp parallel for schedule(dynamic) if (bands > 1)
    for (int band = 0; band < bands; ++band)
        body(band * grain, std::min(rows, (band + 1) * grain));
#else
    KitParallel::ForBands(rows, KitParallel::ResolveThreads(0), grain, body);
#endif
}

// One row each way. The library's pixel at 16 bits a channel on a
// little-endian machine is blue, green, red, opacity, which is the picture's
// byte order widened: there four pixels are done at once. Stores bypass the
// caches: the rows are far larger than they are and are not read back soon.
template <typename T>
bool aligned16(const T* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

void setQuantums(QRgb in, Magick::PixelPacket& out)
{
    out.red = ScaleCharToQuantum(qRed(in));
    out.green = ScaleCharToQuantum(qGreen(in));
    out.blue = ScaleCharToQuantum(qBlue(in));
    out.opacity = ScaleCharToQuantum(255 - qAlpha(in));
}

void rowToLibrary(const QRgb* line, Magick::PixelPacket* p, int w)
{
    int x = 0;
#if defined(__SSE2__) && defined(MAGICK_PIXELS_BGRA) && QuantumDepth == 16
    // The library's cache starts after a small header: a row may begin half
    // way into 16 bytes, and its first pixel is done alone.
    if (w > 0 && !aligned16(p) && aligned16(p + 1)) {
        setQuantums(line[0], p[0]);
        x = 1;
    }
    if (aligned16(p + x)) {
        const __m128i opacity = _mm_set1_epi32(int(0xff000000u)); // alpha a becomes 255 - a
        for (; x + 4 <= w; x += 4) {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)), opacity);
            // A byte b next to itself is b * 257, its quantum.
            _mm_stream_si128(reinterpret_cast<__m128i*>(p + x), _mm_unpacklo_epi8(v, v));
            _mm_stream_si128(reinterpret_cast<__m128i*>(p + x + 2), _mm_unpackhi_epi8(v, v));
        }
    }
#endif
    for (; x < w; ++x)
        setQuantums(line[x], p[x]);
}

void rowFromLibrary(const Magick::PixelPacket* p, QRgb* line, int w, bool matte)
{
    const auto toByte = [](MagickLib::Quantum q) { return static_cast<uint>(ScaleQuantumToChar(q)); };
    int x = 0;
#if defined(__SSE2__) && defined(MAGICK_PIXELS_BGRA) && QuantumDepth == 16
    if (aligned16(line)) {
        const __m128i top = _mm_set1_epi32(int(0xff000000u));
        for (; x + 4 <= w; x += 4) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + 2));
            // q / 257 rounded down, exactly, for every 16-bit q: (q - q / 256) / 256.
            a = _mm_srli_epi16(_mm_sub_epi16(a, _mm_srli_epi16(a, 8)), 8);
            b = _mm_srli_epi16(_mm_sub_epi16(b, _mm_srli_epi16(b, 8)), 8);
            const __m128i bytes = _mm_packus_epi16(a, b);
            // Opacity o becomes alpha 255 - o; without matte, opaque.
            const __m128i argb = matte ? _mm_xor_si128(bytes, top) : _mm_or_si128(bytes, top);
            _mm_stream_si128(reinterpret_cast<__m128i*>(line + x), argb);
        }
    }
#endif
    for (; x < w; ++x) {
        const uint alpha = matte ? 255u - toByte(p[x].opacity) : 255u;
        line[x] = (alpha << 24) | (toByte(p[x].red) << 16) | (toByte(p[x].green) << 8) | toByte(p[x].blue);
    }
}

// Stores that bypass the caches reach memory before other threads read it.
void storesDone()
{
#if defined(__SSE2__) && defined(MAGICK_PIXELS_BGRA) && QuantumDepth == 16
    _mm_sfence();
#endif
}

// h rows of `pixels` into `out` from row `top` on. With `spend`, `pixels`
// belong to a cache nobody else reads again, handed back to the system as it
// is converted.
void convertInto(const Magick::PixelPacket* pixels, int w, int h, bool matte, bool spend, QImage& out, int top)
{
    uchar* const bits = out.bits(); // detached once, before the threads write
    const qsizetype stride = out.bytesPerLine();
    std::optional<Spender> spender;
    if (spend)
        spender.emplace(pixels, pixels + static_cast<qsizetype>(w) * h);
    // Straight from the library's pixel cache, rows split over the cores: the
    // same values its own export gives (quantum / 257 at 16 bits), in a fraction
    // of the time.
    forRows(h, w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rowFromLibrary(pixels + static_cast<qsizetype>(y) * w, reinterpret_cast<QRgb*>(bits + stride * (top + y)),
                           w, matte);
        storesDone();
        if (spender)
            spender->converted(pixels + static_cast<qsizetype>(begin) * w, pixels + static_cast<qsizetype>(end) * w);
    });
}

QImage convert(const Magick::PixelPacket* pixels, int w, int h, bool matte, bool spend)
{
    QImage out = PictureMemory::newPicture(w, h);
    if (out.isNull())
        throw std::bad_alloc();
    convertInto(pixels, w, h, matte, spend, out, 0);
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

// The picture of an image not needed afterwards, which is left empty. With
// `spend`, its cache goes back to the system while it is converted.
QImage take(Magick::Image& image, bool spend)
{
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    // Writable pixels: the library first gives this image a cache of its own
    // if it shared one, so no other image loses its pixels below.
    image.modifyImage();
    const Magick::PixelPacket* pixels = image.getPixels(0, 0, w, h);
    if (!pixels)
        throw std::runtime_error("cannot read the picture's pixels");
    QImage out = convert(pixels, w, h, image.matte(), spend);
    if (spend)
        PictureMemory::spent(pixels); // no use keeping a block whose pages are gone
    image = Magick::Image();
    return out;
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
    return take(image, true);
}

void rowsInto(const Magick::Image& image, int first, int count, QImage& out, int top)
{
    const int w = static_cast<int>(image.columns());
    if (first < 0 || count < 0 || qint64(first) + count > qint64(image.rows()) || w != out.width() || top < 0
        || qint64(top) + count > out.height() || out.format() != QImage::Format_ARGB32)
        throw std::logic_error("rows outside the picture");
    const Magick::PixelPacket* pixels = image.getConstPixels(0, first, w, count);
    if (!pixels)
        throw std::runtime_error("cannot read the picture's pixels");
    convertInto(pixels, w, count, image.matte(), false, out, top);
}

Magick::Image fromQImage(const QImage& picture)
{
    return fromRows(picture, 0, picture.height());
}

Magick::Image fromRows(const QImage& picture, int first, int count)
{
    const QImage argb = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    if (first < 0 || count < 0 || qint64(first) + count > argb.height())
        throw std::logic_error("rows outside the picture");
    const int w = argb.width();
    const int h = count;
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
    forRows(h, w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rowToLibrary(reinterpret_cast<const QRgb*>(argb.constScanLine(first + y)),
                         pixels + static_cast<qsizetype>(y) * w, w);
        storesDone();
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
    // Opening keeps its peak low: the decoded cache goes back as the picture fills.
    loaded.picture = take(image, true);
    return loaded;
}

} // namespace MagickBridge

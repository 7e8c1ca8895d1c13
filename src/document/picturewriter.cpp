#include "document/picturewriter.h"

#include "document/jpegencoder.h"
#include "document/pngencoder.h"
#include "kit/kitparallel.h"
#include "platform/imagelibrary.h"

#include <QFileInfo>
#include <QSaveFile>
#include <sys/mman.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include <stdexcept>

namespace PictureWriter {
namespace {

// An uninitialised buffer of `bytes` whose pages come as huge pages where
// the system allows: faulting in tens of megabytes of small fresh pages takes
// longer than encoding into them.
QByteArray largeBuffer(qsizetype bytes)
{
    QByteArray buffer(bytes, Qt::Uninitialized);
    constexpr quintptr kHugePage = quintptr(2) << 20;
    const auto start = reinterpret_cast<quintptr>(buffer.data());
    const quintptr first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr last = (start + quintptr(bytes)) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // a hint only
    return buffer;
}

// libtiff writes through these into a growing buffer: `data` is the room,
// `size` the bytes written.
struct MemoryFile {
    QByteArray data;
    toff_t size = 0;
    toff_t position = 0;
};

tmsize_t memRead(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t memWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t end = file->position + static_cast<toff_t>(size);
    if (end > static_cast<toff_t>(file->data.size()))
        file->data.resize(std::max(static_cast<qsizetype>(end), file->data.size() * 2));
    if (file->position > file->size) // a gap libtiff skipped, for alignment
        std::memset(file->data.data() + file->size, 0, static_cast<size_t>(file->position - file->size));
    std::memcpy(file->data.data() + file->position, buffer, static_cast<size_t>(size));
    file->position = end;
    file->size = std::max(file->size, end);
    return size;
}

toff_t memSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->size;
    file->position = base + offset;
    return file->position;
}

int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}

void putLittle(QByteArray& out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// The BMP the image library writes, byte for byte, made in a fraction of its
// time: 24 bits a pixel with the plain header when the picture is opaque,
// else 32 bits (blue, green, red, alpha: the picture's own bytes) with the
// version 4 header and its channel masks; rows bottom up, padded to 4 bytes.
QByteArray encodeBmp(const QImage& source)
{
    const QImage picture = source.format() == QImage::Format_ARGB32 ? source
                                                                    : source.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = !PngEncoder::fullyOpaque(picture);
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype rowBytes = alpha ? qsizetype(width) * 4 : (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = rowBytes * height;
    const int headerBytes = alpha ? 108 : 40;
    const qsizetype offset = 14 + headerBytes;
    constexpr quint32 kLibraryPixelsPerMetre = 2925;
    QByteArray header;
    header.reserve(offset);
    header.append("BM", 2);
    putLittle(header, quint32(offset + pixelBytes), 4);
    putLittle(header, 0, 4);
    putLittle(header, quint32(offset), 4);
    putLittle(header, quint32(headerBytes), 4);
    putLittle(header, quint32(width), 4);
    putLittle(header, quint32(height), 4);
    putLittle(header, 1, 2);
    putLittle(header, alpha ? 32 : 24, 2);
    putLittle(header, alpha ? 3 : 0, 4); // bit fields, or none
    putLittle(header, quint32(pixelBytes), 4);
    putLittle(header, kLibraryPixelsPerMetre, 4);
    putLittle(header, kLibraryPixelsPerMetre, 4);
    putLittle(header, 0, 4);
    putLittle(header, 0, 4);
    if (alpha) {
        for (quint32 mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
            putLittle(header, mask, 4);
        putLittle(header, 1, 4); // calibrated RGB, with the library's end points
        for (int i = 0; i < 9; ++i)
            putLittle(header, i % 3 == 2 ? 1 : 0, 4);
        for (int i = 0; i < 3; ++i)
            putLittle(header, 0, 4);
    }
    QByteArray file = largeBuffer(offset + pixelBytes);
    std::memcpy(file.data(), header.constData(), size_t(offset));
    uchar* pixels = reinterpret_cast<uchar*>(file.data()) + offset;
    // Bands of a megapixel: a small picture is copied on this thread alone,
    // without the cost of starting others.
    KitParallel::ForBands(height, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width, 1 << 20),
                          [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            uchar* out = pixels + rowBytes * (height - 1 - y);
            if (alpha) {
                for (int x = 0; x < width; ++x, out += 4) {
                    out[0] = uchar(qBlue(in[x]));
                    out[1] = uchar(qGreen(in[x]));
                    out[2] = uchar(qRed(in[x]));
                    out[3] = uchar(qAlpha(in[x]));
                }
            } else {
                uchar* row = out;
                for (int x = 0; x < width; ++x, out += 3) {
                    out[0] = uchar(qBlue(in[x]));
                    out[1] = uchar(qGreen(in[x]));
                    out[2] = uchar(qRed(in[x]));
                }
                std::memset(out, 0, size_t(row + rowBytes - out));
            }
        }
    });
    return file;
}

using TiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// Raw bytes of the strips one thread compresses in a go.
constexpr qsizetype kTiffBandBytes = 512 * 1024;

// An RGB TIFF, 8 bits a sample, LZW, opened for writing into `file`; strips
// of libtiff's default size when `rowsPerStrip` is 0.
TIFF* openTiff(MemoryFile& file, uint32_t width, uint32_t height, uint32_t rowsPerStrip)
{
    TIFF* tiff = TIFFClientOpen("picture", "w", &file, memRead, memWrite, memSeek, memClose, memSize,
                                memMap, memUnmap);
    if (!tiff)
        return nullptr;
    const bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width)
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height)
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3)
        && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8)
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
        && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : TIFFDefaultStripSize(tiff, 0));
    if (!ok) {
        TIFFClose(tiff);
        return nullptr;
    }
    return tiff;
}

// Writers of this library that bring the process down when they write to
// memory (HTML frees its settings twice, PREVIEW corrupts the heap).
bool crashingWriter(const QString& format)
{
    return format == QLatin1String("HTML") || format == QLatin1String("SHTML") || format == QLatin1String("PREVIEW");
}

// Writers that put nothing into memory (a histogram or a directory of
// pictures goes to files of their own, NULL nowhere): the library then
// keeps the buffer it made for them.
bool writesNothingToMemory(const QString& format)
{
    return format == QLatin1String("HISTOGRAM") || format == QLatin1String("VID") || format == QLatin1String("NULL");
}

} // namespace

bool isTiffName(const QString& path)
{
    return path.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive);
}

QByteArray encodeWithLibrary(const QImage& picture, const QString& path)
{
    const QString extension = QFileInfo(path).suffix();
    const QString format = extension.toUpper();
    if (format.isEmpty())
        throw std::runtime_error("the file name has no extension to name a format");
    // The library's PNG writer compresses on one core, which is nearly all
    // of its time: the same file, 8 bits a channel, is made over all of them.
    // Its BMP writer spends seconds on what is a copy of the picture. Its
    // JPEG writer, the same libjpeg, first copies the picture into its own
    // image and then hands it over row by row. The library has all three
    // writers, so these need no library at all.
    if (format == QLatin1String("PNG"))
        return PngEncoder::encode(picture, kPngCompressionLevel);
    if (format == QLatin1String("BMP"))
        return encodeBmp(picture);
    if (format == QLatin1String("JPG") || format == QLatin1String("JPEG"))
        return JpegEncoder::encode(picture, kJpegQuality);
    // The library's own words for this name its source files, not the extension.
    if (crashingWriter(format) || writesNothingToMemory(format) || !ImageLibrary::instance().writableFormat(format))
        throw std::runtime_error(
            QStringLiteral("\"%1\" is not a picture format the program can write.").arg(extension).toStdString());
    const bool opaque = PngEncoder::fullyOpaque(picture);
    // MATTE writes the transparency alone; refused by the library, an opaque
    // picture would cost the buffer it made for it.
    if (opaque && format == QLatin1String("MATTE"))
        throw std::runtime_error(
            QStringLiteral("The picture could not be written as \"%1\".").arg(extension).toStdString());
    return ImageLibrary::instance().encode(picture, format, extension, opaque);
}

QByteArray encodeTiff(const QImage& source)
{
    const QImage picture = source.format() == QImage::Format_ARGB32 ? source
                                                                    : source.convertToFormat(QImage::Format_ARGB32);
    const auto width = static_cast<uint32_t>(picture.width());
    const auto height = static_cast<uint32_t>(picture.height());
    MemoryFile file;
    TiffHandle tiff(openTiff(file, width, height, 0), TIFFClose);
    if (!tiff)
        throw std::runtime_error("cannot start the TIFF file");
    uint32_t rowsPerStrip = 0;
    TIFFGetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const int strips = int(TIFFNumberOfStrips(tiff.get()));
    // Every strip starts a fresh LZW code table, so strips are compressed
    // at once, each band of them into a TIFF of its own, and their bytes
    // then go into the file in order: the file libtiff writes row by row.
    std::vector<MemoryFile> bandFiles(static_cast<size_t>(strips));
    struct Strip {
        int band = 0; // where its bytes are: the band file of that first strip
        toff_t offset = 0;
        toff_t bytes = 0;
    };
    std::vector<Strip> stripBytes(static_cast<size_t>(strips));
    const qsizetype rawStrip = qsizetype(width) * 3 * rowsPerStrip;
    const int grain = int(std::max<qsizetype>(1, kTiffBandBytes / std::max<qsizetype>(1, rawStrip)));
    KitParallel::ForBands(strips, KitParallel::ResolveThreads(0), grain, [&](int begin, int end) {
        const uint32_t firstRow = uint32_t(begin) * rowsPerStrip;
        const uint32_t rows = std::min(height, uint32_t(end) * rowsPerStrip) - firstRow;
        MemoryFile& band = bandFiles[size_t(begin)];
        const TiffHandle part(openTiff(band, width, rows, rowsPerStrip), TIFFClose);
        if (!part)
            throw std::runtime_error("cannot start the TIFF file");
        std::vector<uchar> raw(static_cast<size_t>(rawStrip));
        bool ok = true;
        for (int strip = begin; ok && strip < end; ++strip) {
            const uint32_t top = uint32_t(strip) * rowsPerStrip;
            const uint32_t stripRows = std::min(rowsPerStrip, height - top);
            for (uint32_t y = 0; y < stripRows; ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(int(top + y)));
                uchar* out = raw.data() + size_t(y) * width * 3;
                for (uint32_t x = 0; x < width; ++x, out += 3) {
                    out[0] = uchar(qRed(in[x]));
                    out[1] = uchar(qGreen(in[x]));
                    out[2] = uchar(qBlue(in[x]));
                }
            }
            const auto index = uint32_t(strip - begin);
            ok = TIFFWriteEncodedStrip(part.get(), index, raw.data(), tmsize_t(stripRows) * width * 3) >= 0;
            if (ok) {
                stripBytes[size_t(strip)] = {begin, TIFFGetStrileOffset(part.get(), index),
                                             TIFFGetStrileByteCount(part.get(), index)};
            }
        }
        if (!ok)
            throw std::runtime_error("the TIFF writer failed");
    });
    qsizetype total = 0;
    for (const Strip& strip : stripBytes)
        total += qsizetype(strip.bytes);
    QByteArray room = largeBuffer(qsizetype(file.size) + total + 64 * 1024 + qsizetype(strips) * 16);
    std::memcpy(room.data(), file.data.constData(), size_t(file.size));
    file.data = std::move(room);
    bool ok = true;
    for (int i = 0; ok && i < strips; ++i) {
        const Strip& strip = stripBytes[size_t(i)];
        ok = TIFFWriteRawStrip(tiff.get(), uint32_t(i), bandFiles[size_t(strip.band)].data.data() + strip.offset,
                               tmsize_t(strip.bytes)) >= 0;
    }
    if (!ok)
        throw std::runtime_error("the TIFF writer failed");
    TIFFClose(tiff.release()); // writes the directory, at the end
    file.data.truncate(qsizetype(file.size));
    return file.data;
}

void writeFile(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error(reason);
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace PictureWriter

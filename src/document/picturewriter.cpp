#include "document/picturewriter.h"

#include "document/pngencoder.h"
#include "kit/kitparallel.h"
#include "platform/magickbridge.h"

#include <QFileInfo>
#include <QSaveFile>
#include <Magick++.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace PictureWriter {
namespace {

// libtiff writes through these into a growing buffer.
struct MemoryFile {
    QByteArray data;
    toff_t position = 0;
};

tmsize_t memRead(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t memWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t end = file->position + static_cast<toff_t>(size);
    if (end > static_cast<toff_t>(file->data.size()))
        file->data.resize(static_cast<qsizetype>(end));
    std::memcpy(file->data.data() + file->position, buffer, static_cast<size_t>(size));
    file->position = end;
    return size;
}

toff_t memSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = static_cast<toff_t>(file->data.size());
    file->position = base + offset;
    return file->position;
}

int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t handle) { return static_cast<toff_t>(static_cast<MemoryFile*>(handle)->data.size()); }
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
    QByteArray file;
    file.reserve(offset + pixelBytes);
    file.append("BM", 2);
    putLittle(file, quint32(offset + pixelBytes), 4);
    putLittle(file, 0, 4);
    putLittle(file, quint32(offset), 4);
    putLittle(file, quint32(headerBytes), 4);
    putLittle(file, quint32(width), 4);
    putLittle(file, quint32(height), 4);
    putLittle(file, 1, 2);
    putLittle(file, alpha ? 32 : 24, 2);
    putLittle(file, alpha ? 3 : 0, 4); // bit fields, or none
    putLittle(file, quint32(pixelBytes), 4);
    putLittle(file, kLibraryPixelsPerMetre, 4);
    putLittle(file, kLibraryPixelsPerMetre, 4);
    putLittle(file, 0, 4);
    putLittle(file, 0, 4);
    if (alpha) {
        for (quint32 mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
            putLittle(file, mask, 4);
        putLittle(file, 1, 4); // calibrated RGB, with the library's end points
        for (int i = 0; i < 9; ++i)
            putLittle(file, i % 3 == 2 ? 1 : 0, 4);
        for (int i = 0; i < 3; ++i)
            putLittle(file, 0, 4);
    }
    file.resize(offset + pixelBytes);
    uchar* pixels = reinterpret_cast<uchar*>(file.data()) + offset;
    KitParallel::ForBands(height, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width),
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

bool writableFormat(const std::string& format)
{
    try {
        return Magick::CoderInfo(format).isWritable();
    } catch (const Magick::Exception&) {
        return false; // no such format
    }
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
    // The library's own words for this name its source files, not the extension.
    if (!writableFormat(format.toStdString()))
        throw std::runtime_error(
            QStringLiteral("\"%1\" is not a picture format the program can write.").arg(extension).toStdString());
    // The library's PNG writer compresses on one core, which is nearly all
    // of its time: the same file, 8 bits a channel, is made over all of them.
    // Its BMP writer spends seconds on what is a copy of the picture.
    if (format == QLatin1String("PNG"))
        return PngEncoder::encode(picture, kPngCompressionLevel);
    if (format == QLatin1String("BMP"))
        return encodeBmp(picture);
    Magick::Image image = MagickBridge::fromQImage(picture);
    image.depth(8);
    if (PngEncoder::fullyOpaque(picture))
        image.matte(false);
    image.magick(format.toStdString());
    image.quality(kJpegQuality);
    Magick::Blob blob;
    image.write(&blob);
    if (blob.length() == 0)
        throw std::runtime_error("nothing was written in format " + format.toStdString());
    return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
}

QByteArray encodeTiff(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    MemoryFile file;
    TIFF* tiff = TIFFClientOpen("picture", "w", &file, memRead, memWrite, memSeek, memClose, memSize,
                                memMap, memUnmap);
    if (!tiff)
        throw std::runtime_error("cannot start the TIFF file");
    const auto width = static_cast<uint32_t>(rgb.width());
    const auto height = static_cast<uint32_t>(rgb.height());
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width)
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height)
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3)
        && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8)
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
        && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (uint32_t y = 0; ok && y < height; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(static_cast<int>(y))), y, 0) == 1;
    TIFFClose(tiff);
    if (!ok)
        throw std::runtime_error("the TIFF writer failed");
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

/*
 * Writes a picture as an uncompressed 24-bit BMP: a header filled in at fixed offsets, then the
 * rows through one reused buffer. The first short write ends it with false, and what was written
 * before stays on the device.
 */
#include "acquire/scanfile.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <new>

namespace ScanFile {

namespace {

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 108; // BITMAPV4HEADER
constexpr quint32 kSrgb = 0x73524742; // LCS_sRGB, "sRGB"

} // namespace

bool writeBmp(QIODevice& device, const QImage& picture)
{
    // Both formats store QRgb pixels, so their rows can be read directly below; the alpha byte is
    // just not copied.
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    // A null result from a picture that was not null means the conversion got no memory.
    if (rgb.isNull() && !picture.isNull())
        throw std::bad_alloc();
    const int width = rgb.width();
    const int height = rgb.height();
    // BMP rows are padded to a multiple of 4 bytes: 1 pixel takes 3 bytes and is stored in 4, 5
    // pixels take 15 and are stored in 16. The widening to 64 bits comes before the
    // multiplication, so it cannot overflow an int.
    const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 pixelBytes = rowBytes * height;

    QByteArray header(kFileHeader + kInfoHeader, '\0');
    char* h = header.data();
    const auto put16 = [h](int at, quint16 value) { qToLittleEndian(value, h + at); };
    const auto put32 = [h](int at, quint32 value) { qToLittleEndian(value, h + at); };
    h[0] = 'B';
    h[1] = 'M';
    // The size of the whole file; a single pixel gives 14 + 108 + 4 = 126.
    put32(2, quint32(kFileHeader + kInfoHeader + pixelBytes));
    put32(10, kFileHeader + kInfoHeader);
    put32(14, kInfoHeader);
    put32(18, quint32(width));
    put32(22, quint32(height)); // positive: the bottom row comes first
    put16(26, 1);               // planes
    put16(28, 24);              // bits per pixel
    put32(30, 0);               // BI_RGB: no compression, no masks
    put32(34, quint32(pixelBytes));
    put32(38, quint32(rgb.dotsPerMeterX()));
    put32(42, quint32(rgb.dotsPerMeterY()));
    put32(70, kSrgb); // colour space; the end points and gammas after it are unused
    if (device.write(header) != header.size())
        return false;

    QByteArray row(rowBytes, '\0'); // the padding at its end stays 0
    for (int y = height - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* out = reinterpret_cast<uchar*>(row.data());
        for (int x = 0; x < width; ++x, out += 3) {
            // BMP stores each pixel as blue, green, red.
            out[0] = uchar(qBlue(in[x]));
            out[1] = uchar(qGreen(in[x]));
            out[2] = uchar(qRed(in[x]));
        }
        if (device.write(row) != row.size())
            return false;
    }
    return true;
}

} // namespace ScanFile

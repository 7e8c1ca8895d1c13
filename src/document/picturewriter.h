#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Writes pictures to files so that a failure never damages the file it would
// replace: the whole file is encoded in memory first, written beside the
// target under a temporary name, and only then renamed over it. Every
// function throws std::runtime_error with the reason when it fails.
namespace PictureWriter {

// ".tif" or ".tiff" at the end of the name, in any letter case.
bool isTiffName(const QString& path);

// PNG at zlib level 7 with adaptive row filters, JPEG at quality 75: what
// the image library has always written with.
inline constexpr int kPngCompressionLevel = 7;
inline constexpr int kPngFilter = 5;
inline constexpr int kJpegQuality = 75;

// The format that the extension names, through the image library; PNG, BMP
// and JPEG, the same files it writes, are made here without it.
QByteArray encodeWithLibrary(const QImage& picture, const QString& path);
// An RGB TIFF, 8 bits a sample, LZW compression.
QByteArray encodeTiff(const QImage& picture);

void writeFile(const QByteArray& bytes, const QString& path);

} // namespace PictureWriter

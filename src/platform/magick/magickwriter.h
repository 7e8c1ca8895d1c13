#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The formats that only the image library writes (see PictureWriter).
namespace MagickWriter {

// Whether the library has a writer for the format ("TGA").
bool writable(const QString& format);

// The picture as a file of the format holds it, 8 bits a channel, without
// its alpha channel when opaque. Throws std::runtime_error with the
// program's words (naming the extension) when the library cannot write it.
QByteArray encode(const QImage& picture, const QString& format, const QString& extension, bool opaque);

} // namespace MagickWriter

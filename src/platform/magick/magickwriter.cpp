#include "platform/magick/magickwriter.h"

#include "document/picturewriter.h"
#include "platform/magick/magickbridge.h"
#include "platform/logging.h"

#include <Magick++.h>

#include <stdexcept>

namespace MagickWriter {
namespace {

// Formats that hold only a picture's metadata (its EXIF, colour profile,
// IPTC or XMP data), which a picture of the program never carries.
bool metadataOnly(const QString& format)
{
    static const QStringList formats = {QStringLiteral("APP1"),     QStringLiteral("APP1JPEG"),
                                        QStringLiteral("EXIF"),     QStringLiteral("ICC"),
                                        QStringLiteral("ICM"),      QStringLiteral("IPTC"),
                                        QStringLiteral("IPTCTEXT"), QStringLiteral("IPTCWTEXT"),
                                        QStringLiteral("XMP"),      QStringLiteral("8BIM"),
                                        QStringLiteral("8BIMTEXT"), QStringLiteral("8BIMWTEXT")};
    return formats.contains(format);
}

} // namespace

bool writable(const QString& format)
{
    try {
        return Magick::CoderInfo(format.toStdString()).isWritable();
    } catch (const Magick::Exception&) {
        return false; // no such format
    }
}

QByteArray encode(const QImage& picture, const QString& format, const QString& extension, bool opaque)
{
    Magick::Image image = MagickBridge::fromQImage(picture);
    image.depth(8);
    if (opaque)
        image.matte(false);
    image.magick(format.toStdString());
    image.quality(PictureWriter::kJpegQuality);
    Magick::Blob blob;
    try {
        image.write(&blob);
    } catch (const Magick::Exception& e) {
        // The library's text names its source files: it goes to the log, the
        // user gets the program's words.
        qCWarning(lcDocument).noquote() << "the library could not write" << format << e.what();
        if (metadataOnly(format))
            throw std::runtime_error(
                QStringLiteral("This picture has no %1 data to save.").arg(format).toStdString());
        throw std::runtime_error(
            QStringLiteral("The picture could not be written as \"%1\".").arg(extension).toStdString());
    }
    if (blob.length() == 0)
        throw std::runtime_error("nothing was written in format " + format.toStdString());
    return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
}

} // namespace MagickWriter

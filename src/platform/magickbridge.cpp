#include "platform/magickbridge.h"

#include "platform/errors.h"
#include "platform/magicksetup.h"

#include <QFile>
#include <QtEndian>
#include <Magick++.h>

namespace MagickBridge {
namespace {

// QImage::Format_ARGB32 keeps each pixel as one 32-bit value 0xAARRGGBB.
constexpr const char* kArgb32Map = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRA" : "ARGB";

} // namespace

QImage toQImage(const Magick::Image& image)
{
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    // write() exports the pixels; it is const in all but name.
    const_cast<Magick::Image&>(image).write(0, 0, w, h, kArgb32Map, Magick::CharPixel, out.bits());
    return out;
}

Magick::Image fromQImage(const QImage& picture)
{
    const QImage argb = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    Magick::Image image(argb.width(), argb.height(), kArgb32Map, Magick::CharPixel, argb.constBits());
    return image;
}

Loaded readFile(const QString& path)
{
    MagickSetup::ReadPermit permit(path);
    Magick::Image image;
    image.quiet(true); // warnings (odd profiles and the like) do not make a picture unreadable
    image.read(QFile::encodeName(path).toStdString());
    if (!image.isValid() || image.columns() == 0 || image.rows() == 0)
        throw Magick::ErrorCorruptImage("not a picture");
    if (image.columns() > MagickSetup::kMaxSide || image.rows() > MagickSetup::kMaxSide) {
        throw UserError(QStringLiteral("The picture is %1 x %2 pixels; pictures larger than %3 pixels on a side cannot be opened.")
                            .arg(image.columns()).arg(image.rows()).arg(MagickSetup::kMaxSide));
    }
    Loaded loaded;
    loaded.depth = image.depth();
    loaded.picture = toQImage(image);
    return loaded;
}

} // namespace MagickBridge

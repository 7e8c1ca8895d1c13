/*
 * Pings the file once while a read permit is held, then looks up the keys in turn, so the result
 * has one value per key, in the same order.
 */
#include "platform/magick/magickattributes.h"

#include "platform/magick/magicksetup.h"
#include "platform/logging.h"

#include <QFile>
#include <Magick++.h>

#include <exception>
#include <string>

namespace MagickAttributes {

std::optional<QStringList> read(const QString& path, const QStringList& keys)
{
    Magick::Image image;
    try {
        MagickSetup::ReadPermit permit(path);
        // Quiet keeps the library's warnings from being thrown; the catch below would turn one
        // into a failed read.
        image.quiet(true);
        image.ping(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        qCWarning(lcDocument).noquote() << "EXIF: cannot read" << path << ":" << e.what();
        return std::nullopt;
    }
    QStringList values;
    values.reserve(keys.size());
    // The library keeps what it works out in the image, hence not const.
    for (const QString& key : keys) {
        const std::string raw = image.attribute(key.toStdString());
        values.append(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
    return values;
}

} // namespace MagickAttributes

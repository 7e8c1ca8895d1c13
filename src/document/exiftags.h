#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Magick {
class Image;
}

// The EXIF, TIFF and GPS tags that the EXIF window asks the image library for.
namespace ExifTags {

struct Row {
    QString type;  // "Exif"
    QString key;   // "EXIF:Make"
    QString value; // the library's text, unchanged
};

// The 246 tag names in the order they are listed (GPS first; "CFAPattern" twice).
const QStringList& names();

// The library answers "unknown" for a tag the file lacks, and nothing at all when
// the file has no EXIF block; both mean missing.
bool isMissing(const QString& value);

// One row per name the image knows, in the order of names. The library keeps
// what it works out in the image, hence not const.
QList<Row> lookup(Magick::Image& image, const QString& type, const QString& prefix,
                  const QStringList& names);

// Reads the header and profiles of a local picture file (no pixels). Nothing
// when the file is not there or the library cannot read it.
std::optional<Magick::Image> readFile(const QString& path);

} // namespace ExifTags

#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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

// One row per name the file's tags know, in the order of names: its
// header and profiles read by the image library (no pixels). Nothing when
// the file is not there or the library cannot read it.
std::optional<QList<Row>> read(const QString& path, const QString& type, const QString& prefix,
                               const QStringList& names);

} // namespace ExifTags

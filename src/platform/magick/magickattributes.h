#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The attributes the image library works out from a file's header and
// profiles (the EXIF window's tags).
namespace MagickAttributes {

// The library's text for each key ("EXIF:Make") of a local picture file,
// unchanged; no pixels are read. Nothing (and a line in the log) when the
// library cannot read the file.
std::optional<QStringList> read(const QString& path, const QStringList& keys);

} // namespace MagickAttributes

#pragma once
#include <QByteArray>
#include <QString>

// What the program knows of GraphicsMagick's set-up: the limits it gives the
// library and the words for a picture beyond them. The library itself is set
// up in its module (platform/magick/magicksetup.h) when it is first loaded.
namespace MagickSetup {

inline constexpr int kMaxSide = 32767;
// Pixels of one picture that the library may hold (16-bit channels: 8 bytes each).
inline constexpr qint64 kPixelBudget = 256LL * 1024 * 1024;
inline constexpr qint64 kMemoryBudget = 3LL * 1024 * 1024 * 1024;

// Empty when a picture of that size may become the document; otherwise what
// to tell the user: the side limit first, then the pixel budget in megapixels
// ("... pictures larger than 268.4 megapixels cannot be opened.").
QString oversizeMessage(qint64 width, qint64 height);

// At start-up, on the main thread, before any other thread runs: what the
// library's set-up later reads from the process (its temporary folder in the
// environment), and Qt's own cap on a picture it decodes.
void prepare(const char* argv0);
// The program's name as it was started (argv[0]); empty before prepare.
QByteArray programName();

} // namespace MagickSetup

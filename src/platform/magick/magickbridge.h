#pragma once
#include "platform/imagelibrary.h"

#include <QImage>
#include <QString>

namespace Magick {
class Image;
}

// The one crossing between GraphicsMagick and the program's pictures
// (QImage::Format_ARGB32). Pixels move in one bulk transfer each way.
namespace MagickBridge {

QImage toQImage(const Magick::Image& image);
// The same for an image that is not needed afterwards, which it leaves empty.
// Its cache goes back to the system while the picture is made from it: the
// library keeps 8 bytes a pixel against the picture's 4, so a command's peak
// is the document and the library's image, not those and the result.
QImage takeQImage(Magick::Image& image);
Magick::Image fromQImage(const QImage& picture);

// The rows [first, first + count) of a picture as an image of their own;
// rows outside the picture throw std::logic_error.
Magick::Image fromRows(const QImage& picture, int first, int count);
// The image's rows [first, first + count) written over the rows of `out`
// (ARGB32, as wide as the image) from row `top` on; rows outside either throw
// std::logic_error.
void rowsInto(const Magick::Image& image, int first, int count, QImage& out, int top);

using Loaded = LoadedPicture;

// Reads a local picture file (its decoded cache goes back to the system while
// the picture is made from it, so the two never take memory together); a
// CMYK (or other non-RGB, non-grey) picture comes back in RGB. Throws
// Magick::Exception when the file is no readable picture, UserError with the
// size message when it is larger than the program accepts (told from its
// header, before any pixel is read), std::bad_alloc when the memory for it
// cannot be had.
Loaded readFile(const QString& path);

} // namespace MagickBridge

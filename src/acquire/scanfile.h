#pragma once
#include <QImage>

class QIODevice;

// The scan window's scan file, "temp.bmp": a BMP that the image library
// reads back whatever the scan's size. Qt's writer gives a 40-byte header,
// and GraphicsMagick 1.3.40 refuses such a 24-bit file under 66 bytes (a
// scan of one to three pixels); this one has the 108-byte version 4 header,
// 24 bits per pixel, rows from the bottom up.
namespace ScanFile {

// Writes picture (alpha dropped) to device. False when a write failed: the
// device's errorString() says why. Throws std::bad_alloc when the memory for
// the rows cannot be had.
bool writeBmp(QIODevice& device, const QImage& picture);

} // namespace ScanFile

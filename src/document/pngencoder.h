#pragma once
#include <QByteArray>
#include <QImage>

// PNG files of the document's pictures, encoded over all cores. Compression
// takes nearly all of the time of a PNG, and zlib runs on one core: here the
// rows are cut into bands of a fixed size that are filtered and compressed at
// once, and joined into one ordinary zlib stream (each band ends on a byte
// boundary and starts a fresh block). The bytes do not depend on the number
// of threads.
namespace PngEncoder {

// 8 bits a channel; RGB when every pixel is opaque, else RGBA with straight
// (not premultiplied) alpha, as the picture holds it. Each row takes the
// filter whose output has the smallest sum of magnitudes (libpng's adaptive
// choice); zlib at `level` with the strategy for filtered data. Throws
// std::bad_alloc when the memory for the file cannot be had.
QByteArray encode(const QImage& picture, int level);

// True when every pixel has alpha 255.
bool fullyOpaque(const QImage& picture);

} // namespace PngEncoder

#pragma once
#include <QByteArray>
#include <QImage>

// JPEG files of the document's pictures, straight through libjpeg: the file
// the image library writes (baseline, YCbCr with 2 x 2 chroma subsampling,
// Huffman tables made for the picture, a JFIF header at 72 dots per inch),
// without its copy of the picture and its row-by-row pixel transfer.
namespace JpegEncoder {

// Colour only: a JPEG keeps no alpha, the colour under it is written as it
// is. Throws std::runtime_error when libjpeg fails, std::bad_alloc when the
// memory for the file cannot be had.
QByteArray encode(const QImage& picture, int quality);

} // namespace JpegEncoder

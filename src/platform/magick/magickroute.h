#pragma once
#include <QImage>
#include <functional>

namespace Magick {
class Image;
}

// The image-library route: the picture into GraphicsMagick, the operations,
// and the result back as a new picture.
QImage throughMagick(const QImage& picture, const std::function<void(Magick::Image&)>& operations);

// How a library operation that keeps the picture's size makes its result
// rows: each from the picture's rows up to `margin` away from it (0: that row
// alone). A mirrored one puts them as far from the other edge (a vertical
// flip). The margin must also be at least the operation's kernel width, so
// that no band is smaller than the kernel when the picture is not.
struct RowReach {
    int margin = 0;
    bool mirrored = false;
    // The library changes the band's own pixels instead of making a new
    // image: a band may be twice as large for the same memory.
    bool inPlace = false;
};

// As throughMagick, with the same pixels and errors, but the library gets the
// picture a band of rows (and their margins) at a time, so it never holds the
// whole picture at its 16 bits a channel. A picture that fits in one band goes
// over whole.
QImage throughMagickInBands(const QImage& picture, const std::function<void(Magick::Image&)>& operations,
                            RowReach reach);
// The rows of each band, its margins aside, that the library gets of this picture.
int bandRows(const QImage& picture, RowReach reach);
// The rows of each band from now on; 0 (the start): sized from the picture.
void setBandRowsForTest(int rows);

// A 0..255 colour level or threshold on the library's quantum scale.
double quantumFromByte(double level);

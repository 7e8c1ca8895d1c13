#pragma once
#include <QImage>
#include <vector>

// GraphicsMagick's emboss with the library's own pixels, while the library
// holds the picture only a band of rows at a time. Its emboss convolves and
// then equalizes the result over the whole image, so every band is convolved
// twice: once to count its levels, then, the whole picture's map known, to be
// levelled and written into the result.
namespace Emboss {

// The kernel the library's emboss convolves with for this width and sigma,
// width x width weights row after row.
std::vector<double> kernel(int width, double sigma);

// The library's emboss(radius, sigma) of the whole picture: the same pixels,
// and the same errors. A picture that fits in one band, or smaller than the
// kernel, goes over whole.
QImage inBands(const QImage& picture, double radius, double sigma);

} // namespace Emboss

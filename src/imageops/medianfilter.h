#pragma once
#include <QImage>

// GraphicsMagick's median filter (its medianFilter) computed by the program
// itself: the same pixels as the library gives for a picture of 8-bit
// channels, in a small fraction of its time. The library keeps a sorted list
// per pixel; this slides one histogram per channel along each row.
namespace MedianFilter {

// The side of the square window the library takes for a radius:
// 2 x ceil(radius) + 1 (radius 2: 5, radius 5: 11). 0 for a radius of 0 or
// less, or beyond any picture side, which this filter does not take.
int windowSide(double radius);

// Whether the picture is filtered here: the radius has a window and the
// picture is at least the window on both sides. The library refuses a
// smaller picture ("image smaller than radius").
bool fits(const QImage& picture, double radius);

// Every channel of every pixel, alpha included, becomes the median of that
// channel over the window centred on the pixel (channels apart, not whole
// pixels); beyond the edges the edge pixels repeat. A Format_ARGB32 picture
// (another format is converted first). A null picture when !fits(). Work is
// split over the cores; the pixels never depend on how many threads ran.
QImage apply(const QImage& picture, double radius);

} // namespace MedianFilter

#pragma once
#include <QImage>

// The image library's despeckle computed by the program itself: the same
// pixels as the library gives for a picture of 8-bit channels, without its
// two 16-bit planes of the whole picture and in a small fraction of its time.
//
// Each channel is filtered apart with Crimmins' eight-hull speckle filter: on
// a plane with a zero border one pixel wide, 4 directions, each with four
// hulls of two passes, 32 passes in all, and each pass moves a value at most
// one step towards a neighbour that differs from it by at least two steps.
// The library takes its 16-bit steps on bytes times 257, so the same passes
// on the bytes give exactly its values. Alpha is filtered as the library's
// opacity, 255 - alpha: the zero border is fully opaque.
//
// Here the 32 passes run one after another on a few rows at a time: each
// output row needs the rows up to one away from it in the pass before, so a
// tile of the picture goes through all of them with a margin of 32 pixels,
// and only 3 rows of each pass are kept. Beyond the input and the result the
// filter holds a few hundred kilobytes a thread.
namespace Despeckle {

// Every channel of every pixel, alpha included, despeckled as the library
// does. A Format_ARGB32 picture (another format is converted first, as the
// library's route does); a null picture for a null one. Work is split over
// the cores; the pixels never depend on how many threads ran or how the
// picture was cut. Throws std::bad_alloc when there is no memory for the result.
QImage apply(const QImage& picture);

// The tiles the picture is cut into from now on, in pixels; 0 (the start):
// sized from the picture and the cores. For tests: any size gives the same pixels.
void setTileForTest(int columns, int rows);

} // namespace Despeckle

#pragma once
#include "kit/rawbitmap.h"

// A width x height copy of the source made of source pixels only: target
// pixel (x, y) is the source pixel under its centre, column
// (2x + 1) * source width / (2 * width), likewise for the row. No pixel is
// blended, so any per-pixel level map gives the same result applied before
// or after the selection. A source of 4 x 1 to 2 x 1 takes columns 1 and 3.
// None for an empty source or a side below 1.
RawBitmapPtr SelectNearest(const RawBitmap& source, int width, int height);

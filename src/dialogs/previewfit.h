#pragma once
#include <QImage>
#include <QSize>

// The sizes of the parameter dialogs' preview copies. No widgets: the
// canvas sizes come in as numbers.
namespace PreviewFit {

// The size of a picture fitted into a canvas: the factor is the smaller of
// canvas / picture on each side and 1.0 (never enlarged), in double
// precision; each side is picture side x factor cut toward zero, and at least
// 1 pixel. On a 320 x 283 canvas: 640 x 200 gives 320 x 100, 581 x 300 gives
// 319 x 165, 2000 x 1 gives 320 x 1. An empty picture gives an empty size.
QSize fitted(QSize picture, QSize canvas);

// The size of a picture scaled to a width, reduced or enlarged: factor =
// width / picture width in double precision, each side cut toward zero and
// kept within 1 to 32767 pixels. To 300: 1920 x 1080 gives 300 x 168,
// 100 x 50 gives 300 x 150, 281 wide gives 299, 1000 x 1 gives 300 x 1 and
// 1 x 10000 gives 300 x 32767 (not 3,000,000).
QSize toWidth(QSize picture, int width);

// The whole picture resampled to size (any size of at least 1 x 1), in
// Format_ARGB32. Each target pixel averages up to 4 x 4 samples spread over
// the source area it covers (alpha-weighted), so the work is bounded by the
// target's size: a 24-megapixel photo reduces about as fast as a small one.
QImage resampled(const QImage& picture, QSize size);
inline constexpr int kSamplesPerAxis = 4;

// The picture fitted into the canvas: the picture itself (the same object)
// when it fits, else a resampled copy of the fitted size. Null for a null picture.
QImage fittedCopy(const QImage& picture, QSize canvas);

// The picture reduced to size (at least 1 x 1) by taking, for each target
// pixel, the source pixel under its centre: the work is bounded by the
// target's size. A 32-bit picture keeps its format, any other becomes
// Format_ARGB32.
QImage sampled(const QImage& picture, QSize size);

// The picture resampled to toWidth(its size, width): the copy the 300-wide
// previews start from, made once per opening. Null for a null picture and
// when the memory for the copy cannot be had.
QImage toWidthCopy(const QImage& picture, int width);

} // namespace PreviewFit

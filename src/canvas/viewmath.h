#pragma once
#include <QImage>
#include <QVector>
#include <QtGlobal>

// The image view's arithmetic, free of widgets: coordinate mapping, measuring
// and brightness profiles.
namespace ViewMath {

// A double as an integer, truncated toward zero; NaN gives 0 and values past
// the integer range stop at its ends (a plain cast would be undefined there).
int truncToInt(double value);
qint64 truncToInt64(double value);

// The larger of lo and (the smaller of value and hi): lo wins when lo > hi.
double Clamp(double value, double lo, double hi);

// Angle in degrees (0 to 180) between the vectors (ax, ay) and (bx, by); 0 when
// either has length 0. Never NaN: rounding can push the cosine just past +-1.
double CalculateAngle(double ax, double ay, double bx, double by);

// 0 <= x <= width and 0 <= y <= height, both ends included.
bool IsPointInside(double x, double y, int width, int height);

// The picture column (or row) under a view position: (position + offset) / zoom,
// truncated, at least 0. A zoom of 0 counts as 1.
qint64 pointerToPixel(qint64 position, qint64 offset, double zoom);

// A ruler end: position / zoom kept within 0..extent, truncated.
int rulerPoint(qint64 position, double zoom, int extent);

// A scrollbar's maximum: max(0, trunc(zoom * pictureSize - viewSize)).
int scrollMaximum(double zoom, int pictureSize, int viewSize);

// One Drag tool step: scroll - (position - previous) / zoom, truncated, then
// raised to minimum and lowered to maximum.
int dragScroll(int scroll, qint64 position, qint64 previous, double zoom, int minimum, int maximum);

// Brightness of one pixel, (0.3 R + 0.59 G) + 0.11 B, summed in this order.
double brightness(QRgb pixel);

// The brightness of every pixel of one row (column) of the picture. A row or
// column outside the picture gives an empty profile.
QVector<double> rowProfile(const QImage& picture, qint64 row);
QVector<double> columnProfile(const QImage& picture, qint64 column);

} // namespace ViewMath

/*
 * Turns view positions into picture pixels, scroll values and ruler ends, and reads brightness
 * profiles from a picture. The functions hold no state: each result depends on its arguments
 * alone. Fractional results pass through one saturating conversion, truncTo, before they become
 * integers, so a huge or NaN intermediate value still ends as a defined number.
 */
#include "canvas/viewmath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ViewMath {

namespace {

template <class Int>
Int truncTo(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    // The int64 maximum is not a double; compare against the power of two above it.
    constexpr double above = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
    // For int the bound is exactly 2147483648. For qint64 the maximum already rounds up to 2^63
    // and the added 1 is lost, so the bound is 2^63 either way.
    if (t >= above)
        return std::numeric_limits<Int>::max();
    if (t < static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(t);
}

// Pixel reader that works for any picture format; the document's own format
// (ARGB32) is read straight from memory.
QRgb pixelAt(const QImage& picture, int x, int y)
{
    // Both formats store one QRgb per pixel, so the row can be indexed by x. The callers check the
    // range; nothing is checked here.
    if (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32)
        return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
    return picture.pixelColor(x, y).rgba();
}

} // namespace

int truncToInt(double value)
{
    return truncTo<int>(value);
}

qint64 truncToInt64(double value)
{
    return truncTo<qint64>(value);
}

double Clamp(double value, double lo, double hi)
{
    // Unlike std::clamp, this order stays defined when lo exceeds hi. A NaN value comes out as lo.
    return std::max(lo, std::min(value, hi));
}

double CalculateAngle(double ax, double ay, double bx, double by)
{
    const double la = std::sqrt(std::pow(ay, 2) + std::pow(ax, 2));
    const double lb = std::sqrt(std::pow(by, 2) + std::pow(bx, 2));
    if (la == 0 || lb == 0)
        return 0.0;
    // The cosine is the dot product over the product of the lengths: (1, 0) and (0, 1) give 0,
    // hence 90 degrees.
    const double q = (ay * by + ax * bx) / (la * lb);
    return std::acos(std::clamp(q, -1.0, 1.0)) * 57.29577951308238;
}

bool IsPointInside(double x, double y, int width, int height)
{
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

qint64 pointerToPixel(qint64 position, qint64 offset, double zoom)
{
    if (zoom == 0)
        zoom = 1;
    // Position 30 with offset 15 at zoom 2 gives 22.5, so pixel 22. There is no upper limit here;
    // the caller compares with the picture's size.
    return std::max<qint64>(0, truncToInt64(static_cast<double>(position + offset) / zoom));
}

int rulerPoint(qint64 position, double zoom, int extent)
{
    // The far end is included: position 500 at zoom 2 with extent 200 gives 200, one past the last
    // pixel index. The caller must pass a zoom other than 0.
    return truncToInt(Clamp(static_cast<double>(position) / zoom, 0, extent));
}

int scrollMaximum(double zoom, int pictureSize, int viewSize)
{
    return std::max(0, truncToInt(zoom * pictureSize - viewSize));
}

int dragScroll(int scroll, qint64 position, qint64 previous, double zoom, int minimum, int maximum)
{
    // Moving the pointer right lowers the scroll value, so the picture follows the hand: scroll
    // 50, pointer 100 to 120, zoom 2 gives 40.
    const double moved = scroll - static_cast<double>(position - previous) / zoom;
    int value = truncToInt(moved);
    value = std::max(value, minimum);
    value = std::min(value, maximum);
    return value;
}

double brightness(QRgb pixel)
{
    const double r = qRed(pixel);
    const double g = qGreen(pixel);
    const double b = qBlue(pixel);
    const double redGreen = r * 0.3 + g * 0.59;
    return redGreen + b * 0.11;
}

QVector<double> rowProfile(const QImage& picture, qint64 row)
{
    QVector<double> profile;
    // Tested as qint64, before the row is narrowed to int for the pixel reads.
    if (picture.isNull() || row < 0 || row >= picture.height())
        return profile;
    const int length = picture.width();
    profile.reserve(length);
    for (int x = 0; x < length; ++x)
        profile.append(brightness(pixelAt(picture, x, static_cast<int>(row))));
    return profile;
}

QVector<double> columnProfile(const QImage& picture, qint64 column)
{
    QVector<double> profile;
    if (picture.isNull() || column < 0 || column >= picture.width())
        return profile;
    const int length = picture.height();
    profile.reserve(length);
    for (int y = 0; y < length; ++y)
        profile.append(brightness(pixelAt(picture, static_cast<int>(column), y)));
    return profile;
}

} // namespace ViewMath

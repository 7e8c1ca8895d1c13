/*
 * Stateless functions behind the histogram control: they find the arrow under a press, limit a
 * drag, and give the colours and bar heights for painting. The caller passes height and ranges
 * each time, and a Part found by partAt is to be used with the range it was found in.
 */
#include "dialogs/histogrammodel.h"

#include "kit/rawbitmap.h"

#include <algorithm>

namespace HistogramModel {

namespace {

// Nine columns centred on the arrow's tip at value + 10: value 100 is hit from x = 106 to 114.
bool hits(int x, int value)
{
    return value + 6 <= x && x <= value + 14;
}

Part partOf(int x, const UInt8Range* range, Part minimum, Part maximum)
{
    if (!range)
        return None;
    if (hits(x, range->Minimum))
        return minimum;
    if (hits(x, range->Maximum))
        return maximum;
    return None;
}

} // namespace

Part partAt(int x, int y, int h, const UInt8Range* input, const UInt8Range* output)
{
    if (h - 72 <= y && y <= h - 60)
        return partOf(x, input, InputMinimum, InputMaximum);
    if (h - 24 <= y && y <= h - 12)
        return partOf(x, output, OutputMinimum, OutputMaximum);
    return None;
}

bool isInput(Part part)
{
    return part == InputMinimum || part == InputMaximum;
}

int valueOf(Part part, const UInt8Range& range)
{
    return part == InputMinimum || part == OutputMinimum ? range.Minimum : range.Maximum;
}

int draggedValue(Part part, int startValue, int dx, const UInt8Range& range)
{
    int v = std::clamp(startValue + dx, 0, 255);
    // The other end limits the value further: a Minimum of 100 moved by 50 under a Maximum of 120
    // stops at 120.
    if (part == InputMinimum || part == OutputMinimum)
        v = std::min<int>(v, range.Maximum);
    else if (part == InputMaximum || part == OutputMaximum)
        v = std::max<int>(v, range.Minimum);
    return v;
}

QRgb rampColour(int type, int level)
{
    switch (type) {
    case 0: return qRgb(level, level, level);
    case 1: return qRgb(level, 0, 0);
    case 2: return qRgb(0, level, 0);
    default: return qRgb(0, 0, level);
    }
}

QRgb barColour(int type)
{
    switch (type) {
    case 0: return qRgb(0, 0, 0);
    case 1: return qRgb(255, 0, 0);
    case 2: return qRgb(0, 255, 0);
    default: return qRgb(0, 0, 255);
    }
}

double barTop(qint64 count, qint64 maximum, int h)
{
    // Divides as doubles, since whole numbers would give 0 below the maximum. With h = 312, half
    // the maximum gives 0.5 x 200 + 2 = 102, so the top is at 237 - 102 = 135.
    const double b = double(count) / double(maximum) * double(h - 112) + 2.0;
    return double(h - 75) - b;
}

} // namespace HistogramModel

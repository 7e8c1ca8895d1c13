/*
 * Resizes a bitmap by picking, for each target pixel, the source pixel under its centre, with the
 * column choices worked out once and reused for every row.
 */
#include "kit/nearestselection.h"

#include <cstring>
#include <vector>

RawBitmapPtr SelectNearest(const RawBitmap& source, int width, int height)
{
    if (source.IsEmpty() || width < 1 || height < 1)
        return nullptr;
    auto target = std::make_shared<RawBitmap>(width, height);
    const qint64 sw = source.Width(), sh = source.Height();
    std::vector<int> columns(static_cast<std::size_t>(width));
    // The products are 64-bit so they cannot overflow, and the index stays below sw: 3 columns to
    // 5 picks 0, 0, 1, 2, 2.
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<int>((2 * qint64(x) + 1) * sw / (2 * qint64(width)));
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * qint64(y) + 1) * sh / (2 * qint64(height)));
        const quint8* from = source.Row(sy);
        quint8* to = target->Row(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(to + 4 * x, from + 4 * columns[static_cast<std::size_t>(x)], 4);
    }
    return target;
}

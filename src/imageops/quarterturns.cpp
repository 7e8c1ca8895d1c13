#include "imageops/quarterturns.h"

#include "kit/kitparallel.h"
#include "platform/picturememory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace QuarterTurns {

namespace {

// Output rows are done in bands, and within a band a tile of columns at a
// time, so the source rows a tile reads down stay in the cache.
constexpr int kTile = 64;

} // namespace

QImage apply(const QImage& picture, int turns)
{
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture
                                                                     : picture.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width();
    const int h = source.height();
    turns = ((turns % 4) + 4) % 4;
    const bool across = turns % 2 == 1;
    QImage result = PictureMemory::newPicture(across ? h : w, across ? w : h);
    if (result.isNull())
        throw std::bad_alloc();
    const int rows = result.height();
    const int columns = result.width();
    // Row addresses taken once: scanLine() on the result would check for a
    // shared copy on every thread.
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const auto resultRow = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    const uchar* const from = source.constBits();
    const qsizetype fromStride = source.bytesPerLine();
    const auto sourceRow = [&](int y) { return reinterpret_cast<const QRgb*>(from + y * fromStride); };
    KitParallel::ForBands(rows, 0, 16, [&](int begin, int end) {
        if (!across) {
            for (int y = begin; y < end; ++y) {
                QRgb* out = resultRow(y);
                if (turns == 0) {
                    std::memcpy(out, sourceRow(y), size_t(w) * sizeof(QRgb));
                } else {
                    const QRgb* in = sourceRow(h - 1 - y);
                    std::reverse_copy(in, in + w, out);
                }
            }
            return;
        }
        // Clockwise, the result's row y is the source's column y read
        // upwards; anticlockwise, the source's column w - 1 - y read downwards.
        for (int x0 = 0; x0 < columns; x0 += kTile) {
            const int x1 = std::min(columns, x0 + kTile);
            for (int y = begin; y < end; ++y) {
                QRgb* out = resultRow(y);
                if (turns == 1) {
                    for (int x = x0; x < x1; ++x)
                        out[x] = sourceRow(h - 1 - x)[y];
                } else {
                    const int column = w - 1 - y;
                    for (int x = x0; x < x1; ++x)
                        out[x] = sourceRow(x)[column];
                }
            }
        }
    });
    return result;
}

} // namespace QuarterTurns

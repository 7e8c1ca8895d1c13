/*
 * Filters a picture with a 5 x 5 weight matrix, a displacement and a scale factor. Run reads the
 * source premultiplied, copies the outer frame into the destination, then computes the inner
 * pixels band by band, writing alpha as 255. It sums blocks of bytes in 32-bit integers when no
 * sum can overflow, and otherwise single pixels in 64 bits; both ways follow the same rounding and
 * clamping rules. DestinationPicture is set only at the end, so after a failed run it is null.
 */
#include "kit/picturematrix.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Bounding weights and displacement to 32 bits keeps the 64-bit sums far from overflow: 25 cells x
// 255 x 2^31 is about 1.4 x 10^13.
qint64 clampInt32(qint64 v)
{
    return std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

// One matrix cell in use: its offset from the centre pixel, -2 to 2 each way, and its clamped
// weight.
struct Cell {
    int dx;
    int dy;
    qint64 w;
};

constexpr int kChunk = 1024; // row elements (bytes) handled together

// acc[j] += the five weights of one kernel row x the pixels two left to two
// right of element j (row points at element 0 of the block; a left-out cell
// has weight 0 here).
KIT_SIMD void accumulateRow(const uchar* __restrict row, const qint32* w, int m, qint32* __restrict acc)
{
    // Neighbouring pixels are 4 bytes apart, so j - 8 to j + 8 reads the same channel of five
    // pixels. Alpha bytes are summed along with the rest to keep the loop uniform; Run overwrites
    // them afterwards.
    const qint32 w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4];
    for (int j = 0; j < m; ++j)
        acc[j] += w0 * row[j - 8] + w1 * row[j - 4] + w2 * row[j] + w3 * row[j + 4] + w4 * row[j + 8];
}

// (D + sum) x S truncated toward zero, clamped to 0..255, for a block.
KIT_SIMD void finishScaled(const qint32* __restrict acc, int m, double scale, uchar* __restrict out)
{
    for (int j = 0; j < m; ++j) {
        const double t = static_cast<double>(acc[j]) * scale;
        // Written as a negated comparison so that NaN also ends as 0. A sum of 7 at scale 0.2
        // gives 1.4 and so 1; the clamp comes before the cast because an out-of-range double must
        // not be converted to int.
        out[j] = static_cast<uchar>(!(t >= 1.0) ? 0 : (t >= 255.0 ? 255 : static_cast<int>(t)));
    }
}

// The path for a scale of exactly 1.0, where the integer sum needs only the clamp and no trip
// through double.
KIT_SIMD void finishExact(const qint32* __restrict acc, int m, uchar* __restrict out)
{
    for (int j = 0; j < m; ++j) {
        const qint32 v = acc[j];
        out[j] = static_cast<uchar>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

bool isOpaqueArgb32(const QImage& picture, int threads)
{
    if (picture.format() != QImage::Format_ARGB32)
        return false;
    std::atomic<bool> opaque{true};
    const int width = picture.width();
    KitParallel::ForBands(picture.height(), threads, KitParallel::GrainForWidth(width, 1 << 18), [&](int y0, int y1) {
        for (int y = y0; y < y1 && opaque.load(std::memory_order_relaxed); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            quint32 all = 0xFF000000u;
            for (int x = 0; x < width; ++x)
                all &= row[x];
            if ((all & 0xFF000000u) != 0xFF000000u)
                opaque.store(false, std::memory_order_relaxed);
        }
    });
    return opaque.load();
}

// The pass writes every pixel but the two outermost rows and columns, which
// keep the source's own pixels (a picture narrower or shorter than 5 pixels
// is the source whole): a filtered picture keeps its outer edge.
void copyFrame(const QImage& source, QImage& picture, int threads)
{
    // The frame comes from unpremultiplied pixels, so it keeps the source's colours and alpha,
    // while the inner pixels come out opaque.
    const QImage src = source.format() == QImage::Format_ARGB32 ? source
                                                                : source.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    // bits() may detach the image's data, so it is called once here and the bands share the plain
    // pointer.
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    KitParallel::ForBands(height, threads, KitParallel::GrainForWidth(width, 1 << 18), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + stride * y);
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            // A height below 5 makes the two row tests cover every row; a narrow picture needs its
            // own test.
            if (y < 2 || y >= height - 2 || width < 5) {
                std::copy(in, in + width, row);
            } else {
                row[0] = in[0];
                row[1] = in[1];
                row[width - 2] = in[width - 2];
                row[width - 1] = in[width - 1];
            }
        }
    });
}

} // namespace

qint64& PictureMatrixMBS::Matrix(quint32 x, quint32 y)
{
    // The indices are unsigned, so a negative argument arrives as a huge number and is caught as
    // well. Storage is row first: Matrix(x, y) is m_matrix[y][x].
    if (x > 4 || y > 4)
        throw std::out_of_range("PictureMatrixMBS::Matrix: cell outside 0..4");
    return m_matrix[y][x];
}

qint64 PictureMatrixMBS::Matrix(quint32 x, quint32 y) const
{
    if (x > 4 || y > 4)
        throw std::out_of_range("PictureMatrixMBS::Matrix: cell outside 0..4");
    return m_matrix[y][x];
}

bool PictureMatrixMBS::Run()
{
    // Cleared first, so that a failed run does not leave the result of an earlier one behind.
    DestinationPicture = QImage();
    if (SourcePicture.isNull())
        return false;
    const int threads = KitParallel::ResolveThreads(Threads);
    // Colours are read premultiplied by alpha; an opaque ARGB32 picture
    // already holds those values and is read as it is.
    const QImage src = isOpaqueArgb32(SourcePicture, threads)
        ? SourcePicture
        : SourcePicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return false;
    const int width = src.width();
    const int height = src.height();
    QImage dst = KitPixels::NewPicture(width, height);
    if (dst.isNull())
        return false;
    // The frame goes in before the inner pixels. In a picture narrower or shorter than 5 pixels
    // neither loop below runs, and this copy is the whole result.
    copyFrame(SourcePicture, dst, threads);

    // Cells at kLeftOut or above are dropped; the others become offsets from the centre, so matrix
    // column 0 reads two pixels to the left.
    std::vector<Cell> cells;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            if (m_matrix[j][i] < kLeftOut)
                cells.push_back(Cell{i - 2, j - 2, clampInt32(m_matrix[j][i])});
    const qint64 displacement = clampInt32(Displacement);
    const double scale = ScaleFactor;
    const bool exact = scale == 1.0;

    // Both formats keep a pixel as one 32-bit word 0xAARRGGBB, so the colour
    // channels are the same bits in source and destination.
    const uchar* srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();

    // When no sum can leave the 32-bit range the rows are summed in blocks
    // of 32-bit integers; otherwise pixel by pixel in 64 bits.
    qint64 reach = displacement < 0 ? -displacement : displacement;
    // The worst case takes every weight's magnitude at level 255, which also bounds each partial
    // sum. A single weight of 8421504 without displacement reaches 2147483520 and still fits;
    // 8421505 does not.
    for (const Cell& c : cells)
        reach += 255 * (c.w < 0 ? -c.w : c.w);
    const bool narrow = reach < (qint64(1) << 31);
    const int alphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
    qint32 rowWeights[5][5] = {};
    bool rowUsed[5] = {};
    if (narrow) {
        for (const Cell& c : cells) {
            // These casts lose nothing, since narrow already limits each weight to far less than
            // 32 bits. Rows with only zero weights are skipped in the sums.
            rowWeights[c.dy + 2][c.dx + 2] = static_cast<qint32>(c.w);
            rowUsed[c.dy + 2] = rowUsed[c.dy + 2] || c.w != 0;
        }
    }

    if (width >= 5 && height >= 5 && narrow) {
        // These bounds keep the reads of 8 bytes to either side inside the row. At width 5 they
        // are 8 and 12: one pixel, which reads bytes 0 to 19.
        const int first = 8, last = 4 * (width - 2); // elements of the pixels 2 .. width - 3
        // Bands count the inner rows from 0, so 2 is added to get the picture row; rows y - 2 to y
        // + 2 then always exist.
        KitParallel::ForBands(height - 4, threads, KitParallel::GrainForWidth(width, 1 << 15),
            [&](int b0, int b1) {
                std::vector<qint32> acc(kChunk);
                for (int y = b0 + 2; y < b1 + 2; ++y) {
                    uchar* out = dstBits + dstStride * y;
                    for (int i0 = first; i0 < last; i0 += kChunk) {
                        const int m = std::min(kChunk, last - i0);
                        // Each block starts from the displacement, so it is added before the
                        // scaling, not after.
                        std::fill(acc.begin(), acc.begin() + m, static_cast<qint32>(displacement));
                        for (int r = 0; r < 5; ++r)
                            if (rowUsed[r])
                                accumulateRow(srcBits + srcStride * (y + r - 2) + i0, rowWeights[r], m, acc.data());
                        if (exact)
                            finishExact(acc.data(), m, out + i0);
                        else
                            finishScaled(acc.data(), m, scale, out + i0);
                    }
                    // Replaces the sums that the block loop left in the alpha bytes.
                    for (int x = 2; x <= width - 3; ++x)
                        out[4 * x + alphaByte] = 255;
                }
            });
    } else if (width >= 5 && height >= 5) {
        KitParallel::ForBands(height - 4, threads, KitParallel::GrainForWidth(width, 1 << 15),
            [&](int b0, int b1) {
                for (int y = b0 + 2; y < b1 + 2; ++y) {
                    quint32* out = reinterpret_cast<quint32*>(dstBits + dstStride * y);
                    for (int x = 2; x <= width - 3; ++x) {
                        quint32 pixel = 0xFF000000u;
                        // Blue, green and red in turn, at bits 0, 8 and 16; alpha is preset to 255
                        // in pixel.
                        for (int shift = 0; shift <= 16; shift += 8) {
                            qint64 sum = displacement;
                            for (const Cell& c : cells) {
                                const quint32 p = reinterpret_cast<const quint32*>(srcBits + srcStride * (y + c.dy))[x + c.dx];
                                sum += c.w * static_cast<qint64>((p >> shift) & 0xFF);
                            }
                            quint32 v;
                            if (exact) {
                                v = sum < 0 ? 0 : (sum > 255 ? 255 : static_cast<quint32>(sum));
                            } else {
                                const double t = static_cast<double>(sum) * scale;
                                v = !(t >= 1.0) ? 0 : (t >= 255.0 ? 255 : static_cast<quint32>(t));
                            }
                            pixel |= v << shift;
                        }
                        out[x] = pixel;
                    }
                }
            });
    }

    // The new image does not take its resolution from the source by itself; it is copied only when
    // both values are positive.
    if (SourcePicture.dotsPerMeterX() > 0 && SourcePicture.dotsPerMeterY() > 0) {
        dst.setDotsPerMeterX(SourcePicture.dotsPerMeterX());
        dst.setDotsPerMeterY(SourcePicture.dotsPerMeterY());
    }
    DestinationPicture = dst;
    return true;
}

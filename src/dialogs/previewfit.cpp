/*
 * Computes preview sizes and makes the copies. fitted and toWidth give a size, resampled averages
 * source pixels into it, and sampled takes one source pixel for each target pixel. fittedCopy and
 * toWidthCopy chain a size with resampled. An image that cannot be made comes back null, and
 * callers have to check for that.
 */
#include "dialogs/previewfit.h"

#include "platform/magicksetup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace PreviewFit {

namespace {

int side(int length, double factor)
{
    return std::max(1, static_cast<int>(std::trunc(double(length) * factor)));
}

} // namespace

QSize fitted(QSize picture, QSize canvas)
{
    if (picture.isEmpty())
        return {};
    const double factor = std::min({double(canvas.width()) / double(picture.width()),
                                    double(canvas.height()) / double(picture.height()), 1.0});
    // Neither side is larger than the canvas. Returning the size untouched lets fittedCopy see
    // that no copy is needed.
    if (factor == 1.0)
        return picture;
    return {side(picture.width(), factor), side(picture.height(), factor)};
}

QSize toWidth(QSize picture, int width)
{
    if (picture.isEmpty())
        return {};
    const double factor = double(width) / double(picture.width());
    // Past the library's side limit no preview could be turned or thresholded.
    const auto bounded = [factor](int length) {
        // Limited while still a double, because a product beyond the range of int, such as
        // 10,000,000 x 300, could not be cast.
        return int(std::min(double(MagickSetup::kMaxSide), std::max(1.0, std::trunc(double(length) * factor))));
    };
    return {bounded(picture.width()), bounded(picture.height())};
}

namespace {

// Where the samples of each target pixel lie on one axis: `per` source
// indices for every target index, spread evenly over the source span it covers.
struct SampleAxis {
    int per = 1;
    std::vector<int> index;
};

// Splits each target pixel's span into equal parts and samples their middles. From 10 to 4 pixels
// the span is 2.5, so per is 3: target 0 reads 0, 1, 2 and target 1 reads 2, 3, 4. When enlarging,
// the span is below 1 and a single sample is left.
SampleAxis sampleAxis(int source, int target)
{
    SampleAxis axis;
    const double span = double(source) / double(target);
    axis.per = std::clamp(static_cast<int>(std::ceil(span)), 1, kSamplesPerAxis);
    axis.index.resize(std::size_t(target) * axis.per);
    for (int t = 0; t < target; ++t) {
        for (int k = 0; k < axis.per; ++k) {
            const double at = (t + (k + 0.5) / axis.per) * span;
            // The upper limit keeps a position that rounds up to the source's end inside the
            // picture.
            axis.index[std::size_t(t) * axis.per + k] = std::min(source - 1, static_cast<int>(at));
        }
    }
    return axis;
}

} // namespace

QImage resampled(const QImage& picture, QSize size)
{
    const QImage source =
        picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, QImage::Format_ARGB32);
    // A size with a side of 0 also makes out null, so sampleAxis does not divide by zero.
    if (source.isNull() || out.isNull())
        return {};
    const SampleAxis columns = sampleAxis(source.width(), size.width());
    const SampleAxis rows = sampleAxis(source.height(), size.height());
    const quint32 count = quint32(columns.per * rows.per);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* from[kSamplesPerAxis];
        for (int k = 0; k < rows.per; ++k)
            from[k] = reinterpret_cast<const QRgb*>(source.constScanLine(rows.index[std::size_t(y) * rows.per + k]));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Colours weighted by their alpha, so transparent pixels lend no colour.
            quint32 r = 0, g = 0, b = 0, a = 0;
            const int* at = &columns.index[std::size_t(x) * columns.per];
            for (int k = 0; k < rows.per; ++k) {
                for (int j = 0; j < columns.per; ++j) {
                    const QRgb p = from[k][at[j]];
                    const quint32 alpha = qAlpha(p);
                    // At most 16 samples of 255 x 255 add up to 1,040,400, which fits easily in 32
                    // bits.
                    r += qRed(p) * alpha;
                    g += qGreen(p) * alpha;
                    b += qBlue(p) * alpha;
                    a += alpha;
                }
            }
            if (a == 0) {
                to[x] = 0;
                continue;
            }
            // Half the divisor is added to round to nearest. One opaque red and one fully
            // transparent sample give red (65025 + 127) / 255 = 255 and alpha (255 + 1) / 2 = 128.
            to[x] = qRgba((r + a / 2) / a, (g + a / 2) / a, (b + a / 2) / a, (a + count / 2) / count);
        }
    }
    return out;
}

QImage fittedCopy(const QImage& picture, QSize canvas)
{
    if (picture.isNull())
        return {};
    const QSize size = fitted(picture.size(), canvas);
    if (size == picture.size())
        return picture;
    return resampled(picture, size);
}

QImage sampled(const QImage& picture, QSize size)
{
    // Pixels of 32 bits are copied as whole words and never decoded, so such a picture can keep
    // its format.
    const bool words = picture.depth() == 32;
    const QImage src = words ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, words ? src.format() : QImage::Format_ARGB32);
    if (out.isNull() || src.isNull())
        return {};
    const qint64 w = src.width(), h = src.height();
    const int tw = size.width(), th = size.height();
    // The source column under each target centre, in whole numbers: from 10 to 4 columns it gives
    // 1, 3, 6, 8. As 2x + 1 is less than 2tw, the result stays below w.
    std::vector<int> column(tw);
    for (int x = 0; x < tw; ++x)
        column[x] = static_cast<int>(((2 * qint64(x) + 1) * w) / (2 * qint64(tw)));
    for (int y = 0; y < th; ++y) {
        const int sy = static_cast<int>(((2 * qint64(y) + 1) * h) / (2 * qint64(th)));
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < tw; ++x)
            row[x] = in[column[x]];
    }
    return out;
}

QImage toWidthCopy(const QImage& picture, int width)
{
    if (picture.isNull())
        return {};
    // QImage shows a failed allocation by being null, but the index vectors in sampleAxis throw;
    // both end as a null copy.
    try {
        return resampled(picture, toWidth(picture.size(), width));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace PreviewFit

/*
 * Paints the visible part of a scaled picture by working backwards from the screen. The scaled
 * picture's rectangle is cut to the area, then each remaining device pixel is traced to a picture
 * column and row through two index tables. An unscaled picture on a plain display skips this and
 * is drawn directly. Otherwise the caller's buffer is filled row by row in premultiplied form and
 * drawn once, without blending where its pixels prove opaque.
 */
#include "canvas/viewpainter.h"

#include "canvas/viewmath.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ViewPainter {

namespace {

// For each of count device pixels starting at view position start, the picture
// pixel whose area holds the device pixel's centre.
std::vector<int> sampleIndices(qint64 start, int count, double devicePixelRatio,
                               qint64 targetStart, qint64 targetSize, int pictureSize)
{
    std::vector<int> indices(static_cast<size_t>(count));
    const double scale = static_cast<double>(pictureSize) / static_cast<double>(targetSize);
    for (int i = 0; i < count; ++i) {
        // The half step takes the pixel's centre. At zoom 2 (scale 0.5) with both starts at 0 and
        // ratio 1, pixels 0, 1 and 2 give 0.25, 0.75 and 1.25, so picture pixels 0, 0 and 1.
        const double view = static_cast<double>(start) + (i + 0.5) / devicePixelRatio;
        const double source = std::floor((view - static_cast<double>(targetStart)) * scale);
        // Keeps the index within the picture when the last device pixel's centre lies past the
        // edge, as the rounding up of the pixel counts allows.
        indices[static_cast<size_t>(i)] = std::clamp(static_cast<int>(source), 0, pictureSize - 1);
    }
    return indices;
}

} // namespace

void drawPicture(QPainter& painter, const QImage& picture, double zoom,
                 qint64 offsetX, qint64 offsetY, const QRect& area, QImage& buffer)
{
    if (picture.isNull() || area.isEmpty())
        return;
    const qint64 targetWidth = ViewMath::truncToInt64(picture.width() * zoom);
    const qint64 targetHeight = ViewMath::truncToInt64(picture.height() * zoom);
    // A side can truncate to nothing: 4 pixels at zoom 0.2 make 0.8, so 0. Leaving here also keeps
    // sampleIndices from dividing by 0.
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    const qint64 left = -offsetX;
    const qint64 top = -offsetY;
    const qint64 x0 = std::max<qint64>(area.left(), left);
    const qint64 y0 = std::max<qint64>(area.top(), top);
    // The right and bottom ends are exclusive, hence left plus width rather than QRect::right(),
    // which is one less. The sums are made in qint64 so that large offsets do not overflow int.
    const qint64 x1 = std::min<qint64>(static_cast<qint64>(area.left()) + area.width(), left + targetWidth);
    const qint64 y1 = std::min<qint64>(static_cast<qint64>(area.top()) + area.height(), top + targetHeight);
    if (x0 >= x1 || y0 >= y1)
        return;

    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (targetWidth == picture.width() && targetHeight == picture.height() && ratio == 1.0) {
        // Unscaled: Qt copies just the visible rectangle, converting as it goes.
        painter.drawImage(QPointF(static_cast<double>(x0), static_cast<double>(y0)), picture,
                          QRectF(static_cast<double>(x0 - left), static_cast<double>(y0 - top),
                                 static_cast<double>(x1 - x0), static_cast<double>(y1 - y0)));
        return;
    }
    // Rounded up so that a partly covered device pixel is still filled: 101 view pixels at ratio
    // 1.25 make 126.25, so 127 columns.
    const int columns = static_cast<int>(std::ceil(static_cast<double>(x1 - x0) * ratio));
    const int rows = static_cast<int>(std::ceil(static_cast<double>(y1 - y0) * ratio));
    // A buffer of the right size and format is reused without clearing, since the loop below
    // writes every pixel of every row.
    if (buffer.width() != columns || buffer.height() != rows
        || buffer.format() != QImage::Format_ARGB32_Premultiplied) {
        buffer = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
        if (buffer.isNull())
            return; // no memory for even the visible part: leave the view as it is
    }
    // Set on each paint, as a reused buffer may carry another ratio. It makes drawImage lay the
    // device pixels out at their size in view units.
    buffer.setDevicePixelRatio(ratio);

    const std::vector<int> xs = sampleIndices(x0, columns, ratio, left, targetWidth, picture.width());
    const std::vector<int> ys = sampleIndices(y0, rows, ratio, top, targetHeight, picture.height());
    const QImage::Format format = picture.format();
    const bool direct = format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied
        || format == QImage::Format_RGB32;
    const bool needsPremultiply = format == QImage::Format_ARGB32;
    // At a zoom that keeps the width (1 across, whatever the height) a row is one run.
    const bool oneToOne = targetWidth == picture.width() && ratio == 1.0;
    bool opaque = true;
    for (int j = 0; j < rows; ++j) {
        auto* out = reinterpret_cast<QRgb*>(buffer.scanLine(j));
        const int sy = ys[static_cast<size_t>(j)];
        if (!direct) {
            for (int i = 0; i < columns; ++i)
                out[i] = qPremultiply(picture.pixelColor(xs[static_cast<size_t>(i)], sy).rgba());
            // Alpha is not examined on this path, so the result is blended as if it were
            // translucent.
            opaque = false;
            continue;
        }
        // The copied row is already premultiplied, and its alpha has already counted towards
        // opaque.
        if (j > 0 && ys[static_cast<size_t>(j - 1)] == sy) {
            // Zoomed in: the row above came from the same picture row.
            std::memcpy(out, buffer.constScanLine(j - 1), static_cast<size_t>(columns) * sizeof(QRgb));
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
        // ANDing the pixels together leaves the top byte at 255 only if every alpha in the row is
        // 255.
        QRgb alphas = 0xff000000u;
        if (oneToOne) {
            // The indices rise by one from xs[0], so the whole run can be copied at once.
            std::memcpy(out, in + xs[0], static_cast<size_t>(columns) * sizeof(QRgb));
            for (int i = 0; i < columns; ++i)
                alphas &= out[i];
        } else {
            for (int i = 0; i < columns; ++i) {
                out[i] = in[xs[static_cast<size_t>(i)]];
                alphas &= out[i];
            }
        }
        // An opaque pixel is the same premultiplied or not; only rows with
        // translucent pixels need the conversion.
        if (qAlpha(alphas) != 255) {
            opaque = false;
            if (needsPremultiply) {
                for (int i = 0; i < columns; ++i)
                    out[i] = qPremultiply(out[i]);
            }
        }
    }
    // The painter belongs to the caller, so its mode is put back after the draw. A mode other than
    // SourceOver is used as it stands.
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (opaque && mode == QPainter::CompositionMode_SourceOver)
        painter.setCompositionMode(QPainter::CompositionMode_Source); // a plain copy: nothing to blend
    painter.drawImage(QPointF(static_cast<double>(x0), static_cast<double>(y0)), buffer);
    painter.setCompositionMode(mode);
}

} // namespace ViewPainter

/*
 * Works out what a selected code shows, paints its outline and fits the picture to a canvas.
 * select() chooses the words, with the label from formatLabel(), and says whether an outline goes
 * with them. outlined() paints on a premultiplied copy, so the caller's picture stays as it was,
 * and fittedSize() is plain arithmetic on sizes. Nothing is remembered between calls, so their
 * order is free.
 */
#include "barcode/barcodeselection.h"

#include "kit/kitparallel.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>

namespace BarcodeSelection {
namespace {

const QString kNoCode = QStringLiteral("No code detected");

// Converts the three 32-bit formats by hand, a band of rows per task; other formats take Qt's
// conversion. The result is null when the copy could not be allocated.
QImage premultipliedCopy(const QImage& picture)
{
    const QImage::Format format = picture.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_RGB32)
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const int width = picture.width();
    // Opaque RGB32 pixels and premultiplied ones already have the right value and are copied row
    // by row. ARGB32 needs the arithmetic: half transparent red 0x80ff0000 becomes 0x80800000.
    const bool premultiply = format == QImage::Format_ARGB32;
    // Taken once here: scanLine() on each band's thread would touch the image's shared state.
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    KitParallel::ForBands(picture.height(), KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width),
                          [&](int begin, int end) {
                              for (int y = begin; y < end; ++y) {
                                  const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                                  auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
                                  if (!premultiply) {
                                      std::memcpy(row, in, size_t(width) * sizeof(QRgb));
                                      continue;
                                  }
                                  for (int x = 0; x < width; ++x)
                                      row[x] = qPremultiply(in[x]);
                              }
                          });
    return out;
}

} // namespace

std::optional<QString> formatLabel(int format)
{
    // The whole value is compared, not its bits: 8193 (QR Code and Aztec together) gets no label.
    switch (format) {
    case 0: return kNoCode;
    case 1: return QStringLiteral("AZTEC detected");
    case 2: return QStringLiteral("CODABAR detected");
    case 4: return QStringLiteral("CODE 39 detected");
    case 8: return QStringLiteral("CODE 93 detected");
    case 16: return QStringLiteral("CODE 128 detected");
    case 32: return QStringLiteral("DATABAR detected");
    case 64: return QStringLiteral("DATABAR EXPANDED detected");
    case 128: return QStringLiteral("Data Matrix detected");
    case 256: return QStringLiteral("EAN 8 detected");
    case 512: return QStringLiteral("EAN 13 detected");
    case 1024: return QStringLiteral("Interleaved 2 of 5 detected");
    case 2048: return QStringLiteral("Maxicode detected");
    case 4096: return QStringLiteral("PDF 417 detected");
    case 8192: return QStringLiteral("QR Code detected");
    case 16384: return QStringLiteral("UPC A detected");
    case 32768: return QStringLiteral("UPC E detected");
    case 65536: return QStringLiteral("Micro QRCode detected");
    default: return std::nullopt;
    }
}

std::optional<Selection> select(const QList<DecodedCode>& codes, int row, const QString& label)
{
    // A row past the end, or any row of an empty list, counts as no selection too, which keeps
    // at() in range.
    if (row < 0 || row >= codes.size())
        return std::nullopt;
    const DecodedCode& code = codes.at(row);
    Selection shown;
    if (!code.valid) {
        shown.label = kNoCode;
        shown.text = code.errorText;
        return shown;
    }
    shown.outline = true;
    shown.text = code.format == 0 ? code.errorText : code.text;
    // Format 0 has an entry of its own, so the window's old label stays only for values the table
    // lacks.
    shown.label = formatLabel(code.format).value_or(label);
    return shown;
}

QImage outlined(const QImage& picture, const DecodedCode& code)
{
    if (code.outline.size() < 2)
        return picture;
    // The copy is made premultiplied, which paints faster, on all cores through
    // the kit's own threads: Qt's conversion would fill the thread pool that the
    // GUI thread's painting waits for.
    QImage out = premultipliedCopy(picture);
    if (out.isNull())
        return out;
    QPainterPath path(QPointF(code.outline.first()));
    for (qsizetype i = 1; i < code.outline.size(); ++i)
        path.lineTo(QPointF(code.outline.at(i)));
    // Two points give a line drawn there and back.
    path.closeSubpath();
    QPainter painter(&out);
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return out;
}

QSize fittedSize(QSize picture, QSize canvas)
{
    if (picture.isEmpty())
        return {};
    // The tighter side decides, capped at 1: 200 x 100 on 579 x 568 has ratios 2.895 and 5.68 and
    // stays as it is.
    const double s = std::min(std::min(double(canvas.width()) / picture.width(),
                                       double(canvas.height()) / picture.height()),
                              1.0);
    if (s == 1.0)
        return picture;
    const int width = int(picture.width() * s);
    const int height = int(picture.height() * s);
    // 3000 x 2 on 300 x 300 scales by 0.1, which truncates the height to 0. A canvas without width
    // or height ends here too.
    if (width < 1 || height < 1)
        return {};
    return {width, height};
}

} // namespace BarcodeSelection

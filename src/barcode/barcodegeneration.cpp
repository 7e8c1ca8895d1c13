/*
 * Turns the generator's inputs into a barcode picture or a message, and scales pictures for a
 * viewer. The generate function looks up the symbology, has the writer encode the data, lets
 * failureMessage judge the result and only then turns the picture. Scaling is separate: fitted
 * draws at the size fitSize computes, so the generated picture keeps its own size.
 */
#include "barcode/barcodegeneration.h"

#include "barcode/barcodewriter.h"
#include "barcode/symbologies.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <zint.h>

namespace BarcodeGeneration {

QString failureMessage(int code, bool hasPicture, const QString& errorText)
{
    static const char* const kCodeLines[] = {
        "Error: Too Long",        "Error: Invalid Data", "Error: Invalid Check", "Error: Invalid Option",
        "Error: Encoding Problem", "Error: File Access",  "Error: Memory",
    };
    if (code >= ZINT_ERROR && code <= ZINT_ERROR_MEMORY) {
        // The table follows zint's numbering from ZINT_ERROR, so its order and length must match
        // the range tested above; code 6 less 5 picks entry 1, "Error: Invalid Data".
        const QString line = QString::fromLatin1(kCodeLines[code - ZINT_ERROR]);
        return errorText.isEmpty() ? line : line + QLatin1Char('\n') + errorText;
    }
    if (code > ZINT_ERROR_MEMORY)
        return errorText.isEmpty() ? QStringLiteral("Error %1").arg(code) : errorText;
    if (hasPicture)
        return QString();
    // A "success" without a picture is no barcode either.
    const QString line = QStringLiteral("Error: Encoding Problem");
    return errorText.isEmpty() ? line : line + QLatin1Char('\n') + errorText;
}

QImage rotated90(const QImage& picture)
{
    return picture.transformed(QTransform().rotate(90));
}

QSize fitSize(QSize viewer, QSize picture)
{
    if (viewer.width() <= 0 || viewer.height() <= 0 || picture.width() <= 0 || picture.height() <= 0)
        return QSize();
    const double scale = std::min(double(viewer.width()) / double(picture.width()),
                                  double(viewer.height()) / double(picture.height()));
    const QSize size(int(double(picture.width()) * scale), int(double(picture.height()) * scale));
    // Truncation can remove a thin side: 1000 x 5 in 100 x 100 scales by 0.1 to 100 x 0, which
    // gives the empty size.
    return size.width() >= 1 && size.height() >= 1 ? size : QSize();
}

QImage fitted(const QImage& picture, QSize viewer)
{
    const QSize size = fitSize(viewer, picture.size());
    if (size.isEmpty())
        return QImage();
    QImage shown(size, QImage::Format_ARGB32);
    // Transparent parts of the picture show this white, since drawing blends over it.
    shown.fill(Qt::white);
    QPainter painter(&shown);
    // Reduced, smoothing keeps thin bars visible; enlarged, the modules stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, size.width() < picture.width());
    painter.drawImage(QRect(QPoint(0, 0), size), picture, picture.rect());
    return shown;
}

Outcome generate(bool showText, qint64 index, const QString& data, bool rotate90, bool whiteSpace)
{
    const std::optional<int> number = Symbologies::numberForIndex(index);
    if (!number)
        return {QImage(), kBadSymbology};
    BarcodeWriter::Options options;
    options.symbology = *number;
    options.showText = showText;
    options.whiteSpace = whiteSpace;
    BarcodeWriter::Result written = BarcodeWriter::write(options, data);
    // zint's verdict first: a failed encode has nothing to turn.
    const QString message = failureMessage(written.code, !written.picture.isNull(), written.errorText);
    // An empty message guarantees a picture, because failureMessage returns text whenever there is
    // none, so the turn below never gets a null image.
    if (!message.isEmpty())
        return {QImage(), message};
    return {rotate90 ? rotated90(written.picture) : written.picture, QString()};
}

} // namespace BarcodeGeneration

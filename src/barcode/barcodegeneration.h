#pragma once
#include <QImage>
#include <QSize>
#include <QString>

// What the generator window makes of its five inputs, without a window:
// the barcode at zint's own size (turned when asked) or the message to show.
namespace BarcodeGeneration {

inline const QString kBadSymbology = QStringLiteral("Error in sybology type");

struct Outcome {
    QImage picture;  // the barcode; null when message is set
    QString message; // empty on success
};

// index is the chosen row + 1 (1 to 96); anything else gives kBadSymbology
// and no zint call.
Outcome generate(bool showText, qint64 index, const QString& data, bool rotate90, bool whiteSpace);

// The message for zint's verdict: empty for a picture with a code below 5
// (warnings stay silent); for 5 to 11 the code's own line and zint's errtxt
// under it ("Error: Invalid Data\nError 284: ..."); above 11 the errtxt alone.
QString failureMessage(int code, bool hasPicture, const QString& errorText);

// The picture turned a quarter clockwise, as GraphicsMagick's rotate(90) turns it.
QImage rotated90(const QImage& picture);

// The size a picture takes in a viewer: scaled by the smaller of the two
// ratios (enlarged or reduced), each side truncated. 300 x 100 in 600 x 187
// is 561 x 187; 50 x 41 is 228 x 186. Empty when a side comes out below 1,
// e.g. for a viewer without height.
QSize fitSize(QSize viewer, QSize picture);

// The picture drawn into fitSize(viewer, picture); null when that is empty.
QImage fitted(const QImage& picture, QSize viewer);

} // namespace BarcodeGeneration

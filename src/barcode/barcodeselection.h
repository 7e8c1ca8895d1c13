#pragma once
#include "barcode/decodedcode.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// What the Read Barcodes window shows for a selected code, and how it fits
// its picture: plain values, no window.
namespace BarcodeSelection {

// The label of one format bit: 8192 gives "QR Code detected", 0 "No code
// detected"; nothing for any other value (3, a negative one).
std::optional<QString> formatLabel(int format);

struct Selection {
    QString text;  // the decoded text or the error text
    QString label; // the symbology label
    bool outline = false; // whether the code's outline is drawn on the picture
};

// What the window shows once row `row` of codes is selected, while its label
// reads `label`. A valid code shows its text and its format's label, except
// format 0, which shows the error text and "No code detected" but keeps the
// outline; a format outside the table keeps `label`. An invalid code shows its
// error text and "No code detected", without an outline. Nothing when no row
// is selected (row below 0): the window then changes nothing.
std::optional<Selection> select(const QList<DecodedCode>& codes, int row, const QString& label);

// picture with code's outline drawn on a copy (premultiplied): red, 3 pixels
// wide, closed from the last point back to the first. Fewer than two points
// draw nothing and give picture itself.
QImage outlined(const QImage& picture, const DecodedCode& code);

// The size at which a picture is painted on a canvas: shrunk to fit, keeping
// its proportions, never enlarged; each side truncated (1000 x 500 on
// 579 x 568 gives 579 x 289). An empty size when a side would fall below one
// pixel: the canvas then shows nothing.
QSize fittedSize(QSize picture, QSize canvas);

} // namespace BarcodeSelection

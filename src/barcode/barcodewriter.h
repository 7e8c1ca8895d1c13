#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The one crossing into zint: options and data in, an ARGB32 picture or
// zint's own verdict out. No widgets; every call has its own zint symbol.
namespace BarcodeWriter {

struct Options {
    int symbology = 0;       // a zint BARCODE_* number
    bool showText = true;    // the human-readable text under the symbol
    bool whiteSpace = false; // 10 modules of white space on every side
};

struct Result {
    QImage picture;    // Format_ARGB32; null when zint made no picture
    int code = 0;      // zint's return: 0, warnings 1 to 4, errors 5 and up
    QString errorText; // zint's errtxt ("Error 284: ..."), empty when it said nothing

    // A picture and no error: warnings (1 to 4) still make a barcode.
    bool succeeded() const { return !picture.isNull() && code < 5; }
};

// Encodes data as UTF-8 of its full length (NULs included): zint converts it
// to the symbology's character set and refuses what it cannot hold, e.g.
// "€" in Code 128 ("Error 204: Invalid character in data ..."). Text beyond
// ASCII is marked as UTF-8 (ECI 26) where the symbology has ECI, and goes as
// UTF-8 bytes into Code 128 and Micro QR, so that a reader gets it back as
// typed; plain ASCII makes the same symbol as without the marking.
Result write(const Options& options, const QString& data);
Result writeUtf8(const Options& options, const QByteArray& utf8);

// zint's bitmap (RGB triplets, width x height) as an opaque ARGB32 picture,
// in one pass; null when the sizes are not positive or memory runs out.
QImage fromRgbTriplets(const unsigned char* rgb, int width, int height);

} // namespace BarcodeWriter

#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

// Barcode pictures made with zint, for reading back.
namespace CodePictures {

struct Symbol {
    int symbology = 58; // zint's number: 58 QR Code
    QByteArray data;
    int scale = 2;
    // ECI (26: UTF-8) for data that is not Latin-1; 0 for none.
    int eci = 0;
};

// The symbol black on white, opaque (Format_ARGB32), with zint's quiet zones.
QImage symbol(const Symbol& s);
// code in the middle of a white picture of size.
QImage centred(const QImage& code, QSize size);
// QR "Hello QR", Code 128 "CODE128-TEST", EAN-13 "5901234123457" and
// PDF417 "PDF417 sample" on one 2400 x 1200 picture, in that reading order.
QImage fourCodes();
// QR "Hello QR", DataBar Stacked "0361234567890" (read "03612345678904")
// and PDF417 "PDF417 sample" side by side on 1800 x 600: the library aborts
// on the DataBar in both of its multi-code reads.
QImage threeCodes();

} // namespace CodePictures

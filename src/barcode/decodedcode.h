#pragma once
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>

// One code the reader found, in the program's own terms: what the reader
// window lists and selects, free of the barcode library's types.
struct DecodedCode {
    bool valid = false;
    // The decoded text, exactly as decoded (NULs and control characters kept).
    QString text;
    // The library's error text; empty for a code read without error.
    QString errorText;
    // One bit of the library's format set (8192 QR Code); 0 for none.
    int format = 0;
    // The corners in picture pixels, in the library's order.
    QList<QPoint> outline;

    bool operator==(const DecodedCode&) const = default;
};

Q_DECLARE_METATYPE(DecodedCode)

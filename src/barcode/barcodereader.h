#pragma once
#include "barcode/decodedcode.h"
#include "barcode/readerprotocol.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// Finds every barcode in a picture. The library runs in the reader program,
// a child process, because it can abort on ordinary pictures; a child that
// dies is a failed read, never a lost program.
//
//     const BarcodeReader::Reading r = BarcodeReader::read(picture);
//     if (r.read) for (const DecodedCode& code : r.codes) ...
namespace BarcodeReader {

struct Reading {
    // False when every pass died: codes is then empty.
    bool read = false;
    // One per code, in the library's order; empty for a picture without codes.
    QList<DecodedCode> codes;
    // The pass that answered; AllCodes unless an earlier one died.
    ReaderProtocol::Pass pass = ReaderProtocol::Pass::AllCodes;
};

// The picture laid on white and turned grey, full size, one byte a pixel
// (Format_Grayscale8): a transparent pixel reads as white, not black, so a
// code on a transparent background stays. Grey values are the library's own
// (306 R + 601 G + 117 B) / 1024.
QImage greyOnWhite(const QImage& picture);

// The reader program: the one beside this program, unless a test swapped it.
QString readerProgram();
// Tests swap the reader program here; an empty path restores the real one.
void setReaderProgram(const QString& path);

// Reads every code of picture (never shrunk): with the library's defaults;
// when that dies, again without its downscaled search; when that dies too,
// with its single-code read. program: the reader to start (tests swap it).
Reading read(const QImage& picture, const QString& program = readerProgram());

// One pass over a picture made by greyOnWhite; nothing when the reader did
// not start, died or gave no whole answer.
std::optional<QList<DecodedCode>> readPass(const QImage& grey, ReaderProtocol::Pass pass, const QString& program);

} // namespace BarcodeReader

#pragma once
#include "barcode/decodedcode.h"
#include "barcode/readerprotocol.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// Finds every barcode in a picture. The library runs in the reader program,
// a child process, because it can abort on ordinary pictures; a child that
// dies is a failed read, never a lost program. One reader serves every read
// of the program's life: started at the first, started again after a death,
// ended with the program. Reads may come from any thread, one at a time.
//
//     const BarcodeReader::Reading r = BarcodeReader::read(picture);
//     if (r.read) for (const DecodedCode& code : r.codes) ...
namespace BarcodeReader {

struct Reading {
    // False when every pass died: codes is then empty.
    bool read = false;
    // One per code, in the library's order (group by group when the formats
    // were read apart); empty for a picture without codes.
    QList<DecodedCode> codes;
    // The furthest of the three kinds of read that answered.
    ReaderProtocol::Pass pass = ReaderProtocol::Pass::AllCodes;
    // Some format could be read only one code at a time, or not at all: the
    // picture may hold codes that are not in codes.
    bool mayHoldMore = false;
    // How many passes the reader program made (or died in).
    int passes = 0;
};

// The picture laid on white and turned grey, full size, one byte a pixel
// (Format_Grayscale8): a transparent pixel reads as white, not black, so a
// code on a transparent background stays. Grey values are the library's own
// (306 R + 601 G + 117 B) / 1024.
QImage greyOnWhite(const QImage& picture);
// The same written into grey: picture.height() rows of stride bytes.
void greyOnWhite(const QImage& picture, uchar* grey, qsizetype stride);

// The reader program: the one beside this program, unless a test swapped it.
QString readerProgram();
// Tests swap the reader program here; an empty path restores the real one.
void setReaderProgram(const QString& path);

// The sets of formats that are read apart once a read of every format has
// died: one per reader of the library, so that no code can be read in two
// of them (a UPC-A code reads as EAN-13 too).
extern const QList<uint32_t> kFormatGroups;

// Ends the reader program now, if one runs; the next read starts one. Tests
// use it to hand the reader a changed environment.
void endReader();
// The reader program's process id; 0 when none runs. Waits for a read that
// is under way.
qint64 readerProcessId();

// Reads every code of picture (never shrunk): with the library's defaults;
// when that dies, again without its downscaled search. When that dies too,
// each group of formats is read alone in the same two ways, so a format that
// kills the library loses only its own codes; a group that dies in both gets
// the single-code read, which finds one code at most. program: the reader to
// start (tests swap it); a reader of another program is ended first.
Reading read(const QImage& picture, const QString& program = readerProgram());

// One pass over a picture made by greyOnWhite; nothing when the reader did
// not start, died or gave no whole answer. formats: 0 for every format.
std::optional<QList<DecodedCode>> readPass(const QImage& grey, ReaderProtocol::Pass pass, const QString& program,
                                           uint32_t formats = 0);

} // namespace BarcodeReader

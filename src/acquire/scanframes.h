#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Turns the frames a scanner delivers into one picture. No scanner library
// and no widgets: the frame layouts come in as plain numbers.
namespace ScanFrames {

enum class Format { Gray, Rgb, Red, Green, Blue, Unknown };

// One frame's layout as the scanner announces it after starting the frame.
struct Params {
    Format format = Format::Unknown;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1: unknown, read to the end of the data
    int depth = 8;  // bits per sample: 1, 8 or 16
};

// "The scan could not be used: " + reason.
QString unusableMessage(const QString& reason);

// Empty when a frame of this layout can be read; else the reason it cannot
// (unknown format or depth, no pixels per line, rows shorter than the pixels
// they announce, a side above 32767 or more pixels than a picture may hold).
// Checked before any memory is taken for the frame.
std::optional<QString> check(const Params& params);

// The most bytes a frame may bring: all its rows when their number is known,
// else as many rows as a picture may hold (so a hand scanner that never stops
// is cut off instead of filling the memory).
qint64 byteLimit(const Params& params);

// Collects the frames of one scan: a GRAY or RGB frame alone, or RED, GREEN
// and BLUE frames of one size in any order. Throws UserError with
// unusableMessage(...) for data it cannot use.
class Assembler {
public:
    // data: the frame's bytes as read, bytesPerLine per row. With a known
    // number of lines the data must hold them all; with -1 it must end on a
    // whole row.
    void addFrame(const Params& params, const QByteArray& data);
    // True once the frames make a whole picture.
    bool complete() const;
    // The picture in Format_RGB32 (opaque). Throws when frames are missing.
    QImage result() const;

private:
    QImage m_picture;
    int m_channels = 0; // bit mask of the colour frames seen: 1 red, 2 green, 4 blue
    bool m_single = false;
};

} // namespace ScanFrames

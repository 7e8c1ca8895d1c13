#pragma once
#include <QRgb>
#include <QtGlobal>

class UInt8Range;

// The geometry and rules of the levels dialog's histogram control, without a
// widget. Positions are the control's own pixels; every row hangs from the
// control's height h. Level i is drawn at x = i + 10.
namespace HistogramModel {

// The four movable range ends; None: no end taken.
enum Part { None = 0, InputMinimum = 1, InputMaximum = 2, OutputMinimum = 3, OutputMaximum = 4 };

// The end under a press at (x, y): rows h - 72 to h - 60 (input) and h - 24
// to h - 12 (output), and for an end at value v the columns v + 6 to v + 14,
// all bounds included. Where the two ends' columns overlap, the Minimum wins.
// None outside, and for a row whose range is absent.
Part partAt(int x, int y, int h, const UInt8Range* input, const UInt8Range* output);

// The value of a dragged end: its value at the press moved by dx, one level
// per pixel, stopped at 0 and 255 and at the range's other end (a Minimum
// never passes the Maximum, nor the other way round).
int draggedValue(Part part, int startValue, int dx, const UInt8Range& range);

// The input range for the input parts, else the output range.
bool isInput(Part part);
// The value of that end of the range.
int valueOf(Part part, const UInt8Range& range);

// The ramps' colour at a level for a channel (0 combined, 1 red, 2 green,
// else blue): grey for 0, else the level in that channel only.
QRgb rampColour(int type, int level);
// The bars' colour: black for 0, else the pure channel colour.
QRgb barColour(int type);

// The top of the bar of a level counting count pixels, where the fullest
// level counts maximum: (h - 75) - (count / maximum x (h - 112) + 2). A full
// bar reaches y = 35 at any height.
double barTop(qint64 count, qint64 maximum, int h);

} // namespace HistogramModel

/*
 * One fixed table pairs each dialog text with an engine mode, and both lookups read it, so a row
 * number is a position there, not a mode.
 */
#include "ocr/pagesegmentation.h"

namespace PageSegmentationModes {

const QList<Row>& rows()
{
    // The order here sets the row numbers: with 3 and 9 left out, row 3 is mode 4 and row 8 is
    // mode 10.
    static const QList<Row> table = {
        {"Orientation and script detection (OSD) only.", 0},
        {"Automatic page segmentation with OSD.", 1},
        {"Automatic page segmentation, but no OSD.", 2},
        {"Assume a single column of text of variable sizes.", 4},
        {"Assume a single uniform block of vertically aligned text.", 5},
        {"Assume a single uniform block of text.", 6},
        {"Treat the image as a single text line.", 7},
        {"Treat the image as a single word.", 8},
        {"Treat the image as a single character.", 10},
        {"Find as much text as possible in no particular order.", 11},
        {"Sparse text with OSD.", 12},
        {"Treat the image as a single text line, bypassing Tesseract's built-in line recognition.", 13},
    };
    return table;
}

int modeForRow(int row)
{
    const QList<Row>& table = rows();
    return row >= 0 && row < table.size() ? table.at(row).mode : -1;
}

// Modes are compared in 64 bits, so an oversized value matches no row instead of being cut down to
// a valid one.
int rowForMode(qint64 mode)
{
    const QList<Row>& table = rows();
    for (int row = 0; row < table.size(); ++row) {
        if (table.at(row).mode == mode)
            return row;
    }
    return -1;
}

} // namespace PageSegmentationModes

#pragma once
#include <QtGlobal>
#include <array>
#include <optional>

// The generator's 96 symbologies: the rows of its choice box, in order, each
// with the zint number it encodes with. "EAN", "EAN13" and "EAN8" (rows 31,
// 33 and 35) share BARCODE_EANX, which tells EAN-8 from EAN-13 by the length
// of the data; every other number stands once.
namespace Symbologies {

struct Row {
    const char* text; // plain ASCII, shown as it stands
    int zint;         // a zint BARCODE_* number
};

inline constexpr int kCount = 96;
// "Interleaved 2 of 5", chosen when the generator opens.
inline constexpr int kDefaultRow = 50;

const std::array<Row, kCount>& rows();

// The zint number for a symbology index counted from 1 (row + 1); nothing
// outside 1 to 96, as when no row is chosen (index 0).
std::optional<int> numberForIndex(qint64 index);

} // namespace Symbologies

#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// How the matrix dialog's fields become the filter's numbers, and its four
// example kernels. No widgets.
namespace MatrixTransfer {

// The text's leading number, read as the framework's Val reads it: the C
// locale, never failing. Leading blanks are skipped; then an optional sign,
// digits, an optional "." with digits and an optional exponent. Empty text,
// a lone "-" or text without a leading number give 0; "12ab" gives 12,
// "0.084" 0.084; a number beyond the double range gives +-infinity.
double Val(QStringView text);

// A Double cut toward zero into a 64-bit integer, saturated at the range's
// ends (a 300-digit number gives the largest integer); NaN gives 0.
qint64 truncated(double value);

// The weight of a grid cell: 256 (left out of the pass) for a cell that is
// empty after trimming, else its number cut toward zero.
qint64 cellWeight(const QString& text);

// The value empty grid cells get; weights of 255 or more take no part.
inline constexpr qint64 kEmptyCell = 256;

// The example kernels of the popup, by row: 0 "Sharpen", 1 "Contour",
// 2 "Smooth", 3 "Relief".
struct Example {
    QStringList cells; // 25 texts, row by row from the top left; "" is empty
    QString displacement;
    QString scale;
};
// The example of a row; any other row (-1, 4 and beyond) gives an empty grid,
// displacement "0" and scale "1".
Example example(qint64 row);

} // namespace MatrixTransfer

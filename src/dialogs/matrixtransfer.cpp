/*
 * Turns the text of matrix fields into numbers and supplies the example kernels as text. Val cuts
 * out the leading number with leadingNumber and converts just that piece, truncated brings a
 * double into the 64-bit range, and cellWeight joins the two for a grid cell. No text is refused:
 * what does not parse counts as 0, and only a blank cell gives kEmptyCell.
 */
#include "dialogs/matrixtransfer.h"

#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace MatrixTransfer {

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts, which strtod_l
// does not read.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The longest leading part of text that forms a number, from `from` on.
QByteArray leadingNumber(QStringView text, qsizetype from)
{
    qsizetype i = from;
    auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    // Counts the digits on both sides of the point, so ".5" is a number while "." and "-" are not.
    qsizetype mantissa = digits();
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        const qsizetype point = i++;
        const qsizetype fraction = digits();
        if (fraction == 0)
            i = point; // "5." reads as 5
        mantissa += fraction;
    }
    if (mantissa == 0)
        return {};
    // The end moves past the exponent only when it has digits: "3e" and "3e+" both read as 3.
    qsizetype end = i;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            ++i;
        if (digits() > 0)
            end = i;
    }
    return text.mid(from, end - from).toLatin1();
}

} // namespace

double Val(QStringView text)
{
    qsizetype from = 0;
    while (from < text.size() && (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t')))
        ++from;
    // Cutting the number out first keeps strtod_l from reading its other forms: "inf" and "nan"
    // give 0, and "0x10" stops after its first 0.
    const QByteArray number = leadingNumber(text, from);
    if (number.isEmpty())
        return 0.0;
    // The C locale whatever the user's: "." is the decimal point.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(number.constData(), nullptr, c);
}

qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double, while the largest qint64, 2^63 - 1, is not. Casting a double
    // outside the range is undefined, so both ends are caught before the cast.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (value >= kTwoTo63)
        return std::numeric_limits<qint64>::max();
    if (value <= -kTwoTo63)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

qint64 cellWeight(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? kEmptyCell : truncated(Val(trimmed));
}

Example example(qint64 row)
{
    const QString e;
    Example result{QStringList(25, e), QStringLiteral("0"), QStringLiteral("1")};
    // Writes only the listed cells and leaves the others empty. The index is row x 5 + column,
    // counted from 0, so 12 is the centre.
    auto put = [&](std::initializer_list<std::pair<int, const char*>> cells) {
        for (const auto& [index, text] : cells)
            result.cells[index] = QString::fromLatin1(text);
    };
    switch (row) {
    case 0: // Sharpen
        put({{7, "-1"}, {11, "-1"}, {12, "5"}, {13, "-1"}, {17, "-1"}});
        break;
    case 1: // Contour: not mirror-symmetric, cell 9 is -1
        result.cells = QStringList{
            QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3"), QStringLiteral("-2"), QStringLiteral("-1"),
            QStringLiteral("-2"), QStringLiteral("2"),  QStringLiteral("5"),  QStringLiteral("2"),  QStringLiteral("-1"),
            QStringLiteral("-3"), QStringLiteral("5"),  QStringLiteral("5"),  QStringLiteral("5"),  QStringLiteral("-3"),
            QStringLiteral("-2"), QStringLiteral("2"),  QStringLiteral("5"),  QStringLiteral("2"),  QStringLiteral("-2"),
            QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3"), QStringLiteral("-2"), QStringLiteral("-1")};
        break;
    case 2: // Smooth
        // The centre is "0" and not empty: cellWeight gives 0 for it, but kEmptyCell for a blank
        // cell.
        put({{6, "1"}, {7, "2"}, {8, "1"}, {11, "2"}, {12, "0"}, {13, "2"}, {16, "1"}, {17, "2"}, {18, "1"}});
        // The weights add up to 12, and 12 x 0.084 = 1.008, so the scaled sum stays close to 1.
        result.scale = QStringLiteral("0.084");
        break;
    case 3: // Relief
        put({{6, "-5"}, {8, "1"}, {11, "-3"}, {12, "1"}, {13, "3"}, {16, "-1"}, {18, "5"}});
        result.displacement = QStringLiteral("900");
        result.scale = QStringLiteral("0.1");
        break;
    default:
        break;
    }
    return result;
}

} // namespace MatrixTransfer

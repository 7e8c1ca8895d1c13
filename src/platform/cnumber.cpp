/*
 * Turns numbers into text and back in the C locale, so the user's regional settings do not change
 * the result. The strict parsers give the whole trimmed text to Qt, while leadingValue and
 * toInteger scan character by character and stop at the first one that does not fit.
 */
#include "platform/cnumber.h"

#include <QLocale>

#include <limits>

namespace cnum {

QString text(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString text(qint64 value)
{
    return QString::number(value);
}

double toDouble(const QString& text, bool* ok)
{
    return QLocale::c().toDouble(text.trimmed(), ok);
}

qint64 toInt(const QString& text, bool* ok)
{
    return QLocale::c().toLongLong(text.trimmed(), ok);
}

double leadingValue(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    auto digit = [&](int at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point, as in "-" or ".", ends here.
    if (digits == 0)
        return 0.0;
    // An exponent counts only with at least one digit after it.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // Looks ahead with j, so that "2e+" leaves i at the "e" and gives 2.
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    QString number = text.mid(start, i - start);
    if (number.endsWith(u'.'))
        number.chop(1);
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

qint64 toInteger(const QString& text)
{
    // Blanks are not skipped here, unlike in leadingValue: " 5" gives 0.
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // Gathered on the negative side, which reaches one further than the positive.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, as overflow would be undefined. At -922337203685477580 a next
        // digit 8 still fits and gives exactly kMin; a 9 does not and ends the loop at kMin.
        if (value < (kMin + digit) / 10) {
            value = kMin;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // kMin has no positive counterpart, so negating it would overflow.
    return value == kMin ? std::numeric_limits<qint64>::max() : -value;
}

} // namespace cnum

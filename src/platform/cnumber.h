#pragma once
#include <QString>

// Numbers shown to the user and typed by the user, always in the C locale:
// "." as decimal point, no grouping, and doubles in their shortest exact form.
namespace cnum {

QString text(double value);
QString text(qint64 value);
inline QString text(int value) { return text(static_cast<qint64>(value)); }

// Parse a whole text; ok is false on anything but a complete number.
double toDouble(const QString& text, bool* ok = nullptr);
qint64 toInt(const QString& text, bool* ok = nullptr);

// The number at the start of a text, as the old framework's Val read it:
// leading blanks skipped, then an optional sign, digits with an optional
// fraction and exponent; whatever follows is ignored. 0 when no number
// starts the text. "12.7x" gives 12.7, "-5" gives -5, "1e3" gives 1000,
// "abc" and "" give 0.
double leadingValue(const QString& text);

// The lenient reading that typed fields rely on: an optional sign, then the
// leading digits; whatever follows is ignored, no digits read as 0, and a
// number beyond the 64-bit range gives the nearest end. Never fails, and the
// text(qint64) of any integer reads back as that integer.
// "-5" gives -5, "007" 7, "12px" 12, "abc" 0, "" 0, "+-3" 0.
qint64 toInteger(const QString& text);

} // namespace cnum

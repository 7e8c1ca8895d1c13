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

} // namespace cnum

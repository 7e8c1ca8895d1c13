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

} // namespace cnum

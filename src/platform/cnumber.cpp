#include "platform/cnumber.h"

#include <QLocale>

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

} // namespace cnum

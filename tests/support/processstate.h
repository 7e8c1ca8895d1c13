#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// Killed, a process stays a zombie until its parent reaps it: dead either way.
inline bool processDead(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && (line.at(end + 2) == 'Z' || line.at(end + 2) == 'X');
}

/*
 * Keeps one folder in a function-local static; the other functions go through path(), so any of
 * them may be the first to create it, or throw.
 */
#include "platform/tempfolder.h"

#include "platform/errors.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace TempFolder {

QString path()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelvin-ocr-XXXXXX"));
    if (!dir.isValid())
        throw UserError(QStringLiteral("Cannot create a temporary folder: ") + dir.errorString());
    return dir.path();
}

QString filePath(const QString& name)
{
    return QDir(path()).filePath(name);
}

void holdToolkitSettings()
{
    // QSettings objects that already exist keep their old location.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, path());
}

} // namespace TempFolder

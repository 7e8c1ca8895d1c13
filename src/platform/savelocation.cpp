/*
 * Builds the path a save dialog starts from, falling back from the name's own folder to documents,
 * then home.
 */
#include "platform/savelocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SaveLocation {

QString folder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString suggestedPath(const QString& name)
{
    const QFileInfo given(name);
    if (given.isAbsolute() && given.absoluteDir().exists())
        return given.absoluteFilePath();
    // A relative folder is dropped too: "sub/a.txt" keeps only "a.txt".
    return QDir(folder()).filePath(given.fileName());
}

} // namespace SaveLocation

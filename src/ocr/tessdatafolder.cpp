/*
 * Lists the possible data folders, picks the first that exists, and keeps that choice for the
 * process.
 */
#include "ocr/tessdatafolder.h"

#include <QDir>
#include <QFileInfo>

namespace TessdataFolder {

QStringList candidates(const QString& workingDirectory, const QString& prefix)
{
    QStringList places;
    // QDir reads an empty path as the current directory, so empty inputs are skipped.
    if (!workingDirectory.isEmpty())
        places << QDir(workingDirectory).absoluteFilePath(QStringLiteral("Tesseract-OCR/tessdata"));
    if (!prefix.isEmpty())
        places << QDir(prefix).absolutePath();
    places << kSystemFolder;
    return places;
}

QString resolve(const QString& workingDirectory, const QString& prefix)
{
    const QStringList places = candidates(workingDirectory, prefix);
    for (const QString& place : places) {
        // Only the folder's existence is tested, not whether it holds language data.
        if (QFileInfo(place).isDir())
            return place;
    }
    return kSystemFolder;
}

QString path()
{
    static const QString folder = resolve(QDir::currentPath(), qEnvironmentVariable("TESSDATA_PREFIX"));
    return folder;
}

} // namespace TessdataFolder

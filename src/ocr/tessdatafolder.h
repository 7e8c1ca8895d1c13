#pragma once
#include <QString>
#include <QStringList>

// Where the OCR engine's language data lives: "Tesseract-OCR/tessdata" under
// the working directory, then $TESSDATA_PREFIX, then the system's folder.
namespace TessdataFolder {

inline const QString kSystemFolder = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");

// The places to look, in order; an empty prefix is left out.
QStringList candidates(const QString& workingDirectory, const QString& prefix);

// The first candidate that is a folder; the system folder when none is.
QString resolve(const QString& workingDirectory, const QString& prefix);

// The folder of this process, resolved on first use from the working
// directory and $TESSDATA_PREFIX, and kept from then on.
QString path();

} // namespace TessdataFolder

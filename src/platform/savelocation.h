#pragma once
#include <QString>

// What a save dialog suggests. The documents location Qt names need not
// exist, and a dialog handed a missing folder offers its name ("Documents")
// as the file to write.
namespace SaveLocation {

// The user's documents folder when it exists, else the home folder.
QString folder();

// A file name inside a folder that exists: an absolute name keeps its folder
// when that folder exists; a bare name, or one whose folder is gone, goes
// into folder(). "OCR-Text.txt" gives "/home/u/Documents/OCR-Text.txt",
// or "/home/u/OCR-Text.txt" when there is no Documents folder.
QString suggestedPath(const QString& name);

} // namespace SaveLocation

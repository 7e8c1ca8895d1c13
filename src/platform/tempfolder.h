#pragma once
#include <QString>

// The program's private temporary folder (mode 0700), made on first use and
// removed when the process ends. Fixed-name temporary files live here, never
// in a shared folder.
namespace TempFolder {

QString path();
QString filePath(const QString& name);

// Qt's own dialogs keep their state (last folder, history, custom colours)
// in the user's settings. The program stores nothing between runs, so that
// state is kept here and goes with the folder.
void holdToolkitSettings();

} // namespace TempFolder

#pragma once
// The program's own folder: where the template store qhd.dll and temp.css live.
// It is the executables' folder when they run from a build tree (bin/ beside CMakeCache.txt) and
// it is writable; else, and always for an installed program, the folder named after the
// application title in the user's data folder: the same for the window and the batch command.
// Tests and the batch command's --data-dir set it explicitly.
#include <QString>

namespace platform {

QString dataFolder();
void setDataFolder(const QString& folder);  // empty: back to the default
QString dataFilePath(const QString& fileName);

}  // namespace platform

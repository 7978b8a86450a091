#pragma once
// The program's own folder: where the template store qhd.dll and temp.css live.
// It is the executable's folder when that is writable, else the user's application data
// folder. Tests and the batch command set it explicitly.
#include <QString>

namespace platform {

QString dataFolder();
void setDataFolder(const QString& folder);  // empty: back to the default
QString dataFilePath(const QString& fileName);

}  // namespace platform

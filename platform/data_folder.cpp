#include "platform/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

QString& explicitFolder()
{
    static QString folder;
    return folder;
}

QString defaultFolder()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    if (!exeFolder.isEmpty() && QFileInfo(exeFolder).isWritable())
        return exeFolder;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    return appData;
}

}  // namespace

QString dataFolder()
{
    if (!explicitFolder().isEmpty())
        return explicitFolder();
    static const QString folder = defaultFolder();
    return folder;
}

void setDataFolder(const QString& folder)
{
    explicitFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString dataFilePath(const QString& fileName)
{
    return dataFolder() + QLatin1Char('/') + fileName;
}

}  // namespace platform

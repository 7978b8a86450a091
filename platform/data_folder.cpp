#include "platform/data_folder.h"

#include "platform/application.h"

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

// Both programs take the same folder by the same rule: the folder they were built into, when
// they run from there and it is writable; else (an installed program, which never writes
// beside itself, not even as root) the user's data folder under the application title. (Not
// Qt's per-application folder, which is named after each executable and so differs between
// them.)
QString defaultFolder()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    const QString buildFolder = QFileInfo(QStringLiteral(QH_BUILD_PROGRAM_DIR)).canonicalFilePath();
    if (!exeFolder.isEmpty() && QFileInfo(exeFolder).canonicalFilePath() == buildFolder
        && QFileInfo(exeFolder).isWritable())
        return exeFolder;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QLatin1Char('/') + 应用程序标题;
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

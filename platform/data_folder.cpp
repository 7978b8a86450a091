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

// An installed program: its prefix holds the package's desktop entry (the rule by which the
// window writes no menu entry of its own either).
bool runsInstalled(const QString& exeFolder)
{
    return QFileInfo(exeFolder + QStringLiteral("/../share/applications/" QH_APP_ID ".desktop")).isFile();
}

// Both programs take the same folder by the same rule: the folder they are in when it is
// writable and they are not installed; else (an installed program never writes beside itself,
// not even as root into /usr/bin) the user's data folder under the application title. (Not
// Qt's per-application folder, which is named after each executable and so differs between
// them.)
QString defaultFolder()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    if (!exeFolder.isEmpty() && QFileInfo(exeFolder).isWritable() && !runsInstalled(exeFolder))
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

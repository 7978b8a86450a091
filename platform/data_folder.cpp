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

// A build tree is a folder CMake configured: the programs are built into its bin/, beside its
// CMakeCache.txt. An installation (bin/ under a prefix such as /usr) has none.
bool runsFromBuildTree(const QString& exeFolder)
{
    const QDir folder(exeFolder);
    return folder.dirName() == QLatin1String("bin") && QFileInfo(folder.filePath(QStringLiteral("../CMakeCache.txt"))).isFile();
}

// Both programs take the same folder by the same rule: the folder they are built into when they
// run from a build tree and it is writable; else, and always for an installed program (even one
// run by a user who may write into its folder, such as root), the user's data folder under the
// application title. (Not Qt's per-application folder, which is named after each executable
// and so differs between them.)
QString defaultFolder()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    if (!exeFolder.isEmpty() && runsFromBuildTree(exeFolder) && QFileInfo(exeFolder).isWritable())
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

/*
 * Sets up what commands share: the web module with its entry points, the wait from the
 * environment, and the data folder with the store's path. Failures are told to the user here, so a
 * caller only has to stop. 数据库路径 is assigned in 设置数据文件夹, which therefore has to run before the
 * store is opened.
 */
#include "cli/start_up.h"

#include "cli/usage.h"

#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "store/module_database.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace cli {

std::optional<网页模块> 载入网页模块(const QString& 不能做的事)
{
    // Resolves links, so a start through a symbolic link still searches beside the real binary.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QString::fromLatin1(k网页模块);
    const QString installed = folder + u'/' + QStringLiteral(QH_WEB_MODULE_FROM_BIN) + u'/' + name;
    QString why;
    for (const QString& path : {folder + u'/' + name, installed}) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary module(path);  // stays loaded for the rest of the run
        网页模块 found;
        found.创建 = reinterpret_cast<创建应用程序函数>(module.resolve(k创建应用程序符号));
        found.载入 = reinterpret_cast<载入网页函数>(module.resolve(k载入网页符号));
        found.检查 = reinterpret_cast<检查覆盖函数>(module.resolve(k检查覆盖符号));
        // A module lacking one of the three symbols is passed over for the next path; why stays
        // empty when neither file exists.
        if (found.创建 != nullptr && found.载入 != nullptr && found.检查 != nullptr)
            return found;
        why = module.errorString();
    }
    报告(QStringLiteral("无法加载网页组件 %1，不能%2。%3").arg(name, 不能做的事, why));
    return std::nullopt;
}

qint64 网页等待毫秒()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("QH_WEB_WAIT_MS").toLongLong(&ok);
    return ok && ms >= 0 ? ms : -1;
}

bool 设置数据文件夹(const QString& folder, bool 创建)
{
    if (!folder.isEmpty()) {
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir()) {
            platform::showMessage(nullptr, QStringLiteral("数据文件夹不是一个文件夹：") + folder);
            return false;
        }
        // Without 创建 a missing folder is accepted and left missing.
        if (!info.exists() && 创建 && !QDir().mkpath(folder)) {
            platform::showMessage(nullptr, QStringLiteral("无法创建数据文件夹：") + folder);
            return false;
        }
        platform::setDataFolder(folder);
    }
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    return true;
}

}  // namespace cli

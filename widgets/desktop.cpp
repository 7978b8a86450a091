/*
 * Sends requests to open links and start programs through one replaceable object, with a Qt-backed
 * one as the fallback; the path lookups ask Qt directly, so a replacement does not change them.
 */
#include "widgets/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {
namespace {

class RealDesktop final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override
    {
        return url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
    }

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        // True means only that the process was started; nothing here waits for it or learns its
        // exit code.
        return !program.isEmpty() && QProcess::startDetached(program, arguments);
    }
};

RealDesktop& realDesktop()
{
    static RealDesktop instance;
    return instance;
}

// Returned by reference, so that setDesktopServices() writes the same pointer desktop() reads;
// null stands for the real services.
DesktopServices*& installed()
{
    static DesktopServices* replacement = nullptr;
    return replacement;
}

}  // namespace

DesktopServices& desktop()
{
    DesktopServices* replacement = installed();
    return replacement ? *replacement : realDesktop();
}

void setDesktopServices(DesktopServices* replacement)
{
    installed() = replacement;
}

bool openUrl(const QUrl& url)
{
    return desktop().openUrl(url);
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    return desktop().startProgram(program, arguments);
}

QString findProgramOnPath(const QStringList& names)
{
    // The order is a preference: a later name is looked up only when those before it gave nothing.
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString userApplicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString runningProgramPath()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

}  // namespace platform

#pragma once
// The desktop's services: opening an address or a mail link with the user's handler, starting
// a program, finding one on PATH, the user's applications folder (menu entries), the
// running program's own path. Tests replace the handler and the starter with their own.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Hands the link to the desktop's handler; false when none took it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts the program detached, in its own normal window; false when it could not start.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};

// The services in use. Never null.
DesktopServices& desktop();
// Installs other services (not owned); nullptr puts the real ones back.
void setDesktopServices(DesktopServices* replacement);

// Short forms of the services in use.
bool openUrl(const QUrl& url);
bool startProgram(const QString& program, const QStringList& arguments = {});

// The full path of the first name that PATH holds as an executable file; empty when none.
QString findProgramOnPath(const QStringList& names);

// Where the user's menu entries live (QStandardPaths::ApplicationsLocation); may be empty.
QString userApplicationsFolder();

// The running program's full path.
QString runningProgramPath();


}  // namespace platform

#pragma once
// The desktop for tests: while it lives, every address opened and program started is recorded
// instead, and answered with accept.
#include "widgets/desktop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class FakeDesktop final : public platform::DesktopServices {
public:
    FakeDesktop() { platform::setDesktopServices(this); }
    ~FakeDesktop() override { platform::setDesktopServices(nullptr); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    QList<QUrl> opened;
    QStringList started;
    bool accept = true;

    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return accept;
    }
    bool startProgram(const QString& program, const QStringList&) override
    {
        started << program;
        return accept;
    }
};

#pragma once
// The lock-down shared by every page of the program that loads a web page: the hidden loader
// page today, and any page that shows a web page with its scripts running. A locked page lives
// in an off-the-record profile that keeps nothing and downloads nothing; remote content never
// reads a local file; the page opens no window, shows no dialog or file chooser, grants no
// permission, refuses bad certificates and never asks for a login.
#include <QObject>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>
#include <memory>

class QWebEngineProfile;
class QWebEngineSettings;

namespace web {

// The settings of a locked page (applied to its profile and to each page): no windows opened by
// scripts, no clipboard, no plugins or PDF viewer, no full screen or screen capture, no icons,
// no error pages, no hyperlink auditing, no local file read by a script, no insecure content.
// Scripts themselves stay on: pages behave as in a browser.
void lockDown(QWebEngineSettings* settings);

// The profile's guard: a file: request is let through only when the page it belongs to is
// itself a local file and nothing remote started it.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// An off-the-record profile (memory cache, no persistent cookies, no spell check) with the
// local-file guard, every download cancelled and the lock-down settings. The pages of the
// profile must be destroyed before it.
class LockedProfile {
public:
    LockedProfile();
    ~LockedProfile();
    LockedProfile(const LockedProfile&) = delete;
    LockedProfile& operator=(const LockedProfile&) = delete;

    QWebEngineProfile* profile() const { return profile_.get(); }

private:
    // Destroyed in reverse order: the profile before its guard.
    std::unique_ptr<LocalFileGuard> guard_;
    std::unique_ptr<QWebEngineProfile> profile_;
};

// A page of a locked profile (which must outlive it), with the lock-down settings. It opens no
// window, shows no dialog, file chooser or login prompt, grants no permission, full screen,
// file-system access or protocol handler, chooses no client certificate and refuses bad
// certificates; a remote page may not lead it to a local file. A view that shows it lists no
// window of its own to screen readers.
class LockedPage : public QWebEnginePage {
public:
    explicit LockedPage(const LockedProfile& profile, QObject* parent = nullptr);

    // Console lines that start with marker go to handler, without the marker; the page's other
    // console lines are dropped. A random marker keeps the page's own scripts from faking one.
    void setConsoleHandler(const QString& marker, std::function<void(const QString&)> handler);

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override
    {
        return {};
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QString consoleMarker_;
    std::function<void(const QString&)> consoleHandler_;
};

// A marker no page can guess: prefix, a random number and ":".
QString randomMarker(const QString& prefix);

}  // namespace web

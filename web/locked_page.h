#pragma once
// The lock-down shared by every page of the program that loads a web page: the hidden loader
// page, the pages of a coverage check, and any page that shows a web page with its scripts
// running. A locked page lives in an off-the-record profile that keeps nothing and downloads
// nothing; remote content never reads a local file; the page opens no window, shows no dialog
// or file chooser, grants no permission, refuses bad certificates and never asks for a login.
// A page that runs a web page in full (its scripts and its own stylesheets) may also cap its
// renderer's memory.
#include <QObject>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>
#include <memory>

class QTimer;
class QWebEngineLoadingInfo;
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

    // The renderer's memory cap, for a page whose scripts and layout run in full: while bytes
    // is above 0 (it is 0, no cap, unless set), the resident memory of the page's renderer
    // process is looked at every 100 ms. Past the cap the page stops loading and shows an
    // empty page, and exceeded runs, once for each page loaded since the last time it ran.
    void setRendererMemoryLimit(qint64 bytes, std::function<void()> exceeded);
    qint64 rendererMemoryLimit() const { return memoryLimit_; }
    // What the page's renderer process holds in resident memory now, or -1 when that is not
    // known (no renderer yet, or no such figure on this system).
    qint64 rendererMemory() const;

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
    void watchRendererMemory();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QString consoleMarker_;
    std::function<void(const QString&)> consoleHandler_;
    qint64 memoryLimit_ = 0;
    std::function<void()> memoryExceeded_;
    QTimer* memoryWatch_ = nullptr;  // a child of the page, made when a cap is first set
    bool memoryArmed_ = true;        // the cap has not been passed since the last page began
};

// A marker no page can guess: prefix, a random number and ":".
QString randomMarker(const QString& prefix);

}  // namespace web

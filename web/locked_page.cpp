/*
 * Sets up the profile and the page in which web content is loaded, and answers what that content
 * asks of the browser. LockedProfile applies settings, cache and cookie policy, request
 * interceptor and download handler for its pages; LockedPage applies the settings again to itself
 * and connects handlers to the engine's request signals. Two services are added to a page on
 * demand: marked console lines are passed to a handler, and a timer compares the renderer's
 * resident memory with a cap.
 */
#include "web/locked_page.h"

#include "web/offscreen_windows.h"

#include <QAuthenticator>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include <algorithm>

namespace web {

namespace {

constexpr auto kMemoryWatchInterval = std::chrono::milliseconds(100);

// The resident memory of a process, or -1 (on a system without /proc, too).
qint64 residentBytes(qint64 pid)
{
    // A page without a renderer process reports pid 0.
    if (pid <= 0)
        return -1;
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // statm counts in memory pages, taken here as 4096 bytes each, and its second field is the
    // resident set: "5000 1200 300" gives 1200 * 4096 = 4915200 bytes.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

// An empty address counts as blank too, as a page has none before its first load.
bool isBlank(const QUrl& url)
{
    return url.isEmpty() || url.toString().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

// Whatever is not listed counts as network, so data: and blob: do as well. An empty scheme does
// not: a request that no page started has no initiator.
bool isNetworkScheme(const QString& scheme)
{
    return scheme != QLatin1String("file") && scheme != QLatin1String("qrc")
           && scheme != QLatin1String("about") && !scheme.isEmpty();
}

}  // namespace

void lockDown(QWebEngineSettings* s)
{
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Not even a local page's script may read other local files (its linked sheets are read
    // by the program).
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    // This attribute and the next restrict by being true: WebRTC keeps to public interfaces, and
    // media waits for a user gesture.
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.requestUrl().scheme() != QLatin1String("file"))
        return;
    const bool fromLocalPage = info.firstPartyUrl().isLocalFile();
    const bool startedRemotely = isNetworkScheme(info.initiator().scheme());
    if (!fromLocalPage || startedRemotely)
        info.block(true);
}

LockedProfile::LockedProfile()
    : guard_(std::make_unique<LocalFileGuard>()),
      profile_(std::make_unique<QWebEngineProfile>())  // no storage name: off the record
{
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    // The profile does not take ownership of the interceptor; guard_ keeps it alive.
    profile_->setUrlRequestInterceptor(guard_.get());
    QObject::connect(profile_.get(), &QWebEngineProfile::downloadRequested, profile_.get(),
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    lockDown(profile_->settings());
}

LockedProfile::~LockedProfile() = default;

LockedPage::LockedPage(const LockedProfile& profile, QObject* parent)
    : QWebEnginePage(profile.profile(), parent)
{
    // A page has settings of its own, which take precedence over the profile's.
    lockDown(settings());
    keepOffscreenWindowsFromScreenReaders(this);
    QObject::connect(this, &QWebEnginePage::featurePermissionRequested, this,
                     [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                         setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                     });
    QObject::connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    QObject::connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QObject::connect(this, &QWebEnginePage::fullScreenRequested, this,
                     [](QWebEngineFullScreenRequest request) { request.reject(); });
    QObject::connect(this, &QWebEnginePage::selectClientCertificate, this,
                     [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // Leaving the authenticator untouched cancels the request: no login prompt.
    QObject::connect(this, &QWebEnginePage::authenticationRequired, this,
                     [](const QUrl&, QAuthenticator*) {});
    QObject::connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                     [](const QUrl&, QAuthenticator*, const QString&) {});
    QObject::connect(this, &QWebEnginePage::certificateError, this,
                     [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    // No page is offered for the request here, and createWindow() returns null, so no window comes
    // of it.
    QObject::connect(this, &QWebEnginePage::newWindowRequested, this,
                     [](QWebEngineNewWindowRequest&) {});
}

void LockedPage::setConsoleHandler(const QString& marker, std::function<void(const QString&)> handler)
{
    consoleMarker_ = marker;
    consoleHandler_ = std::move(handler);
}

void LockedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                          int, const QString&)
{
    // Every string starts with an empty one, so without the isEmpty() test an unset marker would
    // let all console lines through. With marker "m-1:", the line "m-1:ready" reaches the handler
    // as "ready".
    if (consoleHandler_ && !consoleMarker_.isEmpty() && message.startsWith(consoleMarker_))
        consoleHandler_(message.mid(consoleMarker_.size()));
}

void LockedPage::setRendererMemoryLimit(qint64 bytes, std::function<void()> exceeded)
{
    memoryLimit_ = std::max<qint64>(0, bytes);
    memoryExceeded_ = std::move(exceeded);
    // Setting a cap arms the watch again, even if the previous cap was already passed on the
    // current page.
    memoryArmed_ = true;
    // The timer and its connections are made once; a later call only changes the limit and the
    // callback, so no tick is handled twice.
    if (!memoryWatch_) {
        memoryWatch_ = new QTimer(this);  // owned by the page
        memoryWatch_->setInterval(kMemoryWatchInterval);
        QObject::connect(memoryWatch_, &QTimer::timeout, this, [this] { watchRendererMemory(); });
        QObject::connect(this, &QWebEnginePage::loadingChanged, this,
                         [this](const QWebEngineLoadingInfo& info) { onLoadingChanged(info); });
    }
    if (memoryLimit_ > 0)
        memoryWatch_->start();
    else
        memoryWatch_->stop();
}

qint64 LockedPage::rendererMemory() const
{
    return residentBytes(renderProcessPid());
}

// Re-arms the watch that watchRendererMemory() disarms. Were the blank page counted as a new one,
// showing it would re-arm the watch while the old memory may still be held, and the callback could
// run again.
void LockedPage::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // A new page (not the empty one the cap itself shows) is watched afresh.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && !isBlank(info.url()))
        memoryArmed_ = true;
}

void LockedPage::watchRendererMemory()
{
    // An unknown size is -1, which is below any cap, so a page without a renderer is left alone.
    if (!memoryArmed_ || memoryLimit_ <= 0 || rendererMemory() <= memoryLimit_)
        return;
    // Disarmed first, because the renderer may stay above the cap for several ticks while the
    // blank page loads; those ticks then return early.
    memoryArmed_ = false;
    triggerAction(QWebEnginePage::Stop);
    setUrl(QUrl(QStringLiteral("about:blank")));
    if (memoryExceeded_)
        memoryExceeded_();
}

bool LockedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // A remote page may not lead the browser to a local file.
    if (url.isLocalFile() && type != NavigationTypeTyped && !this->url().isLocalFile()
        && this->url().scheme() != QLatin1String("about") && !this->url().isEmpty())
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QString randomMarker(const QString& prefix)
{
    // The number is padded to 16 hexadecimal digits, so markers with the same prefix have the same
    // length: prefix "p" and the number 255 give "p-00000000000000ff:".
    return QStringLiteral("%1-%2:").arg(prefix).arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                    QLatin1Char('0'));
}

}  // namespace web

// The hidden loader browser: web pages load in a locked-down page of an off-the-record
// profile; "about:blank" and local files never start the browser engine.
#include "platform/html_engine.h"
#include "platform/html_engine_p.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QAuthenticator>

#include <vector>

namespace html {

namespace {

// Loads a page in a hidden browser engine and turns its style sheets into entries of a Document.
// navigate() starts a load, the page's signals record errors and lead to documentComplete, and
// snapshotDocument() then lists the sheets by script, fetches the linked ones and calls back. The
// page and the network manager are made on first use. A generation number, raised by navigate()
// and refresh(), shows a running snapshot that its document was replaced, while pageActive decides
// whether the page's signals still count. Results arrive through the event loop, so the thread
// must run one.
constexpr auto kDefaultSheetFetchTimeout = std::chrono::milliseconds(10'000);
constexpr qint64 kDefaultSheetSizeLimit = qint64(32) * 1024 * 1024;
// Redirects followed for one sheet; a longer chain ends as TooManyRedirectsError, which
// fetchFinished reports as a possible loop.
constexpr int kMaxRedirects = 10;
constexpr int kParallelFetches = 6;
// The listing script answers at once; this only guards against a renderer that hangs.
constexpr auto kListingTimeout = std::chrono::milliseconds(15'000);

// Letter case and spaces around the address don't count, so " About:Blank " is blank too; an empty
// string is not.
bool isBlank(const QString& url)
{
    return url.trimmed().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

// Names the schemes that are not remote and takes the others as remote, so an unfamiliar scheme
// gets the stricter treatment. An empty scheme, as in a request without an initiator, is not
// remote. The case-sensitive comparison suits QUrl, which keeps schemes in lower case.
bool isNetworkScheme(const QString& scheme)
{
    return scheme != QLatin1String("file") && scheme != QLatin1String("qrc")
           && scheme != QLatin1String("about") && !scheme.isEmpty();
}

// Remote content never reads local files: a file: request is let through only when the page
// it belongs to is itself a local file and nothing remote started it.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.requestUrl().scheme() != QLatin1String("file"))
            return;
        // Both tests are needed: the first-party address alone would let a remote frame inside a
        // local page ask for files, and the initiator alone would pass a request that names none.
        const bool fromLocalPage = info.firstPartyUrl().isLocalFile();
        const bool startedRemotely = isNetworkScheme(info.initiator().scheme());
        if (!fromLocalPage || startedRemotely)
            info.block(true);
    }
};

// The hidden page: no windows, no dialogs, no file choosers, quiet console.
class HiddenPage : public QWebEnginePage {
public:
    // The marker must be the same text that frameScriptSource() is given, or frame reports go
    // unrecognised.
    HiddenPage(QWebEngineProfile* profile, QString frameMarker)
        : QWebEnginePage(profile, nullptr), frameMarker_(std::move(frameMarker))
    {
    }
    std::function<void(const QString&)> onFrameComplete;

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
    // The console doubles as the channel for frame reports: the marker is cut off and the rest,
    // the frame's address, goes to the handler. Other messages are dropped.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
        if (message.startsWith(frameMarker_) && onFrameComplete)
            onFrameComplete(message.mid(frameMarker_.size()));
    }
    // A file address gets past the check in three cases: the program asked for it with load(),
    // which counts as typed; the current page is local itself; or there is only an about: page or
    // none yet. A link from a web page to a local file is refused.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // A remote page may not lead the browser to a local file.
        if (url.isLocalFile() && type != NavigationTypeTyped && !this->url().isLocalFile()
            && this->url().scheme() != QLatin1String("about") && !this->url().isEmpty())
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    QString frameMarker_;
};

// Lists the page's own sheets in document order, in an isolated world: every <style>, and
// every <link rel="stylesheet"> with an address, whether its sheet loaded or not (a sheet
// that failed or is still loading is missing from document.styleSheets but is listed here),
// then whatever else document.styleSheets holds (such as xml-stylesheet instructions).
// The listing is JSON: { url, sheets: [{ kind: "style", text } | { kind: "link", href, url }] }.
const char kListingScript[] = R"JS(
(function () {
  var out = [], seen = [];
  var serialised = function (sheet) {
    try {
      var rules = sheet.cssRules, parts = [];
      for (var j = 0; j < rules.length; ++j) parts.push(rules[j].cssText);
      return parts.join('\n');
    } catch (e) { return ''; }
  };
  // An address that is itself a stylesheet shows as text: that text is the one sheet.
  if (document.contentType === 'text/css')
    return JSON.stringify({ url: document.URL,
                            sheets: [{ kind: 'link', href: document.URL, url: document.URL }] });
  var nodes = document.querySelectorAll('style, link');
  for (var i = 0; i < nodes.length; ++i) {
    var node = nodes[i];
    if (node.localName === 'style') {
      var text = node.textContent || '';
      // A sheet filled by a script through the object model has no text of its own.
      if (!/\S/.test(text) && node.sheet) text = serialised(node.sheet);
      out.push({ kind: 'style', text: text });
      seen.push(node);
    } else if (node.localName === 'link' && node.relList && node.relList.contains('stylesheet')
               && node.hasAttribute('href') && node.getAttribute('href') !== '') {
      out.push({ kind: 'link', href: node.getAttribute('href'), url: node.href || '' });
      seen.push(node);
    }
  }
  var sheets = document.styleSheets;
  for (var k = 0; k < sheets.length; ++k) {
    var sheet = sheets[k];
    if (sheet.ownerNode && seen.indexOf(sheet.ownerNode) >= 0) continue;
    if (sheet.href) out.push({ kind: 'link', href: sheet.href, url: sheet.href });
    else out.push({ kind: 'style', text: serialised(sheet) });
  }
  return JSON.stringify({ url: document.URL, sheets: out });
})()
)JS";

// Reports each frame's completion through a console line only this program can recognise.
QString frameScriptSource(const QString& marker)
{
    // The marker has to become a quoted script string. JSON gives it inside an array, as in
    // ["abc"], and cutting the first and last characters leaves "abc" with its quotes and escapes.
    // The top frame returns at once, since onLoadFinished reports it. A subframe that has already
    // loaded reports immediately, because its load event won't come again.
    return QStringLiteral(R"JS(
(function () {
  if (window === window.top) return;
  var report = function () { console.log(%1 + document.URL); };
  if (document.readyState === 'complete') report();
  else window.addEventListener('load', report);
})();
)JS")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{marker}).toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1));
}

// Finds the charset parameter of a Content-Type value: text/css; charset="UTF-8" gives UTF-8. The
// parameter's name matches in any letter case, while the value keeps its own. Without a charset
// the result is empty.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            // The 8 skips "charset=". A value of a single character is left as it is, since it
            // can't hold a pair of quotes.
            QByteArray value = p.mid(8).trimmed();
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// Keeps four significant digits: 33554432 bytes read as 32 MB and 1536 as 1.5 KB. Anything below 1
// MB is given in KB, so 100 bytes show as 0.09766 KB.
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 4));
    return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / 1024.0, 'g', 4));
}

// Why a fetch failed, in Chinese where the reason is a common one.
QString failureReason(const QNetworkReply* reply)
{
    // Without an HTTP answer the attribute is invalid and toInt() gives 0, so the switch decides.
    // The status goes first because a 404, say, also sets an error on the reply, and the number
    // tells the user more.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("服务器返回 HTTP %1").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("安全连接失败（证书无效）");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("不支持的地址类型");
    default: return reply->errorString();
    }
}

// One snapshot in progress: the listed sheets, filled as their fetches end.
struct Snapshot {
    // The browser's generation when the snapshot began; finish() compares it before touching the
    // document.
    quint64 generation = 0;
    QString pageUrl;
    // Sized once in onListing and not resized later, so the index a fetch carries keeps pointing
    // at its own sheet, and document order holds whatever order the fetches end in.
    std::vector<StyleSheet> sheets;
    std::vector<QString> sheetErrors;  // one per sheet, empty when it was read
    QStringList errors;                // about the page as a whole
    int pending = 0;  // fetches not yet ended, queued ones included
    std::vector<std::pair<std::size_t, QUrl>> queue;  // fetches not yet started
    std::size_t nextFetch = 0;
    int inFlight = 0;  // network fetches under way
    // Set once; a listing that comes late or a second finish() then does nothing.
    bool finished = false;
    std::function<void()> done;
};

}  // namespace

struct Browser::Impl {
    // Used to emit signals and as the context of the connections, which therefore end with the
    // browser.
    Browser* q = nullptr;
    bool silent = false;
    bool busy = false;
    bool pageActive = false;  // the page holds the current (non-blank) document
    quint64 generation = 0;   // bumped by every navigation
    Document document;
    std::chrono::milliseconds fetchTimeout = kDefaultSheetFetchTimeout;
    qint64 sizeLimit = kDefaultSheetSizeLimit;
    QString frameMarker;

    // Destroyed in reverse order: the page before its profile, the profile before its guard.
    std::unique_ptr<LocalFileGuard> guard;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<HiddenPage> page;
    std::unique_ptr<QNetworkAccessManager> network;

    HiddenPage* ensurePage();
    QNetworkAccessManager* ensureNetwork();
    void lockDown(QWebEngineSettings* settings);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onLoadFinished(bool ok);
    void onListing(const std::shared_ptr<Snapshot>& snapshot, const QVariant& result);
    // Reads a local sheet or refuses the address at once (false), or starts its fetch (true).
    bool fetchSheet(const std::shared_ptr<Snapshot>& snapshot, std::size_t index, const QUrl& url);
    void fetchFinished(const std::shared_ptr<Snapshot>& snapshot, std::size_t index,
                       QNetworkReply* reply);
    void startFetches(const std::shared_ptr<Snapshot>& snapshot);
    void networkFetchDone(const std::shared_ptr<Snapshot>& snapshot);
    void finish(const std::shared_ptr<Snapshot>& snapshot);
};

// Applied to the profile's settings and then to the page's own. navigate() later turns
// LocalContentCanAccessFileUrls back on for the page alone, and only while the address is a local
// file.
void Browser::Impl::lockDown(QWebEngineSettings* s)
{
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

// Builds the profile, the page and its handlers once. Later calls return the same page, so
// settings and connections carry over from one navigation to the next.
HiddenPage* Browser::Impl::ensurePage()
{
    if (page)
        return page.get();
    guard = std::make_unique<LocalFileGuard>();
    profile = std::make_unique<QWebEngineProfile>();  // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    // The profile does not own the guard, so the guard has to be made first and destroyed last.
    profile->setUrlRequestInterceptor(guard.get());
    QObject::connect(profile.get(), &QWebEngineProfile::downloadRequested, q,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    lockDown(profile->settings());

    page = std::make_unique<HiddenPage>(profile.get(), frameMarker);
    lockDown(page->settings());
    // A frame of a page that was left may still report; without the pageActive test its address
    // would be announced while the document is blank.
    page->onFrameComplete = [this](const QString& url) {
        if (pageActive)
            Q_EMIT q->documentComplete(false, url);
    };

    QWebEngineScript frameScript;
    frameScript.setName(QStringLiteral("qinghe-frame-complete"));
    // This world shares the page's DOM but not its script variables, so a page that replaces
    // console.log in its own world doesn't get to see the marker.
    frameScript.setWorldId(QWebEngineScript::ApplicationWorld);
    frameScript.setInjectionPoint(QWebEngineScript::DocumentReady);
    // Only subframes report, so without this setting the script would run in the top frame alone
    // and say nothing.
    frameScript.setRunsOnSubFrames(true);
    frameScript.setSourceCode(frameScriptSource(frameMarker));
    page->scripts().insert(frameScript);

    // The page is also the sender of the permission signal, so this plain pointer is valid
    // whenever the handler runs.
    HiddenPage* p = page.get();
    QObject::connect(p, &QWebEnginePage::featurePermissionRequested, q,
                     [p](const QUrl& origin, QWebEnginePage::Feature feature) {
                         p->setFeaturePermission(origin, feature,
                                                 QWebEnginePage::PermissionDeniedByUser);
                     });
    QObject::connect(p, &QWebEnginePage::fileSystemAccessRequested, q,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    QObject::connect(p, &QWebEnginePage::registerProtocolHandlerRequested, q,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QObject::connect(p, &QWebEnginePage::fullScreenRequested, q,
                     [](QWebEngineFullScreenRequest request) { request.reject(); });
    QObject::connect(p, &QWebEnginePage::selectClientCertificate, q,
                     [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // Leaving the authenticator untouched cancels the request: no login prompt.
    QObject::connect(p, &QWebEnginePage::authenticationRequired, q,
                     [](const QUrl&, QAuthenticator*) {});
    QObject::connect(p, &QWebEnginePage::proxyAuthenticationRequired, q,
                     [](const QUrl&, QAuthenticator*, const QString&) {});
    QObject::connect(p, &QWebEnginePage::certificateError, q,
                     [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    QObject::connect(p, &QWebEnginePage::newWindowRequested, q,
                     [](QWebEngineNewWindowRequest&) {});
    QObject::connect(p, &QWebEnginePage::loadingChanged, q,
                     [this](const QWebEngineLoadingInfo& info) { onLoadingChanged(info); });
    QObject::connect(p, &QWebEnginePage::loadFinished, q, [this](bool ok) { onLoadFinished(ok); });
    return p;
}

// The manager has its own cookie jar, so cookies the page received in the engine are not sent with
// the sheet requests.
QNetworkAccessManager* Browser::Impl::ensureNetwork()
{
    if (!network) {
        network = std::make_unique<QNetworkAccessManager>();
        network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return network.get();
}

void Browser::Impl::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (!pageActive)
        return;
    // An HTTP error can come together with a failed status. Testing the HTTP code first records a
    // 404 once, with its number, and not as a general failure.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
        && info.errorCode() >= 400) {
        document.addError(QStringLiteral("网页返回错误 HTTP %1：%2")
                              .arg(info.errorCode())
                              .arg(info.url().toString()));
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        // The engine's description may carry markup meant for its own error page.
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        // Tags go before simplified() runs, so the gaps they leave collapse too. A description
        // made of tags alone ends up empty, and the error code stands in for it.
        QString reason = info.errorString();
        reason.remove(tags);
        reason = reason.simplified();
        if (reason.isEmpty())
            reason = QStringLiteral("错误代码 %1").arg(info.errorCode());
        // Both texts go into one arg() call, so a %20 in the address can't be taken for a
        // placeholder.
        document.addError(QStringLiteral("无法打开网页：%1（%2）").arg(info.url().toString(), reason));
    }
}

void Browser::Impl::onLoadFinished(bool ok)
{
    // The empty page that stopped an earlier navigation may finish after a new one began.
    if (!pageActive || (isBlank(page->url().toString()) && !isBlank(document.url())))
        return;
    Q_UNUSED(ok);  // failures were recorded by onLoadingChanged
    // Cleared before the signal, so a slot that asks busy() gets the finished state and one that
    // navigates again keeps the true it sets.
    busy = false;
    Q_EMIT q->documentComplete(true, page->url().toString());
}

Browser::Browser(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    // The random 64-bit number becomes 16 hex digits padded with zeros; 255 would read
    // 00000000000000ff. Each browser draws its own, so a page can't know the marker beforehand and
    // imitate a frame report.
    d->frameMarker = QStringLiteral("qinghe-frame-complete-%1:")
                         .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

Browser::~Browser()
{
    // Replies and the page go first; their signals must not reach a half-destroyed browser.
    d->network.reset();
    d->page.reset();
    d->profile.reset();
    d->guard.reset();
}

void Browser::setSilent(bool silent) { d->silent = silent; }
bool Browser::silent() const { return d->silent; }
bool Browser::busy() const { return d->busy; }
Document* Browser::document() { return &d->document; }

// Read when a fetch starts, so a change during a snapshot sets the timer only of fetches still
// queued.
void Browser::setSheetFetchTimeout(std::chrono::milliseconds timeout) { d->fetchTimeout = timeout; }
void Browser::setSheetSizeLimit(qint64 bytes) { d->sizeLimit = bytes; }

void Browser::navigate(const QString& url)
{
    // A blank navigation counts as well and makes earlier snapshots stale. The local copy lets the
    // timer below tell whether it still belongs to the latest navigation.
    const quint64 generation = ++d->generation;
    if (isBlank(url)) {
        d->document.reset(QStringLiteral("about:blank"));
        d->busy = false;
        if (d->page && d->pageActive) {  // stop the old page; its events are no longer ours
            // Cleared before Stop, so that signals set off by the stop itself are already ignored.
            d->pageActive = false;
            d->page->triggerAction(QWebEnginePage::Stop);
            d->page->setUrl(QUrl(QStringLiteral("about:blank")));
        }
        // The empty document is complete at once, reported on the event loop unless another
        // navigation came first.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == d->generation)
                Q_EMIT documentComplete(true, QStringLiteral("about:blank"));
        });
        return;
    }
    // Accepts what a user would type: a host name without a scheme gets one, and an absolute path
    // becomes a file address.
    const QUrl address = QUrl::fromUserInput(url.trimmed());
    d->document.reset(url.trimmed());
    HiddenPage* page = d->ensurePage();
    // Only a local page may read local files (its own linked sheets).
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                                   address.isLocalFile());
    // Set before load(), because onLoadingChanged and onLoadFinished drop signals while this is
    // false.
    d->pageActive = true;
    d->busy = true;
    page->load(address);
}

void Browser::refresh()
{
    // A blank document has nothing to reload, so the call returns without a documentComplete
    // signal.
    if (!d->page || !d->pageActive)
        return;
    // The address stays the same but its sheets may not, so a snapshot under way becomes stale
    // here too.
    ++d->generation;
    d->document.reset(d->document.url());
    d->busy = true;
    d->page->triggerAction(QWebEnginePage::Reload);
}

// Works in stages: the script lists the sheets, onListing queues the linked ones, startFetches
// reads them, and finish() writes the document and schedules done. done also runs when a later
// navigation made the snapshot stale, although the document is then left untouched. The stages
// share the snapshot by shared pointer, which keeps it alive until the last callback is gone.
void Browser::snapshotDocument(std::function<void()> done)
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->generation = d->generation;
    snapshot->done = std::move(done);
    if (!d->page || !d->pageActive) {  // an empty or local document is complete as it stands
        // Nothing is listed or changed here, yet the callback still waits for the event loop, so
        // callers meet the same order of events as with a loaded page.
        QTimer::singleShot(0, this, [this, snapshot] {
            snapshot->finished = true;
            if (snapshot->done)
                snapshot->done();
        });
        return;
    }
    // The script's answer is not tied to a receiver object and could come after the browser is
    // gone, so it checks this pointer first. The timer below has the browser as its context and
    // needs no such check.
    const QPointer<Browser> self(this);
    d->page->runJavaScript(QString::fromUtf8(kListingScript), QWebEngineScript::ApplicationWorld,
                           [self, snapshot](const QVariant& result) {
                               if (self)
                                   self->d->onListing(snapshot, result);
                           });
    QTimer::singleShot(kListingTimeout, this, [this, snapshot] {
        // The three conditions together mean that no listing came. A listing with sheets fills the
        // list, so slow fetches are not cut off here, and a page without sheets has finished
        // already. A listing that arrives after this finds the snapshot finished and is ignored.
        if (snapshot->pending == 0 && !snapshot->finished && snapshot->sheets.empty()) {
            snapshot->errors.append(QStringLiteral("网页没有在规定时间内给出样式表列表。"));
            d->finish(snapshot);
        }
    });
}

void Browser::Impl::onListing(const std::shared_ptr<Snapshot>& snapshot, const QVariant& result)
{
    if (snapshot->finished)
        return;
    // A missing result or text that isn't JSON becomes an empty object, which means no sheets: the
    // snapshot then ends at once with an empty list.
    const QJsonObject listing =
        QJsonDocument::fromJson(result.toString().toUtf8()).object();
    snapshot->pageUrl = listing.value(QLatin1String("url")).toString();
    if (snapshot->pageUrl.isEmpty() && page)
        snapshot->pageUrl = page->url().toString();
    const QJsonArray items = listing.value(QLatin1String("sheets")).toArray();
    snapshot->sheets.resize(std::size_t(items.size()));
    snapshot->sheetErrors.resize(std::size_t(items.size()));
    std::vector<std::pair<std::size_t, QUrl>>& fetches = snapshot->queue;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        StyleSheet& sheet = snapshot->sheets[std::size_t(i)];
        if (item.value(QLatin1String("kind")).toString() == QLatin1String("style")) {
            // The listing already holds the text of an inline sheet, so it needs no fetch and
            // doesn't enter the queue.
            sheet.cssText = item.value(QLatin1String("text")).toString();
            fillRules(&sheet, sheet.cssText);
            continue;
        }
        sheet.href = item.value(QLatin1String("href")).toString();
        // The address resolved by the engine comes first, since it respects a base element in the
        // page. Without one, href is resolved against the page's address: css/a.css on a page in
        // /docs/ gives /docs/css/a.css.
        QUrl absolute(item.value(QLatin1String("url")).toString());
        if (absolute.isEmpty())
            absolute = QUrl(snapshot->pageUrl).resolved(QUrl(sheet.href));
        fetches.emplace_back(std::size_t(i), absolute);
    }
    if (fetches.empty()) {
        finish(snapshot);
        return;
    }
    // Has to be set before startFetches, which lowers it for each sheet read or refused at once
    // and calls finish() when it reaches 0.
    snapshot->pending = int(fetches.size());
    // A few at a time, so that each fetch's time limit counts from its own start and not
    // from a place in a long queue.
    startFetches(snapshot);
}

// With false, the sheet or its error is already in the snapshot. With true, fetchFinished will run
// for it later and lower both counters, so the caller must count it as in flight.
bool Browser::Impl::fetchSheet(const std::shared_ptr<Snapshot>& snapshot, std::size_t index,
                               const QUrl& url)
{
    StyleSheet& sheet = snapshot->sheets[index];
    QString& sheetError = snapshot->sheetErrors[index];
    const QString shown = url.toDisplayString();
    if (url.isLocalFile()) {
        QString error;
        // Kept aside because the loader is given the whole sheet to fill; putting it back leaves
        // the address as the page wrote it.
        const QString href = sheet.href;
        // Reading the file directly doesn't pass through LocalFileGuard, so the rule is applied
        // here again: only a local page gets local sheets.
        if (!QUrl(snapshot->pageUrl).isLocalFile()) {
            sheetError = QStringLiteral("网页不能读取本地文件：%1").arg(shown);
        } else if (loadStyleSheetFile(url.toLocalFile(), &sheet, &error)) {
            sheet.href = href;
        } else {
            sheetError = error;
        }
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // Other schemes are refused before a request is made. A data address carries the sheet in
    // itself and needs no server.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && scheme != QLatin1String("data")) {
        sheetError = QStringLiteral("无法读取样式表：不支持的地址 %1").arg(shown);
        return false;
    }
    QNetworkRequest request(url);
    // A redirect from http to https is followed, one from https to http is not; it ends as
    // InsecureRedirectError, which has its own message in fetchFinished.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // A server that chooses sheets by browser then sees the same browser that asked for the page.
    if (page)
        request.setHeader(QNetworkRequest::UserAgentHeader, page->profile()->httpUserAgent());
    QNetworkReply* reply = ensureNetwork()->get(request);
    const qint64 limit = sizeLimit;
    // Nothing is read before the end, so bytesAvailable() is the whole body so far. The announced
    // length can stop a large sheet before its body arrives; the count covers a server that
    // announces none. By default 33554432 bytes pass and one more does not. The property is set
    // before abort(), because abort() leads to finished, where fetchFinished reads it.
    auto tooLarge = [reply, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((length.isValid() && length.toLongLong() > limit) || reply->bytesAvailable() > limit) {
            reply->setProperty("qhTooLarge", true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, tooLarge);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, tooLarge);
    // Limits the whole fetch, redirects included, and not the silence between packets: a sheet
    // still trickling in when the time is up is stopped. The reply is the timer's context, so the
    // timer goes with it.
    QTimer::singleShot(fetchTimeout, reply, [reply] {
        if (reply->isRunning()) {
            reply->setProperty("qhTimedOut", true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, q,
                     [this, snapshot, index, reply] { fetchFinished(snapshot, index, reply); });
    return true;
}

void Browser::Impl::fetchFinished(const std::shared_ptr<Snapshot>& snapshot, std::size_t index,
                                  QNetworkReply* reply)
{
    // The reply is still emitting its signal, so it can't be deleted directly. deleteLater() waits
    // for the event loop, which leaves the reply readable for the rest of this method.
    reply->deleteLater();
    StyleSheet& sheet = snapshot->sheets[index];
    QString& sheetError = snapshot->sheetErrors[index];
    const QString shown = reply->request().url().toDisplayString();
    // The two properties are tested before error(), which after abort() says only that the
    // operation was cancelled and not which limit stopped it.
    if (reply->property("qhTimedOut").toBool()) {
        sheetError = QStringLiteral("读取样式表超时（%1 秒内没有读完）：%2")
                .arg(QString::number(double(fetchTimeout.count()) / 1000.0, 'g', 3), shown);
    } else if (reply->property("qhTooLarge").toBool()) {
        sheetError = QStringLiteral("样式表太大（超过 %1），没有读取：%2")
                                    .arg(sizeText(sizeLimit), shown);
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        sheetError = QStringLiteral("样式表的地址重定向次数过多（可能是重定向循环）：%1").arg(shown);
    } else if (reply->error() == QNetworkReply::InsecureRedirectError) {
        sheetError = QStringLiteral("样式表的地址被重定向到不安全的地址，没有读取：%1").arg(shown);
    } else if (reply->error() != QNetworkReply::NoError) {
        sheetError = QStringLiteral("无法读取样式表：%1（%2）").arg(shown, failureReason(reply));
    } else {
        const QByteArray bytes = reply->readAll();
        const QByteArray charset =
            charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        QString error;
        // The full body is measured once more, in case neither signal saw its final size; one that
        // is too large is refused before any decoding.
        if (bytes.size() > sizeLimit) {
            sheetError = QStringLiteral("样式表太大（超过 %1），没有读取：%2")
                                        .arg(sizeText(sizeLimit), shown);
        } else if (!decodeAndFillSheet(bytes, charset, &sheet, &error)) {
            sheetError = QStringLiteral("无法读取样式表：%1。%2").arg(shown, error);
        }
    }
    // Reached on success and on failure alike. Without it pending would stay above 0 and done
    // would never run.
    networkFetchDone(snapshot);
}

void Browser::Impl::startFetches(const std::shared_ptr<Snapshot>& snapshot)
{
    // With eight network sheets the first six start at once: nextFetch 6, inFlight 6, pending 8.
    // When one ends, networkFetchDone makes the last two 5 and 7, and the seventh starts. A sheet
    // read or refused at once takes no slot, so the loop goes straight on to the next.
    while (snapshot->inFlight < kParallelFetches && snapshot->nextFetch < snapshot->queue.size()) {
        const auto [index, url] = snapshot->queue[snapshot->nextFetch++];
        if (fetchSheet(snapshot, index, url))
            ++snapshot->inFlight;
        else
            --snapshot->pending;  // read or refused at once
    }
    // Serves both a snapshot whose last fetch has just ended and one that needed no network at
    // all.
    if (snapshot->pending == 0)
        finish(snapshot);
}

// Runs once for each fetch that fetchSheet reported as started. Both counts drop first, because
// startFetches needs the free slot and tests the new total.
void Browser::Impl::networkFetchDone(const std::shared_ptr<Snapshot>& snapshot)
{
    --snapshot->inFlight;
    --snapshot->pending;
    startFetches(snapshot);
}

void Browser::Impl::finish(const std::shared_ptr<Snapshot>& snapshot)
{
    // The first call wins, so done can't be scheduled twice.
    if (snapshot->finished)
        return;
    snapshot->finished = true;
    // A navigation since the snapshot began owns the document now: leave it alone.
    if (snapshot->generation == generation) {
        // The address the page ended at (after redirects); an error page keeps the one asked for.
        const QString scheme = QUrl(snapshot->pageUrl).scheme();
        // With another scheme, or when the listing gave no usable address, the document keeps the
        // address it was given by navigate().
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("file"))
            document.setUrl(snapshot->pageUrl);
        // The list is replaced, so a second snapshot of the same page doesn't double it. The
        // sheets are moved out, and the snapshot's own copies must not be read after this.
        document.styleSheets().clear();
        for (StyleSheet& sheet : snapshot->sheets)
            document.styleSheets().append(std::move(sheet));
        // Errors about the page come first, then those of the sheets in document order, not in the
        // order in which the fetches failed.
        for (const QString& error : std::as_const(snapshot->errors))
            document.addError(error);
        for (const QString& error : snapshot->sheetErrors)
            if (!error.isEmpty())
                document.addError(error);
    }
    // done always runs on the event loop, never inside the caller's own call.
    QTimer::singleShot(0, q, [snapshot] {
        // An empty callback is allowed. The browser is the timer's context, so nothing is called
        // once it has been destroyed.
        if (snapshot->done)
            snapshot->done();
    });
}

}  // namespace html

// The hidden loader browser: web pages load in a locked-down page of an off-the-record
// profile; "about:blank" and local files never start the browser engine.
//
// The page itself never downloads a stylesheet: every request for one is refused inside the
// engine and fetched by the program instead, starting at once, while the page goes on loading.
// When the wait has ended, a script in an isolated world lists the page's sheets (for a <style>
// only its size; its text is taken afterwards, a few megabytes per call). Everything read for
// one document counts against one budget (every fetched sheet, every page text and the listing
// itself), each sheet against its own limit, and the whole snapshot ends by one deadline.
#include "rules/html_document.h"
#include "web/browser.h"
#include "rules/html_document_p.h"

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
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

#include <algorithm>
#include <deque>
#include <utility>
#include <map>
#include <vector>

namespace html {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kDefaultSheetSizeLimit = 32 * kMegabyte;
// As much as one local stylesheet file may hold.
constexpr qint64 kDefaultDocumentSizeLimit = kMaxLocalSheetBytes;
constexpr int kMaxRedirects = 10;
constexpr int kParallelFetches = 6;
// The listing names the sheets (addresses and sizes, no texts); past this it stops.
constexpr qint64 kListingLimit = 16 * kMegabyte;
// Page texts are taken in calls of about this size (a bigger text comes alone).
constexpr qint64 kTakeBatch = 8 * kMegabyte;
// A message that lists sheets names this many and counts the rest.
constexpr int kNamesInMessage = 20;

bool isBlank(const QString& url)
{
    return url.trimmed().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

bool isNetworkScheme(const QString& scheme)
{
    return scheme != QLatin1String("file") && scheme != QLatin1String("qrc")
           && scheme != QLatin1String("about") && !scheme.isEmpty();
}

bool isFetchedScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("data");
}

// The key under which a sheet's fetch is shared: its address without fragment.
QString fetchKey(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

// Stylesheets are never downloaded by the engine: the program fetches them itself (told
// through onStylesheet, on the browser's thread). Remote content never reads local files: a
// file: request is let through only when the page it belongs to is itself a local file and
// nothing remote started it.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    RequestGuard(QObject* receiver, std::function<void(const QUrl&)> onStylesheet)
        : receiver_(receiver), onStylesheet_(std::move(onStylesheet))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeStylesheet) {
            info.block(true);
            QMetaObject::invokeMethod(
                receiver_, [f = onStylesheet_, url = info.requestUrl()] { f(url); },
                Qt::QueuedConnection);
            return;
        }
        if (info.requestUrl().scheme() != QLatin1String("file"))
            return;
        const bool fromLocalPage = info.firstPartyUrl().isLocalFile();
        const bool startedRemotely = isNetworkScheme(info.initiator().scheme());
        if (!fromLocalPage || startedRemotely)
            info.block(true);
    }

private:
    QObject* receiver_;
    std::function<void(const QUrl&)> onStylesheet_;
};

// The hidden page: no windows, no dialogs, no file choosers, quiet console.
class HiddenPage : public QWebEnginePage {
public:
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
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
        if (message.startsWith(frameMarker_) && onFrameComplete)
            onFrameComplete(message.mid(frameMarker_.size()));
    }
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
// every <link rel="stylesheet"> with an address, whether its sheet loaded or not, then
// whatever else document.styleSheets holds (such as xml-stylesheet instructions).
// The listing is JSON: { url, truncated, sheets: [{ kind: "style", size } |
// { kind: "link", href, url? } | { kind: "link", href: <its start>, size, tooLong: true }] }.
// The texts of the <style> sheets stay in the isolated world under the snapshot's number until
// the take script collects them. %1: the snapshot's number, %2: the most one sheet may hold,
// %3: the most the listing may hold.
const char kListingScript[] = R"JS(
(function (id, sheetLimit, listingLimit) {
  var out = [], seen = [], texts = [], listed = 0, truncated = false;
  var add = function (item, cost, text) {
    if (truncated || listed + cost > listingLimit) { truncated = true; return; }
    listed += cost;
    if (text !== undefined) texts[out.length] = text;
    out.push(item);
  };
  var style = function (text) { add({ kind: 'style', size: text.length }, 32, text); };
  var link = function (href, url) {
    // A data: address holds its whole sheet: one longer than a sheet may be is not listed.
    if (href.length > sheetLimit || url.length > sheetLimit) {
      add({ kind: 'link', href: href.slice(0, 80), size: Math.max(href.length, url.length),
            tooLong: true }, 112);
      return;
    }
    var item = { kind: 'link', href: href };
    if (url !== href) item.url = url;
    add(item, 32 + href.length + (url !== href ? url.length : 0));
  };
  var serialised = function (sheet) {
    try {
      var rules = sheet.cssRules, parts = [];
      for (var j = 0; j < rules.length; ++j) parts.push(rules[j].cssText);
      return parts.join('\n');
    } catch (e) { return ''; }
  };
  // An address that is itself a stylesheet shows as text: that text is the one sheet.
  if (document.contentType === 'text/css') {
    link(document.URL, document.URL);
  } else {
    var nodes = document.querySelectorAll('style, link');
    for (var i = 0; i < nodes.length; ++i) {
      var node = nodes[i];
      if (node.localName === 'style') {
        var text = node.textContent || '';
        // A sheet filled by a script through the object model has no text of its own.
        if (!/\S/.test(text) && node.sheet) text = serialised(node.sheet);
        style(text);
        seen.push(node);
      } else if (node.localName === 'link' && node.relList && node.relList.contains('stylesheet')
                 && node.hasAttribute('href') && node.getAttribute('href') !== '') {
        link(node.getAttribute('href'), node.href || '');
        seen.push(node);
      }
    }
    var sheets = document.styleSheets;
    for (var k = 0; k < sheets.length; ++k) {
      var sheet = sheets[k];
      if (sheet.ownerNode && seen.indexOf(sheet.ownerNode) >= 0) continue;
      if (sheet.href) link(sheet.href, sheet.href);
      else style(serialised(sheet));
    }
  }
  window.qhStyleTexts = window.qhStyleTexts || {};
  window.qhStyleTexts[id] = texts;
  return JSON.stringify({ url: document.URL, truncated: truncated, sheets: out });
})(%1, %2, %3)
)JS";

// Hands over the listed texts at the given indices (an array of strings, null when the page
// has changed since) and lets go of them; the last call (%3 true) drops the rest.
const char kTakeScript[] = R"JS(
(function (id, indices, last) {
  var all = window.qhStyleTexts, texts = all && all[id];
  if (!texts) return null;
  var out = [];
  for (var k = 0; k < indices.length; ++k) {
    out.push(texts[indices[k]] === undefined ? '' : texts[indices[k]]);
    texts[indices[k]] = null;
  }
  if (last) delete all[id];
  return out;
})(%1, %2, %3)
)JS";

// Reports each frame's completion through a console line only this program can recognise.
QString frameScriptSource(const QString& marker)
{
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

QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray value = p.mid(8).trimmed();
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

QString sizeText(qint64 bytes)
{
    if (bytes >= kMegabyte)
        return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / double(kMegabyte), 'g', 4));
    return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / 1024.0, 'g', 4));
}

// "15", "1.5": the time from the navigation to a deadline, as the user set it.
QString secondsText(std::chrono::milliseconds time)
{
    return QString::number(double(time.count()) / 1000.0, 'g', 2);
}

// Why a fetch failed, in Chinese where the reason is a common one.
QString failureReason(const QNetworkReply* reply)
{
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

QString rendererEndText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("崩溃");
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("被系统终止，可能是内存不足");
    default: return QStringLiteral("异常退出，退出代码 %1").arg(exitCode);
    }
}

// "a, b, c" for at most kNamesInMessage names, one per line, and how many more there are.
QString nameList(const QStringList& names)
{
    QString out;
    for (qsizetype i = 0; i < names.size() && i < kNamesInMessage; ++i)
        out += QStringLiteral("\n  ") + names.at(i);
    if (names.size() > kNamesInMessage)
        out += QStringLiteral("\n  ……另有 %1 个").arg(names.size() - kNamesInMessage);
    return out;
}

// The program's own fetch of one linked sheet, shared by every listed sheet with its address.
struct Fetch {
    QUrl url;
    QNetworkReply* reply = nullptr;  // while it runs
    bool done = false;
    StyleSheet sheet;  // text, rules and encoding once read (href is the listed sheet's own)
    QString error;     // why it was not read; empty when it was
    qint64 reserved = 0;  // bytes of the document's budget it holds
    quint64 order = 0;    // the page asked for it after every fetch with a smaller number
};

// What one navigation has fetched and holds.
struct Load {
    QElapsedTimer clock;  // since the navigation
    qint64 used = 0;      // bytes of the document's budget in use
    qint64 pageHeld = 0;  // of them, the last snapshot's page texts, local sheets and listing
    std::map<QString, std::shared_ptr<Fetch>> fetches;  // by fetchKey
    std::vector<std::shared_ptr<Fetch>> requested;      // asked for by the page, in order
    std::deque<std::shared_ptr<Fetch>> queue;           // not yet started
    int running = 0;
    quint64 fetchesMade = 0;
    QString rendererGone;  // why the page's renderer ended; empty while it runs
    bool cancelled = false;
};

// One listed sheet of a snapshot.
struct Entry {
    bool inPage = false;  // a <style>: its text is taken from the page
    QString name;         // how messages name it
    qint64 size = 0;      // of a page text
    StyleSheet sheet;     // href; the text of page texts and local files
    std::shared_ptr<Fetch> fetch;
    QString error;
    bool resolved = false;  // read, or given up with its error
    bool late = false;      // given up at the deadline

    // Nothing more to wait for: resolved, or its fetch has ended.
    bool settled() const { return resolved || (fetch && fetch->done); }
};

// One snapshot in progress.
struct Snapshot {
    quint64 generation = 0;
    int id = 0;
    QDeadlineTimer deadline;
    std::function<void()> done;
    QString pageUrl;
    std::vector<Entry> entries;
    QStringList errors;  // about the page as a whole
    bool listing = false;  // the listing script was asked and has not answered
    bool listed = false;
    bool finished = false;
};

}  // namespace

struct Browser::Impl {
    Browser* q = nullptr;
    bool silent = false;
    bool busy = false;
    bool pageActive = false;  // the page holds the current (non-blank) document
    quint64 generation = 0;   // bumped by every navigation
    int snapshots = 0;        // numbers the snapshots
    Document document;
    qint64 sheetLimit = kDefaultSheetSizeLimit;
    qint64 documentLimit = kDefaultDocumentSizeLimit;
    QString frameMarker;
    std::unique_ptr<Load> load = std::make_unique<Load>();
    std::weak_ptr<Snapshot> current;                 // the last one taken: its progress is told
    std::vector<std::weak_ptr<Snapshot>> unfinished;  // every one that waits for fetches

    // Destroyed in reverse order: the page before its profile, the profile before its guard.
    std::unique_ptr<RequestGuard> guard;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<HiddenPage> page;
    std::unique_ptr<QNetworkAccessManager> network;

    HiddenPage* ensurePage();
    QNetworkAccessManager* ensureNetwork();
    void lockDown(QWebEngineSettings* settings);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onLoadFinished(bool ok);
    void onRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void newLoad();

    // The budget: reserve bytes (false when they do not fit), give them back.
    bool reserve(qint64& held, qint64 bytes);
    void release(qint64& held);
    // The most the listing of a page's sheets may take.
    qint64 listingLimit() const { return std::min(kListingLimit, documentLimit); }

    // Why a sheet (shown: how it is named) was not read, or why the page stopped answering.
    QString sheetTooLargeText(const QString& shown) const;
    QString overDocumentLimitText(const QString& shown) const;
    QString rendererGoneText() const;

    // Fetches.
    void onStylesheetRequested(const QUrl& url);
    std::shared_ptr<Fetch> fetchFor(const QUrl& url);
    void startFetches();
    void startFetch(const std::shared_ptr<Fetch>& fetch);
    void watchSize(QNetworkReply* reply);
    void fetchFinished(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply);
    void dropFetch(const std::shared_ptr<Fetch>& fetch);
    // Room in the budget for a text of the page itself at entry `at`, or for a fetched sheet.
    bool makeRoom(Snapshot& snapshot, std::size_t at, qint64 bytes);
    bool admit(const std::shared_ptr<Fetch>& fetch, qint64 bytes);
    void giveUpForBudget(const std::shared_ptr<Fetch>& fetch);

    // Snapshots.
    void startListing(const std::shared_ptr<Snapshot>& snapshot);
    void onListing(const std::shared_ptr<Snapshot>& snapshot, const QVariant& result);
    void listRequested(const std::shared_ptr<Snapshot>& snapshot, const QString& why);
    void addLink(Snapshot& snapshot, Entry& entry, const QUrl& url);
    void readLocalSheet(const Snapshot& snapshot, Entry& entry, const QUrl& url);
    void dropUnlisted(const Snapshot& snapshot);
    void takePageTexts(const std::shared_ptr<Snapshot>& snapshot);
    void onTaken(const std::shared_ptr<Snapshot>& snapshot, const std::vector<std::size_t>& indices,
                 const QVariant& result);
    void giveUpPageTexts(Snapshot& snapshot, const QString& why);
    void maybeFinish(const std::shared_ptr<Snapshot>& snapshot);
    void expire(const std::shared_ptr<Snapshot>& snapshot);
    void finish(const std::shared_ptr<Snapshot>& snapshot);
    void reportProgress();
};

QString Browser::Impl::sheetTooLargeText(const QString& shown) const
{
    return QStringLiteral("样式表太大（超过 %1），没有读取：%2").arg(sizeText(sheetLimit), shown);
}

QString Browser::Impl::overDocumentLimitText(const QString& shown) const
{
    return QStringLiteral("样式表超出了整个网页的样式表总量上限（%1），没有读取：%2")
        .arg(sizeText(documentLimit), shown);
}

QString Browser::Impl::rendererGoneText() const
{
    return QStringLiteral("网页的渲染进程意外结束（%1）").arg(load->rendererGone);
}

void Browser::Impl::lockDown(QWebEngineSettings* s)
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
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

HiddenPage* Browser::Impl::ensurePage()
{
    if (page)
        return page.get();
    guard = std::make_unique<RequestGuard>(q, [this](const QUrl& url) { onStylesheetRequested(url); });
    profile = std::make_unique<QWebEngineProfile>();  // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(guard.get());
    QObject::connect(profile.get(), &QWebEngineProfile::downloadRequested, q,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    lockDown(profile->settings());

    page = std::make_unique<HiddenPage>(profile.get(), frameMarker);
    lockDown(page->settings());
    page->onFrameComplete = [this](const QString& url) {
        if (pageActive)
            Q_EMIT q->documentComplete(false, url);
    };

    QWebEngineScript frameScript;
    frameScript.setName(QStringLiteral("qinghe-frame-complete"));
    frameScript.setWorldId(QWebEngineScript::ApplicationWorld);
    frameScript.setInjectionPoint(QWebEngineScript::DocumentReady);
    frameScript.setRunsOnSubFrames(true);
    frameScript.setSourceCode(frameScriptSource(frameMarker));
    page->scripts().insert(frameScript);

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
    QObject::connect(p, &QWebEnginePage::renderProcessTerminated, q,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                         onRendererEnded(status, exitCode);
                     });
    return p;
}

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
    if (!pageActive || load->cancelled)
        return;
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
        && info.errorCode() >= 400) {
        document.addError(QStringLiteral("网页返回错误 HTTP %1：%2")
                              .arg(info.errorCode())
                              .arg(info.url().toString()));
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        // The engine's description may carry markup meant for its own error page.
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        QString reason = info.errorString();
        reason.remove(tags);
        reason = reason.simplified();
        if (reason.isEmpty())
            reason = QStringLiteral("错误代码 %1").arg(info.errorCode());
        document.addError(QStringLiteral("无法打开网页：%1（%2）").arg(info.url().toString(), reason));
    }
}

void Browser::Impl::onLoadFinished(bool ok)
{
    // The empty page that stopped an earlier navigation may finish after a new one began.
    if (!pageActive || (isBlank(page->url().toString()) && !isBlank(document.url())))
        return;
    Q_UNUSED(ok);  // failures were recorded by onLoadingChanged
    busy = false;
    Q_EMIT q->documentComplete(true, page->url().toString());
}

void Browser::Impl::onRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status,
                                    int exitCode)
{
    if (!pageActive || status == QWebEnginePage::NormalTerminationStatus)
        return;
    load->rendererGone = rendererEndText(status, exitCode);
    busy = false;
    const std::shared_ptr<Snapshot> snapshot = current.lock();
    if (!snapshot || snapshot->finished)
        return;
    if (snapshot->listing) {
        listRequested(snapshot, rendererGoneText());
    } else {
        giveUpPageTexts(*snapshot, rendererGoneText());
        maybeFinish(snapshot);
    }
}

void Browser::Impl::newLoad()
{
    for (auto& [key, fetch] : load->fetches)
        dropFetch(fetch);
    load = std::make_unique<Load>();
    load->clock.start();
}

bool Browser::Impl::reserve(qint64& held, qint64 bytes)
{
    const qint64 more = bytes - held;
    if (more > 0 && load->used + more > documentLimit)
        return false;
    load->used += more;
    held = bytes;
    return true;
}

void Browser::Impl::release(qint64& held)
{
    load->used -= held;
    held = 0;
}

// ---------------------------------------------------------------------------------------------
// Fetches

void Browser::Impl::onStylesheetRequested(const QUrl& url)
{
    // Only remote sheets are fetched ahead; a local page's local sheets are read when listed.
    if (!pageActive || load->cancelled || !isFetchedScheme(url.scheme().toLower())
        || url.scheme() == QLatin1String("data"))
        return;
    if (load->fetches.count(fetchKey(url)) == 0) {
        load->requested.push_back(fetchFor(url));
        reportProgress();
    }
}

std::shared_ptr<Fetch> Browser::Impl::fetchFor(const QUrl& url)
{
    std::shared_ptr<Fetch>& fetch = load->fetches[fetchKey(url)];
    if (!fetch) {
        fetch = std::make_shared<Fetch>();
        fetch->url = url;
        fetch->order = ++load->fetchesMade;
        load->queue.push_back(fetch);
        startFetches();
    }
    return fetch;
}

void Browser::Impl::startFetches()
{
    while (load->running < kParallelFetches && !load->queue.empty()) {
        const std::shared_ptr<Fetch> fetch = load->queue.front();
        load->queue.pop_front();
        if (!fetch->done)
            startFetch(fetch);
    }
}

void Browser::Impl::startFetch(const std::shared_ptr<Fetch>& fetch)
{
    QNetworkRequest request(fetch->url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    if (page)
        request.setHeader(QNetworkRequest::UserAgentHeader, page->profile()->httpUserAgent());
    QNetworkReply* reply = ensureNetwork()->get(request);
    fetch->reply = reply;
    ++load->running;
    watchSize(reply);
    QObject::connect(reply, &QNetworkReply::finished, q,
                     [this, fetch, reply] { fetchFinished(fetch, reply); });
}

// A sheet past its own limit is given up while it arrives: a fetch never holds more than that
// (and at most kParallelFetches run at once). The document's budget is charged when a sheet is
// complete, so that a sheet still arriving, which may yet prove too large, takes no other
// sheet's place.
void Browser::Impl::watchSize(QNetworkReply* reply)
{
    auto check = [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 announced = length.isValid() ? length.toLongLong() : 0;
        if (announced > sheetLimit || reply->bytesAvailable() > sheetLimit) {
            reply->setProperty("qhTooLarge", true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

void Browser::Impl::fetchFinished(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply)
{
    reply->deleteLater();
    if (fetch->reply != reply)  // dropped already
        return;
    fetch->reply = nullptr;
    fetch->done = true;
    --load->running;
    const QString shown = reply->request().url().toDisplayString();
    if (reply->property("qhTooLarge").toBool()) {
        fetch->error = sheetTooLargeText(shown);
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        fetch->error = QStringLiteral("样式表的地址重定向次数过多（可能是重定向循环）：%1").arg(shown);
    } else if (reply->error() == QNetworkReply::InsecureRedirectError) {
        fetch->error = QStringLiteral("样式表的地址被重定向到不安全的地址，没有读取：%1").arg(shown);
    } else if (reply->error() != QNetworkReply::NoError) {
        fetch->error = QStringLiteral("无法读取样式表：%1（%2）").arg(shown, failureReason(reply));
    } else {
        const QByteArray bytes = reply->readAll();
        const QByteArray charset =
            charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        QString error;
        if (bytes.size() > sheetLimit) {
            fetch->error = sheetTooLargeText(shown);
        } else if (!admit(fetch, bytes.size())) {
            fetch->error = overDocumentLimitText(shown);
        } else if (!decodeAndFillSheet(bytes, charset, &fetch->sheet, &error)) {
            fetch->error = QStringLiteral("无法读取样式表：%1。%2").arg(shown, error);
        }
    }
    if (!fetch->error.isEmpty())
        release(fetch->reserved);
    startFetches();
    reportProgress();
    const std::vector<std::weak_ptr<Snapshot>> waiting = std::exchange(unfinished, {});
    for (const std::weak_ptr<Snapshot>& weak : waiting) {
        if (const std::shared_ptr<Snapshot> snapshot = weak.lock()) {
            maybeFinish(snapshot);
            if (!snapshot->finished)
                unfinished.push_back(weak);
        }
    }
}

// Stops a fetch that is no longer wanted; one that had not ended is never taken as read.
void Browser::Impl::dropFetch(const std::shared_ptr<Fetch>& fetch)
{
    if (QNetworkReply* reply = fetch->reply) {
        fetch->reply = nullptr;
        --load->running;
        // Only this program's own connections: the network manager keeps its.
        QObject::disconnect(reply, nullptr, q, nullptr);
        QObject::disconnect(reply, nullptr, reply, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (!fetch->done) {
        fetch->done = true;
        fetch->error = QStringLiteral("没有读取：%1").arg(fetch->url.toDisplayString());
        release(fetch->reserved);
    }
}

// ---------------------------------------------------------------------------------------------
// Snapshots

void Browser::Impl::startListing(const std::shared_ptr<Snapshot>& snapshot)
{
    snapshot->listing = true;
    const QString script = QString::fromUtf8(kListingScript)
                               .arg(snapshot->id)
                               .arg(sheetLimit)
                               .arg(listingLimit());
    const QPointer<Browser> self(q);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [self, snapshot](const QVariant& result) {
                            if (self)
                                self->d->onListing(snapshot, result);
                        });
}

void Browser::Impl::onListing(const std::shared_ptr<Snapshot>& snapshot, const QVariant& result)
{
    if (snapshot->finished || !snapshot->listing)
        return;
    const QString text = result.toString();
    const QJsonObject listing = QJsonDocument::fromJson(text.toUtf8()).object();
    if (listing.isEmpty()) {
        listRequested(snapshot, QStringLiteral("网页没有给出样式表列表"));
        return;
    }
    snapshot->listing = false;
    snapshot->listed = true;
    load->used += text.size();  // small by its own limit; it counts all the same
    load->pageHeld += text.size();
    snapshot->pageUrl = listing.value(QLatin1String("url")).toString();
    if (snapshot->pageUrl.isEmpty())
        snapshot->pageUrl = page->url().toString();
    const QJsonArray items = listing.value(QLatin1String("sheets")).toArray();
    snapshot->entries.resize(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        Entry& entry = snapshot->entries[std::size_t(i)];
        if (item.value(QLatin1String("kind")).toString() == QLatin1String("style")) {
            entry.inPage = true;
            entry.name = QStringLiteral("[网页内CSS]%1").arg(i);
            entry.size = qint64(item.value(QLatin1String("size")).toDouble());
            continue;
        }
        entry.sheet.href = item.value(QLatin1String("href")).toString();
        if (item.value(QLatin1String("tooLong")).toBool()) {
            entry.sheet.href += QStringLiteral("…");
            entry.error = sheetTooLargeText(entry.sheet.href);
            entry.resolved = true;
            continue;
        }
        QUrl absolute(item.value(QLatin1String("url")).toString(entry.sheet.href));
        if (absolute.isRelative())
            absolute = QUrl(snapshot->pageUrl).resolved(QUrl(entry.sheet.href));
        addLink(*snapshot, entry, absolute);
    }
    if (listing.value(QLatin1String("truncated")).toBool())
        snapshot->errors.append(
            QStringLiteral("网页的样式表太多（列表超过 %1），只读取了前 %2 个。")
                .arg(sizeText(listingLimit()))
                .arg(items.size()));
    dropUnlisted(*snapshot);
    takePageTexts(snapshot);
    reportProgress();
    maybeFinish(snapshot);
}

// Without a listing from the page (its renderer ended, or it did not answer in time), the
// sheets the page asked for are what is known of it.
void Browser::Impl::listRequested(const std::shared_ptr<Snapshot>& snapshot, const QString& why)
{
    snapshot->listing = false;
    snapshot->listed = true;
    if (snapshot->pageUrl.isEmpty() && page)
        snapshot->pageUrl = page->url().toString();
    snapshot->errors.append(why + (load->requested.empty()
                                       ? QStringLiteral("，没有读到网页的样式表。")
                                       : QStringLiteral("：网页内的样式表没有读到，只保留了网页请求过的外部样式表。")));
    const std::vector<std::shared_ptr<Fetch>> requested = load->requested;
    snapshot->entries.resize(requested.size());
    for (std::size_t i = 0; i < requested.size(); ++i) {
        Entry& entry = snapshot->entries[i];
        entry.sheet.href = requested[i]->url.toString();
        addLink(*snapshot, entry, requested[i]->url);
    }
    reportProgress();
    maybeFinish(snapshot);
}

void Browser::Impl::addLink(Snapshot& snapshot, Entry& entry, const QUrl& url)
{
    entry.name = url.toDisplayString();
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        readLocalSheet(snapshot, entry, url);
        entry.resolved = true;
    } else if (!isFetchedScheme(scheme)) {
        entry.error = QStringLiteral("无法读取样式表：不支持的地址 %1").arg(entry.name);
        entry.resolved = true;
    } else {
        entry.fetch = fetchFor(url);
        // A data: address is long; messages show where it starts.
        if (scheme == QLatin1String("data") && entry.name.size() > 80)
            entry.name = entry.name.left(80) + QStringLiteral("…");
    }
}

void Browser::Impl::readLocalSheet(const Snapshot& snapshot, Entry& entry, const QUrl& url)
{
    const QString shown = url.toDisplayString();
    if (!QUrl(snapshot.pageUrl).isLocalFile()) {
        entry.error = QStringLiteral("网页不能读取本地文件：%1").arg(shown);
        return;
    }
    const QFileInfo info(url.toLocalFile());
    qint64 held = 0;
    if (info.isFile() && !reserve(held, info.size())) {
        entry.error = overDocumentLimitText(shown);
        return;
    }
    const QString href = entry.sheet.href;
    QString error;
    if (loadStyleSheetFile(url.toLocalFile(), &entry.sheet, &error)) {
        entry.sheet.href = href;
        load->pageHeld += held;
    } else {
        release(held);
        entry.error = error;
    }
}

// Sheets the page asked for that are none of its own (a frame's, an import) are let go.
void Browser::Impl::dropUnlisted(const Snapshot& snapshot)
{
    std::vector<const Fetch*> listed;
    for (const Entry& entry : snapshot.entries)
        if (entry.fetch)
            listed.push_back(entry.fetch.get());
    for (auto it = load->fetches.begin(); it != load->fetches.end();) {
        if (std::find(listed.begin(), listed.end(), it->second.get()) == listed.end()) {
            dropFetch(it->second);
            release(it->second->reserved);
            it = load->fetches.erase(it);
        } else {
            ++it;
        }
    }
    load->requested.clear();
    startFetches();  // the places they held go to listed sheets
}

// The linked sheets that stand after a text of the page in the document give their part of the
// budget back, the last first, until the text fits: which sheets are kept follows the document's
// order, not the order in which the fetches happened to end. A fetch an earlier sheet also uses
// stays.
bool Browser::Impl::makeRoom(Snapshot& snapshot, std::size_t at, qint64 bytes)
{
    const auto usedUpTo = [&](const Fetch* fetch) {
        for (std::size_t k = 0; k <= at; ++k)
            if (snapshot.entries[k].fetch.get() == fetch)
                return true;
        return false;
    };
    for (std::size_t j = snapshot.entries.size(); j-- > at + 1 && load->used + bytes > documentLimit;) {
        const std::shared_ptr<Fetch> fetch = snapshot.entries[j].fetch;
        if (!fetch || fetch->reserved == 0 || usedUpTo(fetch.get()))
            continue;
        giveUpForBudget(fetch);
    }
    return load->used + bytes <= documentLimit;
}

// A complete sheet takes its part of the budget; when it does not fit, the sheets the page asked
// for after it give theirs back, the last first, so that the sheets kept are the first ones
// whatever order the fetches ended in.
bool Browser::Impl::admit(const std::shared_ptr<Fetch>& fetch, qint64 bytes)
{
    if (reserve(fetch->reserved, bytes))
        return true;
    std::vector<std::shared_ptr<Fetch>> later;
    qint64 freed = 0;
    for (const auto& [key, other] : load->fetches) {
        if (other->order > fetch->order && other->reserved > 0) {
            later.push_back(other);
            freed += other->reserved;
        }
    }
    if (load->used - freed + bytes - fetch->reserved > documentLimit)
        return false;
    std::sort(later.begin(), later.end(),
              [](const auto& a, const auto& b) { return a->order > b->order; });
    for (const std::shared_ptr<Fetch>& other : later) {
        if (reserve(fetch->reserved, bytes))
            return true;
        giveUpForBudget(other);
    }
    return reserve(fetch->reserved, bytes);
}

void Browser::Impl::giveUpForBudget(const std::shared_ptr<Fetch>& fetch)
{
    dropFetch(fetch);
    release(fetch->reserved);
    fetch->sheet = StyleSheet{};
    fetch->error = overDocumentLimitText(fetch->url.toDisplayString());
}

void Browser::Impl::takePageTexts(const std::shared_ptr<Snapshot>& snapshot)
{
    std::vector<std::vector<std::size_t>> batches;
    qint64 batchSize = 0;
    for (std::size_t i = 0; i < snapshot->entries.size(); ++i) {
        Entry& entry = snapshot->entries[i];
        if (!entry.inPage)
            continue;
        qint64 held = 0;
        if (entry.size > sheetLimit) {
            entry.error = QStringLiteral("网页内的样式表 %1 太大（%2，最多 %3），没有读取。")
                              .arg(entry.name, sizeText(entry.size), sizeText(sheetLimit));
            entry.resolved = true;
        } else if (!reserve(held, entry.size) && !(makeRoom(*snapshot, i, entry.size) && reserve(held, entry.size))) {
            entry.error = QStringLiteral("网页内的样式表 %1（%2）超出了整个网页的样式表总量上限（%3），没有读取。")
                              .arg(entry.name, sizeText(entry.size), sizeText(documentLimit));
            entry.resolved = true;
        } else {
            load->pageHeld += held;
            if (batches.empty() || batchSize + entry.size > kTakeBatch) {
                batches.emplace_back();
                batchSize = 0;
            }
            batches.back().push_back(i);
            batchSize += entry.size;
        }
    }
    const QPointer<Browser> self(q);
    for (std::size_t b = 0; b < batches.size(); ++b) {
        QStringList indices;
        for (const std::size_t i : batches[b])
            indices << QString::number(i);
        const QString script = QString::fromUtf8(kTakeScript)
                                   .arg(snapshot->id)
                                   .arg(u'[' + indices.join(u',') + u']')
                                   .arg(b + 1 == batches.size() ? QStringLiteral("true")
                                                                : QStringLiteral("false"));
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                            [self, snapshot, batch = batches[b]](const QVariant& result) {
                                if (self)
                                    self->d->onTaken(snapshot, batch, result);
                            });
    }
}

void Browser::Impl::onTaken(const std::shared_ptr<Snapshot>& snapshot,
                            const std::vector<std::size_t>& indices, const QVariant& result)
{
    if (snapshot->finished)
        return;
    const QVariantList texts = result.toList();
    for (std::size_t k = 0; k < indices.size(); ++k) {
        Entry& entry = snapshot->entries[indices[k]];
        if (entry.resolved)
            continue;
        entry.resolved = true;
        if (qsizetype(k) >= texts.size() || !texts.at(qsizetype(k)).isValid()) {
            entry.error = QStringLiteral("网页内的样式表 %1 没有读到：网页在读取时已经改变。").arg(entry.name);
            continue;
        }
        entry.sheet.cssText = texts.at(qsizetype(k)).toString();
        fillRules(&entry.sheet, entry.sheet.cssText);
    }
    reportProgress();
    maybeFinish(snapshot);
}

void Browser::Impl::giveUpPageTexts(Snapshot& snapshot, const QString& why)
{
    for (Entry& entry : snapshot.entries) {
        if (entry.inPage && !entry.resolved) {
            entry.resolved = true;
            entry.error = QStringLiteral("网页内的样式表 %1 没有读到：%2。").arg(entry.name, why);
        }
    }
}

void Browser::Impl::maybeFinish(const std::shared_ptr<Snapshot>& snapshot)
{
    if (snapshot->finished || !snapshot->listed)
        return;
    for (const Entry& entry : snapshot->entries)
        if (!entry.settled())
            return;
    finish(snapshot);
}

// The deadline: whatever has not been read by now is given up, named in one message.
void Browser::Impl::expire(const std::shared_ptr<Snapshot>& snapshot)
{
    if (snapshot->finished)
        return;
    if (snapshot->listing)
        listRequested(snapshot, QStringLiteral("网页没有在规定时间内给出样式表列表"));
    if (snapshot->finished)
        return;
    QStringList names;
    std::vector<std::shared_ptr<Fetch>> stopped;
    for (Entry& entry : snapshot->entries) {
        if (entry.settled())
            continue;
        entry.resolved = true;
        entry.late = true;
        names << entry.name;
        if (entry.fetch)
            stopped.push_back(entry.fetch);
    }
    for (const std::shared_ptr<Fetch>& fetch : stopped)
        dropFetch(fetch);
    if (!names.isEmpty())
        snapshot->errors.append(QStringLiteral("以下 %1 个样式表没有在 %2 秒内读完，没有读取：%3")
                                    .arg(names.size())
                                    .arg(secondsText(std::chrono::milliseconds(
                                        snapshot->deadline.deadline() - load->clock.msecsSinceReference())))
                                    .arg(nameList(names)));
    finish(snapshot);
}

void Browser::Impl::finish(const std::shared_ptr<Snapshot>& snapshot)
{
    if (snapshot->finished)
        return;
    snapshot->finished = true;
    // A navigation since the snapshot began owns the document now: leave it alone; so does
    // a cancelled load, whose document stays empty.
    if (snapshot->generation == generation && !load->cancelled) {
        // The address the page ended at (after redirects); an error page keeps the one asked for.
        const QString scheme = QUrl(snapshot->pageUrl).scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("file"))
            document.setUrl(snapshot->pageUrl);
        document.styleSheets().clear();
        QStringList sheetErrors;
        for (Entry& entry : snapshot->entries) {
            if (entry.fetch && entry.error.isEmpty() && !entry.late) {
                if (entry.fetch->error.isEmpty()) {
                    const QString href = entry.sheet.href;
                    entry.sheet = entry.fetch->sheet;
                    entry.sheet.href = href;
                } else {
                    entry.error = entry.fetch->error;
                }
            }
            if (!entry.error.isEmpty())
                sheetErrors << entry.error;
            document.styleSheets().append(std::move(entry.sheet));
        }
        for (const QString& error : std::as_const(snapshot->errors))
            document.addError(error);
        for (const QString& error : std::as_const(sheetErrors))
            document.addError(error);
    }
    snapshot->entries.clear();
    // done always runs on the event loop, never inside the caller's own call.
    QTimer::singleShot(0, q, [snapshot] {
        if (snapshot->done)
            snapshot->done();
    });
}

void Browser::Impl::reportProgress()
{
    int read = 0;
    int known = 0;
    const std::shared_ptr<Snapshot> snapshot = current.lock();
    if (snapshot && snapshot->listed && !snapshot->finished) {
        known = int(snapshot->entries.size());
        for (const Entry& entry : snapshot->entries)
            read += entry.settled() ? 1 : 0;
    } else {
        known = int(load->requested.size());
        for (const auto& fetch : load->requested)
            read += fetch->done ? 1 : 0;
    }
    Q_EMIT q->sheetsProgress(read, known);
}

// ---------------------------------------------------------------------------------------------
// The browser

Browser::Browser(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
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

void Browser::setSheetSizeLimit(qint64 bytes) { d->sheetLimit = bytes; }
void Browser::setDocumentSizeLimit(qint64 bytes) { d->documentLimit = bytes; }

void Browser::navigate(const QString& url)
{
    const quint64 generation = ++d->generation;
    d->newLoad();
    if (isBlank(url)) {
        d->document.reset(QStringLiteral("about:blank"));
        d->busy = false;
        if (d->page && d->pageActive) {  // stop the old page; its events are no longer ours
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
    const QUrl address = QUrl::fromUserInput(url.trimmed());
    d->document.reset(url.trimmed());
    HiddenPage* page = d->ensurePage();
    d->pageActive = true;
    d->busy = true;
    page->load(address);
}

void Browser::refresh()
{
    if (!d->page || !d->pageActive)
        return;
    ++d->generation;
    d->newLoad();
    d->document.reset(d->document.url());
    d->busy = true;
    d->page->triggerAction(QWebEnginePage::Reload);
}

void Browser::cancel()
{
    if (!d->page || !d->pageActive || d->load->cancelled)
        return;
    d->load->cancelled = true;
    d->busy = false;
    d->page->triggerAction(QWebEnginePage::Stop);
    for (auto& [key, fetch] : d->load->fetches)
        d->dropFetch(fetch);
    const QString url = d->document.url();
    d->document.reset(url);
    d->document.addError(QStringLiteral("已取消载入网页：%1").arg(url));
    if (const std::shared_ptr<Snapshot> snapshot = d->current.lock())
        d->finish(snapshot);
}

void Browser::snapshotDocument(std::function<void()> done, QDeadlineTimer deadline)
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->generation = d->generation;
    snapshot->id = ++d->snapshots;
    snapshot->deadline = deadline;
    snapshot->done = std::move(done);
    // An empty, local or cancelled document is complete as it stands.
    if (!d->page || !d->pageActive || d->load->cancelled) {
        QTimer::singleShot(0, this, [snapshot] {
            snapshot->finished = true;
            if (snapshot->done)
                snapshot->done();
        });
        return;
    }
    d->current = snapshot;
    d->unfinished.push_back(snapshot);
    // The page texts of an earlier snapshot are replaced by this one's.
    d->load->used -= d->load->pageHeld;
    d->load->pageHeld = 0;
    if (!deadline.isForever()) {
        // Precise: a coarse timer may end a 15-second wait most of a second early.
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
                           Qt::PreciseTimer, this, [this, snapshot] { d->expire(snapshot); });
    }
    if (!d->load->rendererGone.isEmpty())
        d->listRequested(snapshot, d->rendererGoneText());
    else
        d->startListing(snapshot);
}

}  // namespace html

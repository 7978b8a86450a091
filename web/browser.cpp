// The hidden loader browser: web pages load in a locked-down page of an off-the-record
// profile; "about:blank" and local files never start the browser engine.
//
// The page itself never downloads a stylesheet: every request for one is refused inside the
// engine and fetched by the program instead (web/sheet_fetcher.h), starting at once, while the
// page goes on loading. When the wait has ended, a snapshot (web/page_snapshot.h) lists the
// page's sheets and collects them within the budgets and by one deadline.
#include "web/browser.h"

#include "web/locked_page.h"
#include "web/page_scripts.h"
#include "web/page_snapshot.h"
#include "web/sheet_fetcher.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>
#include <utility>
#include <vector>

namespace html {

namespace {

bool isBlank(const QString& url)
{
    return url.trimmed().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

// The hidden page's own interceptor: stylesheets are never downloaded by the engine; the
// program fetches them itself (told through onStylesheet, later, on the browser's thread).
class StylesheetDiverter : public QWebEngineUrlRequestInterceptor {
public:
    StylesheetDiverter(QObject* receiver, std::function<void(const QUrl&)> onStylesheet)
        : receiver_(receiver), onStylesheet_(std::move(onStylesheet))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeStylesheet)
            return;
        info.block(true);
        QMetaObject::invokeMethod(
            receiver_, [f = onStylesheet_, url = info.requestUrl()] { f(url); }, Qt::QueuedConnection);
    }

private:
    QObject* receiver_;
    std::function<void(const QUrl&)> onStylesheet_;
};

QString rendererEndText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("崩溃");
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("被系统终止，可能是内存不足");
    default: return QStringLiteral("异常退出，退出代码 %1").arg(exitCode);
    }
}

}  // namespace

struct Browser::Impl {
    Browser* q = nullptr;
    bool silent = false;
    bool busy = false;
    bool pageActive = false;  // the page holds the current (non-blank) document
    quint64 generation = 0;   // bumped by every navigation
    int snapshots = 0;        // numbers the snapshots
    Document document;
    QString frameMarker;

    // What one navigation holds besides its fetches.
    QElapsedTimer clock;   // since the navigation
    QString rendererGone;  // why the page's renderer ended; empty while it runs
    bool cancelled = false;

    std::weak_ptr<web::PageSnapshot> current;                 // the last one taken: its progress is told
    std::vector<std::weak_ptr<web::PageSnapshot>> unfinished;  // every one that waits for fetches

    // Destroyed in reverse order: the page before its interceptor and its profile.
    std::shared_ptr<web::LockedProfile> profile;
    std::unique_ptr<StylesheetDiverter> diverter;
    std::unique_ptr<web::LockedPage> page;
    std::unique_ptr<web::SheetFetcher> fetcher;

    web::LockedPage* ensurePage();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onLoadFinished(bool ok);
    void onRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void newLoad();
    void onStylesheetRequested(const QUrl& url);
    void onFetchEnded();
    void apply(quint64 snapshotGeneration, web::PageSnapshot::Result&& result);
    QString rendererGoneText() const;
    void reportProgress();
};

QString Browser::Impl::rendererGoneText() const
{
    return QStringLiteral("网页的渲染进程意外结束（%1）").arg(rendererGone);
}

web::LockedPage* Browser::Impl::ensurePage()
{
    if (page)
        return page.get();
    if (!profile)
        profile = std::make_shared<web::LockedProfile>();
    diverter = std::make_unique<StylesheetDiverter>(q, [this](const QUrl& url) { onStylesheetRequested(url); });
    page = std::make_unique<web::LockedPage>(*profile);
    page->setUrlRequestInterceptor(diverter.get());
    fetcher->setUserAgent(profile->profile()->httpUserAgent());
    page->setConsoleHandler(frameMarker, [this](const QString& url) {
        if (pageActive)
            Q_EMIT q->documentComplete(false, url);
    });

    QWebEngineScript frameScript;
    frameScript.setName(QStringLiteral("qinghe-frame-complete"));
    frameScript.setWorldId(QWebEngineScript::ApplicationWorld);
    frameScript.setInjectionPoint(QWebEngineScript::DocumentReady);
    frameScript.setRunsOnSubFrames(true);
    frameScript.setSourceCode(web::pageScriptCall(QStringLiteral("report_frame"), QJsonArray{frameMarker}));
    page->scripts().insert(frameScript);

    web::LockedPage* p = page.get();
    QObject::connect(p, &QWebEnginePage::loadingChanged, q,
                     [this](const QWebEngineLoadingInfo& info) { onLoadingChanged(info); });
    QObject::connect(p, &QWebEnginePage::loadFinished, q, [this](bool ok) { onLoadFinished(ok); });
    QObject::connect(p, &QWebEnginePage::renderProcessTerminated, q,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                         onRendererEnded(status, exitCode);
                     });
    return p;
}

void Browser::Impl::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (!pageActive || cancelled)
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
    rendererGone = rendererEndText(status, exitCode);
    busy = false;
    const std::shared_ptr<web::PageSnapshot> snapshot = current.lock();
    if (!snapshot || snapshot->finished())
        return;
    snapshot->rendererEnded(rendererGoneText());
}

void Browser::Impl::newLoad()
{
    fetcher->reset();
    clock.start();
    rendererGone.clear();
    cancelled = false;
}

void Browser::Impl::onStylesheetRequested(const QUrl& url)
{
    // Only remote sheets are fetched ahead; a local page's local sheets are read when listed.
    if (!pageActive || cancelled || !web::isFetchedScheme(url.scheme().toLower())
        || url.scheme() == QLatin1String("data"))
        return;
    if (!fetcher->knows(url)) {
        fetcher->request(url);
        reportProgress();
    }
}

void Browser::Impl::onFetchEnded()
{
    reportProgress();
    const std::vector<std::weak_ptr<web::PageSnapshot>> waiting = std::exchange(unfinished, {});
    for (const std::weak_ptr<web::PageSnapshot>& weak : waiting) {
        if (const std::shared_ptr<web::PageSnapshot> snapshot = weak.lock()) {
            snapshot->fetchEnded();
            if (!snapshot->finished())
                unfinished.push_back(weak);
        }
    }
}

void Browser::Impl::apply(quint64 snapshotGeneration, web::PageSnapshot::Result&& result)
{
    // A navigation since the snapshot began owns the document now: leave it alone.
    if (snapshotGeneration != generation)
        return;
    // The address the page ended at (after redirects); an error page keeps the one asked for.
    const QString scheme = QUrl(result.pageUrl).scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("file"))
        document.setUrl(result.pageUrl);
    document.styleSheets().clear();
    for (html::StyleSheet& sheet : result.sheets)
        document.styleSheets().append(std::move(sheet));
    // A cancelled load keeps what was read, as one that ran out of time does.
    if (cancelled)
        document.addError(QStringLiteral("已取消载入网页：%1，只分解了取消前已经读到的样式表。").arg(document.url()));
    for (const QString& error : std::as_const(result.errors))
        document.addError(error);
    for (const QString& note : std::as_const(result.notes))
        document.addNote(note);
}

void Browser::Impl::reportProgress()
{
    int read = 0;
    int known = 0;
    const std::shared_ptr<web::PageSnapshot> snapshot = current.lock();
    if (!snapshot || !snapshot->progress(read, known)) {
        read = 0;
        known = int(fetcher->requested().size());
        for (const auto& fetch : fetcher->requested())
            read += fetch->done ? 1 : 0;
    }
    Q_EMIT q->sheetsProgress(read, known);
}

// ---------------------------------------------------------------------------------------------
// The browser

Browser::Browser(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->frameMarker = web::randomMarker(QStringLiteral("qinghe-frame-complete"));
    d->fetcher = std::make_unique<web::SheetFetcher>(this);
    d->fetcher->setFinishedHandler([this] { d->onFetchEnded(); });
    d->clock.start();
}

Browser::~Browser()
{
    // Snapshots still under way stop here: the page's last answers must not reach them.
    for (const std::weak_ptr<web::PageSnapshot>& weak : d->unfinished)
        if (const std::shared_ptr<web::PageSnapshot> snapshot = weak.lock())
            snapshot->abandon();
    if (const std::shared_ptr<web::PageSnapshot> snapshot = d->current.lock())
        snapshot->abandon();
    // Replies and the page go first; their signals must not reach a half-destroyed browser.
    d->fetcher.reset();
    d->page.reset();
    d->diverter.reset();
    d->profile.reset();
}

void Browser::setSilent(bool silent) { d->silent = silent; }
bool Browser::silent() const { return d->silent; }
bool Browser::busy() const { return d->busy; }
Document* Browser::document() { return &d->document; }

std::shared_ptr<web::LockedProfile> Browser::profile()
{
    if (!d->profile)
        d->profile = std::make_shared<web::LockedProfile>();
    return d->profile;
}

void Browser::setSheetSizeLimit(qint64 bytes) { d->fetcher->setSheetLimit(bytes); }
void Browser::setDocumentSizeLimit(qint64 bytes) { d->fetcher->setDocumentLimit(bytes); }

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
    web::LockedPage* page = d->ensurePage();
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
    if (!d->page || !d->pageActive || d->cancelled)
        return;
    d->cancelled = true;
    d->busy = false;
    d->page->triggerAction(QWebEnginePage::Stop);
    // The snapshot under way names the sheets still on their way and keeps what was read; the
    // next one (taken when the wait sees the load has ended) does the same.
    if (const std::shared_ptr<web::PageSnapshot> snapshot = d->current.lock())
        snapshot->cancel();
    for (const std::shared_ptr<web::Fetch>& fetch : d->fetcher->all())
        if (!fetch->done)
            d->fetcher->drop(fetch);
}

void Browser::snapshotDocument(std::function<void()> done, QDeadlineTimer deadline)
{
    // An empty or local document is complete as it stands.
    if (!d->page || !d->pageActive) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done)
                done();
        });
        return;
    }
    auto snapshot = std::make_shared<web::PageSnapshot>(d->page.get(), *d->fetcher, this, ++d->snapshots,
                                                        deadline, d->clock.msecsSinceReference(),
                                                        d->document.url());
    snapshot->setFinishedHandler([this, generation = d->generation, done = std::move(done)](
                                     web::PageSnapshot::Result&& result) {
        d->apply(generation, std::move(result));
        // done always runs on the event loop, never inside the caller's own call.
        QTimer::singleShot(0, this, [done] {
            if (done)
                done();
        });
    });
    snapshot->setProgressHandler([this] { d->reportProgress(); });
    d->current = snapshot;
    d->unfinished.push_back(snapshot);
    if (!deadline.isForever()) {
        // Precise: a coarse timer may end a 15-second wait most of a second early.
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
                           Qt::PreciseTimer, this, [snapshot] { snapshot->expire(); });
    }
    if (d->cancelled)
        snapshot->cancel();
    snapshot->start(d->rendererGone.isEmpty() ? QString() : d->rendererGoneText());
}

}  // namespace html

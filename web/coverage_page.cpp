#include "web/coverage_page.h"

#include "web/loading.h"
#include "web/page_scripts.h"

#include <QAuthenticator>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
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

#include <deque>

namespace html {
namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kSheetLimit = 32 * kMegabyte;       // one sheet inside a page
constexpr qint64 kPageTextsLimit = 64 * kMegabyte;   // all of a page's own sheets
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr auto kCountLimit = std::chrono::seconds(120);  // one count, however many selectors
// The most a page's renderer may hold (its resident memory); past it the page is given up.
constexpr qint64 kRendererLimit = qint64(1536) * kMegabyte;

// The resident memory of a process, or -1.
qint64 residentBytes(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

QString secondsText(std::chrono::milliseconds time)
{
    return QString::number(double(time.count()) / 1000.0, 'g', 3);
}

// ---------------------------------------------------------------------------------------------
// The lock-down, as the hidden loader browser has it: these three are the only places that set
// it up, so that they can give way to the shared one.

void 锁定设置(QWebEngineSettings* s)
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

// Remote content never reads local files: a file: request goes through only for a local page
// that nothing remote started. The page loads its own stylesheets, so that its scripts measure
// the layout a browser gives it (the texts judged are read by the program, within its budgets);
// the renderer's memory is watched instead (see kRendererLimit).
class 请求守卫 : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.requestUrl().scheme() != QLatin1String("file"))
            return;
        const QString initiator = info.initiator().scheme();
        const bool startedRemotely = !initiator.isEmpty() && initiator != QLatin1String("file")
                                     && initiator != QLatin1String("qrc") && initiator != QLatin1String("about");
        if (!info.firstPartyUrl().isLocalFile() || startedRemotely)
            info.block(true);
    }
};

class 锁定页面 : public QWebEnginePage {
public:
    explicit 锁定页面(QWebEngineProfile* profile) : QWebEnginePage(profile, nullptr)
    {
        锁定设置(settings());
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
        QObject::connect(this, &QWebEnginePage::authenticationRequired, this, [](const QUrl&, QAuthenticator*) {});
        QObject::connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                         [](const QUrl&, QAuthenticator*, const QString&) {});
        QObject::connect(this, &QWebEnginePage::certificateError, this,
                         [](QWebEngineCertificateError error) { error.rejectCertificate(); });
        QObject::connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest&) {});
    }

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // A remote page may not lead the browser to a local file.
        if (url.isLocalFile() && type != NavigationTypeTyped && !this->url().isLocalFile()
            && this->url().scheme() != QLatin1String("about") && !this->url().isEmpty())
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// ---------------------------------------------------------------------------------------------

// The address a page is loaded from: an address as given, a local file by its absolute path.
QUrl pageUrl(const QString& address, QString* error)
{
    const QString a = address.trimmed();
    const QUrl url(a);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")) {
        if (scheme == QLatin1String("file") && !QFileInfo(url.toLocalFile()).isFile())
            *error = QStringLiteral("文件不存在：") + url.toLocalFile();
        return url;
    }
    const QFileInfo info(a);
    if (!info.exists()) {
        *error = QStringLiteral("文件不存在：") + a;
        return {};
    }
    if (!info.isFile()) {
        *error = QStringLiteral("不是文件：") + a;
        return {};
    }
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

}  // namespace

struct 覆盖页面组::内部 {
    请求守卫 guard;
    std::unique_ptr<QWebEngineProfile> profile;
    QString script = web::pageScript(QStringLiteral("coverage_page"));
    std::chrono::milliseconds quiet{500};
    覆盖页面组::视图函数 attach;
};

namespace {

class 覆盖页 : public coverage::检查页面 {
public:
    explicit 覆盖页(覆盖页面组::内部& group) : page_(std::make_unique<锁定页面>(group.profile.get())), quiet_(group.quiet)
    {
        QWebEngineScript script;
        script.setName(QStringLiteral("qinghe-coverage"));
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(group.script);
        page_->scripts().insert(script);
        QObject::connect(page_.get(), &QWebEnginePage::loadingChanged, page_.get(), [this](const QWebEngineLoadingInfo& info) {
            if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400)
                error_ = QStringLiteral("网页返回错误 HTTP %1：%2").arg(info.errorCode()).arg(info.url().toString());
            else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != 0)
                error_ = QStringLiteral("无法打开网页：%1（错误代码 %2）").arg(info.url().toString()).arg(info.errorCode());
        });
        QObject::connect(page_.get(), &QWebEnginePage::loadFinished, page_.get(), [this](bool ok) {
            const bool first = !loaded_;
            loaded_ = true;
            if (first && ok && 已链接)
                tellLinks();
        });
        QObject::connect(page_.get(), &QWebEnginePage::renderProcessTerminated, page_.get(),
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                             if (status != QWebEnginePage::NormalTerminationStatus)
                                 rendererGone_ = true;
                         });
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
        timer_.setInterval(kPoll);
        if (group.attach)
            view_ = group.attach(page_.get());
    }
    ~覆盖页() override
    {
        timer_.stop();
        ++generation_;
        view_.reset();
    }

    void 载入(const QString& address, std::function<void(载入结果)> done) override
    {
        ++generation_;
        done_ = std::move(done);
        result_ = 载入结果{};
        result_.地址 = address;
        error_.clear();
        loaded_ = rendererGone_ = polling_ = false;
        deadline_ = QDeadlineTimer(网页等待上限);
        QString why;
        const QUrl url = pageUrl(address, &why);
        if (!why.isEmpty()) {
            fail(why);
            return;
        }
        page_->load(url);
        timer_.start();
    }

    void 计数(const QByteArray& request, std::function<void(QByteArray)> done) override
    {
        const quint64 generation = ++generation_;
        auto answered = std::make_shared<bool>(false);
        auto callback = std::make_shared<std::function<void(QByteArray)>>(std::move(done));
        const auto finish = [answered, callback](const QByteArray& answer) {
            if (*answered)
                return;
            *answered = true;
            (*callback)(answer);
        };
        QTimer::singleShot(kCountLimit, page_.get(), [finish] { finish({}); });
        const QString call = QStringLiteral("window.qhCoverage ? window.qhCoverage.count(%1) : ''")
                                 .arg(QString::fromUtf8(request));
        page_->runJavaScript(call, QWebEngineScript::ApplicationWorld, [this, generation, finish](const QVariant& v) {
            if (generation != generation_)
                return;
            finish(v.toString().toUtf8());
        });
    }

private:
    void fail(const QString& why)
    {
        timer_.stop();
        result_.状态 = QStringLiteral("failed");
        result_.说明 = why;
        const quint64 generation = generation_;
        QTimer::singleShot(0, page_.get(), [this, generation] {
            if (generation == generation_ && done_)
                std::exchange(done_, {})(std::move(result_));
        });
    }

    std::chrono::milliseconds reserve() const
    {
        return std::min<std::chrono::milliseconds>(std::chrono::milliseconds(1000), 网页等待上限 / 4);
    }

    void tick()
    {
        if (rendererGone_) {
            fail(QStringLiteral("网页的渲染进程意外结束：") + result_.地址);
            return;
        }
        if (residentBytes(page_->renderProcessPid()) > kRendererLimit) {
            page_->triggerAction(QWebEnginePage::Stop);
            page_->setUrl(QUrl(QStringLiteral("about:blank")));
            fail(QStringLiteral("网页占用的内存超过了 %1 MB，没有检查：%2").arg(kRendererLimit / kMegabyte).arg(result_.地址));
            return;
        }
        const bool late = deadline_.remainingTimeAsDuration() < reserve();
        if (!loaded_ && !late)
            return;
        if (loaded_ && !error_.isEmpty()) {
            fail(error_);
            return;
        }
        if (!loaded_) {
            timer_.stop();
            result_.状态 = QStringLiteral("unsettled");
            result_.说明 = QStringLiteral("网页没有在 %1 秒内载入完毕，按当时的内容计数：%2")
                               .arg(secondsText(网页等待上限), result_.地址);
            list();
            return;
        }
        if (polling_)
            return;
        polling_ = true;
        const quint64 generation = generation_;
        page_->runJavaScript(QStringLiteral("window.qhCoverage ? window.qhCoverage.quietFor() : -2"),
                             QWebEngineScript::ApplicationWorld, [this, generation](const QVariant& v) {
                                 if (generation != generation_)
                                     return;
                                 polling_ = false;
                                 const double quiet = v.toDouble();
                                 const bool lateNow = deadline_.remainingTimeAsDuration() < reserve();
                                 if (quiet < double(quiet_.count()) && !lateNow)
                                     return;
                                 timer_.stop();
                                 if (quiet < double(quiet_.count())) {
                                     result_.状态 = QStringLiteral("unsettled");
                                     result_.说明 = QStringLiteral("网页在 %1 秒内一直在变化，按当时的内容计数：%2")
                                                        .arg(secondsText(网页等待上限), result_.地址);
                                 }
                                 list();
                             });
    }

    // The sheets the page links once it has loaded, read meanwhile.
    void tellLinks()
    {
        const quint64 generation = generation_;
        page_->runJavaScript(QStringLiteral("window.qhCoverage ? window.qhCoverage.links() : ''"),
                             QWebEngineScript::ApplicationWorld, [this, generation](const QVariant& v) {
                                 if (generation != generation_ || !已链接)
                                     return;
                                 const QJsonObject o = QJsonDocument::fromJson(v.toString().toUtf8()).object();
                                 QStringList links;
                                 for (const QJsonValue& link : o.value(QLatin1String("links")).toArray())
                                     links << link.toString();
                                 if (!links.isEmpty())
                                     已链接(o.value(QLatin1String("url")).toString(), links);
                             });
    }

    void list()
    {
        const quint64 generation = generation_;
        const QString call = QStringLiteral("window.qhCoverage ? window.qhCoverage.listing(%1, %2) : ''")
                                 .arg(kSheetLimit)
                                 .arg(kPageTextsLimit);
        page_->runJavaScript(call, QWebEngineScript::ApplicationWorld, [this, generation](const QVariant& v) {
            if (generation != generation_)
                return;
            const QJsonObject listing = QJsonDocument::fromJson(v.toString().toUtf8()).object();
            if (listing.isEmpty()) {
                fail(QStringLiteral("网页没有给出样式表列表（它也许不是 HTML 网页）：") + result_.地址);
                return;
            }
            const QString url = listing.value(QLatin1String("url")).toString();
            if (!url.isEmpty())
                result_.地址 = url;
            if (result_.状态.isEmpty())
                result_.状态 = QStringLiteral("ok");
            if (listing.value(QLatin1String("truncated")).toBool())
                result_.样式表.push_back(样式表项{false, {}, {}, {},
                                                QStringLiteral("网页的样式表太多，只检查了前面的 %1 个：%2")
                                                    .arg(listing.value(QLatin1String("sheets")).toArray().size())
                                                    .arg(result_.地址)});
            int inPage = 0;
            for (const QJsonValue& item : listing.value(QLatin1String("sheets")).toArray()) {
                const QJsonObject o = item.toObject();
                样式表项 sheet;
                sheet.内嵌 = o.value(QLatin1String("kind")).toString() == u"style";
                if (sheet.内嵌)
                    ++inPage;
                if (o.value(QLatin1String("tooLarge")).toBool()) {
                    sheet.说明 = sheet.内嵌
                                     ? QStringLiteral("网页内的样式表太大，没有读取：%1 的第 %2 个").arg(result_.地址).arg(inPage)
                                     : QStringLiteral("样式表的地址太长，没有读取：%1…").arg(o.value(QLatin1String("href")).toString());
                } else if (sheet.内嵌) {
                    sheet.文本 = o.value(QLatin1String("text")).toString();
                } else {
                    sheet.地址 = o.value(QLatin1String("url")).toString();
                }
                sheet.媒体 = o.value(QLatin1String("media")).toString();
                result_.样式表.push_back(std::move(sheet));
            }
            if (done_)
                std::exchange(done_, {})(std::move(result_));
        });
    }

    std::unique_ptr<锁定页面> page_;
    std::shared_ptr<void> view_;
    std::chrono::milliseconds quiet_;
    QTimer timer_;
    QDeadlineTimer deadline_;
    std::function<void(载入结果)> done_;
    载入结果 result_;
    QString error_;
    quint64 generation_ = 0;
    bool loaded_ = false;
    bool rendererGone_ = false;
    bool polling_ = false;
};

// Linked sheets, one after the other, through a hidden loader browser of its own.
class 浏览器读取器 : public coverage::样式表读取器 {
public:
    void 读取(const QString& address, const QString& pageAddress,
              std::function<void(StyleSheet, QString)> done) override
    {
        queue_.push_back({address, pageAddress, std::move(done)});
        if (queue_.size() == 1)
            QTimer::singleShot(0, &context_, [this] { next(); });
    }

private:
    struct 请求 {
        QString address;
        QString page;
        std::function<void(StyleSheet, QString)> done;
    };

    void finish(StyleSheet sheet, const QString& error)
    {
        请求 r = std::move(queue_.front());
        queue_.pop_front();
        r.done(std::move(sheet), error);
        if (!queue_.empty())
            QTimer::singleShot(0, &context_, [this] { next(); });
    }

    void next()
    {
        if (queue_.empty())
            return;
        const 请求& r = queue_.front();
        const QUrl url(r.address);
        if (url.isLocalFile()) {
            StyleSheet sheet;
            QString error;
            if (!QUrl(r.page).isLocalFile())
                error = QStringLiteral("网页不能读取本地文件：") + url.toDisplayString();
            else if (!loadStyleSheetFile(url.toLocalFile(), &sheet, &error) && error.isEmpty())
                error = QStringLiteral("无法读取样式表：") + url.toDisplayString();
            finish(std::move(sheet), error);
            return;
        }
        if (!browser_)
            browser_ = std::make_unique<Browser>();
        browser_->setSilent(true);
        载入网页(*browser_, r.address, [this](Document* doc) {
            StyleSheet sheet;
            QString error;
            if (doc != nullptr && doc->styleSheets().length() > 0 && doc->styleSheets().item(0)->parsed)
                sheet = *doc->styleSheets().item(0);
            else
                error = doc != nullptr && !doc->errors().isEmpty()
                            ? doc->errors().join(QLatin1Char('\n'))
                            : QStringLiteral("无法读取样式表：") + queue_.front().address;
            // The browser's own navigation ends before the next one begins.
            QTimer::singleShot(0, &context_, [this, sheet = std::move(sheet), error]() mutable {
                finish(std::move(sheet), error);
            });
        });
    }

    QObject context_;
    std::unique_ptr<Browser> browser_;
    std::deque<请求> queue_;
};

}  // namespace

覆盖页面组::覆盖页面组() : d(std::make_unique<内部>())
{
    d->profile = std::make_unique<QWebEngineProfile>();  // no storage name: off the record
    d->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    d->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    d->profile->setSpellCheckEnabled(false);
    d->profile->setUrlRequestInterceptor(&d->guard);
    锁定设置(d->profile->settings());
    QObject::connect(d->profile.get(), &QWebEngineProfile::downloadRequested, d->profile.get(),
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
}

覆盖页面组::~覆盖页面组() = default;

std::unique_ptr<coverage::检查页面> 覆盖页面组::新页面()
{
    d->quiet = quiet_;
    d->attach = attach_;
    return std::make_unique<覆盖页>(*d);
}

std::unique_ptr<coverage::样式表读取器> 覆盖页面组::新读取器()
{
    return std::make_unique<浏览器读取器>();
}

}  // namespace html

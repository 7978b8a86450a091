#include "web/coverage_page.h"

#include "web/loading.h"
#include "web/locked_page.h"
#include "web/messages.h"
#include "web/page_scripts.h"
#include "web/sheet_fetcher.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <map>
#include <vector>

namespace html {
namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kSheetLimit = 32 * kMegabyte;       // one sheet inside a page, as a fetched one
constexpr qint64 kPageTextsLimit = 64 * kMegabyte;   // all of a page's own sheets
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr auto kCountLimit = std::chrono::seconds(120);  // one count, however many selectors
// The most a page's renderer may hold (its resident memory); past it the page is given up.
constexpr qint64 kRendererLimit = qint64(1536) * kMegabyte;

QString secondsText(std::chrono::milliseconds time)
{
    return QString::number(double(time.count()) / 1000.0, 'g', 3);
}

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

// Whether each page checked is in quirks mode, by the address it ended at: which linked sheets
// a browser uses depends on it (web/sheet_fetcher.h, isUsableType).
using 页面模式表 = std::map<QString, bool>;

}  // namespace

struct 覆盖页面组::内部 {
    web::LockedProfile profile;
    QString script = web::pageScript(QStringLiteral("coverage_page"));
    std::chrono::milliseconds quiet{500};
    覆盖页面组::视图函数 attach;
    std::shared_ptr<页面模式表> modes = std::make_shared<页面模式表>();
};

namespace {

class 覆盖页 : public coverage::检查页面 {
public:
    explicit 覆盖页(覆盖页面组::内部& group)
        : page_(std::make_unique<web::LockedPage>(group.profile)), quiet_(group.quiet), modes_(group.modes)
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
            // The empty page a stopped page was left on is none of the pages checked.
            if (page_->url().toString() == QLatin1String("about:blank"))
                return;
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
        // The page's scripts and its own stylesheets run in full: its renderer's memory is
        // capped instead (the texts judged are read by the program, within its budgets).
        page_->setRendererMemoryLimit(kRendererLimit, [this] {
            if (timer_.isActive())
                fail(QStringLiteral("网页占用的内存超过了 %1 MB，没有检查：%2").arg(kRendererLimit / kMegabyte).arg(result_.地址));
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

    // The page's mode, for the linked sheets read for it.
    void noteMode(const QJsonObject& answer)
    {
        const QString url = answer.value(QLatin1String("url")).toString();
        if (!url.isEmpty())
            (*modes_)[url] = answer.value(QLatin1String("quirks")).toBool();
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
                                 noteMode(o);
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
            noteMode(listing);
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

    std::unique_ptr<web::LockedPage> page_;
    std::shared_ptr<void> view_;
    std::chrono::milliseconds quiet_;
    std::shared_ptr<页面模式表> modes_;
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

// Linked sheets through the program's own fetches (web/sheet_fetcher.h), as the hidden page has
// them: each address fetched once for the whole check however many pages link it, at most six
// at a time, each sheet counted as it arrives against its limit, and all the sheets read
// together against one budget (they make one table of rules), a sheet already handed on never
// given up for a later one. A sheet that has not arrived within the page wait is given up. A
// browser uses an http(s) sheet of another type than text/css only on a page in quirks mode
// from the page's own origin; a sheet given without a page must be CSS. Local sheets are read
// as files, for a local page only.
class 抓取读取器 : public coverage::样式表读取器 {
public:
    抓取读取器(const QString& userAgent, std::shared_ptr<const 页面模式表> modes) : modes_(std::move(modes))
    {
        fetcher_.setUserAgent(userAgent);
        fetcher_.setFinishedHandler([this] { settle(); });
    }

    void 读取(const QString& address, const QString& pageAddress,
              std::function<void(StyleSheet, QString)> done) override
    {
        const QUrl url(address);
        if (url.isLocalFile()) {
            readLocal(url, pageAddress, std::move(done));
            return;
        }
        if (!web::isFetchedScheme(url.scheme().toLower())) {
            deliver(std::move(done), {}, QStringLiteral("无法读取样式表：不支持的地址 %1").arg(url.toDisplayString()));
            return;
        }
        const bool known = fetcher_.knows(url);
        const std::shared_ptr<web::Fetch> fetch = fetcher_.fetchFor(url);
        waiting_.push_back({fetch, pageAddress, std::move(done)});
        if (!known) {
            const std::weak_ptr<web::Fetch> weak = fetch;
            QTimer::singleShot(网页等待上限, Qt::PreciseTimer, &context_, [this, weak] {
                if (const std::shared_ptr<web::Fetch> late = weak.lock())
                    expire(late);
            });
        }
        if (fetch->done)
            settle();
    }

private:
    struct 请求 {
        std::shared_ptr<web::Fetch> fetch;
        QString page;
        std::function<void(StyleSheet, QString)> done;
    };

    // done runs on the event loop, never inside the caller's own call.
    void deliver(std::function<void(StyleSheet, QString)> done, StyleSheet sheet, const QString& error)
    {
        QTimer::singleShot(0, &context_, [done = std::move(done), sheet = std::move(sheet), error]() mutable {
            done(std::move(sheet), error);
        });
    }

    bool quirks(const QString& page) const
    {
        const auto it = modes_->find(page);
        return it != modes_->end() && it->second;
    }

    // Every request whose fetch has ended gets its sheet or the reason it was not read.
    void settle()
    {
        std::vector<请求> ended;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->fetch->done) {
                ended.push_back(std::move(*it));
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
        for (请求& r : ended) {
            web::Fetch& fetch = *r.fetch;
            if (fetch.error.isEmpty() && !web::isUsableType(fetch, quirks(r.page), r.page)) {
                const QString why = web::wrongTypeText(fetch);
                if (!fetch.kept)  // no page uses it: its part of the budget is given back
                    fetcher_.refuse(r.fetch, why);
                deliver(std::move(r.done), {}, why);
                continue;
            }
            if (fetch.error.isEmpty()) {
                fetch.kept = true;
                deliver(std::move(r.done), fetch.sheet, {});
            } else {
                deliver(std::move(r.done), {}, fetch.overBudget ? overBudgetText(fetch.url.toDisplayString()) : fetch.error);
            }
        }
    }

    void expire(const std::shared_ptr<web::Fetch>& fetch)
    {
        if (fetch->done)
            return;
        fetcher_.giveUp(fetch, QStringLiteral("样式表没有在 %1 秒内读完，没有读取：%2")
                                   .arg(secondsText(网页等待上限), fetch->url.toDisplayString()));
        settle();
    }

    // A local sheet, for a local page only; its text and rules count against the same budget.
    void readLocal(const QUrl& url, const QString& pageAddress, std::function<void(StyleSheet, QString)> done)
    {
        const QString shown = url.toDisplayString();
        if (!QUrl(pageAddress).isLocalFile()) {
            deliver(std::move(done), {}, QStringLiteral("网页不能读取本地文件：") + shown);
            return;
        }
        // The file's text takes at least as much memory as its bytes; read, it takes its place by
        // what it holds.
        const QFileInfo info(url.toLocalFile());
        qint64 held = 0;
        if (info.isFile() && !fetcher_.reserve(held, info.size())) {
            deliver(std::move(done), {}, overBudgetText(shown));
            return;
        }
        StyleSheet sheet;
        QString error;
        if (!loadStyleSheetFile(url.toLocalFile(), &sheet, &error)) {
            fetcher_.release(held);
            deliver(std::move(done), {}, error.isEmpty() ? QStringLiteral("无法读取样式表：") + shown : error);
        } else if (!fetcher_.reserve(held, web::memoryFootprint(sheet))) {
            fetcher_.release(held);
            deliver(std::move(done), {}, overBudgetText(shown));
        } else {
            deliver(std::move(done), std::move(sheet), {});
        }
    }

    QString overBudgetText(const QString& shown) const
    {
        return QStringLiteral("样式表超出了这次检查的样式表总量上限（文本连同分析结果最多占 %1 内存），没有读取：%2")
            .arg(web::sizeText(fetcher_.documentLimit()), shown);
    }

    // Destroyed in reverse order: the fetches before the object their replies report to.
    QObject context_;
    web::SheetFetcher fetcher_{&context_};
    std::shared_ptr<const 页面模式表> modes_;
    std::vector<请求> waiting_;
};

}  // namespace

覆盖页面组::覆盖页面组() : d(std::make_unique<内部>()) {}

覆盖页面组::~覆盖页面组() = default;

std::unique_ptr<coverage::检查页面> 覆盖页面组::新页面()
{
    d->quiet = quiet_;
    d->attach = attach_;
    return std::make_unique<覆盖页>(*d);
}

std::unique_ptr<coverage::样式表读取器> 覆盖页面组::新读取器()
{
    return std::make_unique<抓取读取器>(d->profile.profile()->httpUserAgent(), d->modes);
}

}  // namespace html

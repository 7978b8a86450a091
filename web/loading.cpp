#include "web/loading.h"

#include "rules/file_loading.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

std::chrono::milliseconds 网页等待上限{15'000};

namespace {

// How often the web-page wait looks at the engine.
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// What the wait for a page that does not finish leaves of the limit for listing its sheets
// (at most a quarter of the limit).
constexpr auto kListingReserve = std::chrono::milliseconds(1000);

}  // namespace

html::Document* 载入单个文件(html::Browser& web1, const QString& 路径)
{
    html::Document* doc = web1.document();
    读入单个文件(*doc, 路径);
    return doc;
}

html::Document* 载入多个文件(html::Browser& web1, const QStringList& 多文件)
{
    html::Document* doc = web1.document();
    读入多个文件(*doc, 多文件);
    return doc;
}

void 载入网页(html::Browser& web1, const QString& 路径, std::function<void(html::Document*)> done)
{
    // One deadline for the whole load, page and sheets. The wait for the page leaves a little
    // of it for listing the page's sheets, so that the load still ends by the deadline when
    // the page itself never finishes.
    const QDeadlineTimer deadline(网页等待上限);
    const auto listingReserve = std::min(kListingReserve, 网页等待上限 / 4);
    // The waiter lives as a child of web1: when web1 goes, the poll, the completion handler and
    // the pending done go with it.
    auto* waiter = new QTimer(&web1);
    waiter->setInterval(kPollInterval);
    auto 正在加载 = std::make_shared<bool>(true);
    const QPointer<html::Browser> browser(&web1);

    QObject::connect(&web1, &html::Browser::documentComplete, waiter,
                     [正在加载](bool topLevel, const QString&) {
                         // Only the page's own document ends the wait; frames change nothing.
                         if (topLevel)
                             *正在加载 = false;
                     });
    QObject::connect(waiter, &QTimer::timeout, waiter,
                     [waiter, browser, 正在加载, deadline, listingReserve, done = std::move(done)]() mutable {
                         if (browser.isNull())
                             return;
                         const bool ended = !browser->busy() || !*正在加载
                                            || deadline.remainingTimeAsDuration() < listingReserve;
                         if (!ended)
                             return;
                         // A page still loading now is walked as far as it has come, and
                         // the user is told so.
                         const bool 未载入完 = browser->busy() && *正在加载;
                         const QString 网址 = browser->document()->url();
                         waiter->stop();
                         waiter->deleteLater();
                         browser->snapshotDocument(
                             [browser, 未载入完, 网址, done = std::move(done)] {
                                 if (browser.isNull())
                                     return;
                                 if (未载入完)
                                     browser->document()->addError(
                                         QStringLiteral("网页没有在 %1 秒内载入完毕，只分解了到那时为止已经载入的部分：%2")
                                             .arg(QString::number(double(网页等待上限.count()) / 1000.0, 'g', 2), 网址));
                                 if (done)
                                     done(browser->document());
                             },
                             deadline);
                     });

    web1.navigate(路径);
    waiter->start();
}

bool 判断文件存在(const QString& 路径)
{
    QString s = 路径;
    // "file:///home/a.css" names the local path "/home/a.css".
    if (s.left(8).toLower() == QLatin1String("file:///"))
        s = s.mid(7);
    if (s.isEmpty())
        return false;
    const QFileInfo info(s);
    return info.exists() && !info.isDir();
}

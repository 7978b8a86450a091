// bench_page check SITE PAGE...
// bench_page click SITE PAGE [COUNT]
//
// The page tab against real pages, served from the folder SITE on loopback (every file of it).
//
// check: each PAGE (a path in SITE) is read as a web-page document reads it and shown with the
// document's rules; for every element of it, every winner the matched-rule view names is checked
// against the engine (set as the element's own !important style it changes nothing; an
// inherited value is what the ancestor computes, and every element between inherits it).
// Prints per page:
//   qh-page-check page=... elements=... winners=... disagreements=... inspect_ms_mean=... inspect_ms_max=...
// then each disagreement on a line of its own ("  ! ...").
//
// click: PAGE opened in a document window (web-page mode), the tab 页面 shown; then COUNT
// elements (20 unless given) spread over the page are picked with the pointer, as a user
// does: from the click until the matched-rule view is filled and painted and the event loop is
// idle. Prints:
//   qh-page-click page=... rules=... elements=... click_ms_median=... click_ms_max=... click_ms_mean=...
#include "bench/sandbox.h"
#include "document/form_sin_file.h"
#include "document/matched_rules_view.h"
#include "document/page_view.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "store/module_database.h"
#include "tests/support/inspected_site.h"
#include "tests/support/loopback_http_server.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray typeOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"html" || suffix == u"htm")
        return "text/html; charset=utf-8";
    if (suffix == u"css")
        return "text/css";
    if (suffix == u"js")
        return "text/javascript";
    if (suffix == u"svg")
        return "image/svg+xml";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"gif")
        return "image/gif";
    if (suffix == u"woff2")
        return "font/woff2";
    return "application/octet-stream";
}

void serveFolder(LoopbackHttpServer& server, const QString& folder)
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString relative = QDir(folder).relativeFilePath(path);
        server.route(u'/' + relative, 200, file.readAll(), {{"Content-Type", typeOf(path)}});
    }
}

int check(LoopbackHttpServer& server, const QStringList& pages)
{
    int total = 0;
    for (const QString& page : pages) {
        InspectedSite site;
        if (!site.open(server.url(u'/' + page), 1280, 800)) {
            say(QStringLiteral("qh-page-check page=%1 failed").arg(page));
            continue;
        }
        // Let the page's scripts settle (classes added after the load).
        QTest::qWait(1000);
        site.apply();
        const int count = site.elementCount();
        int winners = 0;
        QStringList disagreements;
        double sum = 0;
        double longest = 0;
        int inspected = 0;
        for (int n = 0; n < count; ++n) {
            QElapsedTimer clock;
            clock.start();
            const std::optional<web::InspectedPage::Inspected> r = site.inspectNth(n);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (!r || !r->ok)
                continue;
            ++inspected;
            sum += ms;
            longest = std::max(longest, ms);
            const cascade::ElementFacts& element = r->answer.chain.front();
            const QStringList answers = site.disagreementsOfWinners(n, r->inspection.winners);
            for (std::size_t i = 0; i < r->inspection.winners.size(); ++i) {
                const cascade::Winner& w = r->inspection.winners[i];
                const QString why = answers.value(qsizetype(i));
                ++winners;
                if (!why.isEmpty())
                    disagreements << QStringLiteral("  ! element %1 %2: %3: %4%5 (depth %6): %7")
                                         .arg(n)
                                         .arg(cascade::elementLabel(element), w.property, w.name,
                                              w.important ? QStringLiteral(" !important") : QString())
                                         .arg(w.depth)
                                         .arg(why);
            }
        }
        say(QStringLiteral("qh-page-check page=%1 rules=%2 elements=%3 winners=%4 disagreements=%5 inspect_ms_mean=%6 "
                           "inspect_ms_max=%7")
                .arg(page)
                .arg(site.model ? site.model->rules().size() : 0)
                .arg(inspected)
                .arg(winners)
                .arg(disagreements.size())
                .arg(inspected ? sum / inspected : 0, 0, 'f', 1)
                .arg(longest, 0, 'f', 1));
        for (const QString& d : std::as_const(disagreements))
            say(d);
        total += int(disagreements.size());
    }
    return total == 0 ? 0 : 3;
}

bool waitFor(const std::function<bool()>& ready, int ms)
{
    for (int waited = 0; waited < ms && !ready(); waited += 2)
        QTest::qWait(2);
    return ready();
}

int click(LoopbackHttpServer& server, const QString& page, int count)
{
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    if (!准备数据库文件(数据库路径))
        return 1;
    FormSinFile w;
    w.文件路径 = server.url(u'/' + page).toString();
    w.文件名 = QFileInfo(page).fileName();
    w.处理单个文件 = 3;
    w.resize(1600, 1000);
    bool filled = false;
    QObject::connect(&w, &FormSinFile::ruleListFilled, &w, [&] { filled = true; });
    w.show();
    if (!waitFor([&] { return filled; }, 120000))
        return 1;
    PageView* view = w.页面页;
    bool applied = false;
    QObject::connect(view, &PageView::sheetsApplied, view, [&] { applied = true; });
    w.SSTab1->setCurrentIndex(4);
    view->设置宽度(1280);
    if (!waitFor([&] { return applied; }, 120000))
        return 1;
    QTest::qWait(1000);
    web::InspectedPage* inspected = view->页面();
    // Points over elements spread down the page's first screen.
    QString points;
    bool answered = false;
    inspected->page()->runJavaScript(
        QStringLiteral("(function(n){var all=document.body.getElementsByTagName('*'),out=[];"
                       "for(var i=0;i<all.length&&out.length<4*n;++i){var r=all[i].getBoundingClientRect();"
                       "if(r.width>4&&r.height>4&&r.top>=0&&r.bottom<window.innerHeight&&r.left>=0&&r.right<window.innerWidth)"
                       "out.push(Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2));}"
                       "var step=Math.max(1,Math.floor(out.length/n)),pick=[];for(var k=0;k<out.length&&pick.length<n;k+=step)pick.push(out[k]);"
                       "return pick.join(';');})(%1)")
            .arg(count),
        QWebEngineScript::MainWorld, [&](const QVariant& v) {
            points = v.toString();
            answered = true;
        });
    if (!waitFor([&] { return answered; }, 30000) || points.isEmpty())
        return 1;
    QWidget* input = view->视图()->focusProxy();
    std::vector<double> times;
    for (const QString& p : points.split(u';')) {
        const QPointF at(p.section(u',', 0, 0).toDouble(), p.section(u',', 1, 1).toDouble());
        view->开始选取(true);
        QMouseEvent move(QEvent::MouseMove, at, input->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(input, &move);
        QTest::qWait(100);
        bool done = false;
        const QMetaObject::Connection c = QObject::connect(view, &PageView::inspected, view, [&] { done = true; });
        QElapsedTimer clock;
        clock.start();
        QMouseEvent press(QEvent::MouseButtonPress, at, input->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(input, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, input->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(input, &release);
        waitFor([&] { return done; }, 30000);
        // Painted: the tree repaints now, and the loop is idle after it.
        view->规则视图()->列表()->viewport()->repaint();
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(c);
        if (done)
            times.push_back(ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (const double t : times)
        sum += t;
    say(QStringLiteral("qh-page-click page=%1 rules=%2 elements=%3 click_ms_median=%4 click_ms_max=%5 click_ms_mean=%6")
            .arg(page)
            .arg(inspected->model() ? inspected->model()->rules().size() : 0)
            .arg(times.size())
            .arg(sorted.empty() ? 0 : sorted[sorted.size() / 2], 0, 'f', 1)
            .arg(sorted.empty() ? 0 : sorted.back(), 0, 'f', 1)
            .arg(times.empty() ? 0 : sum / double(times.size()), 0, 'f', 1));
    return times.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::prepareProcessEnvironment();
    QTemporaryDir sandbox;
    if (!进入沙盒(sandbox))
        return 1;
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || (args[0] != u"check" && args[0] != u"click")) {
        std::fputs("用法：bench_page check 网站目录 网页...\n      bench_page click 网站目录 网页 [元素数]\n", stderr);
        return 2;
    }
    const QString data = sandbox.path() + QStringLiteral("/datafolder");
    QDir().mkpath(data);
    platform::setDataFolder(data);
    LoopbackHttpServer server;
    serveFolder(server, args[1]);
    if (args[0] == u"check")
        return check(server, args.mid(2));
    return click(server, args[2], args.size() > 3 ? args[3].toInt() : 20);
}

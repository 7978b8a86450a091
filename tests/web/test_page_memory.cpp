// What a page may cost in memory, measured by this process on itself: a sheet that never ends,
// sent as fast as it is read, and pages of many large sheets stay within their limits and keep
// the whole process under 1 GB, while what fits is kept. The server runs on a thread of its own
// so that it goes on sending while this thread is busy, as the program's is while it parses.
#include "rules/extraction.h"
#include "web/browser.h"
#include "web/loading.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <functional>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// The most this process has held in memory since the last reset, in bytes.
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// What this process holds in memory now, in bytes.
qint64 currentMemory()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

// From now on, peakMemory() counts from what the process holds now.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class ServerThread : public QThread {
public:
    explicit ServerThread(std::function<void(LoopbackHttpServer&)> setup) : setup_(std::move(setup)) {}
    ~ServerThread() override
    {
        quit();
        wait();
    }
    quint16 start()
    {
        QThread::start();
        ready_.acquire();
        return port_;
    }

protected:
    void run() override
    {
        LoopbackHttpServer server;
        setup_(server);
        port_ = server.port();
        ready_.release();
        exec();
    }

private:
    std::function<void(LoopbackHttpServer&)> setup_;
    QSemaphore ready_;
    quint16 port_ = 0;
};

// Makes this thread slow to handle what other threads hand it (each call takes half a millisecond more),
// as a busy or slower machine is: the network's thread then delivers data faster than this one
// takes it. Past 1.5 GB it stops slowing down, so that a fault shows as a failure.
class SlowThread : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall || !slow_)
            return false;
        QElapsedTimer spin;
        spin.start();
        while (spin.nsecsElapsed() < 500'000) {
        }
        if (++calls_ % 256 == 0 && currentMemory() > 1536 * kMegabyte)
            slow_ = false;
        return false;
    }

private:
    bool slow_ = true;
    quint64 calls_ = 0;
};

// A rule as real sheets have them, and one with as little as a rule can have.
const QByteArray kTypicalRule = ".nav-tabs .nav-item > a.active:hover{color:#495057;margin:0 auto;padding:.5rem 1rem;"
                                "border:1px solid #dee2e6}\n";
const QByteArray kSmallestRule = "a{b:c}\n";

QByteArray pageLinking(const QStringList& sheets)
{
    QByteArray page = "<!doctype html><html><head><style>h1{color:red}</style>";
    for (const QString& sheet : sheets)
        page += "<link rel=stylesheet href=\"" + sheet.toUtf8() + "\">";
    return page + "</head><body>x</body></html>";
}

}  // namespace

class TestPageMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { 网页等待上限 = 15s; }
    void pageStaysUnderOneGigabyte_data();
    void pageStaysUnderOneGigabyte();

private:
    std::unique_ptr<ServerThread> server_;
    quint16 port_ = 0;
};

void TestPageMemory::initTestCase()
{
    server_ = std::make_unique<ServerThread>([](LoopbackHttpServer& server) {
        server.route(QStringLiteral("/small.css"), 200, "p{margin:0}", {{"Content-Type", "text/css"}});
        server.endless(QStringLiteral("/endless.css"));
        server.endless(QStringLiteral("/endless2.css"));
        server.route(QStringLiteral("/endless.html"), 200,
                     pageLinking({QStringLiteral("endless.css"), QStringLiteral("small.css"),
                                  QStringLiteral("endless2.css")}));
        for (const auto& [name, rule] : {std::pair{"typical", kTypicalRule}, std::pair{"smallest", kSmallestRule}}) {
            QStringList sheets;
            for (int i = 0; i < 10; ++i) {
                const QString sheet = QStringLiteral("%1-%2.css").arg(QLatin1String(name)).arg(i);
                // Half of them say how long they are, half come chunked without a length.
                server.stream(u'/' + sheet, 30 * kMegabyte, i % 2 == 0, rule);
                sheets << sheet;
            }
            server.route(QStringLiteral("/%1.html").arg(QLatin1String(name)), 200, pageLinking(sheets));
        }
    });
    port_ = server_->start();
    QVERIFY(port_ != 0);
}

void TestPageMemory::pageStaysUnderOneGigabyte_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("slowThread");       // this thread takes what arrives slowly
    QTest::addColumn<QStringList>("tooLarge");  // sheets named as past their own limit
    QTest::addColumn<int>("atLeastKept");       // linked sheets read whole, at least
    const QStringList endless{QStringLiteral("endless.css"), QStringLiteral("endless2.css")};
    QTest::newRow("two sheets that never end") << QStringLiteral("/endless.html") << false << endless << 1;
    QTest::newRow("two sheets that never end, sent faster than taken")
        << QStringLiteral("/endless.html") << true << endless << 1;
    QTest::newRow("ten 30 MB sheets") << QStringLiteral("/typical.html") << false << QStringList{} << 1;
    QTest::newRow("ten 30 MB sheets of the smallest rules")
        << QStringLiteral("/smallest.html") << false << QStringList{} << 0;
}

void TestPageMemory::pageStaysUnderOneGigabyte()
{
    QFETCH(QString, page);
    QFETCH(bool, slowThread);
    QFETCH(QStringList, tooLarge);
    QFETCH(int, atLeastKept);
    FakeDialogs dialogs;
    网页等待上限 = 60s;  // the limits end these loads, not the deadline
    QVERIFY(resetPeakMemory());
    const qint64 before = peakMemory();

    html::Browser web1;
    web1.setSilent(true);
    SlowThread slow;
    if (slowThread)
        qApp->installEventFilter(&slow);
    html::Document* doc = nullptr;
    载入网页(web1, QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(page),
             [&](html::Document* loaded) { doc = loaded; });
    QTRY_VERIFY_WITH_TIMEOUT(doc != nullptr, 120000);
    qApp->removeEventFilter(&slow);
    // Taken apart as the batch command does.
    const 提取结果 walk = 加载DocCss到数组(*doc, false);
    const qint64 peak = peakMemory();
    qInfo("%s: peak %lld MB (%lld MB before the load), %lld rules",
          qPrintable(QString::fromUtf8(QTest::currentDataTag())), peak / kMegabyte,
          before / kMegabyte, qint64(walk.规则数组.size() - 1));
    QVERIFY2(peak < 1024 * kMegabyte, qPrintable(QString::number(peak / kMegabyte)));

    // The page itself is kept, with every sheet that fits; each one left out is named.
    const QString errors = doc->errors().join(QLatin1Char('\n'));
    QVERIFY(doc->styleSheets().length() >= 2);
    QCOMPARE(doc->styleSheets().item(0)->cssText, QStringLiteral("h1{color:red}"));
    int kept = 0;
    for (int i = 1; i < doc->styleSheets().length(); ++i) {
        const html::StyleSheet* sheet = doc->styleSheets().item(i);
        if (!sheet->cssText.isEmpty()) {
            ++kept;
        } else {
            QVERIFY2(errors.contains(QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(sheet->href)),
                     qPrintable(errors));
        }
    }
    QVERIFY2(kept >= atLeastKept, qPrintable(errors));
    for (const QString& sheet : tooLarge)
        QVERIFY2(errors.contains(QStringLiteral("样式表太大（超过 32 MB），没有读取：http://127.0.0.1:%1/%2")
                                     .arg(port_)
                                     .arg(sheet)),
                 qPrintable(errors));
}

QH_TEST_MAIN(TestPageMemory)
#include "test_page_memory.moc"

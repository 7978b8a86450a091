// Loading: one file, several files into one document, the web-page wait against a loopback
// server, and the file-existence test of the reopen button.
#include "web/loading.h"
#include "web/browser.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>

// The file tests write style sheets into dir_ and load them by path; the page tests load routes of
// site_, which initTestCase() sets up once. Page loads end through a callback, so those tests have
// to keep the event loop running until it arrives. Several of them shorten the global limit
// 网页等待上限, which cleanup() puts back after every test.
class TestLoading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void fileExists_data();
    void fileExists();
    void singleFile();
    void unreadableFileIsReported_data();
    void unreadableFileIsReported();
    void severalFilesInOrder();
    void pageEndsWhenComplete();
    void pageThatNeverCompletesEndsAtTheLimit();
    void tricklingSheetsEndWithTheLimit();
    void browserGoneDuringTheWait();
    void cancelDuringTheWaitKeepsWhatWasRead();
    void twoPagesOutOfTimeNameTheirPage();

private:
    // A null result with endedAfter at -1 means that the load had not ended when loadTimed() gave
    // up.
    struct TimedLoad {
        html::Document* result = nullptr;
        qint64 endedAfter = -1;  // milliseconds from the start to done
    };
    // Loads the page through the web-page wait and waits (at most 60 s) for its end.
    TimedLoad loadTimed(html::Browser& web1, const QString& path);
    QString write(const QString& name, const QByteArray& bytes);
    // Shared by all tests of a run, so a test that writes a name used before replaces that file.
    QTemporaryDir dir_;
    LoopbackHttpServer site_;
};

// Returns the full path, or an empty string if the file cannot be opened. The QFile is closed on
// leaving, so the bytes are on disk before the caller uses the path.
QString TestLoading::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return file.fileName();
}

// The time is taken inside the callback, so the 20 ms polling steps do not add to it. The loop
// watches result and not endedAfter, so a load counts as ended once a document has been delivered.
TestLoading::TimedLoad TestLoading::loadTimed(html::Browser& web1, const QString& path)
{
    TimedLoad load;
    QElapsedTimer clock;
    clock.start();
    载入网页(web1, site_.url(path).toString(), [&](html::Document* doc) {
        load.endedAfter = clock.elapsed();
        load.result = doc;
    });
    // qWait() processes events, without which the load could not advance or call back.
    for (int waited = 0; waited < 60000 && load.result == nullptr; waited += 20)
        QTest::qWait(20);
    return load;
}

void TestLoading::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(site_.isListening());
    site_.route(QStringLiteral("/a.css"), 200, "p{margin:0}", {{"Content-Type", "text/css"}});
    // One inline sheet and one linked sheet, both complete: the plain case, in which the wait ends
    // without reaching the limit.
    site_.route(QStringLiteral("/page.html"), 200,
                "<html><head><style>h1{color:red}</style><link rel=stylesheet href=a.css>"
                "</head><body>x</body></html>");
    site_.route(QStringLiteral("/frame.html"), 200, "<html><body>frame</body></html>");
    // The script never finishes, so the page never completes; the frame does. The sheet never
    // finishes either (the page does not wait for it: the program fetches it).
    site_.neverFinish(QStringLiteral("/never.css"));
    site_.neverFinish(QStringLiteral("/never.js"), "text/javascript");
    // The script has neither async nor defer, so it holds up the parser and with it the completion
    // of the page.
    site_.route(QStringLiteral("/stuck.html"), 200,
                "<html><head><style>b{x:y}</style></head><body><iframe src=frame.html></iframe>"
                "<link rel=stylesheet href=never.css><script src=never.js></script></body></html>");

    // 60 sheets from a server that sends one byte of each every 0.2 s.
    QByteArray trickling = "<html><head><style>h1{color:red}</style>";
    // Each sheet is 20 times 6 bytes, 120 in all, so at 0.2 s a byte it needs about 24 s. That is
    // far more than the limit its test sets, although data keeps arriving.
    for (int i = 0; i < 60; ++i) {
        const QString path = QStringLiteral("/t%1.css").arg(i);
        site_.trickle(path, QByteArray("a{b:c}").repeated(20), 200);
        // mid(1) drops the leading slash, so the link reads t0.css and is resolved against the
        // page's address.
        trickling += "<link rel=stylesheet href=" + path.mid(1).toUtf8() + '>';
    }
    site_.route(QStringLiteral("/trickling.html"), 200, trickling + "</head><body>x</body></html>");

    // A page that stops arriving after its head: it never completes.
    site_.neverFinish(QStringLiteral("/half.html"), "text/html",
                      "<html><head><style>h1{color:red}</style><link rel=stylesheet href=a.css>"
                      "<link rel=stylesheet href=never.css></head><body>");
    // Both pages link the same stalled sheet, so the sheet's address alone cannot tell their
    // messages apart.
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two")})
        site_.route(QStringLiteral("/%1.html").arg(name), 200,
                    QStringLiteral("<html><head><style>.%1{a:b}</style><link rel=stylesheet href=never.css>"
                                   "</head><body>x</body></html>")
                        .arg(name)
                        .toUtf8());
}

// Runs after every test and every data row, failed ones included, so a short limit cannot leak
// into the next test. The tests that set no limit of their own count on these 15 s.
void TestLoading::cleanup()
{
    网页等待上限 = std::chrono::milliseconds(15'000);
}

void TestLoading::fileExists_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    const QString file = write(QStringLiteral("a.css"), "a{}");
    const QString hidden = write(QStringLiteral(".hidden.css"), "a{}");
    const QString readOnly = write(QStringLiteral("ro.css"), "a{}");
    // Permissions are changed after the write, because write() has to open the file for writing.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    QTest::newRow("plain path") << file << true;
    // The path is absolute and starts with a slash, so the address gets three slashes in all. The
    // scheme must be recognised in either case, as the next row shows.
    QTest::newRow("file address") << QStringLiteral("file://") + file << true;
    QTest::newRow("file address in capitals") << QStringLiteral("FILE://") + file << true;
    QTest::newRow("hidden file") << hidden << true;
    QTest::newRow("read-only file") << readOnly << true;
    // A folder exists but is not a file, so the answer is false in both spellings.
    QTest::newRow("folder") << dir_.path() << false;
    QTest::newRow("folder as file address") << QStringLiteral("file://") + dir_.path() << false;
    QTest::newRow("missing") << dir_.filePath(QStringLiteral("missing.css")) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("web address") << QStringLiteral("http://127.0.0.1/a.css") << false;
}

void TestLoading::fileExists()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(判断文件存在(path), expected);
}

void TestLoading::singleFile()
{
    FakeDialogs dialogs;
    const QString path = write(QStringLiteral("one.css"), "h1 { color: red }\np{}");
    html::Browser web1;
    web1.navigate(QStringLiteral("about:blank"));
    html::Document* doc = 载入单个文件(web1, path);
    QVERIFY(doc != nullptr);
    QCOMPARE(doc->styleSheets().length(), 1);
    QCOMPARE(doc->styleSheets().item(0)->href, path);
    // The empty rule p{} counts as well, hence two.
    QCOMPARE(doc->styleSheets().item(0)->ruleCount(), 2);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestLoading::unreadableFileIsReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << dir_.filePath(QStringLiteral("missing.css"));
    QTest::newRow("folder") << dir_.path();
    // The length is given because the data contains zero bytes; without it the QByteArray would
    // stop at the first one and the file would be empty.
    QTest::newRow("binary") << write(QStringLiteral("bin.css"), QByteArray("\x00\x01\x02\x00PNG", 7));
}

void TestLoading::unreadableFileIsReported()
{
    QFETCH(QString, path);
    FakeDialogs dialogs;
    html::Browser web1;
    html::Document* doc = 载入单个文件(web1, path);
    // A failed read still yields a document, just one without sheets, and exactly one critical
    // message with some text.
    QVERIFY(doc != nullptr);
    QCOMPARE(doc->styleSheets().length(), 0);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].icon, platform::MessageIcon::Critical);
    QVERIFY(!dialogs.messages[0].text.isEmpty());
}

void TestLoading::severalFilesInOrder()
{
    FakeDialogs dialogs;
    const QString a = write(QStringLiteral("m1.css"), "a{x:1}");
    const QString b = write(QStringLiteral("m2.css"), "b{x:2}");
    const QString gone = dir_.filePath(QStringLiteral("gone.css"));
    html::Browser web1;
    // m2 is passed before m1, so the checks below tell the order of the list from an order by
    // name. The missing file between them must leave no gap: a becomes item 1.
    html::Document* doc = 载入多个文件(web1, {b, QString(), gone, a, QString()});
    QCOMPARE(doc->styleSheets().length(), 2);
    QCOMPARE(doc->styleSheets().item(0)->href, b);
    QCOMPARE(doc->styleSheets().item(1)->href, a);
    // Empty entries are skipped silently; the missing file is reported, once.
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("gone.css")));

    // A second recorder starts with no messages, so the report about gone.css above does not count
    // against this load.
    FakeDialogs quiet;
    html::Browser empty;
    QCOMPARE(载入多个文件(empty, {QString(), QString()})->styleSheets().length(), 0);
    QVERIFY(quiet.messages.isEmpty());
}

void TestLoading::pageEndsWhenComplete()
{
    FakeDialogs dialogs;
    html::Browser web1;
    web1.setSilent(true);
    html::Document* result = nullptr;
    int calls = 0;
    载入网页(web1, site_.url(QStringLiteral("/page.html")).toString(), [&](html::Document* doc) {
        result = doc;
        ++calls;
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
    // The callback receives the browser's own document and not a copy, as the pointers are equal.
    QCOMPARE(result, web1.document());
    QCOMPARE(result->styleSheets().length(), 2);
    // An inline sheet is recognised by its empty href; a linked one keeps the href as written in
    // the page, not the resolved address.
    QVERIFY(result->styleSheets().item(0)->href.isEmpty());
    QCOMPARE(result->styleSheets().item(1)->href, QStringLiteral("a.css"));
    QCOMPARE(result->styleSheets().item(1)->cssText, QStringLiteral("p{margin:0}"));
    // Leaves time for a second, unwanted call to arrive before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(calls, 1);  // done runs once
}

void TestLoading::pageThatNeverCompletesEndsAtTheLimit()
{
    FakeDialogs dialogs;
    网页等待上限 = std::chrono::milliseconds(3000);
    html::Browser web1;
    web1.setSilent(true);
    QStringList frames;
    // Connected before the load starts, so that the frame's completion cannot be missed.
    connect(&web1, &html::Browser::documentComplete, this, [&](bool topLevel, const QString& url) {
        if (!topLevel)
            frames << url;
    });
    const auto [result, endedAfter] = loadTimed(web1, QStringLiteral("/stuck.html"));
    QVERIFY(result != nullptr);
    // The frame completed first, and that did not end the wait: only the limit did, and the
    // whole load, the stalled sheet included, ended with it.
    QVERIFY(!frames.isEmpty());
    // The lower bound allows 100 ms of timer tolerance. The upper bound is twice the limit, so a
    // second full wait for the sheet after the one for the page, 3 s and 3 s, would fail.
    QVERIFY2(endedAfter >= 2900 && endedAfter < 6000, qPrintable(QString::number(endedAfter)));
    // What the engine holds at that moment is collected; the stalled sheet is listed empty
    // and named in the message.
    QCOMPARE(result->styleSheets().length(), 2);
    QCOMPARE(result->styleSheets().item(0)->ruleCount(), 1);
    QCOMPARE(result->styleSheets().item(1)->href, QStringLiteral("never.css"));
    QVERIFY(result->styleSheets().item(1)->ruleCount() == 0);
    // The user is told that the page had not finished and which sheet was not read.
    QCOMPARE(result->errors().size(), 2);
    QVERIFY2(result->errors().at(0).contains(QStringLiteral("没有在 3 秒内读完"))
                 && result->errors().at(0).contains(QStringLiteral("never.css")),
             qPrintable(result->errors().at(0)));
    // The message about the page follows the one about the sheets.
    QCOMPARE(result->errors().at(1),
             QStringLiteral("网页没有在 3 秒内载入完毕，只分解了到那时为止已经载入的部分：")
                 + site_.url(QStringLiteral("/stuck.html")).toString());
}

void TestLoading::tricklingSheetsEndWithTheLimit()
{
    FakeDialogs dialogs;
    网页等待上限 = std::chrono::milliseconds(2000);
    html::Browser web1;
    web1.setSilent(true);
    const auto [result, endedAfter] = loadTimed(web1, QStringLiteral("/trickling.html"));
    QVERIFY(result != nullptr);
    // One deadline for the page and every sheet, not a wait per sheet.
    QVERIFY2(endedAfter >= 1900 && endedAfter < 5000, qPrintable(QString::number(endedAfter)));
    // The inline sheet is item 0 and the 60 linked ones follow it, so the loop below starts at 1.
    QCOMPARE(result->styleSheets().length(), 61);
    QCOMPARE(result->styleSheets().item(0)->ruleCount(), 1);
    for (int i = 1; i <= 60; ++i)
        QVERIFY(result->styleSheets().item(i)->cssText.isEmpty());
    // The sheets not read are listed in one message, the first 20 by name.
    QCOMPARE(result->errors().size(), 1);
    const QString message = result->errors().at(0);
    QVERIFY2(message.startsWith(QStringLiteral("以下 60 个样式表没有在 2 秒内读完")), qPrintable(message));
    QVERIFY2(message.contains(site_.url(QStringLiteral("/t0.css")).toString()), qPrintable(message));
    // Of 60 unread sheets 20 are named, which leaves 40 for the closing count.
    QVERIFY2(message.contains(QStringLiteral("另有 40 个")), qPrintable(message));
}

void TestLoading::browserGoneDuringTheWait()
{
    FakeDialogs dialogs;
    网页等待上限 = std::chrono::milliseconds(500);
    bool ran = false;
    {
        // Allocated on the heap so that it can be destroyed in mid-load. The page cannot complete,
        // so after 100 ms of a 500 ms limit the wait is still running.
        auto* web1 = new html::Browser;
        载入网页(*web1, site_.url(QStringLiteral("/stuck.html")).toString(),
                 [&](html::Document*) { ran = true; });
        QTest::qWait(100);
        delete web1;
    }
    // Waits well past the limit, so that a timer surviving the browser would have fired and set
    // ran.
    QTest::qWait(1500);
    QVERIFY(!ran);
}

void TestLoading::cancelDuringTheWaitKeepsWhatWasRead()
{
    FakeDialogs dialogs;
    html::Browser web1;
    web1.setSilent(true);
    int read = 0;
    // Counts the sheets read so far, which lets the test cancel at a known point: a.css is in and
    // never.css is still pending.
    connect(&web1, &html::Browser::sheetsProgress, this, [&](int done, int) { read = done; });
    html::Document* result = nullptr;
    QElapsedTimer clock;
    载入网页(web1, site_.url(QStringLiteral("/half.html")).toString(), [&](html::Document* doc) {
        result = doc;
    });
    // The page is still loading; the sheet it links has been read, the other never will be.
    QTRY_VERIFY_WITH_TIMEOUT(read == 1, 15000);
    QVERIFY(web1.busy());
    // Started just before the cancel, so the time to reach read == 1 is not included. Ending
    // within 3 s shows that the load did not sit out the 15 s limit.
    clock.start();
    web1.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(result != nullptr, 5000);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // The inline sheet, the one read and the one not read all stay listed in page order; the
    // unread one has no text.
    QCOMPARE(result->styleSheets().length(), 3);
    QCOMPARE(result->styleSheets().item(0)->cssText, QStringLiteral("h1{color:red}"));
    QCOMPARE(result->styleSheets().item(1)->cssText, QStringLiteral("p{margin:0}"));
    QVERIFY(result->styleSheets().item(2)->cssText.isEmpty());
    // One message for the cancel, one naming the sheet not read; none about the time.
    const QString address = site_.url(QStringLiteral("/half.html")).toString();
    QCOMPARE(result->errors().size(), 2);
    // Here the message about the page comes first and the one about the sheet second, the reverse
    // of a load that runs into the limit.
    QCOMPARE(result->errors().at(0), QStringLiteral("已取消载入网页：%1，只分解了取消前已经读到的样式表。").arg(address));
    QVERIFY2(result->errors().at(1).contains(site_.url(QStringLiteral("/never.css")).toString()),
             qPrintable(result->errors().at(1)));
}

void TestLoading::twoPagesOutOfTimeNameTheirPage()
{
    FakeDialogs dialogs;
    网页等待上限 = std::chrono::milliseconds(1500);
    html::Browser first;
    html::Browser second;
    QMap<QString, html::Document*> results;
    // Both loads are started before the event loop runs again, so they wait side by side under the
    // same limit. Each callback stores its document under its page's name, so the order in which
    // they end does not matter.
    for (auto [browser, name] : {std::pair{&first, QStringLiteral("one")}, std::pair{&second, QStringLiteral("two")}}) {
        browser->setSilent(true);
        载入网页(*browser, site_.url(QStringLiteral("/%1.html").arg(name)).toString(),
                 [&results, name](html::Document* doc) { results[name] = doc; });
    }
    QTRY_VERIFY_WITH_TIMEOUT(results.size() == 2, 20000);
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two")}) {
        const QString own = site_.url(QStringLiteral("/%1.html").arg(name)).toString();
        const QString other = site_.url(QStringLiteral("/%1.html").arg(name == QLatin1String("one") ? "two" : "one")).toString();
        const QStringList errors = results[name]->errors();
        QCOMPARE(errors.size(), 1);
        // The limit is shown with its fraction, 1500 ms as 1.5 秒. The message must hold this
        // page's address and not the other's, which would fail if the two waits shared their list
        // of unread sheets.
        QVERIFY2(errors.at(0).startsWith(QStringLiteral("以下 1 个样式表没有在 1.5 秒内读完"))
                     && errors.at(0).contains(own) && !errors.at(0).contains(other),
                 qPrintable(errors.at(0)));
    }
}

QH_TEST_MAIN(TestLoading)
#include "test_loading.moc"

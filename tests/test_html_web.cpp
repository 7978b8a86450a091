// The HTML engine on web pages served by a loopback server (two ports, so that one sheet is
// cross-origin), and the preview browser. Page loads start the browser engine: they are kept
// few and grouped in this one program.
#include "platform/data_folder.h"
#include "platform/html_engine.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// What one page load showed the tests. loadPage fills it, and the fields are a copy taken at that
// moment, except for document.
struct Loaded {
    bool busyAtOnce = false;    // busy right after navigate
    bool complete = false;      // the top document reported complete
    QStringList frames;         // frames reported complete
    // Borrowed from the browser, not owned. A later snapshot shows through the same pointer, which
    // the permission test relies on.
    html::Document* document = nullptr;
};

// Navigates, waits for the top document (at most waitMs, as the document window waits at most
// 15 seconds), then takes the snapshot, which ends by snapshotMs.
Loaded loadPage(html::Browser& browser, const QUrl& url, int waitMs = 15000, int snapshotMs = 15000)
{
    Loaded loaded;
    // The spy has to exist before navigate, or a signal sent early would be missed and the wait
    // below would run to its limit.
    QSignalSpy complete(&browser, &html::Browser::documentComplete);
    browser.setSilent(true);
    browser.navigate(url.toString());
    // Read before the event loop gets a turn, so it tells what navigate itself set and not what
    // loading did later.
    loaded.busyAtOnce = browser.busy();
    // Argument 0 of the signal is true for the top document and false for a frame; argument 1 is
    // the address.
    const auto topComplete = [&] {
        for (const QList<QVariant>& args : std::as_const(complete))
            if (args.at(0).toBool())
                return true;
        return false;
    };
    // Waits in turns of 50 ms and stops early once the page is complete: a waitMs of 3000 gives at
    // most 60 turns. Running out is no error here; the caller sees complete as false.
    for (int waited = 0; waited < waitMs && !topComplete(); waited += 50)
        QTest::qWait(50);
    loaded.complete = topComplete();
    bool done = false;
    // The snapshot is asked for even when the top document never reported complete, so a caller
    // gets a document in that case too.
    browser.snapshotDocument([&] { done = true; }, QDeadlineTimer(snapshotMs));
    // This limit is longer than the 15 seconds a snapshot gets by default, so one that ends only
    // at its deadline still counts as done.
    for (int waited = 0; waited < 30000 && !done; waited += 50)
        QTest::qWait(50);
    // Only a warning: QVERIFY leaves the function with a plain return, which does not fit a
    // function that returns a value.
    if (!done)
        qWarning("snapshot did not finish");
    // Frames that finished after the top document are counted too.
    for (const QList<QVariant>& args : std::as_const(complete))
        if (!args.at(0).toBool())
            loaded.frames << args.at(1).toString();
    loaded.document = browser.document();
    return loaded;
}

QByteArray gb18030(const QString& text)
{
    // GB18030 is not one of the encodings built into Qt, so it is looked up by name and depends on
    // the codecs this Qt build can reach.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Index 0 is the first sheet in page order. An index past the end gives null, so check the length
// before using the result.
const html::StyleSheet* sheetAt(const html::Document* document, int index)
{
    return document->styleSheets().item(index);
}

}  // namespace

// The servers and the temporary folder live for the whole run. Routes are set once in
// initTestCase, and refusesBadCertificates adds one more. Request counts carry over from test to
// test, so a test that shares an address with another must compare with the count it started from.
// Browsers are not shared: the tests that load pages make their own.
class TestHtmlWeb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsEverySheetOfAPage();
    void failedSheetsStayListedWithAnError();
    void pageOpensNoWindowAndShowsNoDialog();
    void destroyedWhileFetchingRunsNothing();
    void badAddressesAreReported_data();
    void badAddressesAreReported();
    void addressOfAStylesheetGivesThatSheet();
    void localPageReadsItsLocalSheets();
    void refusesBadCertificates();
    void previewShowsPageWithLinkedSheet();

private:
    LoopbackHttpServer site_;
    LoopbackHttpServer other_;  // a second origin
    QTemporaryDir files_;
    // Set in initTestCase. The failing page links to this path directly and through a redirect,
    // and the test expects the same address back as the href.
    QString secretPath_;
};

void TestHtmlWeb::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so none of them runs
    // against a server that is not there.
    QVERIFY(site_.isListening());
    QVERIFY(other_.isListening());
    QVERIFY(files_.isValid());
    // A local file that no remote page may read.
    secretPath_ = files_.filePath(QStringLiteral("secret.css"));
    QFile secret(secretPath_);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    // Real CSS, so that reading the file by mistake would give a sheet with text and a rule, which
    // the tests would notice.
    secret.write(".secret { color: red }");
    secret.close();

    const QByteArray css = "text/css";
    // Gives four sheets in this order: embedded text, a relative link, a link to the other port,
    // and an empty style element filled by script. The last has no text in the page source, so it
    // can only be found by asking the live document. The frame adds a fifth that must not be
    // counted.
    site_.route(QStringLiteral("/page.html"), 200, QStringLiteral(R"(<!doctype html>
<html><head><title>page</title>
<style>.embedded { color: #FFF }</style>
<link rel="stylesheet" href="css/linked.css">
<link rel="stylesheet" href="%1">
<style id="filled"></style>
<script>
  document.getElementById('filled').sheet.insertRule('.inserted { margin: 0 }', 0);
</script>
</head><body><iframe src="frame.html"></iframe></body></html>)")
                                                         .arg(other_.url(QStringLiteral("/cross.css")).toString())
                                                         .toUtf8());
    // Served in GB18030, said so only by the HTTP charset.
    site_.route(QStringLiteral("/css/linked.css"), 200,
                gb18030(QStringLiteral(".中文 { font-family: \"宋体\"; *zoom: 1 }")),
                {{"Content-Type", "text/css; charset=gb18030"}});
    other_.route(QStringLiteral("/cross.css"), 200, "#cross{padding:1px 2px}", {{"Content-Type", css}});
    site_.route(QStringLiteral("/frame.html"), 200,
                "<html><head><style>.in-frame{color:blue}</style></head><body>frame</body></html>");

    // Eight sheets: indexes 0 to 4 fail, 5 is redirected and works, 6 is embedded, 7 fails. The
    // tests go by these positions, so a new link belongs at the end or the indexes must change
    // too. missing.css has no route here, which is what brings the 404.
    site_.route(QStringLiteral("/failing.html"), 200, QStringLiteral(R"(<!doctype html>
<html><head>
<link rel="stylesheet" href="never.css">
<link rel="stylesheet" href="loop.css">
<link rel="stylesheet" href="missing.css">
<link rel="stylesheet" href="big.css">
<link rel="stylesheet" href="%1">
<link rel="stylesheet" href="moved.css">
<style>.still { color: red }</style>
<link rel="stylesheet" href="to-file.css">
</head><body>failing</body></html>)")
                                                            .arg(QUrl::fromLocalFile(secretPath_).toString())
                                                            .toUtf8());
    // Used by two pages, failing.html and stalled.html, so its request count may be above zero
    // before a test starts.
    site_.neverFinish(QStringLiteral("/never.css"));
    // The loop runs over two addresses, so comparing a redirect's target with its own address
    // would not be enough to find it.
    site_.redirect(QStringLiteral("/loop.css"), QStringLiteral("/loop2.css"));
    site_.redirect(QStringLiteral("/loop2.css"), QStringLiteral("/loop.css"));
    // One line is 13 bytes, so the sheet has 13000 bytes, well over the limit of 4096 that the
    // test sets.
    site_.route(QStringLiteral("/big.css"), 200, QByteArray("a{color:red}\n").repeated(1000),
                {{"Content-Type", css}});
    site_.redirect(QStringLiteral("/moved.css"), other_.url(QStringLiteral("/cross.css")).toString());
    site_.redirect(QStringLiteral("/to-file.css"), QUrl::fromLocalFile(secretPath_).toString());

    // The page writes what its script saw into style rules, so the test reads the results through
    // the same sheet list it checks elsewhere. The first style is added while the page loads; the
    // one for the permission comes later, when the promise settles, and so is second. The frame
    // points at an attachment, which starts a download.
    site_.route(QStringLiteral("/popup.html"), 200, R"(<!doctype html>
<html><head><script>
  var opened = window.open('popup-target.html', '_blank');
  alert('hello');
  var confirmed = confirm('sure?');
  var answer = prompt('name?', 'x');
  var style = document.createElement('style');
  style.textContent = '#result { opened: ' + (opened ? 'yes' : 'no') + '; confirmed: '
      + confirmed + '; answer: ' + answer + ' }';
  document.head.appendChild(style);
  var asked = function (state) {
    var answer = document.createElement('style');
    answer.textContent = '#permission { state: ' + state + ' }';
    document.head.appendChild(answer);
  };
  Notification.requestPermission().then(asked, function () { asked('error'); });
</script></head><body>popup<iframe src="download.bin"></iframe></body></html>)");
    site_.route(QStringLiteral("/popup-target.html"), 200, "<html><body>opened</body></html>");
    // The length is given because the data holds zero bytes: 2 letters, 2 zeros and 6 letters make
    // 10. Without it the array would end at the first zero, after 2 bytes.
    site_.route(QStringLiteral("/download.bin"), 200, QByteArray("MZ\0\0binary", 10),
                {{"Content-Type", "application/octet-stream"},
                 {"Content-Disposition", "attachment; filename=\"setup.exe\""}});
    site_.route(QStringLiteral("/stalled.html"), 200,
                "<html><head><link rel=stylesheet href=\"never.css\"></head><body></body></html>");
}

void TestHtmlWeb::listsEverySheetOfAPage()
{
    html::Browser browser;
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/page.html")));
    QVERIFY(loaded.busyAtOnce);
    QVERIFY(loaded.complete);
    // By now the snapshot has ended too, so neither the page nor a fetch of a sheet may keep the
    // browser busy.
    QVERIFY(!browser.busy());
    const html::Document* document = loaded.document;
    // The errors are joined into the failure message, so a failing run shows what went wrong and
    // not just that the list was not empty.
    QVERIFY2(document->errors().isEmpty(), qPrintable(document->errors().join(QLatin1Char('\n'))));
    QCOMPARE(document->url(), site_.url(QStringLiteral("/page.html")).toString());
    QCOMPARE(document->styleSheets().length(), 4);  // the frame's own sheet is not the page's

    const html::StyleSheet* embedded = sheetAt(document, 0);
    QCOMPARE(embedded->href, QString());
    // The sheet's cssText is the source text unchanged, while a rule's style.cssText is tidied:
    // "color: #FFF" becomes "color:#FFF". The colour must not turn into the rgb() form a browser
    // would report.
    QCOMPARE(embedded->cssText, QStringLiteral(".embedded { color: #FFF }"));
    QCOMPARE(embedded->rules.size(), 1);
    QCOMPARE(embedded->rules.at(0).style.cssText, QStringLiteral("color:#FFF"));  // as written

    const html::StyleSheet* linked = sheetAt(document, 1);
    // The href is what the link says, not the resolved address.
    QCOMPARE(linked->href, QStringLiteral("css/linked.css"));
    QCOMPARE(linked->rules.size(), 1);
    // The selector comes out right only if the charset from the HTTP header was used to decode the
    // bytes.
    QCOMPARE(linked->rules.at(0).selectorText, QStringLiteral(".中文"));
    // A standard CSS parser drops a declaration such as *zoom, so finding it here shows that the
    // rules come from the sheet's text and not from the engine's parsed list.
    QCOMPARE(linked->rules.at(0).style.cssText, QStringLiteral("font-family:\"宋体\";*zoom:1"));

    const html::StyleSheet* cross = sheetAt(document, 2);
    QCOMPARE(cross->href, other_.url(QStringLiteral("/cross.css")).toString());
    QCOMPARE(cross->cssText, QStringLiteral("#cross{padding:1px 2px}"));
    QCOMPARE(cross->rules.at(0).style.cssText, QStringLiteral("padding:1px 2px"));

    const html::StyleSheet* inserted = sheetAt(document, 3);
    QCOMPARE(inserted->href, QString());
    // This rule exists only through insertRule; the style element itself is empty.
    QCOMPARE(inserted->rules.size(), 1);
    QCOMPARE(inserted->rules.at(0).selectorText, QStringLiteral(".inserted"));
    // One past the last index, which must give null.
    QVERIFY(!sheetAt(document, 4));

    // The frame finished too, told apart from the page.
    QCOMPARE(loaded.frames, QStringList{site_.url(QStringLiteral("/frame.html")).toString()});
}

void TestHtmlWeb::failedSheetsStayListedWithAnError()
{
    html::Browser browser;
    // Set before the page is loaded, since the sheets are fetched during the load.
    browser.setSheetSizeLimit(4096);
    // The sheet that never finishes does not keep the page loading (the page never loads a
    // sheet itself); the program's own fetch of it is given up at the snapshot's deadline.
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/failing.html")), 3000, 1500);
    QVERIFY(loaded.complete);
    const html::Document* document = loaded.document;
    // A sheet that cannot be read keeps its place, so the indexes of those after it do not shift.
    QCOMPARE(document->styleSheets().length(), 8);
    // The first five links in page order, so position i in this list is also the sheet's index.
    const QStringList hrefs{QStringLiteral("never.css"), QStringLiteral("loop.css"),
                            QStringLiteral("missing.css"), QStringLiteral("big.css"),
                            QUrl::fromLocalFile(secretPath_).toString()};
    for (int i = 0; i < hrefs.size(); ++i) {
        const html::StyleSheet* sheet = sheetAt(document, i);
        QCOMPARE(sheet->href, hrefs.at(i));
        QVERIFY2(sheet->cssText.isEmpty(), qPrintable(sheet->cssText));
        QVERIFY(sheet->rules.isEmpty());
    }
    // Redirects are followed, to another origin too.
    QCOMPARE(sheetAt(document, 5)->href, QStringLiteral("moved.css"));
    // The text is that of the redirect's target, while the href stays the address written in the
    // link.
    QCOMPARE(sheetAt(document, 5)->cssText, QStringLiteral("#cross{padding:1px 2px}"));
    QCOMPARE(sheetAt(document, 6)->rules.at(0).selectorText, QStringLiteral(".still"));
    // A redirect to a local file is not followed.
    QCOMPARE(sheetAt(document, 7)->href, QStringLiteral("to-file.css"));
    QVERIFY(sheetAt(document, 7)->cssText.isEmpty());

    const QString errors = document->errors().join(QLatin1Char('\n'));
    // One error for each failed sheet: never, loop, missing, big, the direct file link and the
    // redirect to that file. The search for the local file message below is content with a single
    // match, so this count is what covers both file cases.
    QCOMPARE(document->errors().size(), 6);
    QVERIFY2(errors.contains(QStringLiteral("没有在")) && errors.contains(QStringLiteral("never.css")),
             qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("重定向循环")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("HTTP 404")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("样式表太大")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("不能读取本地文件")), qPrintable(errors));
}

void TestHtmlWeb::pageOpensNoWindowAndShowsNoDialog()
{
    // Counted before the browser is made, so the comparison below also fails if the browser itself
    // adds a window.
    const int windowsBefore = int(QGuiApplication::allWindows().size());
    html::Browser browser;
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/popup.html")));
    QVERIFY(loaded.complete);
    // One or two are both right at this point, as the permission answer may or may not have
    // arrived.
    QVERIFY(loaded.document->styleSheets().length() >= 1);
    // The page's own script saw no window, a refused confirm and a cancelled prompt.
    QCOMPARE(loaded.document->styleSheets().item(0)->rules.at(0).style.cssText,
             QStringLiteral("opened:no;confirmed:false;answer:null"));
    // The target was not even requested, so no hidden window loaded it.
    QCOMPARE(site_.requestCount(QStringLiteral("/popup-target.html")), 0);
    QCOMPARE(int(QGuiApplication::allWindows().size()), windowsBefore);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The permission request is answered later: take snapshots until the answer is there.
    const html::StyleSheet* permission = nullptr;
    // Up to 50 tries, 100 ms apart. Each needs a fresh snapshot, because the document shows the
    // page as it was when last taken.
    for (int attempt = 0; attempt < 50 && !permission; ++attempt) {
        bool done = false;
        browser.snapshotDocument([&] { done = true; });
        QTRY_VERIFY(done);
        // Null until the page has added its second style element, which keeps the loop going.
        permission = loaded.document->styleSheets().item(1);
        if (!permission)
            QTest::qWait(100);
    }
    QVERIFY(permission);
    // The page writes "error" if the promise is rejected, so "denied" means the request was
    // answered with a refusal.
    QCOMPARE(permission->rules.at(0).style.cssText, QStringLiteral("state:denied"));

    // The attachment in the frame was refused: nothing arrived in the download folder.
    const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // Demands a wholly empty folder, so the download location of the test run must hold nothing
    // beforehand. Hidden files count as well.
    QVERIFY2(downloads.entryList(QDir::Files | QDir::Hidden).isEmpty(),
             qPrintable(downloads.entryList(QDir::Files | QDir::Hidden).join(',')));
}

void TestHtmlWeb::destroyedWhileFetchingRunsNothing()
{
    // Declared outside the block, so it outlives the browser and a callback that came late would
    // still write to a living variable.
    bool done = false;
    const QString never = QStringLiteral("/never.css");
    {
        html::Browser browser;
        // The failing page may have asked for the same sheet already, so only a rise above this
        // count shows that the fetch has begun.
        const int before = site_.requestCount(never);
        browser.navigate(site_.url(QStringLiteral("/stalled.html")).toString());
        // The page asked for its sheet, which the program fetches; it never finishes.
        QTRY_VERIFY_WITH_TIMEOUT(site_.requestCount(never) > before, 15000);
        // Cannot finish yet, as the sheet is still being fetched. The closing brace then destroys
        // the browser with both the fetch and this callback pending.
        browser.snapshotDocument([&] { done = true; });
        QTest::qWait(300);
    }
    // Turns the event loop once more, so that anything still queued for the dead browser would run
    // now and show up in done.
    QTest::qWait(300);
    QVERIFY(!done);
}

void TestHtmlWeb::badAddressesAreReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("404 page") << "/no-such-page.html" << QStringLiteral("HTTP 404");
    // The empty path is a marker: the test then builds an address nobody listens on instead of
    // asking the server.
    QTest::newRow("unreachable address") << "" << QStringLiteral("无法打开网页");
}

void TestHtmlWeb::badAddressesAreReported()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QUrl url;
    std::unique_ptr<LoopbackHttpServer> closed;
    if (path.isEmpty()) {
        // A port that was just free and is closed again.
        quint16 port = 0;
        {
            // The port is read while the probe still holds it. The end of the block destroys the
            // probe and frees the port, so a connection there should be refused.
            LoopbackHttpServer probe;
            port = probe.port();
        }
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    } else {
        url = site_.url(path);
    }
    html::Browser browser;
    const Loaded loaded = loadPage(browser, url);
    // A failed load reports complete as well; otherwise loadPage would wait its full time and the
    // browser would seem stuck.
    QVERIFY(loaded.complete);
    QVERIFY(!browser.busy());
    const QString errors = loaded.document->errors().join(QLatin1Char('\n'));
    QVERIFY2(errors.contains(expected), qPrintable(errors));
    // The address asked for is kept, not that of an error page.
    QCOMPARE(loaded.document->url(), url.toString());
    QCOMPARE(loaded.document->styleSheets().length(), 0);  // no sheets of an error page
}

void TestHtmlWeb::addressOfAStylesheetGivesThatSheet()
{
    html::Browser browser;
    const QUrl url = other_.url(QStringLiteral("/cross.css"));
    const Loaded loaded = loadPage(browser, url);
    QVERIFY(loaded.complete);
    QCOMPARE(loaded.document->styleSheets().length(), 1);
    // There is no link whose text could be quoted, so the href is the full address of the sheet
    // itself.
    QCOMPARE(loaded.document->styleSheets().item(0)->href, url.toString());
    QCOMPARE(loaded.document->styleSheets().item(0)->rules.at(0).selectorText, QStringLiteral("#cross"));
}

void TestHtmlWeb::localPageReadsItsLocalSheets()
{
    QTemporaryDir dir;
    QFile css(dir.filePath(QStringLiteral("local.css")));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write(".local{border:0}");
    // Closing writes out the buffered text before the browser reads the file.
    css.close();
    QFile page(dir.filePath(QStringLiteral("page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><link rel=stylesheet href=\"local.css\"></head><body></body></html>");
    page.close();

    html::Browser browser;
    const Loaded loaded = loadPage(browser, QUrl::fromLocalFile(page.fileName()));
    QVERIFY(loaded.complete);
    // The counterpart of the refused file links: a page that is itself a local file may read the
    // sheets beside it.
    QVERIFY2(loaded.document->errors().isEmpty(), qPrintable(loaded.document->errors().join('\n')));
    QCOMPARE(loaded.document->styleSheets().length(), 1);
    QCOMPARE(loaded.document->styleSheets().item(0)->href, QStringLiteral("local.css"));
    QCOMPARE(loaded.document->styleSheets().item(0)->cssText, QStringLiteral(".local{border:0}"));
}

void TestHtmlWeb::refusesBadCertificates()
{
    // A loopback HTTPS server with a self-signed certificate that nobody trusts.
    QTemporaryDir dir;
    QProcess openssl;
    // With -nodes the key is stored without a passphrase, so QSslKey can read it below without
    // being given one.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem"))});
    // Waiting also fails if the program could not be started, so a machine without openssl skips
    // this test instead of failing it.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        QSKIP("openssl is needed to make a test certificate");
    QFile certFile(dir.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    QSslServer server;
    server.setSslConfiguration(tls);
    // Port 0 lets the system choose a free one; serverPort gives the number for the address below.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int answered = 0;
    // Data becomes readable only after the TLS handshake, so answered counts requests from clients
    // that accepted the certificate. It stays 0 when they break off first.
    connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [&answered, socket] {
                ++answered;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 60\r\n"
                              "Connection: close\r\n\r\n"
                              "<html><head><style>a{color:red}</style></head></html>     ");
                socket->disconnectFromHost();
            });
        }
    });
    const QString secure = QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort());

    html::Browser browser;
    const Loaded page = loadPage(browser, QUrl(secure + QStringLiteral("/page.html")));
    QVERIFY(page.complete);
    QCOMPARE(page.document->styleSheets().length(), 0);
    QVERIFY2(page.document->errors().join('\n').contains(QStringLiteral("无法打开网页")),
             qPrintable(page.document->errors().join('\n')));

    // A sheet behind the bad certificate, linked from a plain page, is not read either.
    site_.route(QStringLiteral("/secure-link.html"), 200,
                QStringLiteral("<html><head><link rel=stylesheet href=\"%1/s.css\"></head></html>")
                    .arg(secure)
                    .toUtf8());
    // The same browser loads a second page. Exactly one error afterwards also shows that those of
    // the first load were dropped.
    const Loaded linking = loadPage(browser, site_.url(QStringLiteral("/secure-link.html")));
    // The sheet is listed although it could not be read, as with the other failed sheets.
    QCOMPARE(linking.document->styleSheets().length(), 1);
    QVERIFY(linking.document->styleSheets().item(0)->cssText.isEmpty());
    QCOMPARE(linking.document->errors().size(), 1);
    QVERIFY2(linking.document->errors().at(0).contains(QStringLiteral("无法读取样式表")),
             qPrintable(linking.document->errors().at(0)));
    // Covers both loads: neither the page nor the sheet got as far as sending a request.
    QCOMPARE(answered, 0);
}

void TestHtmlWeb::previewShowsPageWithLinkedSheet()
{
    const QString tempCss = platform::dataFilePath(QStringLiteral("temp.css"));
    // Truncating leaves nothing of a longer earlier text. The file closes when the lambda returns,
    // so the text is on disk before a page that links to it is shown.
    const auto writeTemp = [&](const QByteArray& text) {
        QFile file(tempCss);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    html::PreviewBrowser preview;
    preview.resize(400, 300);
    preview.show();
    // Made before the first page, so the counts awaited below are 1 after the first showPage and 2
    // after the second.
    QSignalSpy shown(&preview, &html::PreviewBrowser::pageShown);

    // Follows a fixed order: blank page, open, write, attach the sheet, close, refresh. The
    // document pointer is fetched before navigate and used after it, so navigate has to keep the
    // same object.
    const auto showPage = [&](const QString& selector) {
        html::Document* document = preview.document();
        preview.navigate(QStringLiteral("about:blank"));
        QCoreApplication::processEvents();
        document->open(QStringLiteral("text/html"));
        document->write(QStringLiteral("<html><head><title>预览效果：%1</title></head><body>").arg(selector));
        // The script would change the title, which makes the title checked further down a test of
        // whether it ran.
        document->write(QStringLiteral("<p class=\"x\" id=\"sample\">CSS效果</p>"
                                       "<script>document.title = 'script ran';</script>"));
        document->write(QStringLiteral("</body></html>"));
        document->createStyleSheet(tempCss);
        document->close();
        preview.refresh();
    };
    // Asks the rendered page for the colour really in use. The query runs in a script world apart
    // from the page's own, so it gets an answer although the page's script does not run. Without a
    // view or an answer within 10 seconds the result is empty and the comparison fails.
    const auto sampleColor = [&] {
        auto* view = preview.findChild<QWebEngineView*>();
        if (!view)
            return QString();
        QString color;
        bool answered = false;
        view->page()->runJavaScript(
            QStringLiteral("getComputedStyle(document.getElementById('sample')).color"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                color = value.toString();
                answered = true;
            });
        for (int waited = 0; waited < 10000 && !answered; waited += 20)
            QTest::qWait(20);
        return color;
    };

    writeTemp(".x { color: rgb(255, 0, 0) }");
    showPage(QStringLiteral(".x"));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
    // The path given to createStyleSheet ends up in the markup as a fully encoded file address.
    QVERIFY2(preview.shownMarkup().contains(
                 QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">")
                     .arg(QUrl::fromLocalFile(tempCss).toString(QUrl::FullyEncoded))),
             qPrintable(preview.shownMarkup()));
    QVERIFY(preview.shownMarkup().contains(QStringLiteral("<title>预览效果：.x</title>")));
    // The link in the markup alone would not show that the sheet was loaded; the computed colour
    // does.
    QCOMPARE(sampleColor(), QStringLiteral("rgb(255, 0, 0)"));
    auto* view = preview.findChild<QWebEngineView*>();
    QVERIFY(view);
    QCOMPARE(view->page()->title(), QStringLiteral("预览效果：.x"));  // the page's script never ran

    // The next rule's sheet replaces the last one: nothing stale is shown.
    writeTemp(".x { color: rgb(0, 0, 255) }");
    // The selector goes only into the title. The sample paragraph keeps class x, so the rewritten
    // .x rule still applies to it. The file name is the same as before, so a cached copy would
    // still give red.
    showPage(QStringLiteral(".y"));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 20000);
    QCOMPARE(sampleColor(), QStringLiteral("rgb(0, 0, 255)"));
    QVERIFY(preview.shownMarkup().contains(QStringLiteral("预览效果：.y")));

    preview.navigate(QStringLiteral("about:blank"));
    // Both texts must be empty as soon as navigate returns, since the event loop gets no turn in
    // between.
    QVERIFY(preview.shownMarkup().isEmpty());
    QCOMPARE(preview.document()->markup(), QString());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QH_TEST_MAIN(TestHtmlWeb)
#include "test_html_web.moc"

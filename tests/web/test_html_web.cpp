// The HTML engine on web pages served by a loopback server (two ports, so that one sheet is
// cross-origin), and the preview browser. Page loads start the browser engine: they are kept
// few and grouped in this one program.
#include "platform/data_folder.h"
#include "rules/html_document.h"
#include "document/preview_browser.h"
#include "web/browser.h"
#include "web/locked_page.h"
#include "web/preview_page.h"
#include "web/sheet_fetcher.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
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

#include <csignal>
#include <unistd.h>

namespace {

struct Loaded {
    bool busyAtOnce = false;    // busy right after navigate
    bool complete = false;      // the top document reported complete
    QStringList frames;         // frames reported complete
    html::Document* document = nullptr;
};

// Navigates, waits for the top document (at most waitMs, as the document window waits at most
// 15 seconds), then takes the snapshot, which ends by snapshotMs.
Loaded loadPage(html::Browser& browser, const QUrl& url, int waitMs = 15000, int snapshotMs = 15000)
{
    Loaded loaded;
    QSignalSpy complete(&browser, &html::Browser::documentComplete);
    browser.setSilent(true);
    browser.navigate(url.toString());
    loaded.busyAtOnce = browser.busy();
    const auto topComplete = [&] {
        for (const QList<QVariant>& args : std::as_const(complete))
            if (args.at(0).toBool())
                return true;
        return false;
    };
    for (int waited = 0; waited < waitMs && !topComplete(); waited += 50)
        QTest::qWait(50);
    loaded.complete = topComplete();
    bool done = false;
    browser.snapshotDocument([&] { done = true; }, QDeadlineTimer(snapshotMs));
    for (int waited = 0; waited < 30000 && !done; waited += 50)
        QTest::qWait(50);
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
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

const html::StyleSheet* sheetAt(const html::Document* document, int index)
{
    return document->styleSheets().item(index);
}

QStringList selectorsOf(const html::Document* document)
{
    QStringList selectors;
    for (int i = 0; i < document->styleSheets().length(); ++i)
        for (qsizetype r = 0; r < document->styleSheets().item(i)->ruleCount(); ++r)
            selectors << document->styleSheets().item(i)->rule(r).selectorText;
    return selectors;
}

// The browser engine's renderer processes started by this process: they are forked by the
// engine's zygote (a child of this process, the one with the sandbox flags of renderers) and
// keep its command line.
QList<pid_t> ourRenderers()
{
    const auto parentOf = [](pid_t pid) -> pid_t {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        // pid (name) state ppid ...: the name may hold spaces, so read after its ")".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 ? pid_t(fields.at(1).toLongLong()) : 0;
    };
    const auto commandOf = [](pid_t pid) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
    };
    const auto isRendererZygote = [&](pid_t pid) {
        const QByteArray command = commandOf(pid);
        return parentOf(pid) == ::getpid() && command.contains("--type=zygote")
               && !command.contains("--no-zygote-sandbox");
    };
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toLongLong(&numeric));
        if (numeric && isRendererZygote(parentOf(pid)))
            found << pid;
    }
    return found;
}

}  // namespace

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
    void localPageReadsItsLocalSheetsButItsScriptNoFile();
    void dataStylesheetIsReadFromItsAddress();
    void oneBudgetForTheWholeDocument();
    void rendererThatDiesKeepsWhatWasListed();
    void cancelKeepsTheSheetsAlreadyRead();
    void refusesBadCertificates();
    void previewShowsPageWithLinkedSheet();
    void importedSheetsFailAsLinkedOnesDo();
    void rendererMemoryCapStopsThePage();
    void sheetHandedOnKeepsItsPlace_data();
    void sheetHandedOnKeepsItsPlace();
    void webViewsListNoWindowOfTheirOwn_data();
    void webViewsListNoWindowOfTheirOwn();

private:
    LoopbackHttpServer site_;
    LoopbackHttpServer other_;  // a second origin
    QTemporaryDir files_;
    QString secretPath_;
};

void TestHtmlWeb::initTestCase()
{
    QVERIFY(site_.isListening());
    QVERIFY(other_.isListening());
    QVERIFY(files_.isValid());
    // A local file that no remote page may read.
    secretPath_ = files_.filePath(QStringLiteral("secret.css"));
    QFile secret(secretPath_);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write(".secret { color: red }");
    secret.close();

    const QByteArray css = "text/css";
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
    site_.neverFinish(QStringLiteral("/never.css"));
    site_.redirect(QStringLiteral("/loop.css"), QStringLiteral("/loop2.css"));
    site_.redirect(QStringLiteral("/loop2.css"), QStringLiteral("/loop.css"));
    site_.route(QStringLiteral("/big.css"), 200, QByteArray("a{color:red}\n").repeated(1000),
                {{"Content-Type", css}});
    site_.redirect(QStringLiteral("/moved.css"), other_.url(QStringLiteral("/cross.css")).toString());
    site_.redirect(QStringLiteral("/to-file.css"), QUrl::fromLocalFile(secretPath_).toString());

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
    site_.route(QStringLiteral("/download.bin"), 200, QByteArray("MZ\0\0binary", 10),
                {{"Content-Type", "application/octet-stream"},
                 {"Content-Disposition", "attachment; filename=\"setup.exe\""}});
    site_.route(QStringLiteral("/stalled.html"), 200,
                "<html><head><link rel=stylesheet href=\"never.css\"></head><body></body></html>");

    // Five sheets of 60 KB, a page text of 300 KB, a small page text and two endless sheets,
    // one that says how big it is (1 GB) and one that does not.
    QByteArray budgetPage = "<!doctype html><html><head><style>.small{color:red}</style><style>";
    budgetPage += QByteArray(".big{color:blue}\n").repeated(300 * 1024 / 17);
    budgetPage += "</style>";
    for (int i = 1; i <= 5; ++i) {
        const QString path = QStringLiteral("/s%1.css").arg(i);
        site_.route(path, 200, QByteArray(".s%1{margin:0}\n").replace("%1", QByteArray::number(i)).repeated(60 * 1024 / 14),
                    {{"Content-Type", css}});
        budgetPage += "<link rel=stylesheet href=\"" + path.mid(1).toUtf8() + "\">";
    }
    site_.stream(QStringLiteral("/huge.css"), qint64(1) << 30);
    site_.stream(QStringLiteral("/endless.css"), qint64(1) << 30, false);
    budgetPage += "<link rel=stylesheet href=huge.css><link rel=stylesheet href=endless.css>"
                  "</head><body>budget</body></html>";
    site_.route(QStringLiteral("/budget.html"), 200, budgetPage);

    site_.route(QStringLiteral("/data.html"), 200,
                "<html><head><link rel=stylesheet href=\"data:text/css,.d%7Bcolor:red%7D\">"
                "<style>.s{color:blue}</style></head><body>data</body></html>");
    site_.route(QStringLiteral("/crash.html"), 200,
                "<html><head><style>.inline{color:red}</style>"
                "<link rel=stylesheet href=crash.css></head><body>crash</body></html>");
    site_.route(QStringLiteral("/crash.css"), 200, ".linked{color:blue}", {{"Content-Type", css}});
}

void TestHtmlWeb::listsEverySheetOfAPage()
{
    html::Browser browser;
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/page.html")));
    QVERIFY(loaded.busyAtOnce);
    QVERIFY(loaded.complete);
    QVERIFY(!browser.busy());
    const html::Document* document = loaded.document;
    QVERIFY2(document->errors().isEmpty(), qPrintable(document->errors().join(QLatin1Char('\n'))));
    QCOMPARE(document->url(), site_.url(QStringLiteral("/page.html")).toString());
    QCOMPARE(document->styleSheets().length(), 4);  // the frame's own sheet is not the page's

    const html::StyleSheet* embedded = sheetAt(document, 0);
    QCOMPARE(embedded->href, QString());
    QCOMPARE(embedded->cssText, QStringLiteral(".embedded { color: #FFF }"));
    QCOMPARE(embedded->ruleCount(), 1);
    QCOMPARE(embedded->rule(0).style.cssText, QStringLiteral("color:#FFF"));  // as written

    const html::StyleSheet* linked = sheetAt(document, 1);
    QCOMPARE(linked->href, QStringLiteral("css/linked.css"));
    QCOMPARE(linked->ruleCount(), 1);
    QCOMPARE(linked->rule(0).selectorText, QStringLiteral(".中文"));
    QCOMPARE(linked->rule(0).style.cssText, QStringLiteral("font-family:\"宋体\";*zoom:1"));

    const html::StyleSheet* cross = sheetAt(document, 2);
    QCOMPARE(cross->href, other_.url(QStringLiteral("/cross.css")).toString());
    QCOMPARE(cross->cssText, QStringLiteral("#cross{padding:1px 2px}"));
    QCOMPARE(cross->rule(0).style.cssText, QStringLiteral("padding:1px 2px"));

    const html::StyleSheet* inserted = sheetAt(document, 3);
    QCOMPARE(inserted->href, QString());
    QCOMPARE(inserted->ruleCount(), 1);
    QCOMPARE(inserted->rule(0).selectorText, QStringLiteral(".inserted"));
    QVERIFY(!sheetAt(document, 4));

    // The frame finished too, told apart from the page.
    QCOMPARE(loaded.frames, QStringList{site_.url(QStringLiteral("/frame.html")).toString()});
}

void TestHtmlWeb::failedSheetsStayListedWithAnError()
{
    html::Browser browser;
    browser.setSheetSizeLimit(4096);
    // The sheet that never finishes does not keep the page loading (the page never loads a
    // sheet itself); the program's own fetch of it is given up at the snapshot's deadline.
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/failing.html")), 3000, 1500);
    QVERIFY(loaded.complete);
    const html::Document* document = loaded.document;
    QCOMPARE(document->styleSheets().length(), 8);
    const QStringList hrefs{QStringLiteral("never.css"), QStringLiteral("loop.css"),
                            QStringLiteral("missing.css"), QStringLiteral("big.css"),
                            QUrl::fromLocalFile(secretPath_).toString()};
    for (int i = 0; i < hrefs.size(); ++i) {
        const html::StyleSheet* sheet = sheetAt(document, i);
        QCOMPARE(sheet->href, hrefs.at(i));
        QVERIFY2(sheet->cssText.isEmpty(), qPrintable(sheet->cssText));
        QVERIFY(sheet->ruleCount() == 0);
    }
    // Redirects are followed, to another origin too.
    QCOMPARE(sheetAt(document, 5)->href, QStringLiteral("moved.css"));
    QCOMPARE(sheetAt(document, 5)->cssText, QStringLiteral("#cross{padding:1px 2px}"));
    QCOMPARE(sheetAt(document, 6)->rule(0).selectorText, QStringLiteral(".still"));
    // A redirect to a local file is not followed.
    QCOMPARE(sheetAt(document, 7)->href, QStringLiteral("to-file.css"));
    QVERIFY(sheetAt(document, 7)->cssText.isEmpty());

    const QString errors = document->errors().join(QLatin1Char('\n'));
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
    const int windowsBefore = int(QGuiApplication::allWindows().size());
    html::Browser browser;
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/popup.html")));
    QVERIFY(loaded.complete);
    QVERIFY(loaded.document->styleSheets().length() >= 1);
    // The page's own script saw no window, a refused confirm and a cancelled prompt.
    QCOMPARE(loaded.document->styleSheets().item(0)->rule(0).style.cssText,
             QStringLiteral("opened:no;confirmed:false;answer:null"));
    QCOMPARE(site_.requestCount(QStringLiteral("/popup-target.html")), 0);
    QCOMPARE(int(QGuiApplication::allWindows().size()), windowsBefore);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The permission request is answered later: take snapshots until the answer is there.
    const html::StyleSheet* permission = nullptr;
    for (int attempt = 0; attempt < 50 && !permission; ++attempt) {
        bool done = false;
        browser.snapshotDocument([&] { done = true; });
        QTRY_VERIFY(done);
        permission = loaded.document->styleSheets().item(1);
        if (!permission)
            QTest::qWait(100);
    }
    QVERIFY(permission);
    QCOMPARE(permission->rule(0).style.cssText, QStringLiteral("state:denied"));

    // The attachment in the frame was refused: nothing arrived in the download folder.
    const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QVERIFY2(downloads.entryList(QDir::Files | QDir::Hidden).isEmpty(),
             qPrintable(downloads.entryList(QDir::Files | QDir::Hidden).join(',')));
}

void TestHtmlWeb::destroyedWhileFetchingRunsNothing()
{
    bool done = false;
    const QString never = QStringLiteral("/never.css");
    {
        html::Browser browser;
        const int before = site_.requestCount(never);
        browser.navigate(site_.url(QStringLiteral("/stalled.html")).toString());
        // The page asked for its sheet, which the program fetches; it never finishes.
        QTRY_VERIFY_WITH_TIMEOUT(site_.requestCount(never) > before, 15000);
        browser.snapshotDocument([&] { done = true; });
        QTest::qWait(300);
    }
    QTest::qWait(300);
    QVERIFY(!done);
}

void TestHtmlWeb::badAddressesAreReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("404 page") << "/no-such-page.html" << QStringLiteral("HTTP 404");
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
            LoopbackHttpServer probe;
            port = probe.port();
        }
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    } else {
        url = site_.url(path);
    }
    html::Browser browser;
    const Loaded loaded = loadPage(browser, url);
    QVERIFY(loaded.complete);
    QVERIFY(!browser.busy());
    const QString errors = loaded.document->errors().join(QLatin1Char('\n'));
    QVERIFY2(errors.contains(expected), qPrintable(errors));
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
    QCOMPARE(loaded.document->styleSheets().item(0)->href, url.toString());
    QCOMPARE(loaded.document->styleSheets().item(0)->rule(0).selectorText, QStringLiteral("#cross"));
}

void TestHtmlWeb::localPageReadsItsLocalSheetsButItsScriptNoFile()
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("local.css"), ".local{border:0}");
    write(QStringLiteral("secret.css"), ".secret-from-file{color:red}");
    // The page's script tries to read a file beside it and one elsewhere, by XHR and by fetch,
    // and puts what it gets into sheets of the page; at the end it says so.
    write(QStringLiteral("page.html"), QStringLiteral(R"(<html><head>
<link rel=stylesheet href="local.css">
<style id=xhr></style><style id=fetched></style><style id=far></style>
<script>
  var put = function (id, text) { document.getElementById(id).textContent = text; };
  try {
    var x = new XMLHttpRequest();
    x.open('GET', 'secret.css', false);
    x.send();
    put('xhr', x.responseText);
  } catch (e) { put('xhr', '.xhr-refused{a:b}'); }
  var far = fetch('%1').then(function (r) { return r.text(); })
    .then(function (t) { put('far', t); }, function () { put('far', '.far-refused{a:b}'); });
  var near = fetch('secret.css').then(function (r) { return r.text(); })
    .then(function (t) { put('fetched', t); }, function () { put('fetched', '.fetch-refused{a:b}'); });
  Promise.all([far, near]).then(function () {
    var done = document.createElement('style');
    done.textContent = '.script-done{a:b}';
    document.head.appendChild(done);
  });
</script></head><body></body></html>)")
                                                 .arg(QUrl::fromLocalFile(secretPath_).toString())
                                                 .toUtf8());

    html::Browser browser;
    Loaded loaded = loadPage(browser, QUrl::fromLocalFile(dir.filePath(QStringLiteral("page.html"))));
    QVERIFY(loaded.complete);
    // The script's fetches end later: take snapshots until it says it is done.
    for (int attempt = 0; attempt < 50 && !selectorsOf(loaded.document).contains(QStringLiteral(".script-done"));
         ++attempt) {
        QTest::qWait(100);
        bool done = false;
        browser.snapshotDocument([&] { done = true; });
        QTRY_VERIFY(done);
    }
    const QStringList selectors = selectorsOf(loaded.document);
    QVERIFY2(selectors.contains(QStringLiteral(".script-done")), qPrintable(selectors.join(' ')));
    QVERIFY2(loaded.document->errors().isEmpty(), qPrintable(loaded.document->errors().join('\n')));
    // The linked local sheet is read by the program ...
    QCOMPARE(loaded.document->styleSheets().item(0)->href, QStringLiteral("local.css"));
    QCOMPARE(loaded.document->styleSheets().item(0)->cssText, QStringLiteral(".local{border:0}"));
    // ... but nothing of another file reached the page's script.
    QVERIFY2(!selectors.contains(QStringLiteral(".secret-from-file")), qPrintable(selectors.join(' ')));
    QVERIFY2(!selectors.contains(QStringLiteral(".secret")), qPrintable(selectors.join(' ')));
    for (int i = 0; i < loaded.document->styleSheets().length(); ++i)
        QVERIFY(!loaded.document->styleSheets().item(i)->cssText.contains(QStringLiteral("secret")));
}

void TestHtmlWeb::dataStylesheetIsReadFromItsAddress()
{
    html::Browser browser;
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/data.html")));
    QVERIFY2(loaded.document->errors().isEmpty(), qPrintable(loaded.document->errors().join('\n')));
    QCOMPARE(loaded.document->styleSheets().length(), 2);
    const html::StyleSheet* data = sheetAt(loaded.document, 0);
    QCOMPARE(data->href, QStringLiteral("data:text/css,.d%7Bcolor:red%7D"));
    QCOMPARE(data->cssText, QStringLiteral(".d{color:red}"));
    QCOMPARE(data->ruleCount(), 1);
    QCOMPARE(sheetAt(loaded.document, 1)->rule(0).selectorText, QStringLiteral(".s"));
}

void TestHtmlWeb::oneBudgetForTheWholeDocument()
{
    html::Browser browser;
    constexpr qint64 kSheetLimit = 100 * 1024;
    // The document's budget counts what its sheets take in memory, texts and parsed rules:
    // room for four and a half of the linked sheets.
    html::StyleSheet sample;
    sample.cssText = QString::fromLatin1(QByteArray(".s1{margin:0}\n").repeated(60 * 1024 / 14));
    html::fillRules(&sample, sample.cssText);
    const qint64 kDocumentLimit = web::memoryFootprint(sample) * 9 / 2;
    browser.setSheetSizeLimit(kSheetLimit);
    browser.setDocumentSizeLimit(kDocumentLimit);
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/budget.html")));
    QVERIFY(loaded.complete);
    const html::Document* document = loaded.document;
    QCOMPARE(document->styleSheets().length(), 9);
    const QString errors = document->errors().join(QLatin1Char('\n'));

    // The small rule of the page is kept; the page text past the sheet limit is named.
    QCOMPARE(sheetAt(document, 0)->ruleCount(), 1);
    QVERIFY(sheetAt(document, 1)->cssText.isEmpty());
    QVERIFY2(errors.contains(QStringLiteral("[网页内CSS]1 太大")), qPrintable(errors));

    // Four of the five linked sheets fit into what the document may hold; the one that broke
    // the budget is named, the others are whole. A sheet still arriving takes no room: the
    // endless one, given up at its own limit, never pushes another out.
    qint64 kept = sheetAt(document, 0)->cssText.size();
    int refused = 0;
    for (int i = 2; i <= 6; ++i) {
        const html::StyleSheet* sheet = sheetAt(document, i);
        if (sheet->cssText.isEmpty()) {
            ++refused;
            QVERIFY2(errors.contains(QStringLiteral("总量上限")) && errors.contains(sheet->href),
                     qPrintable(errors));
        } else {
            QCOMPARE(sheet->cssText.size(), 60 * 1024 / 14 * 14);
            kept += sheet->cssText.size();
        }
    }
    QCOMPARE(refused, 1);
    // The sheets kept are the first ones in the document, whatever order the fetches ended in.
    QVERIFY(sheetAt(document, 6)->cssText.isEmpty());
    QVERIFY(kept <= kDocumentLimit);

    // The endless sheets are given up at the sheet limit, by the program: the page never
    // asked the server for them.
    for (const QString& path : {QStringLiteral("/huge.css"), QStringLiteral("/endless.css")}) {
        QCOMPARE(site_.requestCount(path), 1);
        QVERIFY2(site_.bodyBytesSent(path) < 64 * 1024 * 1024,
                 qPrintable(QString::number(site_.bodyBytesSent(path))));
        QVERIFY2(errors.contains(QStringLiteral("样式表太大（超过 100 KB），没有读取：")
                                 + site_.url(path).toDisplayString()),
                 qPrintable(errors));
    }
    QVERIFY(sheetAt(document, 7)->cssText.isEmpty());
    QVERIFY(sheetAt(document, 8)->cssText.isEmpty());
    QCOMPARE(document->errors().size(), 4);
}

void TestHtmlWeb::rendererThatDiesKeepsWhatWasListed()
{
    html::Browser browser;
    QSignalSpy complete(&browser, &html::Browser::documentComplete);
    const QString linked = QStringLiteral("/crash.css");
    const int before = site_.requestCount(linked);
    browser.navigate(site_.url(QStringLiteral("/crash.html")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(site_.requestCount(linked) > before, 15000);
    const QList<pid_t> renderers = ourRenderers();
    if (renderers.isEmpty())
        QSKIP("no renderer process of this test found under /proc");
    for (const pid_t pid : renderers)
        ::kill(pid, SIGKILL);
    QTest::qWait(500);  // the engine tells the page its renderer is gone

    bool done = false;
    browser.snapshotDocument([&] { done = true; }, QDeadlineTimer(5000));
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    const html::Document* document = browser.document();
    // The sheet the page had asked for is kept; the page's own text went with the renderer,
    // and the message says why.
    QCOMPARE(document->styleSheets().length(), 1);
    QCOMPARE(sheetAt(document, 0)->cssText, QStringLiteral(".linked{color:blue}"));
    QCOMPARE(document->errors().size(), 1);
    QVERIFY2(document->errors().at(0).contains(QStringLiteral("渲染进程意外结束")),
             qPrintable(document->errors().at(0)));

    // The browser loads the next page with a new renderer.
    const Loaded next = loadPage(browser, site_.url(QStringLiteral("/data.html")));
    QCOMPARE(next.document->styleSheets().length(), 2);
}

void TestHtmlWeb::cancelKeepsTheSheetsAlreadyRead()
{
    html::Browser browser;
    const QString never = QStringLiteral("/never.css");
    const int before = site_.requestCount(never);
    const QString address = site_.url(QStringLiteral("/failing.html")).toString();
    browser.navigate(address);
    QTRY_VERIFY_WITH_TIMEOUT(site_.requestCount(never) > before, 15000);
    bool done = false;
    browser.snapshotDocument([&] { done = true; }, QDeadlineTimer(60000));
    QTest::qWait(300);
    QVERIFY(!done);  // the stalled sheet keeps it waiting
    browser.cancel();
    QVERIFY(!browser.busy());
    QTRY_VERIFY_WITH_TIMEOUT(done, 1000);
    // What was read is kept, as at the deadline; the sheet still on its way is named.
    const html::Document* document = browser.document();
    QCOMPARE(document->styleSheets().length(), 8);
    QVERIFY(sheetAt(document, 0)->cssText.isEmpty());
    QCOMPARE(sheetAt(document, 3)->href, QStringLiteral("big.css"));
    QCOMPARE(sheetAt(document, 3)->ruleCount(), 1000);
    QCOMPARE(sheetAt(document, 5)->cssText, QStringLiteral("#cross{padding:1px 2px}"));
    QCOMPARE(sheetAt(document, 6)->rule(0).selectorText, QStringLiteral(".still"));
    const QStringList errors = document->errors();
    QCOMPARE(errors.value(0), QStringLiteral("已取消载入网页：%1，只分解了取消前已经读到的样式表。").arg(address));
    QVERIFY2(errors.value(1).startsWith(QStringLiteral("以下 1 个样式表在取消时还没有读完，没有读取："))
                 && errors.value(1).contains(site_.url(never).toString()),
             qPrintable(errors.join(u'\n')));
    // Nothing more is fetched for it.
    const int requests = site_.requests().size();
    QTest::qWait(200);
    QCOMPARE(site_.requests().size(), requests);
}

void TestHtmlWeb::refusesBadCertificates()
{
    // A loopback HTTPS server with a self-signed certificate that nobody trusts.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem"))});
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
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int answered = 0;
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
    const Loaded linking = loadPage(browser, site_.url(QStringLiteral("/secure-link.html")));
    QCOMPARE(linking.document->styleSheets().length(), 1);
    QVERIFY(linking.document->styleSheets().item(0)->cssText.isEmpty());
    QCOMPARE(linking.document->errors().size(), 1);
    QVERIFY2(linking.document->errors().at(0).contains(QStringLiteral("无法读取样式表")),
             qPrintable(linking.document->errors().at(0)));
    QCOMPARE(answered, 0);
}

void TestHtmlWeb::previewShowsPageWithLinkedSheet()
{
    const QString tempCss = platform::dataFilePath(QStringLiteral("temp.css"));
    const auto writeTemp = [&](const QByteArray& text) {
        QFile file(tempCss);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    html::PreviewBrowser preview;
    preview.resize(400, 300);
    preview.show();
    QSignalSpy shown(&preview, &html::PreviewBrowser::pageShown);

    const auto showPage = [&](const QString& selector) {
        html::Document* document = preview.document();
        preview.navigate(QStringLiteral("about:blank"));
        QCoreApplication::processEvents();
        document->open(QStringLiteral("text/html"));
        document->write(QStringLiteral("<html><head><title>预览效果：%1</title></head><body>").arg(selector));
        document->write(QStringLiteral("<p class=\"x\" id=\"sample\">CSS效果</p>"
                                       "<script>document.title = 'script ran';</script>"));
        document->write(QStringLiteral("</body></html>"));
        document->createStyleSheet(tempCss);
        document->close();
        preview.refresh();
    };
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
    QVERIFY2(preview.shownMarkup().contains(
                 QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">")
                     .arg(QUrl::fromLocalFile(tempCss).toString(QUrl::FullyEncoded))),
             qPrintable(preview.shownMarkup()));
    QVERIFY(preview.shownMarkup().contains(QStringLiteral("<title>预览效果：.x</title>")));
    QCOMPARE(sampleColor(), QStringLiteral("rgb(255, 0, 0)"));
    auto* view = preview.findChild<QWebEngineView*>();
    QVERIFY(view);
    QCOMPARE(view->page()->title(), QStringLiteral("预览效果：.x"));  // the page's script never ran

    // The next rule's sheet replaces the last one: nothing stale is shown.
    writeTemp(".x { color: rgb(0, 0, 255) }");
    showPage(QStringLiteral(".y"));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 20000);
    QCOMPARE(sampleColor(), QStringLiteral("rgb(0, 0, 255)"));
    QVERIFY(preview.shownMarkup().contains(QStringLiteral("预览效果：.y")));

    preview.navigate(QStringLiteral("about:blank"));
    QVERIFY(preview.shownMarkup().isEmpty());
    QCOMPARE(preview.document()->markup(), QString());
}

void TestHtmlWeb::importedSheetsFailAsLinkedOnesDo()
{
    // One sheet imports five: one that is missing, a local file, one answered as HTML, one
    // that never ends and one for print; its own rule comes after them.
    site_.route(QStringLiteral("/imports/main.css"), 200,
                QStringLiteral("@import \"gone.css\";\n@import \"%1\";\n@import \"html.css\";\n"
                               "@import \"../never.css\";\n@import url(print.css) print;\n.main{color:red}")
                    .arg(QUrl::fromLocalFile(secretPath_).toString())
                    .toUtf8(),
                {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/imports/html.css"), 200, "<html><body>.html{}</body></html>",
                {{"Content-Type", "text/html"}});
    site_.route(QStringLiteral("/imports/print.css"), 200, ".print{color:black}", {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/imports/page.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=main.css></head><body>x</body></html>");
    html::Browser browser;
    const Loaded loaded = loadPage(browser, site_.url(QStringLiteral("/imports/page.html")), 15000, 2000);
    const html::Document* document = loaded.document;
    QCOMPARE(document->styleSheets().length(), 6);
    const auto url = [&](const QString& path) { return site_.url(path).toString(); };
    const QStringList hrefs{url(QStringLiteral("/imports/gone.css")), QUrl::fromLocalFile(secretPath_).toString(),
                            url(QStringLiteral("/imports/html.css")), url(QStringLiteral("/never.css")),
                            url(QStringLiteral("/imports/print.css")), QStringLiteral("main.css")};
    for (int i = 0; i < hrefs.size(); ++i) {
        QCOMPARE(sheetAt(document, i)->href, hrefs.at(i));
        QCOMPARE(sheetAt(document, i)->importedBy, i < 5 ? url(QStringLiteral("/imports/main.css")) : QString());
        QCOMPARE(sheetAt(document, i)->cssText.isEmpty(), i < 4);
    }
    QCOMPARE(sheetAt(document, 4)->importCondition, QStringLiteral("print"));
    QCOMPARE(sheetAt(document, 5)->rule(0).selectorText, QStringLiteral(".main"));
    const QString errors = document->errors().join(u'\n');
    QCOMPARE(document->errors().size(), 4);
    QVERIFY2(errors.contains(QStringLiteral("HTTP 404")) && errors.contains(hrefs.at(0)), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("网上的样式表不能导入本地文件：")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("不是 text/css")) && errors.contains(hrefs.at(2)), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("秒内读完")) && errors.contains(hrefs.at(3)), qPrintable(errors));
    // Nothing of the local file came in.
    for (int i = 0; i < document->styleSheets().length(); ++i)
        QVERIFY(!sheetAt(document, i)->cssText.contains(QStringLiteral(".secret {")));
}

// A locked page with a cap on its renderer's memory: past it the page stops and shows an empty
// page, once for each page loaded; without a cap a page loads as it would.
void TestHtmlWeb::rendererMemoryCapStopsThePage()
{
    const web::LockedProfile profile;
    web::LockedPage page(profile);
    int exceeded = 0;
    page.setRendererMemoryLimit(1, [&] { ++exceeded; });  // every renderer holds more
    const QUrl address = site_.url(QStringLiteral("/crash.html"));
    page.load(address);
    QTRY_COMPARE_WITH_TIMEOUT(exceeded, 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(page.url().toString(), QStringLiteral("about:blank"), 10000);
    QTest::qWait(500);
    QCOMPARE(exceeded, 1);  // the empty page is not given up again
    page.load(address);
    QTRY_COMPARE_WITH_TIMEOUT(exceeded, 2, 20000);

    page.setRendererMemoryLimit(0, [&] { ++exceeded; });
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(address);
    QVERIFY(loaded.wait(20000));
    QTest::qWait(300);
    QCOMPARE(page.url(), address);
    QCOMPARE(exceeded, 2);
    QVERIFY(page.rendererMemory() > 1);
}

void TestHtmlWeb::sheetHandedOnKeepsItsPlace_data()
{
    QTest::addColumn<bool>("handedOn");
    QTest::newRow("later sheet handed on") << true;
    QTest::newRow("later sheet only read") << false;
}

// Two sheets of which the budget holds one, the one asked for first arriving last: a sheet read
// and not yet handed on gives its place to it (the document's order wins); one handed on keeps
// its place, and the sheet that arrives late is left out instead.
void TestHtmlWeb::sheetHandedOnKeepsItsPlace()
{
    QFETCH(bool, handedOn);
    const QByteArray firstText = QByteArray(".first{margin:0}\n").repeated(3);
    const QByteArray secondText = QByteArray(".second{margin:0}\n").repeated(2000);
    site_.trickle(QStringLiteral("/first-asked.css"), firstText, 10);
    site_.route(QStringLiteral("/second-asked.css"), 200, secondText, {{"Content-Type", "text/css"}});
    const auto footprint = [](const QByteArray& text) {
        html::StyleSheet sheet;
        sheet.cssText = QString::fromLatin1(text);
        html::fillRules(&sheet, sheet.cssText);
        return web::memoryFootprint(sheet);
    };
    QObject context;
    web::SheetFetcher fetcher(&context);
    fetcher.setDocumentLimit(footprint(secondText) + footprint(firstText) / 2);
    QStringList endedInOrder;
    fetcher.setFinishedHandler([&] {
        for (const std::shared_ptr<web::Fetch>& fetch : fetcher.all()) {
            if (!fetch->done || endedInOrder.contains(fetch->url.path()))
                continue;
            endedInOrder << fetch->url.path();
            if (handedOn && fetch->error.isEmpty())
                fetch->kept = true;
        }
    });
    const std::shared_ptr<web::Fetch> first = fetcher.fetchFor(site_.url(QStringLiteral("/first-asked.css")));
    const std::shared_ptr<web::Fetch> second = fetcher.fetchFor(site_.url(QStringLiteral("/second-asked.css")));
    QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 20000);
    QCOMPARE(endedInOrder, QStringList({QStringLiteral("/second-asked.css"), QStringLiteral("/first-asked.css")}));
    const std::shared_ptr<web::Fetch>& kept = handedOn ? second : first;
    const std::shared_ptr<web::Fetch>& left = handedOn ? first : second;
    QVERIFY2(kept->error.isEmpty(), qPrintable(kept->error));
    QCOMPARE(kept->sheet.ruleCount(), handedOn ? 2000 : 3);
    QVERIFY(left->overBudget);
    QVERIFY2(left->error.contains(QStringLiteral("总量上限")), qPrintable(left->error));
    QVERIFY(left->sheet.cssText.isEmpty());
    QCOMPARE(fetcher.used(), kept->reserved);
}

void TestHtmlWeb::webViewsListNoWindowOfTheirOwn_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("preview page") << false;
    QTest::newRow("locked page") << true;
}

void TestHtmlWeb::webViewsListNoWindowOfTheirOwn()
{
    QFETCH(bool, locked);
    const std::unique_ptr<QWebEngineProfile> previewProfile = web::makePreviewProfile();
    const web::LockedProfile lockedProfile;
    QWidget window;
    window.setWindowTitle(QStringLiteral("带网页的窗口"));
    window.resize(400, 300);
    auto* view = new QWebEngineView(&window);
    view->resize(400, 300);
    QWebEnginePage* page = locked ? new web::LockedPage(lockedProfile, view)
                                  : web::makePreviewPage(previewProfile.get(), view);
    view->setPage(page);
    window.show();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    view->setHtml(QStringLiteral("<body style=\"background:rgb(0, 0, 255)\"><p>x</p></body>"));
    QVERIFY(loaded.wait(20000));
    QTest::qWait(100);

    // The view draws through a window of its own that is never shown ...
    bool offscreen = false;
    for (QWindow* w : QGuiApplication::allWindows())
        offscreen = offscreen || w->inherits("QQuickWidgetOffscreenWindow");
    QVERIFY(offscreen);
    // ... which screen readers do not find beside the program's own windows.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application != nullptr);
    QStringList windows;
    for (int i = 0; i < application->childCount(); ++i)
        if (QAccessibleInterface* child = application->child(i))
            windows << child->text(QAccessible::Name);
    QCOMPARE(windows, QStringList{QStringLiteral("带网页的窗口")});
    // The page is drawn all the same.
    QTRY_COMPARE_WITH_TIMEOUT(view->grab().toImage().pixelColor(200, 150), QColor(0, 0, 255), 10000);
}

QH_TEST_MAIN(TestHtmlWeb)
#include "test_html_web.moc"

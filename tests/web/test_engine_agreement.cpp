// What the program reads from a page agrees with what the browser engine itself applies: a
// page is loaded once by the hidden loader and once by a plain page of the engine, and the
// engine's computed styles say which sheets it used and in which order.
#include "web/browser.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

// The page as the program reads it.
html::Document* loadPage(html::Browser& browser, const QUrl& url)
{
    QSignalSpy complete(&browser, &html::Browser::documentComplete);
    browser.setSilent(true);
    browser.navigate(url.toString());
    for (int waited = 0; waited < 15000 && complete.isEmpty(); waited += 20)
        QTest::qWait(20);
    bool done = false;
    browser.snapshotDocument([&] { done = true; }, QDeadlineTimer(15000));
    for (int waited = 0; waited < 30000 && !done; waited += 20)
        QTest::qWait(20);
    return browser.document();
}

// The result of script, run in the page as the engine shows it (no lock-down, no program
// fetching its sheets).
QString inEngine(QWebEngineProfile& profile, const QUrl& url, const QString& script)
{
    QWebEnginePage page(&profile);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&](bool) { loaded = true; });
    page.load(url);
    for (int waited = 0; waited < 15000 && !loaded; waited += 20)
        QTest::qWait(20);
    QString result;
    bool answered = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        answered = true;
    });
    for (int waited = 0; waited < 10000 && !answered; waited += 20)
        QTest::qWait(20);
    return result;
}

const QString kProbeColor = QStringLiteral("getComputedStyle(document.getElementById('probe')).color");

}  // namespace

class TestEngineAgreement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sheetsOfOtherTypes_data();
    void sheetsOfOtherTypes();
    void sheetThatIsThePageItself();

private:
    LoopbackHttpServer site_;
    LoopbackHttpServer other_;  // another origin
    QWebEngineProfile engine_;  // off the record, nothing of the program's
};

void TestEngineAgreement::initTestCase()
{
    QVERIFY(site_.isListening());
    QVERIFY(other_.isListening());
}

void TestEngineAgreement::sheetsOfOtherTypes_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("quirks");
    QTest::addColumn<bool>("crossOrigin");
    QTest::addColumn<bool>("used");  // what browsers do
    QTest::newRow("text/css") << QByteArray("text/css") << false << true << true;
    QTest::newRow("text/css with a charset") << QByteArray("text/css; charset=utf-8") << false << false << true;
    QTest::newRow("TEXT/CSS") << QByteArray("TEXT/CSS") << false << true << true;
    QTest::newRow("no type") << QByteArray("") << false << true << true;
    QTest::newRow("text/html") << QByteArray("text/html") << false << false << false;
    QTest::newRow("text/plain") << QByteArray("text/plain") << false << false << false;
    QTest::newRow("application/octet-stream, other origin") << QByteArray("application/octet-stream")
                                                            << false << true << false;
    QTest::newRow("text/cssx") << QByteArray("text/cssx") << false << false << false;
    QTest::newRow("text/html, quirks mode") << QByteArray("text/html") << true << false << true;
    QTest::newRow("text/html, quirks mode, other origin") << QByteArray("text/html") << true << true << false;
}

void TestEngineAgreement::sheetsOfOtherTypes()
{
    QFETCH(QByteArray, contentType);
    QFETCH(bool, quirks);
    QFETCH(bool, crossOrigin);
    QFETCH(bool, used);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
    const QString sheetPath = QStringLiteral("/%1.css").arg(name);
    LoopbackHttpServer& sheetServer = crossOrigin ? other_ : site_;
    sheetServer.route(sheetPath, 200, "#probe{color:rgb(1, 2, 3)}", {{"Content-Type", contentType}});
    const QString sheet = sheetServer.url(sheetPath).toString();
    const QString pagePath = QStringLiteral("/%1.html").arg(name);
    site_.route(pagePath, 200,
                (quirks ? QByteArray() : QByteArray("<!doctype html>"))
                    + "<html><head><link rel=stylesheet href=\"" + sheet.toUtf8()
                    + "\"></head><body><p id=probe>x</p></body></html>");

    const QString color = inEngine(engine_, site_.url(pagePath), kProbeColor);
    QCOMPARE(color == QStringLiteral("rgb(1, 2, 3)"), used);

    html::Browser browser;
    const html::Document* document = loadPage(browser, site_.url(pagePath));
    QCOMPARE(document->styleSheets().length(), 1);
    const QString errors = document->errors().join(u'\n');
    QCOMPARE(!document->styleSheets().item(0)->cssText.isEmpty(), used);
    if (used) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    } else {
        QCOMPARE(document->errors().size(), 1);
        QVERIFY2(errors.contains(QStringLiteral("不是 text/css")) && errors.contains(sheet), qPrintable(errors));
    }
}

void TestEngineAgreement::sheetThatIsThePageItself()
{
    // A link whose address is the page's own with a query: the answer is the page, in HTML.
    site_.route(QStringLiteral("/self.html"), 200,
                "<!doctype html><html><head><style>.e0{color:blue}</style><link rel=stylesheet href=\"?v=2\">"
                "</head><body><p id=probe>x</p></body></html>");
    QCOMPARE(inEngine(engine_, site_.url(QStringLiteral("/self.html")), kProbeColor), QStringLiteral("rgb(0, 0, 0)"));
    html::Browser browser;
    const html::Document* document = loadPage(browser, site_.url(QStringLiteral("/self.html")));
    QCOMPARE(document->styleSheets().length(), 2);
    QCOMPARE(document->styleSheets().item(0)->cssText, QStringLiteral(".e0{color:blue}"));
    QCOMPARE(document->styleSheets().item(1)->href, QStringLiteral("?v=2"));
    QVERIFY(document->styleSheets().item(1)->cssText.isEmpty());
    QCOMPARE(document->errors(),
             QStringList{QStringLiteral("样式表的内容类型是 text/html，不是 text/css，浏览器不会使用它，没有读取：")
                         + site_.url(QStringLiteral("/self.html?v=2")).toString()});
}

QH_TEST_MAIN(TestEngineAgreement)
#include "test_engine_agreement.moc"

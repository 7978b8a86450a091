// What the program reads from a page agrees with what the browser engine itself applies: a
// page is loaded once by the hidden loader and once by a plain page of the engine, and the
// engine's computed styles say which sheets it used and in which order.
#include "rules/file_loading.h"
#include "rules/sheet_imports.h"
#include "web/browser.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

// The page as the program reads it.
html::Document* loadPage(html::Browser& browser, const QUrl& url)
{
    // The spy has to exist before navigate, or a completion could slip by uncounted. Any
    // completion ends the wait below, a frame's too, which is enough here because the pages of
    // these tests hold no frames.
    QSignalSpy complete(&browser, &html::Browser::documentComplete);
    browser.setSilent(true);
    browser.navigate(url.toString());
    for (int waited = 0; waited < 15000 && complete.isEmpty(); waited += 20)
        QTest::qWait(20);
    bool done = false;
    // The snapshot ends through its callback, so the loop below keeps events running until done is
    // set. It waits up to 30 s, twice the snapshot's own 15 s deadline.
    browser.snapshotDocument([&] { done = true; }, QDeadlineTimer(15000));
    for (int waited = 0; waited < 30000 && !done; waited += 20)
        QTest::qWait(20);
    // Callers read the document while their browser is still alive and do not delete it.
    return browser.document();
}

// The result of script, run in the page as the engine shows it (no lock-down, no program
// fetching its sheets).
QString inEngine(QWebEngineProfile& profile, const QUrl& url, const QString& script)
{
    // The page borrows the profile, which Qt requires to outlive it: the page is local here, the
    // profile a member of the test object.
    QWebEnginePage page(&profile);
    bool loaded = false;
    // The success flag is ignored: a failed load ends the wait as well, and the script then runs
    // in whatever the page shows.
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&](bool) { loaded = true; });
    page.load(url);
    for (int waited = 0; waited < 15000 && !loaded; waited += 20)
        QTest::qWait(20);
    QString result;
    bool answered = false;
    // runJavaScript returns at once and hands its value to the callback later. If none comes
    // within 10 s, result stays a null string, which equals none of the colours the tests name.
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        answered = true;
    });
    for (int waited = 0; waited < 10000 && !answered; waited += 20)
        QTest::qWait(20);
    return result;
}

// A computed colour is written as "rgb(1, 2, 3)", with a space after each comma, so the tests
// compare it with exactly that spelling.
const QString kProbeColor = QStringLiteral("getComputedStyle(document.getElementById('probe')).color");

// The sheets of the import tests, and for every two of them a custom property that both set to
// their own name: whichever the cascade puts later wins it.
const QStringList kSheets{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("s1"), QStringLiteral("style"), QStringLiteral("z"),
                          QStringLiteral("y"), QStringLiteral("late")};

QString pairProperty(const QString& one, const QString& other)
{
    // Sorting the two names makes the property the same from either side: ("c", "a") and ("a",
    // "c") both give "--a-c". Without that, two sheets would set different properties and never
    // compete.
    return one < other ? QStringLiteral("--%1-%2").arg(one, other) : QStringLiteral("--%1-%2").arg(other, one);
}

// For a this gives "#probe{--a-b:a;--a-c:a;--a-d:a;...}", eight declarations. Every sheet uses the
// same selector outside any layer, so specificity is equal and only the order of the sheets
// decides a pair.
QByteArray probeRule(const QString& sheet)
{
    QString rule = QStringLiteral("#probe{");
    for (const QString& other : kSheets)
        if (other != sheet)
            rule += QStringLiteral("%1:%2;").arg(pairProperty(sheet, other), sheet);
    return (rule + QStringLiteral("}\n")).toUtf8();
}

// What each sheet holds: its imports (in the places browsers follow or ignore them), then its
// rule. a imports itself (a cycle), c imports a again (a longer cycle); b and c both import d;
// z imports y after a @layer statement, and late.css after its rule, where no browser follows it.
QByteArray importSheet(const QString& name)
{
    // Three spellings of the address are mixed on purpose: double quotes, a bare url() and single
    // quotes. With the cycles cut, a.css unfolds to d b d c a, each import standing before the
    // sheet that asks for it.
    if (name == QLatin1String("a"))
        return "@import \"b.css\";\n@import url(c.css);\n@import 'a.css';\n" + probeRule(name);
    if (name == QLatin1String("b"))
        return "@import \"d.css\";\n" + probeRule(name);
    // CSS keywords ignore case and url() allows spaces inside its brackets, so this import counts
    // like the plain ones.
    if (name == QLatin1String("c"))
        return "@IMPORT url( \"d.css\" );\n@import \"a.css\";\n" + probeRule(name);
    // The @layer statement only names a layer that stays empty, so it leaves the cascade of the
    // probe rules alone.
    if (name == QLatin1String("z"))
        return "@charset \"utf-8\";\n@layer base;\n@import \"y.css\";\n" + probeRule(name)
               + "@import \"late.css\";\n";
    return probeRule(name);
}

// The winner of every pair of sheets that the engine finds in the page.
QString engineWinners()
{
    // What is returned is a script for inEngine, not the winners themselves. Run in the page, it
    // gives one string such as "--a-b=a --a-c=a ...", and a pair that neither sheet set ends at
    // its "=".
    QString script = QStringLiteral("(function () { var s = getComputedStyle(document.getElementById('probe')), out = [];");
    for (qsizetype i = 0; i < kSheets.size(); ++i)
        for (qsizetype j = i + 1; j < kSheets.size(); ++j)
            script += QStringLiteral("out.push('%1=' + s.getPropertyValue('%1').trim());")
                          .arg(pairProperty(kSheets[i], kSheets[j]));
    return script + QStringLiteral("return out.join(' '); })()");
}

// The same winners as the program's document orders its sheets: of two sheets, the one whose
// last place in the document is later; a sheet the document does not hold wins nothing.
QString documentWinners(const html::Document& document)
{
    QMap<QString, int> last;
    for (int i = 0; i < document.styleSheets().length(); ++i) {
        const QString href = document.styleSheets().item(i)->href;
        // A later place overwrites an earlier one, so with the order d b d c a the map holds d=2,
        // b=1, c=3, a=4, and d beats b. A sheet without href is taken for "style", which holds
        // only while a page has a single inline sheet.
        last[href.isEmpty() ? QStringLiteral("style") : QFileInfo(QUrl(href).path()).completeBaseName()] = i;
    }
    QStringList out;
    for (qsizetype i = 0; i < kSheets.size(); ++i)
        for (qsizetype j = i + 1; j < kSheets.size(); ++j) {
            // An absent sheet gets -1 and so loses to any present one. Equal values can only mean
            // that both are absent, which the next lines turn into an empty winner.
            const int one = last.value(kSheets[i], -1);
            const int other = last.value(kSheets[j], -1);
            const QString winner = one < 0 && other < 0 ? QString() : one > other ? kSheets[i] : kSheets[j];
            // The loops, the "name=winner" form and the joining space must stay the same as in
            // engineWinners, since the tests compare the two strings whole.
            out << pairProperty(kSheets[i], kSheets[j]) + u'=' + winner;
        }
    return out.join(u' ');
}

}  // namespace

// Qt Test runs initTestCase first and each _data slot before the test of that name. The tests
// share both servers and the profile, and routes stay in place between them, so each test keeps to
// paths of its own.
class TestEngineAgreement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sheetsOfOtherTypes_data();
    void sheetsOfOtherTypes();
    void sheetThatIsThePageItself();
    void importsTheEngineFollows_data();
    void importsTheEngineFollows();
    void importsInTheEnginesOrder();
    void importsOfAFileInTheEnginesOrder();

private:
    LoopbackHttpServer site_;
    // The same host on a different port already counts as another origin for the engine.
    LoopbackHttpServer other_;  // another origin
    QWebEngineProfile engine_;  // off the record, nothing of the program's
};

void TestEngineAgreement::initTestCase()
{
    // A failure here makes Qt Test skip the other tests instead of letting each one time out on a
    // dead server.
    QVERIFY(site_.isListening());
    QVERIFY(other_.isListening());
}

void TestEngineAgreement::sheetsOfOtherTypes_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("quirks");
    QTest::addColumn<bool>("crossOrigin");
    // The expected value is written out here and checked against the engine too, so a wrong row
    // fails before the program is judged.
    QTest::addColumn<bool>("used");  // what browsers do
    QTest::newRow("text/css") << QByteArray("text/css") << false << true << true;
    QTest::newRow("text/css with a charset") << QByteArray("text/css; charset=utf-8") << false << false << true;
    QTest::newRow("TEXT/CSS") << QByteArray("TEXT/CSS") << false << true << true;
    // An empty type is not a wrong type: the sheet is used.
    QTest::newRow("no type") << QByteArray("") << false << true << true;
    QTest::newRow("text/html") << QByteArray("text/html") << false << false << false;
    QTest::newRow("text/plain") << QByteArray("text/plain") << false << false << false;
    QTest::newRow("application/octet-stream, other origin") << QByteArray("application/octet-stream")
                                                            << false << true << false;
    // This row catches a check that only looks at how the type begins.
    QTest::newRow("text/cssx") << QByteArray("text/cssx") << false << false << false;
    // In quirks mode a sheet of the page's own origin is used whatever its type; the next row
    // shows that another origin loses this exception.
    QTest::newRow("text/html, quirks mode") << QByteArray("text/html") << true << false << true;
    QTest::newRow("text/html, quirks mode, other origin") << QByteArray("text/html") << true << true << false;
}

void TestEngineAgreement::sheetsOfOtherTypes()
{
    QFETCH(QByteArray, contentType);
    QFETCH(bool, quirks);
    QFETCH(bool, crossOrigin);
    QFETCH(bool, used);
    // The tag becomes a path of its own for each row: "text/html, quirks mode" turns into
    // "text/html-quirks-mode", the slash staying as a folder. No row can then meet a sheet that
    // was served for another.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
    const QString sheetPath = QStringLiteral("/%1.css").arg(name);
    LoopbackHttpServer& sheetServer = crossOrigin ? other_ : site_;
    sheetServer.route(sheetPath, 200, "#probe{color:rgb(1, 2, 3)}", {{"Content-Type", contentType}});
    const QString sheet = sheetServer.url(sheetPath).toString();
    const QString pagePath = QStringLiteral("/%1.html").arg(name);
    // Leaving out the doctype is what puts the page into quirks mode.
    site_.route(pagePath, 200,
                (quirks ? QByteArray() : QByteArray("<!doctype html>"))
                    + "<html><head><link rel=stylesheet href=\"" + sheet.toUtf8()
                    + "\"></head><body><p id=probe>x</p></body></html>");

    const QString color = inEngine(engine_, site_.url(pagePath), kProbeColor);
    QCOMPARE(color == QStringLiteral("rgb(1, 2, 3)"), used);

    html::Browser browser;
    const html::Document* document = loadPage(browser, site_.url(pagePath));
    // A refused sheet keeps its entry in the list and only its text is empty, so the length is 1
    // in every row.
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

// The doctype matters here: in quirks mode this same-origin HTML answer would be accepted as a
// sheet.
void TestEngineAgreement::sheetThatIsThePageItself()
{
    // A link whose address is the page's own with a query: the answer is the page, in HTML.
    site_.route(QStringLiteral("/self.html"), 200,
                "<!doctype html><html><head><style>.e0{color:blue}</style><link rel=stylesheet href=\"?v=2\">"
                "</head><body><p id=probe>x</p></body></html>");
    // Black is the initial colour: the page's own rule is for .e0, which the probe does not have.
    QCOMPARE(inEngine(engine_, site_.url(QStringLiteral("/self.html")), kProbeColor), QStringLiteral("rgb(0, 0, 0)"));
    html::Browser browser;
    const html::Document* document = loadPage(browser, site_.url(QStringLiteral("/self.html")));
    QCOMPARE(document->styleSheets().length(), 2);
    QCOMPARE(document->styleSheets().item(0)->cssText, QStringLiteral(".e0{color:blue}"));
    // The href stays as the page wrote it, while the error below gives the full address it
    // resolves to.
    QCOMPARE(document->styleSheets().item(1)->href, QStringLiteral("?v=2"));
    QVERIFY(document->styleSheets().item(1)->cssText.isEmpty());
    QCOMPARE(document->errors(),
             QStringList{QStringLiteral("样式表的内容类型是 text/html，不是 text/css，浏览器不会使用它，没有读取：")
                         + site_.url(QStringLiteral("/self.html?v=2")).toString()});
}

void TestEngineAgreement::importsTheEngineFollows_data()
{
    // No column holds an expected answer, unlike in sheetsOfOtherTypes_data: the engine is asked
    // in each row and the program has to agree with it.
    QTest::addColumn<QString>("before");  // what the sheet holds before its @import
    QTest::newRow("nothing") << QString();
    QTest::newRow("@charset") << QStringLiteral("@charset \"utf-8\";");
    QTest::newRow("@layer statement") << QStringLiteral("@layer a, b;");
    QTest::newRow("another @import") << QStringLiteral("@import \"other.css\";");
    QTest::newRow("an @import without address") << QStringLiteral("@import;");
    QTest::newRow("a style rule") << QStringLiteral("p{margin:0}");
    QTest::newRow("@media") << QStringLiteral("@media print{p{margin:0}}");
    QTest::newRow("@font-face") << QStringLiteral("@font-face{font-family:x}");
    QTest::newRow("@namespace") << QStringLiteral("@namespace svg url(http://www.w3.org/2000/svg);");
    QTest::newRow("@layer block") << QStringLiteral("@layer a{p{margin:0}}");
    QTest::newRow("@keyframes") << QStringLiteral("@keyframes k{to{opacity:0}}");
    QTest::newRow("an unknown at-rule") << QStringLiteral("@foo bar;");
    QTest::newRow("an unknown at-rule with a block") << QStringLiteral("@foo{p{margin:0}}");
    QTest::newRow("an @import with a block") << QStringLiteral("@import \"other.css\"{}");
    QTest::newRow("a stray }") << QStringLiteral("}");
}

void TestEngineAgreement::importsTheEngineFollows()
{
    QFETCH(QString, before);
    // Spaces have to go because the page below writes the href without quotes, where a space would
    // end it.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u'@');
    const QByteArray sheet = before.toUtf8() + "@import \"imported.css\";";
    site_.route(QStringLiteral("/places/%1.css").arg(name), 200, sheet, {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/places/imported.css"), 200, "#probe{color:rgb(1, 2, 3)}", {{"Content-Type", "text/css"}});
    // The other import brings an empty sheet, so only imported.css can colour the probe.
    site_.route(QStringLiteral("/places/other.css"), 200, "", {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/places/%1.html").arg(name), 200,
                QStringLiteral("<!doctype html><html><head><link rel=stylesheet href=%1.css></head>"
                               "<body><p id=probe>x</p></body></html>")
                    .arg(name)
                    .toUtf8());
    const bool engine = inEngine(engine_, site_.url(QStringLiteral("/places/%1.html").arg(name)), kProbeColor)
                        == QStringLiteral("rgb(1, 2, 3)");
    html::StyleSheet parsed;
    // fillRules comes first because importsOf reads the parsed form. Nothing is fetched on this
    // side: only the choice of which @import counts is compared.
    html::fillRules(&parsed, QString::fromUtf8(sheet));
    bool program = false;
    for (const html::SheetImport& import : html::importsOf(*parsed.parsed))
        program = program || import.url == QLatin1String("imported.css");
    QCOMPARE(program, engine);
}

void TestEngineAgreement::importsInTheEnginesOrder()
{
    for (const QString& name : kSheets)
        if (name != QLatin1String("style"))
            site_.route(QStringLiteral("/imp/%1.css").arg(name), 200, importSheet(name), {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/imp/page.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=a.css><style>@import \"s1.css\";\n"
                    + probeRule(QStringLiteral("style"))
                    + "</style><link rel=stylesheet href=z.css></head><body><p id=probe>x</p></body></html>");
    const QUrl page = site_.url(QStringLiteral("/imp/page.html"));
    const QString engine = inEngine(engine_, page, engineWinners());
    html::Browser browser;
    const html::Document* document = loadPage(browser, page);
    QCOMPARE(documentWinners(*document), engine);

    // Every sheet has its place and its heading names the sheet that imports it.
    QStringList order;
    for (int i = 0; i < document->styleSheets().length(); ++i) {
        const html::StyleSheet* sheet = document->styleSheets().item(i);
        // An imported sheet is written as "name<importer", a sheet of the page itself as its bare
        // name.
        order << (sheet->href.isEmpty() ? QStringLiteral("style") : QFileInfo(QUrl(sheet->href).path()).completeBaseName())
                     + (sheet->importedBy.isEmpty() ? QString() : u'<' + QFileInfo(QUrl(sheet->importedBy).path()).completeBaseName());
    }
    // a.css gives the first five entries, d standing twice because b and c each import it; the
    // imports back to a add none. The 6 is the inline sheet's own place in the list, counted from
    // 0. late is missing, as its @import follows a rule.
    QCOMPARE(order.join(u' '), QStringLiteral("d<b b<a d<c c<a a s1<[网页内CSS]6 style y<z z"));
    QVERIFY2(document->errors().isEmpty(), qPrintable(document->errors().join(u'\n')));
    // The two cycles are named; nothing failed.
    const QString notes = document->notes().join(u'\n');
    // Importing d twice is no cycle and gets no note; only a → a and a → c → a do.
    QCOMPARE(document->notes().size(), 2);
    QVERIFY2(notes.contains(QStringLiteral("样式表循环导入，没有再次读取：%1 → %1").arg(site_.url(QStringLiteral("/imp/a.css")).toString())),
             qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("%1 → %2 → %1").arg(site_.url(QStringLiteral("/imp/a.css")).toString(),
                                                              site_.url(QStringLiteral("/imp/c.css")).toString())),
             qPrintable(notes));
}

void TestEngineAgreement::importsOfAFileInTheEnginesOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : kSheets) {
        // The file is closed at the end of each round, so its text is on disk before the engine or
        // the program reads it.
        QFile file(dir.filePath(name + QStringLiteral(".css")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(importSheet(name));
    }
    QFile page(dir.filePath(QStringLiteral("page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<!doctype html><html><head><link rel=stylesheet href=a.css></head><body><p id=probe>x</p></body></html>");
    // Unlike the sheets, this object lives on to the end of the test, so it must be closed by hand
    // or the engine might load a page not yet written out.
    page.close();
    // The engine needs a page around the sheet, while the program below reads a.css directly. The
    // two stay comparable because that link is the page's only sheet.
    const QString engine = inEngine(engine_, QUrl::fromLocalFile(page.fileName()), engineWinners());

    FakeDialogs dialogs;
    html::Document document;
    QVERIFY(读入单个文件(document, dir.filePath(QStringLiteral("a.css"))));
    // Pairs such as s1 and style, neither reached from a.css, have an empty winner on both sides.
    QCOMPARE(documentWinners(document), engine);
    QCOMPARE(document.styleSheets().length(), 5);  // d b d c a
    // The file that was opened comes last, after all it imports, so its own rules win over theirs.
    QCOMPARE(document.styleSheets().item(4)->href, dir.filePath(QStringLiteral("a.css")));
    QCOMPARE(document.notes().size(), 2);
    // The cycles are only noted: reading the file must not stop for a message.
    QVERIFY(dialogs.messages.isEmpty());
}

QH_TEST_MAIN(TestEngineAgreement)
#include "test_engine_agreement.moc"

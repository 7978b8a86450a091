// qinghe-css coverage against real pages in the browser engine: a loopback site whose scripts
// change the document after the load, pages that load their own sheets, a page that fails.
#include "tests/support/loopback_http_server.h"
#include "tests/support/program_run.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Run = ProgramRun;

// Eleven rules, with a different reason behind the outcome of nearly each one: a class added late,
// a combinator that fails, two :not() forms, a state, a pseudo-element, a partly used list, two
// media blocks and a vendor pseudo-class. The totals in matchingOnLivePages and the text of
// kTrimmed are worked out by hand from this string, so a rule added or changed here has to be
// carried into both.
const char kSheet[] =
    "/* the site's sheet */\n"
    ".late { color: red }\n"
    ".a .b { color: blue }\n"
    ".x:not(.y) { margin: 0 }\n"
    ".x:not(.z) { margin: 1px }\n"
    "a:hover { color: green }\n"
    "p::before { content: \"x\" }\n"
    "h1, .never, h2 { font-weight: bold }\n"
    "@media print {\n"
    "  .printed { color: black }\n"
    "}\n"
    ".only-second { color: pink }\n"
    ":-moz-focusring { outline: none }\n"
    "@media screen {\n"
    "  .unused { color: red }\n"
    "}\n";

// What --output must write: every other byte as it was.
const char kTrimmed[] =
    "/* the site's sheet */\n"
    ".late { color: red }\n"
    ".x:not(.y) { margin: 0 }\n"
    "a:hover { color: green }\n"
    "p::before { content: \"x\" }\n"
    "h1, h2 { font-weight: bold }\n"
    "@media print {\n"
    "  .printed { color: black }\n"
    "}\n"
    ".only-second { color: pink }\n"
    ":-moz-focusring { outline: none }\n";

// .late is added by a script after the load; .a and .b exist but are not nested.
const char kFirst[] =
    "<!doctype html><html><head><link rel=stylesheet href=site.css></head><body>"
    "<div class=a></div><div class=b></div><p class='x z printed'>t</p><a href='#'>l</a><h1>h</h1>"
    "<script>window.addEventListener('load', function () {"
    " setTimeout(function () { document.body.classList.add('late'); }, 150); });</script>"
    "</body></html>";
// The second page supplies what the first lacks: an element for .only-second and an h2. Its style
// element holds one rule that matches the div and one that matches nothing, which
// sheetsThePagesLoad needs to see a sheet that has no file address of its own.
const char kSecond[] =
    "<!doctype html><html><head><link rel=stylesheet href=site.css>"
    "<style>.inline-used { color: red } .inline-unused { color: blue }</style></head>"
    "<body><div class='only-second inline-used'></div><h2>x</h2></body></html>";

// Finds a rule by the exact text of its whole selector, so a list must be asked for as "h1,
// .never, h2", spaces included. The first match wins, and an absent rule gives an empty object.
QJsonObject ruleOf(const QJsonObject& result, const QString& selector)
{
    for (const QJsonValue& v : result.value(QLatin1String("rules")).toArray())
        if (v.toObject().value(QLatin1String("selector")).toString() == selector)
            return v.toObject();
    return {};
}

// For a rule that is not in the result this gives an empty string, which equals none of the words
// the tests expect, so a missing rule fails the comparison instead of passing as unused.
QString judgement(const QJsonObject& result, const QString& selector)
{
    return ruleOf(result, selector).value(QLatin1String("judgement")).toString();
}

// Works on a whole rule as well as on one entry of its "selectors", since both carry "matches".
// The list follows the order of the result's pages, one number for each.
QList<int> pagesOf(const QJsonObject& matched)
{
    QList<int> out;
    // A null entry means the sheet was not counted on that page, because the page failed or does
    // not carry it. It becomes -1 to stay apart from 0, which says the page was searched and
    // nothing matched; toInt() alone would turn both into 0.
    for (const QJsonValue& v : matched.value(QLatin1String("matches")).toObject().value(QLatin1String("pages")).toArray())
        out << (v.isNull() ? -1 : v.toInt());
    return out;
}

}  // namespace

// Each test starts the command-line program as a separate process against the loopback site and
// judges it by exit status, standard output, standard error and written files. Qt Test runs
// initTestCase first, and the routes and the sheet file it sets up are shared by the tests after
// it. A function ending in _data fills the rows for the test of the same name and runs after
// initTestCase, so it can already use sheet_ and page().
class TestCoveragePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void matchingOnLivePages();
    void sheetsThePagesLoad();
    void outputKeepsEveryOtherByte();
    void mergeOfParts();
    void failedPageKeepsTheOthers();
    void pageThatNeverSettles();
    void nothingWhenNoPageLoads();
    void sheetThatCannotBeRead_data();
    void sheetThatCannotBeRead();
    void sheetThatNeverArrives();
    void eachSheetFetchedOnce();
    void sheetTypes_data();
    void sheetTypes();
    void importingSheetIsJudgedItself();
    void sheetFromStandardInput();
    void writeFailureIsAFailure();
    void usage_data();
    void usage();

private:
    // waitMs is the page wait; input is standard input (then closed); stdoutFile, when given,
    // receives standard output.
    Run run(const QStringList& args, const QString& waitMs = QStringLiteral("10000"), const QByteArray& input = {},
            const QString& stdoutFile = {});
    // The absolute address of a path on the site. The tests also compare it with the addresses in
    // results and messages, so the program has to report an address in just this form.
    QString page(const char* path) const { return site_.url(QString::fromLatin1(path)).toString(); }
    QString file(const QString& name) const { return files_.filePath(name); }
    QByteArray readFile(const QString& name) const;

    // One directory for the whole class, so file names must not collide between tests. x.css and
    // never.css in particular are asserted not to exist and must not be written by another test.
    QTemporaryDir files_;
    LoopbackHttpServer site_;
    // Path of a local copy of kSheet, written once in initTestCase. It is passed as an operand by
    // most tests, and outputKeepsEveryOtherByte checks that the program leaves it unchanged.
    QString sheet_;
};

Run TestCoveragePages::run(const QStringList& args, const QString& waitMs, const QByteArray& input,
                           const QString& stdoutFile)
{
    // The caller's arguments come last, so a row that ends in a bare "--page" really puts that
    // option at the end of the command line. The wait travels as an environment variable, in
    // milliseconds, while the message about a slow sheet states it in seconds.
    return runProgram(QStringLiteral(QH_CLI_PATH), QStringList{QStringLiteral("coverage"), QStringLiteral("--no-store")} + args,
                      {{QStringLiteral("QH_WEB_WAIT_MS"), waitMs}}, input, stdoutFile);
}

QByteArray TestCoveragePages::readFile(const QString& name) const
{
    // A file that cannot be opened reads as empty. The callers compare with text that is not
    // empty, so a file the program failed to write shows up as a mismatch.
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestCoveragePages::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so a missing directory
    // or a server that does not listen is reported once here and not as a row of confusing
    // failures.
    QVERIFY(files_.isValid());
    QVERIFY(site_.isListening());
    // The same bytes as the local file, so .late, for example, can be asserted alike whether the
    // sheet comes from the pages or from the command line.
    site_.route(QStringLiteral("/site.css"), 200, kSheet, {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/first.html"), 200, kFirst);
    site_.route(QStringLiteral("/second.html"), 200, kSecond);
    site_.route(QStringLiteral("/missing.html"), 404, "<html><body>nothing here</body></html>");
    // The page itself answers 200; only its link leads nowhere, as gone.css is given no route
    // here. That separates a sheet that cannot be read from a page that cannot be loaded.
    site_.route(QStringLiteral("/broken-link.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=gone.css></head><body><p>x</p></body></html>");
    // The attribute gets a new value about every 50 ms, so the document never goes quiet, while
    // its single h1 stays in place and can still be matched.
    site_.route(QStringLiteral("/restless.html"), 200,
                "<html><body><h1>x</h1><script>setInterval(function () {"
                " document.body.setAttribute('data-t', Date.now()); }, 50);</script></body></html>");
    // Sheets the engine may keep for an hour: the pages load them from its cache.
    site_.route(QStringLiteral("/cached.css"), 200, ".cached { color: red }",
                {{"Content-Type", "text/css"}, {"Cache-Control", "max-age=3600"}});
    // Three addresses with the same markup. The relative link resolves to /cached.css for all of
    // them, which makes it one sheet carried by three pages.
    for (const char* path : {"/cached-1.html", "/cached-2.html", "/cached-3.html"})
        site_.route(QString::fromLatin1(path), 200,
                    "<!doctype html><html><head><link rel=stylesheet href=cached.css></head>"
                    "<body><p class=cached>x</p></body></html>");
    // A sheet past its limit, told only by its size as it arrives (no Content-Length); one
    // that never ends arriving.
    site_.stream(QStringLiteral("/huge.css"), 40LL * 1024 * 1024, false, "/* a comment of the huge sheet */\n");
    site_.route(QStringLiteral("/huge-link.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=huge.css></head><body><p>x</p></body></html>");
    site_.neverFinish(QStringLiteral("/slow.css"));
    site_.route(QStringLiteral("/slow-link.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=slow.css></head><body><p>x</p></body></html>");
    // A sheet served as plain text, linked by a page in standards mode and by one in quirks mode.
    site_.route(QStringLiteral("/plain.css"), 200, ".plain { color: red }", {{"Content-Type", "text/plain"}});
    // The two pages differ only in the doctype. With it the engine uses standards mode; without
    // it, in the route below, quirks mode.
    site_.route(QStringLiteral("/standards-plain.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=plain.css></head><body><p class=plain>x</p></body></html>");
    site_.route(QStringLiteral("/quirks-plain.html"), 200,
                "<html><head><link rel=stylesheet href=plain.css></head><body><p class=plain>x</p></body></html>");
    // Links no sheet but does hold an element with class plain, so when plain.css is given by its
    // address, a missing .plain rule cannot be put down to a page without a match.
    site_.route(QStringLiteral("/page.html"), 200, "<html><body><p class=plain>x</p></body></html>");
    // A sheet that imports another.
    site_.route(QStringLiteral("/importing.css"), 200, "@import \"imported.css\";\n.importer { color: red }\n",
                {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/imported.css"), 200, ".imported { color: blue }\n", {{"Content-Type", "text/css"}});
    site_.route(QStringLiteral("/importing.html"), 200,
                "<!doctype html><html><head><link rel=stylesheet href=importing.css></head>"
                "<body><p class='importer imported'>x</p></body></html>");
    sheet_ = file(QStringLiteral("site.css"));
    QFile f(sheet_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // kSheet is written up to its terminating zero. The file is closed when f goes out of scope at
    // the end of this function, so the bytes are on disk before a test starts the program.
    f.write(kSheet);
}

void TestCoveragePages::matchingOnLivePages()
{
    // With a sheet named on the command line, only that sheet is judged: the totals below leave
    // out the two rules in the second page's style element.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--page"), page("/first.html"), QStringLiteral("--page"),
                       page("/second.html"), sheet_});
    QVERIFY2(r.code == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    const QJsonArray pages = result.value(QLatin1String("pages")).toArray();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).toObject().value(QLatin1String("status")).toString(), QStringLiteral("ok"));
    // A lower bound rather than an exact count. The markup of kFirst has ten elements, from html
    // down to the script, so a search of only part of the document would fall short.
    QVERIFY(pages.at(0).toObject().value(QLatin1String("elements")).toInt() >= 9);

    QCOMPARE(judgement(result, QStringLiteral(".late")), QStringLiteral("used"));  // added after the load
    QCOMPARE(judgement(result, QStringLiteral(".a .b")), QStringLiteral("unused"));
    // The paragraph has classes x and z but not y. So .x:not(.y) matches it, while .x:not(.z) in
    // the next check rules it out, although both rules start from the same class.
    QCOMPARE(judgement(result, QStringLiteral(".x:not(.y)")), QStringLiteral("used"));
    QCOMPARE(judgement(result, QStringLiteral(".x:not(.z)")), QStringLiteral("unused"));
    // Nothing hovers over the link during the run. The rule counts as used because an element
    // exists that could enter that state, and p::before in the same way because there is a
    // paragraph to carry it.
    QCOMPARE(judgement(result, QStringLiteral("a:hover")), QStringLiteral("used"));
    QCOMPARE(judgement(result, QStringLiteral("p::before")), QStringLiteral("used"));
    QCOMPARE(judgement(result, QStringLiteral(".printed")), QStringLiteral("used"));
    // The paragraph matches .printed, but the rule sits in a print block and the page is not being
    // printed. It stays "used", so trimming keeps it, and this flag tells the reader why it had no
    // effect on screen.
    QVERIFY(ruleOf(result, QStringLiteral(".printed")).value(QLatin1String("onlyUnmatchedMedia")).toBool());
    QCOMPARE(judgement(result, QStringLiteral(".only-second")), QStringLiteral("used"));
    QCOMPARE(pagesOf(ruleOf(result, QStringLiteral(".only-second"))), QList<int>({0, 1}));
    // Neither used nor unused can be stated for this vendor pseudo-class. kTrimmed still contains
    // the rule, so "unknown" must never be treated as permission to remove it.
    QCOMPARE(judgement(result, QStringLiteral(":-moz-focusring")), QStringLiteral("unknown"));
    // Inside a screen block, and unused because no element has the class. It is the only rule of
    // that block, which is why kTrimmed lacks the block's @media line and brace as well.
    QCOMPARE(judgement(result, QStringLiteral(".unused")), QStringLiteral("unused"));

    const QJsonObject list = ruleOf(result, QStringLiteral("h1, .never, h2"));
    QCOMPARE(list.value(QLatin1String("judgement")).toString(), QStringLiteral("used"));
    // The numbers for a list combine its selectors: the h1 is on the first page and the h2 on the
    // second, giving 1 and 1. The entry for h2 alone, checked below, gives 0 and 1.
    QCOMPARE(pagesOf(list), QList<int>({1, 1}));
    const QJsonArray selectors = list.value(QLatin1String("selectors")).toArray();
    QCOMPARE(selectors.size(), 3);
    // One selector can be unused inside a rule that is used. This is what lets trimming shorten
    // the list to "h1, h2" while the declarations stay.
    QCOMPARE(selectors.at(1).toObject().value(QLatin1String("judgement")).toString(), QStringLiteral("unused"));
    QCOMPARE(pagesOf(selectors.at(2).toObject()), QList<int>({0, 1}));

    const QJsonObject summary = result.value(QLatin1String("summary")).toObject();
    // The 11 rules divide into 7 used, 3 unused and 1 unknown. The three unused are .a .b,
    // .x:not(.z) and .unused; the .never selector is not counted, as its rule is used.
    QCOMPARE(summary.value(QLatin1String("rules")).toInt(), 11);
    QCOMPARE(summary.value(QLatin1String("used")).toInt(), 7);
    QCOMPARE(summary.value(QLatin1String("unused")).toInt(), 3);
    QCOMPARE(summary.value(QLatin1String("unknown")).toInt(), 1);
    // This one is .printed, which is also among the 7 used, so the figure must not be added to the
    // other three.
    QCOMPARE(summary.value(QLatin1String("usedOnlyUnderUnmatchedMedia")).toInt(), 1);
    QCOMPARE(summary.value(QLatin1String("bytes")).toInt(), int(qstrlen(kSheet)));
}

void TestCoveragePages::sheetsThePagesLoad()
{
    // No sheet is named, so the program takes those the pages carry. Two jobs may finish in either
    // order, yet the checks below rely on fixed positions for the sheets and for the numbers per
    // page.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--page"),
                       page("/first.html"), QStringLiteral("--page"), page("/second.html")});
    QVERIFY2(r.code == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    const QJsonArray sheets = result.value(QLatin1String("sheets")).toArray();
    // Both pages link site.css but it is listed once; the second entry is the style element of the
    // second page, whose address is the page's own plus "#style-1".
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets.at(0).toObject().value(QLatin1String("address")).toString(), page("/site.css"));
    QCOMPARE(sheets.at(1).toObject().value(QLatin1String("address")).toString(), page("/second.html") + QStringLiteral("#style-1"));
    QCOMPARE(site_.requestCount(QStringLiteral("/site.css")) > 0, true);
    QCOMPARE(judgement(result, QStringLiteral(".inline-used")), QStringLiteral("used"));
    QCOMPARE(judgement(result, QStringLiteral(".inline-unused")), QStringLiteral("unused"));
    // A sheet inside a page is judged on the pages that carry it only.
    QCOMPARE(pagesOf(ruleOf(result, QStringLiteral(".inline-used"))), QList<int>({-1, 1}));
    QCOMPARE(judgement(result, QStringLiteral(".late")), QStringLiteral("used"));
}

void TestCoveragePages::outputKeepsEveryOtherByte()
{
    const Run r = run({QStringLiteral("--output"), file(QStringLiteral("trimmed.css")), QStringLiteral("--page"),
                       page("/first.html"), QStringLiteral("--page"), page("/second.html"), sheet_});
    QVERIFY2(r.code == 0, r.err.constData());
    // Compared byte for byte, so comments, line ends and indentation around the cuts matter too,
    // not only which rules are left.
    QCOMPARE(readFile(QStringLiteral("trimmed.css")), QByteArray(kTrimmed));
    QCOMPARE(readFile(QStringLiteral("site.css")), QByteArray(kSheet));  // the source itself is untouched
    const QString report = QString::fromUtf8(r.out);
    // The readable report must agree with the JSON summary: three unused rules. The next check
    // wants .never named as the unused part of a list that is otherwise kept.
    QVERIFY2(report.contains(QStringLiteral("未用到 3")), r.out.constData());
    QVERIFY(report.contains(QStringLiteral("（其中未用到：.never）")));
}

void TestCoveragePages::mergeOfParts()
{
    // Two machines, one page each: combined, as one run over both pages.
    const QString a = file(QStringLiteral("a.json"));
    const QString b = file(QStringLiteral("b.json"));
    // a.json receives the result for the first page and b.json that for the second. Their order on
    // the --merge command line later decides the page order in the combined result.
    for (const auto& [name, path] : {std::pair{a, "/first.html"}, std::pair{b, "/second.html"}}) {
        const Run r = run({QStringLiteral("--json"), QStringLiteral("--page"), page(path), sheet_});
        QVERIFY2(r.code == 0, r.err.constData());
        // The file is closed at the end of each pass of the loop, so both results are complete on
        // disk before the merging process reads them.
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(r.out);
    }
    // The first page alone has no element for .only-second, so this part calls it unused. The
    // merged result must say used with 0 and 1, which means judgements have to be worked out again
    // from the numbers and not copied from a part.
    QCOMPARE(judgement(QJsonDocument::fromJson(readFile(QStringLiteral("a.json"))).object(), QStringLiteral(".only-second")),
             QStringLiteral("unused"));
    // The merge starts from result files, so the text to trim has to be handed over with --source.
    // It must give exactly the bytes that a single run over both pages gives.
    const Run merged = run({QStringLiteral("--merge"), QStringLiteral("--json"), a, b, QStringLiteral("--output"),
                            file(QStringLiteral("merged.css")), QStringLiteral("--source"), sheet_});
    QVERIFY2(merged.code == 0, merged.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(merged.out).object();
    QCOMPARE(result.value(QLatin1String("pages")).toArray().size(), 2);
    QCOMPARE(judgement(result, QStringLiteral(".only-second")), QStringLiteral("used"));
    QCOMPARE(pagesOf(ruleOf(result, QStringLiteral(".only-second"))), QList<int>({0, 1}));
    QCOMPARE(judgement(result, QStringLiteral(".a .b")), QStringLiteral("unused"));
    QCOMPARE(result.value(QLatin1String("summary")).toObject().value(QLatin1String("used")).toInt(), 7);
    QCOMPARE(readFile(QStringLiteral("merged.css")), QByteArray(kTrimmed));

    // A sheet changed since the check is not trimmed by results that no longer fit it.
    QFile changed(file(QStringLiteral("changed.css")));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    // Only a comment is appended, so the rules and their positions are unchanged. The refusal
    // therefore has to rest on the content as a whole and not on whether the rules still seem to
    // line up.
    changed.write(QByteArray(kSheet) + "/* later */\n");
    // Closed by hand because the object lives on to the end of the test; otherwise the program
    // could read the file before the buffered bytes reach it.
    changed.close();
    const Run refused = run({QStringLiteral("--merge"), a, b, QStringLiteral("--output"), file(QStringLiteral("x.css")),
                             QStringLiteral("--source"), changed.fileName()});
    QCOMPARE(refused.code, 1);
    QVERIFY(QString::fromUtf8(refused.err).contains(QStringLiteral("没有与")));
    // A refusal must leave no file behind, not even an empty one that could be mistaken for a
    // trimmed sheet.
    QVERIFY(!QFile::exists(file(QStringLiteral("x.css"))));
}

void TestCoveragePages::failedPageKeepsTheOthers()
{
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--page"), page("/missing.html"), QStringLiteral("--page"),
                       page("/first.html"), sheet_});
    // Status 1 and a full result go together: the run counts as failed, but what was learned from
    // the good page is still written to standard output.
    QCOMPARE(r.code, 1);
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    const QJsonArray pages = result.value(QLatin1String("pages")).toArray();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).toObject().value(QLatin1String("status")).toString(), QStringLiteral("failed"));
    QVERIFY(pages.at(0).toObject().value(QLatin1String("message")).toString().contains(QStringLiteral("404")));
    // The failed page keeps its place in the list with -1, so the numbers still line up with
    // "pages". The 1 is the body of the first page, which gets the class late.
    QCOMPARE(pagesOf(ruleOf(result, QStringLiteral(".late"))), QList<int>({-1, 1}));
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("404")));
}

void TestCoveragePages::pageThatNeverSettles()
{
    // Counted as the document stands when the wait ends, and said so; not a failure.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--page"), page("/restless.html"), sheet_},
                      QStringLiteral("2000"));
    QVERIFY2(r.code == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    const QJsonObject first = result.value(QLatin1String("pages")).toArray().at(0).toObject();
    QCOMPARE(first.value(QLatin1String("status")).toString(), QStringLiteral("unsettled"));
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("一直在变化")));
    QCOMPARE(judgement(result, QStringLiteral("h1, .never, h2")), QStringLiteral("used"));
}

// Every page failed: nothing was read, so nothing is written (no result whose rules all look
// unjudged, no trimmed sheet); each failure is told after the program's name.
void TestCoveragePages::nothingWhenNoPageLoads()
{
    const QString trimmed = file(QStringLiteral("never.css"));
    // The query makes the second address differ from the first, so two separate failures are
    // expected and 404 must appear twice.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--output"), trimmed, QStringLiteral("--page"),
                       page("/missing.html"), QStringLiteral("--page"), page("/missing.html?again"), sheet_});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.isEmpty(), r.out.constData());
    QVERIFY(!QFile::exists(trimmed));
    const QString err = QString::fromUtf8(r.err);
    QCOMPARE(err.count(QStringLiteral("404")), 2);
    // Splitting leaves an empty piece after the last line end, which would fail the prefix check;
    // SkipEmptyParts drops it.
    for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QStringLiteral("qinghe-css: ")), r.err.constData());
}

void TestCoveragePages::sheetThatCannotBeRead_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reported");  // in the message about the sheet
    // One sheet survives in each row. It is site.css, given as a file in the first row and linked
    // by first.html in the other two, which is why .late can be checked for all of them.
    QTest::addColumn<int>("sheets");       // those judged all the same
    QTest::newRow("given by its address") << QStringList{QStringLiteral("--page"), page("/first.html"),
                                                         page("/gone.css"), sheet_}
                                          << QStringLiteral("gone.css") << 1;
    QTest::newRow("linked by a page") << QStringList{QStringLiteral("--page"), page("/first.html"), QStringLiteral("--page"),
                                                     page("/broken-link.html")}
                                      << QStringLiteral("gone.css") << 1;
    QTest::newRow("past its limit as it arrives")
        << QStringList{QStringLiteral("--page"), page("/first.html"), QStringLiteral("--page"), page("/huge-link.html")}
        << QStringLiteral("样式表太大（超过 32 MB），没有读取：") + page("/huge.css") << 1;
}

// A sheet that cannot be read is a failure: told after the program's name, status 1, the
// other sheets judged and reported.
void TestCoveragePages::sheetThatCannotBeRead()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reported);
    QFETCH(int, sheets);
    const Run r = run(QStringList{QStringLiteral("--json")} + args);
    QCOMPARE(r.code, 1);
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(result.value(QLatin1String("sheets")).toArray().size(), sheets);
    QCOMPARE(judgement(result, QStringLiteral(".late")), QStringLiteral("used"));
    const QString err = QString::fromUtf8(r.err);
    // The multiline option lets ^ match at the start of any line, since other messages may come
    // before. The dot does not cross a line end, so prefix and report must share one line, and the
    // escape keeps the dots of an address literal.
    QVERIFY2(err.contains(QRegularExpression(QStringLiteral("^qinghe-css: .*") + QRegularExpression::escape(reported),
                                             QRegularExpression::MultilineOption)),
             r.err.constData());
}

// A linked sheet that never ends arriving is given up after the page wait, named; the check
// ends all the same.
void TestCoveragePages::sheetThatNeverArrives()
{
    // The 2000 ms given here is the "2 秒" in the expected message, so the two have to change
    // together.
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--page"), page("/first.html"), QStringLiteral("--page"),
                       page("/slow-link.html")},
                      QStringLiteral("2000"));
    QCOMPARE(r.code, 1);
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(result.value(QLatin1String("sheets")).toArray().size(), 1);
    QCOMPARE(judgement(result, QStringLiteral(".late")), QStringLiteral("used"));
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("样式表没有在 2 秒内读完，没有读取：") + page("/slow.css")),
             r.err.constData());
}

// However many pages link a sheet, the program reads it once; the pages themselves load it
// from the engine's cache.
void TestCoveragePages::eachSheetFetchedOnce()
{
    // The server's counts run on across the whole class, so the test measures the difference and
    // not the total.
    const int before = site_.requestCount(QStringLiteral("/cached.css"));
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--page"),
                       page("/cached-1.html"), QStringLiteral("--page"), page("/cached-2.html"), QStringLiteral("--page"),
                       page("/cached-3.html")});
    QVERIFY2(r.code == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(pagesOf(ruleOf(result, QStringLiteral(".cached"))), QList<int>({1, 1, 1}));
    // Once by the program, once by the engine for all three pages.
    QCOMPARE(site_.requestCount(QStringLiteral("/cached.css")) - before, 2);
}

void TestCoveragePages::sheetTypes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("judged");  // .plain is judged; otherwise the sheet is refused, named
    const QString plain = page("/plain.css");
    // A browser uses a sheet of another type than text/css only on a page in quirks mode of
    // the sheet's own origin.
    QTest::newRow("linked by a page in standards mode")
        << QStringList{QStringLiteral("--page"), page("/first.html"), QStringLiteral("--page"), page("/standards-plain.html")}
        << false;
    QTest::newRow("linked by a page in quirks mode") << QStringList{QStringLiteral("--page"), page("/quirks-plain.html")}
                                                     << true;
    // page.html has no doctype either, so it is in quirks mode too. The sheet is refused all the
    // same: the exception holds for a sheet such a page links, not for one given by its address.
    QTest::newRow("given by its address") << QStringList{QStringLiteral("--page"), page("/page.html"), plain, sheet_}
                                          << false;
}

void TestCoveragePages::sheetTypes()
{
    QFETCH(QStringList, args);
    QFETCH(bool, judged);
    const Run r = run(QStringList{QStringLiteral("--json")} + args);
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    const QString err = QString::fromUtf8(r.err);
    if (judged) {
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(judgement(result, QStringLiteral(".plain")), QStringLiteral("used"));
        // Acceptance must be silent: a warning about the type would mislead, because the browser
        // does apply the sheet here.
        QVERIFY2(!err.contains(QStringLiteral("text/css")), r.err.constData());
    } else {
        QCOMPARE(r.code, 1);
        // ruleOf gives an empty object for an absent rule, so this proves that .plain was left out
        // altogether, not listed as unused or unknown.
        QVERIFY(ruleOf(result, QStringLiteral(".plain")).isEmpty());
        QVERIFY(!result.value(QLatin1String("rules")).toArray().isEmpty());  // the other sheet is judged
        QVERIFY2(err.contains(QStringLiteral("样式表的内容类型是 text/plain，不是 text/css，浏览器不会使用它，没有读取：")
                              + page("/plain.css")),
                 r.err.constData());
    }
}

// A linked sheet that imports another is judged as it is written, at its own address and lines.
void TestCoveragePages::importingSheetIsJudgedItself()
{
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--page"), page("/importing.html")});
    QVERIFY2(r.code == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(result.value(QLatin1String("sheets")).toArray().at(0).toObject().value(QLatin1String("address")).toString(),
             page("/importing.css"));
    const QJsonObject importer = ruleOf(result, QStringLiteral(".importer"));
    QCOMPARE(importer.value(QLatin1String("judgement")).toString(), QStringLiteral("used"));
    QCOMPARE(importer.value(QLatin1String("line")).toInt(), 2);
    QCOMPARE(importer.value(QLatin1String("sheet")).toString(), page("/importing.css"));
}

// "-" is a sheet read from standard input, named "标准输入"; its byte-order mark stays in --output.
void TestCoveragePages::sheetFromStandardInput()
{
    const QString trimmed = file(QStringLiteral("from-input.css"));
    const Run r = run({QStringLiteral("--json"), QStringLiteral("--output"), trimmed, QStringLiteral("--page"),
                       page("/first.html"), QStringLiteral("--page"), page("/second.html"), QStringLiteral("-")},
                      QStringLiteral("10000"), QByteArray("\xEF\xBB\xBF") + kSheet);
    QVERIFY2(r.code == 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(result.value(QLatin1String("sheets")).toArray().at(0).toObject().value(QLatin1String("address")).toString(),
             QStringLiteral("标准输入"));
    QCOMPARE(judgement(result, QStringLiteral(".a .b")), QStringLiteral("unused"));
    QCOMPARE(readFile(QStringLiteral("from-input.css")), QByteArray("\xEF\xBB\xBF") + kTrimmed);
}

// Standard output that cannot be written (a full disk) is a failure, said once.
void TestCoveragePages::writeFailureIsAFailure()
{
    // /dev/full is a Linux device that accepts being opened and then fails writes for lack of
    // space. Where it does not exist, the test is skipped and not failed.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const Run r = run({QStringLiteral("--page"), page("/first.html"), sheet_}, QStringLiteral("10000"), {},
                      QStringLiteral("/dev/full"));
    QCOMPARE(r.code, 1);
    // Counting the whole prefix catches a second report, for instance one for the failed write and
    // another when the stream is flushed at the end.
    QCOMPARE(QString::fromUtf8(r.err).count(QStringLiteral("qinghe-css: 写出结果失败：")), 1);
}

void TestCoveragePages::usage_data()
{
    // The rows name files such as a.css and x.html that are not created here. The arguments must
    // be refused before anything is opened, or the status would be that of a read failure.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no page") << QStringList{QStringLiteral("a.css")} << QStringLiteral("没有给出网页");
    // There is no sheet operand, so the number of sources is zero, which breaks "exactly one" from
    // below.
    QTest::newRow("output needs one source") << QStringList{QStringLiteral("--page"), QStringLiteral("x.html"),
                                                            QStringLiteral("--output"), QStringLiteral("o.css")}
                                             << QStringLiteral("正好一个来源");
    // Zero is the nearest value below the smallest useful number of jobs.
    QTest::newRow("bad jobs") << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("--page"),
                                             QStringLiteral("x.html")}
                              << QStringLiteral("--jobs");
    QTest::newRow("merge without results") << QStringList{QStringLiteral("--merge")} << QStringLiteral("--merge");
    QTest::newRow("source without merge") << QStringList{QStringLiteral("--source"), QStringLiteral("a.css"),
                                                         QStringLiteral("--page"), QStringLiteral("x.html")}
                                          << QStringLiteral("--source");
    QTest::newRow("option without its value") << QStringList{QStringLiteral("--page")} << QStringLiteral("--page 后面缺少网页");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral("--page"), QStringLiteral("x.html")}
                                    << QStringLiteral("命令 coverage 不认识选项：--fast");
    // Standard input can be read to its end only once, so a second "-" would have nothing left to
    // give.
    QTest::newRow("standard input twice") << QStringList{QStringLiteral("--page"), QStringLiteral("x.html"), QStringLiteral("-"),
                                                         QStringLiteral("-")}
                                          << QStringLiteral("标准输入（-）只能");
}

void TestCoveragePages::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = run(args);
    // Status 2 is for a wrong command line, while the tests above expect 1 for a run that started
    // and failed, so scripts can tell the two apart.
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    // The reason after the program's name, then the command's usage, as every command gives them.
    const QString err = QString::fromUtf8(r.err);
    // Only the first line is searched for the reason. The usage text that follows names the
    // options itself, so a search of the whole output could succeed for "--jobs" even with the
    // wrong reason.
    QVERIFY2(err.startsWith(QStringLiteral("qinghe-css: ")) && err.section(u'\n', 0, 0).contains(message), r.err.constData());
    QVERIFY2(err.contains(QStringLiteral("\n用法：qinghe-css coverage ")), r.err.constData());
}

// The class uses Q_OBJECT and is defined in a source file, so its moc file has to be included
// below, after the definition.
QH_TEST_MAIN(TestCoveragePages)
#include "test_coverage_pages.moc"

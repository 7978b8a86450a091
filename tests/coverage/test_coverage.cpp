// Coverage without a browser: the page side is played by an oracle that knows, for each judged
// form, how many elements match it, so that the judgement, the removal and the results are
// tested as they run after a real page has answered.
#include "coverage/coverage_run.h"
#include "coverage/removal.h"
#include "coverage/report.h"
#include "coverage/selectors.h"
#include "tests/support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

using namespace coverage;

namespace {

// What a page holds: elements per judged form, the selectors its engine cannot parse, the media
// queries that match.
struct 假页面 {
    // Keyed by judged form, not by the selector as written: "a:hover" is counted under "a". A form
    // that is absent counts as 0 elements.
    QHash<QString, int> 元素;
    // Keyed by the selector as written, because 回答 looks up the first entry of each request item
    // here and not the judged form.
    QSet<QString> 不认识;
    // Compared as exact text, so a query has to be spelled here just as the sheet spells it.
    QSet<QString> 媒体;
};

// The answer a page would give to a request text.
QByteArray 回答(const 假页面& page, const QByteArray& request)
{
    // Works in three passes over the request: the selectors first, then the lists, which refer to
    // selectors by position, then the media queries. Each answer array has one entry per request
    // entry, in the same order.
    const QJsonObject r = QJsonDocument::fromJson(request).object();
    QJsonArray counts;
    QList<QString> forms;
    for (const QJsonValue& v : r.value(QLatin1String("selectors")).toArray()) {
        const QJsonArray item = v.toArray();
        const QString text = item.at(0).toString();
        // An item with a single entry is a selector whose judged form is the selector itself.
        const QString form = item.size() > 1 ? item.at(1).toString() : text;
        const bool unknown = page.不认识.contains(text);
        // -1 says the selector could not be parsed, which has to stay distinct from 0, parsed but
        // matching nothing.
        counts.append(unknown ? -1 : page.元素.value(form, 0));
        // A null string holds the place of an unparsable selector, so that the indices in "lists"
        // still point at the right form.
        forms.append(unknown ? QString() : form);
    }
    QJsonArray lists;
    for (const QJsonValue& v : r.value(QLatin1String("lists")).toArray()) {
        // The count of a list is the sum over its parsable members. On a page with one h1 and
        // nothing else, "h1, .never, h2" gives 1 + 0 + 0 = 1.
        int n = 0;
        for (const QJsonValue& m : v.toArray())
            if (!forms.at(m.toInt()).isNull())
                n += page.元素.value(forms.at(m.toInt()), 0);
        lists.append(n);
    }
    QJsonArray media;
    for (const QJsonValue& v : r.value(QLatin1String("media")).toArray())
        media.append(page.媒体.contains(v.toString()) ? 1 : 0);
    // The element count is a fixed 10, the number that pagesAtOnce later expects to find in its
    // report.
    return QJsonDocument(QJsonObject{{QStringLiteral("elements"), 10}, {QStringLiteral("selectors"), counts},
                                     {QStringLiteral("lists"), lists}, {QStringLiteral("media"), media}})
        .toJson(QJsonDocument::Compact);
}

// Keeps the table, the match data and the verdicts alive together. An entry of results belongs to
// the table entry with the same index, so a result is found by looking up its selector in the
// table.
struct 判定 {
    规则表 table;
    匹配表 matches;
    std::vector<规则结果> results;
};

// The sheet judged on the pages, every page loading it.
std::unique_ptr<判定> 判定样式表(const QString& text, const std::vector<假页面>& pages)
{
    // Runs the same steps as a real check: register the sheet once, put the resulting request to
    // each page, record each answer under a new page number, then judge. It lives on the heap
    // because the judging input takes the addresses of its members.
    auto j = std::make_unique<判定>();
    const auto sheet = std::make_shared<css::Sheet>(css::parseStyleSheet(text));
    j->table.加入样式表(sheet);
    const 匹配表::请求 request = j->matches.登记样式表(*sheet);
    判定输入 in;
    in.表 = &j->table;
    in.匹配 = &j->matches;
    in.页数 = int(pages.size());
    // One sheet, so one list of pages; the loop enters each page in it.
    in.判定页面.resize(1);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int page = j->matches.新页面();
        // The answer is recorded against the same request that produced its text, since its counts
        // are matched to selectors by position. A refused answer gives a warning, and the checks
        // in the calling test then show the effect.
        if (!j->matches.记下回答(page, request, 回答(pages[p], j->matches.请求文本(request))))
            qWarning("the answer was not taken");
        in.判定页面[0].push_back(page);
    }
    j->results = 判定规则(in);
    return j;
}

// The first element whose selector is the given one.
qsizetype 元素(const 规则表& table, const QString& selector)
{
    // Rules start at index 1, so the search does too. The selector must be given as the sheet
    // writes it, and the first of several equal ones is returned.
    for (qsizetype i = 1; i < table.size(); ++i)
        if (table.选择符(i) == selector)
            return i;
    return -1;
}

// What a writer of a report puts out, as bytes.
QByteArray 写出(void (*write)(const 覆盖报告&, output::Utf8Sink&), const 覆盖报告& r)
{
    // Declared outside the block because the sink's callback appends to it by reference. The block
    // ends the sink's life before the bytes are returned, so nothing can be written to them
    // afterwards.
    QByteArray bytes;
    {
        output::Utf8Sink sink([&](QByteArrayView piece) {
            bytes.append(piece);
            return true;
        });
        write(r, sink);
    }
    return bytes;
}

QByteArray JSON文本(const 覆盖报告& r)
{
    return 写出(写报告JSON, r);
}

}  // namespace

// Q_OBJECT in a source file needs the generated .moc included at the end of that same file.
class TestCoverage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs a slot whose name ends in _data before the test of the same name and then calls
    // that test once per row.
    void judgedForm_data();
    void judgedForm();
    void selectorListSplit();
    void judgement();
    void fontsAndKeyframes();
    void removal_data();
    void removal();
    void removalIsOneUndoableEdit();
    void identitiesAndMerge();
    void reportAsWritten();
    void pagesAtOnce();
    void sheetsFromThePages();
};

void TestCoverage::judgedForm_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("judged");
    // The judged form drops what a still page cannot show: states such as :hover and
    // pseudo-elements. A compound left empty becomes "*", as does an emptied argument of :is or
    // :has, while a :not that holds a state goes altogether. The form thus matches at least what
    // the selector could match, and a hover rule is not called unused merely because nothing is
    // hovered. Structural parts such as :nth-child stay, and so does ":hover" inside an attribute
    // string.
    const QList<std::pair<const char*, const char*>> rows = {
        {"a:hover", "a"},
        {"p::before", "p"},
        {"a:before", "a"},
        {".a .b:focus-within > c::after", ".a .b > c"},
        {"::selection", "*"},
        {".a ::before", ".a *"},
        {"input:not(:checked)", "input"},
        {":not(:hover)", "*"},
        {".x:not(.y)", ".x:not(.y)"},
        {"button:hover:not(.disabled)", "button:not(.disabled)"},
        {"a:is(:hover, .b)", "a:is(*,.b)"},
        {".a:has(> :focus)", ".a:has(> *)"},
        {"li:nth-child(2n+1)", "li:nth-child(2n+1)"},
        {"::-webkit-scrollbar-thumb:hover", "*"},
        {"a:visited:not(.x):focus-visible", "a:not(.x)"},
        {"[data-x=\":hover\"]", "[data-x=\":hover\"]"},
        {"input::placeholder", "input"},
    };
    for (const auto& [selector, judged] : rows)
        QTest::newRow(selector) << QString::fromUtf8(selector) << QString::fromUtf8(judged);
}

void TestCoverage::judgedForm()
{
    QFETCH(QString, selector);
    QFETCH(QString, judged);
    QCOMPARE(判定形式(selector), judged);
}

void TestCoverage::selectorListSplit()
{
    // Holds four kinds of comma: two separate selectors, one sits inside :is(), one inside a
    // string and one inside a comment. That makes three parts; blanks around a part are trimmed, a
    // comment within it is kept.
    const QString list = QStringLiteral("a, b:is(c, d) ,[x=\",\"] /* , */ e");
    const std::vector<QString> parts = 选择符列表(list);
    QCOMPARE(qsizetype(parts.size()), 3);
    QCOMPARE(parts[0], QStringLiteral("a"));
    QCOMPARE(parts[1], QStringLiteral("b:is(c, d)"));
    QCOMPARE(parts[2], QStringLiteral("[x=\",\"] /* , */ e"));
}

void TestCoverage::judgement()
{
    // Nine rules, one or more for each verdict. The @media blocks are not rules of their own here;
    // they only set the condition for the rule inside them.
    const QString sheet = QStringLiteral(
        ".a .b { x: y }\n"
        "a:hover { x: y }\n"
        "p::before { x: y }\n"
        "h1, .never, h2 { x: y }\n"
        "@media print { .printed { x: y } }\n"
        "@media (min-width: 600px) { .wide { x: y } }\n"
        ":-moz-focusring { x: y }\n"
        ".gone, :-moz-focusring { x: y }\n"
        "@page { margin: 0 }\n");
    // The first page matches the min-width query but not print; the second matches no query at
    // all. Together they show how verdicts combine over pages.
    假页面 one;
    one.元素 = {{QStringLiteral("a"), 2}, {QStringLiteral("p"), 3}, {QStringLiteral("h1"), 1},
                {QStringLiteral(".printed"), 1}, {QStringLiteral(".wide"), 1}};
    one.不认识 = {QStringLiteral(":-moz-focusring")};
    one.媒体 = {QStringLiteral("(min-width: 600px)")};
    假页面 two;
    two.元素 = {{QStringLiteral("h2"), 4}};
    two.不认识 = one.不认识;
    const auto j = 判定样式表(sheet, {one, two});
    const auto at = [&](const char* s) { return j->results[std::size_t(元素(j->table, QString::fromUtf8(s)))]; };

    QCOMPARE(at(".a .b").判定, 结论::未使用);
    QCOMPARE(at("a:hover").判定, 结论::使用);
    // Judged as "a": two elements on the first page, none on the second. One page with a match is
    // enough for the verdict "used".
    QCOMPARE(at("a:hover").各页, QList<qint32>({2, 0}));
    QCOMPARE(at("p::before").合计, qint64(3));
    const 规则结果 list = at("h1, .never, h2");
    QCOMPARE(list.判定, 结论::使用);
    // h1 gives the 1 on the first page and h2 the 4 on the second, so the rule is used on both
    // although neither page has both.
    QCOMPARE(list.各页, QList<qint32>({1, 4}));
    QCOMPARE(list.各选择符.size(), std::size_t(3));
    // A used rule can still hold an unused selector; this verdict per selector is what lets the
    // removal cut .never alone.
    QCOMPARE(list.各选择符[1].判定, 结论::未使用);
    QCOMPARE(list.各选择符[2].各页, QList<qint32>({0, 4}));
    QCOMPARE(at(".printed").判定, 结论::使用);
    // An element matches, so the rule counts as used, but print matched on neither page. The flag
    // records that without changing the verdict.
    QVERIFY(at(".printed").只在不符媒体下);
    QVERIFY(!at(".wide").只在不符媒体下);
    QCOMPARE(at(":-moz-focusring").判定, 结论::未知);
    // .gone matches nothing, but the other selector could not be parsed, so the rule as a whole
    // must not be called unused.
    QCOMPARE(at(".gone, :-moz-focusring").判定, 结论::未知);
    QCOMPARE(at("@page").判定, 结论::未判定);
    const 覆盖汇总 s = 汇总(j->results);
    QCOMPARE(s.规则, qsizetype(9));
    // a:hover, p::before, the h1 list, .printed and .wide. With 1 unused, 2 unknown and 1 not
    // judged that makes the 9 rules; .printed is counted a second time under unmatched media.
    QCOMPARE(s.使用, qsizetype(5));
    QCOMPARE(s.未使用, qsizetype(1));
    QCOMPARE(s.未知, qsizetype(2));
    QCOMPARE(s.未判定, qsizetype(1));
    QCOMPARE(s.媒体不符, qsizetype(1));
}

void TestCoverage::fontsAndKeyframes()
{
    // Fonts and keyframes match no elements; they are used when a used rule names them. The names
    // arrive in several ways: unquoted and in other case in a font shorthand, through a custom
    // property, and in a prefixed animation property. Other and never are named only by .unused,
    // which matches nothing, so they are unused as well.
    const QString sheet = QStringLiteral(
        "@font-face { font-family: \"Open Sans\"; src: url(a.woff) }\n"
        "@font-face { font-family: Other; src: url(b.woff) }\n"
        "@font-face { font-family: ViaVar; src: url(c.woff) }\n"
        "@keyframes spin { from { opacity: 0 } to { opacity: 1 } }\n"
        "@-webkit-keyframes pulse { 50% { opacity: 0 } }\n"
        "@keyframes never { to { opacity: 1 } }\n"
        "p { font: italic 12px/1.5 open sans, serif; -webkit-animation: pulse 1s }\n"
        ":root { --f: 'ViaVar', serif }\n"
        ".a { animation-name: spin }\n"
        ".unused { font-family: Other; animation: never 1s }\n");
    假页面 page;
    page.元素 = {{QStringLiteral("p"), 1}, {QStringLiteral(":root"), 1}, {QStringLiteral(".a"), 1}};
    const auto j = 判定样式表(sheet, {page});
    QStringList verdicts;
    for (qsizetype i = 1; i < j->table.size(); ++i)
        verdicts << QString::fromLatin1(结论文本(j->results[std::size_t(i)].判定));
    QCOMPARE(verdicts, QStringList({"used", "unused", "used", "used", "used", "used", "unused", "used", "used",
                                    "used", "unused"}));
}

void TestCoverage::removal_data()
{
    // Each row: the sheet, and the judged forms that match an element (everything else matches
    // nothing; ":-moz-x" cannot be parsed).
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    const QStringList h = {QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("a")};
    // The line break goes with the rule, so no empty line is left behind.
    QTest::newRow("rule alone on its line") << "a{}\n.x{}\nh1{}\n" << h << "a{}\nh1{}\n";
    // The indentation and both characters of the line ending go too; a stray CR would otherwise
    // remain.
    QTest::newRow("CR LF") << "a{}\r\n  .x { c: d }\r\nh1{}\r\n" << h << "a{}\r\nh1{}\r\n";
    QTest::newRow("one line") << "a{}.x{}h1{}" << h << "a{}h1{}";
    // The blank before each removed rule goes with it, but the line break stays, as a{} still
    // needs it.
    QTest::newRow("rules side by side") << "a{} .x{} .y{}\nh1{}" << h << "a{}\nh1{}";
    QTest::newRow("middle of a list") << "h1, .x, h2 { c: d }" << h << "h1, h2 { c: d }";
    // With no selector before it, the first one takes the comma and the line break after it.
    QTest::newRow("first of a list") << ".x,\nh1 { c: d }" << h << "h1 { c: d }";
    // Two neighbours go at once, and so does the comma after h1; one left there would make the
    // whole selector list invalid.
    QTest::newRow("last of a list") << "h1,\n.x,\n.y { c: d }" << h << "h1 { c: d }";
    QTest::newRow("one per line") << "h1,\n.x,\nh2 {}" << h << "h1,\nh2 {}";
    QTest::newRow("comments stay") << "/* keep */\n.x { a: b } /* after */\nh1{}" << h
                                   << "/* keep */\n/* after */\nh1{}";
    QTest::newRow("empty media goes") << "@media print {\n  .x {}\n  .y {}\n}\nh1{}" << h << "h1{}";
    // Emptiness spreads outwards: .x goes, that empties @media, and that in turn empties
    // @supports.
    QTest::newRow("nested groups go") << "h1{}\n@supports (display:grid) { @media print { .x{} } }\n" << h << "h1{}\n";
    QTest::newRow("media that keeps a rule") << "@media print { .x{} h1{} }" << h << "@media print { h1{} }";
    QTest::newRow("media with a comment stays") << "@media print { /* c */ .x{} }" << h << "@media print { /* c */ }";
    // A named layer takes its place in the cascade order even when empty, so deleting it could
    // change which styles win. An empty unnamed layer can be named by nothing else and goes.
    QTest::newRow("named layer stays") << "@layer base { .x{} }\n@layer { .y{} }\n" << h << "@layer base { }\n";
    // Only the verdict "unused" leads to removal; unknown and not judged rules are left in place.
    QTest::newRow("unknown and untouched stay") << ":-moz-x{}\n@page{margin:0}\n.x{}\n" << h
                                                << ":-moz-x{}\n@page{margin:0}\n";
    // The nested rule lies inside its parent's text, so both go as one piece and must not be cut
    // twice.
    QTest::newRow("nesting, parent unused") << ".x { c: d; & .y { e: f } }\nh1{}" << h << "h1{}";
    QTest::newRow("nesting, child unused") << "h1 { c: d; & .y { e: f } }" << h << "h1 { c: d; }";
    QTest::newRow("font-face and keyframes") << "@font-face{font-family:F}\n@keyframes k{to{opacity:1}}\nh1{}\n"
                                             << h << "h1{}\n";
    // Without anything to remove the text comes back unchanged, trailing blanks and empty line
    // included.
    QTest::newRow("nothing unused") << "h1 { a: b }  \n\n" << h << "h1 { a: b }  \n\n";
    // Characters of several bytes stand before and inside the removed rule, so a mix-up of byte
    // and character offsets would cut in the wrong place.
    QTest::newRow("byte order mark and non-ASCII") << QStringLiteral("\uFEFF/* 样式 */\n.x{content:\"汉\"}\nh1{}")
                                                   << h << QStringLiteral("\uFEFF/* 样式 */\nh1{}");
}

void TestCoverage::removal()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    假页面 page;
    for (const QString& p : present)
        page.元素.insert(p, 1);
    page.不认识 = {QStringLiteral(":-moz-x")};
    const auto j = 判定样式表(sheet, {page});
    QString why;
    // The verdicts become a plan and the plan becomes texts, one per sheet. An empty vector means
    // failure, with the reason in why.
    const std::vector<QString> after = 删除后文本(j->table, 删除方案(j->table, j->results), &why);
    QVERIFY2(!after.empty(), qPrintable(why));
    QCOMPARE(after.front(), expected);
}

void TestCoverage::removalIsOneUndoableEdit()
{
    const QString sheet = QStringLiteral("a{}\n.x{}\nh1, .y {}\n@media print { .z{} }\nb{}\n");
    假页面 page;
    page.元素 = {{QStringLiteral("a"), 1}, {QStringLiteral("h1"), 1}, {QStringLiteral("b"), 1}};
    const auto j = 判定样式表(sheet, {page});
    // Stands in for the open document. The editor reads it through the first callback and replaces
    // the range from b up to e through the second, so it must start out equal to the source the
    // table was parsed from.
    QString text = j->table.样式表(0).source;
    规则编辑器 editor(j->table,
                      {[&](qsizetype) { return text; },
                       [&](qsizetype, qsizetype b, qsizetype e, const QString& t) {
                           text.replace(b, e - b, t);
                           return true;
                       }},
                      {[](qsizetype, const std::function<void()>& f) { f(); },
                       [](qsizetype, const std::function<void()>& f) { f(); }, [](qsizetype) {}});
    editor.重新开始({0});
    const qsizetype before = j->table.size();
    // Three places change in one call: .x goes, .y leaves its list, and .z goes together with the
    // @media block it empties.
    const 规则编辑器::结果 r = editor.删除多处(删除方案(j->table, j->results));
    QVERIFY2(r.成功, qPrintable(r.说明));
    QCOMPARE(text, QStringLiteral("a{}\nh1 {}\nb{}\n"));
    // Two entries fewer, for .x and .z. The h1 rule stays as an entry, and the @media block never
    // was one.
    QCOMPARE(j->table.size(), before - 2);
    // The h1 rule moves from index 3 to 2 because .x stood before it; undoing moves it back.
    QCOMPARE(j->table.选择符(2), QStringLiteral("h1"));
    // A single undo must restore all three places, in the text and in the table.
    QVERIFY(editor.撤销().成功);
    QCOMPARE(text, sheet);
    QCOMPARE(j->table.size(), before);
    QCOMPARE(j->table.选择符(3), QStringLiteral("h1, .y"));
    QVERIFY(editor.重做().成功);
    QCOMPARE(text, QStringLiteral("a{}\nh1 {}\nb{}\n"));
    // The rule that lost a selector can still be edited like any other.
    QVERIFY(editor.不能编辑的原因(2).isEmpty());
}

void TestCoverage::identitiesAndMerge()
{
    const QString sheet = QStringLiteral("/* 注 */ .x{}\n.y{}\n.z, .x {}\n@media print { .y{} }\n");
    假页面 first;
    first.元素 = {{QStringLiteral(".x"), 2}};
    假页面 second;
    second.元素 = {{QStringLiteral(".y"), 1}};
    // The same sheet is judged in two separate runs, each seeing one page, as when a check is
    // split into parts.
    const auto a = 判定样式表(sheet, {first});
    const auto b = 判定样式表(sheet, {second});
    // Both parts use the same address, so that the merge can recognise their rules as the same
    // ones.
    const std::vector<样式表来源> from = {{QStringLiteral("https://site/a.css"), {}}};
    const QByteArray ja = JSON文本(生成报告(a->table, a->results, {{QStringLiteral("p1"), 10, QStringLiteral("ok"), {}}}, from));
    const QByteArray jb = JSON文本(生成报告(b->table, b->results, {{QStringLiteral("p2"), 10, QStringLiteral("ok"), {}}}, from));

    // The identity: the byte offset in UTF-8 ("注" takes three bytes), and the selector.
    const QJsonObject one = QJsonDocument::fromJson(ja).object();
    const QJsonObject rule0 = one.value(QLatin1String("rules")).toArray().at(0).toObject();
    // The comment takes 3 + 3 + 3 bytes and the blank one more, so .x starts at 10. Counted in
    // characters it would be 8.
    QCOMPARE(rule0.value(QLatin1String("offset")).toInt(), 10);
    QCOMPARE(rule0.value(QLatin1String("sheet")).toString(), QStringLiteral("https://site/a.css"));
    QCOMPARE(rule0.value(QLatin1String("line")).toInt(), 1);

    覆盖报告 ra;
    覆盖报告 rb;
    QString why;
    QVERIFY2(读取报告(ja, &ra, &why), qPrintable(why));
    QVERIFY2(读取报告(jb, &rb, &why), qPrintable(why));
    QCOMPARE(ra.规则.size(), std::size_t(4));
    QCOMPARE(ra.规则[1].判定, 结论::未使用);
    const 覆盖报告 merged = 合并报告({ra, rb});
    QCOMPARE(merged.页面.size(), std::size_t(2));
    QCOMPARE(merged.规则.size(), std::size_t(4));
    QCOMPARE(merged.规则[0].判定, 结论::使用);
    QCOMPARE(merged.规则[1].判定, 结论::使用);  // .y, used by the second part only
    // The pages of the parts are put one after the other, so the 0 comes from the first part and
    // the 1 from the second.
    QCOMPARE(merged.规则[1].各页, QList<qint32>({0, 1}));
    // .z matched in neither part; the rule is used through .x alone.
    QCOMPARE(merged.规则[2].各选择符[0].判定, 结论::未使用);
    QCOMPARE(merged.规则[3].判定, 结论::使用);
    QVERIFY(merged.规则[3].只在不符媒体下);
    const 覆盖汇总 s = merged.汇总();
    QCOMPARE(s.使用, qsizetype(4));
    QCOMPARE(s.未使用, qsizetype(0));
    // The texts of the four rules: .x{} and .y{} with 4 bytes each, the list with 9, and the .y{}
    // in the @media block with 4. The block's own text and the comment are not in it.
    QCOMPARE(s.使用字节, qint64(4 + 4 + 9 + 4));
    // Per sheet, and per page by what matched there.
    QCOMPARE(merged.样式表汇总(0).使用, qsizetype(4));
    QCOMPARE(merged.样式表汇总(0).字节, qint64(sheet.toUtf8().size()));
    const 覆盖汇总 onFirst = merged.页面汇总(0);
    // On the first page .x{} and the list match. The two .y rules do not, which gives 4 + 4 = 8
    // unused bytes.
    QCOMPARE(onFirst.使用, qsizetype(2));
    QCOMPARE(onFirst.未使用, qsizetype(2));
    QCOMPARE(onFirst.未使用字节, qint64(8));
    QCOMPARE(merged.页面汇总(1).使用, qsizetype(2));

    // The merged result round-trips through its JSON.
    const QByteArray jm = JSON文本(merged);
    覆盖报告 again;
    QVERIFY(读取报告(jm, &again, &why));
    QCOMPARE(JSON文本(again), jm);
    // Valid JSON that lacks the other parts of a report is refused, and the reason is filled in.
    QVERIFY(!读取报告("{\"rules\":[]}", &again, &why));
    QVERIFY(!why.isEmpty());
}

// The JSON and the report of a result, byte for byte: every kind of entry, and texts the output
// layer must escape or replace (a quotation mark, U+2028, a lone surrogate).
void TestCoverage::reportAsWritten()
{
    // Half a surrogate pair has no UTF-8 form, so both writers must put U+FFFD in its place, the
    // bytes EF BF BD.
    const QString lone = QStringLiteral(".n") + QChar(0xD800);
    覆盖报告 r;
    // U+2028 is escaped in the JSON but written as it is in the readable report. The -1 elements
    // of the failed page become null.
    r.页面 = {{QStringLiteral("https://a/") + QChar(0x2028) + u'p', 12, QStringLiteral("ok"), {}},
              {QStringLiteral("b.html"), -1, QStringLiteral("failed"), QStringLiteral("网页返回错误 HTTP 404：b.html")}};
    r.样式表 = {{QStringLiteral("s\"1.css"), QStringLiteral("abc"), 30, 20}};
    覆盖报告::规则项 list;
    list.选择符 = QStringLiteral("h1, ") + lone;
    list.行 = 1;
    list.字节 = 10;
    list.判定 = 结论::使用;
    // With this set the entry gets a "matches" object; the font entry leaves it unset and gets
    // null.
    list.计数 = true;
    list.合计 = 3;
    // -1 means no count from that page: written as null and left out of the total, which stays 3.
    list.各页 = {3, -1};
    list.各选择符 = {{QStringLiteral("h1"), 结论::使用, 3, {3, -1}}, {lone, 结论::未使用, 0, {0, -1}}};
    覆盖报告::规则项 unused;
    unused.选择符 = QStringLiteral(".u");
    unused.行 = 2;
    unused.偏移 = 11;
    unused.字节 = 5;
    unused.判定 = 结论::未使用;
    unused.计数 = true;
    unused.各页 = {0, -1};
    覆盖报告::规则项 font;
    // Its verdict is left at the default, which comes out as "not judged".
    font.选择符 = QStringLiteral("@font-face");
    font.行 = 3;
    font.偏移 = 17;
    font.字节 = 13;
    覆盖报告::规则项 unknown;
    unknown.选择符 = QStringLiteral(":-moz-x");
    unknown.行 = 4;
    unknown.偏移 = 31;
    unknown.字节 = 5;
    unknown.判定 = 结论::未知;
    unknown.计数 = true;
    // No page could count it, so the total is 0 beside two nulls, and "used" is null rather than
    // false.
    unknown.各页 = {-1, -1};
    r.规则 = {list, unused, font, unknown};

    const QByteArray json = JSON文本(r);
    // Key order and the final line break are part of what is compared. In the summary, "bytes" is
    // the size of the sheet, 30, not the sum of the rules, which would be 10 + 5 + 13 + 5 = 33.
    QCOMPARE(json, QByteArray(
        "{\"pages\":[{\"address\":\"https://a/\\u2028p\",\"elements\":12,\"status\":\"ok\",\"message\":\"\"},"
        "{\"address\":\"b.html\",\"elements\":null,\"status\":\"failed\",\"message\":\"网页返回错误 HTTP 404：b.html\"}],"
        "\"sheets\":[{\"address\":\"s\\\"1.css\",\"sha256\":\"abc\",\"bytes\":30,\"bytesAfterRemoval\":20}],"
        "\"rules\":[{\"selector\":\"h1, .n\xEF\xBF\xBD\",\"sheet\":\"s\\\"1.css\",\"line\":1,\"offset\":0,\"bytes\":10,"
        "\"used\":true,\"judgement\":\"used\",\"matches\":{\"total\":3,\"pages\":[3,null]},\"onlyUnmatchedMedia\":false,"
        "\"selectors\":[{\"selector\":\"h1\",\"used\":true,\"judgement\":\"used\",\"matches\":{\"total\":3,\"pages\":[3,null]}},"
        "{\"selector\":\".n\xEF\xBF\xBD\",\"used\":false,\"judgement\":\"unused\",\"matches\":{\"total\":0,\"pages\":[0,null]}}]},"
        "{\"selector\":\".u\",\"sheet\":\"s\\\"1.css\",\"line\":2,\"offset\":11,\"bytes\":5,\"used\":false,"
        "\"judgement\":\"unused\",\"matches\":{\"total\":0,\"pages\":[0,null]},\"onlyUnmatchedMedia\":false},"
        "{\"selector\":\"@font-face\",\"sheet\":\"s\\\"1.css\",\"line\":3,\"offset\":17,\"bytes\":13,\"used\":null,"
        "\"judgement\":\"not judged\",\"matches\":null,\"onlyUnmatchedMedia\":false},"
        "{\"selector\":\":-moz-x\",\"sheet\":\"s\\\"1.css\",\"line\":4,\"offset\":31,\"bytes\":5,\"used\":null,"
        "\"judgement\":\"unknown\",\"matches\":{\"total\":0,\"pages\":[null,null]},\"onlyUnmatchedMedia\":false}],"
        "\"summary\":{\"rules\":4,\"used\":1,\"unused\":1,\"unknown\":1,\"notJudged\":1,\"usedOnlyUnderUnmatchedMedia\":0,"
        "\"bytes\":30,\"usedBytes\":10,\"unusedBytes\":5,\"unknownBytes\":5}}\n"));
    // What it says is what it was given (the lone surrogate aside).
    覆盖报告 again;
    QString why;
    QVERIFY2(读取报告(json, &again, &why), qPrintable(why));
    QCOMPARE(again.页面[0].地址, r.页面[0].地址);
    QCOMPARE(again.样式表[0].地址, r.样式表[0].地址);
    // "used" is null for unknown and for not judged rules alike, so this checks that reading back
    // keeps the two apart.
    QCOMPARE(again.规则[3].判定, 结论::未知);

    // The numbers in brackets are positions in the whole rule list, hence 1, 2 and 4. The first
    // rule is used but listed for its unused selector, and its 10 bytes are not added to the 5
    // unused ones.
    QCOMPARE(QString::fromUtf8(写出(写报告, r)),
             QStringLiteral("网页数：2\n"
                            "  [1] https://a/\u2028p  元素 12  已检查\n"
                            "  [2] b.html  失败：网页返回错误 HTTP 404：b.html\n"
                            "样式表数：1\n"
                            "  [1] s\"1.css  30 字节，删除未使用的规则后 20 字节\n"
                            "规则数：4；用到 1；未用到 1；未知 1；未判断 1\n"
                            "未用到的规则共 5 字节（样式表共 30 字节）\n"
                            "未用到的规则（及规则中未用到的选择符）：\n"
                            "  [1] h1, .n\uFFFD  （其中未用到：.n\uFFFD）  (s\"1.css:1)\n"
                            "  [2] .u  (s\"1.css:2)\n"
                            "未知的规则（网页引擎不能解析其选择符）：\n"
                            "  [4] :-moz-x  (s\"1.css:4)\n"));
}

namespace {

// A page that answers after a moment, noting how many pages are under way at once.
class 计时页面 : public 检查页面 {
public:
    // Keeps only pointers, so the counters, results and content must outlive every page made from
    // them.
    计时页面(int* running, int* most, const QMap<QString, 载入结果>* results, const 假页面* content)
        : running_(running), most_(most), results_(results), content_(content)
    {
    }
    void 载入(const QString& address, std::function<void(载入结果)> done) override
    {
        *most_ = std::max(*most_, ++*running_);
        载入结果 r = results_->value(address);
        // The timer is tied to context_, a member of this page. If the page is destroyed first,
        // the call is dropped and never touches a dead object.
        QTimer::singleShot(20, &context_, [this, r, done = std::move(done)] {
            // No count follows a failed load, so the page has to leave the tally here.
            if (r.状态 == u"failed")
                --*running_;
            done(r);
        });
    }
    void 计数(const QByteArray& request, std::function<void(QByteArray)> done) override
    {
        // Computed at once, since the request is passed by reference and need not exist any more
        // when the timer fires.
        const QByteArray answer = 回答(*content_, request);
        QTimer::singleShot(5, &context_, [this, answer, done = std::move(done)] {
            // Must come before done, which may start the next page straight away; the tally would
            // then show one page too many.
            --*running_;
            done(answer);
        });
    }

private:
    QObject context_;
    int* running_;
    int* most_;
    const QMap<QString, 载入结果>* results_;
    const 假页面* content_;
};

class 计数读取器 : public 样式表读取器 {
public:
    int reads = 0;
    void 读取(const QString& address, const QString&, std::function<void(html::StyleSheet, QString)> done) override
    {
        ++reads;
        QTimer::singleShot(5, &context_, [address, done = std::move(done)] {
            // Answers with an empty sheet and a message, the way a sheet that cannot be read is
            // reported.
            if (address.endsWith(QLatin1String("missing.css"))) {
                done({}, QStringLiteral("无法读取样式表：") + address);
                return;
            }
            html::StyleSheet sheet;
            sheet.href = address;
            // Two rules for each linked sheet; the content in sheetsFromThePages matches .linked
            // and not .x.
            sheet.cssText = QStringLiteral(".linked{} .x{}");
            html::fillRules(&sheet, sheet.cssText);
            done(sheet, {});
        });
    }

private:
    QObject context_;
};

}  // namespace

void TestCoverage::pagesAtOnce()
{
    int running = 0;
    int most = 0;
    QMap<QString, 检查页面::载入结果> results;
    QStringList pages;
    // Seven pages for three places, so places must be reused, and the failure in the middle must
    // free its place as well.
    for (int p = 0; p < 7; ++p) {
        const QString address = QStringLiteral("page%1").arg(p);
        pages << address;
        results.insert(address, {address, p == 3 ? QStringLiteral("failed") : QStringLiteral("ok"),
                                  p == 3 ? QStringLiteral("无法打开网页") : QString(), {}});
    }
    假页面 content;
    content.元素 = {{QStringLiteral(".x"), 1}};
    html::StyleSheet sheet;
    sheet.cssText = QStringLiteral(".x{} .y{}");
    html::fillRules(&sheet, sheet.cssText);
    检查设置 settings;
    settings.并行 = 3;
    // Captures local variables by reference; they are declared before the check and so outlive it.
    settings.新页面 = [&] { return std::make_unique<计时页面>(&running, &most, &results, &content); };
    CoverageCheck check(settings, pages, {{QStringLiteral("a.css"), sheet}});
    // Set up before the start, so that the signal cannot be missed.
    QSignalSpy finished(&check, &CoverageCheck::finished);
    check.开始();
    QVERIFY(finished.wait(5000));
    // Exactly three: more would break the limit, fewer would mean the places were not filled.
    QCOMPARE(most, 3);
    QVERIFY(check.有失败页面());
    const auto report = check.页面();
    QCOMPARE(report.size(), std::size_t(7));
    QCOMPARE(report[3].状态, QStringLiteral("failed"));
    QCOMPARE(report[4].状态, QStringLiteral("ok"));
    QCOMPARE(report[4].元素数, qint64(10));
    const 判定输入 in = check.输入(规则表());
    // The failed page 3 takes no part in the judgement, and the pages after it keep their numbers.
    QCOMPARE(in.判定页面.front(), std::vector<int>({0, 1, 2, 4, 5, 6}));
}

void TestCoverage::sheetsFromThePages()
{
    int running = 0;
    int most = 0;
    const QString inline1 = QStringLiteral(".inline{}");
    QMap<QString, 检查页面::载入结果> results;
    // p1 and p2 share an inline sheet and s/site.css, in different order, and only p1 links the
    // latter for print. p2 also links a sheet that cannot be read.
    results.insert(QStringLiteral("p1"), {QStringLiteral("p1"), QStringLiteral("ok"), {},
                                          {{true, {}, inline1, {}, {}}, {false, QStringLiteral("s/site.css"), {}, QStringLiteral("print"), {}}}});
    results.insert(QStringLiteral("p2"), {QStringLiteral("p2"), QStringLiteral("ok"), {},
                                          {{false, QStringLiteral("s/site.css"), {}, {}, {}}, {true, {}, inline1, {}, {}},
                                           {false, QStringLiteral("s/missing.css"), {}, {}, {}}}});
    results.insert(QStringLiteral("p3"), {QStringLiteral("p3"), QStringLiteral("ok"), {}, {}});
    假页面 content;
    content.元素 = {{QStringLiteral(".linked"), 1}};
    计数读取器 reader;
    检查设置 settings;
    settings.并行 = 2;
    settings.新页面 = [&] { return std::make_unique<计时页面>(&running, &most, &results, &content); };
    settings.读取器 = &reader;
    CoverageCheck check(settings, {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")});
    QSignalSpy finished(&check, &CoverageCheck::finished);
    check.开始();
    QVERIFY(finished.wait(5000));
    // The two are s/site.css and s/missing.css; the first is linked by two pages.
    QCOMPARE(reader.reads, 2);  // each linked sheet once
    QCOMPARE(check.问题(), QStringList({QStringLiteral("无法读取样式表：s/missing.css")}));
    // The inline sheets of p1 and p2 have the same text and become one, named after the page where
    // it came first. The unreadable sheet is left out and appears among the problems, without
    // making p2 a failed page.
    QCOMPARE(check.样式表().size(), std::size_t(2));
    QCOMPARE(check.样式表()[0].地址, QStringLiteral("p1#style-1"));
    QCOMPARE(check.样式表()[1].地址, QStringLiteral("s/site.css"));
    QVERIFY(!check.有失败页面());

    html::Document doc;
    for (const 已读样式表& s : check.样式表())
        doc.styleSheets().append(s.样式表);
    // Filled in the order of check.样式表(), because the lists of pages per sheet go by that
    // position.
    规则表 table;
    for (const 已读样式表& s : check.样式表())
        table.加入样式表(s.样式表.parsed);
    const 判定输入 in = check.输入(table);
    QCOMPARE(in.判定页面[0], std::vector<int>({0, 1}));  // p3 loads no sheet
    QCOMPARE(in.判定页面[1], std::vector<int>({0, 1}));
    const std::vector<规则结果> r = 判定规则(in);
    // Indices run on across the sheets: 1 is .inline, 2 and 3 are the rules of s/site.css.
    QCOMPARE(r[2].判定, 结论::使用);  // .linked
    // p3 does not load the sheet, so it has -1, no count, rather than 0.
    QCOMPARE(r[2].各页, QList<qint32>({1, 1, -1}));
    QVERIFY(!r[2].只在不符媒体下);  // on p2 the sheet has no media
    QCOMPARE(r[3].判定, 结论::未使用);
}

QH_TEST_MAIN(TestCoverage)
#include "test_coverage.moc"

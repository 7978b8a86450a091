// The extraction walk over documents built here, the declaration splitting, the recording into
// a store in a temporary folder, and the regenerated text of tab "现内容".
#include "document/extraction.h"
#include "document/regenerated_text.h"
#include "platform/data_folder.h"
#include "platform/database_engine.h"
#include "store/module_database.h"
#include "support/fake_dialogs.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Records in the rule table begin with an empty declaration; a from of 1 skips it, while the plain
// result of the splitting is read from 0.
Pairs pairsOf(const QList<CSS声明>& list, qsizetype from = 0)
{
    Pairs out;
    for (qsizetype i = from; i < list.size(); ++i)
        out.append({list.at(i).属性名, list.at(i).属性值});
    return out;
}

// The text and the rules are given separately and need not agree: the checks can then tell what
// was taken from the text (the old text) from what was taken from the rules (the table). An empty
// href makes it a sheet within the page.
html::StyleSheet sheet(const QString& href, const QString& text, const QList<html::Rule>& rules)
{
    html::StyleSheet s;
    s.href = href;
    s.cssText = text;
    s.rules = rules;
    return s;
}

html::Rule rule(const QString& selector, const QString& style)
{
    return html::Rule{selector, html::RuleStyle{style}};
}

// Reads the store through a connection of its own, after the extraction is done. A failed opening
// gives an empty list, so a comparison with expected rows then fails.
QList<模板记录> storeRows()
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    if (!连接数据库(cnn, path, password))
        return {};
    const QList<模板记录> rows = 读取模板(*cnn);
    关闭连接(cnn);
    return rows;
}

}  // namespace

// Stands outside the unnamed namespace because the macro specializes a Qt template. The alias is
// needed too: the comma inside the full type would split the macro's argument.
Q_DECLARE_METATYPE(Pairs)

class TestExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void splitsDeclarations_data();
    void splitsDeclarations();
    void documentWithoutSheets();
    void walksSheetsAndRules();
    void recordsAcceptedDeclarations();
    void noStoreOpensNothing();
    void unavailableStoreStillFillsTheTable();
    void documentErrorsShownOnce();
    void regeneratedText_data();
    void regeneratedText();

private:
    // Shared by all the tests; each keeps its store under its own file name, and the folder is
    // deleted with the test object.
    QTemporaryDir folder_;
};

// Qt Test calls this before each test function and each of its data rows. It points the program's
// store path at a file named after the function and removes a leftover, so each starts with no
// store file; a test that wants a working one must call 准备数据库文件 itself.
void TestExtraction::init()
{
    QVERIFY(folder_.isValid());
    数据库路径 = folder_.filePath(QStringLiteral("qhd-%1.dll").arg(QTest::currentTestFunction()));
    QFile::remove(数据库路径);
}

void TestExtraction::splitsDeclarations_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<Pairs>("expected");
    auto row = [](const char* name, const QString& style, const Pairs& expected) {
        QTest::newRow(name) << style << expected;
    };
    // Not even the empty leading declaration that the records of the table carry: the splitting
    // itself does not add it.
    row("empty text gives nothing", QString(), {});
    row("empty pieces skipped", QStringLiteral("color:red;;"), {{"color", "red"}});
    row("only the first colon splits", QStringLiteral("background: url(a:b)"),
        {{"background", "url(a:b)"}});
    // A colon with nothing before it still makes a declaration, unlike the piece without a colon
    // in the next row.
    row("empty name kept", QStringLiteral(":red"), {{"", "red"}});
    row("piece without colon skipped", QStringLiteral("junk;x:y"), {{"x", "y"}});
    // The space before the colon goes, but the one after "red" stays, since the line break and not
    // the space is at the edge of the value.
    row("only U+0020 trimmed", QStringLiteral("\tcolor :\tred \n"), {{"\tcolor", "\tred \n"}});
    row("semicolon in a double-quoted string", QStringLiteral("content:\"a;b\";color:red"),
        {{"content", "\"a;b\""}, {"color", "red"}});
    // The backslash keeps the second quote from closing the string, so the semicolon after it is
    // still inside and only the third one separates.
    row("escaped quote inside a string", QStringLiteral("content:'x;\\';y';b:c"),
        {{"content", "'x;\\';y'"}, {"b", "c"}});
    row("quoted data address", QStringLiteral("background:url(\"data:image/svg+xml;charset=utf8,<svg/>\")"),
        {{"background", "url(\"data:image/svg+xml;charset=utf8,<svg/>\")"}});
    // No quotes protect the semicolon here, so the parentheses must; the colon after "data" stays
    // in the value because only the first colon splits.
    row("bare data address in parentheses",
        QStringLiteral("background:url(data:image/png;base64,AA==) no-repeat;color:red"),
        {{"background", "url(data:image/png;base64,AA==) no-repeat"}, {"color", "red"}});
    row("brackets and braces", QStringLiteral("--a:[x;y];--b:{p:q;r:s};c:d"),
        {{"--a", "[x;y]"}, {"--b", "{p:q;r:s}"}, {"c", "d"}});
    // The line break itself stays in the value, but after it the text counts as outside the
    // string, so the semicolon after "b" separates again.
    row("a line break ends an unclosed string", QStringLiteral("content:\"a\nb;c:d"),
        {{"content", "\"a\nb"}, {"c", "d"}});
    // The nesting depth must not fall below zero here, or the semicolon that follows would no
    // longer count as being at the outer level.
    row("a stray closing parenthesis changes nothing", QStringLiteral("a:b);c:d"),
        {{"a", "b)"}, {"c", "d"}});
    row("an unclosed parenthesis keeps the rest", QStringLiteral("a:f(x;c:d"), {{"a", "f(x;c:d"}});
}

void TestExtraction::splitsDeclarations()
{
    QFETCH(QString, style);
    QFETCH(Pairs, expected);
    QCOMPARE(pairsOf(分解声明(style)), expected);
}

// Even with nothing to walk, the table holds its record 0, with no selector and one empty
// declaration, so the rules of a document start at index 1.
void TestExtraction::documentWithoutSheets()
{
    FakeDialogs dialogs;
    // The extraction opens the store unless told otherwise; without a usable file the check for no
    // messages could not hold.
    QVERIFY(准备数据库文件(数据库路径));
    const 提取结果 r = 加载DocCss到数组(html::Document());
    QCOMPARE(r.规则数组.size(), 1);
    QVERIFY(r.规则数组.at(0).选择符.isEmpty());
    QCOMPARE(r.规则数组.at(0).声明.size(), 1);
    QVERIFY(r.样式表.isEmpty());
    QVERIFY(r.旧文本.isEmpty());
    QVERIFY(!r.库失败);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExtraction::walksSheetsAndRules()
{
    FakeDialogs dialogs;
    QVERIFY(准备数据库文件(数据库路径));
    const QString page = QStringLiteral("http://example.org/dir/page.html");
    html::Document doc(page);
    // Two rules go in and one record comes out: the spaces around "h1" are trimmed, and the
    // selector made of spaces alone is dropped.
    doc.styleSheets().append(sheet({}, QStringLiteral("h1{color:red}"),
                                   {rule(QStringLiteral(" h1 "), QStringLiteral("color:red;;")),
                                    rule(QStringLiteral("   "), QStringLiteral("color:blue"))}));
    doc.styleSheets().append(sheet(QStringLiteral("css/a.css"), QStringLiteral("p{}"),
                                   {rule(QStringLiteral("p"), QString()),
                                    rule(QStringLiteral("\th1\n"), QStringLiteral("margin:0"))}));
    doc.styleSheets().append(sheet({}, QStringLiteral("h1{x:y}"),
                                   {rule(QStringLiteral("h1"), QStringLiteral("x:y"))}));

    const 提取结果 r = 加载DocCss到数组(doc);

    QCOMPARE(r.样式表.size(), 3);
    const QStringList entries = {r.样式表[0].entry, r.样式表[1].entry, r.样式表[2].entry};
    // A linked sheet is listed by its address, made absolute against the page: "css/a.css" beside
    // /dir/page.html becomes /dir/css/a.css. A sheet in the page is listed by its place among all
    // sheets, hence 2 and not 1 for the last.
    QCOMPARE(entries, (QStringList{QStringLiteral("[网页内CSS]0"),
                                   QStringLiteral("http://example.org/dir/css/a.css"),
                                   QStringLiteral("[网页内CSS]2")}));
    QCOMPARE(r.样式表[2].index, 2);
    // Two entries per sheet, a heading and its text, each ended by CR LF. A sheet in the page has
    // no address of its own, so its heading gives that of the page.
    QCOMPARE(r.旧文本, (QStringList{
                           QStringLiteral("网址0[网页内CSS]：") + page + QStringLiteral("\r\n"),
                           QStringLiteral("h1{color:red}\r\n"),
                           QStringLiteral("网址1：http://example.org/dir/css/a.css\r\n"),
                           QStringLiteral("p{}\r\n"),
                           QStringLiteral("网址2[网页内CSS]：") + page + QStringLiteral("\r\n"),
                           QStringLiteral("h1{x:y}\r\n"),
                       }));
    QCOMPARE(r.样式表[0].heading + QStringLiteral("\r\n"), r.旧文本[0]);

    // The selector of spaces is skipped; the same selector in two sheets gives two records;
    // tabs and line breaks at the edges of a selector stay.
    QStringList selectors;
    for (const CSS规则& record : r.规则数组)
        selectors << record.选择符;
    QCOMPARE(selectors, (QStringList{QString(), QStringLiteral("h1"), QStringLiteral("p"),
                                     QStringLiteral("\th1\n"), QStringLiteral("h1")}));
    // The empty declaration in front is a rule of the table: the real ones start at index 1, and a
    // size of 1 means that there are none.
    for (const CSS规则& record : r.规则数组)
        QVERIFY(!record.声明.isEmpty() && record.声明.first().属性名.isEmpty());
    QCOMPARE(pairsOf(r.规则数组[1].声明, 1), (Pairs{{"color", "red"}}));
    QCOMPARE(r.规则数组[2].声明.size(), 1);  // an empty style text: no declarations
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExtraction::recordsAcceptedDeclarations()
{
    FakeDialogs dialogs;
    QVERIFY(准备数据库文件(数据库路径));
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"), {},
        {rule(QStringLiteral("a"), QStringLiteral("content:\"x;y\";:red;color:red")),
         rule(QStringLiteral("a"), QStringLiteral("COLOR:red;background:url(data:a;b)"))}));

    const 提取结果 r = 加载DocCss到数组(doc);
    // The table keeps the declaration without a name, although the store below leaves it out.
    QCOMPARE(pairsOf(r.规则数组[1].声明, 1),
             (Pairs{{"content", "\"x;y\""}, {"", "red"}, {"color", "red"}}));
    QVERIFY(!r.库失败);

    // The empty property name is not recorded, COLOR is the same key as color, and the values
    // with ";" are stored whole.
    QStringList stored;
    for (const 模板记录& row : storeRows())
        stored << row.TI + QLatin1Char('|') + row.PR + QLatin1Char('|') + row.VA;
    // Sorted, so that the check does not depend on the order in which the store returns its rows.
    stored.sort();
    QCOMPARE(stored, (QStringList{QStringLiteral("a|background|url(data:a;b)"),
                                  QStringLiteral("a|color|red"),
                                  QStringLiteral("a|content|\"x;y\"")}));

    // The same document again adds nothing.
    加载DocCss到数组(doc);
    // Duplicates are therefore recognised against rows stored by an earlier run, not just within
    // one walk.
    QCOMPARE(storeRows().size(), 3);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExtraction::noStoreOpensNothing()
{
    FakeDialogs dialogs;  // the store file does not exist: opening it would be reported
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"), {}, {rule("a", "color:red")}));
    // With false the store is not used at all: that is no failure, so the failure flag must stay
    // off, and no file may appear at the path.
    const 提取结果 r = 加载DocCss到数组(doc, false);
    QCOMPARE(r.规则数组.size(), 2);
    QVERIFY(!r.库失败);
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(!QFile::exists(数据库路径));
}

void TestExtraction::unavailableStoreStillFillsTheTable()
{
    FakeDialogs dialogs;
    {
        // The file exists but is no database, so the failure comes from its content. The inner
        // block closes it, which puts the bytes on disk before the extraction opens it.
        QFile damaged(数据库路径);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"), QStringLiteral("t"),
                                   {rule("a", "color:red"), rule("b", "margin:0;padding:0")}));
    const 提取结果 r = 加载DocCss到数组(doc);
    // Record 0 and two rules; the next check counts the empty declaration, margin and padding.
    QCOMPARE(r.规则数组.size(), 3);
    QCOMPARE(r.规则数组[2].声明.size(), 3);
    QCOMPARE(r.旧文本.size(), 2);
    QVERIFY(r.库失败);
    // Three declarations were there to record, yet the failure is reported a single time and the
    // walk goes on without the store.
    QCOMPARE(dialogs.messages.size(), 1);  // shown once, when connecting
    QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("连接数据库失败！")));
}

void TestExtraction::documentErrorsShownOnce()
{
    FakeDialogs dialogs;
    html::Document doc(QStringLiteral("http://127.0.0.1/page.html"));
    doc.addError(QStringLiteral("第一个错误"));
    doc.addError(QStringLiteral("第二个错误"));
    doc.styleSheets().append(sheet({}, {}, {rule("a", "color:red")}));
    // With the store left out, a message can come only from the document's errors; both must be
    // gathered into the same one.
    const 提取结果 r = 加载DocCss到数组(doc, false);
    QCOMPARE(r.规则数组.size(), 2);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("第一个错误")));
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("第二个错误")));
}

void TestExtraction::regeneratedText_data()
{
    QTest::addColumn<QList<qint32>>("tags");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QString>("expected");
    // Each block is the banner, the selector and the declarations between braces, with CR LF after
    // every line. The empty leading declaration writes no line, so "p" has nothing between its
    // braces.
    const QString three = QStringLiteral(
        "/*---------------1-------------*/\r\nh1\r\n{\r\ncolor:red;\r\nmargin:0;\r\n}\r\n"
        "/*---------------2-------------*/\r\np\r\n{\r\n}\r\n"
        "/*---------------3-------------*/\r\nh1\r\n{\r\nx:y;\r\n}\r\n");
    QTest::newRow("banners on, three rules") << QList<qint32>{1, 2, 3} << true << three;
    QTest::newRow("banners off") << QList<qint32>{1, 2, 3} << false
                                 << QStringLiteral("h1\r\n{\r\ncolor:red;\r\nmargin:0;\r\n}\r\n"
                                                   "p\r\n{\r\n}\r\nh1\r\n{\r\nx:y;\r\n}\r\n");
    // The tags are indexes into the table and the list decides the order: 3 and then 2 writes the
    // second "h1" before "p".
    QTest::newRow("list order, not table order") << QList<qint32>{3, 2} << false
                                                 << QStringLiteral("h1\r\n{\r\nx:y;\r\n}\r\np\r\n{\r\n}\r\n");
    // A row naming a record without a selector writes nothing but still counts.
    QTest::newRow("row without a block still counts") << QList<qint32>{0, 2} << true
        << QStringLiteral("/*---------------2-------------*/\r\np\r\n{\r\n}\r\n");
    QTest::newRow("empty list") << QList<qint32>{} << true << QString();
}

void TestExtraction::regeneratedText()
{
    QFETCH(QList<qint32>, tags);
    QFETCH(bool, numbers);
    QFETCH(QString, expected);
    // The new table already holds record 0, so the three appended here get the indexes 1 to 3 that
    // the tags name. Each must start with an empty declaration, as the extraction makes them.
    规则表 table = 新规则表();
    table.append({QStringLiteral("h1"), {{}, {"color", "red"}, {"margin", "0"}}});
    table.append({QStringLiteral("p"), {{}}});
    table.append({QStringLiteral("h1"), {{}, {"x", "y"}}});
    const QList<现内容块> blocks = 生成现内容(table, tags, numbers);
    QCOMPARE(现内容文本(blocks), expected);
    // Checks the blocks themselves besides the joined text: the banner line is empty exactly when
    // numbering is off. An empty list has no blocks to check here.
    for (const 现内容块& block : blocks)
        QCOMPARE(block.编号行.isEmpty(), !numbers);
}

QH_TEST_MAIN(TestExtraction)
#include "test_extraction.moc"

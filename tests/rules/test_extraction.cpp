// The extraction walk over documents built here, the declaration splitting, the recording into
// a store in a temporary folder, and the regenerated text of tab "现内容".
#include "rules/extraction.h"
#include "rules/regenerated_text.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The declarations of element i of the table.
Pairs pairsOf(const 规则表& table, qsizetype i)
{
    // Declarations are numbered from 1 up to and including 声明数(i), while the returned list starts
    // at 0. An element with an empty block gives an empty list.
    Pairs out;
    for (qsizetype j = 1; j <= table.声明数(i); ++j)
        out.append({table.属性名(i, j), table.属性值(i, j)});
    return out;
}

// The walk starts at element 0, the placeholder whose selector is empty, so the lists compared
// with this result begin with an empty string and the first real rule is at index 1.
QStringList selectorsOf(const 规则表& table)
{
    QStringList out;
    for (qsizetype i = 0; i < table.size(); ++i)
        out << table.选择符(i);
    return out;
}

// A sheet as the engine fills it from text.
html::StyleSheet sheet(const QString& href, const QString& text)
{
    html::StyleSheet s;
    s.href = href;
    s.cssText = text;
    // The rules come from cssText, so the text has to be set before this call. The same field is
    // what the text of the sheets is later put together from.
    html::fillRules(&s, s.cssText);
    return s;
}

// Reads back what an extraction has recorded, over a connection of its own. When the connection
// fails the list is empty, so a test that expects rows fails at its comparison instead of crashing
// here.
QList<模板记录> storeRows()
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    if (!连接数据库(cnn, path, password))
        return {};
    const QList<模板记录> rows = 读取模板(*cnn);
    // The rows are already in a list of their own at this point, so the connection can go before
    // they are returned.
    关闭连接(cnn);
    return rows;
}

}  // namespace

// Pairs travels through QTest data columns, which need a registered metatype. The macro
// specializes a Qt template and so has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(Pairs)

class TestExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void documentWithoutSheets();
    void walksSheetsAndRules();
    void takesTheEnginesDeclarations_data();
    void takesTheEnginesDeclarations();
    void recordsAcceptedDeclarations();
    void noStoreOpensNothing();
    void unavailableStoreStillFillsTheTable();
    void documentErrorsShownOnce();
    void truncatedNestingIsReportedOnce();
    void regeneratedText_data();
    void regeneratedText();
    void tableElements_data();
    void tableElements();

private:
    QTemporaryDir folder_;
};

// QTest calls this before each test function and again before each row of a data-driven one. It
// points the global store path at a file that does not exist yet; a test that wants a store
// creates it itself.
void TestExtraction::init()
{
    QVERIFY(folder_.isValid());
    // The file name carries the test function but not the data row, so the rows of one function
    // share a path. The removal on the next line is what keeps the rows recorded by one from
    // showing up in the next.
    数据库路径 = folder_.filePath(QStringLiteral("qhd-%1.dll").arg(QTest::currentTestFunction()));
    QFile::remove(数据库路径);
}

void TestExtraction::documentWithoutSheets()
{
    FakeDialogs dialogs;
    // The store file has to be there before the extraction runs with its default arguments,
    // because opening a store that does not exist is reported in a dialog and the last check would
    // fail.
    QVERIFY(准备数据库文件(数据库路径));
    const 提取结果 r = 加载DocCss到数组(html::Document());
    // Even with nothing to walk the table has one element: the placeholder at index 0, with no
    // selector and no declarations. Code that loops over real rules therefore starts at 1.
    QCOMPARE(r.规则数组.size(), 1);
    QVERIFY(r.规则数组.选择符(0).isEmpty());
    QCOMPARE(r.规则数组.声明数(0), 0);
    QVERIFY(r.样式表.isEmpty());
    QVERIFY(旧文本全文(html::Document(), r.样式表).isEmpty());
    QVERIFY(!r.库失败);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExtraction::walksSheetsAndRules()
{
    FakeDialogs dialogs;
    QVERIFY(准备数据库文件(数据库路径));
    const QString page = QStringLiteral("http://example.org/dir/page.html");
    html::Document doc(page);
    // The odd spacing, the doubled semicolon and the block without a selector are deliberate
    // input: the table must hold a trimmed h1 with one declaration, while the full text keeps
    // every character.
    doc.styleSheets().append(sheet({}, QStringLiteral(" h1 {color:red;;}{color:blue}")));
    doc.styleSheets().append(sheet(QStringLiteral("css/a.css"), QStringLiteral("p{}\th1\n{margin:0}")));
    doc.styleSheets().append(sheet({}, QStringLiteral("h1{x:y}")));

    const 提取结果 r = 加载DocCss到数组(doc);

    QCOMPARE(r.样式表.size(), 3);
    // A sheet without an address is named by its position among the document's sheets, not among
    // the embedded ones. The third sheet is the second embedded one and still gets the number 2.
    const QStringList entries = {r.样式表[0].entry, r.样式表[1].entry, r.样式表[2].entry};
    QCOMPARE(entries, (QStringList{QStringLiteral("[网页内CSS]0"),
                                   QStringLiteral("http://example.org/dir/css/a.css"),
                                   QStringLiteral("[网页内CSS]2")}));
    QCOMPARE(r.样式表[2].index, 2);
    QCOMPARE(r.样式表[0].heading, QStringLiteral("网址0[网页内CSS]：") + page);
    // A heading line, then the sheet's text exactly as it came, both closed by CRLF. The tab, the
    // line feed and the semicolons of the input are unchanged here, unlike in the table.
    QCOMPARE(旧文本全文(doc, r.样式表), QStringLiteral("网址0[网页内CSS]：") + page + QStringLiteral("\r\n")
                                        + QStringLiteral(" h1 {color:red;;}{color:blue}\r\n")
                                        + QStringLiteral("网址1：http://example.org/dir/css/a.css\r\n")
                                        + QStringLiteral("p{}\th1\n{margin:0}\r\n")
                                        + QStringLiteral("网址2[网页内CSS]：") + page + QStringLiteral("\r\n")
                                        + QStringLiteral("h1{x:y}\r\n"));

    // The rule without a selector is left out; the same selector in two sheets gives two
    // elements, and each element names its sheet and rule.
    QCOMPARE(selectorsOf(r.规则数组), (QStringList{QString(), QStringLiteral("h1"), QStringLiteral("p"),
                                                   QStringLiteral("h1"), QStringLiteral("h1")}));
    // Sheet and rule both count from 0. The elements are h1 at 0:0, p at 1:0, h1 at 1:1 and h1 at
    // 2:0, so element 2 is the first rule of the second sheet.
    QCOMPARE(r.规则数组.所在(2).样式表, 1);
    QCOMPARE(r.规则数组.所在(2).规则, 0);
    QCOMPARE(r.规则数组.所在(4).样式表, 2);
    // The placeholder belongs to no sheet, which is shown by -1.
    QCOMPARE(r.规则数组.所在(0).样式表, -1);
    QCOMPARE(pairsOf(r.规则数组, 1), (Pairs{{"color", "red"}}));
    QCOMPARE(r.规则数组.声明数(2), 0);  // an empty block: no declarations
    QCOMPARE(pairsOf(r.规则数组, 3), (Pairs{{"margin", "0"}}));
    QVERIFY(dialogs.messages.isEmpty());
}

// The engine's declarations are taken as they are: a bad string or a bad url ends where CSS
// says, and what follows it stays declarations of their own, in the table and in the store.
void TestExtraction::takesTheEnginesDeclarations_data()
{
    // The column names and types must match the QFETCH lines of the test function, since QTest
    // looks them up by name at run time.
    QTest::addColumn<QString>("css");
    QTest::addColumn<Pairs>("expected");
    // The line feed inside the quotes ends the string, so the value is the opening quote and x.
    // The semicolon after it then closes the declaration, and color and margin are read normally.
    QTest::newRow("bad string") << QStringLiteral("a{content:\"x\n;color:red;margin:0}")
                                << Pairs{{"content", "\"x"}, {"color", "red"}, {"margin", "0"}};
    // A quote inside an unquoted url makes it a bad url, which runs to the closing parenthesis. If
    // the quote were taken as the start of a string, color and margin would be swallowed with it.
    QTest::newRow("bad url") << QStringLiteral("b{background:url(it's.png);color:blue;margin:0}")
                             << Pairs{{"background", "url(it's.png)"}, {"color", "blue"}, {"margin", "0"}};
    // A split at every semicolon would cut this into five pieces. The ones inside the quotes and
    // the parentheses belong to the values, which leaves three declarations.
    QTest::newRow("semicolons in strings and urls")
        << QStringLiteral("a{content:\"x;y\";background:url(data:a;b);c:d}")
        << Pairs{{"content", "\"x;y\""}, {"background", "url(data:a;b)"}, {"c", "d"}};
    // The first piece has a value but no property name and is dropped, as are the empty pieces
    // between and after the doubled semicolons.
    QTest::newRow("no name, no declaration") << QStringLiteral("a{:red;color:red;;}")
                                             << Pairs{{"color", "red"}};
    // The name ends at the first colon; the later ones, in the url and after the comma, stay in
    // the value. The blank after that first colon is dropped, the blanks around the comma are
    // kept.
    QTest::newRow("only the first colon splits") << QStringLiteral("a{background: url(a:b) , x:y}")
                                                 << Pairs{{"background", "url(a:b) , x:y"}};
}

void TestExtraction::takesTheEnginesDeclarations()
{
    QFETCH(QString, css);
    QFETCH(Pairs, expected);
    FakeDialogs dialogs;
    QVERIFY(准备数据库文件(数据库路径));
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"), css));
    const 提取结果 r = 加载DocCss到数组(doc);
    // The placeholder and the single rule of the row, so the rule under test is element 1.
    QCOMPARE(r.规则数组.size(), 2);
    QCOMPARE(pairsOf(r.规则数组, 1), expected);
    Pairs stored;
    for (const 模板记录& row : storeRows())
        stored.append({row.PR, row.VA});
    // Both sides are sorted so that the comparison does not depend on the order in which the store
    // returns its rows. A missing, extra or altered row still shows.
    std::sort(stored.begin(), stored.end());
    Pairs wanted = expected;
    std::sort(wanted.begin(), wanted.end());
    QCOMPARE(stored, wanted);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExtraction::recordsAcceptedDeclarations()
{
    FakeDialogs dialogs;
    QVERIFY(准备数据库文件(数据库路径));
    html::Document doc;
    // Two rules with the same selector hold four declarations between them. COLOR:red repeats
    // color:red in another letter case, so three rows are expected.
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"),
        QStringLiteral("a{content:\"x;y\";color:red}a{COLOR:red;background:url(data:a;b)}")));

    const 提取结果 r = 加载DocCss到数组(doc);
    QCOMPARE(pairsOf(r.规则数组, 1), (Pairs{{"content", "\"x;y\""}, {"color", "red"}}));
    QVERIFY(!r.库失败);

    // COLOR is the same key as color, and the values with ";" are stored whole.
    QStringList stored;
    for (const 模板记录& row : storeRows())
        stored << row.TI + QLatin1Char('|') + row.PR + QLatin1Char('|') + row.VA;
    stored.sort();
    QCOMPARE(stored, (QStringList{QStringLiteral("a|background|url(data:a;b)"),
                                  QStringLiteral("a|color|red"),
                                  QStringLiteral("a|content|\"x;y\"")}));

    // The same document again adds nothing.
    加载DocCss到数组(doc);
    // The second run offers the same four declarations to a store that already has them, and the
    // row count must not grow.
    QCOMPARE(storeRows().size(), 3);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExtraction::noStoreOpensNothing()
{
    FakeDialogs dialogs;  // the store file does not exist: opening it would be reported
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"), QStringLiteral("a{color:red}")));
    // The second argument false keeps the store out of the extraction. The table is filled all the
    // same, and the failure flag stays clear because nothing was tried.
    const 提取结果 r = 加载DocCss到数组(doc, false);
    QCOMPARE(r.规则数组.size(), 2);
    QVERIFY(!r.库失败);
    QVERIFY(dialogs.messages.isEmpty());
    // A connection attempt that silently created the file would pass the checks above, so its
    // absence is checked as well.
    QVERIFY(!QFile::exists(数据库路径));
}

void TestExtraction::unavailableStoreStillFillsTheTable()
{
    FakeDialogs dialogs;
    {
        // The inner block closes the file, which flushes its bytes before the extraction opens the
        // same path. The file exists but is no database, unlike the missing one in the test
        // before.
        QFile damaged(数据库路径);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/a.css"), QStringLiteral("a{color:red}b{margin:0;padding:0}")));
    const 提取结果 r = 加载DocCss到数组(doc);
    // The failed store costs no rules: the placeholder, a and b are there, and b, as element 2,
    // has both its declarations.
    QCOMPARE(r.规则数组.size(), 3);
    QCOMPARE(r.规则数组.声明数(2), 2);
    QCOMPARE(r.样式表.size(), 1);
    QVERIFY(r.库失败);
    // Three declarations were there to record, so a report for each of them would show up here as
    // more than one message.
    QCOMPARE(dialogs.messages.size(), 1);  // shown once, when connecting
    QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("连接数据库失败！")));
}

void TestExtraction::documentErrorsShownOnce()
{
    FakeDialogs dialogs;
    html::Document doc(QStringLiteral("http://127.0.0.1/page.html"));
    doc.addError(QStringLiteral("第一个错误"));
    doc.addError(QStringLiteral("第二个错误"));
    doc.styleSheets().append(sheet({}, QStringLiteral("a{color:red}")));
    // The store is left out, so a message that appears can come only from the document's errors.
    const 提取结果 r = 加载DocCss到数组(doc, false);
    QCOMPARE(r.规则数组.size(), 2);
    // Two errors share one dialog, and the checks below find both texts in it. The rule is in the
    // table in spite of them.
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("第一个错误")));
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("第二个错误")));
    QCOMPARE(dialogs.messages[0].icon, platform::MessageIcon::Critical);
}

// A sheet whose nesting was cut short says so once, naming the sheet, with the document's
// errors; the rules it kept are in the table.
void TestExtraction::truncatedNestingIsReportedOnce()
{
    FakeDialogs dialogs;
    // Thirty nested levels of "a,b" double the selector combinations each time: 2, 4, 8 and so on
    // up to 2 to the 30th, over a billion if written out in full. One plain rule stands before the
    // nesting and one after it.
    QString bomb = QStringLiteral("x{y:z}");
    for (int i = 0; i < 30; ++i)
        bomb += QStringLiteral("a,b{");
    // Thirty closing braces match the thirty opened in the loop, so the rule for last stands at
    // the top level again and must survive the cut.
    bomb += QStringLiteral("c:d") + QString(30, u'}') + QStringLiteral("last{e:f}");
    html::Document doc;
    doc.styleSheets().append(sheet(QStringLiteral("/bomb.css"), bomb));
    // A second sheet with harmless nesting shows that the cut in the first neither spreads to it
    // nor names it in the warning.
    doc.styleSheets().append(sheet(QStringLiteral("/calm.css"), QStringLiteral("a{b{c:d}}")));
    const 提取结果 r = 加载DocCss到数组(doc, false);
    QCOMPARE(r.警告, QStringList{QStringLiteral("样式表嵌套展开过大，已截断：/bomb.css")});
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, r.警告.first());
    // Truncation is shown as information, while the document's errors are shown as critical.
    QCOMPARE(dialogs.messages[0].icon, platform::MessageIcon::Information);
    const QStringList selectors = selectorsOf(r.规则数组);
    QCOMPARE(selectors.at(1), QStringLiteral("x"));
    QVERIFY(selectors.contains(QStringLiteral("last")));
    // The end of the list is checked from the back because the number of rules kept from the first
    // sheet is not fixed by this test. The outer rule a is listed although it has no declarations
    // of its own, and b comes out joined to it as "a b".
    QCOMPARE(selectors.mid(selectors.size() - 2), (QStringList{QStringLiteral("a"), QStringLiteral("a b")}));
}

void TestExtraction::regeneratedText_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QString>("expected");
    // The block without a selector gets neither text nor a number: the banners run 1, 2, 3 over
    // h1, p and the second h1.
    const QString css = QStringLiteral("h1{color:red;margin:0}p{}{x:y}h1{x:y}");
    QTest::newRow("banners on, three rules") << css << true << QStringLiteral(
        "/*---------------1-------------*/\r\nh1\r\n{\r\ncolor:red;\r\nmargin:0;\r\n}\r\n"
        "/*---------------2-------------*/\r\np\r\n{\r\n}\r\n"
        "/*---------------3-------------*/\r\nh1\r\n{\r\nx:y;\r\n}\r\n");
    QTest::newRow("banners off") << css << false
                                 << QStringLiteral("h1\r\n{\r\ncolor:red;\r\nmargin:0;\r\n}\r\n"
                                                   "p\r\n{\r\n}\r\nh1\r\n{\r\nx:y;\r\n}\r\n");
    QString many;
    for (int i = 0; i < 12; ++i)
        many += QStringLiteral("r{}");
    // The expected column stays empty here because the test compares just the end of this text,
    // where the banner must read 12.
    QTest::newRow("numbers of two digits") << many << true << QString();
    // With no rules there is no banner either, although banners are switched on.
    QTest::newRow("empty table") << QString() << true << QString();
}

void TestExtraction::regeneratedText()
{
    QFETCH(QString, css);
    QFETCH(bool, numbers);
    QFETCH(QString, expected);
    规则表 table;
    table.加入样式表(std::make_shared<const css::Sheet>(css::parseStyleSheet(css)));
    const 现内容文字 text = 生成现内容(table, numbers);
    // The streamed form gives the same text.
    QString streamed;
    // The pieces arrive in order and are joined as they come. How the text is cut into pieces is
    // left open; the joined result must equal the text built in one go.
    写出现内容(table, numbers, [&streamed](QStringView piece) { streamed += piece; });
    QCOMPARE(streamed, text.文本);
    if (QTest::currentDataTag() == QLatin1String("numbers of two digits")) {
        QVERIFY(text.文本.endsWith(QStringLiteral("/*---------------12-------------*/\r\nr\r\n{\r\n}\r\n")));
    } else {
        QCOMPARE(text.文本, expected);
    }
    // The first banner line is what the pane shows in regular weight.
    const qsizetype firstLine = numbers && table.size() > 1 ? text.文本.indexOf(u'\n') + 1 : 0;
    QCOMPARE(text.首行长度, firstLine);
}

// The table's elements are the rules with a selector, sheet after sheet, before and after edits
// (a table whose sheets all have selectors does not list them until the first edit).
void TestExtraction::tableElements_data()
{
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("edit");  // "" none, "delete 2", "insert 1", "replace 3"
    QTest::addColumn<QStringList>("expected");  // selector@sheet:rule
    QTest::newRow("one sheet") << QStringList{"a{} b{} c{}"} << "" << QStringList{"a@0:0", "b@0:1", "c@0:2"};
    QTest::newRow("two sheets") << QStringList{"a{} b{}", "c{}"} << "" << QStringList{"a@0:0", "b@0:1", "c@1:0"};
    // The empty sheet adds no element but still takes number 1, so c is found in sheet 2.
    QTest::newRow("an empty sheet between") << QStringList{"a{}", "", "c{}"} << ""
                                            << QStringList{"a@0:0", "c@2:0"};
    // The rule number counts the rules of the sheet, including one without a selector: c is the
    // second rule, so 1:1, although it is the first element from that sheet.
    QTest::newRow("a rule without selector after") << QStringList{"a{} b{}", "{x:y} c{}"} << ""
                                                    << QStringList{"a@0:0", "b@0:1", "c@1:1"};
    QTest::newRow("a rule without selector first") << QStringList{"{x:y} a{}", "b{} c{}"} << ""
                                                   << QStringList{"a@0:1", "b@1:0", "c@1:1"};
    // Positions name where a rule came from, not where it now stands in the table: c moves up from
    // element 3 to 2 and is still 1:0.
    QTest::newRow("delete") << QStringList{"a{} b{}", "c{}"} << "delete 2" << QStringList{"a@0:0", "c@1:0"};
    // The inserted element is the last one, c, taken over together with its origin, so 1:0 appears
    // twice.
    QTest::newRow("insert") << QStringList{"a{} b{}", "c{}"} << "insert 1" << QStringList{"c@1:0", "a@0:0", "b@0:1", "c@1:0"};
    QTest::newRow("replace") << QStringList{"a{} b{}", "c{}"} << "replace 3" << QStringList{"a@0:0", "b@0:1", "a@0:0"};
    // An entry that begins with + is an edit carried out between two sheets. It takes no sheet
    // number, so c is in sheet 1. This covers adding a sheet to a table that already lists its
    // elements.
    QTest::newRow("edit, then one more sheet") << QStringList{"a{} b{}", "+delete 1", "c{}"} << ""
                                               << QStringList{"b@0:1", "c@1:0"};
}

void TestExtraction::tableElements()
{
    QFETCH(QStringList, sheets);
    QFETCH(QString, edit);
    QFETCH(QStringList, expected);
    规则表 table;
    // An edit is a word and an element number counted from 1. Insert takes its content from the
    // last element and replace takes it from the first, so the expected origins show which element
    // was used.
    const auto apply = [&table](const QString& what) {
        const QStringList words = what.split(u' ');
        const qsizetype i = words.value(1).toLongLong();
        if (words[0] == QLatin1String("delete"))
            table.删除条目(i);
        else if (words[0] == QLatin1String("insert"))
            table.插入条目(i, table.取条目(table.size() - 1));
        else if (words[0] == QLatin1String("replace"))
            table.替换条目(i, table.取条目(1));
    };
    for (const QString& css : sheets) {
        if (css.startsWith(u'+'))
            apply(css.mid(1));
        else
            table.加入样式表(std::make_shared<const css::Sheet>(css::parseStyleSheet(css)));
    }
    if (!edit.isEmpty())
        apply(edit);
    QStringList got;
    // Starts at 1 to pass over the placeholder, which is checked by itself below.
    for (qsizetype i = 1; i < table.size(); ++i) {
        const 规则表::位置 at = table.所在(i);
        got << QStringLiteral("%1@%2:%3").arg(table.选择符(i)).arg(at.样式表).arg(at.规则);
    }
    QCOMPARE(got, expected);
    // Out of range, and the placeholder.
    QCOMPARE(table.所在(0).样式表, -1);
    // The size is one past the last element. Such an index must give the same -1 as the
    // placeholder, and an empty selector, rather than read beyond the end.
    QCOMPARE(table.所在(table.size()).样式表, -1);
    QCOMPARE(table.选择符(table.size()), QString());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here; without it the meta-object code would be missing at link time.
QH_TEST_MAIN(TestExtraction)
#include "test_extraction.moc"

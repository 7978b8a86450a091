// The regenerated-text pane writes the regenerated text straight into its document, at once for
// a short list and on a worker for a long one: the text is the regenerated text; past its limit
// of characters it holds the rules up to the first whose text reaches the limit, and a note of
// how many it lists of how many.
#include "document/regenerated_text_pane.h"
#include "platform/program_values.h"
#include "rules/extraction.h"
#include "rules/html_document.h"
#include "rules/regenerated_text.h"
#include "tests/support/test_main.h"
#include "widgets/rich_text.h"

#include <QPlainTextEdit>
#include <QWidget>

namespace {

规则表 规则表之(const QString& css)
{
    html::StyleSheet sheet;
    sheet.cssText = css;
    html::fillRules(&sheet, css);
    规则表 table;
    table.加入样式表(sheet.parsed);
    return table;
}

QString 样式表(int rules)
{
    QString css;
    for (int i = 1; i <= rules; ++i)
        css += QStringLiteral(".r%1{a:%1;b:c}\n").arg(i);
    return css;
}

// The regenerated text of the first n rules, as written (CR LF) or with LF line breaks.
QString 前几条(const 规则表& table, qsizetype n, bool crlf = false)
{
    QString text = 生成现内容(table, true).文本;
    qsizetype at = 0;
    for (qsizetype k = 0; k < n; ++k)
        at = text.indexOf(QStringLiteral("}\r\n"), at) + 3;
    text.truncate(at);
    return crlf ? text : text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

class TestRegeneratedTextPane : public QObject {
    Q_OBJECT
private slots:
    void init() { 隐藏编号分隔符 = 0; }

    void textUpToItsLimit_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<bool>("all");  // all listed, without a note
        QTest::newRow("short list, no limit reached") << 20 << qsizetype(1 << 20) << true;
        QTest::newRow("short list, limit inside rule 3") << 20 << qsizetype(100) << false;
        QTest::newRow("limit at the end of the last rule: all") << 2 << qsizetype(70) << true;
        QTest::newRow("long list on the worker") << 3000 << qsizetype(1 << 24) << true;
        QTest::newRow("long list on the worker, limited") << 3000 << qsizetype(5000) << false;
    }
    void textUpToItsLimit()
    {
        QFETCH(int, rules);
        QFETCH(qsizetype, limit);
        QFETCH(bool, all);
        const 规则表 table = 规则表之(样式表(rules));
        QCOMPARE(table.size(), qsizetype(rules + 1));
        // The first rule whose text (as written, with CR LF) reaches the limit is the last listed.
        int listed = 1;
        while (listed < rules && 前几条(table, listed, true).size() < limit)
            ++listed;
        if (!all)
            QVERIFY(listed < rules);
        QWidget tab;
        RegeneratedTextPane pane(&tab, table);
        pane.设置字数上限(limit);
        pane.数组2文本(false);
        QVERIFY(QTest::qWaitFor([&] { return pane.面板()->isEnabled(); }, 30000));
        const QString shown = rich_text::文档原文(pane.面板()->document());
        if (all) {
            QCOMPARE(shown, 前几条(table, rules));
            return;
        }
        QCOMPARE(shown, 前几条(table, listed) + QStringLiteral("/* 规则太多：现内容只列出了前 %1 条规则（共 %2 条）；全部规则见“分解规则”页。 */\n")
                                                  .arg(listed)
                                                  .arg(rules));
    }
};

QH_TEST_MAIN(TestRegeneratedTextPane)
#include "test_regenerated_text_pane.moc"

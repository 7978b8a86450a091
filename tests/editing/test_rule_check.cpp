// The checks of the edit dialog: what is refused (with its message) and what the engine makes
// of what is accepted; and the dialog itself: the table's rows, the rule's text that follows
// them, and 确定 that stays open on bad input.
#include "editing/rule_check.h"
#include "document/rule_edit_dialog.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

// Feeds typed rules to 检查规则内容 and compares what comes back, either a part of the refusal message
// or the rule as the engine reads it. The macro lets 规则内容 travel as a column of test data, from
// check_data() through QFETCH into check(). The last test hands the same checker to RuleEditDialog
// as a callback and drives the dialog step by step, so later steps there depend on the rows and
// the current row that earlier ones left.
Q_DECLARE_METATYPE(规则内容)

namespace {

// Builds a rule from a flat list of names and values: {"color", "red", "margin", "0"} gives two
// declarations. A last name without a value is ignored, because the loop needs i + 1 to be inside
// the list.
规则内容 规则(const QString& selector, const QStringList& pairs)
{
    规则内容 r;
    r.选择符 = selector;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        r.声明.append({pairs[i], pairs[i + 1]});
    return r;
}

}  // namespace

class TestRuleCheck : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<规则内容>("typed");
        QTest::addColumn<QString>("refused");  // a part of the message; empty: accepted
        QTest::addColumn<规则内容>("read");    // accepted: as the engine reads it

        const 规则内容 none;
        QTest::newRow("plain") << 规则(" a > b ", {" color ", " red "}) << "" << 规则("a > b", {"color", "red"});
        QTest::newRow("white space and comments folded")
            << 规则("a,\tb", {"margin", "0   /* x */ auto"}) << "" << 规则("a, b", {"margin", "0 auto"});
        QTest::newRow("!important stays in the value")
            << 规则("a", {"color", "red ! important"}) << "" << 规则("a", {"color", "red ! important"});
        // A ; or } inside braces, a string or an unquoted url belongs to the value, so none of
        // these may trip the checks for an early end further down.
        QTest::newRow("custom property, strings and url with ; inside")
            << 规则("a", {"--x", "{ a: b }", "content", "\"a;b}\"", "background", "url(data:x;base64,AA==)"}) << ""
            << 规则("a", {"--x", "{ a: b }", "content", "\"a;b}\"", "background", "url(data:x;base64,AA==)"});
        QTest::newRow("@font-face") << 规则("@font-face", {"font-family", "x"}) << ""
                                    << 规则("@font-face", {"font-family", "x"});
        QTest::newRow("no declarations") << 规则("a", {}) << "" << 规则("a", {});
        QTest::newRow("empty selector") << 规则("  ", {"color", "red"}) << "选择符不能为空" << none;
        QTest::newRow("brace in the selector") << 规则("a { b", {}) << "选择符中不能有" << none;
        QTest::newRow("semicolon in the selector") << 规则("a; b", {}) << "选择符中不能有" << none;
        QTest::newRow("unclosed bracket in the selector") << 规则("a[href", {}) << "选择符中的括号" << none;
        QTest::newRow("unclosed string in the selector") << 规则("a[title=\"x]", {}) << "引号" << none;
        // @font-face above holds declarations directly and passes, while @media holds rules, so a
        // declaration placed straight in it is refused.
        QTest::newRow("grouping rule as a selector") << 规则("@media print", {"color", "red"}) << "不一致" << none;
        QTest::newRow("name with a space") << 规则("a", {"font size", "1px"}) << "不是合法的属性名" << none;
        QTest::newRow("name with a colon") << 规则("a", {"color:", "red"}) << "不是合法的属性名" << none;
        QTest::newRow("name as a number") << 规则("a", {"12", "red"}) << "不是合法的属性名" << none;
        // Accepted only when the rule held the hack before; hacksAndWrittenSelectors() covers that
        // side.
        QTest::newRow("old hack not in the rule") << 规则("a", {"*zoom", "1"}) << "不是合法的属性名" << none;
        QTest::newRow("value without a name") << 规则("a", {"", "red"}) << "缺少属性名" << none;
        QTest::newRow("empty value") << 规则("a", {"color", " "}) << "值为空" << none;
        QTest::newRow("semicolon ends the declaration") << 规则("a", {"color", "red; margin: 0"}) << "提前结束这条声明"
                                                        << none;
        QTest::newRow("brace ends the rule") << 规则("a", {"color", "red } b { x: y"}) << "提前结束这条规则" << none;
        QTest::newRow("unbalanced parenthesis") << 规则("a", {"width", "calc(1px + 2px"}) << "括号没有配对" << none;
        QTest::newRow("stray closing bracket") << 规则("a", {"width", "1px)"}) << "括号没有配对" << none;
        // One bracket opens and one closes, so counting alone would pass this; the kinds must
        // match too.
        QTest::newRow("mismatched brackets") << 规则("a", {"grid-area", "[a)"}) << "括号没有配对" << none;
        QTest::newRow("unclosed string") << 规则("a", {"content", "\"abc"}) << "引号没有配对" << none;
        // The value is "abc\" with its backslash escaping the last quote, so the string never
        // closes.
        QTest::newRow("string ending in an escaped quote") << 规则("a", {"content", "\"abc\\\""}) << "引号没有配对"
                                                           << none;
        QTest::newRow("unclosed comment") << 规则("a", {"color", "red /* x"}) << "注释" << none;
        QTest::newRow("bad url") << 规则("a", {"background", "url(a b)"}) << "url" << none;
    }
    void check()
    {
        QFETCH(规则内容, typed);
        QFETCH(QString, refused);
        QFETCH(规则内容, read);
        // The empty original matters: nothing typed can be excused as something the rule already
        // held.
        const 规则检查结果 result = 检查规则内容(typed, 规则内容{});
        if (refused.isEmpty()) {
            QVERIFY2(result.ok(), qPrintable(result.原因));
            QCOMPARE(result.内容, read);
        } else {
            QVERIFY2(result.原因.contains(refused), qPrintable(result.原因));
        }
    }

    // An old hack the author wrote passes when the rule had it; a nested rule is parsed with
    // its selector as written.
    void hacksAndWrittenSelectors()
    {
        const 规则内容 original = 规则("a", {"*zoom", "1", "color", "red"});
        // The value changes from 1 to 2 and the hack still passes, so it is the name found in the
        // original that excuses it, not an untouched declaration.
        const 规则检查结果 kept = 检查规则内容(规则("a", {"*zoom", "2"}), original);
        QVERIFY2(kept.ok(), qPrintable(kept.原因));
        QCOMPARE(kept.内容, 规则("a", {"*zoom", "2"}));
        const 规则检查结果 nested = 检查规则内容(规则(".p .b", {"y", "1"}), {}, QStringLiteral("& .b"));
        QVERIFY2(nested.ok(), qPrintable(nested.原因));
        QCOMPARE(nested.内容.选择符, QStringLiteral(".p .b"));
        // The written selector is checked as well: the typed one is fine, and the brace in "& .b
        // {" alone gets the rule refused.
        QVERIFY(!检查规则内容(规则(".p .b", {"y", "1"}), {}, QStringLiteral("& .b {")).ok());
    }

    // The line break comes from the caller and is used throughout, with none after the closing
    // brace. Declarations have no indent and no space after the colon; with no declarations the
    // braces stand on neighbouring lines.
    void layoutOfOneRule()
    {
        QCOMPARE(单条规则文本(u"h1", {{"color", "red"}, {"font-size", "12px"}}, u"\r\n"),
                 QStringLiteral("h1\r\n{\r\ncolor:red;\r\nfont-size:12px;\r\n}"));
        QCOMPARE(单条规则文本(u"p", {}, u"\n"), QStringLiteral("p\n{\n}"));
    }

    // The dialog: rows added, moved and removed; the text follows; 确定 refuses bad input and
    // stays open with everything as typed; blank rows are left out.
    void dialog()
    {
        FakeDialogs dialogs;
        // Counts runs of the checker. The lambda holds it by reference, so it has to outlive the
        // dialog.
        int checks = 0;
        RuleEditDialog d(规则("a", {"color", "red", "margin", "0"}), [&checks](const 规则内容& typed) {
            ++checks;
            return 检查规则内容(typed, {});
        });
        QCOMPARE(d.声明表->rowCount(), 2);
        QCOMPARE(d.规则文本->toPlainText(), QStringLiteral("a\n{\ncolor:red;\nmargin:0;\n}"));
        d.声明表->setCurrentCell(0, 0);
        d.下移();
        QCOMPARE(d.规则文本->toPlainText(), QStringLiteral("a\n{\nmargin:0;\ncolor:red;\n}"));
        QCOMPARE(d.声明表->currentRow(), 1);
        d.上移();
        d.上移();  // already at the top
        QCOMPARE(d.规则文本->toPlainText(), QStringLiteral("a\n{\ncolor:red;\nmargin:0;\n}"));
        d.添加声明();  // below the current row
        QCOMPARE(d.声明表->rowCount(), 3);
        // Row 0 was current, so the new row goes in at 1 and becomes current itself.
        QCOMPARE(d.声明表->currentRow(), 1);
        d.设置声明(1, QStringLiteral("padding"), QStringLiteral("1px"));
        QCOMPARE(d.规则文本->toPlainText(), QStringLiteral("a\n{\ncolor:red;\npadding:1px;\nmargin:0;\n}"));
        d.声明表->setCurrentCell(0, 1);
        d.删除声明();
        d.添加声明();  // a blank row: left out
        d.选择符框->setText(QStringLiteral("a:hover"));
        QCOMPARE(d.填写内容(), 规则("a:hover", {"padding", "1px", "margin", "0"}));
        QCOMPARE(d.规则文本->toPlainText(), QStringLiteral("a:hover\n{\npadding:1px;\nmargin:0;\n}"));

        // The index counts table rows, the blank one included: padding is 0, the blank row 1 and
        // margin 2.
        d.设置声明(2, QStringLiteral("margin"), QStringLiteral("0;"));
        d.确定();
        // A QDialog starts out with the result Rejected, so this shows 确定 did not accept.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("margin")));
        QCOMPARE(d.填写内容(), 规则("a:hover", {"padding", "1px", "margin", "0;"}));
        d.设置声明(2, QStringLiteral("margin"), QStringLiteral("0  1px"));
        d.确定();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // 结果() holds what the checker returned, so the two spaces typed in "0  1px" are folded to
        // one.
        QCOMPARE(d.结果().内容, 规则("a:hover", {"padding", "1px", "margin", "0 1px"}));
        // One run per 确定; the edits and text updates in between ran none.
        QCOMPARE(checks, 2);

        // A selector a browser would drop is refused, naming the place; the dialog stays open.
        RuleEditDialog e(规则("h1", {"color", "red"}), [](const 规则内容& typed) { return 检查规则内容(typed, {}); });
        e.选择符框->setText(QStringLiteral("h1,"));
        e.确定();
        QCOMPARE(e.result(), int(QDialog::Rejected));
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY2(dialogs.messages.last().text.contains(QStringLiteral("选择符在第 3 个字符处不完整")),
                 qPrintable(dialogs.messages.last().text));
        QCOMPARE(e.填写内容().选择符, QStringLiteral("h1,"));
    }
};

QH_TEST_MAIN(TestRuleCheck)
#include "test_rule_check.moc"

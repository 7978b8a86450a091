// Editing rules through the document window, headless: 修改, 删除 and 合并相同 with the exact
// text of the old-text pane before and after (comments, white space and other rules untouched),
// undo back to the bytes as opened and redo, the merges that are safe and those refused, the
// rules whose source cannot be rewritten, text typed by hand in between, the caption's "*" and
// the question about unsaved edits, and the frame's menu and close. The edit dialog is answered
// in place through the window's seam; message boxes through FakeDialogs.
#include "app/mdi_form1.h"
#include "document/form_sin_file.h"
#include "document/rule_edit_dialog.h"
#include "document/rule_list_model.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "platform/program_values.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "widgets/rich_text.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

QStringList 行文本(const QAbstractItemView* list)
{
    QStringList rows;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        rows << list->model()->index(r, 0).data().toString();
    return rows;
}

void 选中(FormSinFile& w, int row)
{
    w.ListView1->setCurrentIndex(w.ListView1->model()->index(row, 0));
}

// "a:1;b:2" as declarations.
QList<声明内容> 声明表(const QString& text)
{
    QList<声明内容> out;
    for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = piece.indexOf(u':');
        out.append({piece.left(colon), piece.mid(colon + 1)});
    }
    return out;
}

// What the old-text pane must show: per sheet its heading, its text, a line break.
QString 面板应有(FormSinFile& w)
{
    QString out;
    for (qsizetype k = 0; k < w.样式表数(); ++k) {
        QString text = w.样式表当前文本(k);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        out += QStringLiteral("网址%1：").arg(k) + w.Combo1->itemText(int(k)) + u'\n' + text + u'\n';
    }
    return out;
}

// The dialog filled with the rule and "确定" pressed; true when it was accepted.
bool 填写并确定(RuleEditDialog& d, const 规则内容& rule)
{
    d.选择符框->setText(rule.选择符);
    d.声明表->setRowCount(0);
    for (const 声明内容& decl : rule.声明) {
        d.添加声明();
        d.设置声明(d.声明表->rowCount() - 1, decl.属性名, decl.属性值);
    }
    d.确定();
    return d.result() == QDialog::Accepted;
}

}  // namespace

class TestRuleEditing : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    int fileNumber = 0;

    QString 写样式(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("sheet%1.css").arg(++fileNumber));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

    std::unique_ptr<FormSinFile> 打开(const QByteArray& bytes)
    {
        auto w = 单文件窗口(写样式(bytes));
        w->show();
        return w;
    }

    // 修改 on the row with the dialog answered as given.
    void 修改(FormSinFile& w, int row, const 规则内容& rule)
    {
        w.设置编辑对话框运行方式([rule](RuleEditDialog& d) { return 填写并确定(d, rule); });
        选中(w, row);
        w.修改选中规则();
    }

    void 删除(FormSinFile& w, int row)
    {
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        选中(w, row);
        w.删除选中规则();
    }

    void 执行(FormSinFile& w, const QString& action, int row, const QString& selector, const QString& decls)
    {
        if (action == u"modify")
            修改(w, row, {selector, 声明表(decls)});
        else if (action == u"delete")
            删除(w, row);
        else {
            选中(w, row);
            w.合并选中规则();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
    }
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        隐藏编号分隔符 = 0;
    }
    void cleanup() { dialogs.reset(); }

    // Each action changes only the bytes of the rules it concerns; undo gives back the text as
    // opened and 保存 then writes the file's own bytes; redo does the action again.
    void actions_data()
    {
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("selector");  // modify: the new rule
        QTest::addColumn<QString>("decls");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("modify, CR LF, comments around")
            << QByteArray("/* head */\r\na { color: red }\r\n/* mid */\r\nb{x:1}\r\n") << "modify" << 0 << "a.x"
            << "color:blue;margin:0 auto !important"
            << "/* head */\r\na.x\r\n{\r\ncolor:blue;\r\nmargin:0 auto !important;\r\n}\r\n/* mid */\r\nb{x:1}\r\n"
            << QStringList{"a.x", "b"};
        QTest::newRow("modify, LF, white space folded as the engine reads it")
            << QByteArray("a{}\nb { y : 2 } /* keep */\n") << "modify" << 1 << "  b  >  i " << "y:  3   4"
            << "a{}\nb > i\n{\ny:3 4;\n} /* keep */\n" << QStringList{"a", "b > i"};
        QTest::newRow("modify, all declarations removed")
            << QByteArray("p{a:1;b:2}") << "modify" << 0 << "p" << "" << "p\r\n{\r\n}" << QStringList{"p"};
        QTest::newRow("modify inside @media") << QByteArray("@media print {\n  .x { a:b }\n}\n") << "modify" << 0
                                              << ".x" << "a:c" << "@media print {\n  .x\n{\na:c;\n}\n}\n"
                                              << QStringList{".x"};
        QTest::newRow("modify a nested rule's declarations: its selector stays as written")
            << QByteArray(".a {\n  & .b { y:2 }\n}\n") << "modify" << 1 << ".a .b" << "y:5"
            << ".a {\n  & .b\n{\ny:5;\n}\n}\n" << QStringList{".a", ".a .b"};
        QTest::newRow("modify a keyframe") << QByteArray("@keyframes s {\n50% { o:1 }\n}\n") << "modify" << 0
                                           << "@keyframes s 50%" << "o:0.5"
                                           << "@keyframes s {\n50%\n{\no:0.5;\n}\n}\n"
                                           << QStringList{"@keyframes s 50%"};
        QTest::newRow("modify @font-face") << QByteArray("@font-face{font-family:a}\n") << "modify" << 0
                                           << "@font-face" << "font-family:b;src:url(b.woff)"
                                           << "@font-face\n{\nfont-family:b;\nsrc:url(b.woff);\n}\n"
                                           << QStringList{"@font-face"};
        QTest::newRow("delete a rule alone on its line, with its indentation")
            << QByteArray("a{}\n  b{ x:1 }  \nc{}\n") << "delete" << 1 << "" << "" << "a{}\nc{}\n"
            << QStringList{"a", "c"};
        QTest::newRow("delete in the middle of a line") << QByteArray("a{} b{} c{}\r\n") << "delete" << 1 << ""
                                                        << "" << "a{} c{}\r\n" << QStringList{"a", "c"};
        QTest::newRow("delete at the end of a line after another rule")
            << QByteArray("a{} b{}\nc{}") << "delete" << 1 << "" << "" << "a{}\nc{}" << QStringList{"a", "c"};
        QTest::newRow("delete the last rule, no final line break")
            << QByteArray("a{}\n/* x */\nb{}") << "delete" << 1 << "" << "" << "a{}\n/* x */\n" << QStringList{"a"};
        QTest::newRow("delete the only rule") << QByteArray("a{}") << "delete" << 0 << "" << "" << ""
                                              << QStringList{};
        QTest::newRow("delete inside @media") << QByteArray("@media print {\n  .x { a:b }\n  .y{}\n}\n") << "delete"
                                              << 0 << "" << "" << "@media print {\n  .y{}\n}\n" << QStringList{".y"};
        QTest::newRow("merge: every declaration stays, also one a later member sets again")
            << QByteArray(".a{color:red}\n/* c */\n.b{margin:0}\n.a{padding:0;color:blue}\n") << "merge" << 0 << "" << ""
            << ".a\n{\ncolor:red;\npadding:0;\ncolor:blue;\n}\n/* c */\n.b{margin:0}\n" << QStringList{".a", ".b"};
        QTest::newRow("merge: !important stays, and a rule's own fallback")
            << QByteArray(".a{color:red !important;background:#fff;background:rgba(0,0,0,.5)}\n.a{color:blue}\n")
            << "merge" << 1 << "" << ""
            << ".a\n{\ncolor:red !important;\nbackground:#fff;\nbackground:rgba(0,0,0,.5);\ncolor:blue;\n}\n"
            << QStringList{".a"};
        QTest::newRow("merge: another family in between")
            << QByteArray(".a{color:red}\n.b{margin:0;font-size:2px}\n.a{padding:0}\n") << "merge" << 2 << "" << ""
            << ".a\n{\ncolor:red;\npadding:0;\n}\n.b{margin:0;font-size:2px}\n" << QStringList{".a", ".b"};
        QTest::newRow("merge: other importance in between")
            << QByteArray(".a{x:1}\n.b{color:blue !important}\n.a{color:green}\n") << "merge" << 0 << "" << ""
            << ".a\n{\nx:1;\ncolor:green;\n}\n.b{color:blue !important}\n" << QStringList{".a", ".b"};
        QTest::newRow("merge across two blocks of the same @media")
            << QByteArray("@media (x){.a{color:red}}\n.b{margin:1px}\n@media (x){.a{padding:2px}}\n") << "merge" << 0 << ""
            << "" << "@media (x){.a\n{\ncolor:red;\npadding:2px;\n}}\n.b{margin:1px}\n@media (x){}\n"
            << QStringList{".a", ".b"};
        QTest::newRow("merge: type selectors apart from letter case")
            << QByteArray("H1{a:1}\np{}\nh1{b:2}\n") << "merge" << 2 << "" << "" << "H1\n{\na:1;\nb:2;\n}\np{}\n"
            << QStringList{"H1", "p"};
        QTest::newRow("merge three, keeping the other rules' lines")
            << QByteArray("x{}\n.a{a:1}\n  .a{b:1}\ny{}\n.a{c:1}\n") << "merge" << 4 << "" << ""
            << "x{}\n.a\n{\na:1;\nb:1;\nc:1;\n}\ny{}\n" << QStringList{"x", ".a", "y"};
    }
    void actions()
    {
        QFETCH(QByteArray, css);
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QString, selector);
        QFETCH(QString, decls);
        QFETCH(QString, after);
        QFETCH(QStringList, rows);
        auto w = 打开(css);
        const QString before = w->样式表当前文本(0);
        QCOMPARE(before, QString::fromUtf8(css));
        QSignalSpy edited(w.get(), &FormSinFile::rulesEdited);
        QSignalSpy reset(w->ListView1->model(), &QAbstractItemModel::modelReset);
        const QString title = w->windowTitle();

        执行(*w, action, row, selector, decls);
        QCOMPARE(dialogs->messages.size(), action == u"delete" ? 1 : 0);  // only the delete asks
        QCOMPARE(w->样式表当前文本(0), after);
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        QCOMPARE(行文本(w->ListView1), rows);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：%1").arg(rows.size()));
        QCOMPARE(w->规则数组().size(), rows.size() + 1);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(reset.size(), 0);  // rows removed or changed, the list not rebuilt
        QCOMPARE(w->windowTitle(), title + u'*');
        // The regenerated text follows the table.
        w->SSTab1->setCurrentIndex(2);
        for (const QString& r : rows)
            QVERIFY2(w->RtbNew->toPlainText().contains(r + u'\n'), qPrintable(r));

        // Undo: the text as opened, the rows as they were; saving writes the file's bytes.
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), before);
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        QCOMPARE(w->规则数组().size(), qsizetype(行文本(w->ListView1).size()) + 1);
        QCOMPARE(w->windowTitle(), title);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(w->文件路径), css);
        // Redo, undo, redo.
        w->重做编辑();
        QCOMPARE(w->样式表当前文本(0), after);
        QCOMPARE(行文本(w->ListView1), rows);
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), before);
        w->重做编辑();
        QCOMPARE(w->样式表当前文本(0), after);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(w->文件路径), after.toUtf8());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(edited.size(), 5);
        QCOMPARE(reset.size(), 0);
    }

    // Bytes no character of the file's encoding stands for (a Latin-1 "é" in a file read as
    // GB18030) stay exactly as they were wherever the text around them is not rewritten: an
    // edit elsewhere, its undo and its redo save the file's own bytes there. An edit that would
    // write them anew is refused, and opening the file says what it holds.
    void bytesNoCharacterStandsFor_data()
    {
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("decls");
        QTest::addColumn<QString>("refused");  // a part of the message; empty: done
        QTest::addColumn<QByteArray>("after");

        const QByteArray latin("a{content:\"caf\xE9\"}\nb{x:1}\nc{y:2}\n");
        QTest::newRow("another rule deleted") << latin << "delete" << 1 << "" << "" << ""
                                              << QByteArray("a{content:\"caf\xE9\"}\nc{y:2}\n");
        QTest::newRow("another rule modified") << latin << "modify" << 2 << "c" << "y:3" << ""
                                               << QByteArray("a{content:\"caf\xE9\"}\nb{x:1}\nc\n{\ny:3;\n}\n");
        QTest::newRow("the rule with the byte deleted") << latin << "delete" << 0 << "" << "" << ""
                                                        << QByteArray("b{x:1}\nc{y:2}\n");
        QTest::newRow("the rule with the byte modified") << latin << "modify" << 0 << "a" << "content:\"x\""
                                                         << "改写这条规则会改掉这些字节" << QByteArray();
        QTest::newRow("a merge that would write the byte anew")
            << QByteArray("a{content:\"caf\xE9\"}\nb{}\na{x:1}\n") << "merge" << 2 << "" << ""
            << "无法按 GB18030 编码解读" << QByteArray();
        QTest::newRow("UTF-8 with its mark, a byte UTF-8 has no use for")
            << QByteArray("\xEF\xBB\xBF" "a{content:\"\xFF\"}\nb{x:1}\n") << "delete" << 1 << "" << "" << ""
            << QByteArray("\xEF\xBB\xBF" "a{content:\"\xFF\"}\n");
        QTest::newRow("Shift_JIS, a lead byte without its trail byte")
            << QByteArray("@charset \"shift_jis\";\na{content:\"\x81\"}\nb{x:1}\n") << "delete" << 1 << "" << ""
            << "" << QByteArray("@charset \"shift_jis\";\na{content:\"\x81\"}\n");
        QTest::newRow("a lead byte at the very end") << QByteArray("a{}\nb{}\n\x81") << "delete" << 0 << "" << ""
                                                     << "" << QByteArray("b{}\n\x81");
    }
    void bytesNoCharacterStandsFor()
    {
        QFETCH(QByteArray, css);
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QString, selector);
        QFETCH(QString, decls);
        QFETCH(QString, refused);
        QFETCH(QByteArray, after);
        auto w = 打开(css);
        QCoreApplication::processEvents();  // the note comes once the load is over
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY2(dialogs->messages.first().text.startsWith(QStringLiteral("文件中有无法按 %1 编码解读的字节")
                                                               .arg(QString::fromLatin1(w->源编码()))),
                 qPrintable(dialogs->messages.first().text));
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Warning);
        dialogs->messages.clear();
        const auto save = [&] {
            dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
            w->Command7->click();
            return 读文件(w->文件路径);
        };

        执行(*w, action, row, selector, decls);
        if (!refused.isEmpty()) {
            QVERIFY2(dialogs->texts().join(u'|').contains(refused), qPrintable(dialogs->texts().join(u'|')));
            QCOMPARE(dialogs->messages.last().icon, platform::MessageIcon::Warning);
            QVERIFY(!w->可撤销());
            QCOMPARE(save(), css);
            return;
        }
        QVERIFY2(save() == after, qPrintable(dialogs->texts().join(u'|')));
        w->撤销编辑();
        QCOMPARE(save(), css);
        w->重做编辑();
        QCOMPARE(save(), after);
        // 规范化 would rewrite the text around the bytes: it is refused.
        dialogs->messages.clear();
        w->规范化();
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("规范化")));
        QCOMPARE(save(), after);
    }

    // Nothing changes where a merge could change the cascade or a rule's source cannot be
    // rewritten; the message says why, naming the rule in between.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("decls");
        QTest::addColumn<QString>("message");  // a part of it

        QTest::newRow("merge: the same property in between")
            << QByteArray(".a{color:red}\n.b{color:blue}\n.a{color:green}\n") << "merge" << 0 << "" << ""
            << "第 2 条规则“.b”设置了“color”";
        QTest::newRow("merge: a shorthand in between")
            << QByteArray(".a{margin-top:1px}\n.c{}\n.b{margin:0}\n.a{margin-top:2px}\n") << "merge" << 3 << "" << ""
            << "第 3 条规则“.b”设置了“margin”";
        QTest::newRow("merge: font and line-height")
            << QByteArray(".a{}\n.b{font:12px/1 serif}\n.a{line-height:2}\n") << "merge" << 0 << "" << ""
            << "“.b”设置了“font”";
        QTest::newRow("merge: a vendor-prefixed form in between")
            << QByteArray(".a{}\n.b{-webkit-transition:x 1s}\n.a{transition-duration:2s}\n") << "merge" << 0 << ""
            << "" << "-webkit-transition";
        QTest::newRow("merge: a logical property in between")
            << QByteArray(".a{}\n.b{inline-size:2px}\n.a{width:1px}\n") << "merge" << 0 << "" << ""
            << "inline-size";
        QTest::newRow("merge: !important against !important")
            << QByteArray(".a{}\n.b{color:blue !important}\n.a{color:green!important}\n") << "merge" << 0 << ""
            << "" << "“.b”设置了“color”";
        QTest::newRow("merge: all in between") << QByteArray(".a{}\n.b{all:unset}\n.a{color:red}\n") << "merge" << 0
                                               << "" << "" << "“.b”设置了“all”";
        QTest::newRow("merge: a different @media") << QByteArray(".a{x:1}\n@media print{.a{y:2}}\n") << "merge" << 0
                                                   << "" << "" << "@media";
        QTest::newRow("merge: anonymous layers are layers of their own")
            << QByteArray("@layer{.a{x:1}}\n@layer{.a{y:2}}\n") << "merge" << 0 << "" << "" << "@layer";
        QTest::newRow("merge: class names keep their letter case")
            << QByteArray(".Btn{x:1}\n.btn{y:2}\n") << "merge" << 0 << "" << "" << "大小写";
        QTest::newRow("merge: @font-face rules are each a font")
            << QByteArray("@font-face{font-family:a}\n@font-face{font-family:b}\n") << "merge" << 0 << "" << ""
            << "@font-face";
        QTest::newRow("merge: a nested rule") << QByteArray(".p{ .a{x:1} }\n.p .a{y:2}\n") << "merge" << 2 << "" << ""
                                              << "嵌套";
        QTest::newRow("modify: declarations after a nested rule")
            << QByteArray(".a{ x:1; .b{y:2} z:3 }") << "modify" << 2 << ".a" << "z:4" << "接续";
        QTest::newRow("delete: a rule with nested rules") << QByteArray(".a{ x:1; .b{y:2} }") << "delete" << 0 << ""
                                                          << "" << "嵌套着";
        QTest::newRow("modify: a rule with an at-rule inside")
            << QByteArray("@page{ margin:0; @top-left{content:'x'} }") << "modify" << 0 << "@page" << "margin:1px"
            << "嵌套着";
        QTest::newRow("modify: a nested rule's selector") << QByteArray(".a{ .b{y:2} }") << "modify" << 1 << ".c"
                                                          << "y:2" << "只能修改它的声明";
    }
    void refused()
    {
        QFETCH(QByteArray, css);
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QString, selector);
        QFETCH(QString, decls);
        QFETCH(QString, message);
        auto w = 打开(css);
        const QStringList rowsBefore = 行文本(w->ListView1);
        QSignalSpy edited(w.get(), &FormSinFile::rulesEdited);
        执行(*w, action, row, selector, decls);
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
        QCOMPARE(行文本(w->ListView1), rowsBefore);
        QCOMPARE(edited.size(), 0);
        QVERIFY(!w->可撤销());
        QVERIFY2(!dialogs->messages.isEmpty() && dialogs->messages.last().text.contains(message),
                 qPrintable(dialogs->texts().join(u'|')));
        // A refusal says why; it is no failure.
        QCOMPARE(dialogs->messages.last().icon, platform::MessageIcon::Warning);
        QVERIFY(!w->windowTitle().endsWith(u'*'));
    }

    // Bad input is refused in the dialog, which stays open with the input as typed; nothing
    // changes. Cancel changes nothing either, and OK with nothing changed writes nothing.
    void badInputStaysInTheDialog()
    {
        const QByteArray css("a{color:red}\n");
        auto w = 打开(css);
        int runs = 0;
        QString shown;
        w->设置编辑对话框运行方式([&](RuleEditDialog& d) {
            ++runs;
            const bool accepted = 填写并确定(d, {QStringLiteral("a"), 声明表(QStringLiteral("color:(red"))});
            shown = d.规则文本->toPlainText();
            return accepted;
        });
        选中(*w, 0);
        w->修改选中规则();
        QCOMPARE(runs, 1);
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("括号")));
        QCOMPARE(shown, QStringLiteral("a\n{\ncolor:(red;\n}"));  // the text follows the table
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));

        w->设置编辑对话框运行方式([](RuleEditDialog& d) {
            d.设置声明(0, QStringLiteral("color"), QStringLiteral("blue"));
            return false;  // 取消
        });
        w->修改选中规则();
        w->设置编辑对话框运行方式([](RuleEditDialog& d) {
            d.确定();
            return d.result() == QDialog::Accepted;
        });
        w->修改选中规则();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
        QVERIFY(!w->可撤销());
        QCOMPARE(dialogs->messages.size(), 1);
    }

    // The store holds declarations met in stylesheets: an edit's declarations go in when the
    // edited text is saved, under the rule's selector; an edit undone, refused, or never saved
    // leaves nothing there.
    void storeRecordsSavedEditsOnly()
    {
        const auto stored = [](const QString& selector) {
            std::unique_ptr<db::Connection> cnn;
            QString path;
            QString password;
            if (!连接数据库(cnn, path, password))
                return QStringList{QStringLiteral("no store")};
            QStringList found;
            for (const 模板记录& r : 读取模板(*cnn)) {
                if (r.TI == selector)
                    found << r.PR + u':' + r.VA;
            }
            关闭连接(cnn);
            found.sort();
            return found;
        };
        auto w = 打开("q{a:1}\nr{b:2}\n");
        修改(*w, 0, {QStringLiteral(".undone"), 声明表(QStringLiteral("gap:1px"))});
        QVERIFY(w->可撤销());
        QVERIFY(stored(QStringLiteral(".undone")).isEmpty());
        w->撤销编辑();
        修改(*w, 1, {QStringLiteral("h1 >"), 声明表(QStringLiteral("gap:2px"))});  // refused in the dialog
        修改(*w, 1, {QStringLiteral(".saved"), 声明表(QStringLiteral("gap:3px;color:red"))});
        QVERIFY(stored(QStringLiteral(".saved")).isEmpty());
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->保存();
        QCOMPARE(stored(QStringLiteral(".saved")), (QStringList{"color:red", "gap:3px"}));
        QVERIFY(stored(QStringLiteral(".undone")).isEmpty());
        QVERIFY(stored(QStringLiteral("h1 >")).isEmpty());

        // 另存为 is a save too; an edit made and the window closed without saving is not.
        修改(*w, 0, {QStringLiteral(".copy"), 声明表(QStringLiteral("gap:4px"))});
        dialogs->saveFileAnswers.enqueue(dir.filePath(QStringLiteral("copy-of-edit.css")));
        w->另存为();
        QCOMPARE(stored(QStringLiteral(".copy")), QStringList{"gap:4px"});
        修改(*w, 1, {QStringLiteral(".dropped"), 声明表(QStringLiteral("gap:5px"))});
        dialogs->questionAnswers.enqueue(platform::MessageResult::No);
        QVERIFY(w->close());
        QVERIFY(stored(QStringLiteral(".dropped")).isEmpty());
    }

    // Edits one after another, then every one undone: the text as opened, byte for byte.
    void manyEditsUndoneInTurn()
    {
        const QByteArray css("/* 1 */\r\na{x:1}\r\n\r\nb { y:2 }\r\n/* 2 */ c{z:3}\r\nd{}\r\na{margin:0}\r\n");
        auto w = 打开(css);
        修改(*w, 1, {QStringLiteral("b"), 声明表(QStringLiteral("y:20;v:1"))});
        删除(*w, 2);
        修改(*w, 1, {QStringLiteral("b2"), 声明表(QStringLiteral("color:red"))});
        选中(*w, 0);
        w->合并选中规则();
        删除(*w, 1);
        const QString edited = QStringLiteral("/* 1 */\r\na\r\n{\r\nx:1;\r\nmargin:0;\r\n}\r\n\r\n/* 2 */\r\nd{}\r\n");
        QCOMPARE(w->样式表当前文本(0), edited);
        QCOMPARE(行文本(w->ListView1), (QStringList{"a", "d"}));
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        for (int i = 0; i < 5; ++i)
            w->撤销编辑();
        QVERIFY(!w->可撤销());
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        QCOMPARE(行文本(w->ListView1), (QStringList{"a", "b", "c", "d", "a"}));
        for (int i = 0; i < 5; ++i)
            w->重做编辑();
        QCOMPARE(w->样式表当前文本(0), edited);
        QVERIFY(dialogs->texts().filter(QStringLiteral("没有")).isEmpty());
    }

    // Typing by hand is not a rule edit: it stays through edits and undos elsewhere; the rule
    // typed into can no longer be rewritten, and an edit typed into can no longer be undone.
    void typingByHand()
    {
        auto w = 打开("a{x:1}\nb{y:2}\nc{z:3}\n");
        QTextCursor cursor(w->RtbOld->document());
        // Into the heading's line break: the first character of the sheet's text.
        cursor.setPosition(int(w->RtbOld->toPlainText().indexOf(QStringLiteral("c{z"))));
        cursor.insertText(QStringLiteral("/* typed */"));
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\nb{y:2}\n/* typed */c{z:3}\n"));
        QTRY_VERIFY(w->windowTitle().endsWith(u'*'));

        删除(*w, 0);
        修改(*w, 0, {QStringLiteral("b"), 声明表(QStringLiteral("y:3"))});
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("b\n{\ny:3;\n}\n/* typed */c{z:3}\n"));
        w->撤销编辑();
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\nb{y:2}\n/* typed */c{z:3}\n"));
        QVERIFY(w->windowTitle().endsWith(u'*'));

        // Typed into rule b: it can no longer be rewritten.
        cursor.setPosition(int(w->RtbOld->toPlainText().indexOf(QStringLiteral("y:2"))));
        cursor.insertText(QStringLiteral(" "));
        dialogs->messages.clear();
        修改(*w, 1, {QStringLiteral("b"), 声明表(QStringLiteral("y:4"))});
        QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("手工改动")));
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\nb{ y:2}\n/* typed */c{z:3}\n"));

        // Rule a edited, then typed into: that edit can no longer be undone.
        修改(*w, 0, {QStringLiteral("a"), 声明表(QStringLiteral("x:5"))});
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a\n{\nx:5;\n}\nb{ y:2}\n/* typed */c{z:3}\n"));
        cursor.setPosition(int(w->RtbOld->toPlainText().indexOf(QStringLiteral("x:5"))));
        cursor.insertText(QStringLiteral("!"));
        dialogs->messages.clear();
        w->撤销编辑();
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(!w->可撤销());
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a\n{\n!x:5;\n}\nb{ y:2}\n/* typed */c{z:3}\n"));
        // A rule untouched by the typing is still edited as usual.
        dialogs->messages.clear();
        删除(*w, 2);
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a\n{\n!x:5;\n}\nb{ y:2}\n/* typed */\n"));
        QCOMPARE(dialogs->messages.size(), 1);  // the question only
    }

    // Web-page-like documents of several sheets: each sheet is edited in its own text, 另存为
    // writes the edited text; undo returns to it.
    void severalSheets()
    {
        const QString one = 写样式("a{x:1}\n");
        const QString two = 写样式("b{y:2}\nb{z:3}\n");
        auto w = std::make_unique<FormSinFile>();
        w->文件路径 = one + u'|' + two;
        w->处理单个文件 = 2;
        w->多文件 = {one, two};
        w->show();
        QCOMPARE(行文本(w->ListView1), (QStringList{"a", "b", "b"}));
        选中(*w, 2);
        w->合并选中规则();
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\n"));
        QCOMPARE(w->样式表当前文本(1), QStringLiteral("b\n{\ny:2;\nz:3;\n}\n"));
        删除(*w, 0);
        QCOMPARE(w->样式表当前文本(0), QString());
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        修改(*w, 0, {QStringLiteral("b"), 声明表(QStringLiteral("y:3"))});
        w->撤销编辑();
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        QVERIFY(w->windowTitle().endsWith(u'*'));
        const QString out = dir.filePath(QStringLiteral("joined.css"));
        dialogs->saveFileAnswers.enqueue(out);
        w->Command5->click();
        QCOMPARE(读文件(out), QByteArray("b\r\n{\r\ny:2;\r\nz:3;\r\n}\r\n"));
        QVERIFY(!w->windowTitle().endsWith(u'*'));  // saved as a file of its own
        w->撤销编辑();
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(1), QStringLiteral("b{y:2}\nb{z:3}\n"));
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\n"));

        // Closing: "Yes" saves as a file chosen in the dialog; the dialog cancelled keeps the
        // window open.
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        QVERIFY(!w->close());
        const QString kept = dir.filePath(QStringLiteral("kept.css"));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        dialogs->saveFileAnswers.enqueue(kept);
        QVERIFY(w->close());
        QCOMPARE(读文件(kept), QByteArray("a{x:1}\r\nb{y:2}\r\nb{z:3}\r\n"));
    }

    // A minified sheet: every rule on one long line, which the pane shows in pieces. Deleting
    // and modifying one in the middle changes only its bytes, in the text and in the pane, and
    // no paragraph of the pane grows long.
    void oneLongLine()
    {
        QByteArray css;
        for (int i = 0; i < 3000; ++i)
            css += ".r" + QByteArray::number(i) + "{x:" + QByteArray::number(i) + "}";
        auto w = 打开(css);
        const auto 段都不长 = [&] {
            for (QTextBlock b = w->RtbOld->document()->begin(); b.isValid(); b = b.next()) {
                if (b.length() > 2 * rich_text::kPieceLength)
                    return false;
            }
            return w->RtbOld->document()->blockCount() >= css.size() / rich_text::kPieceLength;
        };
        QVERIFY(段都不长());
        删除(*w, 1500);
        QString expected = QString::fromUtf8(css).remove(QStringLiteral(".r1500{x:1500}"));
        QCOMPARE(w->样式表当前文本(0), expected);
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        修改(*w, 2000, {QStringLiteral(".r2001"), 声明表(QStringLiteral("x:0"))});
        expected.replace(QStringLiteral(".r2001{x:2001}"), QStringLiteral(".r2001\r\n{\r\nx:0;\r\n}"));
        QCOMPARE(w->样式表当前文本(0), expected);
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
        QVERIFY(段都不长());
        w->撤销编辑();
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), 面板应有(*w));
    }

    // A sheet big enough to be taken apart on a worker thread is edited like any other once its
    // rules are there.
    void sheetTakenApartInTheBackground()
    {
        QByteArray css("a{x:1}\n");
        for (int i = 0; i < 60000; ++i)
            css += ".r" + QByteArray::number(i) + "{y:2}\n";
        auto w = 打开(css);
        QTRY_COMPARE_WITH_TIMEOUT(w->ListView1->model()->rowCount(), 60001, 30000);
        删除(*w, 0);
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css.mid(7)));
        修改(*w, 1, {QStringLiteral(".r1"), 声明表(QStringLiteral("y:3"))});
        QVERIFY(w->样式表当前文本(0).startsWith(QStringLiteral(".r0{y:2}\n.r1\n{\ny:3;\n}\n.r2{y:2}")));
        w->撤销编辑();
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
        QCOMPARE(行文本(w->ListView1).first(), QStringLiteral("a"));
    }

    // 重新打开 asks before it gives up unsaved edits; on Yes the pane holds the file and the
    // rules are those the load made, and editing goes on from there.
    void reopenAsksAndPutsTheRulesBack()
    {
        const QByteArray css("a{x:1}\nb{y:2}\nc{z:3}\n");
        auto w = 打开(css);
        删除(*w, 0);
        dialogs->questionAnswers.enqueue(platform::MessageResult::No);
        w->重新打开();
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("b{y:2}\nc{z:3}\n"));
        QCOMPARE(行文本(w->ListView1), (QStringList{"b", "c"}));
        QVERIFY(dialogs->texts().last().contains(QStringLiteral("重新打开会放弃这些修改")));

        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->重新打开();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
        QCOMPARE(w->RtbOld->toPlainText(), QString::fromUtf8(css));
        QCOMPARE(行文本(w->ListView1), (QStringList{"a", "b", "c"}));
        QVERIFY(!w->windowTitle().endsWith(u'*'));
        删除(*w, 1);
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\nc{z:3}\n"));
        w->撤销编辑();
        QVERIFY(!w->可撤销());
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(css));
    }

    // Closing with unsaved edits asks; Yes saves, No discards, Cancel keeps the window.
    void unsavedEditsQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes") << int(platform::MessageResult::Yes) << true << true;
        QTest::newRow("No") << int(platform::MessageResult::No) << true << false;
        QTest::newRow("Cancel") << int(platform::MessageResult::Cancel) << false << false;
    }
    void unsavedEditsQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const QByteArray css("a{x:1}\nb{}\n");
        auto w = 打开(css);
        QVERIFY(w->close());  // nothing edited: no question
        QVERIFY(dialogs->messages.isEmpty());
        w->show();
        删除(*w, 1);
        dialogs->messages.clear();
        dialogs->questionAnswers.enqueue(platform::MessageResult(answer));
        QCOMPARE(w->close(), closed);
        // The question names its document.
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("文档“%1”已修改，是否保存？").arg(w->文件名)});
        QCOMPARE(dialogs->messages.first().buttons, platform::MessageButtons::YesNoCancel);
        QCOMPARE(w->isVisible(), !closed);
        QCOMPARE(读文件(w->文件路径), saved ? QByteArray("a{x:1}\n") : css);
    }

    // Typing marks the window unsaved at once; closing compares the texts, so text typed and
    // removed again asks nothing. The line spacing changes only the look of the pane.
    void typingMarksUnsaved()
    {
        auto w = 打开("a{x:1}\n");
        const QString title = w->windowTitle();
        w->Command2->click();  // 调整行间距
        QCOMPARE(w->windowTitle(), title);
        QTextCursor cursor(w->RtbOld->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("b{}"));
        QCOMPARE(w->windowTitle(), title + u'*');
        QVERIFY(w->有未保存修改());
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
        cursor.removeSelectedText();
        QVERIFY(!w->有未保存修改());
        QVERIFY(w->close());
        QVERIFY(dialogs->messages.isEmpty());
    }

    // A box of a document window is open, and its event loop serves a "close all windows"
    // (through the accessibility interface, say): the window stays until the box is answered,
    // and the code that asked goes on in it. Then it closes as usual. The box here runs the
    // event loop as a real modal box does.
    void closingWhileABoxIsOpen_data()
    {
        QTest::addColumn<QString>("box");  // the box during which the windows are closed
        QTest::newRow("the question before a delete") << QStringLiteral("确定要删除规则");
        QTest::newRow("the edit dialog") << QStringLiteral("dialog");
        QTest::newRow("not found") << QStringLiteral("不存在：");
    }
    void closingWhileABoxIsOpen()
    {
        QFETCH(QString, box);
        // FakeDialogs answers, except that the chosen box runs the event loop while a close of
        // every window is served.
        struct Spinning final : platform::Dialogs {
            FakeDialogs& fake;
            QString prefix;
            std::function<void()> during;
            Spinning(FakeDialogs& f, QString p) : fake(f), prefix(std::move(p)) { platform::setDialogs(this); }
            ~Spinning() override { platform::setDialogs(&fake); }
            void spin()
            {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [&] {
                    during();
                    QTimer::singleShot(20, &loop, &QEventLoop::quit);
                });
                loop.exec();
            }
            platform::MessageResult message(QWidget* owner, const QString& text, const QString& caption,
                                            platform::MessageIcon icon, platform::MessageButtons buttons) override
            {
                if (!prefix.isEmpty() && text.startsWith(prefix)) {
                    prefix.clear();  // once
                    spin();
                }
                return fake.message(owner, text, caption, icon, buttons);
            }
            platform::MessageResult question(QWidget* owner, const QString& text, const QString& caption,
                                             platform::MessageResult defaultButton) override
            {
                if (!prefix.isEmpty() && text.startsWith(prefix)) {
                    prefix.clear();
                    spin();
                }
                return fake.question(owner, text, caption, defaultButton);
            }
            std::optional<QString> input(QWidget* o, const QString& p, const QString& c, const QString& d) override
            {
                return fake.input(o, p, c, d);
            }
            QString openFile(QWidget* o, const QString& f) override { return fake.openFile(o, f); }
            QStringList openFiles(QWidget* o, const QString& f) override { return fake.openFiles(o, f); }
            QString saveFile(QWidget* o, const QString& f, const QString& x) override { return fake.saveFile(o, f, x); }
        };
        MDIForm1 frame;
        frame.show();
        const QString path = 写样式("a{x:1}\nb{y:2}\nc{z:3}\n");
        frame.打开命令行文档({path});
        QPointer<FormSinFile> w = frame.文档窗口().constFirst();
        QTRY_COMPARE(w->规则数组().size(), 4);
        删除(*w, 2);  // an unsaved edit: closing would ask about it
        Spinning dialogs(*this->dialogs, box);
        bool stayed = false;
        dialogs.during = [&] {
            this->dialogs->questionAnswers.enqueue(platform::MessageResult::No);  // to "文档…已修改" if asked
            frame.menu关闭所有子窗口_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            stayed = !w.isNull();
        };
        this->dialogs->messages.clear();
        if (box == u"dialog") {
            w->设置编辑对话框运行方式([&](RuleEditDialog& d) {
                dialogs.spin();
                return !w.isNull() && 填写并确定(d, {QStringLiteral("a2"), 声明表(QStringLiteral("x:2"))});
            });
            选中(*w, 0);
            w->修改选中规则();
        } else if (box == u"不存在：") {
            w->Text3->setText(QStringLiteral("nowhere"));
            w->查找原内容();
        } else {
            this->dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
            选中(*w, 0);
            w->删除选中规则();
        }
        QVERIFY(stayed);
        QVERIFY(!w.isNull());
        // The close was refused before any question about it; the box's action went on.
        QVERIFY(!this->dialogs->texts().join(u'|').contains(QStringLiteral("已修改")));
        if (box == u"dialog")
            QCOMPARE(行文本(w->ListView1), (QStringList{"a2", "b"}));
        else if (box != u"不存在：")
            QCOMPARE(行文本(w->ListView1), QStringList{"b"});
        this->dialogs->questionAnswers.clear();
        this->dialogs->questionAnswers.enqueue(platform::MessageResult::No);
        frame.menu关闭所有子窗口_Click();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(读文件(path), QByteArray("a{x:1}\nb{y:2}\nc{z:3}\n"));
    }

    // Through the frame: the menu's entries act for the window that opened the menu, and the
    // frame stays open when a window's question is answered Cancel.
    void frameMenuAndClose()
    {
        MDIForm1 frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        const QString path = 写样式("a{x:1}\nb{y:2}\n");
        frame.打开命令行文档({path});
        const QList<FormSinFile*> windows = frame.文档窗口();
        QCOMPARE(windows.size(), 1);
        FormSinFile* w = windows.first();
        QTRY_COMPARE(w->规则数组().size(), 3);
        w->SSTab1->setCurrentIndex(1);
        选中(*w, 0);
        const QRect row = w->ListView1->visualRect(w->ListView1->model()->index(0, 0));
        QTest::mousePress(w->ListView1->viewport(), Qt::RightButton, {}, row.center());
        QVERIFY(frame.menuLV1.menu->isVisible());
        QVERIFY(!frame.menuLV1.撤销->isEnabled());
        frame.menuLV1.menu->hide();
        QTest::mouseRelease(w->ListView1->viewport(), Qt::RightButton, {}, row.center());
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        frame.menuLV1.删除->trigger();
        QCOMPARE(行文本(w->ListView1), QStringList{"b"});
        QTest::mousePress(w->ListView1->viewport(), Qt::RightButton, {}, row.center());
        QVERIFY(frame.menuLV1.撤销->isEnabled());
        frame.menuLV1.menu->hide();
        frame.menuLV1.撤销->trigger();
        QCOMPARE(行文本(w->ListView1), (QStringList{"a", "b"}));
        // Ctrl+Z and Ctrl+Y in the window.
        w->ListView1->setFocus();
        QTest::keyClick(w->ListView1, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(行文本(w->ListView1), QStringList{"b"});
        QTest::keyClick(w->ListView1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(行文本(w->ListView1), (QStringList{"a", "b"}));
        QTest::keyClick(w->ListView1, Qt::Key_Y, Qt::ControlModifier);

        dialogs->messages.clear();
        dialogs->questionAnswers.enqueue(platform::MessageResult::Cancel);
        QVERIFY(!frame.close());
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.文档窗口().size(), 1);
        dialogs->questionAnswers.enqueue(platform::MessageResult::No);
        QVERIFY(frame.close());
        QCOMPARE(读文件(path), QByteArray("a{x:1}\nb{y:2}\n"));
    }
};

QH_TEST_MAIN(TestRuleEditing)
#include "test_rule_editing.moc"

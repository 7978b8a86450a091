// The document window, headless: loading in modes 1 and 2, the rule list and the row click,
// temp.css and the preview, the tabs and the regenerated text, the rule-list menu, the layout
// on the window, and the text-tool buttons. Dialogs are answered through FakeDialogs.
#include "document/form_sin_file.h"
#include "web/browser.h"
#include "document/preview_browser.h"
#include "document/url_list_window.h"
#include "platform/data_folder.h"
#include "rules/html_document.h"
#include "platform/program_values.h"
#include "widgets/rich_text.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <memory>

namespace {

void 写文件(const QString& path, const QByteArray& bytes)
{
    QVERIFY(写入文件(path, bytes));
}

// The rows of a list (the rule list's model, or the declaration list's items) as shown.
QStringList 行文本(const QAbstractItemView* list, int column = 0)
{
    QStringList rows;
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, column).data().toString();
    return rows;
}

int 行数(const QAbstractItemView* list)
{
    return list->model()->rowCount();
}

QModelIndex 行(const QAbstractItemView* list, int row)
{
    return list->model()->index(row, 0);
}

QString 临时样式路径() { return platform::dataFilePath(QStringLiteral("temp.css")); }

// Typing at the end of the (only) sheet's text in the old-text pane, as the user does.
void 在文末输入(FormSinFile& w, const QString& text)
{
    QTextCursor c = w.RtbOld->textCursor();
    // The pane ends with the line break the extraction put after the sheet.
    c.setPosition(w.RtbOld->document()->characterCount() - 2);
    w.RtbOld->setTextCursor(c);
    w.RtbOld->textCursor().insertText(text);
}

}  // namespace

class TestFormSinFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

    QString 样式(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        写文件(path, text);
        return path;
    }

    std::unique_ptr<FormSinFile> 打开单个(const QString& path)
    {
        auto w = 单文件窗口(path);
        w->show();
        return w;
    }

    std::unique_ptr<FormSinFile> 打开多个(const QStringList& files)
    {
        auto w = std::make_unique<FormSinFile>();
        w->文件路径 = files.join(u'|');
        w->处理单个文件 = 2;
        w->多文件 = files;
        w->show();
        return w;
    }

    // A click on the row, as the user does it, on tab 1.
    void 点击行(FormSinFile& w, int row)
    {
        w.SSTab1->setCurrentIndex(1);
        const QModelIndex item = 行(w.ListView1, row);
        QVERIFY(item.isValid());
        w.ListView1->scrollTo(item);
        QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {},
                          w.ListView1->visualRect(item).center());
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

    void modeOneFillsTheWindow()
    {
        const QString path = 样式(QStringLiteral("a.css"),
                                  "h1{color:red;font-size:12px}\r\n.x{}\r\nh1{margin:0}\r\n");
        auto w = 打开单个(path);
        QVERIFY(w->已加载());
        QCOMPARE(w->windowTitle(), QStringLiteral("编辑单个CSS文件:a.css"));
        QCOMPARE(w->Text1->text(), path);
        QVERIFY(w->Text1->isReadOnly());
        QVERIFY(w->Command1->isEnabled());
        QVERIFY(w->Command7->isEnabled());
        QCOMPARE(w->SSTab1->currentIndex(), 0);
        QCOMPARE(w->SSTab1->count(), 5);
        QCOMPARE(w->SSTab1->tabText(2), QStringLiteral("现内容"));
        QCOMPARE(w->SSTab1->tabText(3), QStringLiteral("统计"));
        // The page tab waits for a page to be named.
        QCOMPARE(w->SSTab1->tabText(4), QStringLiteral("页面"));
        QVERIFY(!w->SSTab1->isTabVisible(4));

        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：3"));
        QCOMPARE(行文本(w->ListView1),
                 (QStringList{QStringLiteral("h1"), QStringLiteral(".x"), QStringLiteral("h1")}));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(行(w->ListView1, r).data(Qt::UserRole).toInt(), r + 1);
        // The selector, then where the rule stands; one row selected at a time.
        QCOMPARE(w->ListView1->objectName(), QStringLiteral("ListView1"));
        QCOMPARE(w->ListView1->model()->columnCount(), 4);
        QCOMPARE(w->ListView1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("选择符"));
        QCOMPARE(w->ListView1->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(w->Combo1->count(), 1);
        QCOMPARE(w->Combo1->currentIndex(), 0);

        // The old-text pane: the bold heading, then the sheet text, bold as well.
        const QString old = w->RtbOld->toPlainText();
        QVERIFY2(old.startsWith(QStringLiteral("网址0：")), qPrintable(old));
        QVERIFY(old.contains(QStringLiteral("h1{margin:0}")));
        const QTextCursor last = w->RtbOld->document()->find(QStringLiteral("h1{margin:0}"));
        QVERIFY(!last.isNull());
        QVERIFY(last.charFormat().fontWeight() >= QFont::Bold);
        QVERIFY(dialogs->messages.isEmpty());
        // The source's encoding and line breaks are recorded for saving.
        QCOMPARE(w->源换行(), QStringLiteral("\r\n"));
    }

    // Large sheets (their text is prepared while the extraction runs) end up in the old-text
    // pane exactly as small ones: heading, sheet text, heading, sheet text, all bold.
    void largeSheetsInTheOldTextPane()
    {
        QByteArray big1, big2;
        for (int i = 0; i < 3000; ++i) {
            big1 += ".a" + QByteArray::number(i) + "{color:red}\n";
            big2 += "#b" + QByteArray::number(i) + "{margin:0}\r\n";
        }
        const QString p1 = 样式(QStringLiteral("big1.css"), big1);
        const QString p2 = 样式(QStringLiteral("big2.css"), big2);
        auto w = 打开多个({p1, p2});
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：6000"));
        QCOMPARE(w->Combo1->count(), 2);
        const QString expected = QStringLiteral("网址0：") + w->Combo1->itemText(0) + u'\n'
                                 + QString::fromUtf8(big1) + u'\n' + QStringLiteral("网址1：")
                                 + w->Combo1->itemText(1) + u'\n'
                                 + QString::fromUtf8(big2).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 + u'\n';
        QCOMPARE(w->RtbOld->toPlainText(), expected);
        const QTextDocument* doc = w->RtbOld->document();
        for (const QString& line : {QStringLiteral("网址0："), QStringLiteral(".a0{color:red}"),
                                    QStringLiteral("网址1："), QStringLiteral("#b0{margin:0}"),
                                    QStringLiteral("#b2999{margin:0}")}) {
            const QTextCursor at = doc->find(line);
            QVERIFY2(!at.isNull() && at.charFormat().fontWeight() >= QFont::Bold, qPrintable(line));
        }
        QCOMPARE(w->RtbOld->textCursor().position(), 0);
        // Typing goes on in bold, as after the small fill.
        QVERIFY(w->RtbOld->currentCharFormat().fontWeight() >= QFont::Bold);
    }

    // Two rules with the same selector are two rows; each click shows its own rule, and
    // temp.css holds the clicked rule in five lines.
    void rowClickShowsTheRule()
    {
        const QString path = 样式(QStringLiteral("click.css"),
                                  "h1{color:red;font-size:12px}\nh1{background: url(a:b)}\n.e{}\n");
        auto w = 打开单个(path);
        点击行(*w, 0);
        QCOMPARE(w->Label3->text(), QStringLiteral("h1"));
        QCOMPARE(行文本(w->ListView2),
                 (QStringList{QStringLiteral("color"), QStringLiteral("font-size")}));
        QCOMPARE(行文本(w->ListView2, 1), (QStringList{QStringLiteral("red"), QStringLiteral("12px")}));
        const QByteArray five = "h1\r\n{\r\ncolor:red;\r\nfont-size:12px;\r\n}\r\n";
        QCOMPARE(读文件(临时样式路径()), five);
        QCOMPARE(w->Text4->toPlainText(), QStringLiteral("h1\n{\ncolor:red;\nfont-size:12px;\n}\n"));
        QVERIFY(w->WebBrowser1->shownMarkup().contains(QStringLiteral("<h1>CSS效果</h1>")));
        QVERIFY(w->WebBrowser1->shownMarkup().contains(QStringLiteral("预览效果：h1")));

        // The arrow keys move to the next rule and show it as a click does.
        QTest::keyClick(w->ListView1, Qt::Key_Down);
        QCOMPARE(w->ListView1->currentIndex(), 行(w->ListView1, 1));
        QCOMPARE(行文本(w->ListView2), QStringList{QStringLiteral("background")});
        QCOMPARE(读文件(临时样式路径()), QByteArray("h1\r\n{\r\nbackground:url(a:b);\r\n}\r\n"));

        点击行(*w, 1);
        QCOMPARE(行文本(w->ListView2), QStringList{QStringLiteral("background")});
        QCOMPARE(行文本(w->ListView2, 1), QStringList{QStringLiteral("url(a:b)")});
        QCOMPARE(读文件(临时样式路径()), QByteArray("h1\r\n{\r\nbackground:url(a:b);\r\n}\r\n"));

        // A rule without declarations: selector, "{" and "}"; the preview still runs.
        点击行(*w, 2);
        QCOMPARE(w->ListView2->topLevelItemCount(), 0);
        QCOMPARE(读文件(临时样式路径()), QByteArray(".e\r\n{\r\n}\r\n"));
        QVERIFY(w->WebBrowser1->shownMarkup().contains(QStringLiteral("<p class=\"e\">CSS效果</p>")));
        QVERIFY(!w->WebBrowser1->shownMarkup().contains(QStringLiteral("<h1>CSS效果</h1>")));

        // No selected row: everything emptied, nothing written.
        w->ListView1->clearSelection();
        写文件(临时样式路径(), "kept");
        w->显示选中规则();
        QCOMPARE(w->Label3->text(), QString());
        QCOMPARE(w->Text4->toPlainText(), QString());
        QCOMPARE(w->ListView2->topLevelItemCount(), 0);
        QCOMPARE(读文件(临时样式路径()), QByteArray("kept"));
        QVERIFY(dialogs->messages.isEmpty());
    }

    void twoWindowsClickInTurn()
    {
        auto first = 打开单个(样式(QStringLiteral("one.css"), "a{color:blue}"));
        auto second = 打开单个(样式(QStringLiteral("two.css"), "b{color:green}"));
        点击行(*first, 0);
        点击行(*second, 0);
        QCOMPARE(读文件(临时样式路径()), QByteArray("b\r\n{\r\ncolor:green;\r\n}\r\n"));
        QCOMPARE(first->Label3->text(), QStringLiteral("a"));
    }

    // temp.css cannot be written: one clear message, no preview; the rest of the click happens.
    void tempCssCannotBeWritten()
    {
        auto w = 打开单个(样式(QStringLiteral("blocked.css"), "p{margin:0}"));
        QFile::remove(临时样式路径());
        QVERIFY(QDir().mkpath(临时样式路径() + QStringLiteral("/inside")));
        const QString before = w->WebBrowser1->shownMarkup();
        点击行(*w, 0);
        QDir(临时样式路径()).removeRecursively();
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("temp.css")));
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Critical);
        QCOMPARE(w->Label3->text(), QStringLiteral("p"));
        QCOMPARE(行文本(w->ListView2), QStringList{QStringLiteral("margin")});
        QCOMPARE(w->Text4->toPlainText(), QStringLiteral("p\n{\nmargin:0;\n}\n"));
        QCOMPARE(w->WebBrowser1->shownMarkup(), before);
    }

    void emptyStylesheet()
    {
        auto w = 打开单个(样式(QStringLiteral("empty.css"), ""));
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：0"));
        QCOMPARE(行数(w->ListView1), 0);
        QCOMPARE(w->规则数组().size(), 1);
    }

    void modeTwo_data()
    {
        QTest::addColumn<QStringList>("names");  // "" stands for an empty entry
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("sheets");
        QTest::newRow("one file") << QStringList{QStringLiteral("m1.css")}
                                  << QStringLiteral("[1个本地文件]") << QStringList{QStringLiteral("m1")} << 1;
        QTest::newRow("in the order given")
            << QStringList{QStringLiteral("m2.css"), QString(), QStringLiteral("m1.css")}
            << QStringLiteral("[3个本地文件]") << QStringList{QStringLiteral("m2"), QStringLiteral("m1")} << 2;
        QTest::newRow("all entries empty") << QStringList{QString(), QString()}
                                           << QStringLiteral("[2个本地文件]") << QStringList{} << 0;
    }
    void modeTwo()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text1);
        QFETCH(QStringList, rows);
        QFETCH(int, sheets);
        样式(QStringLiteral("m1.css"), "m1{a:b}");
        样式(QStringLiteral("m2.css"), "m2{c:d}");
        QStringList files;
        for (const QString& n : names)
            files << (n.isEmpty() ? QString() : dir.filePath(n));
        auto w = 打开多个(files);
        QCOMPARE(w->windowTitle(), QStringLiteral("编辑多个CSS文件"));
        QCOMPARE(w->Text1->text(), text1);
        QVERIFY(!w->Command1->isEnabled());
        QVERIFY(!w->Command7->isEnabled());
        QCOMPARE(行文本(w->ListView1), rows);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：") + QString::number(rows.size()));
        QCOMPARE(w->Combo1->count(), sheets);
        QCOMPARE(w->Combo1->currentIndex(), sheets > 0 ? 0 : -1);
        if (sheets == 0)
            QVERIFY(w->RtbOld->toPlainText().isEmpty());
        QCOMPARE(w->Web1->document()->styleSheets().length(), 0);  // back on an empty page
    }

    void reopen()
    {
        const QByteArray raw = "/* 原文 */\nh1 { color : red }\n";
        const QString path = 样式(QStringLiteral("reopen.css"), raw);
        auto w = 打开单个(path);
        w->Command1->click();
        QCOMPARE(w->RtbOld->toPlainText(), QString::fromUtf8(raw));
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：1"));  // the list keeps the load's rows
        QVERIFY(dialogs->messages.isEmpty());

        QVERIFY(QFile::remove(path));
        w->Command1->click();
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("是网址或者文件不存在！")});
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Critical);
        QVERIFY(w->RtbOld->toPlainText().isEmpty());
        QCOMPARE(行数(w->ListView1), 1);
        // Nothing was read: 保存 never writes the empty pane there (nor creates the file).
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("没有成功读入")));
        QVERIFY(!QFile::exists(path));
    }

    // Tab 2 is regenerated from the rule list each time it is opened.
    void regeneratedText()
    {
        auto w = 打开单个(样式(QStringLiteral("three.css"), "h1{color:red}\nH1{}\np{margin:0;padding:1px}\n"));
        w->SSTab1->setCurrentIndex(2);
        const QString withBanners = QStringLiteral(
            "/*---------------1-------------*/\nh1\n{\ncolor:red;\n}\n"
            "/*---------------2-------------*/\nH1\n{\n}\n"
            "/*---------------3-------------*/\np\n{\nmargin:0;\npadding:1px;\n}\n");
        QCOMPARE(w->RtbNew->toPlainText(), withBanners);
        QCOMPARE(w->RtbNew->textCursor().position(), 1);
        QVERIFY(w->RtbNew->isEnabled());
        // The first banner is gray and regular; from the first selector on gray and bold.
        const QTextDocument* doc = w->RtbNew->document();
        const QTextCharFormat banner = doc->firstBlock().begin().fragment().charFormat();
        QCOMPARE(banner.foreground().color(), QColor(128, 128, 128));
        QVERIFY(banner.fontWeight() < QFont::Bold);
        QCOMPARE(banner.fontPointSize(), 11.0);
        const QTextCharFormat selector = doc->find(QStringLiteral("h1"), 0, QTextDocument::FindCaseSensitively).charFormat();
        QVERIFY(selector.fontWeight() >= QFont::Bold);
        const QTextCharFormat laterBanner = doc->find(QStringLiteral("---2---")).charFormat();
        QVERIFY(laterBanner.fontWeight() >= QFont::Bold);
        QCOMPARE(laterBanner.foreground().color(), QColor(128, 128, 128));

        // Edits are lost when the tab is opened again; an option change waits for that too.
        w->RtbNew->setPlainText(QStringLiteral("edited"));
        隐藏编号分隔符 = 1;
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral("edited"));
        w->SSTab1->setCurrentIndex(0);
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral("edited"));
        w->SSTab1->setCurrentIndex(2);
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral(
                                               "h1\n{\ncolor:red;\n}\nH1\n{\n}\np\n{\nmargin:0;\npadding:1px;\n}\n"));
        const QTextCharFormat first = w->RtbNew->document()->firstBlock().begin().fragment().charFormat();
        QVERIFY(first.fontWeight() >= QFont::Bold);
        QCOMPARE(first.foreground().color(), QColor(128, 128, 128));
    }

    // A long list: the next regeneration is prepared in advance; it must give the same text
    // and formats, and follow an option changed in between.
    void regeneratedTextOfALongList()
    {
        QByteArray css;
        QString withBanners, without;
        for (int i = 1; i <= 1500; ++i) {
            css += "r" + QByteArray::number(i) + "{a:" + QByteArray::number(i) + "}\n";
            const QString block = QStringLiteral("r%1\n{\na:%1;\n}\n").arg(i);
            withBanners += QStringLiteral("/*---------------%1-------------*/\n").arg(i) + block;
            without += block;
        }
        auto w = 打开单个(样式(QStringLiteral("long.css"), css));
        QCOMPARE(行数(w->ListView1), 1500);
        for (int round = 0; round < 2; ++round) {
            w->SSTab1->setCurrentIndex(2);
            QTRY_VERIFY(w->RtbNew->isEnabled());  // built on a worker thread
            QCOMPARE(w->RtbNew->toPlainText(), withBanners);
            QCOMPARE(w->RtbNew->textCursor().position(), 1);
            const QTextDocument* doc = w->RtbNew->document();
            const QTextCharFormat banner = doc->firstBlock().begin().fragment().charFormat();
            QVERIFY(banner.fontWeight() < QFont::Bold);
            QCOMPARE(banner.foreground().color(), QColor(128, 128, 128));
            QCOMPARE(banner.fontPointSize(), 11.0);
            const QTextCharFormat later = doc->find(QStringLiteral("a:1499;")).charFormat();
            QVERIFY(later.fontWeight() >= QFont::Bold);
            QCOMPARE(later.fontPointSize(), 11.0);
            w->RtbNew->setPlainText(QStringLiteral("edited"));
            w->SSTab1->setCurrentIndex(1);
        }
        隐藏编号分隔符 = 1;
        w->SSTab1->setCurrentIndex(2);
        QTRY_VERIFY(w->RtbNew->isEnabled());
        QCOMPARE(w->RtbNew->toPlainText(), without);
        w->SSTab1->setCurrentIndex(0);
        w->SSTab1->setCurrentIndex(2);
        QTRY_VERIFY(w->RtbNew->isEnabled());
        QCOMPARE(w->RtbNew->toPlainText(), without);
    }

    void regeneratedTextOfAnEmptyList()
    {
        auto w = 打开单个(样式(QStringLiteral("none.css"), "/* nothing */"));
        w->SSTab1->setCurrentIndex(2);
        QVERIFY(w->RtbNew->toPlainText().isEmpty());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<int>("selectRow");  // -1: nothing selected
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("modifyAndDelete");
        QTest::addColumn<bool>("merge");
        QTest::newRow("empty list") << QByteArray("") << -1 << int(Qt::RightButton) << true << false << false;
        QTest::newRow("nothing selected") << QByteArray("a{}") << -1 << int(Qt::RightButton) << true << false << false;
        QTest::newRow("one row") << QByteArray("a{}") << 0 << int(Qt::RightButton) << true << true << false;
        QTest::newRow("H1 and h1") << QByteArray("H1{}p{}h1{}") << 2 << int(Qt::RightButton) << true << true << true;
        QTest::newRow("distinct rows") << QByteArray("H1{}p{}h2{}") << 0 << int(Qt::RightButton) << true << true << false;
        QTest::newRow("left press") << QByteArray("a{}a{}") << 0 << int(Qt::LeftButton) << false << false << false;
        QTest::newRow("middle press") << QByteArray("a{}a{}") << 0 << int(Qt::MiddleButton) << false << false << false;
    }
    void contextMenu()
    {
        QFETCH(QByteArray, css);
        QFETCH(int, selectRow);
        QFETCH(int, button);
        QFETCH(bool, popup);
        QFETCH(bool, modifyAndDelete);
        QFETCH(bool, merge);
        QMenu menu(QStringLiteral("LV1"));
        规则列表菜单 m{&menu, menu.addAction(QStringLiteral("修改")), menu.addAction(QStringLiteral("合并相同")),
                       menu.addAction(QStringLiteral("删除"))};
        // Left and middle presses must leave the states as they were: start from "disabled".
        for (QAction* a : menu.actions())
            a->setEnabled(false);
        auto w = std::make_unique<FormSinFile>();
        w->menuLV1 = m;
        w->文件路径 = 样式(QStringLiteral("menu.css"), css);
        w->文件名 = QStringLiteral("menu.css");
        w->处理单个文件 = 1;
        w->show();
        w->SSTab1->setCurrentIndex(1);
        if (selectRow >= 0)
            w->ListView1->selectionModel()->select(行(w->ListView1, selectRow),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndexList selectedBefore = w->ListView1->selectionModel()->selectedRows();
        const QStringList rowsBefore = 行文本(w->ListView1);

        QTest::mousePress(w->ListView1->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));
        QCOMPARE(menu.isVisible(), popup);
        QCOMPARE(m.修改->isEnabled(), modifyAndDelete);
        QCOMPARE(m.删除->isEnabled(), modifyAndDelete);
        QCOMPARE(m.合并相同->isEnabled(), merge);
        if (button == Qt::RightButton)  // the press never changes the row the menu acts on
            QCOMPARE(w->ListView1->selectionModel()->selectedRows(), selectedBefore);
        menu.hide();
        QTest::mouseRelease(w->ListView1->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));

        // 删除 answered "No" changes nothing (the actions themselves: test_rule_editing).
        m.删除->trigger();
        QCOMPARE(行文本(w->ListView1), rowsBefore);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：") + QString::number(rowsBefore.size()));
    }

    void duplicateCheck()
    {
        auto w = 打开单个(样式(QStringLiteral("dup.css"), "H1{}p{}h1{}.\xC3\x84{}.\xC3\xA4{}.\xE4\xB8\xAD{}"));
        QVERIFY(w->判断LV1有相同项(QStringLiteral("h1")));
        QVERIFY(w->判断LV1有相同项(QStringLiteral("H1")));
        QVERIFY(!w->判断LV1有相同项(QStringLiteral("p")));
        QVERIFY(!w->判断LV1有相同项(QStringLiteral("div")));
        // Letters beyond ASCII: .Ä and .ä are the same apart from letter case, .中 stands alone.
        QVERIFY(w->判断LV1有相同项(QStringLiteral(".ä")));
        QVERIFY(!w->判断LV1有相同项(QStringLiteral(".中")));
    }

    // The window applies the layout tables in pixels at its logical DPI.
    void layoutFollowsTheWindow()
    {
        auto w = 打开单个(样式(QStringLiteral("layout.css"), "a{}"));
        w->setWindowState(Qt::WindowNoState);
        w->resize(1000, 700);
        QTest::qWait(0);
        const 缇矩形 tab = w->布局()[控件::SSTab1];
        QCOMPARE(tab.left, 0);
        QCOMPARE(tab.width, w->像素转缇X(w->frameGeometry().width()) - 100);
        QCOMPARE(tab.height, w->像素转缇Y(w->frameGeometry().height()) - 735 - w->标题栏高度() - 100);
        QVERIFY(w->标题栏高度() > 0);
        const 缇矩形 old = w->布局()[控件::RtbOld];
        QCOMPARE(old.width, tab.width - 90 - 100);
        QCOMPARE(w->RtbOld->geometry(), QRect(w->缇转像素X(old.left), w->缇转像素Y(old.top),
                                              w->缇转像素X(old.width), w->缇转像素Y(old.height)));
        QVERIFY(w->RtbOld->isVisibleTo(w.get()));
        QVERIFY(!w->ListView1->isVisibleTo(w.get()));

        // Switching to tab 1 lays it out; the preview sits 10 twips right of the rule text.
        w->SSTab1->setCurrentIndex(1);
        QVERIFY(w->ListView1->isVisibleTo(w.get()));
        QVERIFY(!w->RtbOld->isVisibleTo(w.get()));
        const 缇矩形 t4 = w->布局()[控件::Text4];
        const 缇矩形 wb = w->布局()[控件::WebBrowser1];
        QCOMPARE(wb.left, t4.left + t4.width + 10);
        QCOMPARE(w->WebBrowser1->width(), w->缇转像素X(t4.width));

        // Minimised: nothing moves.
        const 布局表 before = w->布局();
        w->setWindowState(Qt::WindowMinimized);
        w->resize(300, 200);
        QVERIFY(w->布局() == before);
        // Restored: the full layout runs again.
        w->setWindowState(Qt::WindowNoState);
        w->resize(900, 650);
        QCOMPARE(w->布局()[控件::SSTab1].width, w->像素转缇X(w->frameGeometry().width()) - 100);

        // Too narrow for the declaration list: it keeps its size, the rest is laid out.
        const 缇矩形 lv2 = w->布局()[控件::ListView2];
        w->resize(200, 650);
        QCOMPARE(w->布局()[控件::ListView2], lv2);
        QCOMPARE(w->布局()[控件::SSTab1].width, w->像素转缇X(w->frameGeometry().width()) - 100);
    }

    void findSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QList<int>>("starts");  // selection start of each match (pane positions)
        QTest::newRow("letter case and line breaks")
            << QStringLiteral("color COLOR\r\ncolor") << QStringLiteral("color") << QList<int>{6, 12};
        QTest::newRow("first character is skipped") << QStringLiteral("ab ab") << QStringLiteral("ab")
                                                    << QList<int>{3};
        QTest::newRow("one character steps") << QStringLiteral("a;b;\r\nc;") << QStringLiteral(";")
                                             << QList<int>{1, 3, 6};
        // The match at 3 overlaps the one at 2 and is stepped over.
        QTest::newRow("no overlap") << QStringLiteral("xaaab aa") << QStringLiteral("aa") << QList<int>{2, 6};
        QTest::newRow("not there") << QStringLiteral("abc") << QStringLiteral("z") << QList<int>{};
    }
    void findSteps()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QList<int>, starts);
        auto w = 打开单个(样式(QStringLiteral("find.css"), "a{}"));
        for (int pass = 0; pass < 2; ++pass) {  // the same on both panes
            QPlainTextEdit* pane = pass == 0 ? w->RtbOld : w->RtbNew;
            QLineEdit* box = pass == 0 ? w->Text3 : w->Text2;
            QPushButton* button = pass == 0 ? w->Command6 : w->Command9;
            dialogs->messages.clear();
            rich_text::设置面板文本(pane, text);
            QTextCursor c = pane->textCursor();
            c.setPosition(0);
            pane->setTextCursor(c);
            box->setText(what);
            for (int start : starts) {
                button->click();
                QCOMPARE(pane->textCursor().selectionStart(), start);
                QCOMPARE(pane->textCursor().selectedText().toLower(), what.toLower());
            }
            QVERIFY(dialogs->messages.isEmpty());
            const int end = pane->textCursor().selectionStart();
            button->click();
            QCOMPARE(dialogs->texts(),
                     QStringList{QStringLiteral("不存在：") + what + QStringLiteral("\r\n或者已经到了文本尾部。")});
            // Nothing found is no failure: the information icon.
            QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Information);
            QCOMPARE(pane->textCursor().selectionStart(), end);
            QVERIFY(!pane->textCursor().hasSelection());
        }
        // An empty box does nothing.
        dialogs->messages.clear();
        w->Text3->clear();
        w->Command6->click();
        QVERIFY(dialogs->messages.isEmpty());
    }

    // Open, 保存 (Yes): the file keeps every byte; 另存为 to a new name: the same bytes. After an
    // edit only the edit changes: every other byte, line break, BOM and encoding stays.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("typedX");  // "X" in the file's encoding
        const auto u16 = [](const char* encoding, const QString& text, bool bom) {
            QStringEncoder e(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(e.encode(text));
        };
        const QString sheet = QStringLiteral("h1{color:red}\r\n/* 注释 */\r\np { margin: 0 }\r\n");
        QTest::newRow("one line, as the heading fault showed") << QByteArray("h1{color:red}") << QByteArray("X");
        QTest::newRow("UTF-8, LF") << sheet.toUtf8().replace("\r\n", "\n") << QByteArray("X");
        QTest::newRow("UTF-8, CR LF") << sheet.toUtf8() << QByteArray("X");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + sheet.toUtf8() << QByteArray("X");
        QTest::newRow("GB18030 with @charset")
            << QStringEncoder("GB18030").encode(QStringLiteral("@charset \"gb2312\";\r\n") + sheet).operator QByteArray()
            << QByteArray("X");
        QTest::newRow("UTF-16LE with BOM") << u16("UTF-16LE", sheet, true) << u16("UTF-16LE", QStringLiteral("X"), false);
        QTest::newRow("UTF-16BE with BOM") << u16("UTF-16BE", sheet, true) << u16("UTF-16BE", QStringLiteral("X"), false);
        QTest::newRow("windows-1252") << QByteArray("@charset \"iso-8859-1\";\na{content:\"caf\xE9\"}\n") << QByteArray("X");
        QTest::newRow("no-break space") << QByteArray("a{content:\"a\xC2\xA0" "b\"}\n") << QByteArray("X");
        QTest::newRow("tabs and trailing white space") << QByteArray("a {\tcolor: red;   \n\t}  \n\n") << QByteArray("X");
        QTest::newRow("no final line break") << QByteArray("a{b:c}\nd{e:f}") << QByteArray("X");
        QTest::newRow("mixed line breaks") << QByteArray("a{}\r\nb{}\nc{}\rd{}") << QByteArray("X");
        QTest::newRow("line separator in a string") << QByteArray("a{content:\"x\xE2\x80\xA8y\"}\n") << QByteArray("X");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, typedX);
        const QString path = 样式(QStringLiteral("round.css"), bytes);
        auto w = 打开单个(path);
        QVERIFY(w->RtbOld->toPlainText().startsWith(QStringLiteral("网址0：")));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("确认替换保存?")});
        QCOMPARE(读文件(path), bytes);
        const QString copy = dir.filePath(QStringLiteral("round-copy.css"));
        QFile::remove(copy);
        dialogs->saveFileAnswers.enqueue(copy);
        w->Command5->click();
        QCOMPARE(读文件(copy), bytes);

        // An edit: only the typed character is new in the file.
        在文末输入(*w, QStringLiteral("X"));
        QCOMPARE(w->样式表当前文本(0).right(1), QStringLiteral("X"));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(path), bytes + typedX);
        dialogs->saveFileAnswers.enqueue(copy);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);  // the copy is replaced
        w->Command5->click();
        QCOMPARE(读文件(copy), bytes + typedX);
        QCOMPARE(dialogs->messages.size(), 3);  // the three questions, nothing else
        QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("已经存在")));
    }

    // A text the file's single-byte encoding cannot hold: 另存为 writes UTF-8 and says so once;
    // 保存 asks before it changes the file's encoding. The @charset is made to name UTF-8.
    void legacyEncoding()
    {
        const QByteArray bytes("@charset \"iso-8859-1\";\na{content:\"caf\xE9\"}\n");
        const QString path = 样式(QStringLiteral("latin.css"), bytes);
        auto w = 打开单个(path);
        QCOMPARE(w->源编码(), QByteArray("windows-1252"));
        在文末输入(*w, QStringLiteral("/* 中文 */"));
        const QByteArray utf8 = QStringLiteral("@charset \"UTF-8\";\na{content:\"café\"}\n/* 中文 */").toUtf8();

        for (const QString& name : {QStringLiteral("out1.css"), QStringLiteral("out2.css")}) {
            dialogs->saveFileAnswers.enqueue(dir.filePath(name));
            w->Command5->click();
            QCOMPARE(读文件(dir.filePath(name)), utf8);
        }
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("UTF-8")));
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Information);

        // 保存: Yes to the save, No to the encoding change: the file stays as it was.
        dialogs->messages.clear();
        dialogs->questionAnswers << platform::MessageResult::Yes << platform::MessageResult::No;
        w->Command7->click();
        QCOMPARE(dialogs->messages.size(), 2);
        QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("UTF-8")));
        QCOMPARE(读文件(path), bytes);
        // Yes to both: UTF-8, and the pane shows the declaration as the file now has it.
        dialogs->questionAnswers << platform::MessageResult::Yes << platform::MessageResult::Yes;
        w->Command7->click();
        QCOMPARE(读文件(path), utf8);
        QVERIFY(w->样式表当前文本(0).startsWith(QStringLiteral("@charset \"UTF-8\";")));
        html::StyleSheet again;
        QString error;
        QVERIFY(html::loadStyleSheetFile(path, &again, &error));
        QCOMPARE(again.cssText, w->样式表当前文本(0));
        // The file is UTF-8 now: saving again needs no question about it.
        dialogs->messages.clear();
        dialogs->questionAnswers << platform::MessageResult::Yes;
        w->Command7->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(读文件(path), utf8);
    }

    // Several sheets: 另存为 writes their texts one after another as UTF-8 with CR LF, never
    // the headings. 规范化 normalises each sheet and keeps each heading on a line of its own.
    void severalSheets()
    {
        const QString p1 = 样式(QStringLiteral("one.css"), "a { b : c }\n");
        const QString p2 = 样式(QStringLiteral("two.css"), QStringEncoder("GB18030").encode(QStringLiteral("/* 二 */ d{e:f}")));
        auto w = 打开多个({p1, p2});
        QCOMPARE(w->样式表数(), 2);
        const QString out = dir.filePath(QStringLiteral("joined.css"));
        dialogs->saveFileAnswers.enqueue(out);
        w->Command5->click();
        QCOMPARE(读文件(out), QStringLiteral("a { b : c }\r\n/* 二 */ d{e:f}").toUtf8());
        QCOMPARE(dialogs->saveStartPaths.last(), QFileInfo(p1).absolutePath() + u'/');  // the first file's folder

        w->Command3->click();
        const QStringList lines = w->RtbOld->toPlainText().split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("网址0：") + w->Combo1->itemText(0));
        QVERIFY(lines.contains(QStringLiteral("网址1：") + w->Combo1->itemText(1)));
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{\nb : c}\n\n"));  // the file's LF
        QCOMPARE(w->样式表当前文本(1), QStringLiteral("/* 二 */\r\nd{\r\ne:f}\r\n\r\n"));
        dialogs->saveFileAnswers.enqueue(out);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);  // the earlier copy is replaced
        w->Command5->click();
        QCOMPARE(读文件(out), QStringLiteral("a{\r\nb : c}\r\n\r\n/* 二 */\r\nd{\r\ne:f}\r\n\r\n").toUtf8());
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages.first().defaultButton, platform::MessageResult::No);
    }

    // What is typed into a heading belongs to the heading, never to a file; a deleted heading
    // leaves its sheet's text to the sheet.
    void headingsStayOutOfTheFile()
    {
        const QByteArray bytes("a{b:c}\n");
        const QString path = 样式(QStringLiteral("heading.css"), bytes);
        auto w = 打开单个(path);
        // The pane's lines may share a paragraph: the heading line ends at the first line break.
        const int headingEnd = int(w->RtbOld->toPlainText().indexOf(u'\n'));
        QTextCursor c(w->RtbOld->document());
        c.setPosition(headingEnd);
        w->RtbOld->setTextCursor(c);
        w->RtbOld->textCursor().insertText(QStringLiteral(" 备注"));
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(bytes));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(path), bytes);

        // The heading line deleted, then a rule typed below the sheet.
        c = QTextCursor(w->RtbOld->document());
        c.setPosition(int(w->RtbOld->toPlainText().indexOf(u'\n')) + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        QVERIFY(w->RtbOld->toPlainText().startsWith(QStringLiteral("a{b:c}")));
        在文末输入(*w, QStringLiteral("p{}"));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(path), QByteArray("a{b:c}\np{}"));
    }

    // Replacing a stretch of a sheet's current text changes only that stretch, in the text and
    // in the pane; the heading and every other byte stay.
    void replaceAStretch()
    {
        const QByteArray bytes("a{x:1}\r\nb{y:2}\r\nc{z:3}\r\n");
        const QString path = 样式(QStringLiteral("replace.css"), bytes);
        auto w = 打开单个(path);
        const QString text = w->样式表当前文本(0);
        const qsizetype at = text.indexOf(QStringLiteral("y:2"));
        QVERIFY(w->替换样式表文本(0, at, at + 3, QStringLiteral("y:20;w:4")));
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\r\nb{y:20;w:4}\r\nc{z:3}\r\n"));
        QCOMPARE(w->RtbOld->toPlainText(), QStringLiteral("网址0：") + path + QStringLiteral("\na{x:1}\nb{y:20;w:4}\nc{z:3}\n\n"));
        const QTextCursor heading = w->RtbOld->document()->find(QStringLiteral("网址0："));
        QVERIFY(heading.charFormat().fontWeight() >= QFont::Bold);

        // A whole rule removed with its line break, after an edit typed elsewhere in the pane.
        在文末输入(*w, QStringLiteral("d{}"));
        const QString now = w->样式表当前文本(0);
        const qsizetype c = now.indexOf(QStringLiteral("c{z:3}\r\n"));
        QVERIFY(w->替换样式表文本(0, c, c + 8, QString()));
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("a{x:1}\r\nb{y:20;w:4}\r\nd{}"));
        QVERIFY(!w->替换样式表文本(1, 0, 0, QStringLiteral("x")));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(path), QByteArray("a{x:1}\r\nb{y:20;w:4}\r\nd{}"));
    }

    // A file's imported sheets are sheets of the window, before its own, but other files: the
    // saves write the file's own sheet alone, and say so when an imported sheet was changed.
    void importedSheetsAreOtherFiles()
    {
        const QByteArray imported("p{margin:0}\n");
        const QString b = 样式(QStringLiteral("imported.css"), imported);
        const QByteArray own("@import \"imported.css\";\r\nh1{color:red}\r\n");
        const QString a = 样式(QStringLiteral("importing.css"), own);
        auto w = 打开单个(a);
        QCOMPARE(w->样式表数(), 2);
        QCOMPARE(w->Combo1->itemText(1), a);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：2"));
        QVERIFY(dialogs->messages.isEmpty());
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(a), own);
        在文末输入(*w, QStringLiteral("X"));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(读文件(a), own + "X");
        const QString copy = dir.filePath(QStringLiteral("importing-copy.css"));
        dialogs->saveFileAnswers.enqueue(copy);
        w->Command5->click();
        QCOMPARE(读文件(copy), own + "X");
        QCOMPARE(读文件(b), imported);
        QCOMPARE(dialogs->messages.size(), 2);  // the two questions

        // An imported sheet changed: No keeps every file as it is, Yes writes the file alone.
        QVERIFY(w->替换样式表文本(0, 0, 0, QStringLiteral("/* b */")));
        dialogs->messages.clear();
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);  // to 确认替换保存?
        w->Command7->click();
        QCOMPARE(dialogs->messages.size(), 2);
        QCOMPARE(读文件(a), own + "X");
        QVERIFY2(dialogs->messages.last().text.contains(QStringLiteral("导入的样式表“%1”也有修改").arg(b)),
                 qPrintable(dialogs->messages.last().text));
        dialogs->questionAnswers << platform::MessageResult::Yes << platform::MessageResult::Yes;
        在文末输入(*w, QStringLiteral("Y"));
        w->Command7->click();
        QCOMPARE(读文件(a), own + "XY");
        QCOMPARE(读文件(b), imported);
    }

    // A file that could not be read is never overwritten by 保存 with the empty pane.
    void unreadableFileIsNotSavedBack()
    {
        const QString path = 样式(QStringLiteral("binary.css"), QByteArray("a{}\0\0\0b", 7));
        auto w = 打开单个(path);
        dialogs->messages.clear();
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("另存为")));
        QCOMPARE(读文件(path), QByteArray("a{}\0\0\0b", 7));
    }

    void saveAs()
    {
        auto w = 打开单个(样式(QStringLiteral("saveas.css"), "a{b:c}\n"));
        rich_text::设置面板文本(w->RtbOld, QStringLiteral("x{}\ny{}"));

        dialogs->saveFileAnswers.enqueue(dir.filePath(QStringLiteral("out")));
        w->Command5->click();
        QCOMPARE(dialogs->filtersSeen.last(), QStringLiteral("*.css|*.css|*.txt|*.txt"));
        // The dialog opens in the document's folder with its name filled in.
        QCOMPARE(dialogs->saveStartPaths.last(), w->文件路径);
        QCOMPARE(读文件(dir.filePath(QStringLiteral("out.CSS"))), QByteArray("x{}\ny{}"));  // the file's LF
        QVERIFY(dialogs->messages.isEmpty());

        // Cancelled: nothing written.
        w->Command5->click();
        QVERIFY(dialogs->messages.isEmpty());

        // A target that cannot be replaced (a folder with content) stays and is reported.
        const QString folder = dir.filePath(QStringLiteral("folder.css"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
        dialogs->saveFileAnswers.enqueue(folder);
        w->Command5->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("另存为失败")));
        QVERIFY(QFileInfo(folder + QStringLiteral("/inner")).isDir());

        // 保存 to an address box naming another file than the one read: refused, nothing created.
        const QString blocked = dir.filePath(QStringLiteral("gone/save.css"));
        w->Text1->setText(blocked);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("不是这个窗口读入的文件")));
        QVERIFY(!QFile::exists(blocked));
        // An empty address box: nothing at all.
        const auto shown = dialogs->messages.size();
        w->Text1->clear();
        w->Command7->click();
        QCOMPARE(dialogs->messages.size(), shown);
    }

    // 提取网址 lists into a window of its own, with the count; 现内容 still shows the
    // regenerated text afterwards.
    void urlList()
    {
        auto w = 打开单个(样式(QStringLiteral("tools.css"),
                               "h1 { background: url( a.png ); }\n/* c */ p{x:url('b.png')}\nq{y:url(a.png)}"));
        w->Command4->click();
        UrlListWindow* list = w->网址列表();
        QVERIFY(list != nullptr);
        QVERIFY(list->isVisible());
        QCOMPARE(list->数目()->text(), QStringLiteral("网址数：3"));
        QStringList items;
        for (int i = 0; i < list->列表()->count(); ++i)
            items << list->列表()->item(i)->text();
        QCOMPARE(items, (QStringList{QStringLiteral("a.png"), QStringLiteral("'b.png'"), QStringLiteral("a.png")}));
        list->列表()->item(0)->setSelected(true);
        list->列表()->item(1)->setSelected(true);
        QCOMPARE(list->选中文本(), QStringLiteral("a.png\r\n'b.png'\r\n"));
        list->复制();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a.png\r\n'b.png'\r\n"));
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(w->RtbOld->toPlainText().contains(QStringLiteral("url( a.png )")));  // untouched

        w->SSTab1->setCurrentIndex(2);
        QVERIFY(w->RtbNew->toPlainText().startsWith(QStringLiteral("/*---------------1-------------*/\nh1\n{")));
        QVERIFY(list->isVisible());
        // A second click refills the same window.
        w->Command4->click();
        QCOMPARE(w->网址列表(), list);
        QCOMPARE(list->列表()->count(), 3);
    }

    void normalise()
    {
        auto w = 打开单个(样式(QStringLiteral("norm.css"), "h1 { background: url (a.png); }\n/* c */ p{x:url('b.png')}"));
        w->Command3->click();
        QCOMPARE(w->RtbOld->toPlainText().section(u'\n', 0, 0), QStringLiteral("网址0：") + w->Text1->text());
        QCOMPARE(w->样式表当前文本(0),
                 QStringLiteral("h1{\nbackground: url (a.png);\n}\n\n/* c */\np{\nx:url('b.png')}\n\n"));
        const QString once = w->RtbOld->toPlainText();
        w->Command3->click();
        QCOMPARE(w->RtbOld->toPlainText(), once);
    }

    void displaySettings()
    {
        auto w = 打开单个(样式(QStringLiteral("display.css"), "a{b:c}\nd{e:f}\n"));
        QVERIFY(w->Check1->isChecked());
        QVERIFY(w->Check2->isChecked());
        w->Check1->click();
        QCOMPARE(w->RtbOld->lineWrapMode(), QPlainTextEdit::NoWrap);
        w->Check1->click();
        QVERIFY(w->RtbOld->lineWrapMode() != QPlainTextEdit::NoWrap);
        w->Check2->click();
        QCOMPARE(w->RtbNew->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(w->RtbOld->lineWrapMode() == QPlainTextEdit::NoWrap, false);

        w->Command2->click();
        const QTextBlockFormat f = w->RtbOld->document()->lastBlock().blockFormat();
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::FixedHeight));
        QCOMPARE(w->RtbOld->textCursor().position(), 1);
        const QString text = w->RtbOld->toPlainText();
        w->Command2->click();  // the same spacing again, never added up
        QCOMPARE(w->RtbOld->document()->lastBlock().blockFormat().lineHeight(), f.lineHeight());
        QCOMPARE(w->RtbOld->toPlainText(), text);
    }
};

QH_TEST_MAIN(TestFormSinFile)
#include "test_form_sin_file.moc"

// The document window, headless: loading in modes 1 and 2, the rule list and the row click,
// temp.css and the preview, the tabs and the regenerated text, the rule-list menu, the layout
// on the window, and the text-tool buttons. Dialogs are answered through FakeDialogs.
#include "document/form_sin_file.h"
#include "platform/data_folder.h"
#include "platform/html_engine.h"
#include "platform/program_values.h"
#include "platform/rich_text.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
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

// A file that cannot be opened reads as empty. The comparisons in these tests expect at least one
// byte, so a missing file cannot pass for a correct one.
QByteArray 读文件(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes untouched, without text mode, because encodings and line breaks are part of
// what is tested. The file is closed when the helper returns, so a window can open it right after.
void 写文件(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Collects one column of the top-level rows in their order in the list, so a comparison checks
// count, text and order at once.
QStringList 行文本(const QTreeWidget* list, int column = 0)
{
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        rows << list->topLevelItem(r)->text(column);
    return rows;
}

// One file in the data folder, shared by the windows: a rule clicked in any of them replaces what
// another wrote.
QString 临时样式路径() { return platform::dataFilePath(QStringLiteral("temp.css")); }

}  // namespace

// Drives real windows through their public widgets and checks the result in widgets, files and
// caught messages. The sheets of all tests share one temporary folder, so each test writes the
// file it needs under a name of its own or writes it again.
class TestFormSinFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Replaced before each test, so neither messages nor queued answers carry over to the next
    // one.
    std::unique_ptr<FakeDialogs> dialogs;

    // Writes a sheet into the temporary folder and returns its full path, ready for 打开单个 or 打开多个.
    QString 样式(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        写文件(path, text);
        return path;
    }

    // Opens one sheet in mode 1. The fields have to be filled before show(), after which the tests
    // find the sheet loaded; for "a.css" they hold the full path, "a", "css" and "a.css". The
    // caller owns the window.
    std::unique_ptr<FormSinFile> 打开单个(const QString& path)
    {
        auto w = std::make_unique<FormSinFile>();
        const QFileInfo info(path);
        w->文件路径 = path;
        w->纯文件名 = info.completeBaseName();
        w->文件类型 = info.suffix();
        w->文件名 = info.fileName();
        w->处理单个文件 = 1;
        w->show();
        return w;
    }

    // Opens several sheets in mode 2. The list is passed twice, joined with "|" and as it is;
    // empty entries are kept in both, so the number of entries is not the number of sheets.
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
        // The list has to be on the visible tab before a click can land on a row of it.
        w.SSTab1->setCurrentIndex(1);
        QTreeWidgetItem* item = w.ListView1->topLevelItem(row);
        QVERIFY(item != nullptr);
        // Scrolling comes before the rectangle is taken, because visualItemRect depends on the
        // scroll position and a row out of view would be clicked outside the viewport.
        w.ListView1->scrollToItem(item);
        QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {},
                          w.ListView1->visualItemRect(item).center());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The store is prepared once for the whole class, and its global path is set before the
        // first window exists.
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
    }
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        // A global option that outlives a test: the tests of the regenerated text leave it at 1,
        // and the next one would then miss its banners.
        隐藏编号分隔符 = 0;
    }
    // Runs after the test function has returned, so the windows held in its local variables are
    // already destroyed while the fake was still in place.
    void cleanup() { dialogs.reset(); }

    void modeOneFillsTheWindow()
    {
        // The sheet repeats a selector and has a rule without declarations; both must still count,
        // which gives three rows.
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
        QCOMPARE(w->SSTab1->count(), 3);
        QCOMPARE(w->SSTab1->tabText(2), QStringLiteral("现内容"));

        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：3"));
        QCOMPARE(行文本(w->ListView1),
                 (QStringList{QStringLiteral("h1"), QStringLiteral(".x"), QStringLiteral("h1")}));
        // Each row carries the number of its rule, counted from 1, so that two rows reading "h1"
        // can be told apart.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(w->ListView1->topLevelItem(r)->data(0, Qt::UserRole).toInt(), r + 1);
        QCOMPARE(w->Combo1->count(), 1);
        QCOMPARE(w->Combo1->currentIndex(), 0);

        // The old-text pane: the bold heading, then the sheet text, bold as well.
        const QString old = w->RtbOld->toPlainText();
        QVERIFY2(old.startsWith(QStringLiteral("网址0：")), qPrintable(old));
        QVERIFY(old.contains(QStringLiteral("h1{margin:0}")));
        // find() returns a null cursor when the text is missing, and otherwise a selection whose
        // format is that of its last character.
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
        // The two sheets differ in selectors and in line breaks, so a mix-up of order or a break
        // handled in only one of them shows in the comparison.
        for (int i = 0; i < 3000; ++i) {
            big1 += ".a" + QByteArray::number(i) + "{color:red}\n";
            big2 += "#b" + QByteArray::number(i) + "{margin:0}\r\n";
        }
        const QString p1 = 样式(QStringLiteral("big1.css"), big1);
        const QString p2 = 样式(QStringLiteral("big2.css"), big2);
        auto w = 打开多个({p1, p2});
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：6000"));
        QCOMPARE(w->Combo1->count(), 2);
        // Each sheet is a heading line, its text and one more line break. As both texts already
        // end in a break, a blank line follows each. The pane holds "\r\n" as a single "\n", hence
        // the replacement for the second sheet.
        const QString expected = QStringLiteral("网址0：") + w->Combo1->itemText(0) + u'\n'
                                 + QString::fromUtf8(big1) + u'\n' + QStringLiteral("网址1：")
                                 + w->Combo1->itemText(1) + u'\n'
                                 + QString::fromUtf8(big2).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 + u'\n';
        QCOMPARE(w->RtbOld->toPlainText(), expected);
        const QTextDocument* doc = w->RtbOld->document();
        // Samples from the first heading to the last rule: a fill made in pieces must be bold in
        // each of them.
        for (const QString& line : {QStringLiteral("网址0："), QStringLiteral(".a0{color:red}"),
                                    QStringLiteral("网址1："), QStringLiteral("#b0{margin:0}"),
                                    QStringLiteral("#b2999{margin:0}")}) {
            const QTextCursor at = doc->find(line);
            QVERIFY2(!at.isNull() && at.charFormat().fontWeight() >= QFont::Bold, qPrintable(line));
        }
        // The fill must not leave the cursor, and with it the view, at the end of the long text.
        QCOMPARE(w->RtbOld->textCursor().position(), 0);
        // Typing goes on in bold, as after the small fill.
        QVERIFY(w->RtbOld->currentCharFormat().fontWeight() >= QFont::Bold);
    }

    // Two rules with the same selector are two rows; each click shows its own rule, and
    // temp.css holds the clicked rule in five lines.
    void rowClickShowsTheRule()
    {
        // The value url(a:b) contains a colon, so a declaration may be split at its first colon
        // only: "background" and "url(a:b)".
        const QString path = 样式(QStringLiteral("click.css"),
                                  "h1{color:red;font-size:12px}\nh1{background: url(a:b)}\n.e{}\n");
        auto w = 打开单个(path);
        点击行(*w, 0);
        QCOMPARE(w->Label3->text(), QStringLiteral("h1"));
        QCOMPARE(行文本(w->ListView2),
                 (QStringList{QStringLiteral("color"), QStringLiteral("font-size")}));
        QCOMPARE(行文本(w->ListView2, 1), (QStringList{QStringLiteral("red"), QStringLiteral("12px")}));
        // Selector, "{", two declarations and "}" make five lines. The space-free form and the
        // final ";" are added even where the sheet has none, as after 12px here.
        const QByteArray five = "h1\r\n{\r\ncolor:red;\r\nfont-size:12px;\r\n}\r\n";
        QCOMPARE(读文件(临时样式路径()), five);
        // The same text as in temp.css; the pane reports its line breaks as "\n".
        QCOMPARE(w->Text4->toPlainText(), QStringLiteral("h1\n{\ncolor:red;\nfont-size:12px;\n}\n"));
        QVERIFY(w->WebBrowser1->shownMarkup().contains(QStringLiteral("<h1>CSS效果</h1>")));
        QVERIFY(w->WebBrowser1->shownMarkup().contains(QStringLiteral("预览效果：h1")));

        // The arrow keys move to the next rule and show it as a click does.
        QTest::keyClick(w->ListView1, Qt::Key_Down);
        QCOMPARE(w->ListView1->currentItem(), w->ListView1->topLevelItem(1));
        QCOMPARE(行文本(w->ListView2), QStringList{QStringLiteral("background")});
        QCOMPARE(读文件(临时样式路径()), QByteArray("h1\r\n{\r\nbackground:url(a:b);\r\n}\r\n"));

        // Clicks the row that the arrow key has already made current; the display must be the
        // same.
        点击行(*w, 1);
        QCOMPARE(行文本(w->ListView2), QStringList{QStringLiteral("background")});
        QCOMPARE(行文本(w->ListView2, 1), QStringList{QStringLiteral("url(a:b)")});
        QCOMPARE(读文件(临时样式路径()), QByteArray("h1\r\n{\r\nbackground:url(a:b);\r\n}\r\n"));

        // A rule without declarations: selector, "{" and "}"; the preview still runs.
        点击行(*w, 2);
        QCOMPARE(w->ListView2->topLevelItemCount(), 0);
        QCOMPARE(读文件(临时样式路径()), QByteArray(".e\r\n{\r\n}\r\n"));
        // The sample element follows the selector: an h1 element for "h1", a paragraph with the
        // class "e" for ".e". The old sample must be gone as well.
        QVERIFY(w->WebBrowser1->shownMarkup().contains(QStringLiteral("<p class=\"e\">CSS效果</p>")));
        QVERIFY(!w->WebBrowser1->shownMarkup().contains(QStringLiteral("<h1>CSS效果</h1>")));

        // No selected row: everything emptied, nothing written.
        w->ListView1->clearSelection();
        // The marker is written after the selection is cleared, so the comparison below covers the
        // explicit call alone: any write by it would replace "kept".
        写文件(临时样式路径(), "kept");
        w->显示选中规则();
        QCOMPARE(w->Label3->text(), QString());
        QCOMPARE(w->Text4->toPlainText(), QString());
        QCOMPARE(w->ListView2->topLevelItemCount(), 0);
        QCOMPARE(读文件(临时样式路径()), QByteArray("kept"));
        QVERIFY(dialogs->messages.isEmpty());
    }

    // Both windows write the same temp.css. The last click decides its content, while the first
    // window keeps its own label.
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
        // A folder that itself holds a folder takes the place of temp.css, so the name can neither
        // be opened for writing nor simply be replaced.
        QVERIFY(QDir().mkpath(临时样式路径() + QStringLiteral("/inside")));
        // Taken before the click, because a skipped preview can only be recognised by markup that
        // has not changed.
        const QString before = w->WebBrowser1->shownMarkup();
        点击行(*w, 0);
        // Cleared away before the first comparison: a failing one returns from the test, and the
        // folder would block temp.css for the tests that follow.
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
        QCOMPARE(w->ListView1->topLevelItemCount(), 0);
        // One entry with no rule in the sheet: index 0 belongs to no rule, which agrees with the
        // row numbers starting at 1.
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
        // The middle entry is empty: the address box counts all 3 entries, yet only 2 sheets are
        // loaded, in the order given and not by name.
        QTest::newRow("in the order given")
            << QStringList{QStringLiteral("m2.css"), QString(), QStringLiteral("m1.css")}
            << QStringLiteral("[3个本地文件]") << QStringList{QStringLiteral("m2"), QStringLiteral("m1")} << 2;
        // Nothing can be loaded, but the address box still says 2; the rule count, the sheet box
        // and the old-text pane have to cope with zero sheets.
        QTest::newRow("all entries empty") << QStringList{QString(), QString()}
                                           << QStringLiteral("[2个本地文件]") << QStringList{} << 0;
    }
    void modeTwo()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text1);
        QFETCH(QStringList, rows);
        QFETCH(int, sheets);
        // Both files exist for every data row, so a sheet that was not named would be noticed if
        // it were loaded.
        样式(QStringLiteral("m1.css"), "m1{a:b}");
        样式(QStringLiteral("m2.css"), "m2{c:d}");
        QStringList files;
        // Empty names stay empty; passed through filePath they would become the path of the folder
        // itself.
        for (const QString& n : names)
            files << (n.isEmpty() ? QString() : dir.filePath(n));
        auto w = 打开多个(files);
        QCOMPARE(w->windowTitle(), QStringLiteral("编辑多个CSS文件"));
        QCOMPARE(w->Text1->text(), text1);
        // Reopening and saving act on one file, so both buttons are off in this mode.
        QVERIFY(!w->Command1->isEnabled());
        QVERIFY(!w->Command7->isEnabled());
        QCOMPARE(行文本(w->ListView1), rows);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：") + QString::number(rows.size()));
        QCOMPARE(w->Combo1->count(), sheets);
        // A combo box without entries has the current index -1, not 0.
        QCOMPARE(w->Combo1->currentIndex(), sheets > 0 ? 0 : -1);
        if (sheets == 0)
            QVERIFY(w->RtbOld->toPlainText().isEmpty());
        QCOMPARE(w->Web1->document()->styleSheets().length(), 0);  // back on an empty page
    }

    // Command1 reads the file again into the old-text pane as raw text, without the "网址0：" heading
    // and with comments and spacing kept. It leaves the rule list alone.
    void reopen()
    {
        const QByteArray raw = "/* 原文 */\nh1 { color : red }\n";
        const QString path = 样式(QStringLiteral("reopen.css"), raw);
        auto w = 打开单个(path);
        w->Command1->click();
        QCOMPARE(w->RtbOld->toPlainText(), QString::fromUtf8(raw));
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：1"));  // the list keeps the load's rows
        QVERIFY(dialogs->messages.isEmpty());

        // The file disappears while the window still shows it. The click must then report once and
        // empty the pane, and the row from the first load stays.
        QVERIFY(QFile::remove(path));
        w->Command1->click();
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("是网址或者文件不存在！")});
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Critical);
        QVERIFY(w->RtbOld->toPlainText().isEmpty());
        QCOMPARE(w->ListView1->topLevelItemCount(), 1);
    }

    // Tab 2 is regenerated from the rule list each time it is opened.
    void regeneratedText()
    {
        auto w = 打开单个(样式(QStringLiteral("three.css"), "h1{color:red}\nH1{}\np{margin:0;padding:1px}\n"));
        w->SSTab1->setCurrentIndex(2);
        // The banner number is the row number from 1. A rule without declarations still gets its
        // selector and both braces, and "H1" stays a rule apart from "h1".
        const QString withBanners = QStringLiteral(
            "/*---------------1-------------*/\nh1\n{\ncolor:red;\n}\n"
            "/*---------------2-------------*/\nH1\n{\n}\n"
            "/*---------------3-------------*/\np\n{\nmargin:0;\npadding:1px;\n}\n");
        QCOMPARE(w->RtbNew->toPlainText(), withBanners);
        QCOMPARE(w->RtbNew->textCursor().position(), 1);
        QVERIFY(w->RtbNew->isEnabled());
        // The first banner is gray and regular; from the first selector on gray and bold.
        const QTextDocument* doc = w->RtbNew->document();
        // The first block is the first banner; its first fragment shows the format in force before
        // any selector has been written.
        const QTextCharFormat banner = doc->firstBlock().begin().fragment().charFormat();
        QCOMPARE(banner.foreground().color(), QColor(128, 128, 128));
        QVERIFY(banner.fontWeight() < QFont::Bold);
        QCOMPARE(banner.fontPointSize(), 11.0);
        const QTextCharFormat selector = doc->find(QStringLiteral("h1"), 0, QTextDocument::FindCaseSensitively).charFormat();
        QVERIFY(selector.fontWeight() >= QFont::Bold);
        // Bold is switched on at the first selector and stays on, so the second banner differs
        // from the first.
        const QTextCharFormat laterBanner = doc->find(QStringLiteral("---2---")).charFormat();
        QVERIFY(laterBanner.fontWeight() >= QFont::Bold);
        QCOMPARE(laterBanner.foreground().color(), QColor(128, 128, 128));

        // Edits are lost when the tab is opened again; an option change waits for that too.
        w->RtbNew->setPlainText(QStringLiteral("edited"));
        隐藏编号分隔符 = 1;
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral("edited"));
        // Leaving the tab must not touch the text; only the opening two lines further down
        // regenerates it.
        w->SSTab1->setCurrentIndex(0);
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral("edited"));
        w->SSTab1->setCurrentIndex(2);
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral(
                                               "h1\n{\ncolor:red;\n}\nH1\n{\n}\np\n{\nmargin:0;\npadding:1px;\n}\n"));
        // Without banners the text begins with a selector, so its very first characters are
        // already bold.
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
            // arg() replaces both places of %1, so rule 7 becomes "r7", "{", "a:7;" and "}" on
            // four lines.
            const QString block = QStringLiteral("r%1\n{\na:%1;\n}\n").arg(i);
            withBanners += QStringLiteral("/*---------------%1-------------*/\n").arg(i) + block;
            without += block;
        }
        auto w = 打开单个(样式(QStringLiteral("long.css"), css));
        QCOMPARE(w->ListView1->topLevelItemCount(), 1500);
        // The second round opens the tab after the text was overwritten, and so checks the
        // regeneration that could be prepared in advance.
        for (int round = 0; round < 2; ++round) {
            w->SSTab1->setCurrentIndex(2);
            QCOMPARE(w->RtbNew->toPlainText(), withBanners);
            QCOMPARE(w->RtbNew->textCursor().position(), 1);
            const QTextDocument* doc = w->RtbNew->document();
            const QTextCharFormat banner = doc->firstBlock().begin().fragment().charFormat();
            QVERIFY(banner.fontWeight() < QFont::Bold);
            QCOMPARE(banner.foreground().color(), QColor(128, 128, 128));
            QCOMPARE(banner.fontPointSize(), 11.0);
            // A declaration near the end: the format must hold through the whole text and not only
            // where it was set.
            const QTextCharFormat later = doc->find(QStringLiteral("a:1499;")).charFormat();
            QVERIFY(later.fontWeight() >= QFont::Bold);
            QCOMPARE(later.fontPointSize(), 11.0);
            w->RtbNew->setPlainText(QStringLiteral("edited"));
            w->SSTab1->setCurrentIndex(1);
        }
        // Set after two regenerations with banners. Anything prepared under the old value must be
        // dropped, or the banners would come back.
        隐藏编号分隔符 = 1;
        w->SSTab1->setCurrentIndex(2);
        QCOMPARE(w->RtbNew->toPlainText(), without);
        w->SSTab1->setCurrentIndex(0);
        // Opened once more with the option unchanged, so a text prepared under the new value is
        // checked too.
        w->SSTab1->setCurrentIndex(2);
        QCOMPARE(w->RtbNew->toPlainText(), without);
    }

    void regeneratedTextOfAnEmptyList()
    {
        // The sheet holds only a comment, which is no rule; no banner may appear either.
        auto w = 打开单个(样式(QStringLiteral("none.css"), "/* nothing */"));
        w->SSTab1->setCurrentIndex(2);
        QVERIFY(w->RtbNew->toPlainText().isEmpty());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QByteArray>("css");
        // The row is selected in code before the press, since the menu states depend on the
        // selection.
        QTest::addColumn<int>("selectRow");  // -1: nothing selected
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("modifyAndDelete");
        QTest::addColumn<bool>("merge");
        QTest::newRow("empty list") << QByteArray("") << -1 << int(Qt::RightButton) << true << false << false;
        QTest::newRow("nothing selected") << QByteArray("a{}") << -1 << int(Qt::RightButton) << true << false << false;
        QTest::newRow("one row") << QByteArray("a{}") << 0 << int(Qt::RightButton) << true << true << false;
        // Row 2 reads "h1" and row 0 "H1": letter case is ignored, so merging is offered.
        QTest::newRow("H1 and h1") << QByteArray("H1{}p{}h1{}") << 2 << int(Qt::RightButton) << true << true << true;
        QTest::newRow("distinct rows") << QByteArray("H1{}p{}h2{}") << 0 << int(Qt::RightButton) << true << true << false;
        // A right press here would enable all three entries, as the selected selector occurs
        // twice. That they stay disabled shows that the left press computes no states.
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
        // The entries are added in the order of the braces, so the menu reads 修改, 合并相同, 删除.
        规则列表菜单 m{&menu, menu.addAction(QStringLiteral("修改")), menu.addAction(QStringLiteral("合并相同")),
                       menu.addAction(QStringLiteral("删除"))};
        // Left and middle presses must leave the states as they were: start from "disabled".
        for (QAction* a : menu.actions())
            a->setEnabled(false);
        // Built by hand instead of with 打开单个, because the menu has to be handed over before the
        // window is shown.
        auto w = std::make_unique<FormSinFile>();
        w->menuLV1 = m;
        w->文件路径 = 样式(QStringLiteral("menu.css"), css);
        w->文件名 = QStringLiteral("menu.css");
        w->处理单个文件 = 1;
        w->show();
        w->SSTab1->setCurrentIndex(1);
        if (selectRow >= 0)
            w->ListView1->topLevelItem(selectRow)->setSelected(true);
        const QList<QTreeWidgetItem*> selectedBefore = w->ListView1->selectedItems();
        const QStringList rowsBefore = 行文本(w->ListView1);

        // Only a press, near the top of the list. In the row "H1 and h1" the selected row is the
        // third one, so a press that moved the selection would be seen.
        QTest::mousePress(w->ListView1->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));
        // Read straight after the press: the menu has to open without waiting for a choice,
        // otherwise the test would not get here.
        QCOMPARE(menu.isVisible(), popup);
        QCOMPARE(m.修改->isEnabled(), modifyAndDelete);
        QCOMPARE(m.删除->isEnabled(), modifyAndDelete);
        QCOMPARE(m.合并相同->isEnabled(), merge);
        if (button == Qt::RightButton)  // the press never changes the row the menu acts on
            QCOMPARE(w->ListView1->selectedItems(), selectedBefore);
        menu.hide();
        QTest::mouseRelease(w->ListView1->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));

        // Choosing an entry changes nothing.
        m.删除->trigger();
        m.合并相同->trigger();
        QCOMPARE(行文本(w->ListView1), rowsBefore);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：") + QString::number(rowsBefore.size()));
    }

    // The text asked for is itself in the list, so one match is not enough. "h1" and "H1" each
    // match two rows, "p" matches one and "div" none.
    void duplicateCheck()
    {
        auto w = 打开单个(样式(QStringLiteral("dup.css"), "H1{}p{}h1{}"));
        QVERIFY(w->判断LV1有相同项(QStringLiteral("h1")));
        QVERIFY(w->判断LV1有相同项(QStringLiteral("H1")));
        QVERIFY(!w->判断LV1有相同项(QStringLiteral("p")));
        QVERIFY(!w->判断LV1有相同项(QStringLiteral("div")));
    }

    // The window applies the layout tables in pixels at its logical DPI.
    void layoutFollowsTheWindow()
    {
        auto w = 打开单个(样式(QStringLiteral("layout.css"), "a{}"));
        // The window state is set to normal first, so that the size given next can take effect.
        w->setWindowState(Qt::WindowNoState);
        w->resize(1000, 700);
        QTest::qWait(0);
        const 缇矩形 tab = w->布局()[控件::SSTab1];
        QCOMPARE(tab.left, 0);
        // The width comes from the frame, borders included. A frame 1000 pixels wide at 96 DPI has
        // 15000 twips, which leaves 14900 for the tab control.
        QCOMPARE(tab.width, w->像素转缇X(w->frameGeometry().width()) - 100);
        // 735 twips, the title bar and another 100 come off the frame height: a frame of 700
        // pixels at 96 DPI gives 10500 - 835 = 9665, less the title bar.
        QCOMPARE(tab.height, w->像素转缇Y(w->frameGeometry().height()) - 735 - w->标题栏高度() - 100);
        QVERIFY(w->标题栏高度() > 0);
        const 缇矩形 old = w->布局()[控件::RtbOld];
        // The pane is 190 twips narrower than the tab control: 14710 for a tab width of 14900.
        QCOMPARE(old.width, tab.width - 90 - 100);
        // Left, top, width and height are each converted on their own. Converting the right edge
        // instead could round to a different pixel.
        QCOMPARE(w->RtbOld->geometry(), QRect(w->缇转像素X(old.left), w->缇转像素Y(old.top),
                                              w->缇转像素X(old.width), w->缇转像素Y(old.height)));
        // Visibility relative to the window tells the tabs apart: controls on a tab that is not
        // current count as hidden.
        QVERIFY(w->RtbOld->isVisibleTo(w.get()));
        QVERIFY(!w->ListView1->isVisibleTo(w.get()));

        // Switching to tab 1 lays it out; the preview sits 10 twips right of the rule text.
        w->SSTab1->setCurrentIndex(1);
        QVERIFY(w->ListView1->isVisibleTo(w.get()));
        QVERIFY(!w->RtbOld->isVisibleTo(w.get()));
        const 缇矩形 t4 = w->布局()[控件::Text4];
        const 缇矩形 wb = w->布局()[控件::WebBrowser1];
        QCOMPARE(wb.left, t4.left + t4.width + 10);
        // The preview takes the width of the rule text, so both columns have to be changed
        // together.
        QCOMPARE(w->WebBrowser1->width(), w->缇转像素X(t4.width));

        // Minimised: nothing moves.
        const 布局表 before = w->布局();
        w->setWindowState(Qt::WindowMinimized);
        // The size does change while minimised, so an unchanged table means the layout was skipped
        // and not that there was nothing to do.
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
        // The starts agree with a search that begins one length of the searched text past the
        // cursor or selection start: "ab" from 0 is looked for from 2 and found at 3; ";" found at
        // 1 is looked for from 2 and found at 3.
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
            // The search goes on from the cursor, so each pass has to start from the same place.
            c.setPosition(0);
            pane->setTextCursor(c);
            box->setText(what);
            for (int start : starts) {
                button->click();
                QCOMPARE(pane->textCursor().selectionStart(), start);
                // The selection keeps the letter case of the pane, such as COLOR, so both sides
                // are lowered before comparing.
                QCOMPARE(pane->textCursor().selectedText().toLower(), what.toLower());
            }
            QVERIFY(dialogs->messages.isEmpty());
            // The start of the last match, or 0 when there was none.
            const int end = pane->textCursor().selectionStart();
            button->click();
            QCOMPARE(dialogs->texts(),
                     QStringList{QStringLiteral("不存在：") + what + QStringLiteral("\r\n或者已经到了文本尾部。")});
            QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Critical);
            // After the message the cursor stands where the last match began, with nothing
            // selected: at 12 in the first data row.
            QCOMPARE(pane->textCursor().selectionStart(), end);
            QVERIFY(!pane->textCursor().hasSelection());
        }
        // An empty box does nothing.
        dialogs->messages.clear();
        w->Text3->clear();
        // No message may come either, although an empty text can be found nowhere and everywhere.
        w->Command6->click();
        QVERIFY(dialogs->messages.isEmpty());
    }

    // 保存 writes the old-text pane back in the file's own encoding and line breaks.
    void saveRoundTrip()
    {
        const QByteArray raw = QStringLiteral("/* 中文注释 */\nh1 { color: red }\n").toUtf8();
        // The Chinese comment has other bytes in GB18030 than in UTF-8, so the file can only come
        // back unchanged if its encoding was recognised and kept.
        const QByteArray gb = QStringEncoder("GB18030").encode(QString::fromUtf8(raw));
        const QString path = 样式(QStringLiteral("save.css"), gb);
        auto w = 打开单个(path);
        QCOMPARE(w->源换行(), QStringLiteral("\n"));
        // After loading, the pane also has the "网址0：" heading, which would otherwise be saved into
        // the file.
        w->Command1->click();  // the raw text, without headings
        // The answer has to be queued before the click that asks the question. With "No" the file
        // keeps its bytes although the pane has changed.
        dialogs->questionAnswers.enqueue(platform::MessageResult::No);
        w->RtbOld->appendPlainText(QStringLiteral("p{}"));
        w->Command7->click();
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("确认替换保存?")});
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Question);
        QCOMPARE(读文件(path), gb);

        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        // The text already ended in a line break and appendPlainText starts a new paragraph, hence
        // the second break before p{}. It is written as "\n", as in the source.
        QCOMPARE(读文件(path), gb + QByteArray("\np{}"));
        // Two messages are the two questions: a successful save says nothing more.
        QCOMPARE(dialogs->messages.size(), 2);

        // A write that cannot happen is reported; nothing else breaks.
        const QString blocked = dir.filePath(QStringLiteral("gone/save.css"));
        w->Text1->setText(blocked);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->Command7->click();
        // Two from before, the new question and the failure report make 4.
        QCOMPARE(dialogs->messages.size(), 4);
        QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("保存失败")));
        QVERIFY(!QFile::exists(blocked));

        // An empty address box: nothing at all.
        w->Text1->clear();
        w->Command7->click();
        QCOMPARE(dialogs->messages.size(), 4);
    }

    void saveAs()
    {
        auto w = 打开单个(样式(QStringLiteral("saveas.css"), "a{b:c}\n"));
        // The pane is given a text unlike the file, so the output shows that the pane is what gets
        // written.
        rich_text::设置面板文本(w->RtbOld, QStringLiteral("x{}\ny{}"));

        dialogs->saveFileAnswers.enqueue(dir.filePath(QStringLiteral("out")));
        w->Command5->click();
        QCOMPARE(dialogs->filtersSeen.last(), QStringLiteral("*.css|*.css|*.txt|*.txt"));
        // The name was given without an extension and gets ".CSS". The breaks are "\r\n" here
        // although the source has "\n": saving under another name does not follow the source as 保存
        // does.
        QCOMPARE(读文件(dir.filePath(QStringLiteral("out.CSS"))), QByteArray("x{}\r\ny{}"));
        QVERIFY(dialogs->messages.isEmpty());

        // Cancelled: nothing written.
        w->Command5->click();
        QVERIFY(dialogs->messages.isEmpty());

        // A target that cannot be replaced (a folder with content) stays and is reported.
        const QString folder = dir.filePath(QStringLiteral("folder.css"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
        // The folder holds another folder, so it cannot be removed as an empty one would be. The
        // inner folder is checked afterwards, since losing it would mean that the target was
        // cleared before the failure.
        dialogs->saveFileAnswers.enqueue(folder);
        w->Command5->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("另存为失败")));
        QVERIFY(QFileInfo(folder + QStringLiteral("/inner")).isDir());
    }

    void normaliseAndExtractUrls()
    {
        auto w = 打开单个(样式(QStringLiteral("tools.css"), "a{b:c}"));
        rich_text::设置面板文本(w->RtbOld,
                                QStringLiteral("h1 { background: url (a.png); }\n/* c */ p{x:url('b.png')}"));
        w->Command4->click();
        // One address per line, each with a line break after it. The quotes around b.png are kept,
        // and the space between "url" and the bracket does not hide the first address.
        QCOMPARE(w->RtbNew->toPlainText(), QStringLiteral("a.png\n'b.png'\n"));
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("OK!")});
        QCOMPARE(dialogs->messages.first().icon, platform::MessageIcon::Information);
        QVERIFY(w->RtbOld->toPlainText().contains(QStringLiteral("url (a.png)")));  // untouched

        w->Command3->click();
        // A line break follows each "{" and ";", a blank line each "}", and the comment gets a
        // line of its own. "url (" loses its space. The last declaration has no ";", so its "}"
        // stays on the same line.
        QCOMPARE(rich_text::面板文本(w->RtbOld),
                 QStringLiteral("h1{\r\nbackground: url(a.png);\r\n}\r\n\r\n/* c */\r\np{\r\nx:url('b.png')}\r\n\r\n"));
        // Normalising its own output must change nothing; otherwise blank lines would pile up with
        // each click.
        const QString once = w->RtbOld->toPlainText();
        w->Command3->click();
        QCOMPARE(w->RtbOld->toPlainText(), once);
    }

    void displaySettings()
    {
        auto w = 打开单个(样式(QStringLiteral("display.css"), "a{b:c}\nd{e:f}\n"));
        // Both boxes start checked, so the first click on each one switches wrapping off.
        QVERIFY(w->Check1->isChecked());
        QVERIFY(w->Check2->isChecked());
        w->Check1->click();
        QCOMPARE(w->RtbOld->lineWrapMode(), QPlainTextEdit::NoWrap);
        w->Check1->click();
        QVERIFY(w->RtbOld->lineWrapMode() != QPlainTextEdit::NoWrap);
        w->Check2->click();
        QCOMPARE(w->RtbNew->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Check2 belongs to the new-text pane only; the old-text pane keeps the wrapping it was
        // just given back.
        QCOMPARE(w->RtbOld->lineWrapMode() == QPlainTextEdit::NoWrap, false);

        w->Command2->click();
        // The last block is looked at, because a spacing applied only at the cursor would miss it.
        const QTextBlockFormat f = w->RtbOld->document()->lastBlock().blockFormat();
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::FixedHeight));
        QCOMPARE(w->RtbOld->textCursor().position(), 1);
        const QString text = w->RtbOld->toPlainText();
        w->Command2->click();  // the same spacing again, never added up
        // A fixed line height replaces the former one, so a second click gives the same value and
        // leaves the text as it was.
        QCOMPARE(w->RtbOld->document()->lastBlock().blockFormat().lineHeight(), f.lineHeight());
        QCOMPARE(w->RtbOld->toPlainText(), text);
    }
};

QH_TEST_MAIN(TestFormSinFile)
#include "test_form_sin_file.moc"

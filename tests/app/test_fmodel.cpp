// The template browser: listing, count, emptying, the resize rule and a missing store.
#include "platform/data_folder.h"
#include "app/fmodel.h"
#include "store/database_engine.h"
#include "store/module_database.h"
#include "tests/support/damaged_store.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Gives the raw bytes, so a comparison notices a rewritten or compacted store even when its rows
// are the same.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the rows through a connection of its own, as another window would. It uses the store that
// init() has set up, and a failed QVERIFY here leaves just this helper, not the calling test.
void record(const QList<模板记录>& rows)
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    QVERIFY(连接数据库(cnn, path, password));
    for (const 模板记录& row : rows)
        加入数据库(cnn.get(), row.TI, row.PR, row.VA);
    // The connection must be closed before returning: one left open would count as the store being
    // in use and block a later emptying.
    关闭连接(cnn);
}

// Reads through the grid's model, so the values come in the order shown, after filtering and
// sorting. A grid without a model gives an empty list.
QStringList column(const QTableView* grid, int c)
{
    QStringList values;
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return values;
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, c).data().toString();
    return values;
}

// A grid without a model counts as 0 rows, just like one whose model is empty.
int rows(const QTableView* grid)
{
    return grid->model() ? grid->model()->rowCount() : 0;
}

}  // namespace

// The tests drive a real fModel against a real store file and replace just the message boxes.
// FakeDialogs is made before the browser because the constructor already loads the list and may
// report an error; it collects the messages shown and hands out the answers queued in
// questionAnswers.
class TestFModel : public QObject {
    Q_OBJECT
private:
    // One folder serves all tests of this object and is removed with it; init() renews the store
    // inside it.
    QTemporaryDir folder_;

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no test sees rows
    // recorded by another.
    void init()
    {
        // The path is a global that both record() and the browser go by, so it has to be set
        // before either is used.
        数据库路径 = folder_.path() + QStringLiteral("/qhd.dll");
        QFile::remove(数据库路径);
        // Emptying must not leave a file with this suffix behind, which emptyingTwice checks; a
        // leftover from an earlier test would spoil that.
        QFile::remove(数据库路径 + QStringLiteral("DDD"));
        QVERIFY(准备数据库文件(数据库路径));
    }

    void emptyStore()
    {
        FakeDialogs dialogs;
        fModel browser;
        QCOMPARE(browser.windowTitle(), QStringLiteral("库存CSS模板"));
        QCOMPARE(browser.Command1->text(), QStringLiteral("清空库存"));
        QCOMPARE(rows(browser.DataGrid1), 0);
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:0"));
        QVERIFY(dialogs.messages.isEmpty());
        // The browser keeps its connection after loading the list, until it is closed or a read
        // fails.
        QVERIFY(browser.数据库已连接());
    }

    void afterRecordings()
    {
        FakeDialogs dialogs;
        // Recorded out of order and in mixed case: the list comes back sorted by TI with case
        // ignored, so "b" stands between "A" and "B2". The quotes inside the font value must not
        // stop that row from being stored.
        record({{"b", "color", "red"}, {"A", "margin", "0"}, {"c", "font", "12px 'Arial'"}, {"B2", "x", "y"}});
        fModel browser;
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:4"));
        QCOMPARE(column(browser.DataGrid1, 0), (QStringList{"A", "b", "B2", "c"}));
        QCOMPARE(column(browser.DataGrid1, 1), (QStringList{"margin", "color", "x", "font"}));
        const QAbstractItemModel* model = browser.DataGrid1->model();
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("选择符"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("属性"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("值"));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        // The model has to refuse the change itself; a missing edit flag merely keeps the view
        // from offering it.
        QVERIFY(!const_cast<QAbstractItemModel*>(model)->setData(model->index(0, 0), QStringLiteral("Z")));

        // A snapshot: what is recorded meanwhile shows after the next 显示数据.
        record({{"d", "top", "0"}});
        QCOMPARE(rows(browser.DataGrid1), 4);
        browser.显示数据();
        QCOMPARE(rows(browser.DataGrid1), 5);
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:5"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // While its question is open (its event loop serving a "close all windows"), the browser
    // stays: the emptying goes on in it once the question is answered.
    void staysWhileItsQuestionIsOpen()
    {
        FakeDialogs dialogs;
        fModel browser;
        browser.show();
        {
            // While this object lives the browser counts as having a dialog open, so close() is
            // refused and the connection stays. The end of the block lifts that.
            const platform::DialogScope open(&browser);
            QVERIFY(!browser.close());
            QVERIFY(browser.isVisible());
            QVERIFY(browser.数据库已连接());
        }
        QVERIFY(browser.close());
        QVERIFY(!browser.数据库已连接());
    }

    // 清空库存 asks first, with No as the default; only Yes deletes and compacts.
    void emptyingAsksFirst()
    {
        FakeDialogs dialogs;
        record({{"a", "b", "c"}, {"d", "e", "f"}});
        fModel browser;
        record({{"g", "h", "i"}});  // recorded by another window since the list was read
        const QByteArray before = fileBytes(数据库路径);
        // The answer is queued before the click, since click() returns only after the question has
        // been asked and answered.
        dialogs.questionAnswers << platform::MessageResult::No;
        browser.Command1->click();
        QCOMPARE(dialogs.messages.size(), 1);
        const ShownMessage& asked = dialogs.messages.constFirst();
        // The number is read from the store when the question is asked: 3, although the list still
        // shows the 2 rows it was loaded with.
        QCOMPARE(asked.text, QStringLiteral("确定要清空全部 3 条模板吗？"));
        QCOMPARE(asked.buttons, platform::MessageButtons::YesNo);
        QCOMPARE(asked.icon, platform::MessageIcon::Question);
        QCOMPARE(asked.defaultButton, platform::MessageResult::No);
        QCOMPARE(fileBytes(数据库路径), before);  // neither emptied nor compacted
        // After No the list is not even reloaded, so the third row stays unseen.
        QCOMPARE(rows(browser.DataGrid1), 2);
        QVERIFY(browser.数据库已连接());
    }

    void emptyingTwice()
    {
        FakeDialogs dialogs;
        record({{"a", "b", "c"}, {"d", "e", "f"}});
        fModel browser;
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:2"));
        // The second round empties a store that is already empty: it still asks, now with 0, and
        // must succeed in the same way.
        for (int i = 0; i < 2; ++i) {
            dialogs.questionAnswers << platform::MessageResult::Yes;
            browser.Command1->click();
            QCOMPARE(rows(browser.DataGrid1), 0);
            QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:0"));
            QVERIFY(!QFileInfo::exists(数据库路径 + QStringLiteral("DDD")));
        }
        QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("确定要清空全部 2 条模板吗？"),
                                               QStringLiteral("确定要清空全部 0 条模板吗？")}));
        // Recording again shows that the store can still be opened and written after being emptied
        // and compacted twice.
        record({{"g", "h", "i"}});
        browser.显示数据();
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:1"));
    }

    // Another connection has the store open (a document window recording, another program):
    // the emptying changes nothing and says the store is in use.
    void emptyingWhileStoreIsInUse()
    {
        FakeDialogs dialogs;
        record({{"a", "b", "c"}});
        fModel browser;
        std::unique_ptr<db::Connection> other;
        QString path;
        QString password;
        // This connection is held across the click, which is what makes the store count as in use.
        QVERIFY(连接数据库(other, path, password));
        dialogs.questionAnswers << platform::MessageResult::Yes;
        browser.Command1->click();
        // The first message is the question, the second the explanation that the store is in use.
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(dialogs.messages.at(1).text, 数据库正被使用的说明());
        QCOMPARE(rows(browser.DataGrid1), 1);
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:1"));
        关闭连接(other);
    }

    void missingStore()
    {
        FakeDialogs dialogs;
        // Removes the file that init() has just made, so the constructor finds nothing to open.
        QFile::remove(数据库路径);
        fModel browser;
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.constFirst().text.startsWith(QStringLiteral("找不到合法的数据库文件或者数据库文件格式不对！")));
        QCOMPARE(rows(browser.DataGrid1), 0);
        // The label keeps its initial text, because a count of 0 would claim that an existing
        // store was read.
        QCOMPARE(browser.Label1->text(), QStringLiteral("Label1"));
        QVERIFY(!browser.数据库已连接());

        // Emptying a store that cannot be opened: the question, the message of the emptying,
        // then the one of the reload.
        dialogs.questionAnswers << platform::MessageResult::Yes;
        browser.Command1->click();
        // One message comes from the constructor and three from the click, in the order given
        // above. The question names 0 templates because there is no store to count in.
        QCOMPARE(dialogs.messages.size(), 4);
        QCOMPARE(dialogs.messages.at(1).text, QStringLiteral("确定要清空全部 0 条模板吗？"));
        QCOMPARE(browser.Label1->text(), QStringLiteral("Label1"));
    }

    void damagedStore()
    {
        FakeDialogs dialogs;
        QFile file(数据库路径);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file exists and has some size but is no database, which gives another message than a
        // missing file does.
        file.write(QByteArray(4096, '\x5a'));
        file.close();
        fModel browser;
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.constFirst().text.startsWith(QStringLiteral("连接数据库失败！")));
        QVERIFY(!browser.数据库已连接());
        QCOMPARE(rows(browser.DataGrid1), 0);
    }

    // A store that opens but cannot be read to the end is damaged: a message, and never an
    // empty list with "模板总数:0".
    void storeDamagedInside()
    {
        FakeDialogs dialogs;
        QList<模板记录> many;
        // 3000 values of 100 characters make 300,000 characters in VA alone, so there is data
        // beyond the first page for the damage to hit.
        for (int i = 0; i < 3000; ++i)
            many.append({QStringLiteral(".r%1").arg(i), QStringLiteral("background"), QString(100, QLatin1Char('a' + i % 26))});
        record(many);
        fModel browser;
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:3000"));
        // The first page is left intact, so the store can still be opened and the fault shows only
        // while rows are being read.
        QVERIFY(damageStoreAfterFirstPage(数据库路径));
        browser.显示数据();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.constFirst().text.startsWith(QStringLiteral("读取数据库失败！")),
                 qPrintable(dialogs.messages.constFirst().text));
        // The 3000 rows loaded earlier are dropped as well, so the grid does not go on showing
        // data from a store that can no longer be read.
        QCOMPARE(rows(browser.DataGrid1), 0);
        QVERIFY(!browser.Label1->text().contains(QStringLiteral("模板总数:0")));
        QVERIFY(!browser.数据库已连接());
    }

    // The filter box keeps the rows whose TI, PR or VA hold its text (letter case ignored), and
    // the count says how many of how many.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("selectors");
        QTest::newRow("nothing typed") << QString() << QStringList{"a", "A.btn", "b", "h1"};
        QTest::newRow("in TI, letter case ignored") << QStringLiteral("BTN") << QStringList{"A.btn"};
        QTest::newRow("in PR") << QStringLiteral("colo") << QStringList{"a", "b"};
        QTest::newRow("in VA") << QStringLiteral("12px") << QStringList{"h1"};
        // "b" is found in the PR "background-color" of a and in the TI of A.btn and b. The h1 row
        // has it in none of its three columns.
        QTest::newRow("in TI of some, PR of others") << QStringLiteral("b") << QStringList{"a", "A.btn", "b"};
        QTest::newRow("Chinese") << QStringLiteral("宋体") << QStringList{"h1"};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, selectors);
        FakeDialogs dialogs;
        record({{"b", "color", "red"}, {"a", "background-color", "blue"}, {"h1", "font", "12px 宋体"},
                {"A.btn", "margin", "0"}});
        fModel browser;
        // The filter works at once on the text change, so the grid can be checked without waiting
        // for events.
        browser.Text1->setText(text);
        QCOMPARE(column(browser.DataGrid1, 0), selectors);
        // For "12px" the single row h1 is the last of four in the store, yet its header must say
        // 1.
        if (!selectors.isEmpty())  // rows are numbered as shown
            QCOMPARE(browser.DataGrid1->model()->headerData(selectors.size() - 1, Qt::Vertical).toInt(), int(selectors.size()));
        // The total stays at 4 whatever is typed; the second number appears only while the box
        // holds text, and is 0 when nothing matches.
        const QString count = text.isEmpty()
                                  ? QStringLiteral("模板总数:4")
                                  : QStringLiteral("模板总数:4  筛选出:%1").arg(selectors.size());
        QCOMPARE(browser.Label1->text(), count);
        browser.Text1->clear();
        QCOMPARE(rows(browser.DataGrid1), 4);
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:4"));
    }

    // A click on a column header sorts by that column (letter case ignored), again the other
    // way round; rows equal in it keep the store's order.
    void sortByColumn()
    {
        FakeDialogs dialogs;
        record({{"b", "z-index", "1"}, {"a", "Color", "red"}, {"c", "color", "Blue"}, {"d", "align", "x"}});
        fModel browser;
        QCOMPARE(column(browser.DataGrid1, 0), (QStringList{"a", "b", "c", "d"}));
        QHeaderView* header = browser.DataGrid1->horizontalHeader();
        QVERIFY(browser.DataGrid1->isSortingEnabled());
        QVERIFY(header->sectionsClickable());
        // "Color" of a and "color" of c are equal with case ignored, so a stays before c as in the
        // unsorted list.
        browser.DataGrid1->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(column(browser.DataGrid1, 1), (QStringList{"align", "Color", "color", "z-index"}));
        QCOMPARE(column(browser.DataGrid1, 0), (QStringList{"d", "a", "c", "b"}));
        browser.DataGrid1->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(column(browser.DataGrid1, 2), (QStringList{"x", "red", "Blue", "1"}));
        // Sorting and filtering together.
        browser.Text1->setText(QStringLiteral("col"));
        // The filter keeps a and c, whose PR holds "col", and the descending order by VA set
        // before still applies to them.
        QCOMPARE(column(browser.DataGrid1, 2), (QStringList{"red", "Blue"}));
    }

    // The selected rows go to the clipboard as CSS, by Ctrl+C and by the context menu's entry,
    // in the order the grid shows them.
    void copySelectedRowsAsCss()
    {
        FakeDialogs dialogs;
        record({{"b", "color", "red"}, {"a", "margin", "0 auto"}, {".x::after", "content", "'a;b'"}, {"c", "top", "0"}});
        fModel browser;
        browser.show();
        QTableView* grid = browser.DataGrid1;
        QCOMPARE(column(grid, 0), (QStringList{".x::after", "a", "b", "c"}));
        // Row 2 is selected before row 0, so copying in the order of selection would put b first
        // and fail the comparison below.
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(grid->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Emptied before each copy, so that text from an earlier one cannot pass for the new
        // result.
        QApplication::clipboard()->clear();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Each row becomes a rule of its own, with a line break between rules and none at the end.
        // The semicolon inside the quoted value is copied as it stands.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(".x::after{content:'a;b';}\nb{color:red;}"));

        QVERIFY(grid->actions().contains(browser.复制为CSS));
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        // With the filter on, selecting everything reaches only the row shown, so the three hidden
        // ones must not be copied.
        browser.Text1->setText(QStringLiteral("margin"));
        grid->selectAll();
        QApplication::clipboard()->clear();
        browser.复制为CSS->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a{margin:0 auto;}"));
    }

    // Columns fit their text up to a sensible width, can be resized, and rows stay one line.
    void columnsAndRows()
    {
        FakeDialogs dialogs;
        const QString longSelector = QStringLiteral(".accordion-body") + QString(300, QLatin1Char('x'));
        record({{"--bs-accordion-body-padding-x", "--bs-accordion-body-padding-x", "1.25rem 1.25rem 1.25rem 1.25rem"},
                {longSelector, "p", "a very long value that would wrap onto a second line in a narrow column"}});
        fModel browser;
        browser.resize(1200, 600);
        browser.show();
        QTableView* grid = browser.DataGrid1;
        // Widths are measured with the grid's own font, so the limits hold whatever font the
        // machine supplies.
        const QFontMetrics metrics = grid->fontMetrics();
        QHeaderView* header = grid->horizontalHeader();
        // PR is as wide as its text; TI is wider than any ordinary selector but not 300 letters.
        QVERIFY(header->sectionSize(1) >= metrics.horizontalAdvance(QStringLiteral("--bs-accordion-body-padding-x")));
        QVERIFY(header->sectionSize(0) >= metrics.horizontalAdvance(QStringLiteral("--bs-accordion-body-padding-x")));
        // The selector has 315 characters; a column under half its width shows that there is an
        // upper limit to fitting the text.
        QVERIFY(header->sectionSize(0) < metrics.horizontalAdvance(longSelector) / 2);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
        QVERIFY(!grid->wordWrap());
        QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // Less than two text lines high, although the long value in VA would need more than one
        // line if it were wrapped.
        QVERIFY(grid->rowHeight(0) < 2 * metrics.height());
        QCOMPARE(grid->rowHeight(1), grid->rowHeight(0));
        // The tooltip gives the full text that the limited column cuts off. The long selector is
        // in row 1 because "-" sorts before ".".
        QCOMPARE(grid->model()->index(1, 0).data(Qt::ToolTipRole).toString(), longSelector);
    }

    void closingReleasesTheStore()
    {
        FakeDialogs dialogs;
        // Made with new and deleted by hand, because its state is read after close(); closing must
        // therefore not delete the object.
        auto* browser = new fModel;
        browser->show();
        QVERIFY(browser->数据库已连接());
        browser->close();
        QVERIFY(!browser->数据库已连接());
        QCOMPARE(rows(browser->DataGrid1), 0);
        delete browser;
        QString path = 数据库路径;
        QString password = 数据库密码();
        // Compacting right after shows that the closed browser has left no connection keeping the
        // store in use.
        QVERIFY(压缩数据库(path, password));
    }

    void resizeRule()
    {
        FakeDialogs dialogs;
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        // The browser belongs to the sub-window and that to the area, so both are destroyed with
        // the area at the end of the test.
        auto* browser = new fModel;
        QMdiSubWindow* sub = area.addSubWindow(browser);
        sub->show();
        sub->resize(700, 500);
        // Converts twips, 1440 to the inch, into pixels at the browser's own resolution. At 96
        // dpi, 450 twips are 30 pixels, 120 are 8 and 580 round to 39.
        const auto twips = [browser](int t) { return qRound(t * browser->logicalDpiX() / 1440.0); };
        const auto twipsY = [browser](int t) { return qRound(t * browser->logicalDpiY() / 1440.0); };
        const int top = twipsY(450);
        // Resizing the sub-window reaches the grid through events, so the comparison is retried
        // until they have been handled. At 96 dpi the grid starts at 30 and is 8 narrower and 69
        // lower than the browser.
        QTRY_COMPARE(browser->DataGrid1->geometry(),
                     QRect(0, top, browser->width() - twips(120), browser->height() - twipsY(580) - top));

        sub->showMinimized();
        const QRect whileMinimised = browser->DataGrid1->geometry();
        // A size change while minimised must leave the grid alone; the rule applies again once the
        // window is restored.
        browser->resize(300, 300);
        QCOMPARE(browser->DataGrid1->geometry(), whileMinimised);

        sub->showNormal();
        sub->resize(600, 450);
        QTRY_COMPARE(browser->DataGrid1->geometry(),
                     QRect(0, top, browser->width() - twips(120), browser->height() - twipsY(580) - top));

        // Too small for the margins: the grid keeps no width or height rather than a negative one.
        browser->setMinimumSize(0, 0);
        sub->setMinimumSize(0, 0);
        sub->showNormal();
        browser->resize(10, 10);
        // At 96 dpi and a height of 10 the rule would give 10 - 39 - 30 = -59, which has to become
        // 0.
        QVERIFY(browser->DataGrid1->width() >= 0 && browser->DataGrid1->height() >= 0);
    }
};

QH_TEST_MAIN(TestFModel)
#include "test_fmodel.moc"

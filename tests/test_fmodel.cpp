// The template browser: listing, count, emptying, the resize rule and a missing store.
#include "platform/data_folder.h"
#include "store/fmodel.h"
#include "platform/database_engine.h"
#include "store/module_database.h"
#include "support/fake_dialogs.h"
#include "support/test_main.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Writes the rows through a connection of its own, closed again before the caller goes on. A
// failed QVERIFY here leaves this helper but not the calling test, which then fails on its own
// comparisons.
void record(const QList<模板记录>& rows)
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    QVERIFY(连接数据库(cnn, path, password));
    for (const 模板记录& row : rows)
        加入数据库(cnn.get(), row.TI, row.PR, row.VA);
    关闭连接(cnn);
}

// Reads the text the grid would show, top to bottom, so it also pins the row order. A grid without
// a model gives an empty list.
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

int rows(const QTableView* grid)
{
    // No model counts as 0 rows, so the tests for a missing, damaged or closed store need no null
    // check of their own.
    return grid->model() ? grid->model()->rowCount() : 0;
}

}  // namespace

// Tests the template browser against a real store file, created afresh before each test; messages
// are caught by a local FakeDialogs that is built before the browser, because the constructor can
// already report.
class TestFModel : public QObject {
    Q_OBJECT
private:
    QTemporaryDir folder_;

private Q_SLOTS:
    void init()
    {
        // A global path: the browser takes no path argument, so this must be set before it is
        // built.
        数据库路径 = folder_.path() + QStringLiteral("/qhd.dll");
        QFile::remove(数据库路径);
        // emptyingTwice expects this companion file to be absent after each emptying, so a
        // leftover must not survive from another test.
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
        QVERIFY(browser.数据库已连接());
    }

    void afterRecordings()
    {
        FakeDialogs dialogs;
        record({{"b", "color", "red"}, {"A", "margin", "0"}, {"c", "font", "12px 'Arial'"}, {"B2", "x", "y"}});
        fModel browser;
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:4"));
        // Recorded as b, A, c, B2 and listed without regard to letter case; an order by character
        // code would give A, B2, b, c.
        QCOMPARE(column(browser.DataGrid1, 0), (QStringList{"A", "b", "B2", "c"}));
        // The second column has to follow the first: "margin" was recorded with "A", so it comes
        // first here.
        QCOMPARE(column(browser.DataGrid1, 1), (QStringList{"margin", "color", "x", "font"}));
        const QAbstractItemModel* model = browser.DataGrid1->model();
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("TI"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("PR"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("VA"));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!const_cast<QAbstractItemModel*>(model)->setData(model->index(0, 0), QStringLiteral("Z")));

        // A snapshot: what is recorded meanwhile shows after the next 显示数据.
        record({{"d", "top", "0"}});
        QCOMPARE(rows(browser.DataGrid1), 4);
        browser.显示数据();
        QCOMPARE(rows(browser.DataGrid1), 5);
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:5"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void emptyingTwice()
    {
        FakeDialogs dialogs;
        record({{"a", "b", "c"}, {"d", "e", "f"}});
        fModel browser;
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:2"));
        // The second pass empties a store that is already empty, which must work just as quietly.
        for (int i = 0; i < 2; ++i) {
            browser.Command1->click();
            QCOMPARE(rows(browser.DataGrid1), 0);
            QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:0"));
            QVERIFY(!QFileInfo::exists(数据库路径 + QStringLiteral("DDD")));
        }
        QVERIFY(dialogs.messages.isEmpty());
        // The store stays usable after two emptyings: one new record gives a count of 1.
        record({{"g", "h", "i"}});
        browser.显示数据();
        QCOMPARE(browser.Label1->text(), QStringLiteral("模板总数:1"));
    }

    void missingStore()
    {
        FakeDialogs dialogs;
        // Removed before the browser is built, since the single message is expected from
        // construction alone.
        QFile::remove(数据库路径);
        fModel browser;
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.constFirst().text.startsWith(QStringLiteral("找不到合法的数据库文件或者数据库文件格式不对！")));
        QCOMPARE(rows(browser.DataGrid1), 0);
        // The count is not written when loading fails, so the label still has its initial text.
        QCOMPARE(browser.Label1->text(), QStringLiteral("Label1"));
        QVERIFY(!browser.数据库已连接());

        // Emptying a store that cannot be opened: the message of the emptying, then the one of
        // the reload.
        browser.Command1->click();
        QCOMPARE(dialogs.messages.size(), 3);
        QCOMPARE(browser.Label1->text(), QStringLiteral("Label1"));
    }

    void damagedStore()
    {
        FakeDialogs dialogs;
        QFile file(数据库路径);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file exists but holds one repeated byte, so the failure is a different message from
        // that of a missing file.
        file.write(QByteArray(4096, '\x5a'));
        file.close();
        fModel browser;
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.constFirst().text.startsWith(QStringLiteral("连接数据库失败！")));
        QVERIFY(!browser.数据库已连接());
        QCOMPARE(rows(browser.DataGrid1), 0);
    }

    void closingReleasesTheStore()
    {
        FakeDialogs dialogs;
        auto* browser = new fModel;
        browser->show();
        QVERIFY(browser->数据库已连接());
        // The object outlives close() here, which lets the test ask for the connection state
        // before deleting it.
        browser->close();
        QVERIFY(!browser->数据库已连接());
        QCOMPARE(rows(browser->DataGrid1), 0);
        delete browser;
        QString path = 数据库路径;
        QString password = 数据库密码();
        QVERIFY(压缩数据库(path, password));
    }

    void resizeRule()
    {
        FakeDialogs dialogs;
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto* browser = new fModel;
        QMdiSubWindow* sub = area.addSubWindow(browser);
        sub->show();
        sub->resize(700, 500);
        // There are 1440 twips to the inch: at 96 DPI, 120 become 8 pixels, 450 become 30 and 580
        // round to 39.
        const auto twips = [browser](int t) { return qRound(t * browser->logicalDpiX() / 1440.0); };
        const auto twipsY = [browser](int t) { return qRound(t * browser->logicalDpiY() / 1440.0); };
        const int top = twipsY(450);
        QTRY_COMPARE(browser->DataGrid1->geometry(),
                     QRect(0, top, browser->width() - twips(120), browser->height() - twipsY(580) - top));

        sub->showMinimized();
        // Taken after minimising, so only the resize that follows can make a difference.
        const QRect whileMinimised = browser->DataGrid1->geometry();
        browser->resize(300, 300);
        QCOMPARE(browser->DataGrid1->geometry(), whileMinimised);

        sub->showNormal();
        sub->resize(600, 450);
        QTRY_COMPARE(browser->DataGrid1->geometry(),
                     QRect(0, top, browser->width() - twips(120), browser->height() - twipsY(580) - top));

        // Too small for the margins: the grid keeps no width or height rather than a negative one.
        browser->setMinimumSize(0, 0);
        // Both minimum sizes are lifted so the tiny size can take effect. At 96 DPI a height of 10
        // would leave 10 - 39 - 30 = -59 for the grid.
        sub->setMinimumSize(0, 0);
        sub->showNormal();
        browser->resize(10, 10);
        QVERIFY(browser->DataGrid1->width() >= 0 && browser->DataGrid1->height() >= 0);
    }
};

QH_TEST_MAIN(TestFModel)
#include "test_fmodel.moc"

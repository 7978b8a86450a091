// The "统计" tab of the document window, headless: nothing is counted until the tab is shown,
// then the summary, the graph, the palette and the tables show the document's figures; a click
// on a duplicate, a selector or a point of the graph shows that rule on the "分解规则" tab; a
// table filled again while the tab is hidden is counted when it is next shown.
#include "document/form_sin_file.h"
#include "document/statistics_tab.h"
#include "document/statistics_views.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Rule numbers in comments.
const QByteArray kSheet =
    "a { color: red }\n"                              // 1
    ".b, #c .d { color: #FFF; z-index: 10 }\n"        // 2
    "a { margin: 0 }\n"                               // 3
    "@media print { .e { font-size: 12px } }\n"       // 4
    "#f #g:hover::before { color: rgb(0 0 255) }\n"   // 5
    ".h { }\n";                                       // 6

}  // namespace

class TestStatisticsTab : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

    QString 样式(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("sheet.css"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
        return path;
    }

    static void 打开统计页(FormSinFile& w)
    {
        QSignalSpy shown(w.统计页, &StatisticsTab::statisticsShown);
        w.SSTab1->setCurrentIndex(3);
        QVERIFY(w.统计页->isVisible());
        QVERIFY(shown.wait(10000));
        QVERIFY(!w.统计页->正在统计());
    }

    // The rule the window shows now: the tab, the selected row and the selector label.
    static void 应显示规则(FormSinFile& w, qsizetype rule, const QString& selector)
    {
        QCOMPARE(w.SSTab1->currentIndex(), 1);
        QCOMPARE(w.ListView1->currentIndex().row(), int(rule - 1));
        QCOMPARE(w.Label3->text(), selector);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    void summaryAndViews()
    {
        auto w = 单文件窗口(样式(kSheet));
        w->show();
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：6"));
        // Opening the window counts nothing.
        QTest::qWait(50);
        QVERIFY(w->统计页->统计() == nullptr);
        QVERIFY(!w->统计页->正在统计());

        打开统计页(*w);
        StatisticsTab& tab = *w->统计页;
        const auto figure = [&](const char* caption) { return tab.总数(QString::fromUtf8(caption))->text(); };
        QCOMPARE(figure("样式表"), QStringLiteral("1"));
        QCOMPARE(figure("样式规则"), QStringLiteral("6"));
        QCOMPARE(figure("选择符"), QStringLiteral("7"));
        QCOMPARE(figure("不同的选择符"), QStringLiteral("6"));
        QCOMPARE(figure("声明"), QStringLiteral("6"));
        QCOMPARE(figure("最高特异性"), QStringLiteral("(2,1,1)"));
        QCOMPARE(figure("颜色"), QStringLiteral("3"));
        QCOMPARE(figure("@media"), QStringLiteral("1"));
        QCOMPARE(figure("重复的选择符"), QStringLiteral("1"));
        QCOMPARE(figure("空规则"), QStringLiteral("1"));
        QVERIFY(tab.状态行->text().startsWith(QStringLiteral("统计了 6 条规则")));
        QCOMPARE(tab.调色板->swatchCount(), 3);
        QCOMPARE(tab.字号条->shown(), 1);
        QCOMPARE(tab.层叠条->shown(), 1);
        QCOMPARE(tab.特异选择符表->topLevelItemCount(), 7);
        QCOMPARE(tab.特异选择符表->topLevelItem(0)->text(0), QStringLiteral("#f #g:hover::before"));
        QVERIFY(tab.规则种类表->topLevelItemCount() >= 2);
        // The colours the screen can show, in their hue groups.
        QCOMPARE(色系(屏幕颜色(u"#FFF")), 0);
        QCOMPARE(色系(屏幕颜色(u"red")), 1);
        QCOMPARE(色系(屏幕颜色(u"rgb(0 0 255)")), 6);
        QCOMPARE(色系(屏幕颜色(u"var(--x)")), 9);
    }

    // A sheet without rules: zeros, an empty graph and palette, and no click leads anywhere.
    void emptySheet()
    {
        auto w = 单文件窗口(样式("/* nothing */\n"));
        w->show();
        打开统计页(*w);
        StatisticsTab& tab = *w->统计页;
        QCOMPARE(tab.总数(QStringLiteral("样式规则"))->text(), QStringLiteral("0"));
        QCOMPARE(tab.总数(QStringLiteral("最高特异性"))->text(), QStringLiteral("(0,0,0)"));
        QCOMPARE(tab.调色板->swatchCount(), 0);
        QCOMPARE(tab.特异性图->selectorAt(tab.特异性图->plotArea().center().x()), -1);
        QTest::mouseClick(tab.特异性图, Qt::LeftButton, {}, tab.特异性图->plotArea().center());
        QCOMPARE(w->SSTab1->currentIndex(), 3);
    }

    void clicksShowTheRule()
    {
        auto w = 单文件窗口(样式(kSheet));
        w->show();
        打开统计页(*w);
        StatisticsTab& tab = *w->统计页;

        // A duplicate: its first rule; opened, each of its rules.
        QTreeWidgetItem* group = tab.重复表->topLevelItem(0);
        QVERIFY(group->text(0).startsWith(QStringLiteral("同一上下文中重复的选择符（1）")));
        QTreeWidgetItem* duplicate = group->child(0);
        QCOMPARE(duplicate->text(1), QStringLiteral("1、3"));
        tab.重复表->scrollToItem(duplicate);
        QTest::mouseClick(tab.重复表->viewport(), Qt::LeftButton, {}, tab.重复表->visualItemRect(duplicate).center());
        应显示规则(*w, 1, QStringLiteral("a"));

        w->SSTab1->setCurrentIndex(3);
        tab.重复表->expandItem(duplicate);
        QCOMPARE(duplicate->childCount(), 2);
        QTreeWidgetItem* second = duplicate->child(1);
        tab.重复表->scrollToItem(second);
        QTest::mouseClick(tab.重复表->viewport(), Qt::LeftButton, {}, tab.重复表->visualItemRect(second).center());
        应显示规则(*w, 3, QStringLiteral("a"));

        // One of the most specific selectors.
        w->SSTab1->setCurrentIndex(3);
        QTreeWidgetItem* top = tab.特异选择符表->topLevelItem(0);
        QTest::mouseClick(tab.特异选择符表->viewport(), Qt::LeftButton, {}, tab.特异选择符表->visualItemRect(top).center());
        应显示规则(*w, 5, QStringLiteral("#f #g:hover::before"));

        // The spike of the graph: the selector of rule 5 is the sixth of seven.
        w->SSTab1->setCurrentIndex(3);
        SpecificityGraph* graph = tab.特异性图;
        const QRect plot = graph->plotArea();
        const int x = graph->barRect(5).center().x();
        QCOMPARE(graph->selectorAt(x), 5);
        QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(x, plot.center().y()));
        应显示规则(*w, 5, QStringLiteral("#f #g:hover::before"));
    }

    // Filled again while another tab is current: counted again when the tab is next shown.
    void countedAgainWhenShown()
    {
        const QString path = 样式(kSheet);
        auto w = 单文件窗口(path);
        w->show();
        打开统计页(*w);
        QCOMPARE(w->统计页->总数(QStringLiteral("样式规则"))->text(), QStringLiteral("6"));

        w->SSTab1->setCurrentIndex(0);
        样式(kSheet + ".i { color: blue }\n");
        w->打开单个CSS文件(path);
        const int rows = w->ListView1->model()->rowCount();
        QVERIFY(rows > 6);
        QTest::qWait(50);
        QCOMPARE(w->统计页->总数(QStringLiteral("样式规则"))->text(), QStringLiteral("6"));
        打开统计页(*w);
        QCOMPARE(w->统计页->总数(QStringLiteral("样式规则"))->text(), QString::number(rows));
        QCOMPARE(w->统计页->总数(QStringLiteral("颜色"))->text(), QStringLiteral("4"));
    }

    // A window closed while its figures are being worked out goes without waiting for them to
    // be shown, and nothing arrives after it.
    void closedWhileCounting()
    {
        QByteArray big;
        for (int i = 0; i < 20000; ++i)
            big += ".r" + QByteArray::number(i) + " { color: #" + QByteArray::number(i % 4096, 16) + "; margin: 0 }\n";
        auto w = 单文件窗口(样式(big));
        w->show();
        w->SSTab1->setCurrentIndex(3);
        // A sheet this size is taken apart on a worker thread: the count starts once the rules
        // are there.
        QTRY_VERIFY_WITH_TIMEOUT(w->统计页->正在统计() || w->统计页->统计() != nullptr, 20000);
        w.reset();
        QTest::qWait(50);
    }
};

QH_TEST_MAIN(TestStatisticsTab)
#include "test_statistics_tab.moc"

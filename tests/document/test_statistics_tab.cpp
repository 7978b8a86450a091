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

#include <QAccessible>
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

// The names of an accessible interface and of everything under it.
void 收集名称(QAccessibleInterface* iface, QStringList& names, int depth = 0)
{
    if (iface == nullptr || depth > 40)
        return;
    names << iface->text(QAccessible::Name);
    for (int i = 0; i < std::min(iface->childCount(), 2000); ++i)
        收集名称(iface->child(i), names, depth + 1);
}

QStringList 表格行(QAccessibleInterface* iface, int row)
{
    QAccessibleTableInterface* table = iface->tableInterface();
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << table->cellAt(row, c)->text(QAccessible::Name);
    return cells;
}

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

    // A screen reader finds every figure: the summary's with their captions, and the graph,
    // the palette and the bars as tables of what they paint, one row per bar or swatch.
    void figuresThroughTheAccessibilityInterface()
    {
        auto w = 单文件窗口(样式(kSheet));
        w->resize(1200, 800);
        w->show();
        打开统计页(*w);
        StatisticsTab& tab = *w->统计页;
        QStringList names;
        收集名称(QAccessible::queryAccessibleInterface(&tab), names);
        for (const char* figure : {"样式规则：6", "选择符：7", "声明：6", "最高特异性：(2,1,1)", "颜色：3"})
            QVERIFY2(names.contains(QString::fromUtf8(figure)), figure);

        QAccessibleInterface* graph = QAccessible::queryAccessibleInterface(tab.特异性图);
        QCOMPARE(graph->role(), QAccessible::Table);
        QAccessibleTableInterface* bars = graph->tableInterface();
        QVERIFY(bars != nullptr);
        QCOMPARE(bars->rowCount(), 7);  // one bar per selector
        QCOMPARE(bars->columnDescription(1), QStringLiteral("特异性"));
        QCOMPARE(表格行(graph, 5), (QStringList{QStringLiteral("#f #g:hover::before"), QStringLiteral("(2,1,1)"),
                                               QStringLiteral("5"), QStringLiteral("第 6 个")}));
        QCOMPARE(graph->childCount(), 7 * bars->columnCount());
        QAccessibleInterface* cell = bars->cellAt(5, 0);
        QCOMPARE(graph->indexOfChild(cell), 5 * bars->columnCount());
        QCOMPARE(cell->parent(), graph);
        QCOMPARE(cell->rect().center(), tab.特异性图->mapToGlobal(tab.特异性图->barRect(5).center()));

        QAccessibleInterface* palette = QAccessible::queryAccessibleInterface(tab.调色板);
        QCOMPARE(palette->tableInterface()->rowCount(), 3);
        QStringList colours;
        for (int r = 0; r < 3; ++r)
            colours << 表格行(palette, r).mid(0, 2).join(u' ');
        colours.sort();
        QCOMPARE(colours, (QStringList{QStringLiteral("#FFF 1"), QStringLiteral("red 1"), QStringLiteral("rgb(0 0 255) 1")}));
        QVERIFY(palette->text(QAccessible::Description).contains(QStringLiteral("红色 1 种")));

        QAccessibleInterface* sizes = QAccessible::queryAccessibleInterface(tab.字号条);
        QCOMPARE(表格行(sizes, 0), (QStringList{QStringLiteral("12px"), QStringLiteral("1")}));

        // New figures: the tables give the new rows, no cell of the old ones.
        tab.特异性图->setSequence({analysis::Specificity{0, 0, 1}}, {1});
        tab.调色板->setColors({analysis::ColorCount{QStringLiteral("blue"), 1, {QStringLiteral("color")}}});
        tab.字号条->setCounts({analysis::Count{QStringLiteral("2em"), 1}});
        tab.特异性图->setDescribe([](qsizetype) { return QStringLiteral("p"); });
        QCOMPARE(bars->rowCount(), 1);
        QVERIFY(!cell->isValid());
        QCOMPARE(表格行(graph, 0).first(), QStringLiteral("p"));
        QCOMPARE(表格行(palette, 0).first(), QStringLiteral("blue"));
        QCOMPARE(表格行(sizes, 0).first(), QStringLiteral("2em"));
    }

    // A small sheet's graph has bars a few pixels wide, one per selector; a long one has a bar
    // per pixel column, as high as its most specific selector.
    void graphBars()
    {
        SpecificityGraph graph;
        graph.resize(400, 200);
        std::vector<analysis::Specificity> few(7);
        few[3] = analysis::Specificity{0, 2, 0};
        graph.setSequence(few, {1, 2, 3, 4, 5, 6, 7});
        for (qsizetype i = 0; i < 7; ++i) {
            QVERIFY(graph.barRect(i).width() >= 3);
            QCOMPARE(graph.selectorAt(graph.barRect(i).center().x()), i);
        }
        QVERIFY(graph.barRect(1).left() >= graph.barRect(0).right());
        // Right of the last bar there is nothing to click.
        QCOMPARE(graph.selectorAt(graph.barRect(6).right() + 2), -1);

        const int columns = graph.plotArea().width();
        std::vector<analysis::Specificity> many(size_t(columns) * 3);
        std::vector<qsizetype> rules(many.size());
        for (size_t i = 0; i < many.size(); ++i)
            rules[i] = qsizetype(i) + 1;
        many[301] = analysis::Specificity{1, 0, 0};
        graph.setSequence(many, rules);
        QCOMPARE(graph.barRect(301).width(), 1);
        QCOMPARE(graph.selectorAt(graph.barRect(300).left()), 301);
        QCOMPARE(graph.tableRowCount(), columns);
    }

    // A colour the screen cannot show is its text, cut in the middle when it is too long; the
    // whole value is in the tooltip and the accessibility table.
    void longColourTextsElideInTheMiddle()
    {
        ColorPalette palette;
        palette.resize(700, 300);
        const QString longValue = QStringLiteral("color-mix(in srgb, var(--bulma-primary-on-scheme-very-long) 40%, transparent)");
        palette.setColors({analysis::ColorCount{longValue, 3, {QStringLiteral("color")}},
                           analysis::ColorCount{QStringLiteral("currentcolor"), 2, {QStringLiteral("fill")}}});
        qsizetype i = palette.swatchValue(0) == longValue ? 0 : 1;
        const QString shown = palette.swatchText(i);
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("color-mix")));
        QVERIFY(shown.endsWith(QStringLiteral("transparent)")));
        QVERIFY(palette.swatchToolTip(i).startsWith(longValue + u'\n'));
        QCOMPARE(palette.swatchText(1 - i), QStringLiteral("currentcolor"));
        QCOMPARE(palette.tableCell(int(i), 0), longValue);
        // A click asks for the colour's rules.
        QSignalSpy clicked(&palette, &ColorPalette::colorClicked);
        QTest::mouseClick(&palette, Qt::LeftButton, {}, palette.swatchRect(i).center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), longValue);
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

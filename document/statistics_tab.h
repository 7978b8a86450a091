#pragma once
// The "统计" tab of the document window: what the document's rules hold, read at a glance. A
// summary of the totals in large figures, then the specificity graph, the most specific
// selectors, the colour palette, bars of font sizes, families and z-index values, and tables of
// at-rules, duplicates and prefixes. A click on a selector, a duplicate or a point of the graph
// asks the window for that rule (ruleChosen); a click on a colour, for the rules that use it
// (colorChosen).
//
// Every figure can be read through the accessibility interface: each summary figure is a label
// named by its caption and value ("样式规则：2550"), the graph, the palette and the bars are
// tables (statistics_views.h), the lists are item views.
//
// The figures are worked out on a worker thread over a copy of the rule table (copies share the
// sheets), when the tab is shown and its figures are not those of the table it was given last:
// the window never waits for them, and a document whose statistics are never looked at costs
// nothing. A line at the top says while they are being worked out.
//
// Once the pages that use the rules have been checked, a section "页面使用情况" under the
// summary gives the rules and bytes used, unused and unknown, in all, per sheet and per page.
#include "analysis/statistics.h"
#include "coverage/judgement.h"
#include "document/statistics_views.h"
#include "rules/rule_table.h"

#include <QWidget>

#include <memory>
#include <thread>

class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

class ColorPalette;
class CountBars;

class StatisticsTab : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsTab(QWidget* parent = nullptr);
    ~StatisticsTab() override;  // waits for a worker still counting

    // The rules to count from now on; counted at once when the tab is shown, else when it is
    // next shown.
    void 设置规则表(const 规则表& table);
    bool 正在统计() const { return 正在统计_; }
    // The figures shown; nullptr before the first ones.
    const analysis::Statistics* 统计() const { return 统计_.get(); }

    // The views (named for tests and the accessibility tree); all but the status line are made
    // when the tab is first shown.
    QLabel* 状态行 = nullptr;
    SpecificityGraph* 特异性图 = nullptr;
    QTreeWidget* 特异选择符表 = nullptr;
    ColorPalette* 调色板 = nullptr;
    CountBars* 字号条 = nullptr;
    CountBars* 字体条 = nullptr;
    CountBars* 层叠条 = nullptr;
    QTreeWidget* 规则种类表 = nullptr;
    QTreeWidget* 重复表 = nullptr;
    QTreeWidget* 前缀表 = nullptr;
    // A summary figure by its caption ("样式规则", "选择符" ...); nullptr for none.
    QLabel* 总数(const QString& caption) const;

    // The figures of the coverage section: in all, per sheet (by its name), per page.
    struct 覆盖数字 {
        struct 网页 {
            QString 地址;
            QString 状态;  // "ok", "unsettled", "failed"
            QString 说明;
            coverage::覆盖汇总 汇总;
        };
        coverage::覆盖汇总 合计;
        std::vector<std::pair<QString, coverage::覆盖汇总>> 各样式表;
        std::vector<网页> 各网页;
    };
    // The coverage section shows figures (nullptr: the section is not shown).
    void 设置覆盖(std::shared_ptr<const 覆盖数字> figures);
    const 覆盖数字* 覆盖() const { return 覆盖_.get(); }
    // The section's views (made with the others): its heading, a figure by caption ("已使用规则"
    // ...), the line that sums it up and the table per sheet and per page.
    QWidget* 覆盖区 = nullptr;
    QLabel* 覆盖概要 = nullptr;
    QTreeWidget* 覆盖表 = nullptr;
    QLabel* 覆盖总数(const QString& caption) const;

Q_SIGNALS:
    // A selector, a duplicate or a point of the graph was clicked: rule (its 1-based number in
    // the rule list) is to be shown.
    void ruleChosen(qsizetype rule);
    // A colour of the palette was clicked (its value as written).
    void colorChosen(const QString& value);
    // New figures are on the tab.
    void statisticsShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void 创建视图();
    void 开始统计();
    // The figures, and the specificity graph's sample of them, both made on the worker.
    struct 结果 {
        analysis::Statistics statistics;
        SpecificityGraph::Sample graph;
    };
    void 统计完成(std::shared_ptr<结果> result, qint64 milliseconds);
    void 显示统计(SpecificityGraph::Sample graph);
    void 填入总数();
    void 创建覆盖区(QWidget* content);
    void 填入覆盖();
    void 填入表格();
    void 点击条目(QTreeWidgetItem* item);
    void 展开条目(QTreeWidgetItem* item);
    void 等待工作线程();

    规则表 规则表_;       // the table given last
    规则表 已统计的表_;   // the one being (or last) counted: the tooltips read its selectors
    bool 需要统计_ = false;
    bool 正在统计_ = false;
    std::unique_ptr<analysis::Statistics> 统计_;
    std::thread 工作线程_;
    QScrollArea* 滚动区_ = nullptr;
    QWidget* 总数区_ = nullptr;
    std::shared_ptr<const 覆盖数字> 覆盖_;
};

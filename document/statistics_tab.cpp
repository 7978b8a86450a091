/*
 * Lays out the statistics page and keeps its figures in step with the rule table given last. A new
 * table only sets 需要统计_; 开始统计 clears it and starts one worker when the tab is visible or next
 * shown, and the worker posts its result back to the tab's own thread, where 统计完成 fills the views
 * or starts over. Members are touched on that thread only, so there are no locks. Coverage figures
 * take a separate path: 设置覆盖 stores them and 填入覆盖 writes them, whether they arrive before or after
 * the views are made. Labels are found again through object names built from their captions.
 */
#include "document/statistics_tab.h"

#include "analysis/sheet_reader.h"
#include "analysis/statistics_figures.h"
#include "analysis/statistics_report.h"
#include "document/statistics_views.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The most rows a table of the tab lists in one group; the JSON output of qinghe-css stats has
// them all.
constexpr qsizetype kRows = 500;
// The most rules a duplicate lists under it when opened.
constexpr qsizetype kRulesListed = 200;
// The rule numbers a duplicate's row shows.
constexpr qsizetype kRuleNumbersShown = 12;

// Both roles are stored in column 0, whichever column is clicked. An item without the role reads
// back as 0 or an empty list, so group headings need no special case.
constexpr int kRuleRole = Qt::UserRole;        // the rule a click shows (0: none)
constexpr int kRulesRole = Qt::UserRole + 1;   // the rules of a duplicate, listed when opened

// The larger margin above than below ties a heading to the view that follows it.
QLabel* 标题(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    label->setContentsMargins(0, 10, 0, 2);
    return label;
}

// The name becomes both the object name and the accessible name, so changing it changes what
// lookups by name and screen readers find. Uniform row heights spare the view from measuring each
// row, which holds only while rows stay one line of the same font.
QTreeWidget* 新表(const QStringList& headers, const QString& name, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setAccessibleName(name);
    tree->setHeaderLabels(headers);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMinimumHeight(200);
    tree->header()->setStretchLastSection(true);
    return tree;
}

// An item with rule 0 gets no tooltip, because a click on it leads nowhere.
QTreeWidgetItem* 条目(QTreeWidgetItem* parent, const QStringList& texts, qsizetype rule = 0)
{
    auto* item = new QTreeWidgetItem(parent, texts);
    item->setData(0, kRuleRole, qlonglong(rule));
    if (rule > 0)
        item->setToolTip(0, QStringLiteral("单击：在“分解规则”页中显示规则 %1").arg(rule));
    return item;
}

// The rules of a duplicate: its first one on a click, all of them when it is opened.
template <typename Rules>
QTreeWidgetItem* 重复条目(QTreeWidgetItem* parent, const QStringList& texts, const Rules& rules)
{
    // The numbers are copied into the item, so opening it later does not depend on the statistics
    // object, which the next count replaces. With 350 rules the first 200 are kept.
    QVariantList list;
    for (auto rule = rules.begin(); rule != rules.end() && list.size() < kRulesListed; ++rule)
        list.append(qlonglong(*rule));
    // An empty list falls back to 0, which a click ignores.
    QTreeWidgetItem* item = 条目(parent, texts, list.isEmpty() ? 0 : qsizetype(list.first().toLongLong()));
    item->setData(0, kRulesRole, list);
    // The item has no children yet, and Qt would draw no arrow for it; the indicator is what lets
    // it be opened and its children be made then.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// "……另有 N 项" after the first kRows entries of a group.
void 其余(QTreeWidgetItem* group, qsizetype total)
{
    // A group of 503 entries shows 500 rows and a last one saying 3 more; at exactly 500 nothing
    // is added.
    if (total > kRows)
        new QTreeWidgetItem(group, {QStringLiteral("……另有 %1 项（完整列表见 qinghe-css stats --json）").arg(total - kRows)});
}

// Adds one heading with the full count and calls row(group, entry) for at most kRows entries; row
// creates the item itself, so each table chooses its own columns.
template <typename List, typename Row>
void 填入组(QTreeWidget* tree, const QString& heading, const List& list, Row row)
{
    auto* group = new QTreeWidgetItem(tree, {QStringLiteral("%1（%2）").arg(heading).arg(list.size())});
    // Spanning and expanding are states of the view, so they work only because the item was
    // constructed inside the tree.
    group->setFirstColumnSpanned(true);
    for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kRows); ++i)
        row(group, list[i]);
    其余(group, list.size());
    group->setExpanded(true);
}

// The captions of the coverage section's figures, in order.
const QStringList& 覆盖标题()
{
    static const QStringList captions{QStringLiteral("已使用规则"), QStringLiteral("未使用规则"),
                                      QStringLiteral("无法判断的规则"), QStringLiteral("未使用字节占比")};
    return captions;
}

// Gives one decimal: 1 of 8 becomes "12.5%". A whole of 0 or less gives an empty string instead of
// a division by zero, and a caller wanting a dash has to put it there itself.
QString 占比(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return {};
    return QStringLiteral("%1%").arg(double(part) * 100.0 / double(whole), 0, 'f', 1);
}

// A figure shown large, "—" until it is known; a screen reader reads it with its caption (the
// caption label under it is only seen).
QLabel* 大数字(const QString& name, const QString& caption, QWidget* parent)
{
    auto* figure = new QLabel(QStringLiteral("—"), parent);
    figure->setTextFormat(Qt::PlainText);
    figure->setObjectName(name);
    figure->setAccessibleName(caption + QStringLiteral("：—"));
    figure->setAccessibleDescription(caption);
    QFont big = figure->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    figure->setFont(big);
    return figure;
}

// One row of the coverage table: its name, then the figures (bytes only where known).
QTreeWidgetItem* 覆盖行(QTreeWidgetItem* parent, const QString& name, const coverage::覆盖汇总& s, bool bytes)
{
    const QString none = QStringLiteral("—");
    QStringList texts{name,
                      QString::number(s.规则),
                      QString::number(s.使用),
                      QString::number(s.未使用),
                      QString::number(s.未知),
                      QString::number(s.未判定),
                      bytes ? QString::number(s.字节) : none,
                      bytes ? QString::number(s.使用字节) : none,
                      bytes ? QString::number(s.未使用字节) : none,
                      bytes ? QString::number(s.未知字节) : none};
    auto* item = new QTreeWidgetItem(parent, texts);
    item->setToolTip(0, name);
    for (int c = 1; c < item->columnCount(); ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Entries here are counts of a text and not of one rule, so the items keep rule 0 and do nothing
// when clicked.
void 填入计数组(QTreeWidget* tree, const QString& heading, const QList<analysis::Count>& counts)
{
    填入组(tree, heading, counts, [](QTreeWidgetItem* group, const analysis::Count& c) {
        条目(group, {c.text, QString::number(c.count)});
    });
}

}  // namespace

// Only the status line is made here; the other view pointers stay null until the first showEvent.
StatisticsTab::StatisticsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    状态行 = new QLabel(QStringLiteral("打开此页时统计。"), this);
    状态行->setObjectName(QStringLiteral("统计状态"));
    状态行->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(状态行);
}

// The wait must come before the members go: destroying a std::thread that is still joinable ends
// the program, and the worker still uses this to post its result. A result already posted is
// dropped by Qt together with the object.
StatisticsTab::~StatisticsTab()
{
    等待工作线程();
}

// Blocks until the worker has ended; does nothing when none was started or it was joined before.
void StatisticsTab::等待工作线程()
{
    if (工作线程_.joinable())
        工作线程_.join();
}

// The views are made when the tab is first shown: a window whose statistics are never looked at
// does not make them.
void StatisticsTab::创建视图()
{
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    滚动区_ = new QScrollArea(this);
    滚动区_->setWidgetResizable(true);
    滚动区_->setFrameShape(QFrame::NoFrame);
    // The stretch gives the scroll area all spare height, so the status line keeps its own.
    layout->addWidget(滚动区_, 1);
    auto* content = new QWidget(滚动区_);
    auto* page = new QVBoxLayout(content);

    总数区_ = new QWidget(content);
    auto* grid = new QGridLayout(总数区_);
    grid->setHorizontalSpacing(24);
    // The summary figures of the table of figures, in its order.
    QStringList captions;
    // Empty statistics are enough here, as only captions and the summary flag are read. 填入总数 later
    // looks labels up by these captions without a null check, so the summary captions must not
    // depend on the counted values.
    for (const analysis::Figure& f : analysis::statisticsFigures(analysis::Statistics{})) {
        if (f.summary)
            captions.append(f.caption);
    }
    constexpr int kPerRow = 7;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        QLabel* figure = 大数字(QStringLiteral("总数:") + captions[i], captions[i], 总数区_);
        auto* caption = new QLabel(captions[i], 总数区_);
        // Each figure takes two grid rows, number above caption. Index 8 lands in column 1 with
        // its number in row 2 and its caption in row 3.
        const int row = int(i / kPerRow) * 2;
        const int column = int(i % kPerRow);
        grid->addWidget(figure, row, column);
        grid->addWidget(caption, row + 1, column);
    }
    page->addWidget(总数区_);
    创建覆盖区(content);
    page->addWidget(覆盖区);

    page->addWidget(标题(QStringLiteral("特异性（按源顺序；单击一点显示它的规则）"), content));
    特异性图 = new SpecificityGraph(content);
    特异性图->setMinimumHeight(180);
    page->addWidget(特异性图);
    page->addWidget(标题(QStringLiteral("最特异的选择符"), content));
    特异选择符表 = 新表({QStringLiteral("选择符"), QStringLiteral("特异性"), QStringLiteral("规则")},
                      QStringLiteral("最特异的选择符"), content);
    特异选择符表->setMinimumHeight(160);
    特异选择符表->setRootIsDecorated(false);
    page->addWidget(特异选择符表);

    page->addWidget(标题(QStringLiteral("颜色（按色系；单击一种颜色列出用到它的规则）"), content));
    调色板 = new ColorPalette(content);
    page->addWidget(调色板);

    auto* bars = new QHBoxLayout;
    // Takes the address of the member pointer, so that the new bars are stored in the tab as well
    // as laid out. The equal stretch of 1 shares the width evenly among the columns.
    const auto barColumn = [&](const QString& heading, CountBars** bar, const QString& name) {
        auto* column = new QVBoxLayout;
        column->addWidget(标题(heading, content));
        *bar = new CountBars(content);
        (*bar)->setObjectName(name);
        (*bar)->setAccessibleName(name);
        column->addWidget(*bar);
        column->addStretch(1);
        bars->addLayout(column, 1);
    };
    barColumn(QStringLiteral("字号"), &字号条, QStringLiteral("字号"));
    barColumn(QStringLiteral("字体"), &字体条, QStringLiteral("字体"));
    barColumn(QStringLiteral("z-index"), &层叠条, QStringLiteral("z-index"));
    page->addLayout(bars);

    page->addWidget(标题(QStringLiteral("@规则"), content));
    规则种类表 = 新表({QStringLiteral("@规则"), QStringLiteral("次数")}, QStringLiteral("@规则"), content);
    page->addWidget(规则种类表);
    page->addWidget(标题(QStringLiteral("重复（单击显示规则，展开列出每一条）"), content));
    重复表 = 新表({QStringLiteral("内容"), QStringLiteral("规则")}, QStringLiteral("重复"), content);
    重复表->setMinimumHeight(260);
    page->addWidget(重复表);
    page->addWidget(标题(QStringLiteral("浏览器前缀与旧式写法"), content));
    前缀表 = 新表({QStringLiteral("名称"), QStringLiteral("次数")}, QStringLiteral("浏览器前缀"), content);
    page->addWidget(前缀表);
    page->addStretch(1);
    // The scroll area takes ownership of the page, which is handed over once its layout is filled.
    滚动区_->setWidget(content);

    for (QTreeWidget* tree : {特异选择符表, 重复表})
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { 点击条目(item); });
    connect(重复表, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { 展开条目(item); });
    connect(特异性图, &SpecificityGraph::ruleClicked, this, &StatisticsTab::ruleChosen);
    connect(调色板, &ColorPalette::colorClicked, this, &StatisticsTab::colorChosen);
    // The callback reads the member at the time it is called, so it need not be set again after
    // each count.
    特异性图->setDescribe([this](qsizetype rule) { return 已统计的表_.选择符(rule); });
}

// Builds the section whether or not there are figures, and leaves it to 填入覆盖 to hide it.
void StatisticsTab::创建覆盖区(QWidget* content)
{
    覆盖区 = new QWidget(content);
    覆盖区->setObjectName(QStringLiteral("页面使用情况"));
    auto* layout = new QVBoxLayout(覆盖区);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(标题(QStringLiteral("页面使用情况"), 覆盖区));
    auto* figures = new QWidget(覆盖区);
    auto* grid = new QGridLayout(figures);
    grid->setHorizontalSpacing(24);
    grid->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < 覆盖标题().size(); ++i) {
        const QString& caption = 覆盖标题()[i];
        QLabel* figure = 大数字(QStringLiteral("覆盖:") + caption, caption, figures);
        grid->addWidget(figure, 0, int(i));
        grid->addWidget(new QLabel(caption, figures), 1, int(i));
    }
    // The empty column after the last figure takes the spare width, which keeps the figures
    // together at the left.
    grid->setColumnStretch(int(覆盖标题().size()), 1);
    layout->addWidget(figures);
    覆盖概要 = new QLabel(覆盖区);
    覆盖概要->setObjectName(QStringLiteral("覆盖概要"));
    覆盖概要->setTextFormat(Qt::PlainText);
    覆盖概要->setWordWrap(true);
    覆盖概要->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(覆盖概要);
    覆盖表 = 新表({QStringLiteral("样式表或网页"), QStringLiteral("规则"), QStringLiteral("已使用"), QStringLiteral("未使用"),
                  QStringLiteral("无法判断"), QStringLiteral("未判定"), QStringLiteral("字节"), QStringLiteral("已使用字节"),
                  QStringLiteral("未使用字节"), QStringLiteral("无法判断字节")},
                 QStringLiteral("页面使用情况"), 覆盖区);
    覆盖表->setMinimumHeight(180);
    // Undoes the stretch set by 新表: the last column holds a right-aligned number, which would
    // otherwise move far from its neighbours.
    覆盖表->header()->setStretchLastSection(false);
    layout->addWidget(覆盖表);
    // Figures given before the views existed were only stored; this puts them on the new section
    // or hides it.
    填入覆盖();
}

// Gives nullptr both before the section is made and for a caption it does not have.
QLabel* StatisticsTab::覆盖总数(const QString& caption) const
{
    return 覆盖区 != nullptr ? 覆盖区->findChild<QLabel*>(QStringLiteral("覆盖:") + caption) : nullptr;
}

// The figures are shared and const, so the tab keeps them without a copy. Without views nothing
// more happens until 创建覆盖区 runs.
void StatisticsTab::设置覆盖(std::shared_ptr<const 覆盖数字> figures)
{
    覆盖_ = std::move(figures);
    if (覆盖区 != nullptr)
        填入覆盖();
}

// Needs 覆盖区 to exist, which both callers ensure. It rewrites the whole section each time.
void StatisticsTab::填入覆盖()
{
    // With no figures the section is hidden and its old texts stay in the labels, unseen, until
    // the next figures overwrite them.
    覆盖区->setVisible(覆盖_ != nullptr);
    if (覆盖_ == nullptr)
        return;
    const coverage::覆盖汇总& all = 覆盖_->合计;
    // These captions must match 覆盖标题 exactly: each label is looked up by its caption and used
    // without a null check.
    const std::pair<QString, QString> figures[] = {
        {QStringLiteral("已使用规则"), QString::number(all.使用)},
        {QStringLiteral("未使用规则"), QString::number(all.未使用)},
        {QStringLiteral("无法判断的规则"), QString::number(all.未知)},
        {QStringLiteral("未使用字节占比"), all.字节 > 0 ? 占比(all.未使用字节, all.字节) : QStringLiteral("—")}};
    for (const auto& [caption, text] : figures) {
        QLabel* figure = 覆盖总数(caption);
        figure->setText(text);
        figure->setAccessibleName(caption + QStringLiteral("：") + text);
    }
    QString summary = QStringLiteral("检查了 %1 个网页：%2 条规则中已使用 %3 条，未使用 %4 条，无法判断 %5 条，未判定 %6 条。")
                          .arg(覆盖_->各网页.size())
                          .arg(all.规则)
                          .arg(all.使用)
                          .arg(all.未使用)
                          .arg(all.未知)
                          .arg(all.未判定);
    // Shown only when there are such rules; they are a part of the used ones, not a further group
    // to add to the total.
    if (all.媒体不符 > 0)
        summary += QStringLiteral("已使用的规则中有 %1 条只在不符合页面宽度的媒体查询下匹配。").arg(all.媒体不符);
    summary += QStringLiteral("\n样式表共 %1 字节：已使用的规则 %2 字节（%3），未使用的 %4 字节（%5），无法判断的 %6 字节（%7）。")
                   .arg(all.字节)
                   .arg(all.使用字节)
                   .arg(占比(all.使用字节, all.字节))
                   .arg(all.未使用字节)
                   .arg(占比(all.未使用字节, all.字节))
                   .arg(all.未知字节)
                   .arg(占比(all.未知字节, all.字节));
    覆盖概要->setText(summary);

    // Painting is held back while the table is rebuilt and sized, and must be switched on again at
    // the end or the table stays frozen.
    覆盖表->setUpdatesEnabled(false);
    覆盖表->clear();
    覆盖行(覆盖表->invisibleRootItem(), QStringLiteral("全部"), all, true);
    auto* sheets = new QTreeWidgetItem(覆盖表, {QStringLiteral("各样式表（%1）").arg(覆盖_->各样式表.size())});
    sheets->setFirstColumnSpanned(true);
    for (qsizetype i = 0; i < std::min<qsizetype>(qsizetype(覆盖_->各样式表.size()), kRows); ++i)
        覆盖行(sheets, 覆盖_->各样式表[std::size_t(i)].first, 覆盖_->各样式表[std::size_t(i)].second, true);
    其余(sheets, qsizetype(覆盖_->各样式表.size()));
    sheets->setExpanded(true);
    auto* pages = new QTreeWidgetItem(覆盖表, {QStringLiteral("各网页（%1）").arg(覆盖_->各网页.size())});
    pages->setFirstColumnSpanned(true);
    for (qsizetype i = 0; i < std::min<qsizetype>(qsizetype(覆盖_->各网页.size()), kRows); ++i) {
        const 覆盖数字::网页& page = 覆盖_->各网页[std::size_t(i)];
        // A failed page gets its address and a note instead of numbers, so that zeros are not
        // taken for a result. The tooltip gives the explanation, or the address when there is
        // none.
        if (page.状态 == u"failed") {
            auto* item = new QTreeWidgetItem(pages, {page.地址 + QStringLiteral("（没有检查）")});
            item->setToolTip(0, page.说明.isEmpty() ? page.地址 : page.说明);
            continue;
        }
        // Pages are listed with rule counts only; the byte columns show a dash.
        QTreeWidgetItem* item = 覆盖行(pages, page.地址, page.汇总, false);
        // Replaces the tooltip 覆盖行 has just set, hence the address is repeated in it.
        if (page.状态 == u"unsettled")
            item->setToolTip(0, page.地址 + QStringLiteral("\n网页在等待期限内没有静止下来，按期限到时的样子计数。"));
    }
    其余(pages, qsizetype(覆盖_->各网页.size()));
    pages->setExpanded(true);
    覆盖表->resizeColumnToContents(0);
    // Caps the name column, so that a long address does not push the numbers out of sight: a width
    // of 1200 becomes 500, one of 300 stays.
    覆盖表->setColumnWidth(0, std::min(覆盖表->columnWidth(0), 500));
    for (int c = 1; c < 覆盖表->columnCount(); ++c)
        覆盖表->resizeColumnToContents(c);
    覆盖表->setUpdatesEnabled(true);
}

// Gives nullptr before the views are made and for captions that are not summary figures.
QLabel* StatisticsTab::总数(const QString& caption) const
{
    return 总数区_ != nullptr ? 总数区_->findChild<QLabel*>(QStringLiteral("总数:") + caption) : nullptr;
}

// The flag is set before the visibility check, so a hidden tab remembers that it is out of date
// and showEvent catches up. Several tables given during one count lead to a single further count,
// of the last one.
void StatisticsTab::设置规则表(const 规则表& table)
{
    规则表_ = table;
    需要统计_ = true;
    if (isVisible())
        开始统计();
}

// The views must be made before a count starts, because the code that shows its result uses them
// unchecked. Showing the tab again with an unchanged table starts nothing.
void StatisticsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (滚动区_ == nullptr)
        创建视图();
    if (需要统计_)
        开始统计();
}

void StatisticsTab::开始统计()
{
    // Leaving 需要统计_ set is what makes 统计完成 notice the newer table.
    if (正在统计_)
        return;  // the table given meanwhile is counted when this count is done
    // Cleared before the worker starts, so that any table given from here on sets it again and is
    // not lost.
    需要统计_ = false;
    正在统计_ = true;
    // Rules are numbered from 1, so the table's size is one more than the number of rules.
    状态行->setText(QStringLiteral("正在统计 %1 条规则……").arg(规则表_.size() - 1));
    // Assigning to a std::thread that is still joinable would end the program, so the finished one
    // has to be joined first.
    等待工作线程();  // done already: it only delivers its figures before it ends
    已统计的表_ = 规则表_;
    // The worker has a copy of its own: the window may replace its table meanwhile.
    工作线程_ = std::thread([this, table = 规则表_] {
        QElapsedTimer timer;
        timer.start();
        // Held by a shared pointer, so that the queued call carries the result across threads
        // without copying the statistics.
        auto result = std::make_shared<结果>(结果{analysis::analyzeRuleTable(table), {}});
        result->graph = SpecificityGraph::sample(result->statistics.specificity.sequence, result->statistics.specificity.sequenceRules);
        // Covers the analysis and the graph's sample, not the time the result waits in the event
        // queue.
        const qint64 ms = timer.elapsed();
        // The tab waits for this thread before it goes: it is there to receive the figures.
        QMetaObject::invokeMethod(this, [this, result, ms] { 统计完成(result, ms); }, Qt::QueuedConnection);
    });
}

// Runs on the tab's thread through the queued call, which is why it may touch widgets and flags.
void StatisticsTab::统计完成(std::shared_ptr<结果> result, qint64 milliseconds)
{
    正在统计_ = false;
    // 正在统计_ has to be false by now, or 开始统计 would return at once. If the tab is hidden, the
    // outdated figures are shown all the same and the flag stays set, so the next showEvent counts
    // again.
    if (需要统计_ && isVisible()) {
        开始统计();  // the table changed while it was counted
        return;
    }
    // Frees the previous statistics, so a pointer obtained earlier from 统计() must not be used past
    // this point.
    统计_ = std::make_unique<analysis::Statistics>(std::move(result->statistics));
    显示统计(std::move(result->graph));
    // Reads the count from 统计_, as the statistics inside result have been moved from.
    状态行->setText(QStringLiteral("统计了 %1 条规则，用时 %2 毫秒。").arg(统计_->ruleRows).arg(milliseconds));
    emit statisticsShown();
}

// Needs 统计_ to be set already; the sample comes separately because the worker prepared it.
void StatisticsTab::显示统计(SpecificityGraph::Sample graph)
{
    const analysis::Statistics& s = *统计_;
    填入总数();
    特异性图->setSample(std::move(graph));
    调色板->setColors(s.colors);
    字号条->setCounts(s.fontSizes);
    字体条->setCounts(s.fontFamilies);
    层叠条->setCounts(s.zIndexes);
    填入表格();
}

// Overwrites the text and the accessible name together, so that what is seen and what is read
// aloud agree.
void StatisticsTab::填入总数()
{
    for (const analysis::Figure& f : analysis::statisticsFigures(*统计_)) {
        if (!f.summary)
            continue;
        // A screen reader reads the figure with its caption: the caption label under it is
        // only seen.
        QLabel* figure = 总数(f.caption);
        figure->setText(f.text);
        figure->setAccessibleName(f.caption + QStringLiteral("：") + f.text);
    }
}

// Rebuilds all four tables from 统计_. Items of the previous count are deleted by clear, so no
// pointer to one may be kept across a count.
void StatisticsTab::填入表格()
{
    const analysis::Statistics& s = *统计_;
    for (QTreeWidget* tree : {特异选择符表, 规则种类表, 重复表, 前缀表}) {
        tree->setUpdatesEnabled(false);
        tree->clear();
    }

    // These rows sit at the root without groups, which is why the table was made without root
    // decoration.
    for (const analysis::RankedSelector& r : s.specificity.top)
        条目(特异选择符表->invisibleRootItem(), {r.selector, analysis::specificityText(r.specificity), QString::number(r.rule)}, r.rule);

    const analysis::AtRuleFigures& a = s.atRules;
    填入计数组(规则种类表, QStringLiteral("各种@规则"), a.kinds);
    填入计数组(规则种类表, QStringLiteral("媒体查询"), a.mediaQueries);
    填入计数组(规则种类表, QStringLiteral("@supports 条件"), a.supportsConditions);

    填入组(重复表, QStringLiteral("同一上下文中重复的选择符"), s.duplicateSelectors,
          [](QTreeWidgetItem* group, const analysis::DuplicateSelector& d) {
              // Passing both strings to one arg call replaces them in a single pass, so a "%2"
              // inside a selector stays as it is.
              const QString where = d.context.isEmpty() ? d.selector : QStringLiteral("%1（在 %2 中）").arg(d.selector, d.context);
              重复条目(group, {where, analysis::ruleListText(d.rules, kRuleNumbersShown)}, d.rules);
          });
    填入组(重复表, QStringLiteral("声明块相同的规则"), s.duplicateBlocks, [](QTreeWidgetItem* group, const analysis::DuplicateBlock& d) {
        const QString where = d.context.isEmpty() ? QStringLiteral("%1 条规则").arg(d.rules.size())
                                                  : QStringLiteral("%1 条规则（在 %2 中）").arg(d.rules.size()).arg(d.context);
        重复条目(group, {where, analysis::ruleListText(d.rules, kRuleNumbersShown)}, d.rules);
    });
    填入组(重复表, QStringLiteral("被后面覆盖的声明"), s.overridden, [](QTreeWidgetItem* group, const analysis::OverriddenDeclaration& o) {
        条目(group, {QStringLiteral("第 %1 条声明：%2").arg(o.declaration).arg(o.property), QString::number(o.rule)}, o.rule);
    });
    填入组(重复表, QStringLiteral("空规则"), s.emptyRules, [](QTreeWidgetItem* group, qsizetype rule) {
        条目(group, {QStringLiteral("规则 %1").arg(rule), QString::number(rule)}, rule);
    });

    填入计数组(前缀表, QStringLiteral("带前缀的属性"), s.prefixedProperties);
    填入计数组(前缀表, QStringLiteral("带前缀的值"), s.prefixedValues);
    填入计数组(前缀表, QStringLiteral("带前缀的选择符"), s.prefixedSelectors);
    填入计数组(前缀表, QStringLiteral("带前缀的@规则"), s.prefixedAtRules);
    填入组(前缀表, QStringLiteral("旧式 hack"), s.hacks, [](QTreeWidgetItem* group, const analysis::RuleCount& h) {
        重复条目(group, {h.text, QString::number(h.count)}, h.rules);
    });

    // Widths are measured only now that the rows are in, with the first column capped at 600 so
    // that long selectors leave room for the others.
    for (QTreeWidget* tree : {特异选择符表, 规则种类表, 重复表, 前缀表}) {
        tree->resizeColumnToContents(0);
        tree->setColumnWidth(0, std::min(tree->columnWidth(0), 600));
        tree->setUpdatesEnabled(true);
    }
}

// Rule numbers start at 1, so 0 stands for items that have no rule, such as group headings and the
// line about further entries.
void StatisticsTab::点击条目(QTreeWidgetItem* item)
{
    const qsizetype rule = item != nullptr ? qsizetype(item->data(0, kRuleRole).toLongLong()) : 0;
    if (rule > 0)
        emit ruleChosen(rule);
}

// Makes the child rows on first opening, so that a table with many duplicates does not look up a
// selector for every rule in advance.
void StatisticsTab::展开条目(QTreeWidgetItem* item)
{
    // Children already present mean a group or an item opened before; without this check each
    // reopening would list the rules again. An empty group passes it but has no stored list, so
    // nothing is added.
    if (item->childCount() > 0)
        return;
    const QVariantList rules = item->data(0, kRulesRole).toList();
    for (const QVariant& rule : rules) {
        const qsizetype n = qsizetype(rule.toLongLong());
        // The selector is filled in last, so a percent sign in it is not taken for a placeholder.
        条目(item, {QStringLiteral("规则 %1：%2").arg(n).arg(已统计的表_.选择符(n)), QString::number(n)}, n);
    }
}

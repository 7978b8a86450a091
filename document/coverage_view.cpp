/*
 * Shows which rules the checked pages use and turns the unused ones into a removal request.
 * 检查页面使用情况 takes pages and width from the dialog and starts the controller; the controller's
 * judged signal then leads to 显示覆盖, which refreshes the list, the buttons, the figures and the
 * page matches. The judgement stays with the controller: methods that need it fetch the shared
 * pointer anew and hold it while they use its results, and a null pointer means there is no
 * judgement to show. Nothing is deleted from the table here; a confirmed removal goes out as a
 * signal.
 */
#include "document/coverage_view.h"

#include "document/coverage_controller.h"
#include "document/coverage_pages_dialog.h"
#include "document/declaration_view.h"
#include "document/page_progress.h"
#include "document/rule_list_model.h"
#include "document/rule_list_view.h"
#include "document/view_style.h"
#include "platform/dialogs.h"
#include "widgets/report_list.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

namespace {

// The name of the rule list's condition "只列未使用".
const QString k未使用条件 = QStringLiteral("未使用的规则");

}  // namespace

CoverageView::CoverageView(QWidget* tab, QWidget* window, const 规则表& table, RuleListView& list,
                           DeclarationView& declarations, 文档 document)
    : window_(window),
      table_(table),
      list_(list),
      declarations_(declarations),
      document_(std::move(document)),
      controller_(std::make_unique<CoverageController>(table, window)),
      runDialog_([](CoveragePagesDialog& dialog) { return dialog.exec() == QDialog::Accepted; })
{
    filterButton_ = 新按钮(tab, QStringLiteral("只列未使用"), QStringLiteral("覆盖筛选"));
    filterButton_->setCheckable(true);
    filterButton_->setToolTip(QStringLiteral("只列出检查过的网页都没有用到的规则"));
    filterButton_->setEnabled(false);
    removeButton_ = 新按钮(tab, QStringLiteral("删除未使用的规则"), QStringLiteral("删除未使用"));
    removeButton_->setToolTip(QStringLiteral("删除检查过的网页都没有用到的规则和选择符（可以撤销）"));
    removeButton_->setEnabled(false);

    connect(controller_.get(), &CoverageController::judged, this, &CoverageView::显示覆盖);
    connect(filterButton_, &QPushButton::toggled, this, &CoverageView::只列未使用的规则);
    connect(removeButton_, &QPushButton::clicked, this, &CoverageView::删除未使用的规则);
    connect(&list_, &RuleListView::extraConditionsCleared, this, [this] {
        // Without the blocker the toggled signal would call back into the list through 只列未使用的规则
        // while the list is still reporting the change.
        const QSignalBlocker quiet(filterButton_);
        filterButton_->setChecked(false);
    });
}

// Defined here because the header only declares CoverageController, and the unique_ptr needs its
// full type to delete it.
CoverageView::~CoverageView() = default;

void CoverageView::设置对话框运行方式(std::function<bool(CoveragePagesDialog&)> run)
{
    runDialog_ = std::move(run);
}

bool CoverageView::可检查() const
{
    // Element 0 is not a rule, as the test for an index below 1 in 显示页面匹配 also shows, so a size of
    // 1 means there are no rules.
    return !controller_->正在检查() && table_.size() > 1;
}

// An outdated judgement gives true even if its plan is empty: a click is then kept in
// removePending_ until the new judgement arrives.
bool CoverageView::可删除未使用的规则() const
{
    const std::shared_ptr<const 覆盖判定> judged = controller_->判定();
    if (judged == nullptr || controller_->正在检查())
        return false;
    // A judgement on its way may find some.
    return !controller_->判定是最新的() || !judged->删除.empty();
}

void CoverageView::检查页面使用情况()
{
    if (!可检查())
        return;
    const CoverageController::检查设置& last = controller_->上次设置();
    QStringList pages = last.页面;
    if (pages.isEmpty())
        pages = document_.首次页面();
    CoveragePagesDialog dialog(pages, last.宽度, window_);
    if (!runDialog_(dialog))
        return;
    CoverageController::检查设置 settings;
    settings.页面 = dialog.页面();
    settings.宽度 = dialog.宽度();
    settings.样式表名称 = document_.样式表名称();
    settings.编码 = document_.编码();
    // The progress line is made after this, so a start that is refused leaves none behind.
    if (!controller_->开始(settings))
        return;
    // The window says how far the check is, and Esc or "取消" ends it.
    PageProgress::说明 words;
    words.开头 = QStringLiteral("正在检查页面使用情况：");
    words.计数 = QStringLiteral("已检查网页 %1/%2");
    words.取消提示 = QStringLiteral("停止检查页面使用情况（Esc）");
    const QString subject = settings.页面.size() == 1 ? settings.页面.constFirst()
                                                       : QStringLiteral("%1 个网页").arg(settings.页面.size());
    auto* 进度 = new PageProgress(window_, subject, words);
    进度->setProgress(0, int(settings.页面.size()));
    connect(controller_.get(), &CoverageController::progress, 进度, &PageProgress::setProgress);
    connect(进度, &PageProgress::cancelRequested, controller_.get(), &CoverageController::取消);
    connect(controller_.get(), &CoverageController::checkFinished, 进度, &PageProgress::finish);
}

void CoverageView::显示覆盖()
{
    const std::shared_ptr<const 覆盖判定> judged = controller_->判定();
    if (judged == nullptr)
        return;
    RuleListModel* model = list_.模型();
    // The first judgement adds the column and the row look, and column_ keeps the index from then
    // on. Later ones take the else branch and just tell the model that its rows changed, since the
    // cells read the current judgement when asked.
    if (column_ < 0) {
        // The model may outlive the view: a row asked for then has nothing to show.
        const QPointer<CoverageView> self(this);
        column_ = model->加入列(RuleListModel::列{
            QStringLiteral("页面匹配"),
            [self](qsizetype element, int role) { return self ? self->页面匹配数据(element, role) : QVariant(); }, 0});
        model->设置行外观(
            [self](qsizetype element, int role) { return self ? self->覆盖行外观(element, role) : QVariant(); });
        // Beside the selector, where it is in sight however narrow the list is.
        QHeaderView* header = list_.列表()->header();
        // moveSection counts visual positions while column_ is a logical index, which stays the
        // same after the move.
        header->moveSection(header->visualIndex(column_), RuleListModel::选择符列 + 1);
        list_.适应列宽();
        emit controlsShown();
        filterButton_->setEnabled(true);
    } else {
        model->全部已改();
    }
    removeButton_->setEnabled(可删除未使用的规则());
    // The filter reads the new judgement.
    if (filterButton_->isChecked())
        只列未使用的规则(true);

    auto figures = std::make_shared<StatisticsTab::覆盖数字>();
    figures->合计 = judged->汇总;
    const QStringList names = document_.样式表名称();
    // value() gives an empty name if the document now names fewer sheets than were judged, where
    // indexing would run out of range.
    for (std::size_t k = 0; k < judged->各样式表.size(); ++k)
        figures->各样式表.emplace_back(names.value(qsizetype(k)), judged->各样式表[k]);
    for (std::size_t p = 0; p < judged->页面.size(); ++p) {
        const coverage::覆盖报告::页面项& page = judged->页面[p];
        figures->各网页.push_back({page.地址, page.状态, page.说明,
                                   p < judged->各页面.size() ? judged->各页面[p] : coverage::覆盖汇总{}});
    }
    emit figuresReady(std::move(figures));
    显示页面匹配();

    if (removePending_ && controller_->判定是最新的()) {
        // Cleared before the call: the call may wait on its question, and a judgement shown
        // meanwhile must not start a second removal.
        removePending_ = false;
        删除未使用的规则();
    }
    emit shown();
}

void CoverageView::显示页面匹配()
{
    const std::shared_ptr<const 覆盖判定> judged = controller_->判定();
    const qsizetype index = list_.选中规则();
    if (judged == nullptr || index < 1) {
        declarations_.清空页面匹配();
        return;
    }
    declarations_.显示页面匹配(judged->查(table_, index), judged->页面);
}

QVariant CoverageView::页面匹配数据(qsizetype element, int role) const
{
    const std::shared_ptr<const 覆盖判定> judged = controller_ != nullptr ? controller_->判定() : nullptr;
    if (judged == nullptr)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const coverage::规则结果* r = judged->查(table_, element);
    // Only what was counted has a number: not a rule not judged, an unknown selector, or an
    // at-rule judged by its name.
    const bool counted = r != nullptr && !r->各页.isEmpty() && r->判定 != coverage::结论::未知;
    // A counted rule that matched nothing shows 0, so the dash is left for rules without a count.
    if (role == Qt::DisplayRole)
        return counted ? QVariant(qlonglong(r->合计)) : QVariant(QStringLiteral("—"));
    if (r == nullptr)
        return QStringLiteral("未判定：这条规则不在检查过的样式表中，或者它的选择符是检查之后改的");
    // The number of pages in the tip is that of the whole check, so 7 elements found on just one
    // of 3 pages read as 7 in 3 pages.
    QString tip = 结论说明(r->判定);
    if (r->判定 == coverage::结论::未知)
        tip += QStringLiteral("：网页的浏览器无法解析它的选择符");
    else if (r->各页.isEmpty())
        tip += r->判定 == coverage::结论::使用 ? QStringLiteral("：有已使用的规则用到它的名称")
                                                : QStringLiteral("：没有已使用的规则用到它的名称");
    else
        tip += QStringLiteral("：在 %1 个网页中共匹配 %2 个元素").arg(judged->页面.size()).arg(r->合计);
    if (r->只在不符媒体下)
        tip += QStringLiteral("（只在不符合页面宽度的媒体查询下）");
    return tip;
}

QVariant CoverageView::覆盖行外观(qsizetype element, int role) const
{
    if (role != Qt::ForegroundRole && role != Qt::AccessibleDescriptionRole)
        return {};
    const std::shared_ptr<const 覆盖判定> judged = controller_ != nullptr ? controller_->判定() : nullptr;
    const coverage::规则结果* r = judged != nullptr ? judged->查(table_, element) : nullptr;
    // Rules not judged or of unknown verdict keep the normal look, as nothing shows them to be
    // unused.
    if (r == nullptr || r->判定 != coverage::结论::未使用)
        return {};
    // An unused rule is greyed, and said to be unused to assistive technology.
    if (role == Qt::AccessibleDescriptionRole)
        return QStringLiteral("未使用的规则");
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

void CoverageView::只列未使用的规则(bool on)
{
    // The button differs from on when the call does not come from its own toggled signal; the
    // blocker keeps that signal from running this method a second time.
    if (filterButton_->isChecked() != on) {
        const QSignalBlocker quiet(filterButton_);
        filterButton_->setChecked(on);
    }
    const std::shared_ptr<const 覆盖判定> judged = controller_->判定();
    // If on is asked for before there is a judgement, the button stays down without a condition,
    // and 显示覆盖 sets it when the first judgement comes.
    if (!on || judged == nullptr) {
        list_.清除附加条件(k未使用条件);
        return;
    }
    // The test runs on the filter's threads, on a copy of the table: it holds the judgement.
    list_.设置附加条件({k未使用条件, [judged](const 规则表& table, qsizetype element) {
                           // A rule without a result is left out of the filtered list: it has no
                           // verdict, so it does not count as unused.
                           const coverage::规则结果* r = judged->查(table, element);
                           return r != nullptr && r->判定 == coverage::结论::未使用;
                       }});
}

void CoverageView::删除未使用的规则()
{
    const std::shared_ptr<const 覆盖判定> judged = controller_->判定();
    if (judged == nullptr) {
        platform::showMessage(window_, QStringLiteral("请先检查页面使用情况（工具 › 检查页面使用情况...）。"),
                              platform::MessageIcon::Information);
        return;
    }
    if (controller_->正在检查()) {
        platform::showMessage(window_, QStringLiteral("正在检查页面使用情况，检查完后再删除未使用的规则。"),
                              platform::MessageIcon::Information);
        return;
    }
    // This test stands before the empty-plan test and the question, because the plan belongs to
    // the table as it was judged. 显示覆盖 repeats the request once the judgement is current.
    if (!controller_->判定是最新的()) {
        // The table changed a moment ago: its judgement is on its way.
        removePending_ = true;
        return;
    }
    if (judged->删除.empty()) {
        platform::showMessage(window_, QStringLiteral("检查过的网页用到了所有已判定的规则，没有可以删除的。"),
                              platform::MessageIcon::Information);
        return;
    }
    QString what = QStringLiteral("%1 条未使用的规则").arg(judged->删除规则数);
    if (judged->删除选择符数 > 0)
        what += QStringLiteral("和 %1 个未使用的选择符").arg(judged->删除选择符数);
    if (!platform::askYesNo(window_, QStringLiteral("要删除%1吗？\n（检查了 %2 个网页；注释、空白和其余规则保持原样，可以撤销。）")
                                         .arg(what)
                                         .arg(judged->页面.size())))
        return;
    // judged keeps the plan alive during the emit, even if carrying it out makes the controller
    // replace its judgement.
    emit removalConfirmed(judged->删除);
}

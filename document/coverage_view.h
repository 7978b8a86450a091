#pragma once
// The pages that use a document window's rules, as its tab "分解规则" shows them (工具 ›
// "检查页面使用情况..."): the dialog asks for the pages (coverage_pages_dialog.h; a web page's
// own at first, then those of the last check), the check runs (coverage_controller.h) with the
// progress line telling how many pages are done, "取消" or Esc ending it. Once judged, the rule
// list has the column "页面匹配" (the elements a rule matched, summed over the pages; "—" for a
// rule not judged) with the unused rules greyed, the button "只列未使用" filters them, the list
// 页面匹配 under the declarations gives the selected rule's pages, and the figures go to the 统计
// tab; every later judgement (after each edit) is shown again. "删除未使用的规则" asks for every
// rule no page used, and each selector of a list no page used, to be removed as one edit, after
// a question.
#include "document/statistics_tab.h"
#include "editing/rule_editor.h"
#include "rules/rule_table.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CoverageController;
class CoveragePagesDialog;
class DeclarationView;
class QPushButton;
class QVariant;
class QWidget;
class RuleListView;

class CoverageView : public QObject {
    Q_OBJECT
public:
    // The signals' own name of the plan of a removal (moc reads ASCII type names only).
    using RemovalPlan = 规则编辑器::多处删除;

    // What the check takes from the document, asked when a check starts and when a judgement
    // is shown.
    struct 文档 {
        std::function<QStringList()> 样式表名称;  // the table's sheets, in its order (their names)
        std::function<QStringList()> 首次页面;   // offered before any check (a web page's own)
        std::function<QByteArray()> 编码;          // a single file's encoding (empty otherwise)
    };

    // The buttons are made on tab (which owns them; the window places them, and the layout gives
    // them no size before the first judgement); the dialog, the progress line and the messages go
    // on window. table, list and declarations outlive the view.
    CoverageView(QWidget* tab, QWidget* window, const 规则表& table, RuleListView& list,
                 DeclarationView& declarations, 文档 document);
    ~CoverageView() override;

    QPushButton* 筛选按钮() const { return filterButton_; }
    QPushButton* 删除按钮() const { return removeButton_; }
    CoverageController& 控制器() const { return *controller_; }
    // The column "页面匹配" of the rule list; -1 before the first judgement.
    int 匹配列() const { return column_; }
    // How the pages dialog is run: exec() by default; a test answers it in place.
    void 设置对话框运行方式(std::function<bool(CoveragePagesDialog&)> run);

    // No check is going on and the table has rules.
    bool 可检查() const;
    bool 可删除未使用的规则() const;
    void 检查页面使用情况();
    void 删除未使用的规则();
    void 只列未使用的规则(bool on);
    // The pages of the rule selected in the list, under its declarations.
    void 显示页面匹配();

Q_SIGNALS:
    // The first judgement has put the column into the list: the window makes room for the
    // buttons and the page list.
    void controlsShown();
    // The figures of a judgement, for the 统计 tab.
    void figuresReady(std::shared_ptr<StatisticsTab::覆盖数字> figures);
    // "删除未使用的规则" was confirmed: the plan of the judgement, to be carried out as one edit.
    void removalConfirmed(const RemovalPlan& plan);
    // The views show a judgement of the pages checked.
    void shown();

private:
    void 显示覆盖();
    QVariant 页面匹配数据(qsizetype element, int role) const;
    QVariant 覆盖行外观(qsizetype element, int role) const;

    QWidget* window_;
    const 规则表& table_;
    RuleListView& list_;
    DeclarationView& declarations_;
    文档 document_;
    std::unique_ptr<CoverageController> controller_;
    std::function<bool(CoveragePagesDialog&)> runDialog_;
    QPushButton* filterButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    int column_ = -1;
    bool removePending_ = false;  // "删除未使用的规则" once the table as it is has been judged
};

#pragma once
// The rule list of the tab "分解规则": the filter box above it, the list ListView1 (its rows and
// columns come from RuleListModel: the selector, its grouping context, its sheet and line), the
// count label Label2 ("规则数：N", and while filtered "规则数：N 筛选出：M") and the splitter
// between the list and the declaration view.
//
// A click on a row, or the selection moved with the keyboard, asks for the row's rule to be
// shown (ruleActivated); a mouse press on the list is told (pressed), and the right press, which
// opens the rule-list menu, leaves the selection as it is.
//
// Filtering: what is typed into the filter box (see rule_list_filter.h), with the conditions
// other views add (设置附加条件), filters the list as the user types, on worker threads; the
// window never waits for it. The selected rule stays selected when it passes. New columns go
// into the model (模型()->加入列), their widths follow the model's columns.
#include "document/rule_list_filter.h"
#include "rules/rule_table.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;
class ReportList;
class RuleListModel;

class RuleListView : public QObject {
    Q_OBJECT
public:
    // The controls are made on tab (the tab control they sit on, which owns them); the window
    // places them.
    explicit RuleListView(QWidget* tab);
    ~RuleListView() override;

    ReportList* 列表() const { return list_; }
    QLabel* 规则数标签() const { return count_; }
    QLineEdit* 筛选框() const { return filterBox_; }
    QWidget* 分隔条() const { return splitter_; }
    RuleListModel* 模型() const { return model_; }

    // Shows the rows of table (not owned: it stays as it is until 显示 is called again, with
    // nullptr while it is being replaced). A filter in force is applied to the new rows.
    void 显示(const 规则表* table);
    // The list filled anew from table: nothing selected, the count shown, the columns fitted.
    void 填充(const 规则表* table);
    // The names of the table's sheets, in its order, for the sheet column.
    void 设置样式表名称(const QStringList& names);
    // "规则数：" and the number of rules, and how many rows a filter lets through; while the
    // rules are being taken apart, a note instead.
    void 显示规则数();
    void 显示说明(const QString& text);

    // The rows shown, and the rules of the table whether shown or not.
    int 行数() const;
    qsizetype 规则数() const;
    // The selected row, -1 for none; its rule (the row's tag: its element in the table), -1.
    int 选中行() const;
    qsizetype 选中规则() const;
    // Selects the row of element rule, scrolled into sight, without asking for it to be shown;
    // an element that has no row clears the selection.
    void 选中(qsizetype rule);
    // The same for a rule asked for from elsewhere (the statistics): the row centred, the
    // start of its selector in sight; a filter that hides the rule is cleared first. False
    // when the table has no such element.
    bool 转到(qsizetype rule);

    // Filtering. The filter box's text; a colour puts "颜色:" and the colour into it.
    void 设置筛选文字(const QString& text);
    void 按颜色筛选(const QString& colour);
    // A condition of another view, in force until it is taken off (by its name).
    void 设置附加条件(const 规则筛选::附加条件& condition);
    void 清除附加条件(const QString& name);
    // The conditions in force (the box's and the others'); whether a filtering is going on.
    规则筛选 筛选条件() const;
    bool 正在筛选() const;

    // Whether at least two rules of the table have text's selector apart from letter case,
    // shown or not.
    bool 有相同项(const QString& text) const;
    // The text of a row, as shown.
    QString 行文本(int row) const;
    // Each column fitted to its content (after a column was added).
    void 适应列宽();

    // An edit of the table, told row by row (element row + 1 removed, inserted, replaced); many
    // rows at once inside 成批改动, after which the list is shown anew.
    void 删除行(int row, const std::function<void()>& change);
    void 插入行(int row, const std::function<void()>& change);
    void 行已改(int row);
    void 成批改动(const std::function<void()>& change);

Q_SIGNALS:
    void ruleActivated();
    void pressed(Qt::MouseButton button, const QPoint& globalPos);
    // The count label has a new text (the window sizes it to the text).
    void countShown();
    // The rows a filter lets through are in the list.
    void filtered();
    // 转到 took the other views' conditions off to show the rule asked for.
    void extraConditionsCleared();
    // The splitter was dragged: the list is to be width pixels wide.
    void splitterMoved(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void 应用筛选();
    void 筛选完成(quint64 run, std::vector<qint32> elements);
    void 筛选中途修改();
    void 保持选中(qsizetype element);

    QLabel* count_ = nullptr;
    QLineEdit* filterBox_ = nullptr;
    ReportList* list_ = nullptr;
    QWidget* splitter_ = nullptr;
    RuleListModel* model_ = nullptr;  // owned by the list
    RuleListFilter filter_;
    QTimer* slowFilter_ = nullptr;    // says so when a filtering takes a while
    const 规则表* table_ = nullptr;
    QList<规则筛选::附加条件> 附加_;
    规则筛选 已应用_;   // the conditions the rows shown passed (empty: all rows)
    规则筛选 进行中_;   // the conditions of the filtering going on
    quint64 run_ = 0;
    bool 正在填充_ = false;  // selecting rows shows nothing by itself
    bool 成批_ = false;      // inside 成批改动
};

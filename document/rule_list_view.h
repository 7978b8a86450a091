#pragma once
// The rule list of the tab "分解规则": the list ListView1, one row per rule of the table (its
// rows and columns come from RuleListModel), and the count label Label2 above it. A click on a
// row, or the selection moved with the keyboard, asks for the row's rule to be shown
// (ruleActivated); a mouse press on the list is told (pressed), and the right press, which
// opens the rule-list menu, leaves the selection as it is. New columns of the list go into
// RuleListModel and their widths here.
#include "rules/rule_table.h"

#include <QObject>
#include <QPoint>
#include <functional>

class QLabel;
class QTreeView;
class QWidget;
class RuleListModel;

class RuleListView : public QObject {
    Q_OBJECT
public:
    // The controls are made on tab (the tab control they sit on, which owns them); the window
    // places them.
    explicit RuleListView(QWidget* tab);

    QTreeView* 列表() const { return list_; }
    QLabel* 规则数标签() const { return count_; }

    // Shows the rows of table (not owned: it stays as it is until 显示 is called again, with
    // nullptr while it is being replaced).
    void 显示(const 规则表* table);
    // The list filled anew from table: nothing selected, the count shown, the column fitted.
    void 填充(const 规则表* table);
    // "规则数：" and the number of rows; while the rules are being taken apart, a note instead.
    void 显示规则数();
    void 显示说明(const QString& text);

    int 行数() const;
    // The selected row, -1 for none; its rule (the row's tag: its element in the table), -1.
    int 选中行() const;
    qsizetype 选中规则() const;
    // Selects the row of element rule, scrolled into sight, without asking for it to be shown;
    // an element that has no row clears the selection.
    void 选中(qsizetype rule);
    // The same for a rule asked for from elsewhere (the statistics): the row centred, the
    // start of its selector in sight. False when the element has no row.
    bool 转到(qsizetype rule);

    // Whether at least two rows have text's selector apart from letter case.
    bool 有相同项(const QString& text) const;
    // The text of a row, as shown.
    QString 行文本(int row) const;

    // An edit of the table, told row by row (element row + 1 removed, inserted, replaced).
    void 删除行(int row, const std::function<void()>& change);
    void 插入行(int row, const std::function<void()>& change);
    void 行已改(int row);

Q_SIGNALS:
    void ruleActivated();
    void pressed(Qt::MouseButton button, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* count_ = nullptr;
    QTreeView* list_ = nullptr;
    RuleListModel* model_ = nullptr;  // owned by the list
    const 规则表* table_ = nullptr;
    bool 正在填充_ = false;  // selecting rows shows nothing by itself
};

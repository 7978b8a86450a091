#pragma once
// The rows of the rule list ListView1: one per element of the rule table from 1 on, in table
// order, in one column "选择符" showing the selector exactly as the table holds it. Each row's tag
// (Qt::UserRole) is the index of its element. Read-only; texts are made only for the rows a
// view asks for. An edit of the table goes through 删除行/插入行/行已改, which tell the views
// about that one row (no rebuild of the list).
#include "rules/rule_table.h"

#include <QAbstractListModel>
#include <functional>

class RuleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RuleListModel(QObject* parent = nullptr);

    // Shows the rows of table (not owned: it stays as it is until 显示 is called again, with
    // nullptr to empty the list).
    void 显示(const 规则表* table);

    // change removes (inserts) element row + 1 of the table; the views hear of that row alone.
    void 删除行(int row, const std::function<void()>& change);
    void 插入行(int row, const std::function<void()>& change);
    // The element of the row was replaced.
    void 行已改(int row);

    // The tag of a row: its element's index in the table; -1 for no row.
    qint32 行标签(int row) const;
    // The text of a row, as shown.
    QString 行文本(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const 规则表* table_ = nullptr;
    int rows_ = 0;
};

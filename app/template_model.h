#pragma once
// The template browser's rows: a read-only table model over the listing, the proxy that
// filters and sorts it for the grid, and the CSS text of chosen rows.
#include "store/module_database.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

// The grid's read-only model over the listing: columns TI, PR and VA, headed 选择符, 属性 and 值.
class TemplateTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void 设置记录(QList<模板记录> rows);
    const QList<模板记录>& 记录() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<模板记录> rows_;
};

// What the grid shows of the model: the rows whose TI, PR or VA holds the filter text (letter
// case ignored), sorted by the chosen column. Rows equal in that column keep the store's order.
// Both read the rows directly, so a list of hundreds of thousands of rows filters and sorts
// without a detour through the model's item data.
class TemplateFilterModel : public QSortFilterProxyModel {
public:
    explicit TemplateFilterModel(TemplateTableModel* source, QObject* parent = nullptr);

    void 设置筛选(const QString& text);
    QString 筛选() const { return filter_; }
    // The rows behind the given grid rows, in the order given.
    QList<模板记录> 记录(const QList<int>& rows) const;
    // Rows are numbered as the grid shows them, 1 on.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Each row's place in the order of one column, worked out the first time the grid is
    // sorted by it: every later sort (after each letter typed into the filter) compares numbers.
    const QList<int>& 次序(int column) const;

    TemplateTableModel* source_;
    QString filter_;
    mutable QList<int> 次序_[3];
};

// The rows as CSS, one rule a line: TI{PR:VA;}
QString 模板CSS文本(const QList<模板记录>& rows);

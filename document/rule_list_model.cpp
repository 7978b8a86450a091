/*
 * Presents the rule table to Qt views as a flat, single-column list in which row r stands for
 * element r + 1. The row count is kept here, not read from the table, so an edit of the table has
 * to come through the remove, insert or changed call. The first two run the caller's change
 * between Qt's begin and end notifications and then move the count by one. Texts and tags are
 * worked out from the table on demand.
 */
#include "document/rule_list_model.h"

#include <limits>

RuleListModel::RuleListModel(QObject* parent) : QAbstractListModel(parent) {}

void RuleListModel::显示(const 规则表* table)
{
    beginResetModel();
    table_ = table;
    // Element 0 has no row: a table of size 5 gives 4 rows.
    const qsizetype rows = table ? table->size() - 1 : 0;
    rows_ = int(std::min<qsizetype>(rows, std::numeric_limits<int>::max()));
    endResetModel();
}

void RuleListModel::删除行(int row, const std::function<void()>& change)
{
    if (row < 0 || row >= rows_)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    change();
    --rows_;
    endRemoveRows();
}

void RuleListModel::插入行(int row, const std::function<void()>& change)
{
    // row == rows_ is allowed here, unlike in a removal: it appends after the last row.
    if (row < 0 || row > rows_ || table_ == nullptr)
        return;
    beginInsertRows(QModelIndex(), row, row);
    change();
    ++rows_;
    endInsertRows();
}

void RuleListModel::行已改(int row)
{
    if (row >= 0 && row < rows_)
        emit dataChanged(index(row), index(row));
}

qint32 RuleListModel::行标签(int row) const
{
    return row >= 0 && row < rows_ ? qint32(row + 1) : -1;
}

QString RuleListModel::行文本(int row) const
{
    return row >= 0 && row < rows_ ? table_->选择符(row + 1) : QString();
}

int RuleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= rows_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return 行文本(index.row());
    case Qt::UserRole:
        return 行标签(index.row());
    default:
        return {};
    }
}

QVariant RuleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("选择符");
    return {};
}

Qt::ItemFlags RuleListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

#include "app/template_model.h"

#include <algorithm>
#include <numeric>

namespace {

const QString& columnText(const 模板记录& row, int column)
{
    switch (column) {
    case 1: return row.PR;
    case 2: return row.VA;
    default: return row.TI;
    }
}

}  // namespace

// ---------------------------------------------------------------- TemplateTableModel

void TemplateTableModel::设置记录(QList<模板记录> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TemplateTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TemplateTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TemplateTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() > 2
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return columnText(rows_.at(index.row()), index.column());
}

QVariant TemplateTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the columns are named here; the grid's rows are numbered by the filter model it shows.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // The stored fields TI, PR and VA under the names a user reads.
    static const QString names[] = {QStringLiteral("选择符"), QStringLiteral("属性"), QStringLiteral("值")};
    return section >= 0 && section < 3 ? QVariant(names[section]) : QVariant();
}

Qt::ItemFlags TemplateTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- TemplateFilterModel

TemplateFilterModel::TemplateFilterModel(TemplateTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    // New rows, new order (connected before the proxy's own handling, which sorts at once).
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        for (QList<int>& order : 次序_)
            order.clear();
    });
    setSourceModel(source);
}

const QList<int>& TemplateFilterModel::次序(int column) const
{
    QList<int>& order = 次序_[column];
    const QList<模板记录>& rows = source_->记录();
    if (order.size() == rows.size())
        return order;
    // Letter case is folded once per row, not at every comparison.
    QList<QString> folded;
    folded.reserve(rows.size());
    for (const 模板记录& row : rows)
        folded.append(columnText(row, column).toCaseFolded());
    QList<int> byText(rows.size());
    std::iota(byText.begin(), byText.end(), 0);
    const auto less = [&folded](int a, int b) { return folded.at(a) < folded.at(b); };
    // The store lists its rows in the order of TI already: then one pass finds that out.
    if (!std::is_sorted(byText.begin(), byText.end(), less))
        std::stable_sort(byText.begin(), byText.end(), less);
    // Texts equal but for letter case share a place, so that the proxy's stable sort keeps the
    // store's order among them whichever way round the column is sorted.
    order.resize(rows.size());
    int place = 0;
    for (qsizetype i = 0; i < byText.size(); ++i) {
        if (i > 0 && folded.at(byText.at(i - 1)) != folded.at(byText.at(i)))
            ++place;
        order[byText.at(i)] = place;
    }
    return order;
}

void TemplateFilterModel::设置筛选(const QString& text)
{
    if (text == filter_)
        return;
    filter_ = text;
    // Rebuilt in one go: telling the grid about every range of rows that comes or goes costs
    // far more on a long list.
    invalidate();
}

bool TemplateFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (filter_.isEmpty())
        return true;
    const 模板记录& row = source_->记录().at(sourceRow);
    return row.TI.contains(filter_, Qt::CaseInsensitive) || row.PR.contains(filter_, Qt::CaseInsensitive)
           || row.VA.contains(filter_, Qt::CaseInsensitive);
}

bool TemplateFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QList<int>& order = 次序(std::clamp(left.column(), 0, 2));
    return order.at(left.row()) < order.at(right.row());
}

QVariant TemplateFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

QList<模板记录> TemplateFilterModel::记录(const QList<int>& rows) const
{
    QList<模板记录> out;
    out.reserve(rows.size());
    for (const int row : rows) {
        const QModelIndex source = mapToSource(index(row, 0));
        if (source.isValid())
            out.append(source_->记录().at(source.row()));
    }
    return out;
}

QString 模板CSS文本(const QList<模板记录>& rows)
{
    QString text;
    for (const 模板记录& row : rows) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += row.TI + QLatin1Char('{') + row.PR + QLatin1Char(':') + row.VA + QStringLiteral(";}");
    }
    return text;
}

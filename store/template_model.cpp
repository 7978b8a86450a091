/*
 * Holds template records as a three-column table model, lays a filtering and sorting proxy over
 * it, and turns records into CSS text. The table model owns the list and replaces it only as a
 * whole. The proxy reads the records straight from the source model instead of going through
 * data(), so one filter text is tried on all three fields of a row. Display and sorting share
 * columnText, which keeps what is sorted equal to what is shown.
 */
#include "store/template_model.h"

namespace {

// Column 0, like any other number that is not 1 or 2, gives TI. The result is a reference into
// row, so it lasts only as long as the record does.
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
    // The reset pair tells attached proxies and views to drop their old indexes; the list may
    // change only between the two calls.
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
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const names[] = {"TI", "PR", "VA"};
    return section >= 0 && section < 3 ? QVariant(QString::fromLatin1(names[section])) : QVariant();
}

Qt::ItemFlags TemplateTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- TemplateFilterModel

TemplateFilterModel::TemplateFilterModel(TemplateTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
}

void TemplateFilterModel::设置筛选(const QString& text)
{
    if (text == filter_)
        return;
    filter_ = text;
    invalidateFilter();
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
    const QList<模板记录>& rows = source_->记录();
    const int column = left.column();
    // The proxy's sort is stable: texts equal but for letter case keep the store's order.
    return columnText(rows.at(left.row()), column)
               .compare(columnText(rows.at(right.row()), column), Qt::CaseInsensitive)
           < 0;
}

QList<模板记录> TemplateFilterModel::记录(const QList<int>& rows) const
{
    QList<模板记录> out;
    out.reserve(rows.size());
    for (const int row : rows) {
        // The numbers are rows of the proxy as filtered and sorted. One out of range gives an
        // invalid index and is skipped.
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
        // Each row adds at least "{:;}", so text is empty only before the first one, and newlines
        // stand between rules without one at the end.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += row.TI + QLatin1Char('{') + row.PR + QLatin1Char(':') + row.VA + QStringLiteral(";}");
    }
    return text;
}

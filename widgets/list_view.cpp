#include "widgets/list_view.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

namespace MListView {

namespace {

int 列数(const QTreeView* list)
{
    return list->header() != nullptr ? list->header()->count() : 0;
}

}  // namespace

void SetColumnWidth(QTreeView* list, int 列号, qint32 width)
{
    if (list == nullptr || list->isHeaderHidden() || 列号 < 1 || 列号 > 列数(list))
        return;
    const int column = 列号 - 1;
    if (width == LVSCW_AUTOSIZE_USEHEADER)
        list->resizeColumnToContents(column);  // the wider of the cells and the visible header
    else if (width >= 0)
        list->setColumnWidth(column, width);
}

void AutoSizeColumns(QTreeView* list, qint32 width)
{
    if (list == nullptr)
        return;
    const int n = 列数(list);
    for (int c = 1; c <= n; ++c)
        SetColumnWidth(list, c, width);
}

}  // namespace MListView

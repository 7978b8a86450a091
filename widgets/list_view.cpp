/*
 * Sets column widths for two list classes through shared templates, which rely on both offering
 * the same header and column calls.
 */
#include "widgets/list_view.h"

#include "widgets/report_list.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

namespace MListView {

namespace {

template <typename List>
int 列数(const List* list)
{
    return list->header() != nullptr ? list->header()->count() : 0;
}

template <typename List>
void 设列宽(List* list, int 列号, qint32 width)
{
    // The null test comes first because the others use the list. With three columns, 列号 3 passes
    // and becomes Qt's column 2, while 0 and 4 are turned away.
    if (list == nullptr || list->isHeaderHidden() || 列号 < 1 || 列号 > 列数(list))
        return;
    const int column = 列号 - 1;
    if (width == LVSCW_AUTOSIZE_USEHEADER)
        list->resizeColumnToContents(column);  // the wider of the cells and the visible header
    else if (width >= 0)
        list->setColumnWidth(column, width);
}

template <typename List>
void 全部设列宽(List* list, qint32 width)
{
    // Tested here as well, since 列数 uses the list before 设列宽 could turn a null one away.
    if (list == nullptr)
        return;
    const int n = 列数(list);
    for (int c = 1; c <= n; ++c)
        设列宽(list, c, width);
}

}  // namespace

void SetColumnWidth(QTreeView* list, int 列号, qint32 width)
{
    设列宽(list, 列号, width);
}

void SetColumnWidth(ReportList* list, int 列号, qint32 width)
{
    设列宽(list, 列号, width);
}

void AutoSizeColumns(QTreeView* list, qint32 width)
{
    全部设列宽(list, width);
}

void AutoSizeColumns(ReportList* list, qint32 width)
{
    全部设列宽(list, width);
}

}  // namespace MListView

#pragma once
// MListView: column widths of the report lists (a QTreeWidget without decoration, or a
// ReportList).
#include <QtGlobal>

class QTreeView;
class ReportList;

namespace MListView {

// The width with a special meaning: fit the column to its widest cell or to its header,
// whichever is larger.
inline constexpr qint32 LVSCW_AUTOSIZE_USEHEADER = -2;

// Sets the width of column 列号 (counted from 1): a width in pixels, or the auto-size value
// above. Does nothing unless the list shows its header (report view) and 1 ≤ 列号 ≤ the
// number of columns; other negative widths are ignored.
void SetColumnWidth(QTreeView* list, int 列号, qint32 width);
void SetColumnWidth(ReportList* list, int 列号, qint32 width);

// SetColumnWidth on every column, from the first to the last.
void AutoSizeColumns(QTreeView* list, qint32 width);
void AutoSizeColumns(ReportList* list, qint32 width);

}  // namespace MListView

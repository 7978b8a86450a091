#include "widgets/report_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

ReportList::ReportList(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(true);
    columns->setStretchLastSection(false);
    适应行高();
}

bool ReportList::isHeaderHidden() const
{
    return horizontalHeader()->isHidden();
}

int ReportList::行高() const
{
    return verticalHeader()->defaultSectionSize();
}

void ReportList::适应行高()
{
    // What the item delegate asks the style for a row of text in the list's font. Set before
    // the rows come (changing it later walks every row).
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg国");
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    const int height = std::max(size.height(), fontMetrics().height());
    if (verticalHeader()->defaultSectionSize() != height)
        verticalHeader()->setDefaultSectionSize(height);
}

void ReportList::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        适应行高();
}

QModelIndex ReportList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    switch (action) {
    case MoveHome:
    case MoveEnd:
        // The first or the last row, as in a list, not the first or last column of the row.
        return QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
    case MoveLeft:
    case MoveRight: {
        // The row stays; the columns scroll.
        QScrollBar* bar = horizontalScrollBar();
        const int step = std::max(bar->singleStep(), fontMetrics().averageCharWidth() * 4);
        bar->setValue(bar->value() + (action == MoveLeft ? -step : step));
        return currentIndex();
    }
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

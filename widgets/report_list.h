#pragma once
// ReportList: a report list (rows of a model under column headers, one row selected at a time,
// nothing editable) that keeps little per row. A tree view keeps a record of some 48 bytes for
// every row and lays all of them out before it paints or measures a column: half a gigabyte and
// a third of a second for a list of eleven million rules. Here the hidden row header keeps eight
// bytes a row, every row has the height of one line of the list's font, and only the rows in
// sight, and about a thousand around them when a column is fitted, are ever looked at.
//
// It acts as the report lists do elsewhere in the window: Home and End go to the first and the
// last row, Left and Right scroll the columns, Tab leaves the list, the columns can be dragged
// into another order; header() is the column header.
#include <QTableView>

class ReportList : public QTableView {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);

    QHeaderView* header() const { return horizontalHeader(); }
    bool isHeaderHidden() const;
    // The height of every row: a line of the list's font with the style's margins.
    int 行高() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;

private:
    void 适应行高();
};

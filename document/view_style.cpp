/*
 * Creates and styles the widgets that the views share. The two list functions restyle a widget the
 * caller already has, while the others build one under the given parent, which then owns it, and
 * return it for placing and connecting. Apart from the bare font, everything made or styled here
 * gets an object name.
 */
#include "document/view_style.h"

#include "widgets/report_list.h"
#include "widgets/rich_text.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeView>

QFont 宋体(double points, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void 设置列表外观(QTreeView* list, const QString& name)
{
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // Lets the tree take one row's height for all rows instead of measuring each, which holds only
    // while no row is taller than the others.
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->setFont(宋体(10.5));
}

void 设置列表外观(ReportList* list, const QString& name)
{
    list->setObjectName(name);  // a report list by itself
    list->setFont(宋体(10.5));
}

QPlainTextEdit* 新文本面板(QWidget* parent, const QString& name)
{
    auto* pane = new rich_text::TextPane(parent);
    pane->setObjectName(name);
    pane->setFont(宋体(10.5));
    // The new document is made from the pane's font, so the font has to be set before this call.
    rich_text::换上文档(pane, rich_text::新文档(pane->font()), 0, QTextCharFormat());
    return pane;
}

QPushButton* 新按钮(QWidget* parent, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QPushButton* 新开关(QWidget* parent, const QString& caption, const QString& name)
{
    QPushButton* b = 新按钮(parent, caption, name);
    b->setCheckable(true);
    // A button ignores setChecked until it is checkable, so the order of these two calls matters.
    b->setChecked(true);
    return b;
}

QLineEdit* 新文本框(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

#pragma once
// The look the document window's views share: the 宋体 font, the report lists, the text
// panes and the tool rows' buttons and boxes.
#include <QFont>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class ReportList;
class QWidget;

QFont 宋体(double points, bool bold = false);

// A report list: no decoration, one row selected at a time, nothing editable, 宋体 10.5 pt.
void 设置列表外观(QTreeView* list, const QString& name);
void 设置列表外观(ReportList* list, const QString& name);

// A text pane (RtbOld, RtbNew): 宋体 10.5 pt, holding an empty document with the pane layout.
QPlainTextEdit* 新文本面板(QWidget* parent, const QString& name);

// A button of a tool row; a switch is a check box drawn as a button that stays pressed while
// ticked, ticked at first.
QPushButton* 新按钮(QWidget* parent, const QString& caption, const QString& name);
QPushButton* 新开关(QWidget* parent, const QString& caption, const QString& name);
// A one-line text box (the find boxes, the address box).
QLineEdit* 新文本框(QWidget* parent, const QString& name);

#pragma once
// Small helpers for the rich-text panes (QTextEdit): inserting at the caret with the pane's
// current character format, switching bold and colour for what is inserted next, and the
// pane's text as the text tools see it (CR LF line breaks).
#include <QColor>
#include <QString>

class QTextEdit;

namespace rich_text {

// Line breaks of any convention (CR LF, CR, LF) as LF, the form the pane holds.
QString 统一换行(const QString& text);

// Inserts text at the caret in the current character format; the caret follows the text.
void 插入文本(QTextEdit* pane, const QString& text);

// Switches the format of what is inserted next.
void 设置粗体(QTextEdit* pane, bool bold);
void 设置颜色(QTextEdit* pane, const QColor& colour);
void 设置字号(QTextEdit* pane, double points);

// The pane's plain text with CR LF line breaks.
QString 面板文本(const QTextEdit* pane);
// Replaces the pane's content by plain text (any line-break convention); formatting is lost.
void 设置面板文本(QTextEdit* pane, const QString& text);

// Positions: a character index of the CR LF text ↔ a position of the pane's document.
qsizetype 面板位置转文本索引(const QTextEdit* pane, int position);
int 文本索引转面板位置(const QString& crlfText, qsizetype index);

}  // namespace rich_text

#pragma once
// Display settings of the document window's text panes: word wrap and exact line spacing.
// They change only how the text is shown, never the text itself.
class QPlainTextEdit;

// state 1 wraps every line at the pane's width; any other state switches wrapping off.
void 设置自动换行(QPlainTextEdit* pane, int state);

// Gives every paragraph of the pane the exact line height 行间距缇(font size, extra) twips,
// then leaves the caret behind the first character (position 1). The text stays as it is, and
// so does the document's modified state.
void 设置行间距(QPlainTextEdit* pane, int extra);

// 22 × fontPointSize + extra twips, computed in four decimals and rounded to the nearest
// integer, halves to the even neighbour: 9 → 248, 10.5 → 281, 8.25 → 232 for extra 50.
int 行间距缇(double fontPointSize, int extra);

#pragma once
// Find in a pane's document: the search the find boxes run, in slices so that the window stays
// responsive on a text of any size.
#include <QString>
#include <QtGlobal>

class QTextDocument;

// The first match of what in the document at or after position from, exactly as
// QTextDocument::find(what, from) with no flags finds it (letter case ignored, a no-break space
// of the text read as a space, within one paragraph), a few times faster on a big document
// (most characters are ASCII and are compared without case folding). -1 when there is none.
int 查找文档(const QTextDocument* doc, const QString& what, int from);
// The same search over whole paragraphs from the one of from on, stopping before the next
// paragraph once about budget characters have been read (budget < 0: no limit). When it stopped
// so, without a match, *next receives the position to go on from (the start of that paragraph),
// else -1; no match crosses a paragraph, so going on from there finds what one search finds.
int 查找文档(const QTextDocument* doc, const QString& what, int from, qsizetype budget, int* next);

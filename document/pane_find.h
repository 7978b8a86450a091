#pragma once
// Find in a pane's document: the search the find boxes run, in slices so that the window stays
// responsive on a text of any size.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QWidget;

// The first match of what in the document at or after position from, as QTextDocument::find(what,
// from) with no flags finds it (letter case ignored, a no-break space of the text read as a
// space, within one paragraph), a few times faster on a big document (most characters are ASCII
// and are compared without case folding); unlike it, the pieces of a line shown in pieces (a
// pane's long line, rich_text.h) are one paragraph: a match may span the soft breaks between
// them. -1 when there is none.
int 查找文档(const QTextDocument* doc, const QString& what, int from);
// The same search over whole paragraphs from the one of from on, stopping before the next
// paragraph once about budget characters have been read (budget < 0: no limit). When it stopped
// so, without a match, *next receives the position to go on from (the start of that paragraph,
// or a little before it within the same line), else -1; going on from there finds what one
// search finds.
int 查找文档(const QTextDocument* doc, const QString& what, int from, qsizetype budget, int* next);
// The end of a match of length characters of the text found at position found: the soft breaks
// inside it are part of it.
int 查找结束位置(const QTextDocument* doc, int found, qsizetype length);

// The find of a find box ("查找" beside it) in its pane: the search begins the length of the
// search text behind the start of the selection (a line break counts two characters there),
// ignores letter case and never wraps; the match is selected and the pane focused, or the
// message "不存在：…" is shown. A big document is searched in slices, with the window's events
// handled between them; a newer find ends the one going on, and a text changed meanwhile is
// searched again from the caret, as a new click would.
class PaneFinder : public QObject {
    Q_OBJECT
public:
    // Messages are shown on owner.
    explicit PaneFinder(QWidget* owner);

    void 查找(QLineEdit* box, QPlainTextEdit* pane);

    // From how many characters of the document on the search goes in slices, and about how many
    // characters a slice reads (8 M and 2 M unless changed).
    void 设置分片(int from, qsizetype slice);

private:
    void 继续查找(QLineEdit* box, QPlainTextEdit* pane, const QString& what, int from, quint64 request);
    void 显示查找结果(QPlainTextEdit* pane, const QString& what, int found, int length);

    QPointer<QWidget> owner_;
    int 分片起点_;
    qsizetype 分片_;
    quint64 请求_ = 0;  // counts the finds; a find still going on in slices ends at the next
};

#pragma once
// The text panes and their helpers. A pane is a QPlainTextEdit, whose layout only ever measures
// the blocks it shows; so that a text of any size stays responsive, no block of a pane's
// document is ever long: lines are grouped into paragraphs of bounded length, and a line longer
// than that is shown in pieces, each a paragraph of its own that continues the line of the one
// before. The break between two pieces is soft: it is a break of the display alone, which no
// read of the text ever gives (文档原文, a copy, the find) and which the user never types over.
// Further: inserting at the caret with the pane's current character format, switching bold and
// colour for what is inserted next, exact line heights, and the pane's text as the text tools
// see it.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include "platform/completion.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QMimeData;
class QObject;
class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace rich_text {

// Line breaks of any convention (CR LF, CR, LF) as LF, the form the pane holds.
QString 统一换行(const QString& text);

// How a pane's document holds a text: lines make paragraphs of up to kLinesPerParagraph lines and
// not many more than kPieceLength characters, their breaks held as line separators (U+2028); a
// longer line is cut into pieces of at most kPieceLength characters (after a "}", ";", "," or
// space near the end of a piece where there is one, never inside a surrogate pair), each
// continuing the line of the paragraph before. A piece is laid out in about a millisecond where
// one line of megabytes took minutes, and the paragraphs are few: the pane's layout walks all
// of them whenever its width changes (a 64 MB text makes about 32 000).
constexpr qsizetype kPieceLength = 2048;
constexpr int kLinesPerParagraph = 256;

// The text with line breaks as LF and every kLinesPerParagraph-th line ending its paragraph, the
// others joined by line separators (U+2028); the pane shows the same lines and reads "\n" for
// both. (A document set to this text holds its lines in paragraphs as a pane does, their length
// aside.)
QString 文档文本(const QString& text);

// Whether block continues the line of the block before it: the break between them is soft.
bool 是续段(const QTextBlock& block);

// The layout of every pane: the plain-text layout, which lays out only what is shown, with two
// additions: a paragraph whose block format asks for a fixed line height gets exactly that height
// for each of its lines; and it keeps, as the document changes, where its soft breaks are.
class LineHeightLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit LineHeightLayout(QTextDocument* document);
    QRectF blockBoundingRect(const QTextBlock& block) const override;
    // The positions of the blocks that continue a line (是续段), in order.
    const std::vector<int>& 续段() const { return 续段_; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    std::vector<int> 续段_;
};

// The positions of doc's blocks that continue a line, in order (kept by a pane's layout; found
// anew for another document).
const std::vector<int>& 续段位置(const QTextDocument* doc);

// The index in doc's text (文档原文) of a document position: the soft breaks before it are
// not counted.
qsizetype 文本索引(const QTextDocument* doc, int position);
// The document position of an index of doc's text. An index where a soft break stands has two:
// the end of the piece before (afterBreak false) and the start of the piece after.
int 文档位置(const QTextDocument* doc, qsizetype index, bool afterBreak = true);

// Writes texts at a cursor as a pane's document holds them (see above): line breaks of any
// convention start new lines, which a soft break never does; the cursor follows the text. The
// paragraphs made carry the block format of the cursor's paragraph; written into the middle of
// a paragraph, no paragraph grows beyond twice kPieceLength (the rest of the one written into
// goes on in a piece of its own).
class 文本写入 {
public:
    explicit 文本写入(QTextCursor& cursor);
    ~文本写入();  // what is still held back is written
    文本写入(const 文本写入&) = delete;
    文本写入& operator=(const 文本写入&) = delete;

    void 写(QStringView text, const QTextCharFormat& format);
    // Where the next text goes (what is held back is written first).
    int 位置();

private:
    void 写行(QStringView line);
    void 换行();
    void 新段(bool 续段);
    void 送出();

    QTextCursor& cursor_;
    QTextBlockFormat 段格式_;
    QTextBlockFormat 续段格式_;
    QTextCharFormat 格式_;
    QString 待写_;           // the current paragraph's text not yet inserted
    qsizetype 段长_ = 0;     // characters in the current paragraph
    int 段内换行_ = 0;       // line breaks inside it
};

// A new empty document that a pane can show (it has the pane layout).
std::unique_ptr<QTextDocument> 新文档(const QFont& defaultFont);

// The text pane: a plain-text edit whose user never meets a soft break. Enter, a paste and a
// drop start real lines (a new paragraph never continues a line); a copy or a drag takes the
// text without the soft breaks; Backspace, Delete and the arrow keys step over a soft break as
// over nothing.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextPane(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
};

// Inserts text at the caret in the current character format; the caret follows the text.
void 插入文本(QPlainTextEdit* pane, const QString& text);

// A piece of text with the format it is inserted in (merged into the pane's own format).
struct 文本片段 {
    QString text;
    QTextCharFormat format;
};

// Replaces the pane's content by the pieces in order, each in its format merged into the
// pane's current one, as if each were inserted after switching to its format; the format of
// the last piece stays for what is typed next. The caret is put at position caret (the start
// by default). Much faster than inserting a large text piece by piece.
void 填入文本片段(QPlainTextEdit* pane, const QList<文本片段>& pieces, int caret = 0);

// Gives the pane a document built elsewhere (no view has laid it out yet), puts the caret at
// position caret and keeps typing as the format of what is typed next. The document is
// marked unmodified; its edits can be undone from here on.
void 换上文档(QPlainTextEdit* pane, std::unique_ptr<QTextDocument> document, int caret,
              const QTextCharFormat& typing);

// Builds, on a worker thread, a document holding pieces of text one after another, each in
// its own format, while the caller goes on with other work. 取出 waits for the worker and
// hands over the document (then owned by the caller's thread) with the start position of
// every piece. produce runs on the worker: it must only read data of its own.
class 后台文档 {
public:
    // The pieces as they are (their texts are shared, not copied).
    后台文档(QList<文本片段> pieces, QFont defaultFont);
    // The pieces that produce makes.
    后台文档(std::function<QList<文本片段>()> produce, QFont defaultFont);
    // What write writes (starts are not kept).
    后台文档(std::function<void(文本写入&)> write, QFont defaultFont);
    ~后台文档();
    后台文档(const 后台文档&) = delete;
    后台文档& operator=(const 后台文档&) = delete;

    // The pieces given to the first constructor.
    const QList<文本片段>& pieces() const { return pieces_; }
    std::unique_ptr<QTextDocument> 取出(QList<int>* starts);
    // ready runs on context's thread, from its event loop, once the document is built (at once
    // when it already is). context must outlive this object.
    void 完成时(QObject* context, std::function<void()> ready);
    bool 已完成();

private:
    void 开始(std::function<void(文本写入&)> write, QFont font);

    const QList<文本片段> pieces_;
    QList<int> starts_;
    std::unique_ptr<QTextDocument> document_;
    完成通知 完成_;
    std::thread worker_;
};

// Switches the format of what is inserted next.
void 设置粗体(QPlainTextEdit* pane, bool bold);
void 设置颜色(QPlainTextEdit* pane, const QColor& colour);
void 设置字号(QPlainTextEdit* pane, double points);

// The text a document holds, every character as it is (a no-break space stays one); its
// paragraph and line separators become "\n", and its soft breaks are not there.
QString 文档原文(const QTextDocument* document);
// The text of the cursor's selection in the same form.
QString 选区原文(const QTextCursor& cursor);
// The pane's text as above, with CR LF line breaks.
QString 面板文本(const QPlainTextEdit* pane);
// Replaces the pane's content by plain text (any line-break convention); formatting is lost.
void 设置面板文本(QPlainTextEdit* pane, const QString& text);

// The index in the pane's text (文档原文) of a character index of the same text with CR LF
// line breaks.
int 文本索引转面板位置(const QString& crlfText, qsizetype index);

}  // namespace rich_text

#pragma once
// Small helpers for the text panes (QPlainTextEdit, whose layout only ever measures the blocks
// it shows, so a text of any size stays responsive): inserting at the caret with the pane's
// current character format, switching bold and colour for what is inserted next, exact line
// heights, and the pane's text as the text tools see it.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPlainTextDocumentLayout>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include "platform/completion.h"

#include <functional>
#include <memory>
#include <thread>

class QObject;
class QPlainTextEdit;
class QTextDocument;

namespace rich_text {

// Line breaks of any convention (CR LF, CR, LF) as LF, the form the pane holds.
QString 统一换行(const QString& text);

// The text as a document holds it: line breaks as LF, but only every 32nd line ends its
// paragraph; the lines between are joined by line separators (U+2028). The pane shows the same
// lines, its plain text reads "\n" for both, and a text of millions of lines makes a few
// hundred thousand paragraphs instead of millions, which Qt's text document builds in a
// fraction of the time.
QString 文档文本(const QString& text);

// The layout of every pane: the plain-text layout, which lays out only what is shown, with one
// addition: a paragraph whose block format asks for a fixed line height gets exactly that height
// for each of its lines.
class LineHeightLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit LineHeightLayout(QTextDocument* document);
    QRectF blockBoundingRect(const QTextBlock& block) const override;
};

// A new empty document that a pane can show (it has the pane layout).
std::unique_ptr<QTextDocument> 新文档(const QFont& defaultFont);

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
    // The texts, all in format.
    后台文档(QStringList texts, QTextCharFormat format, QFont defaultFont);
    // The pieces that produce makes.
    后台文档(std::function<QList<文本片段>()> produce, QFont defaultFont);
    ~后台文档();
    后台文档(const 后台文档&) = delete;
    后台文档& operator=(const 后台文档&) = delete;

    const QStringList& texts() const { return texts_; }
    std::unique_ptr<QTextDocument> 取出(QList<int>* starts);
    // ready runs on context's thread, from its event loop, once the document is built (at once
    // when it already is). context must outlive this object.
    void 完成时(QObject* context, std::function<void()> ready);
    bool 已完成();

private:
    void 开始(std::function<QList<文本片段>()> produce, QFont font);

    const QStringList texts_;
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
// paragraph and line separators become "\n".
QString 文档原文(const QTextDocument* document);
// The pane's text as above, with CR LF line breaks.
QString 面板文本(const QPlainTextEdit* pane);
// Replaces the pane's content by plain text (any line-break convention); formatting is lost.
void 设置面板文本(QPlainTextEdit* pane, const QString& text);

// The pane position of a character index of the pane's text with CR LF line breaks.
int 文本索引转面板位置(const QString& crlfText, qsizetype index);

}  // namespace rich_text

#pragma once
// Small helpers for the rich-text panes (QTextEdit): inserting at the caret with the pane's
// current character format, switching bold and colour for what is inserted next, and the
// pane's text as the text tools see it (CR LF line breaks).
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <functional>
#include <memory>
#include <thread>

class QTextDocument;
class QTextEdit;

namespace rich_text {

// Line breaks of any convention (CR LF, CR, LF) as LF, the form the pane holds.
QString 统一换行(const QString& text);

// The text as a document holds it: line breaks as LF, but only every 32nd line ends its
// paragraph; the lines between are joined by line separators (U+2028). The pane shows the same
// lines, its plain text reads "\n" for both, and a text of millions of lines makes a few
// hundred thousand paragraphs instead of millions, which Qt's text document builds in a
// fraction of the time.
QString 文档文本(const QString& text);

// Inserts text at the caret in the current character format; the caret follows the text.
void 插入文本(QTextEdit* pane, const QString& text);

// A piece of text with the format it is inserted in (merged into the pane's own format).
struct 文本片段 {
    QString text;
    QTextCharFormat format;
};

// Replaces the pane's content by the pieces in order, each in its format merged into the
// pane's current one, as if each were inserted after switching to its format; the format of
// the last piece stays for what is typed next. The caret is put at position caret (the start
// by default). Much faster than inserting a large text piece by piece.
void 填入文本片段(QTextEdit* pane, const QList<文本片段>& pieces, int caret = 0);

// Gives the pane a document built elsewhere (no view has laid it out yet), puts the caret at
// position caret and keeps typing as the format of what is typed next.
void 换上文档(QTextEdit* pane, std::unique_ptr<QTextDocument> document, int caret,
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

private:
    void 开始(std::function<QList<文本片段>()> produce, QFont font);

    const QStringList texts_;
    QList<int> starts_;
    std::unique_ptr<QTextDocument> document_;
    std::thread worker_;
};

// Switches the format of what is inserted next.
void 设置粗体(QTextEdit* pane, bool bold);
void 设置颜色(QTextEdit* pane, const QColor& colour);
void 设置字号(QTextEdit* pane, double points);

// The pane's plain text with CR LF line breaks.
QString 面板文本(const QTextEdit* pane);
// Replaces the pane's content by plain text (any line-break convention); formatting is lost.
void 设置面板文本(QTextEdit* pane, const QString& text);

// The pane position of a character index of the pane's text with CR LF line breaks.
int 文本索引转面板位置(const QString& crlfText, qsizetype index);

}  // namespace rich_text

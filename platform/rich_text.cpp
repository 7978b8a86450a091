/*
 * Fills QTextEdit panes and converts between their positions and the CR LF text used outside them.
 * Large texts are built in a detached QTextDocument with undo off, either in the calling thread or
 * on a worker, and 换上文档 puts such a finished document into a pane. Line breaks are normalised
 * before insertion, so positions inside a document count each break as one character.
 */
#include "platform/rich_text.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <algorithm>

namespace rich_text {

QString 统一换行(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    // Pairs go first: replacing lone CRs first would turn each CR LF into two breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString 文档文本(const QString& text)
{
    constexpr int kLinesPerParagraph = 32;
    QString out = 统一换行(text);
    int line = 0;
    for (QChar& c : out) {
        // The counter moves only on a break. With 39 breaks, the 32nd stays a paragraph end and
        // the other 38 become separators; the length is unchanged.
        if (c == u'\n' && ++line % kLinesPerParagraph != 0)
            c = QChar::LineSeparator;
    }
    return out;
}

void 插入文本(QTextEdit* pane, const QString& text)
{
    QTextCursor cursor = pane->textCursor();
    cursor.insertText(统一换行(text), pane->currentCharFormat());
    pane->setTextCursor(cursor);
}

void 换上文档(QTextEdit* pane, std::unique_ptr<QTextDocument> document, int caret,
              const QTextCharFormat& typing)
{
    QTextDocument* doc = document.release();
    doc->setParent(pane);
    doc->setUndoRedoEnabled(true);
    // The pane deletes a document of its own making; one handed in here is deleted here.
    QTextDocument* previous = pane->document();
    // Read before setDocument, which may already delete the previous document.
    const bool ours = previous != nullptr && previous->parent() == pane;
    pane->setDocument(doc);
    if (ours)
        delete previous;
    // Only a caret near the top is cheap: one at the end would lay the whole text out at once.
    QTextCursor cursor(doc);
    // characterCount includes the final paragraph end, so "abc" counts 4 and a caret of 10 becomes
    // 3; an empty document gives 0.
    cursor.setPosition(std::clamp(caret, 0, doc->characterCount() - 1));
    pane->setTextCursor(cursor);
    // Comes after setTextCursor, because moving the cursor resets the current format.
    pane->setCurrentCharFormat(typing);
}

void 填入文本片段(QTextEdit* pane, const QList<文本片段>& pieces, int caret)
{
    const QTextCharFormat base = pane->currentCharFormat();

    // The text is built in a document that no view lays out yet: inserting or formatting a
    // large text inside a shown pane would lay it out again after every change.
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(pane->font());
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc.get());
    QTextCharFormat last = base;
    for (const 文本片段& piece : pieces) {
        // Each piece starts again from the pane's format, so bold in one piece does not leak into
        // the next.
        last = base;
        last.merge(piece.format);
        cursor.insertText(文档文本(piece.text), last);
    }
    换上文档(pane, std::move(doc), caret, last);
}

后台文档::后台文档(QStringList texts, QTextCharFormat format, QFont defaultFont)
    : texts_(std::move(texts))
{
    QList<文本片段> pieces;
    for (const QString& text : texts_)
        pieces.append({text, format});
    开始([pieces] { return pieces; }, std::move(defaultFont));
}

后台文档::后台文档(std::function<QList<文本片段>()> produce, QFont defaultFont)
{
    开始(std::move(produce), std::move(defaultFont));
}

void 后台文档::开始(std::function<QList<文本片段>()> produce, QFont font)
{
    // Taken here because inside the lambda currentThread() would be the worker.
    QThread* const owner = QThread::currentThread();
    worker_ = std::thread([this, owner, produce = std::move(produce), font = std::move(font)] {
        const QList<文本片段> pieces = produce();
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(font);
        doc->setUndoRedoEnabled(false);
        // One edit block: the cursor never asks for a layout, so nothing measures text here.
        QTextCursor cursor(doc.get());
        cursor.beginEditBlock();
        for (const 文本片段& piece : pieces) {
            // Positions count normalised text: pieces "a\r\nb" and "c" start at 0 and 3.
            starts_.append(cursor.position());
            cursor.insertText(文档文本(piece.text), piece.format);
        }
        cursor.endEditBlock();
        doc->moveToThread(owner);
        document_ = std::move(doc);
    });
}

// The worker writes members through this, and destroying a joinable std::thread terminates the
// program, so it is joined first.
后台文档::~后台文档()
{
    if (worker_.joinable())
        worker_.join();
}

// The join makes starts_ and document_ readable without a lock. A second call returns null, as the
// document has been moved out.
std::unique_ptr<QTextDocument> 后台文档::取出(QList<int>* starts)
{
    if (worker_.joinable())
        worker_.join();
    if (starts != nullptr)
        *starts = starts_;
    return std::move(document_);
}

void 设置粗体(QTextEdit* pane, bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    pane->mergeCurrentCharFormat(f);
}

void 设置颜色(QTextEdit* pane, const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    pane->mergeCurrentCharFormat(f);
}

void 设置字号(QTextEdit* pane, double points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    pane->mergeCurrentCharFormat(f);
}

QString 面板文本(const QTextEdit* pane)
{
    QString text = pane->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void 设置面板文本(QTextEdit* pane, const QString& text)
{
    // Cleared first, since the pieces are merged into the current format and an empty one would
    // keep the old bold or colour.
    pane->setCurrentCharFormat(QTextCharFormat());
    填入文本片段(pane, {{text, QTextCharFormat()}}, 0);
}

// Subtracts the CR LF pairs that lie wholly before index: in "a\r\nb" the b at 3 maps to 2. Only
// the scan is bounded by the text's size, not the result.
int 文本索引转面板位置(const QString& crlfText, qsizetype index)
{
    const qsizetype end = std::min(index, crlfText.size());
    qsizetype crlf = 0;
    for (qsizetype i = 0; i + 1 < end; ++i)
        if (crlfText.at(i) == u'\r' && crlfText.at(i + 1) == u'\n')
            ++crlf;
    return int(index - crlf);
}

}  // namespace rich_text

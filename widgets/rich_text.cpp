#include "widgets/rich_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <algorithm>

namespace rich_text {

QString 统一换行(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    // One pass (replacing "\r\n" in place moves the rest of the text at every match: a text of
    // millions of lines would take minutes).
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    while (from != end) {
        if (*from == u'\r') {
            *to++ = u'\n';
            if (++from != end && *from == u'\n')
                ++from;
        } else {
            *to++ = *from++;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

QString 文档文本(const QString& text)
{
    constexpr int kLinesPerParagraph = 32;
    QString out = 统一换行(text);
    int line = 0;
    for (QChar& c : out) {
        if (c == u'\n' && ++line % kLinesPerParagraph != 0)
            c = QChar::LineSeparator;
    }
    return out;
}

LineHeightLayout::LineHeightLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

QRectF LineHeightLayout::blockBoundingRect(const QTextBlock& block) const
{
    // The plain-text layout lays the block out when it has no lines yet.
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isValid() || !block.isVisible())
        return rect;
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() != QTextBlockFormat::FixedHeight || format.lineHeight() <= 0)
        return rect;
    // Every line of the paragraph stands exactly one line height below the one before; the
    // view draws and hit-tests the lines where they stand.
    QTextLayout* layout = block.layout();
    const qreal height = format.lineHeight();
    const int lines = layout->lineCount();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout->lineAt(i);
        if (line.y() != i * height)
            line.setPosition(QPointF(line.x(), i * height));
    }
    qreal total = lines * height;
    if (!block.next().isValid())
        total += document()->documentMargin();
    rect.setHeight(total);
    return rect;
}

std::unique_ptr<QTextDocument> 新文档(const QFont& defaultFont)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentLayout(new LineHeightLayout(doc.get()));
    doc->setDefaultFont(defaultFont);
    return doc;
}

void 插入文本(QPlainTextEdit* pane, const QString& text)
{
    QTextCursor cursor = pane->textCursor();
    cursor.insertText(统一换行(text), pane->currentCharFormat());
    pane->setTextCursor(cursor);
}

void 换上文档(QPlainTextEdit* pane, std::unique_ptr<QTextDocument> document, int caret,
              const QTextCharFormat& typing)
{
    QTextDocument* doc = document.release();
    doc->setParent(pane);
    // The pane shows only documents with the plain-text layout (新文档 gives them one).
    if (qobject_cast<LineHeightLayout*>(doc->documentLayout()) == nullptr)
        doc->setDocumentLayout(new LineHeightLayout(doc));
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    // The pane deletes a document of its own making; one handed in here is deleted here.
    QTextDocument* previous = pane->document();
    const bool ours = previous != nullptr && previous->parent() == pane;
    pane->setDocument(doc);
    if (ours)
        delete previous;
    QTextCursor cursor(doc);
    cursor.setPosition(std::clamp(caret, 0, doc->characterCount() - 1));
    pane->setTextCursor(cursor);
    pane->setCurrentCharFormat(typing);
}

void 填入文本片段(QPlainTextEdit* pane, const QList<文本片段>& pieces, int caret)
{
    const QTextCharFormat base = pane->currentCharFormat();

    // The text is built in a document that no view shows yet: inserting or formatting a large
    // text inside a shown pane would lay it out again after every change.
    std::unique_ptr<QTextDocument> doc = 新文档(pane->font());
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    QTextCharFormat last = base;
    for (const 文本片段& piece : pieces) {
        last = base;
        last.merge(piece.format);
        cursor.insertText(文档文本(piece.text), last);
    }
    cursor.endEditBlock();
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
    QThread* const owner = QThread::currentThread();
    worker_ = std::thread([this, owner, produce = std::move(produce), font = std::move(font)] {
        const QList<文本片段> pieces = produce();
        std::unique_ptr<QTextDocument> doc = 新文档(font);
        doc->setUndoRedoEnabled(false);
        // One edit block, and the plain-text layout measures nothing until a view shows the
        // document.
        QTextCursor cursor(doc.get());
        cursor.beginEditBlock();
        for (const 文本片段& piece : pieces) {
            starts_.append(cursor.position());
            cursor.insertText(文档文本(piece.text), piece.format);
        }
        cursor.endEditBlock();
        doc->moveToThread(owner);
        document_ = std::move(doc);
        完成_.完成();
    });
}

bool 后台文档::已完成()
{
    return 完成_.已完成();
}

void 后台文档::完成时(QObject* context, std::function<void()> ready)
{
    完成_.完成时(context, std::move(ready));
}

后台文档::~后台文档()
{
    if (worker_.joinable())
        worker_.join();
}

std::unique_ptr<QTextDocument> 后台文档::取出(QList<int>* starts)
{
    if (worker_.joinable())
        worker_.join();
    if (starts != nullptr)
        *starts = starts_;
    return std::move(document_);
}

void 设置粗体(QPlainTextEdit* pane, bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    pane->mergeCurrentCharFormat(f);
}

void 设置颜色(QPlainTextEdit* pane, const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    pane->mergeCurrentCharFormat(f);
}

void 设置字号(QPlainTextEdit* pane, double points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    pane->mergeCurrentCharFormat(f);
}

QString 文档原文(const QTextDocument* document)
{
    QString text = document->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

QString 面板文本(const QPlainTextEdit* pane)
{
    const QString text = 文档原文(pane->document());
    // One pass: QString::replace would move the rest of the text again for every thousand breaks.
    QString out;
    out.reserve(text.size() + text.count(u'\n'));
    for (const QChar c : text) {
        if (c == u'\n')
            out.append(u'\r');
        out.append(c);
    }
    return out;
}

void 设置面板文本(QPlainTextEdit* pane, const QString& text)
{
    pane->setCurrentCharFormat(QTextCharFormat());
    填入文本片段(pane, {{text, QTextCharFormat()}}, 0);
}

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

#include "platform/rich_text.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace rich_text {

QString 统一换行(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

void 插入文本(QTextEdit* pane, const QString& text)
{
    QTextCursor cursor = pane->textCursor();
    cursor.insertText(统一换行(text), pane->currentCharFormat());
    pane->setTextCursor(cursor);
}

void 填入文本片段(QTextEdit* pane, const QList<文本片段>& pieces, int caret)
{
    const QTextCharFormat base = pane->currentCharFormat();

    // The text is built in a document that no view lays out yet: inserting or formatting a
    // large text inside a shown pane would lay it out again after every change.
    auto* doc = new QTextDocument(pane);
    doc->setDefaultFont(pane->font());
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    QTextCharFormat last = base;
    for (const 文本片段& piece : pieces) {
        last = base;
        last.merge(piece.format);
        cursor.insertText(统一换行(piece.text), last);
    }
    doc->setUndoRedoEnabled(true);

    // The pane deletes a document of its own making; one made here is deleted here.
    QTextDocument* previous = pane->document();
    const bool ours = previous != nullptr && previous->parent() == pane;
    pane->setDocument(doc);
    if (ours)
        delete previous;
    // Only a caret near the top is cheap: one at the end would lay the whole text out at once.
    cursor.setPosition(std::clamp(caret, 0, doc->characterCount() - 1));
    pane->setTextCursor(cursor);
    pane->setCurrentCharFormat(last);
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

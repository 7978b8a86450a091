#include "platform/rich_text.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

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
    pane->setPlainText(统一换行(text));
}

qsizetype 面板位置转文本索引(const QTextEdit* pane, int position)
{
    const QString plain = pane->toPlainText();
    const qsizetype end = std::min<qsizetype>(position, plain.size());
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < end; ++i)
        if (plain.at(i) == u'\n')
            ++breaks;
    return position + breaks;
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

#include "widgets/rich_text_settings.h"
#include "widgets/twips.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cmath>

void 设置自动换行(QPlainTextEdit* pane, int state)
{
    if (!pane)
        return;
    pane->setLineWrapMode(state == 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

int 行间距缇(double fontPointSize, int extra)
{
    // Both the product and the sum are kept in ten-thousandths, so the rounding below sees the
    // four-decimal value exactly (8.25 × 22 + 50 = 231.5 rounds to 232, not down by a float error).
    constexpr long long kScale = 10000;
    const long long size = std::llround(fontPointSize * kScale);
    const long long value = 22 * size + static_cast<long long>(extra) * kScale;
    long long whole = value / kScale;
    long long rest = value % kScale;
    if (rest < 0) {
        rest += kScale;
        --whole;
    }
    if (rest > kScale / 2 || (rest == kScale / 2 && (whole % 2 != 0)))
        ++whole;
    return static_cast<int>(whole);
}

namespace {

double pointSizeOf(const QPlainTextEdit* pane)
{
    const QFont font = pane->font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / pane->logicalDpiY();
}

}  // namespace

void 设置行间距(QPlainTextEdit* pane, int extra)
{
    if (!pane)
        return;
    const int twips = 行间距缇(pointSizeOf(pane), extra);
    const qreal pixels = twips::像素长度(twips, pane->logicalDpiY());

    // The line height goes to every paragraph present now, the first one included even when it
    // is empty (a selection starting at position 1 would miss it).
    QTextDocument* doc = pane->document();
    const bool modified = doc->isModified();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
    // Only how the text is shown changed: a document that was unmodified stays so.
    doc->setModified(modified);

    // The caret ends behind the first character.
    QTextCursor caret(pane->document());
    caret.setPosition(qMin(1, pane->document()->characterCount() - 1));
    pane->setTextCursor(caret);
}

#include "texttools/url_extraction.h"

#include "css/css_syntax.h"
#include "platform/trimmed.h"
#include "texttools/normaliser.h"

void 提取网址到数组(const QString& text, QStringList& list)
{
    list = QStringList{QString()};
    static constexpr QStringView kOpen = u"url(";
    // The text is cut at every "url(" (exact letters); the piece before the first is ignored.
    // White space around a reference is trimmed, line breaks and tabs as well as spaces: the
    // normaliser leaves what stands inside url() as written.
    qsizetype cut = text.indexOf(kOpen);
    while (cut >= 0) {
        const qsizetype pieceStart = cut + kOpen.size();
        cut = text.indexOf(kOpen, pieceStart);
        const qsizetype pieceEnd = cut < 0 ? text.size() : cut;
        const QStringView piece =
            css::syntax::trimmedWhitespace(QStringView(text).sliced(pieceStart, pieceEnd - pieceStart));
        const qsizetype close = piece.indexOf(u')');
        if (close < 0)
            continue;
        const QStringView reference = css::syntax::trimmedWhitespace(piece.first(close));
        if (!reference.isEmpty())
            list.append(reference.toString());
    }
}

QStringList 提取网址列表(const QString& paneText)
{
    QStringList list;
    提取网址到数组(规范化文本(paneText), list);
    QStringList references;
    for (const QString& element : std::as_const(list)) {
        const QStringView reference = platform::去空格视图(element);
        if (!reference.isEmpty())
            references.append(reference.toString());
    }
    return references;
}

QString 提取网址结果(const QString& paneText)
{
    QString result;
    for (const QString& reference : 提取网址列表(paneText)) {
        result.append(reference);
        result.append(QStringView(u"\r\n"));
    }
    return result;
}

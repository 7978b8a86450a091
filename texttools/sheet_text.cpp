#include "texttools/sheet_text.h"

#include <algorithm>

bool 是换行符(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

qsizetype 换行长度(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == u'\r')
        return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    return 是换行符(c) ? 1 : 0;
}

namespace {

// The length of the line break that ends just before end (0 when none).
qsizetype 前一换行长度(QStringView text, qsizetype end)
{
    const QChar c = text.at(end - 1);
    if (c == u'\n')
        return end >= 2 && text.at(end - 2) == u'\r' ? 2 : 1;
    return 是换行符(c) ? 1 : 0;
}

}  // namespace

QString 面板形式(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = 换行长度(text, i);
        if (n > 0) {
            out.append(u'\n');
            i += n;
        } else {
            out.append(text.at(i++));
        }
    }
    return out;
}

qsizetype 面板长度(QStringView text)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++length)
        i += std::max<qsizetype>(1, 换行长度(text, i));
    return length;
}

QString 文本换行(QStringView text)
{
    // The first CR or LF decides (searched for with the library's vectorised search: a sheet of
    // one line is 64 million characters without either).
    const qsizetype lf = text.indexOf(u'\n');
    const qsizetype cr = text.first(lf < 0 ? text.size() : lf).indexOf(u'\r');
    if (cr >= 0)
        return cr + 1 < text.size() && text.at(cr + 1) == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    if (lf >= 0)
        return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

QString 合入面板修改(const QString& stored, const QString& paneText, const QString& lineBreak)
{
    // The common beginning: i in stored, j in paneText.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < stored.size() && j < paneText.size()) {
        const qsizetype n = 换行长度(stored, i);
        const QChar unit = n > 0 ? QChar(u'\n') : stored.at(i);
        if (unit != paneText.at(j))
            break;
        i += std::max<qsizetype>(1, n);
        ++j;
    }
    if (i == stored.size() && j == paneText.size())
        return stored;
    // The common end, not reaching back into the common beginning.
    qsizetype si = stored.size();
    qsizetype pj = paneText.size();
    while (si > i && pj > j) {
        const qsizetype n = 前一换行长度(stored, si);
        if (si - n < i)
            break;
        const QChar unit = n > 0 ? QChar(u'\n') : stored.at(si - 1);
        if (unit != paneText.at(pj - 1))
            break;
        si -= std::max<qsizetype>(1, n);
        --pj;
    }
    QString middle = paneText.mid(j, pj - j);
    if (lineBreak != QLatin1String("\n"))
        middle.replace(u'\n', lineBreak);
    QString out;
    out.reserve(i + middle.size() + (stored.size() - si));
    out.append(QStringView(stored).left(i));
    out.append(middle);
    out.append(QStringView(stored).mid(si));
    return out;
}

片段替换 对齐替换(const QString& text, qsizetype begin, qsizetype end, const QString& newText)
{
    片段替换 r = 对齐替换范围(text, begin, end, newText);
    r.面板起点 = 面板长度(QStringView(text).left(r.begin));
    r.面板终点 = r.面板起点 + 面板长度(QStringView(text).mid(r.begin, r.end - r.begin));
    return r;
}

片段替换 对齐替换范围(const QString& text, qsizetype begin, qsizetype end, const QString& newText)
{
    片段替换 r;
    r.begin = std::clamp<qsizetype>(begin, 0, text.size());
    r.end = std::clamp<qsizetype>(end, r.begin, text.size());
    r.text = newText;
    const auto splitsPair = [&](qsizetype at) {
        return at > 0 && at < text.size() && text.at(at - 1) == u'\r' && text.at(at) == u'\n';
    };
    // Never leave half of a CR LF behind, nor let a CR or LF of the new text pair up with one
    // beside the stretch: the pane would count the breaks differently from the text.
    if (splitsPair(r.begin) || (r.begin > 0 && text.at(r.begin - 1) == u'\r' && r.text.startsWith(u'\n'))) {
        --r.begin;
        r.text.prepend(u'\r');
    }
    if (splitsPair(r.end) || (r.end < text.size() && text.at(r.end) == u'\n' && r.text.endsWith(u'\r'))) {
        ++r.end;
        r.text.append(u'\n');
    }
    // An empty new text may join a CR before the stretch with an LF after it into one break.
    if (r.text.isEmpty() && r.begin > 0 && r.end < text.size() && text.at(r.begin - 1) == u'\r'
        && text.at(r.end) == u'\n') {
        --r.begin;
        ++r.end;
        r.text = QStringLiteral("\r\n");
    }
    return r;
}

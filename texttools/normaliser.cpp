#include "texttools/normaliser.h"

#include <array>

namespace {

struct Replacement {
    QStringView find;
    QStringView replaceWith;
};

// After the text has been joined into one line, these replacements run in this order, each on
// the result of the one before. "}" is broken twice, which leaves an empty line after it.
constexpr std::array<Replacement, 13> kBreakSteps = {{
    {u"; ", u";"},
    {u" ;", u";"},
    {u";", u";\r\n"},
    {u" {", u"{"},
    {u"{ ", u"{"},
    {u"{", u"{\r\n"},
    {u" }", u"}"},
    {u"} ", u"}"},
    {u"}", u"}\r\n"},
    {u"}", u"}\r\n"},
    {u"*/ ", u"*/"},
    {u"*/", u"*/\r\n"},
    {u" (", u"("},
}};

// Every occurrence of find, scanning left to right without overlaps; the inserted text is not
// scanned again. One pass over the text.
QString replaceAll(const QString& text, QStringView find, QStringView replaceWith)
{
    qsizetype hit = text.indexOf(find);
    if (hit < 0)
        return text;
    QString out;
    out.reserve(text.size() + (replaceWith.size() > find.size() ? text.size() / 8 : 0));
    qsizetype from = 0;
    while (hit >= 0) {
        out.append(QStringView(text).sliced(from, hit - from));
        out.append(replaceWith);
        from = hit + find.size();
        hit = text.indexOf(find, from);
    }
    out.append(QStringView(text).sliced(from));
    return out;
}

// Two spaces become one until no two adjacent spaces are left: every run of spaces ends up as
// a single space. Done in one pass.
QString foldSpaceRuns(const QString& text)
{
    if (!text.contains(QStringView(u"  ")))
        return text;
    QString out;
    out.reserve(text.size());
    bool afterSpace = false;
    for (const QChar c : text) {
        const bool space = c == u' ';
        if (!(space && afterSpace))
            out.append(c);
        afterSpace = space;
    }
    return out;
}

}  // namespace

QString 规范化文本(const QString& text)
{
    QString result = replaceAll(text, u"\r\n", u" ");
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    result.replace(QChar(u'\0'), u' ');
    result.replace(u'\t', u' ');
    result = foldSpaceRuns(result);
    for (const Replacement& step : kBreakSteps)
        result = replaceAll(result, step.find, step.replaceWith);
    return result;
}

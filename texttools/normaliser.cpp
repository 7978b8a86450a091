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
// scanned again. Written into out; false (out untouched) when find does not occur. out keeps its
// capacity from step to step, so a long text does not get fresh memory at every step; a step
// that makes the text longer counts its matches first and asks for exactly the room it needs
// (growing as it appends would hold up to twice the text at the moment it grows).
bool replaceInto(const QString& text, QStringView find, QStringView replaceWith, QString& out)
{
    qsizetype hit = text.indexOf(find);
    if (hit < 0)
        return false;
    qsizetype size = text.size();
    if (replaceWith.size() > find.size()) {
        qsizetype hits = 0;
        for (qsizetype at = hit; at >= 0; at = text.indexOf(find, at + find.size()))
            ++hits;
        size += hits * (replaceWith.size() - find.size());
    }
    out.resize(0);
    out.reserve(size);
    qsizetype from = 0;
    while (hit >= 0) {
        out.append(QStringView(text).sliced(from, hit - from));
        out.append(replaceWith);
        from = hit + find.size();
        hit = text.indexOf(find, from);
    }
    out.append(QStringView(text).sliced(from));
    return true;
}

// Two spaces become one until no two adjacent spaces are left: every run of spaces ends up as
// a single space. Done in one pass into out; false (out untouched) when there is no such pair.
bool foldSpaceRunsInto(const QString& text, QString& out)
{
    if (!text.contains(QStringView(u"  ")))
        return false;
    out.resize(text.size());
    QChar* const begin = out.data();
    QChar* dst = begin;
    bool afterSpace = false;
    for (const QChar c : text) {
        const bool space = c == u' ';
        if (!(space && afterSpace))
            *dst++ = c;
        afterSpace = space;
    }
    out.resize(dst - begin);
    return true;
}

}  // namespace

QString 规范化文本(const QString& text)
{
    // Two buffers take turns: each step reads one and writes the other.
    QString result;
    QString spare;
    if (!replaceInto(text, u"\r\n", u" ", result))
        result = text;
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    result.replace(QChar(u'\0'), u' ');
    result.replace(u'\t', u' ');
    if (foldSpaceRunsInto(result, spare))
        result.swap(spare);
    for (const Replacement& step : kBreakSteps) {
        if (replaceInto(result, step.find, step.replaceWith, spare))
            result.swap(spare);
    }
    return result;
}

#include "document/pane_find.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr char16_t kNoBreakSpace = 0xA0;

// A character of the text as the document's find compares it: folded, a no-break space read as
// a space.
char16_t 文本折叠(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    if (c == kNoBreakSpace)
        return u' ';
    return QChar::toCaseFolded(c);
}

// Whether the text at [at, at + what.size()) matches what as the document's find compares.
bool 此处相同(QStringView text, qsizetype at, QStringView what)
{
    const QStringView window = text.sliced(at, what.size());
    if (!window.contains(QChar(kNoBreakSpace)))
        return window.compare(what, Qt::CaseInsensitive) == 0;
    QString read = window.toString();
    read.replace(QChar(kNoBreakSpace), u' ');
    return QStringView(read).compare(what, Qt::CaseInsensitive) == 0;
}

// What is looked for, prepared once: its characters folded, and how far a window may move on
// when its last character is a given one (Horspool's rule over folded characters).
struct 查找词 {
    explicit 查找词(QStringView text) : what(text), size(text.size())
    {
        folded.reserve(std::size_t(size));
        for (const QChar c : text)
            folded.push_back(QChar::toCaseFolded(c.unicode()));
        asciiShift.fill(size);
        for (qsizetype j = 0; j + 1 < size; ++j) {
            const char16_t c = folded[std::size_t(j)];
            if (c < 0x80)
                asciiShift[c] = size - 1 - j;
            else
                otherShift = 1;  // other characters are not tabled: they move on by one
        }
    }
    qsizetype shift(char16_t foldedChar) const { return foldedChar < 0x80 ? asciiShift[foldedChar] : otherShift; }

    QStringView what;
    qsizetype size;
    std::vector<char16_t> folded;
    std::array<qsizetype, 0x80> asciiShift{};
    qsizetype otherShift = size;
};

// Whether the window at `at` matches, compared from its end: character by character folded; a
// window holding a surrogate is compared as the document's find compares.
bool 窗口相同(QStringView text, qsizetype at, const 查找词& w)
{
    const QChar* window = text.constData() + at;
    for (qsizetype j = w.size - 1; j >= 0; --j) {
        const char16_t c = window[j].unicode();
        if (QChar::isSurrogate(c))
            return 此处相同(text, at, w.what);
        if (文本折叠(c) != w.folded[std::size_t(j)])
            return false;
    }
    return true;
}

// The first match in one paragraph's text from index from on.
qsizetype 段内查找(QStringView text, const 查找词& w, qsizetype from)
{
    const qsizetype last = text.size() - w.size;
    for (qsizetype i = from; i <= last;) {
        if (窗口相同(text, i, w))
            return i;
        const char16_t end = text[i + w.size - 1].unicode();
        i += QChar::isSurrogate(end) ? 1 : w.shift(文本折叠(end));
    }
    return -1;
}

}  // namespace

int 查找文档(const QTextDocument* doc, const QString& what, int from)
{
    return 查找文档(doc, what, from, -1, nullptr);
}

int 查找文档(const QTextDocument* doc, const QString& what, int from, qsizetype budget, int* next)
{
    if (next != nullptr)
        *next = -1;
    if (what.isEmpty() || from < 0)
        return -1;
    // A paragraph separator never matches inside a paragraph, and a search text with a surrogate
    // pair is folded as whole characters: the document's own find, in one go.
    const bool surrogates = std::any_of(what.begin(), what.end(), [](QChar c) { return c.isSurrogate(); });
    if (surrogates || what.contains(QChar::ParagraphSeparator)) {
        const QTextCursor match = doc->find(what, from);
        return match.isNull() ? -1 : match.selectionStart();
    }
    const 查找词 word(what);
    qsizetype read = 0;
    for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
        if (budget >= 0 && read >= budget) {
            if (next != nullptr)
                *next = block.position();
            return -1;
        }
        const QString text = block.text();
        read += text.size() + 1;
        const qsizetype start = std::max(0, from - block.position());
        if (text.size() - start < what.size())
            continue;
        const qsizetype at = 段内查找(text, word, start);
        if (at >= 0)
            return block.position() + int(at);
    }
    return -1;
}

#include "document/pane_find.h"

#include "platform/dialogs.h"
#include "texttools/find_and_save.h"
#include "widgets/rich_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr char16_t kNoBreakSpace = 0xA0;

// A find through a document of this many characters and more goes on in slices of about
// kFindSlice characters, with the window's events handled between them: one search through the
// 60 MB corpus would hold the window for more than 100 ms, a slice of 4 M characters for about
// 50 ms on a loaded machine.
constexpr int kSlicedFindFrom = 8 * 1024 * 1024;
constexpr qsizetype kFindSlice = 2 * 1024 * 1024;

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
    // A paragraph separator is never inside a paragraph's text.
    if (what.isEmpty() || from < 0 || what.contains(QChar::ParagraphSeparator))
        return -1;
    // A search text with a surrogate pair is folded as whole characters, as the document's own
    // find folds it (a no-break space of the text read as a space).
    const bool surrogates = std::any_of(what.begin(), what.end(), [](QChar c) { return c.isSurrogate(); });
    const 查找词 word(what);
    // A line shown in pieces is searched as one: a match may begin in the last characters of
    // the pieces before (what.size() - 1 of them are carried on) and end in the next.
    const qsizetype keep = what.size() - 1;
    QString carried;
    std::vector<int> carriedAt;  // the document position of each character carried
    qsizetype carriedFrom = 0;   // 1 when the first one carried only completes a surrogate pair
    const auto match = [&](QString& text, qsizetype start) -> qsizetype {
        if (text.size() - start < what.size())
            return -1;
        if (surrogates) {
            text.replace(QChar(kNoBreakSpace), u' ');
            return text.indexOf(what, start, Qt::CaseInsensitive);
        }
        return 段内查找(text, word, start);
    };
    qsizetype read = 0;
    bool first = true;
    for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
        const bool continues = !first && rich_text::是续段(block);
        if (!continues) {
            carried.clear();
            carriedAt.clear();
            carriedFrom = 0;
        }
        if (!first && budget >= 0 && read >= budget) {
            // Going on from here finds what one search finds: from the first character carried,
            // which lies behind from.
            const int resume = carriedAt.size() > std::size_t(carriedFrom) ? carriedAt[std::size_t(carriedFrom)]
                                                                            : block.position();
            if (resume > from) {
                if (next != nullptr)
                    *next = resume;
                return -1;
            }
        }
        const qsizetype skip = first ? from - block.position() : 0;
        first = false;
        QString text = block.text();
        read += text.size() + 1;
        if (skip > text.size())
            continue;
        // A match that begins in the pieces before: searched in what was carried and the start
        // of this piece.
        if (carried.size() > carriedFrom) {
            QString seam = carried;
            seam.append(QStringView(text).left(keep));
            const qsizetype at = match(seam, carriedFrom);
            if (at >= 0 && at < carried.size())
                return carriedAt[std::size_t(at)];
        }
        const qsizetype at = match(text, skip);
        if (at >= 0)
            return block.position() + int(at);
        // The last characters, for a match that goes on in the next piece (with the first half of
        // a surrogate pair whose second half is among them, which is not searched from).
        QString tail;
        std::vector<int> tailAt;
        const qsizetype own = std::min(keep, text.size() - skip);  // this piece's characters
        const qsizetype before = std::min(keep - own, carried.size() - carriedFrom);  // and earlier ones
        tail.append(QStringView(carried).right(before)).append(QStringView(text).right(own));
        for (qsizetype i = carried.size() - before; i < carried.size(); ++i)
            tailAt.push_back(carriedAt[std::size_t(i)]);
        for (qsizetype i = text.size() - own; i < text.size(); ++i)
            tailAt.push_back(block.position() + int(i));
        carriedFrom = 0;
        if (!tail.isEmpty() && tail.front().isLowSurrogate()) {
            // Its first half, just before it (in carried + text).
            const qsizetype whole = before > 0 ? carried.size() - before : carried.size() + text.size() - own;
            const qsizetype previous = whole - 1;
            const bool inText = previous >= carried.size();
            const QChar c = previous < 0 ? QChar() : inText ? text.at(previous - carried.size()) : carried.at(previous);
            if (c.isHighSurrogate()) {
                tail.prepend(c);
                tailAt.insert(tailAt.begin(), inText ? block.position() + int(previous - carried.size())
                                                     : carriedAt[std::size_t(previous)]);
                carriedFrom = 1;
            }
        }
        carried = std::move(tail);
        carriedAt = std::move(tailAt);
    }
    return -1;
}

int 查找结束位置(const QTextDocument* doc, int found, qsizetype length)
{
    // The match is length characters of the text; soft breaks inside it are part of the selection.
    return rich_text::文档位置(doc, rich_text::文本索引(doc, found) + length, false);
}

PaneFinder::PaneFinder(QWidget* owner) : owner_(owner), 分片起点_(kSlicedFindFrom), 分片_(kFindSlice) {}

void PaneFinder::设置分片(int from, qsizetype slice)
{
    分片起点_ = from;
    分片_ = slice;
}

void PaneFinder::查找(QLineEdit* box, QPlainTextEdit* pane)
{
    const quint64 request = ++请求_;  // a find still going on in slices ends here
    const QString what = box->text();
    if (what.isEmpty())
        return;
    QTextCursor cursor = pane->textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    pane->setTextCursor(cursor);

    // The search begins the length of the search text behind the caret, counted in the text
    // with CR LF line breaks, where a line break is two characters and a soft break none.
    const QTextDocument* doc = pane->document();
    qsizetype from = start;
    for (qsizetype step = what.size(); step > 0 && from < doc->characterCount() - 1; ++from) {
        const QChar c = doc->characterAt(int(from));
        if (c == QChar::ParagraphSeparator)
            step -= rich_text::是续段(doc->findBlock(int(from) + 1)) ? 0 : 2;
        else
            step -= c == QChar::LineSeparator ? 2 : 1;
    }
    int found = -1;
    int length = int(what.size());
    if (what.contains(u'\r') || what.contains(u'\n')) {
        // A search text with line breaks (only a programme sets one): the whole text is searched,
        // a no-break space read as a space.
        const QString plain = rich_text::文档原文(doc);
        const qsizetype caret = rich_text::文本索引(doc, start);
        QString text = 换行转换(plain, QStringLiteral("\r\n"));
        text.replace(QChar(kNoBreakSpace), u' ');
        const qsizetype index = 查找下一处(text, what, caret + QStringView(plain).left(caret).count(u'\n'));
        if (index >= 0) {
            const qsizetype begin = rich_text::文本索引转面板位置(text, index);
            const qsizetype end = rich_text::文本索引转面板位置(text, index + what.size());
            found = rich_text::文档位置(doc, begin, true);
            length = rich_text::文档位置(doc, end, false) - found;
        }
    } else if (from < doc->characterCount()) {
        // Paragraph by paragraph, letter case ignored, a no-break space read as a space: the
        // same matches as in the whole plain text, without copying it.
        if (doc->characterCount() >= 分片起点_) {
            继续查找(box, pane, what, int(from), request);
            return;
        }
        found = 查找文档(doc, what, int(from));
        if (found >= 0)
            length = 查找结束位置(doc, found, what.size()) - found;
    }
    显示查找结果(pane, what, found, length);
}

void PaneFinder::继续查找(QLineEdit* box, QPlainTextEdit* pane, const QString& what, int from, quint64 request)
{
    const QTextDocument* doc = pane->document();
    int next = -1;
    const int found = 查找文档(doc, what, from, 分片_, &next);
    if (next < 0) {
        显示查找结果(pane, what, found, found >= 0 ? 查找结束位置(doc, found, what.size()) - found : 0);
        return;
    }
    // The rest after the events that came meanwhile; a newer find replaces this one, and a text
    // changed meanwhile is searched again from the caret, as a new click would.
    const QPointer<QLineEdit> source(box);
    const QPointer<QPlainTextEdit> target(pane);
    const int revision = doc->revision();
    QTimer::singleShot(0, this, [this, source, target, doc, what, next, request, revision] {
        if (request != 请求_ || source.isNull() || target.isNull())
            return;
        if (target->document() != doc || doc->revision() != revision) {
            查找(source, target);
            return;
        }
        继续查找(source, target, what, next, request);
    });
}

void PaneFinder::显示查找结果(QPlainTextEdit* pane, const QString& what, int found, int length)
{
    if (found < 0) {
        platform::showMessage(owner_, 未找到提示(what), platform::MessageIcon::Information);
        return;
    }
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(found);
    cursor.setPosition(found + length, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    pane->setFocus();
}

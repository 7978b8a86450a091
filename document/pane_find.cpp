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
// 60 MB corpus would hold the window for more than 100 ms.
constexpr int kSlicedFindFrom = 8 * 1024 * 1024;
constexpr qsizetype kFindSlice = 4 * 1024 * 1024;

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
    // with CR LF line breaks, where a line break is two characters.
    const QTextDocument* doc = pane->document();
    qsizetype from = start;
    for (qsizetype step = what.size(); step > 0 && from < doc->characterCount() - 1; ++from) {
        const QChar c = doc->characterAt(int(from));
        step -= c == QChar::ParagraphSeparator || c == QChar::LineSeparator ? 2 : 1;
    }
    int found = -1;
    int length = int(what.size());
    if (what.contains(u'\r') || what.contains(u'\n')) {
        // A search text with line breaks (only a programme sets one): the whole text is searched.
        const QString text = 换行转换(doc->toPlainText(), QStringLiteral("\r\n"));
        const qsizetype index = 查找下一处(text, what, start + text.left(start).count(u'\n'));
        if (index >= 0) {
            found = rich_text::文本索引转面板位置(text, index);
            length = rich_text::文本索引转面板位置(text, index + what.size()) - found;
        }
    } else if (from < doc->characterCount()) {
        // Paragraph by paragraph, letter case ignored, a no-break space read as a space: the
        // same matches as in the whole plain text, without copying it.
        if (doc->characterCount() >= 分片起点_) {
            继续查找(box, pane, what, int(from), request);
            return;
        }
        found = 查找文档(doc, what, int(from));
    }
    显示查找结果(pane, what, found, length);
}

void PaneFinder::继续查找(QLineEdit* box, QPlainTextEdit* pane, const QString& what, int from, quint64 request)
{
    const QTextDocument* doc = pane->document();
    int next = -1;
    const int found = 查找文档(doc, what, from, 分片_, &next);
    if (next < 0) {
        显示查找结果(pane, what, found, int(what.size()));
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

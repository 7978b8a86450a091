#include "rules/rule_location.h"

#include <QStringList>

#include <algorithm>

namespace {

// Read at least this many characters at a time.
constexpr qsizetype kStretch = 1 << 16;

}  // namespace

void 行首表::读到(qsizetype offset)
{
    const qsizetype n = text_.size();
    const qsizetype end = std::min(n, std::max(offset + 1, read_ + kStretch));
    const QStringView stretch = text_.sliced(read_, end - read_);
    if (!stretch.contains(u'\r')) {
        // The common case: LF alone, found by the library's fast search.
        for (qsizetype at = stretch.indexOf(u'\n'); at >= 0; at = stretch.indexOf(u'\n', at + 1))
            starts_.push_back(quint32(read_ + at + 1));
    } else {
        for (qsizetype i = read_; i < end; ++i) {
            const char16_t c = text_[i].unicode();
            // A CR at the end of the stretch looks at the character after it all the same.
            if (c == u'\n' || (c == u'\r' && (i + 1 == n || text_[i + 1] != u'\n')))
                starts_.push_back(quint32(i + 1));
        }
    }
    read_ = end;
}

qsizetype 行首表::行号(qsizetype offset)
{
    if (starts_.empty())
        return 1;
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    while (read_ < text_.size() && offset >= read_)
        读到(offset);
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), quint32(offset));
    return qsizetype(after - starts_.begin());
}

qsizetype 行首表::行数()
{
    if (starts_.empty())
        return 0;
    while (read_ < text_.size())
        读到(text_.size());
    return qsizetype(starts_.size());
}

bool 行首表::读完(const std::atomic_bool& stop)
{
    constexpr qsizetype kPiece = 1 << 20;
    while (read_ < text_.size()) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        读到(std::min(text_.size(), read_ + kPiece) - 1);
    }
    return true;
}

QString 上下文文本(const css::Sheet& sheet, quint32 c)
{
    QStringList levels;
    // Contexts only point outwards, to ones recorded before them: the walk ends.
    while (c != 0 && c < sheet.contexts.size()) {
        const css::ContextRecord& record = sheet.contexts[c];
        const QStringView keyword = sheet.view(record.keyword);
        const QStringView prelude = sheet.view(record.prelude);
        levels.prepend(prelude.isEmpty() ? keyword.toString() : keyword.toString() + u' ' + prelude.toString());
        if (record.parent >= c)
            break;
        c = record.parent;
    }
    return levels.join(QStringLiteral(" > "));
}

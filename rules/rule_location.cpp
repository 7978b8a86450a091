#include "rules/rule_location.h"

#include <QStringList>

#include <algorithm>

行首表::行首表(QStringView text)
{
    starts_.push_back(0);
    const qsizetype n = text.size();
    if (!text.contains(u'\r')) {
        // The common case: LF alone, found by the library's fast search.
        for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
            starts_.push_back(quint32(at + 1));
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || (c == u'\r' && (i + 1 == n || text[i + 1] != u'\n')))
            starts_.push_back(quint32(i + 1));
    }
}

qsizetype 行首表::行号(qsizetype offset) const
{
    if (starts_.empty())
        return 1;
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), quint32(std::max<qsizetype>(offset, 0)));
    return qsizetype(after - starts_.begin());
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

#pragma once
// Where a rule of the rule table stands: the line of its sheet's source its selector begins on,
// and the grouping rules around it (@media, @supports, @layer, @container ...) as one text.
// Both are read from what the CSS engine recorded for the rule; nothing is parsed again. An
// edited element stands where the rule it replaced stood in the source as parsed.
#include "rules/rule_table.h"

#include <QString>
#include <QStringView>

#include <vector>

// The first character of every line of a text, for turning offsets into line numbers. A line
// ends with LF, CR LF or a lone CR, as editors count them.
class 行首表 {
public:
    行首表() = default;
    explicit 行首表(QStringView text);

    // The 1-based line of offset (an offset past the end is on the last line).
    qsizetype 行号(qsizetype offset) const;
    qsizetype 行数() const { return qsizetype(starts_.size()); }

private:
    std::vector<quint32> starts_;  // starts_[n] begins line n + 1
};

// The chain of grouping rules around context c of sheet, outermost first, each as its keyword
// as written followed by its prelude: "@media (min-width: 768px) > @supports (display: grid)".
// Empty for the top level.
QString 上下文文本(const css::Sheet& sheet, quint32 c);

#pragma once
// Where a rule of the rule table stands: the line of its sheet's source its selector begins on,
// and the grouping rules around it (@media, @supports, @layer, @container ...) as one text.
// Both are read from what the CSS engine recorded for the rule; nothing is parsed again. An
// edited element stands where the rule it replaced stood in the source as parsed.
#include "rules/rule_table.h"

#include <QString>
#include <QStringView>

#include <atomic>

#include <vector>

// The first character of every line of a text, for turning offsets into line numbers. A line
// ends with LF, CR LF or a lone CR, as editors count them. The text is read as far as the
// offsets asked for, a stretch at a time: the lines of the first rules of a long sheet cost
// nothing of the rest. Not for use on several threads at once; the text (not copied) stays as
// it is while the table is used.
class 行首表 {
public:
    行首表() = default;
    explicit 行首表(QStringView text) : text_(text) { starts_.push_back(0); }

    // The 1-based line of offset (an offset past the end is on the last line).
    qsizetype 行号(qsizetype offset);
    // The lines of the whole text (reads it to the end).
    qsizetype 行数();
    // Reads the whole text, a megabyte at a time, unless stop is set meanwhile (false then).
    bool 读完(const std::atomic_bool& stop);

private:
    void 读到(qsizetype offset);

    QStringView text_;
    std::vector<quint32> starts_;  // starts_[n] begins line n + 1
    qsizetype read_ = 0;           // the line starts before this are in starts_
};

// The chain of grouping rules around context c of sheet, outermost first, each as its keyword
// as written followed by its prelude: "@media (min-width: 768px) > @supports (display: grid)".
// Empty for the top level.
QString 上下文文本(const css::Sheet& sheet, quint32 c);

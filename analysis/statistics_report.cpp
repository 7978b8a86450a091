/*
 * Writes the statistics as Chinese text, section by section, through a small Report class that
 * puts each line and its line feed into the sink. The totals come from the table of figures, where
 * details are folded into the line of the figure before them; the other sections read the
 * Statistics directly. Lists go through Report::rows, which cuts long ones and marks empty ones.
 * The functions that format a specificity and a list of rule numbers are public, and the table of
 * figures uses the former too.
 */
#include "analysis/statistics_report.h"

#include "analysis/statistics_figures.h"

namespace analysis {

namespace {

// The limit works at two levels: on the entries of a list, and on the rule numbers printed within
// one entry.
constexpr qsizetype kListed = 100;

// Two decimals at most, without trailing zeros: 1.50 gives "1.5" and 2.00 gives "2". The loop
// stops at the point, so 10.00 becomes "10." and then "10", keeping the zero of the ten.
QString meanText(double m)
{
    QString text = QString::number(m, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Holds the sink by reference, so the sink must outlive the Report.
class Report {
public:
    explicit Report(output::Utf8Sink& out) : m_out(out) {}

    void line(const QString& text = QString())
    {
        m_out.write(text);
        m_out.write('\n');
    }
    void heading(const QString& text)
    {
        // The blank line sets the section off from the one before, so a heading should not be the
        // first thing in the report.
        line();
        line(QStringLiteral("【") + text + QStringLiteral("】"));
    }
    // Entries of a list, at most kListed, each made by row(i); "（无）" for none.
    template <typename Row>
    void rows(qsizetype size, Row row)
    {
        // Returns before row is called, so row may index its list without a test of its own.
        if (size == 0) {
            line(QStringLiteral("  （无）"));
            return;
        }
        const qsizetype shown = std::min(size, kListed);
        for (qsizetype i = 0; i < shown; ++i)
            line(QStringLiteral("  ") + row(i));
        // Says how many are left out, not how many there are: 130 entries give 100 lines and then
        // a line with 30.
        if (size > shown)
            line(QStringLiteral("  ……另有 %1 项（完整列表见 --json 的输出）").arg(size - shown));
    }
    void counts(const QList<Count>& list)
    {
        rows(list.size(), [&](qsizetype i) {
            // The count is padded to six places so that the texts line up. The text goes in last,
            // since a "%1" inside it would be taken for a place marker by a later arg().
            return QStringLiteral("%1  %2").arg(list[i].count, 6).arg(list[i].text);
        });
    }

private:
    output::Utf8Sink& m_out;
};

// "caption：text", and the details that follow it in brackets: "规则列表的行：7（样式规则 6，@规则块 0，关键帧 1）".
QString figureLine(const QList<Figure>& figures, qsizetype& i)
{
    QString text = figures[i].caption + QStringLiteral("：") + figures[i].text;
    QStringList details;
    // Moves i over each detail taken in and leaves it on the last one, so that the ++i of the
    // caller's loop goes on to the next main figure. The bounds test comes first because the last
    // figure has no successor.
    while (i + 1 < figures.size() && figures[i + 1].detail) {
        ++i;
        details.append(figures[i].caption + u' ' + figures[i].text);
    }
    if (!details.isEmpty())
        text += QStringLiteral("（") + details.join(QStringLiteral("，")) + QStringLiteral("）");
    return text;
}

// Every figure of the table; those of the at-rules head their own section.
void writeTotals(Report& r, const Statistics& s, const QList<Figure>& figures)
{
    r.line(QStringLiteral("样式表统计"));
    for (qsizetype i = 0; i < figures.size(); ++i) {
        // The at-rule figures are passed over here one by one. Their first entry, the total, is
        // not a detail, so figureLine stops in front of it and does not draw the at-rules into the
        // line of the empty rules.
        if (figures[i].object != "atrules")
            r.line(figureLine(figures, i));
    }
    if (!s.emptyRules.isEmpty())
        r.line(QStringLiteral("空规则所在的规则：") + ruleListText(s.emptyRules, kListed));
}

// The total stands in the heading, and the figures flagged as details make the line below it. The
// total itself lacks that flag, so it is not repeated there.
void writeAtRules(Report& r, const AtRuleFigures& a, const QList<Figure>& figures)
{
    r.heading(QStringLiteral("@规则（共 %1 个）").arg(a.total));
    QStringList counts;
    for (const Figure& f : figures) {
        if (f.object == "atrules" && f.detail)
            counts.append(f.caption + u' ' + f.text);
    }
    r.line(QStringLiteral("  ") + counts.join(QStringLiteral("，")));
    r.line(QStringLiteral("  各种@规则："));
    r.counts(a.kinds);
    r.line(QStringLiteral("  媒体查询："));
    r.counts(a.mediaQueries);
    r.line(QStringLiteral("  @supports 条件："));
    r.counts(a.supportsConditions);
}

// Reads three means by index, so s.mean must have at least three elements, also when there are no
// selectors.
void writeSpecificity(Report& r, const SpecificityFigures& s)
{
    r.heading(QStringLiteral("选择符的特异性"));
    r.line(QStringLiteral("  最高：%1  平均：(%2,%3,%4)  众数：%5")
               .arg(specificityText(s.max), meanText(s.mean[0]), meanText(s.mean[1]), meanText(s.mean[2]),
                    specificityText(s.mode)));
    r.line(QStringLiteral("  最高的 %1 个选择符：").arg(s.top.size()));
    r.rows(s.top.size(), [&](qsizetype i) {
        const RankedSelector& t = s.top[i];
        return QStringLiteral("%1  %2（规则 %3）").arg(specificityText(t.specificity), t.selector).arg(t.rule);
    });
}

void writeValues(Report& r, const Statistics& s)
{
    r.heading(QStringLiteral("颜色（%1 种）").arg(s.colors.size()));
    r.rows(s.colors.size(), [&](qsizetype i) {
        const ColorCount& c = s.colors[i];
        // Value and properties are passed in one arg() call, which fills both places at once, so a
        // "%" in either is not taken for a marker.
        return QStringLiteral("%1  %2  用于：%3").arg(c.count, 6).arg(c.value, c.properties.join(QStringLiteral("、")));
    });
    r.heading(QStringLiteral("字体（%1 种）").arg(s.fontFamilies.size()));
    r.counts(s.fontFamilies);
    r.heading(QStringLiteral("字号（%1 种）").arg(s.fontSizes.size()));
    r.counts(s.fontSizes);
    r.heading(QStringLiteral("行高（%1 种）").arg(s.lineHeights.size()));
    r.counts(s.lineHeights);
    r.heading(QStringLiteral("z-index（%1 种）").arg(s.zIndexes.size()));
    r.counts(s.zIndexes);
    r.heading(QStringLiteral("单位（%1 种）").arg(s.units.size()));
    r.counts(s.units);
    r.heading(QStringLiteral("各属性的 !important"));
    r.counts(s.importantProperties);
    r.heading(QStringLiteral("属性的使用次数"));
    r.counts(s.properties);
}

// The four lists of prefixes share one heading and are told apart by an indented line above each.
void writePrefixesAndHacks(Report& r, const Statistics& s)
{
    r.heading(QStringLiteral("浏览器前缀"));
    r.line(QStringLiteral("  属性："));
    r.counts(s.prefixedProperties);
    r.line(QStringLiteral("  值："));
    r.counts(s.prefixedValues);
    r.line(QStringLiteral("  选择符："));
    r.counts(s.prefixedSelectors);
    r.line(QStringLiteral("  @规则："));
    r.counts(s.prefixedAtRules);
    r.heading(QStringLiteral("旧浏览器的兼容写法（hack）"));
    r.rows(s.hacks.size(), [&](qsizetype i) {
        const RuleCount& h = s.hacks[i];
        return QStringLiteral("%1  %2  规则：%3").arg(h.count, 6).arg(h.text, ruleListText(h.rules, kListed));
    });
}

// Gives nothing for an empty context, so callers can append the result without a test.
QString inContext(const QString& context)
{
    return context.isEmpty() ? QString() : QStringLiteral("（在 %1 中）").arg(context);
}

// Each of the three lists has its own count in its title, taken from the full size, so the number
// holds even where rows() cuts the list.
void writeDuplicates(Report& r, const Statistics& s)
{
    r.heading(QStringLiteral("重复"));
    r.line(QStringLiteral("  多条规则用同一个选择符（%1 个）：").arg(s.duplicateSelectors.size()));
    r.rows(s.duplicateSelectors.size(), [&](qsizetype i) {
        const DuplicateSelector& d = s.duplicateSelectors[i];
        return QStringLiteral("%1%2  规则：%3").arg(d.selector, inContext(d.context), ruleListText(d.rules, kListed));
    });
    r.line(QStringLiteral("  声明块完全相同的规则（%1 组）：").arg(s.duplicateBlocks.size()));
    r.rows(s.duplicateBlocks.size(), [&](qsizetype i) {
        const DuplicateBlock& d = s.duplicateBlocks[i];
        return QStringLiteral("规则：%1%2").arg(ruleListText(d.rules, kListed), inContext(d.context));
    });
    r.line(QStringLiteral("  同一规则里被后面覆盖的声明（%1 条）：").arg(s.overridden.size()));
    r.rows(s.overridden.size(), [&](qsizetype i) {
        const OverriddenDeclaration& o = s.overridden[i];
        return QStringLiteral("规则 %1 的第 %2 条声明：%3").arg(o.rule).arg(o.declaration).arg(o.property);
    });
}

}  // namespace

// Stands outside the unnamed namespace because the table of figures calls it from another source
// file.
QString specificityText(const Specificity& s)
{
    return QStringLiteral("(%1,%2,%3)").arg(s.a).arg(s.b).arg(s.c);
}

namespace {

// A template so that both public overloads share the code; the list type needs just iteration and
// size().
template <typename List>
QString listText(const List& rules, qsizetype shown)
{
    QStringList numbers;
    for (const qsizetype rule : rules) {
        // Tested before the append, so at most shown numbers are taken, and none when shown is 0.
        if (numbers.size() >= shown)
            break;
        numbers.append(QString::number(rule));
    }
    QString text = numbers.join(QStringLiteral("、"));
    // Gives the size of the whole list, not the rest: with 40 rules and shown 3, three numbers are
    // followed by " 等 40 条". A list that fits gets no suffix.
    if (rules.size() > numbers.size())
        text += QStringLiteral(" 等 %1 条").arg(rules.size());
    return text;
}

}  // namespace

QString ruleListText(const QList<qsizetype>& rules, qsizetype shown)
{
    return listText(rules, shown);
}

QString ruleListText(const RuleNumbers& rules, qsizetype shown)
{
    return listText(rules, shown);
}

// The totals go first because writeTotals also writes the title of the report; the other sections
// start with a heading of their own.
void writeStatisticsReport(const Statistics& s, output::Utf8Sink& out)
{
    const QList<Figure> figures = statisticsFigures(s);
    Report r(out);
    writeTotals(r, s, figures);
    writeAtRules(r, s.atRules, figures);
    writeSpecificity(r, s.specificity);
    writeValues(r, s);
    writePrefixesAndHacks(r, s);
    writeDuplicates(r, s);
}

}  // namespace analysis

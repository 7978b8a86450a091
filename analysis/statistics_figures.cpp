/*
 * Builds the ordered table of figures that the statistics are shown from. statisticsFigures takes
 * plain counts and list sizes out of the Statistics and passes them through figure(), which turns
 * the display bits into the two flags of a Figure. The order matters as much as the flags, since
 * the report joins a detail to the nearest entry before it that is not a detail.
 */
#include "analysis/statistics_figures.h"

#include "analysis/statistics_report.h"

namespace analysis {

namespace {

// These are bits, tested with & in figure(): SummaryDetail is Detail and Summary together (1 | 2 =
// 3), and Line sets neither flag.
enum Shown { Line = 0, Detail = 1, Summary = 2, SummaryDetail = 3 };

// Object and key are kept as views, so what they point to must outlive the returned list; the
// string literals used below do.
Figure figure(std::string_view object, std::string_view key, const char* caption, qint64 number, int shown)
{
    return Figure{object, key, QString::fromUtf8(caption), number, QString::number(number), (shown & Detail) != 0,
                  (shown & Summary) != 0};
}

}  // namespace

QList<Figure> statisticsFigures(const Statistics& s)
{
    const AtRuleFigures& a = s.atRules;
    // Built by hand because its text is not its number. The 0 reaches neither output: the JSON
    // code passes over a figure without a key, and the report prints the text.
    Figure greatest{{}, {}, QStringLiteral("最高特异性"), 0, specificityText(s.specificity.max), false, true};
    // A detail must directly follow its main figure or another detail of it. A non-detail entry
    // put between "selectors" and "uniqueSelectors" would take the latter into its own brackets.
    return {
        figure({}, "sheets", "样式表", s.sheets, Summary),
        figure({}, "ruleRows", "规则列表的行", s.ruleRows, Line),
        figure({}, "rules", "样式规则", s.rules, SummaryDetail),
        figure({}, "atRuleBlocks", "@规则块", s.atRuleBlocks, Detail),
        figure({}, "keyframeFrames", "关键帧", s.keyframeFrames, Detail),
        figure({}, "selectors", "选择符", s.selectors, Summary),
        figure({}, "uniqueSelectors", "不同的选择符", s.uniqueSelectors, SummaryDetail),
        figure({}, "declarations", "声明", s.declarations, Summary),
        figure({}, "uniqueDeclarations", "不同的声明", s.uniqueDeclarations, SummaryDetail),
        figure({}, "importants", "!important", s.importants, SummaryDetail),
        figure("properties", "unique", "属性", s.properties.size(), Summary),
        figure({}, {}, "颜色", s.colors.size(), Summary),
        greatest,
        figure("customProperties", "declared", "声明的自定义属性", s.customPropertiesDeclared.size(), Line),
        figure("customProperties", "used", "使用的自定义属性", s.customPropertiesUsed.size(), Line),
        figure({}, {}, "重复的选择符", s.duplicateSelectors.size(), Summary),
        figure({}, {}, "相同的声明块", s.duplicateBlocks.size(), Summary),
        figure("emptyRules", "count", "空规则", s.emptyRules.size(), Summary),
        figure("atrules", "total", "@规则", a.total, Line),
        figure("atrules", "media", "@media", a.media, SummaryDetail),
        figure("atrules", "supports", "@supports", a.supports, Detail),
        figure("atrules", "fontFace", "@font-face", a.fontFace, Detail),
        figure("atrules", "keyframes", "@keyframes", a.keyframes, Detail),
        figure("atrules", "prefixedKeyframes", "带前缀的 @keyframes", a.prefixedKeyframes, Detail),
        figure("atrules", "import", "@import", a.import, Detail),
        figure("atrules", "layer", "@layer", a.layer, Detail),
        figure("atrules", "container", "@container", a.container, Detail),
        figure("atrules", "page", "@page", a.page, Detail),
        figure("atrules", "property", "@property", a.property, Detail),
        figure("atrules", "counterStyle", "@counter-style", a.counterStyle, Detail),
        figure("atrules", "charset", "@charset", a.charset, Detail),
        figure("atrules", "namespace", "@namespace", a.nameSpace, Detail),
    };
}

}  // namespace analysis

#pragma once
// The judgement of a document's rules against the pages of a check.
//
// A style rule is used when one of its selectors, in its judged form (coverage/selectors.h),
// matched an element on a page it was judged on; unused when every selector was counted and
// matched nothing; unknown when none matched and the engine could not parse one of them. Rules
// inside @media and @supports are judged by their selectors all the same; a used rule that
// matched only on pages where one of its @media queries (or the media of the sheet's link) did
// not match is counted apart. @font-face is used when a used rule names its family (in
// font-family, font or a custom property), @keyframes when a used rule names it (in animation,
// animation-name or a custom property); a name only an unknown rule gives makes them unknown.
// Other at-rules are not judged.
#include "coverage/matches.h"
#include "rules/rule_table.h"

#include <QList>
#include <QString>

#include <map>
#include <vector>

namespace coverage {

enum class 结论 : quint8 { 未判定, 使用, 未使用, 未知 };

// Elements matched per page: -1 where the rule was not judged on that page (the page does not
// load its sheet, could not be loaded, or cannot parse the selector).
struct 选择符结果 {
    QString 选择符;
    结论 判定 = 结论::未判定;
    qint64 合计 = 0;
    QList<qint32> 各页;
};

struct 规则结果 {
    结论 判定 = 结论::未判定;
    qint64 合计 = 0;
    QList<qint32> 各页;  // empty for a rule that is not counted (at-rules)
    // For a list of two or more selectors: each on its own.
    std::vector<选择符结果> 各选择符;
    // Used, but only on pages where a media query around it did not match.
    bool 只在不符媒体下 = false;
};

struct 判定输入 {
    const 规则表* 表 = nullptr;
    const 匹配表* 匹配 = nullptr;
    int 页数 = 0;
    // For each sheet of the table: the pages its rules are judged on, in ascending order.
    std::vector<std::vector<int>> 判定页面;
    // The media query (by number) a sheet stands under on a page (its link's media), by
    // (sheet, page).
    std::map<std::pair<int, int>, int> 样式表媒体;
};

// One result per element of the table, [0] for the placeholder.
std::vector<规则结果> 判定规则(const 判定输入& input);

struct 覆盖汇总 {
    qsizetype 规则 = 0;
    qsizetype 使用 = 0;
    qsizetype 未使用 = 0;
    qsizetype 未知 = 0;
    qsizetype 未判定 = 0;
    qsizetype 媒体不符 = 0;  // used only under a media query that did not match
    qint64 字节 = 0;        // of the sheets
    qint64 使用字节 = 0;    // of the rules judged used, unused, unknown (a rule nested in
    qint64 未使用字节 = 0;  // another with the same judgement is in that one's bytes)
    qint64 未知字节 = 0;
};
覆盖汇总 汇总(const std::vector<规则结果>& results);

// The names a value gives as font families ("Open Sans", "serif"), in lower case.
QStringList 字体名(QStringView value);
// The family an @font-face declares (its font-family), in lower case; empty when none.
QString 字体规则名(const 规则表& table, qsizetype element);
// The name of the @keyframes a frame belongs to; empty when none.
QString 关键帧名(const 规则表& table, qsizetype element);
// The @keyframes of sheet that a frame at position p stands in: its index in sheet.atRules,
// or -1 when the at-rule that holds p is another or there is none.
qsizetype keyframesOf(const css::Sheet& sheet, quint32 p);

// The text of a result, as the JSON and the report say it: "used", "unused", "unknown",
// "not judged".
QLatin1StringView 结论文本(结论 c);

}  // namespace coverage

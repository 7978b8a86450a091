#pragma once
// The statistics as a readable report in Chinese (what "qinghe-css stats" prints without
// --json), UTF-8, lines ended by LF. Long lists show their first 100 entries and say how many
// more there are; the JSON output holds them all. It opens with every figure of the table of
// figures (statistics_figures.h).
#include "analysis/statistics.h"
#include "output/utf8_sink.h"

namespace analysis {

void writeStatisticsReport(const Statistics& statistics, output::Utf8Sink& out);

// "(0,2,1)"
QString specificityText(const Specificity& specificity);

// The first `shown` of the rule numbers, "、" between them, and how many there are when that is
// not all of them ("3、8、21 等 40 条").
QString ruleListText(const QList<qsizetype>& rules, qsizetype shown);
QString ruleListText(const RuleNumbers& rules, qsizetype shown);

}  // namespace analysis

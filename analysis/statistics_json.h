#pragma once
// The statistics as one JSON object in UTF-8 (what "qinghe-css stats --json" prints), written
// to a sink as it goes: the whole object never sits in memory as text. Its numbers are those of
// the table of figures (statistics_figures.h).
//
// Top-level keys: "sheets", "ruleRows", "rules", "atRuleBlocks", "keyframeFrames", "selectors",
// "uniqueSelectors", "declarations", "uniqueDeclarations", "importants", "properties"
// ({"unique", "top": [{"name", "count"}]}), "customProperties" ({"declared", "used",
// "declaredNames", "usedNames"}), "emptyRules" ({"count", "rules"}), "atrules" ({"total",
// "media", "supports", "fontFace", "keyframes", "prefixedKeyframes", "import", "layer",
// "container", "page", "property", "counterStyle", "charset", "namespace", "kinds":
// [{"kind", "count"}], "mediaQueries": [{"query", "count"}], "supportsConditions":
// [{"condition", "count"}]}), "specificity" ({"max", "mean", "mode": [a, b, c], "top":
// [{"selector", "specificity", "rule"}], "sequence": [[a, b, c], ...], "sequenceRules"}),
// "colors" ([{"value", "count", "properties"}]), "fontFamilies", "fontSizes", "lineHeights",
// "zIndexes" ([{"value", "count"}]), "units" ([{"unit", "count"}]), "importantProperties"
// ([{"name", "count"}]), "prefixes" ({"properties", "values", "selectors", "atrules":
// [{"name", "count"}]}), "hacks" ([{"hack", "count", "rules"}]), "duplicates"
// ({"selectors": [{"selector", "context", "rules"}], "blocks": [{"context", "rules"}],
// "overridden": [{"rule", "declaration", "property"}]}).
// Rule numbers are 1-based positions in the rule list. Means have at most three decimals.
#include "analysis/statistics.h"
#include "output/utf8_sink.h"

namespace analysis {

void writeStatisticsJson(const Statistics& statistics, output::Utf8Sink& out);

}  // namespace analysis

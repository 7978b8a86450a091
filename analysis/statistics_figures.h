#pragma once
// The figures of the statistics, each once: its name in the JSON object, its Chinese caption and
// its value. The JSON object ("qinghe-css stats --json"), the report and the summary of the
// "统计" tab are all made from this one table, so that a figure added here appears in all three.
//
// Lists (the counted values, the duplicates, the specificity sequence) are not figures: the JSON
// object, the report and the tab each show them in their own way.
#include "analysis/statistics.h"

#include <QList>
#include <QString>

#include <string_view>

namespace analysis {

struct Figure {
    // Where the JSON object holds it: an object of the top level ("properties", "atrules" ...;
    // empty: the top level itself) and its name there. A figure without a key is the length of
    // a list the JSON object gives whole (the colours, the duplicates) or an array (the greatest
    // specificity).
    std::string_view object;
    std::string_view key;
    QString caption;      // "样式规则"
    qint64 number = 0;
    QString text;         // as shown: the number, or a specificity "(1,0,1)"
    bool detail = false;  // the report shows it in brackets after the figure before it
    bool summary = false; // one of the large figures at the top of the "统计" tab
};

// Every figure of the statistics, in the order of the JSON object.
QList<Figure> statisticsFigures(const Statistics& statistics);

}  // namespace analysis

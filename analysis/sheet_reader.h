#pragma once
// Reads the rules of a document into a StatisticsBuilder from what the CSS engine recorded: the
// rule table gives the rules as the rule list numbers them (its element i is rule i), the
// parsed sheets behind it each rule's kind, continuation flag and grouping context, and every
// at-rule met. Nothing is parsed again.
//
// Long tables are read by several builders at once, each over a stretch of the rules and of
// the at-rules, and joined in order (StatisticsBuilder::append): the figures are those of one
// builder reading everything.
#include "analysis/statistics.h"
#include "rules/rule_table.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace analysis {

// How many builders read at once: 0 lets the reader choose by the table's size and the
// machine's cores, 1 reads on the calling thread alone.
struct ReadOptions {
    int threads = 0;
};

// The statistics of a rule table (the window's, or the batch command's). The table may be a
// copy read on another thread: copies share the sheets, which nothing changes.
Statistics analyzeRuleTable(const 规则表& table, const ReadOptions& options = {});

// The statistics of a document whose sheets have these texts, in order: each is parsed (long
// ones in pieces, in parallel) and read as a rule table of those sheets would be.
Statistics analyzeStyleSheets(const QStringList& texts, const ReadOptions& options = {});

}  // namespace analysis

#pragma once
// Reads stylesheet texts into a StatisticsBuilder: the rules of the CSS engine's flat rule list
// (resolved selectors, declarations) with what the statistics need beside them, found by a
// walk over the text with the syntax layer that takes the same path through the sheet as the
// engine: each rule's kind and grouping context, whether it continues a rule, whether its
// block is empty, and every at-rule met.
#include "analysis/statistics.h"

#include <QStringList>
#include <QStringView>

namespace analysis {

// Reads sheet number sheet (0-based); its rules get the rule numbers *nextRule, *nextRule + 1, ... (and *nextRule
// moves on). Rules whose selector is empty are not in the rule list and are left out, as the
// rule table leaves them out.
void readStyleSheet(StatisticsBuilder& builder, int sheet, QStringView text, qsizetype* nextRule);

// The statistics of a document whose sheets have these texts, in order.
Statistics analyzeStyleSheets(const QStringList& texts);

}  // namespace analysis

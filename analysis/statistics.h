#pragma once
// Stylesheet statistics: what the rules of one document hold, each figure linked back to the
// rules it counts. Pure data, no widgets.
//
// Input. A reader of the document's rule table (see sheet_reader.h) gives a StatisticsBuilder,
// in rule-list order, every rule of a stretch of the rule list with its rule number (its
// 1-based position in the rule list), kind, resolved selector, grouping context and
// declarations, and the at-rules of a stretch of the sheets' at-rules, in order; builders over
// consecutive stretches are joined with append. The builder keeps only what the figures need: the
// texts it is given are read during the call and copied only when a figure holds them (a new
// distinct value, a top selector), so a reader can hand it views into its own buffers (a
// builder to be appended to another keeps views longer: see keepViewsForAppending).
//
// Kinds of rules:
//   Style        a style rule: top level, inside grouping at-rules, nested (selector resolved);
//   AtRuleBlock  the block of an at-rule that carries declarations (@font-face, @page :first,
//                @property --x, @counter-style x, @font-feature-values ...);
//   Keyframe     a frame of @keyframes ("@keyframes spin 50%").
// A continuation is the further rule that declarations after a nested rule form in the rule
// list ("a { color: red; b {} margin: 0 }" lists "a", "a b", "a"): its declarations count, but
// it is no rule, selector or block of its own.
//
// Grouping context: the chain of grouping at-rules (@media, @supports, @layer, @container,
// @scope, @starting-style, @document ...) a rule stands in, outermost first. Two rules stand in
// the same grouping context when their chains have the same at-rule names (letter case
// ignored) and preludes (as written), whether or not they are the same occurrence:
// "@media print{a{}} @media print{a{}}" puts both rules in one context.
//
// Figures (Statistics):
//   sheets             the sheets read.
//   ruleRows           the rules of the rule list (every kind, continuations included).
//   rules              style rules, continuations not counted.
//   atRuleBlocks, keyframeFrames   the rules of the other two kinds.
//   selectors          the complex selectors of style rules: each rule's selector list split at
//                      its top-level commas.
//   uniqueSelectors    distinct complex selectors, compared as written (resolved, folded).
//   declarations       every declaration of every rule of the rule list (at-rule blocks and
//                      keyframe frames included).
//   uniqueDeclarations distinct declarations: property name (letter case ignored, except for
//                      custom properties) and value as written, !important included.
//   importants         declarations marked !important (in any kind of rule).
//   properties         distinct property names, letter case ignored except for custom
//                      properties, with their counts ("top": most used first).
//   customProperties   distinct custom properties (--x) declared, and distinct ones read with
//                      var() anywhere in a value.
//   emptyRules         style rules with neither a declaration nor a nested rule or at-rule.
//   atRules            every at-rule met, statements included (@import, @charset,
//                      "@layer a, b;"), nested ones included, counted by kind: the name in lower
//                      case without a vendor prefix ("@-webkit-keyframes" counts as keyframes
//                      and as a prefixed keyframes). Every distinct @media prelude (a media
//                      query list) and @supports condition with its count, compared ignoring
//                      letter case, shown as first written.
//   specificity        of every complex selector of style rules (see specificity.h): the
//                      greatest (compared a, then b, then c), the mean of each component, the
//                      mode of each component (the most frequent value; the smaller value on a
//                      tie), the ten most specific selectors (the earlier first on a tie) with
//                      their rule numbers, and the whole sequence in source order with the rule
//                      of each selector.
//   colors             every distinct colour (see values.h), compared ignoring letter case and
//                      shown as first written, with its count and the properties it appears in
//                      (in order of first use; names in lower case, custom properties as
//                      written); custom properties' values included.
//   fontFamilies       each family of font-family and of the font shorthand, as written, letter
//                      case ignored; CSS-wide keywords (inherit, initial ...) left out, and so
//                      is the family an @font-face block defines.
//   fontSizes          the values of font-size and the size of the font shorthand.
//   lineHeights        the values of line-height and the line height of the font shorthand.
//   zIndexes           the values of z-index.
//     (values without !important, compared ignoring letter case, shown as first written)
//   units              the unit of every dimension in every value, in lower case.
//   importantProperties  per property, its !important declarations.
//   prefixes           vendor prefixes on property names, on keywords and functions in values,
//                      on pseudo-classes and pseudo-elements of selectors (":-ms-input-placeholder",
//                      "::-webkit-scrollbar"), and on at-rules ("@-webkit-keyframes"), each in
//                      lower case with its count.
//   hacks              old browser hacks with their counts and rule numbers: property names
//                      that begin with a character no property begins with ("*zoom",
//                      "_height"), and values with an IE filter, expression() or the "\9"
//                      suffix, named by property ("filter: progid:", "width: expression()",
//                      "color: \9").
//   duplicates:
//     selectors        a style rule's whole selector (as written) that heads more than one
//                      style rule in the same grouping context, with those rules;
//     blocks           style rules in the same grouping context whose declaration blocks are
//                      identical (the same declarations in the same order: names ignoring
//                      letter case except custom properties, values as written), with at
//                      least one declaration;
//     overridden       a property declared twice in one rule of the rule list: the declaration
//                      that loses (the earlier one, unless it is !important and the later one
//                      is not), with its rule and its 1-based declaration number.
// Counted lists are ordered by count, most first, then by first appearance. The lists that grow
// with the number of rules (every selector's specificity and rule, the rules of a duplicate)
// are held compactly, a few bytes a rule (packed_numbers.h).
#include "analysis/packed_numbers.h"
#include "analysis/specificity.h"
#include "css/css_engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <span>
#include <vector>

namespace analysis {

// The kinds the CSS engine records.
using RuleKind = css::RuleKind;

// A grouping context, given by StatisticsBuilder::context; 0 is the top level.
using ContextId = quint32;

struct DeclarationInput {
    QStringView name;   // as written, hack prefix included ("*zoom")
    QStringView value;  // folded, "!important" kept as written
    bool important = false;
};

struct RuleInput {
    qsizetype number = 0;  // 1-based position in the rule list
    RuleKind kind = RuleKind::Style;
    bool continuation = false;
    bool empty = false;  // no declaration, no nested rule or at-rule
    QStringView selector;
    ContextId context = 0;
    std::span<const DeclarationInput> declarations;
};

struct AtRuleInput {
    QStringView keyword;  // "@media", "@-webkit-keyframes", as written
    QStringView prelude;  // folded
};

struct Count {
    QString text;
    qsizetype count = 0;
};

struct ColorCount {
    QString value;
    qsizetype count = 0;
    QStringList properties;
};

struct RankedSelector {
    QString selector;
    Specificity specificity;
    qsizetype rule = 0;
};

struct RuleCount {
    QString text;
    qsizetype count = 0;
    QList<qsizetype> rules;
};

struct DuplicateSelector {
    QString selector;
    QString context;  // "@media print > @supports (display: grid)"; empty at the top level
    RuleNumbers rules;
};

struct DuplicateBlock {
    QString context;
    RuleNumbers rules;
};

struct OverriddenDeclaration {
    qsizetype rule = 0;
    qsizetype declaration = 0;  // 1-based within the rule
    QString property;
};

struct AtRuleFigures {
    qsizetype total = 0;
    qsizetype media = 0;
    qsizetype supports = 0;
    qsizetype fontFace = 0;
    qsizetype keyframes = 0;          // prefixed ones included
    qsizetype prefixedKeyframes = 0;
    qsizetype import = 0;
    qsizetype layer = 0;
    qsizetype container = 0;
    qsizetype page = 0;
    qsizetype property = 0;
    qsizetype counterStyle = 0;
    qsizetype charset = 0;
    qsizetype nameSpace = 0;
    QList<Count> kinds;        // every kind ("media", "keyframes", "font-feature-values" ...)
    QList<Count> mediaQueries;
    QList<Count> supportsConditions;
};

struct SpecificityFigures {
    Specificity max;
    double mean[3] = {0, 0, 0};
    Specificity mode;
    QList<RankedSelector> top;            // at most ten
    // Every selector in source order and the rule of each, held compactly (packed_numbers.h).
    SpecificitySequence sequence;
    RuleNumbers sequenceRules;
};

struct Statistics {
    qsizetype sheets = 0;
    qsizetype ruleRows = 0;
    qsizetype rules = 0;
    qsizetype atRuleBlocks = 0;
    qsizetype keyframeFrames = 0;
    qsizetype selectors = 0;
    qsizetype uniqueSelectors = 0;
    qsizetype declarations = 0;
    qsizetype uniqueDeclarations = 0;
    qsizetype importants = 0;
    QList<Count> properties;
    QStringList customPropertiesDeclared;
    QStringList customPropertiesUsed;
    QList<qsizetype> emptyRules;

    AtRuleFigures atRules;
    SpecificityFigures specificity;

    QList<ColorCount> colors;
    QList<Count> fontFamilies;
    QList<Count> fontSizes;
    QList<Count> lineHeights;
    QList<Count> zIndexes;
    QList<Count> units;
    QList<Count> importantProperties;

    QList<Count> prefixedProperties;
    QList<Count> prefixedValues;
    QList<Count> prefixedSelectors;
    QList<Count> prefixedAtRules;

    QList<RuleCount> hacks;  // "*zoom", "_height", "progid", "expression()", "\9"

    QList<DuplicateSelector> duplicateSelectors;
    QList<DuplicateBlock> duplicateBlocks;
    QList<OverriddenDeclaration> overridden;
};

class StatisticsBuilder {
public:
    StatisticsBuilder();
    ~StatisticsBuilder();
    StatisticsBuilder(const StatisticsBuilder&) = delete;
    StatisticsBuilder& operator=(const StatisticsBuilder&) = delete;

    void beginSheet();
    // The context of a grouping at-rule inside parent (the same id for the same chain).
    ContextId context(ContextId parent, QStringView keyword, QStringView prelude);
    void addAtRule(const AtRuleInput& atRule);
    void addRule(const RuleInput& rule);
    // The figures; the builder is left empty.
    Statistics finish();

    // Counts what later builders read, in order, as if this one had read it after its own
    // rules: the figures of builders over consecutive stretches of a document, appended in
    // order, are those of one builder over the whole. The later builders are left empty; the
    // contexts they gave mean nothing here. (The figures are joined on several threads at once.)
    void append(std::span<StatisticsBuilder> later);
    // Called before a builder reads, when it will be appended to another: it keeps a view of
    // every selector it meets first, for the duplicates the joining may find. The caller keeps
    // the texts it gives this builder as they are until the builder it is appended to finishes.
    void keepViewsForAppending();

    // The text of a context chain ("@media print > @supports (display: grid)").
    QString contextText(ContextId id) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

}  // namespace analysis

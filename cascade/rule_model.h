#pragma once
// The rules of the sheets a page applies, as the cascade needs them: the rules of a document's
// rule table (its sheets in the page's order) and, when the page has sheets the document does
// not hold, their rules too. Each style rule with its selectors (the form a page matches, the
// key that narrows the rules an element can match, the specificity), its declarations, the
// conditions it stands under (@media, @supports, a sheet's media), its layer, its order of
// appearance, its sheet and line, and what an engine must support for it to apply at all
// (nesting, @container, @scope); rules no engine applies (@starting-style, unknown at-rules)
// are marked. Plain data, built once per edit.
#include "analysis/specificity.h"
#include "cascade/layers.h"
#include "cascade/selectors.h"
#include "css/css_engine.h"
#include "rules/rule_table.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace cascade {

struct Condition {
    enum class Kind : quint8 { Media, Supports };
    Kind kind = Kind::Media;
    QString text;
    friend bool operator==(const Condition&, const Condition&) = default;
};

// What an engine may lack, for a rule to apply.
enum Feature : quint32 {
    kNesting = 1u << 0,    // style rules nested in style rules, and at-rules nested in them
    kLayers = 1u << 1,     // @layer
    kContainer = 1u << 2,  // @container (whose query a page cannot be asked about)
    kScope = 1u << 3,      // @scope (whose proximity is not worked out)
};

// What an @import states after its address: layer / layer(name), supports(...), media.
struct ImportCondition {
    bool layered = false;
    QString layer;  // empty with layered: an anonymous layer
    QString supports;
    QString media;
};
ImportCondition parseImportCondition(QStringView text);

struct ModelSheet {
    QString name;     // as the view names it
    QString address;  // absolute, for url() in values; empty for a page's own <style>
    // The rule table's sheet this is (its rules are the table's elements); -1 for a sheet only
    // the page has, whose rules come from parsed.
    qsizetype tableSheet = -1;
    std::shared_ptr<const css::Sheet> parsed;
    // The sheet's own conditions (its link's media, an import's media and supports, those of
    // the sheets that import it) and layer (an import's layer, within its importers').
    std::vector<Condition> conditions;
    QStringList layerPath;      // names below the top; an empty name is an anonymous layer
    bool disabled = false;      // a disabled or alternate sheet: nothing of it applies
};

struct ModelDeclaration {
    QString name;   // in lower case (a custom property as written)
    QString value;  // without !important
    bool important = false;
};

struct ModelSelector {
    QString text;
    SelectorForm form;
    analysis::Specificity specificity;
};

struct ModelRule {
    qsizetype element = -1;  // the rule table's element; -1 for a rule of a page-only sheet
    int sheet = 0;
    int line = 0;            // from 1, in the sheet's text as parsed
    QString selectorText;    // the whole list
    std::vector<ModelSelector> selectors;
    std::vector<ModelDeclaration> declarations;
    std::vector<int> conditions;  // indices into RuleModel::conditions(); all must hold
    int layer = 0;                // into RuleModel::layers(); 0: no layer
    quint32 needs = 0;            // Feature bits
    // Declarations that follow a nested style rule: an engine without nesting reads the nested
    // rule and the first of them as one piece it cannot understand, and drops both.
    bool firstSwallowedWithoutNesting = false;
    // Some declaration of it may set an inherited property (an inherited longhand or shorthand,
    // a custom property, "all", or a prefixed name the engine may read as one): only such rules
    // matter on an ancestor.
    bool passesOn = false;
    QString never;    // why no engine applies it (empty: it may apply)
    QString context;  // the grouping rules around it, outermost first ("@media (min-width: 768px)")
    quint32 order = 0;  // order of appearance among the model's rules
};

class RuleModel {
public:
    // The rules of table in the order of sheets (each table sheet at most once; a table sheet
    // not among them is left out), order of appearance following sheets, then rules.
    static RuleModel build(const 规则表& table, std::vector<ModelSheet> sheets);

    const std::vector<ModelSheet>& sheets() const { return sheets_; }
    const std::vector<ModelRule>& rules() const { return rules_; }
    const std::vector<Condition>& conditions() const { return conditions_; }
    const LayerOrder& layers() const { return layers_; }

    // Every selector of every rule, in one list (what a page is given to match).
    struct SelectorRef {
        int rule = 0;
        int index = 0;  // in the rule's selectors
    };
    const std::vector<SelectorRef>& selectorRefs() const { return selectors_; }
    // The model rule of a table element, or -1.
    int ruleOfElement(qsizetype element) const;

    // After edits: the lines of sheet s's style rules as they stand in its current text, when
    // that text still holds as many style rules as the model (else they stay as parsed).
    void relineSheet(int sheet, const QString& currentText);

private:
    int condition(const Condition& c);

    规则表 table_;  // a copy: it shares the sheets, which stay alive with the model
    std::vector<ModelSheet> sheets_;
    std::vector<ModelRule> rules_;
    std::vector<Condition> conditions_;
    LayerOrder layers_;
    std::vector<SelectorRef> selectors_;
    std::vector<int> byElement_;
};

// The line (from 1) of position in text.
class LineIndex {
public:
    explicit LineIndex(QStringView text);
    int line(qsizetype position) const;

private:
    std::vector<qsizetype> starts_;
};

}  // namespace cascade

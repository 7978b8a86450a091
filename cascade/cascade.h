#pragma once
// The cascade for one element of a page, as CSS Cascading 5 orders it: origin and importance,
// the element's own style attribute, layers, specificity, order of appearance. The page (an
// engine) says which selectors match the element and each of its ancestors, which conditions
// hold and what it supports; then which longhands each declaration sets (an engine expands a
// shorthand itself, and refuses what it does not accept) and the computed values. From that:
// the rules that apply in cascade order, the style attribute first; every declaration that
// loses struck out, naming what beats it; the declarations of the ancestors' rules that
// inherited properties take their values from; the computed value of each property, with
// var() replaced.
//
// Only author styles are known: where no declaration of the document sets a property, its
// value comes from the browser's own sheet or the property's initial value, and no winner is
// named. Animations and transitions are not taken into account.
#include "cascade/rule_model.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace cascade {

// What a page says of one element.
struct ElementFacts {
    QString tag;  // local name
    QString id;
    QStringList classes;
    QString style;  // its style attribute as it stands
    // The model's selectors (RuleModel::selectorRefs) whose form matches the element; for the
    // picked element also those with a pseudo-element whose element part matches.
    std::vector<int> selectors;
    std::vector<int> pseudoSelectors;
};

struct PageAnswer {
    quint32 features = kLayers;        // Feature bits the engine supports
    std::vector<quint8> conditions;    // per RuleModel condition: 1 when it holds
    std::vector<ElementFacts> chain;   // the element, its parent, ... up to the root
    bool chainCut = false;             // the ancestors were given only so far
};

// "div#main.card.wide" (the classes cut short after a few).
QString elementLabel(const ElementFacts& e);

// What the engine is asked next: for each (name, value) the longhands it sets (none: it is
// refused), and, on each element (and pseudo-element) of the chain, the computed values of the
// names given and of the longhands of the declarations given.
struct FactsRequest {
    std::vector<std::pair<QString, QString>> declarations;
    struct Target {
        int depth = 0;
        QString pseudoElement;          // "::before"; empty: the element itself
        std::vector<int> declarations;  // into declarations
        QStringList names;              // declared names and the custom properties referred to
    };
    std::vector<Target> targets;
};

struct EngineFacts {
    // Per request declaration: the longhands it sets, nullopt when the engine refuses it. The
    // shorthand "all" comes back as {"all"}.
    std::vector<std::optional<QStringList>> longhands;
    // Per target: computed values by name.
    std::vector<QHash<QString, QString>> computed;
};

struct DeclarationState {
    enum class Status : quint8 { Applied, Partly, Overridden, Invalid };
    QString name;
    QString value;  // as written, without !important
    bool important = false;
    Status status = Status::Applied;
    QString note;      // why it is struck out or only partly applies, naming the winners
    QString computed;  // the property's computed value where it applies
    QString resolved;  // the value with var() replaced, when it has var()
    QStringList longhands;
};

struct RuleState {
    int rule = -1;            // model rule; -1: the element's style attribute
    qsizetype element = -1;   // the rule table's element, -1 for none
    QString selectorText;     // the list as written ("style 属性" for the attribute)
    QStringList selectors;    // the list's selectors
    int matched = -1;         // the one that matched (the most specific of those that do)
    QString sheet;
    int line = 0;
    QString context;
    QString layer;
    analysis::Specificity specificity;
    std::vector<DeclarationState> declarations;
};

struct Section {
    enum class Kind : quint8 { Element, PseudoElement, Inherited };
    Kind kind = Kind::Element;
    int depth = 0;              // 0 the element, 1 its parent ...
    QString pseudoElement;
    QString title;              // "继承自 div.card", "::before"
    std::vector<RuleState> rules;
};

struct ComputedEntry {
    QString property;
    QString value;
    QString source;  // the winning declaration, in words
    int depth = 0;   // where it comes from (0: the element itself)
};

// A property's winning declaration: the rule (-1: the style attribute) and declaration of the
// element at depth.
struct Winner {
    QString property;  // a longhand or a custom property
    int depth = 0;
    int rule = -1;
    int declaration = 0;
    QString name;   // the declaration's own name and value (a shorthand stays a shorthand)
    QString value;
    bool important = false;
};

struct Inspection {
    QStringList path;  // labels from the root down to the element
    std::vector<Section> sections;
    std::vector<ComputedEntry> computed;
    std::vector<Winner> winners;  // of the element's own and inherited properties
    QStringList notes;            // what could not be taken into account
};

class Cascade {
public:
    // The model must outlive the cascade.
    Cascade(const RuleModel& model, PageAnswer answer);

    const FactsRequest& request() const { return request_; }
    Inspection resolve(const EngineFacts& facts) const;

    // One declaration as the cascade orders it.
    struct Entry {
        int rule = -1;  // -1: the style attribute
        int selector = -1;
        analysis::Specificity specificity;
        std::vector<ModelDeclaration> inlineDeclarations;  // for the style attribute
        bool firstSwallowed = false;
    };

private:
    const std::vector<ModelDeclaration>& declarationsOf(const Entry& e) const;
    std::vector<Entry> entriesFor(const std::vector<int>& selectors, const QString& style, bool pseudo,
                                  const QString& pseudoElement) const;

    const RuleModel& model_;
    PageAnswer answer_;
    // Per depth the entries that apply, in display order; then per pseudo-element.
    std::vector<std::vector<Entry>> chain_;
    std::vector<std::pair<QString, std::vector<Entry>>> pseudo_;
    FactsRequest request_;
    // Per depth and per pseudo-element: its target in the request and, per entry and
    // declaration, the request declaration.
    std::vector<std::vector<std::vector<int>>> chainDeclarations_;
    std::vector<std::vector<std::vector<int>>> pseudoDeclarations_;
};

// The declarations of a style attribute.
std::vector<ModelDeclaration> parseStyleAttribute(QStringView style);

}  // namespace cascade

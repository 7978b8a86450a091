#pragma once
// Reading a selector for the effect preview: what the sample elements must be for the selector
// to match them, and the selector rewritten for the preview's own copy of the rule. In that
// copy, states the sample cannot really be in (hover, focus, checked, visited, …) become
// classes that the sample carries, and what the preview engine does not know (:has(), the
// "of S" of :nth-child, vendor spellings of ::placeholder and ::selection) is replaced by what
// the sample satisfies.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace preview {

enum class Combinator : char16_t { Descendant = u' ', Child = u'>', Next = u'+', Later = u'~' };

// An+B among the siblings (all of them, or those of the same type), counted from the first or
// from the last; negated when it stood inside :not().
struct Position {
    bool ofType = false;
    bool fromEnd = false;
    int a = 0;
    int b = 1;
    bool negated = false;

    bool holdsAt(int index) const;  // index counts from 1
};

struct AttributeCondition {
    QString name;
    char16_t op = 0;  // 0 present, '=', '~' (~=), '|' (|=), '^', '$', '*'
    QString value;
};

struct ComplexSelector;

struct Compound {
    QString tag;  // the type selector as written, lower case; empty: none; "*": universal
    QString id;
    QStringList classes;
    std::vector<AttributeCondition> attributes;
    QStringList states;  // state pseudo-classes, lower case: "hover", "checked", "-moz-focusring"
    bool statesAsAttributes = false;  // :not([class]) leaves no room for state classes
    std::vector<Position> positions;
    bool empty = false;           // :empty
    bool notEmpty = false;        // :not(:empty)
    bool hasSibling = false;      // :not(:only-child)
    bool hasTypeSibling = false;  // :not(:only-of-type)
    bool root = false;            // :root, :scope, a top-level "&"
    QStringList negatedTags;      // type selectors inside :not()
    QString lang;                 // :lang()
    QString dir;                  // :dir()
    QString pseudoElement;        // lower case, without colons; vendor placeholder/selection normalised
    std::vector<ComplexSelector> has;  // :has(): the first relative selector of each
};

struct ComplexSelector {
    Combinator leading = Combinator::Descendant;  // relative selectors (:has) begin with one
    std::vector<Compound> compounds;
    std::vector<Combinator> combinators;  // combinators[i] stands between compounds[i] and [i + 1]
};

struct SelectorReading {
    bool ok = false;
    QString budgetNote;        // set when a budget stopped the reading, in Chinese
    ComplexSelector selector;  // the first selector of the list
    QString rewritten;         // that selector rewritten, its pseudo-element included
    QString target;            // the rewritten selector without its pseudo-element
    QString pseudoElement;     // as written in the rewritten selector ("::before"), or empty
    bool bareSubject = false;  // the subject is a pseudo-element alone ("::before", ".a ::after"):
                               // target ends where the subject's element would be named
};

// Reads the first selector of a selector list. Not ok for text that is no selector the
// preview understands (a budget exceeded says so in budgetNote).
SelectorReading readSelector(QStringView text);

// The class a state becomes in the preview's copy: "hover" -> "qh-hover" (or the attribute
// "data-qh-hover" on an element that must have no class).
QString stateClass(const QString& state);

// An identifier written so that CSS reads it back as the same name.
QString cssIdentifier(const QString& name);

}  // namespace preview

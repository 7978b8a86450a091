#pragma once
// How one selector of a rule is asked of a page: the form an element is matched against (a
// pseudo-element taken off: ".a::before" is matched as ".a", its rule then styles the
// element's ::before), and the key of its rightmost compound that lets a page look at only the
// rules that can match an element (its id, else a class, else its type, else none).
#include <QString>
#include <QStringView>

namespace cascade {

struct SelectorKey {
    enum class Kind : quint8 { Any, Id, Class, Type };
    Kind kind = Kind::Any;
    QString name;  // escapes resolved; a type in lower case
};

struct SelectorForm {
    QString match;          // what Element.matches() is asked
    QString pseudoElement;  // "::before", "::part(x)" ... as written, in lower case; empty: none
    SelectorKey key;
};

// One complex selector (no top-level comma), trimmed.
SelectorForm selectorForm(QStringView selector);

}  // namespace cascade

#pragma once
// Whether a browser keeps a selector list: the grammar of Selectors Level 4 as browsers read it,
// so that an edit can refuse a selector a browser would drop (the whole rule with it) and the
// preview never shows an effect for one.
//
// The grammar: a list of complex selectors, none empty; compounds of a type selector (first,
// with an optional namespace prefix), ids, classes, attribute selectors (the flag "i"),
// pseudo-classes, "&", and pseudo-elements at the end; combinators " ", ">", "+", "~".
// :is() and :where() take a forgiving list (anything between their parentheses is kept);
// :not(), :has() (relative, no :has() inside) and the "of S" of :nth-child() take strict ones;
// An+B as CSS Syntax defines it; :host(), :host-context() and ::slotted() one compound; ::part()
// names, ::highlight() one name, ::view-transition-*() a name with classes.
//
// Which pseudo-classes and pseudo-elements exist, and what may follow a pseudo-element, is what
// current Chromium keeps: after ::before only ::marker, after ::part() the non-structural
// pseudo-classes and other pseudo-elements, after ::selection :window-inactive, after the
// scrollbar parts their states, after ::file-selector-button and ::-webkit-… the user's actions
// (:hover, :focus …), after any but ::slotted() :is() and :where(). Where browsers differ:
// - a pseudo-class or pseudo-element with a vendor prefix (-webkit-, -moz-, -ms-, -o-, -khtml-)
//   is kept whatever its name, with any pseudo-class after it: it is written for the browser of
//   that vendor, which knows it, and the others drop only that rule;
// - ":--name" (the old custom-state form, now ":state(name)"), the attribute flag "s" and
//   :lang() with a string or a list are refused, as Chromium drops them.
// A namespace prefix counts only where the sheet declares it with @namespace (prefixes compare
// exactly, escapes resolved).
//
// Functional pseudo-classes nested deeper than a budget are not followed: the result says so
// (TooDeep) rather than guessing. Nothing recurses without that bound; the cost is linear.
#include "css/css_engine.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace css::selectors {

enum class Fault : quint8 {
    None,
    Missing,               // something must follow the token at `at` ("h1,", "h1 >", "#", "a.")
    Unexpected,            // the token at `at` cannot stand there ("..x", "a:::b", "a%")
    UnknownPseudoClass,    // ":foo"
    UnknownPseudoElement,  // "::foo"
    AfterPseudoElement,    // cannot follow the pseudo-element before it ("::before:hover")
    BadArgument,           // the argument of a functional pseudo (":nth-child(x)")
    NotAllowedHere,        // a pseudo-element inside :not() or :has(), :has() inside :has()
    UndeclaredNamespace,   // "svg|rect" without "@namespace svg …"
    TooDeep,               // nested past the budget: not checked
};

struct Options {
    bool nested = false;        // the rule stands in a style rule or @scope: "> .a" is a selector
    bool anyNamespace = false;  // every namespace prefix counts as declared
    QStringList namespaces;     // the prefixes the sheet declares
};

struct Result {
    Fault fault = Fault::None;
    qsizetype at = 0;      // where, in UTF-16 units of the text
    qsizetype length = 0;  // of the part there
    QString subject;       // that part as the message names it (",", ":nth-child()", "::before")
    QString what;          // what is missing, a hint, or the pseudo-element or function it concerns
    bool ok() const { return fault == Fault::None; }
};

// The selector list of a style rule, as written in its prelude.
Result checkSelectorList(QStringView text, const Options& options = {});

// The fault in words, naming the place: "选择符在第 3 个字符处不完整：“,”后面缺少选择符"
// (no full stop at the end). Characters are counted as the user sees them, from 1.
QString describe(const Result& result, QStringView text);

// The namespace prefixes a sheet declares with @namespace.
QStringList declaredNamespaces(const Sheet& sheet);

}  // namespace css::selectors

#pragma once
// Specificity of selectors as Selectors Level 4 defines it, read with the CSS tokenizer.
//
// A complex selector's specificity (a, b, c) counts:
//   a  ID selectors (#x);
//   b  class selectors (.x), attribute selectors ([x], [x=y]) and pseudo-classes (:hover,
//      :nth-child(2n), :lang(en));
//   c  type selectors (div, svg|rect) and pseudo-elements (::before, ::-webkit-scrollbar, and
//      the legacy single-colon :before, :after, :first-line, :first-letter).
// Not counted: the universal selector (*, ns|*), namespace prefixes and combinators.
// Functional pseudo-classes that take selectors:
//   :is(), :not(), :has(), :matches()    the most specific selector of their argument list;
//   :where()                             nothing;
//   :nth-child(An+B of S), :nth-last-child(An+B of S)
//                                        one pseudo-class plus the most specific selector of S;
//   :host(S), :host-context(S)           one pseudo-class plus S;
//   ::slotted(S)                         one pseudo-element plus S.
// Every other function (:lang(), :dir(), :-webkit-any(), ::part(), ...) counts as one
// pseudo-class or pseudo-element and its argument is not looked into.
// "&" is expected to be resolved already (nesting); one left at the top level stands for
// :scope and counts as a pseudo-class.
//
// Specificities compare as a, then b, then c. Arguments nest without a bound on depth and
// nothing recurses: a selector of 100 000 nested :is( costs memory, not stack.
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <vector>

namespace analysis {

struct Specificity {
    quint32 a = 0;
    quint32 b = 0;
    quint32 c = 0;

    friend auto operator<=>(const Specificity&, const Specificity&) = default;
    Specificity& operator+=(const Specificity& other)
    {
        a += other.a;
        b += other.b;
        c += other.c;
        return *this;
    }
};

// One complex selector of a selector list: its text (trimmed, a view into the list) and its
// specificity.
struct SelectorPart {
    QStringView text;
    Specificity specificity;
};

// Splits a selector list at its top-level commas and works out each part's specificity, in one
// pass. out is cleared first (its capacity is reused). Empty parts ("a,,b") are left out.
// prefixedPseudos, when given, is cleared and receives every vendor-prefixed pseudo-class and
// pseudo-element with its colons (":-ms-input-placeholder", "::-webkit-scrollbar").
void readSelectorList(QStringView list, std::vector<SelectorPart>& out,
                      std::vector<QStringView>* prefixedPseudos = nullptr);

// The specificity of one complex selector (of a list: its most specific part).
Specificity specificityOf(QStringView selector);

}  // namespace analysis

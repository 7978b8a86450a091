#pragma once
// Selectors as coverage judges them.
//
// A rule's selector list is judged selector by selector. Each selector is counted on a page in
// its judged form: what an element must be for the rule to apply to it in some state the page
// can be in. Pseudo-elements (::before, ::first-line, the old :before ...) are judged on their
// element, and the states a user or the passing of time brings (:hover, :focus, :checked,
// :visited, :target, :invalid ...) are taken as met: ".a:hover::before" is judged as ".a".
// Inside :not() an argument that holds such a state can be false, so it is left out
// (":not(:hover)" asks nothing); inside :is(), :where() and :has() the state is taken as met.
// A compound that loses everything it had becomes "*".
#include <QString>
#include <QStringView>

#include <vector>

namespace coverage {

// One selector of a list: where it stands in the text that was split, from its first token to
// the end of its last (white space and comments around it are not part of it).
struct 选择符位置 {
    qsizetype 起点 = 0;
    qsizetype 终点 = 0;
};

// The selectors of a list, split at its top-level commas (not those inside parentheses,
// brackets or comments). An empty text gives none; an empty piece ("a,,b") is kept, empty.
std::vector<选择符位置> 拆分选择符列表(QStringView text);

// The selectors of a list as texts.
std::vector<QString> 选择符列表(QStringView text);

// The judged form of one selector (see above); the selector itself when it has nothing to
// take away, or when it nests deeper than a judged form is worked out for.
QString 判定形式(QStringView selector);

// Whether a pseudo-class is a state judged as met ("hover", "focus-visible"), by its name in
// lower case without the colon.
bool 是状态伪类(QStringView name);

}  // namespace coverage

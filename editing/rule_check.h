#pragma once
// A rule as the edit dialog's user typed it, checked before anything changes, and the text an
// edit writes for one rule.
//
// The check parses the rule's new text with the CSS engine and compares what the engine reads
// with what was typed: the rule must come out as one rule whose selector and every declaration
// begin and end where the user's do. Before that, the typical faults get a message of their own:
// an empty selector, a property name that is no identifier or custom property, an empty value,
// a bracket or a string that is not closed, a comment that is not closed, a ";" or "}" that
// would end the declaration or the rule early. Then what a browser would throw away: a
// selector list that is no selector list (css/css_selectors.h: the rule would be dropped, the
// message names the place), a "!important" that is not at the very end of a value or stands
// there twice (the declaration would be dropped). What the rule already held when the dialog
// opened passes as it is: a selector or a declaration the user did not change is the author's.
#include "rules/rule_table.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The layout of one rule as an edit writes it: the selector line, "{", one "name:value;" line
// per declaration, "}", lines joined by lineBreak (nothing after the "}").
QString 单条规则文本(QStringView selectorLine, const QList<声明内容>& declarations, QStringView lineBreak);

struct 规则检查结果 {
    QString 原因;               // empty: the rule is good
    规则内容 内容;              // the rule as the engine reads it (white space folded, comments gone)
    css::RuleKind kind = css::RuleKind::Style;
    bool ok() const { return 原因.isEmpty(); }
};

// Where the rule stands, for reading its selector: the namespace prefixes its sheet declares, and
// whether it stands in @scope, where a selector may begin with a combinator ("> .a").
struct 选择符语境 {
    QStringList 命名空间;
    bool 相对 = false;
};

// Checks typed (blank rows already left out). A property name that is no identifier passes
// when original has it too (an old hack such as *zoom that the author wrote). selectorLine, when
// given, is what the rule's selector line will be in the source (a nested rule's selector as
// written, "& .b" for ".a .b"): it is parsed instead of the selector, and it cannot change.
规则检查结果 检查规则内容(const 规则内容& typed, const 规则内容& original, const QString& selectorLine = {},
                         const 选择符语境& context = {});

#pragma once
// Merging the rules that share a selector ("合并相同"), only where the cascade cannot change.
//
// The group: the rules whose selector is the selected rule's, in the same sheet and under the
// same chain of grouping conditions (@media, @supports, @layer, @container …, compared as
// written; every anonymous @layer block is a layer of its own). Selectors are compared as the
// rule list's duplicate check compares them, apart from letter case where it matters: class
// names, ids, attribute values and strings keep theirs (".Btn" and ".btn" select different
// elements; "H1" and "h1" do not).
//
// Safety: the merged rule stands where the first member stood, so every later member's
// declarations move up past the rules in between. A rule in between that sets a property of
// the same family (see property_families.h) with the same importance could then win where it
// lost before: the merge is refused and the message names that rule. Rules that are no style
// rule (@font-face, @page, keyframes) take no part in the cascade of elements and are passed.
//
// The merged declarations: every declaration of every member, in order. None is dropped, not
// even one that a later member sets again: the later value may be one a browser throws away
// (an old hack such as "width:90px\9" or "color:red !ie", a value of another engine such as
// "display:-ms-grid", an empty value), and then the earlier one is what the browser uses.
#include "rules/rule_table.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

// Whether two selectors select the same elements as written (see above).
bool 选择符相同(QStringView a, QStringView b);

// Whether a declaration's value ends with !important.
bool 是重要值(QStringView value);

// The kind of element i: the edited kind if it has been edited, else its record's (a style
// rule when it has no record).
css::RuleKind 种类(const 规则表& table, qsizetype i);

// The chain of grouping conditions of a context of a sheet, as one comparable text.
QString 条件链(const css::Sheet& sheet, quint32 context, qsizetype sheetNumber);

struct 合并方案 {
    QList<qsizetype> 成员;  // table indexes, in order; the first one stays
    规则内容 合并后;
    QString 原因;           // empty: the merge is safe
};

// The merge of the group of element i. 不能编辑 tells why a member cannot be rewritten in the
// source (empty: it can).
合并方案 规划合并(const 规则表& table, qsizetype i, const std::function<QString(qsizetype)>& 不能编辑);

// The members' declarations merged (see above).
QList<声明内容> 合并声明(const QList<QList<声明内容>>& members);

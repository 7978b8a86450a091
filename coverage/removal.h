#pragma once
// "删除未使用的规则": every rule that matched nothing on any page, and in a selector list each
// selector that matched nothing, with its comma; then the grouping rules (@media, @supports,
// @container, an unnamed @layer ...) that this leaves with nothing but white space inside.
// Nothing else changes: the rule editor removes each span as it deletes a rule (see
// editing/rule_editor.h), so comments, white space and every other byte stay as they were.
//
// What is taken:
// - a style rule judged unused, with everything nested in it when all of that is unused too
//   (otherwise the unused rules nested in it go one by one and it stays);
// - an @font-face or a whole @keyframes judged unused;
// - from a used rule's list (one the author wrote, not one derived by nesting, and with
//   nothing nested in it), each unused selector: with the comma after it, or, for the last
//   ones, the comma before them, and the white space up to the next selector.
// What stays: unknown rules and selectors, rules not judged, rules edited since they were
// judged, named @layer blocks (their order counts even when empty), and a grouping rule that
// holds a comment.
#include "coverage/judgement.h"
#include "editing/rule_editor.h"

#include <QString>

#include <vector>

namespace coverage {

规则编辑器::多处删除 删除方案(const 规则表& table, const std::vector<规则结果>& results);

// The texts of the table's sheets (as they were parsed) with the plan carried out by a rule
// editor of their own; empty, with the reason, when the editor refuses it.
std::vector<QString> 删除后文本(const 规则表& table, const 规则编辑器::多处删除& plan, QString* why = nullptr);

}  // namespace coverage

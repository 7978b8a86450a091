#pragma once
// 合并相同 on one sheet's text through the rule editor, as the window runs it, for the checks of
// what a merge does to the page.
#include "css/css_engine.h"
#include "editing/rule_editor.h"

#include <QString>

#include <functional>
#include <memory>

// 合并相同 on element `row` of a one-sheet table; *after: the sheet's text then.
inline 规则编辑器::结果 mergeThroughEditor(const QString& sheetText, qsizetype row, QString* after)
{
    规则表 table;
    table.加入样式表(std::make_shared<const css::Sheet>(css::parseStyleSheet(sheetText)));
    QString text = sheetText;
    规则编辑器 editor(
        table,
        规则编辑器::原文接口{[&text](qsizetype) { return text; },
                            [&text](qsizetype, qsizetype b, qsizetype e, const QString& with) {
                                text.replace(b, e - b, with);
                                return true;
                            }},
        规则编辑器::列表接口{[](qsizetype, const std::function<void()>& change) { change(); },
                            [](qsizetype, const std::function<void()>& change) { change(); },
                            [](qsizetype) {}});
    editor.重新开始({0});
    const 规则编辑器::结果 r = editor.合并相同(row);
    *after = text;
    return r;
}

#pragma once
// The editing of a document's rules: modify (修改), delete (删除) and merge (合并相同), each
// undoable and redoable, back to the text as opened.
//
// An action changes the rule table (an element replaced by the rule the edit made, removed, put
// back) and, in the old-text pane, only the source of the rules it concerns:
// - a modified rule's span, from its selector through its "}", becomes the rule in the layout
//   of one rule (selector line, "{", one "name:value;" line per declaration, "}") with the
//   sheet's own line break;
// - a deleted rule's span goes, with the blanks and the line break after it, and with the
//   indentation before it when the rule stood alone on its line;
// - a merge rewrites the first member and deletes the others.
// Comments, white space and every other rule stay as the author wrote them. Positions in the
// parsed sheets are carried to the current text through a 原文位置表 per sheet.
//
// Text typed into the pane by hand is not an action: it stays, and is noticed (by comparing
// the text with what the last action left) before the next action. A rule whose source was
// typed into can no longer be rewritten; an action whose text was typed into can no longer be
// undone, and the history is then cleared with a note.
//
// Rules whose source cannot be rewritten cleanly are refused with a reason: the declarations
// that follow a nested rule (their span is their parent's), a rule with nested rules or
// at-rules inside, and a rule typed into by hand. A nested rule or a keyframe, whose selector
// the engine derived from its parent's, keeps its selector as written: only its declarations
// can be modified, and it takes no part in a merge.
#include "editing/rule_check.h"
#include "rules/rule_table.h"
#include "rules/source_offsets.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class 规则编辑器 {
public:
    // The old-text pane, as the window offers it: the current text of pane sheet k, and the
    // replacement of [begin, end) of it.
    struct 原文接口 {
        std::function<QString(qsizetype)> 当前文本;
        std::function<bool(qsizetype, qsizetype, qsizetype, const QString&)> 替换;
    };
    // The rule list: the element at index is removed (inserted) by change; an element replaced.
    // Optionally, many rows at once: the removals and insertions change() makes are told as
    // above, and the list is rebuilt once when it returns (a removal of thousands of rules).
    struct 列表接口 {
        std::function<void(qsizetype, const std::function<void()>&)> 删除;
        std::function<void(qsizetype, const std::function<void()>&)> 插入;
        std::function<void(qsizetype)> 已改;
        std::function<void(const std::function<void()>&)> 成批 = {};
    };

    规则编辑器(规则表& table, 原文接口 text, 列表接口 rows);

    // After a load: sheet k of the table is sheet 面板序号[k] of the pane (-1: it has none).
    // The history is cleared.
    void 重新开始(const QList<qsizetype>& 面板序号);

    struct 结果 {
        bool 成功 = false;
        bool 有变化 = false;
        QString 说明;            // why nothing changed; with 成功, a note to show
        qsizetype 选中 = -1;     // the element to show afterwards (-1: none)
        QList<规则内容> 要记录;  // rules whose declarations go into the template store
    };

    // Why element i cannot be modified or deleted; empty when it can.
    QString 不能编辑的原因(qsizetype i);
    // The dialog's check of a new content for element i.
    规则检查结果 检查(qsizetype i, const 规则内容& typed);
    结果 修改(qsizetype i, const 规则内容& typed);
    结果 删除(qsizetype i);
    结果 合并相同(qsizetype i);

    // Several rules and blocks removed, and selectors taken out of rules' lists, as one action.
    // Each span goes as a deleted rule does (with the blanks and the line break around it);
    // a rewritten rule's span, from its selector through its "}", becomes its new text. Spans
    // whose blanks meet are joined. Refused whole when any part cannot be done.
    struct 多处删除 {
        struct 块 {
            qsizetype 样式表 = 0;  // of the table
            qsizetype 起点 = 0;    // a span of the sheet's source as parsed
            qsizetype 终点 = 0;
        };
        struct 改写 {
            qsizetype 元素 = 0;
            QString 新文本;
            规则内容 内容;  // what the element holds afterwards
        };
        std::vector<块> 删去;
        std::vector<改写> 改写规则;
        std::vector<qsizetype> 删去元素;  // the elements of the table the spans held
        bool empty() const { return 删去.empty() && 改写规则.empty(); }
    };
    结果 删除多处(const 多处删除& plan);
    结果 撤销() { return 走历史(false); }
    结果 重做() { return 走历史(true); }
    bool 可撤销() const { return !撤销栈_.empty(); }
    bool 可重做() const { return !重做栈_.empty(); }
    // Names the state the actions have brought the text to: the same number after an undo
    // returns to a state, another after any new action (0 for the text as opened).
    quint64 状态() const { return 撤销栈_.empty() ? 0 : 撤销栈_.back().编号; }

private:
    struct 表状态 {
        qsizetype 面板 = -1;
        原文位置表 位置;
        QString 预期;  // the sheet's text as the last action left it
        QString 换行;  // the sheet's line-break convention, as opened
    };
    // One replacement in a sheet's text, in source positions.
    struct 文字步骤 {
        qsizetype 样式表 = 0;
        qsizetype 起点 = 0;
        qsizetype 终点 = 0;
        QString 旧;
        QString 新;
        std::vector<原文位置表::改动> 原有;
    };
    struct 表步骤 {
        bool 删除 = false;  // else a replacement
        qsizetype 位置 = 0;
        规则表::条目 旧;
        规则表::条目 新;
    };
    struct 动作 {
        std::vector<文字步骤> 文字;
        std::vector<表步骤> 表;
        qsizetype 选中 = -1;
        quint64 编号 = 0;
        bool 成批 = false;  // text steps in sheet and source order, each sheet's written at once
    };
    // Where an element's rule stands in its sheet, and how it may be rewritten.
    struct 规则片段 {
        qsizetype 样式表 = -1;
        qsizetype 起点 = 0;   // its span in the parsed source
        qsizetype 终点 = 0;
        bool 派生 = false;    // its selector is derived from its parent's
        QString 写法;         // its selector as written
        css::RuleKind kind = css::RuleKind::Style;
    };

    QString 查规则(qsizetype i, 规则片段* out) const;
    // The check of 检查, with where the rule stands left in f.
    规则检查结果 检查(qsizetype i, const 规则内容& typed, 规则片段& f) const;
    QString 同步手工改动();
    // What the selector of element i is read with: its sheet's namespaces, an @scope around it.
    选择符语境 读选择符语境(qsizetype i) const;
    文字步骤 改写步骤(const 规则片段& f, const QString& text) const;
    文字步骤 删除步骤(const 规则片段& f) const;
    bool 可以执行(const 动作& a, bool forward) const;
    void 执行(动作& a, bool forward);
    void 应用文字(文字步骤& s, bool forward);
    void 应用文字组(std::vector<文字步骤>& steps, std::size_t b, std::size_t e, bool forward);
    void 应用表(const 表步骤& s, bool forward);
    结果 完成(动作 a, const QString& note, QList<规则内容> record);
    结果 走历史(bool forward);

    规则表& table_;
    原文接口 text_;
    列表接口 rows_;
    std::vector<表状态> 表_;
    std::vector<动作> 撤销栈_;
    std::vector<动作> 重做栈_;
    QString 待说明_;  // a note for the next result
    quint64 上个编号_ = 0;
};

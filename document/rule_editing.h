#pragma once
// The editing of a document window's rules: 修改 (through the edit dialog), 删除 (after a
// question), 合并相同, 撤销 and 重做 on the rule selected in the rule list, carried out by the
// rule editor (editing/rule_editor.h) on the window's rule table, its old-text pane and its
// rule list; chosen in the frame's popup menu of the rule list or, for undo and redo, with
// Ctrl+Z and Ctrl+Y. A refusal or a note is shown; then edited() asks the window to show the
// outcome. The template store holds declarations met in stylesheets: what the edits wrote is
// recorded when the edited text is saved (记录已保存的编辑), so that an edit undone or refused
// never reaches it.
#include "editing/rule_editor.h"

#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class RuleEditDialog;
class RuleListView;

// The frame's popup menu of the rule list; the frame hands it to every document window. The
// window that opened it last carries out the entry chosen.
struct 规则列表菜单 {
    QMenu* menu = nullptr;
    QAction* 修改 = nullptr;
    QAction* 合并相同 = nullptr;
    QAction* 删除 = nullptr;
    QAction* 撤销 = nullptr;
    QAction* 重做 = nullptr;
    QAction* 在页面中突出显示 = nullptr;
};

class RuleEditing : public QObject {
    Q_OBJECT
public:
    // Messages and the dialog are shown on owner.
    RuleEditing(规则表& table, 规则编辑器::原文接口 text, RuleListView& list, QWidget* owner);

    // After a load: sheet k of the table is sheet 面板序号[k] of the pane.
    void 重新开始(const QList<qsizetype>& 面板序号);
    bool 可撤销() const { return 编辑器_.可撤销(); }
    bool 可重做() const { return 编辑器_.可重做(); }
    quint64 状态() const { return 编辑器_.状态(); }

    void 修改选中规则();
    void 删除选中规则();
    void 合并选中规则();
    void 撤销();
    void 重做();
    // Several rules and selectors removed as one action (a plan the rule editor carries out).
    void 删除多处(const 规则编辑器::多处删除& plan);

    // How the edit dialog is run: exec() by default; a test answers it in place.
    void 设置对话框运行方式(std::function<bool(RuleEditDialog&)> run);
    // A further check of the source before an action: why element i's text cannot be rewritten
    // (改写: modified, or merged into another) or removed (empty: it can).
    void 设置原文检查(std::function<QString(qsizetype i, bool 改写)> check);
    // The text has been saved: the declarations of the rules the edits in it made (those not
    // undone) go into the template store, under their selectors.
    void 记录已保存的编辑();

    // Undo (Ctrl+Z) and redo (Ctrl+Y, Ctrl+Shift+Z) as keys of the owner window and its
    // controls; in a text pane or box the keys undo its own typing.
    void 加入快捷键();
    // The menu's entries carried out here when the owner window opened the menu last.
    void 连接菜单(const 规则列表菜单& menu);
    // Another entry of the menu, carried out by handler when the owner window opened it last.
    void 连接菜单项(const 规则列表菜单& menu, QAction* action, std::function<void()> handler);
    // The menu opened at globalPos for the selected row: "修改" and "删除" when a row is
    // selected, "合并相同" when another row has its selector apart from letter case, "撤销" and
    // "重做" when there is something to undo or redo.
    void 弹出菜单(const 规则列表菜单& menu, const QPoint& globalPos);

Q_SIGNALS:
    // An action has changed the rule table and the pane; element selected (-1: none) is the
    // rule to show now.
    void edited(qsizetype selected);

private:
    qsizetype 可编辑的选中规则();
    // Asks the further check; a refusal is shown.
    bool 原文允许(qsizetype i, bool 改写);
    void 完成(const 规则编辑器::结果& r);

    规则表& table_;
    RuleListView& list_;
    QWidget* owner_;
    规则编辑器 编辑器_;
    std::function<bool(RuleEditDialog&)> 运行对话框_;
    std::function<QString(qsizetype, bool)> 原文检查_;
};

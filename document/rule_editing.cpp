/*
 * Carries out the editing commands of one document window. Each command takes the selected rule,
 * asks whether it and its source text may be changed, lets the user confirm or type where needed,
 * and passes the work to 编辑器_. The outcome goes through 完成, which shows messages and emits
 * edited() if something changed. The popup menu is shared between windows, so the window opening
 * it leaves its mark on the menu and the handlers compare that mark with their own owner.
 * Recording in the template store is separate and is left to the save.
 */
#include "document/rule_editing.h"

#include "document/rule_edit_dialog.h"
#include "document/rule_list_view.h"
#include "editing/rule_merge.h"
#include "platform/dialogs.h"
#include "rules/extraction.h"
#include "store/database_engine.h"
#include "store/module_database.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <utility>

namespace {

// The property of the rule list's menu naming the document window that opened it.
constexpr char k菜单所属窗口[] = "menuOwnerWindow";

}  // namespace

// The editor counts rules from 1 and the list counts rows from 0, hence i - 1: rule 1 is row 0.
// The callbacks hold the list by reference, so it has to outlive this object.
RuleEditing::RuleEditing(规则表& table, 规则编辑器::原文接口 text, RuleListView& list, QWidget* owner)
    : table_(table),
      list_(list),
      owner_(owner),
      编辑器_(table, std::move(text),
              规则编辑器::列表接口{
                  [&list](qsizetype i, const std::function<void()>& change) { list.删除行(int(i - 1), change); },
                  [&list](qsizetype i, const std::function<void()>& change) { list.插入行(int(i - 1), change); },
                  [&list](qsizetype i) { list.行已改(int(i - 1)); },
                  [&list](const std::function<void()>& change) { list.成批改动(change); }}),
      运行对话框_([](RuleEditDialog& dialog) { return dialog.exec() == QDialog::Accepted; })
{
}

void RuleEditing::重新开始(const QList<qsizetype>& 面板序号)
{
    编辑器_.重新开始(面板序号);
}

void RuleEditing::设置对话框运行方式(std::function<bool(RuleEditDialog&)> run)
{
    运行对话框_ = std::move(run);
}

void RuleEditing::设置原文检查(std::function<QString(qsizetype, bool)> check)
{
    原文检查_ = std::move(check);
}

// An empty answer means allowed, and so does having no check set. Any other answer is shown as a
// warning, so callers just return on false.
bool RuleEditing::原文允许(qsizetype i, bool 改写)
{
    if (!原文检查_)
        return true;
    const QString why = 原文检查_(i, 改写);
    if (why.isEmpty())
        return true;
    platform::showMessage(owner_, why, platform::MessageIcon::Warning);
    return false;
}

void RuleEditing::加入快捷键()
{
    auto* undo = new QAction(QStringLiteral("撤销"), owner_);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto* redo = new QAction(QStringLiteral("重做"), owner_);
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* a : {undo, redo}) {
        // The keys work only while the focus is in the owner or one of its children; with a wider
        // context the same keys of several document windows would be ambiguous.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner_->addAction(a);
    }
    connect(undo, &QAction::triggered, this, &RuleEditing::撤销);
    connect(redo, &QAction::triggered, this, &RuleEditing::重做);
}

void RuleEditing::连接菜单(const 规则列表菜单& menu)
{
    // The frame's menu is shared by every document window: an entry is carried out by the
    // window that opened the menu.
    const QPointer<QMenu> popup(menu.menu);
    // The guarded pointer becomes null when the menu is destroyed, so a late trigger does not
    // touch it. Actions the frame left null are skipped.
    const auto connectEntry = [this, popup](QAction* action, void (RuleEditing::*handler)()) {
        if (action == nullptr)
            return;
        connect(action, &QAction::triggered, this, [this, popup, handler] {
            if (popup != nullptr && popup->property(k菜单所属窗口).value<QObject*>() == owner_)
                (this->*handler)();
        });
    };
    connectEntry(menu.修改, &RuleEditing::修改选中规则);
    connectEntry(menu.合并相同, &RuleEditing::合并选中规则);
    connectEntry(menu.删除, &RuleEditing::删除选中规则);
    connectEntry(menu.撤销, &RuleEditing::撤销);
    connectEntry(menu.重做, &RuleEditing::重做);
}

void RuleEditing::连接菜单项(const 规则列表菜单& menu, QAction* action, std::function<void()> handler)
{
    if (action == nullptr)
        return;
    const QPointer<QMenu> popup(menu.menu);
    connect(action, &QAction::triggered, this, [this, popup, handler = std::move(handler)] {
        if (popup != nullptr && popup->property(k菜单所属窗口).value<QObject*>() == owner_)
            handler();
    });
}

void RuleEditing::弹出菜单(const 规则列表菜单& menu, const QPoint& globalPos)
{
    const int row = list_.选中行();
    const bool has = row >= 0;
    // The row's text is read only when a row is selected; without one the row number is negative.
    const bool same = has && list_.有相同项(list_.行文本(row));
    const std::pair<QAction*, bool> entries[] = {
        {menu.修改, has}, {menu.删除, has}, {menu.合并相同, same}, {menu.撤销, 可撤销()}, {menu.重做, 可重做()}};
    for (const auto& [action, enabled] : entries) {
        if (action != nullptr)
            action->setEnabled(enabled);
    }
    if (menu.menu != nullptr) {
        // The entry chosen is this window's to carry out.
        menu.menu->setProperty(k菜单所属窗口, QVariant::fromValue<QObject*>(owner_));
        menu.menu->popup(globalPos);
    }
}

// Gives -1 both when nothing is selected, silently, and when the editor refuses, after showing
// why. Callers therefore need only test for an index below 1.
qsizetype RuleEditing::可编辑的选中规则()
{
    const qsizetype index = list_.选中规则();
    if (index < 1)
        return -1;
    if (const QString why = 编辑器_.不能编辑的原因(index); !why.isEmpty()) {
        platform::showMessage(owner_, why, platform::MessageIcon::Warning);
        return -1;
    }
    return index;
}

void RuleEditing::修改选中规则()
{
    const qsizetype index = 可编辑的选中规则();
    if (index < 1 || !原文允许(index, true))
        return;
    // The check runs in the dialog against the same index, so a refusal leaves the typed text on
    // screen instead of losing it.
    RuleEditDialog dialog(
        table_.内容(index), [this, index](const 规则内容& typed) { return 编辑器_.检查(index, typed); }, owner_);
    {
        // The dialog's event loop serves other events too: the window stays while it is open.
        const platform::DialogScope open(owner_);
        // Cancelling leaves before the editor is called, so nothing changes. On acceptance the
        // scope ends first and the edit is made after it.
        if (!运行对话框_(dialog))
            return;
    }
    完成(编辑器_.修改(index, dialog.填写内容()));
}

void RuleEditing::删除选中规则()
{
    const qsizetype index = 可编辑的选中规则();
    if (index < 1 || !原文允许(index, false))
        return;
    // Asked last, so that the user is not questioned about a rule that would be refused anyway.
    if (!platform::askYesNo(owner_, QStringLiteral("确定要删除规则“%1”吗？").arg(table_.选择符(index))))
        return;
    完成(编辑器_.删除(index));
}

void RuleEditing::合并选中规则()
{
    const qsizetype index = list_.选中规则();
    if (index < 1)
        return;
    // Every member's declarations are written into the merged rule.
    const 合并方案 plan = 规划合并(table_, index, [](qsizetype) { return QString(); });
    if (plan.原因.isEmpty()) {
        for (const qsizetype member : plan.成员) {
            // One refused member stops the whole merge before anything has been changed.
            if (!原文允许(member, true))
                return;
        }
    }
    完成(编辑器_.合并相同(index));
}

void RuleEditing::撤销()
{
    完成(编辑器_.撤销());
}

void RuleEditing::重做()
{
    完成(编辑器_.重做());
}

void RuleEditing::删除多处(const 规则编辑器::多处删除& plan)
{
    完成(编辑器_.删除多处(plan));
}

// The common end of each command. A failure shows its reason and emits nothing; a success may
// carry a note, and edited() follows only if something changed, so a success without a change ends
// with at most the note.
void RuleEditing::完成(const 规则编辑器::结果& r)
{
    if (!r.成功) {
        // A refusal says why: a warning, not a failure.
        if (!r.说明.isEmpty())
            platform::showMessage(owner_, r.说明, platform::MessageIcon::Warning);
        return;
    }
    if (!r.说明.isEmpty())
        platform::showMessage(owner_, r.说明, platform::MessageIcon::Information);
    if (!r.有变化)
        return;
    emit edited(r.选中);
}

void RuleEditing::记录已保存的编辑()
{
    // The rules in the table that edits made are those of the text saved (an undone edit has
    // put the parsed rule back). One store connection for them all.
    std::unique_ptr<db::Connection> cnn;
    // Element 0 is not a rule, so the walk starts at 1. Elements without edited content are passed
    // over.
    for (qsizetype i = 1; i < table_.size(); ++i) {
        const 规则表::编辑后规则* edit = table_.编辑内容(i);
        if (edit == nullptr)
            continue;
        // The connection is opened at the first edited rule, so a save without edits does not
        // touch the store. If opening fails, nothing has been recorded yet and the method gives
        // up.
        if (cnn == nullptr && !打开分解连接(cnn))
            return;
        for (const 声明内容& d : edit->内容.声明)
            加入数据库(cnn.get(), edit->内容.选择符, d.属性名, d.属性值);
    }
    if (cnn != nullptr)
        关闭连接(cnn);
}

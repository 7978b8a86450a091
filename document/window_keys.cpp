#include "document/window_keys.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <utility>

namespace {

// The find box of the text tab in front; from the other tabs, that of "原内容".
QLineEdit* 当前查找框(const 窗口快捷键& keys)
{
    if (keys.标签页->currentIndex() == 2)
        return keys.现内容查找框;
    if (keys.标签页->currentIndex() != 0)
        keys.标签页->setCurrentIndex(0);
    return keys.原内容查找框;
}

void 转到查找框(const 窗口快捷键& keys)
{
    QLineEdit* box = 当前查找框(keys);
    box->setFocus(Qt::ShortcutFocusReason);
    box->selectAll();
}

void 查找下一个(const 窗口快捷键& keys)
{
    QLineEdit* box = 当前查找框(keys);
    if (box->text().isEmpty()) {
        转到查找框(keys);
        return;
    }
    if (box == keys.现内容查找框)
        keys.查找现内容();
    else
        keys.查找原内容();
}

}  // namespace

void 加入窗口快捷键(QWidget& window, 窗口快捷键 keys)
{
    const auto shared = std::make_shared<const 窗口快捷键>(std::move(keys));
    const auto add = [&window](const QList<QKeySequence>& sequences, std::function<void()> handler) {
        // One key in each action only once: a key given twice would be ambiguous.
        auto* action = new QAction(&window);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, &window, std::move(handler));
    };
    add(QKeySequence::keyBindings(QKeySequence::Save), [shared] { shared->保存(); });
    add(QKeySequence::keyBindings(QKeySequence::Find), [shared] { 转到查找框(*shared); });
    // F3 everywhere, with the platform's own key for "find next" where it has another.
    QList<QKeySequence> findNext = QKeySequence::keyBindings(QKeySequence::FindNext);
    if (!findNext.contains(QKeySequence(Qt::Key_F3)))
        findNext.prepend(QKeySequence(Qt::Key_F3));
    add(findNext, [shared] { 查找下一个(*shared); });
}

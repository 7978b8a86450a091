#include "document/window_closing.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

bool 有对话框打开(const QWidget& window)
{
    const QList<const QWidget*> owners = platform::openDialogOwners();
    if (owners.isEmpty())
        return false;
    // The owners are only compared: one may be gone.
    const QList<QWidget*> mine = window.findChildren<QWidget*>();
    return std::any_of(owners.begin(), owners.end(), [&](const QWidget* owner) {
        return owner == &window || std::find(mine.begin(), mine.end(), owner) != mine.end();
    });
}

void 提到前面(QWidget& window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (sub == nullptr) {
        window.raise();
        window.activateWindow();
        return;
    }
    if (sub->isMinimized())
        sub->showNormal();
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
    if (QWidget* top = window.window()) {
        top->raise();
        top->activateWindow();
    }
}

bool 可以关闭(QWidget& window, const 关闭询问& ask)
{
    // A box of this window is open: the code that asked goes on in this window once it is
    // answered, so the window stays until then.
    if (有对话框打开(window)) {
        提到前面(window);
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->raise();
            box->activateWindow();
        }
        QApplication::beep();
        return false;
    }
    if (!ask.有未保存修改())
        return true;
    // The question names its document, whose window is in front while it is asked.
    提到前面(window);
    switch (platform::askYesNoCancel(&window, QStringLiteral("文档“%1”已修改，是否保存？").arg(ask.名称))) {
    case platform::MessageResult::Yes: return ask.保存();
    case platform::MessageResult::No: return true;
    default: return false;
    }
}

#pragma once
// The keys of a document window besides the rule list's editing keys: Ctrl+S saves, Ctrl+F goes
// to the find box of the text tab in front (from the other tabs, to that of "原内容", which is
// brought to the front), F3 (and the platform's own key for "find next", where it has another)
// finds the next match of that box, or goes to the box while it is empty. Each key works
// wherever the focus is in the window.
#include <functional>

class QLineEdit;
class QTabWidget;
class QWidget;

struct 窗口快捷键 {
    QTabWidget* 标签页 = nullptr;
    QLineEdit* 原内容查找框 = nullptr;  // on tab 0 "原内容"
    QLineEdit* 现内容查找框 = nullptr;  // on tab 2 "现内容"
    std::function<void()> 保存;
    std::function<void()> 查找原内容;
    std::function<void()> 查找现内容;
};

// The keys' actions are added to window, which owns them; the controls outlive them.
void 加入窗口快捷键(QWidget& window, 窗口快捷键 keys);

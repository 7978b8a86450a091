#pragma once
// Whether a document window may close, asked as it is about to. While a box of the window is
// open the window stays, and the box comes to the front with a beep: the code that asked goes
// on in the window once it is answered. With unsaved changes the window is brought to the front
// and asks "文档“name”已修改，是否保存？": Yes saves (a save that fails or is cancelled keeps the
// window), No closes, Cancel keeps it.
#include <QString>
#include <functional>

class QWidget;

struct 关闭询问 {
    QString 名称;                          // the document's, in the question
    std::function<bool()> 有未保存修改;   // asked only when no box is open
    std::function<bool()> 保存;           // true when the document was saved
};

// True when window may close now.
bool 可以关闭(QWidget& window, const 关闭询问& ask);
// Whether a box whose owner is window, or one of its children, is open.
bool 有对话框打开(const QWidget& window);
// window in front: its sub-window in the frame's area shown and made active (restored when it
// is minimised), the frame raised.
void 提到前面(QWidget& window);

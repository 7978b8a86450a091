#include "app/child_window.h"

#include "widgets/twips.h"

#include <QEvent>
#include <QMdiArea>
#include <cmath>

设计尺寸子窗口::设计尺寸子窗口(QWidget* widget, 缇尺寸 设计尺寸) : 设计尺寸_(设计尺寸)
{
    setWidget(widget);
}

QSize 设计尺寸子窗口::区域尺寸() const
{
    const QMdiArea* area = mdiArea();
    return area != nullptr ? area->viewport()->size() : QSize();
}

QSize 设计尺寸子窗口::sizeHint() const
{
    QSize size(twips::缇转像素X(*this, 设计尺寸_.width), twips::缇转像素Y(*this, 设计尺寸_.height));
    const QSize area = 区域尺寸();
    if (area.isValid() && !area.isEmpty())
        size = size.boundedTo(area);
    return size.expandedTo(minimumSizeHint());
}

void 设计尺寸子窗口::最大化显示()
{
    resize(sizeHint());
    showMaximized();
}

// A window restored into a frame that has become smaller than the window stays inside it.
void 设计尺寸子窗口::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized() || isMaximized())
        return;
    const QSize area = 区域尺寸();
    if (!area.isValid() || area.isEmpty())
        return;
    QRect frame = geometry();
    frame.setSize(frame.size().boundedTo(area).expandedTo(minimumSizeHint()));
    // A 600 wide frame at 300 in an area of 800 moves to 200; one wider than the area starts at 0.
    frame.moveLeft(std::max(0, std::min(frame.left(), area.width() - frame.width())));
    frame.moveTop(std::max(0, std::min(frame.top(), area.height() - frame.height())));
    if (frame != geometry())
        setGeometry(frame);
}

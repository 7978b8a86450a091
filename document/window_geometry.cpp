/*
 * Feeds the window's pixel measurements, converted to twips, into the layout table that the free
 * layout functions work on. The caption height is an input to the layout and stays 0 until 量标题栏高度
 * has run, so measure it before laying out.
 */
#include "document/window_geometry.h"

#include "widgets/twips.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>

WindowGeometry::WindowGeometry(const QWidget& window) : window_(window) {}

void WindowGeometry::量标题栏高度()
{
    标题栏高度_ = twips::像素转缇Y(window_, window_.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window_));
}

bool WindowGeometry::是最小化() const
{
    if (window_.windowState() & Qt::WindowMinimized)
        return true;
    // Inside an MDI area the sub-window carries the minimised state, so the window's own state is
    // not enough.
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(window_.parentWidget()))
        return sub->isMinimized();
    return false;
}

bool WindowGeometry::窗口布局(int 当前页)
{
    if (是最小化())
        return false;
    // The outer size includes the frame, which belongs to the sub-window when there is one.
    QSize outer = window_.frameGeometry().size();
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(window_.parentWidget()))
        outer = sub->size();
    ::窗口布局(布局_, twips::像素转缇X(window_, outer.width()), twips::像素转缇Y(window_, outer.height()),
              标题栏高度_, 当前页, false);
    return true;
}

void WindowGeometry::标签适应文字(控件 c, const QLabel& label, bool 右对齐)
{
    const QSize hint = label.sizeHint();
    ::标签适应文字(布局_, c, twips::像素转缇X(window_, hint.width()), twips::像素转缇Y(window_, hint.height()), 右对齐);
}

void WindowGeometry::移动分隔条(int width)
{
    ::移动分隔条(布局_, twips::像素转缇X(window_, width));
}

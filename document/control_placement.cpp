/*
 * Holds one widget pointer per layout entry, set by 登记; 应用 sizes the widgets, then 显示当前页 settles
 * visibility and stacking.
 */
#include "document/control_placement.h"

#include "widgets/twips.h"

#include <QWidget>

ControlPlacement::ControlPlacement(const QWidget& window) : window_(window) {}

void ControlPlacement::登记(控件 c, QWidget* widget)
{
    // Registering an entry again replaces its pointer; unregistered entries stay null and are
    // skipped.
    控件_[static_cast<std::size_t>(c)] = widget;
}

void ControlPlacement::应用(const 布局表& 表, int 当前页)
{
    for (std::size_t i = 0; i < 控件数; ++i) {
        QWidget* w = 控件_[i];
        if (w == nullptr)
            continue;
        const 缇矩形 r = 表[static_cast<控件>(i)];
        const QRect px(twips::缇转像素X(window_, r.left), twips::缇转像素Y(window_, r.top),
                       twips::缇转像素X(window_, r.width), twips::缇转像素Y(window_, r.height));
        if (w->geometry() != px)
            w->setGeometry(px);
    }
    显示当前页(当前页);
}

void ControlPlacement::显示当前页(int 当前页)
{
    // Starting from -1, a first call with page 0 raises; repeating page 0 does not.
    const bool raise = 当前页 != 已升起页_;
    已升起页_ = 当前页;
    for (std::size_t i = 0; i < 控件数; ++i) {
        // A negative page leaves the control's visibility and stacking untouched.
        const int page = 控件所在页(static_cast<控件>(i));
        QWidget* w = 控件_[i];
        if (w == nullptr || page < 0)
            continue;
        w->setVisible(page == 当前页);
        if (page == 当前页 && raise)
            w->raise();
    }
}

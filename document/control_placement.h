#pragma once
// The document window's controls placed as its layout table says (document/layout.h): the
// rectangles turned from twips into pixels with the window's logical DPI, and only the current
// tab's controls shown.
#include "document/layout.h"

#include <array>

class QWidget;

class ControlPlacement {
public:
    // window gives the DPI; it outlives the placement.
    explicit ControlPlacement(const QWidget& window);

    // The control of a layout entry (none is registered for the hidden loader Web1).
    void 登记(控件 c, QWidget* widget);
    // Every registered control moved to its rectangle; then 显示当前页.
    void 应用(const 布局表& 表, int 当前页);
    // The current tab's controls shown, the others' hidden; when the tab has changed, its
    // controls are raised over the tab's page (raising them at every layout would repaint them
    // all each time).
    void 显示当前页(int 当前页);

private:
    const QWidget& window_;
    std::array<QWidget*, 控件数> 控件_{};
    int 已升起页_ = -1;  // the tab whose controls were last raised
};

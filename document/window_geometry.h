#pragma once
// The geometry of a document window: its layout table (layout.h) with the controls placed by it
// (control_placement.h), the system's caption height it is laid out with, whether the window is
// minimised (itself or the sub-window it sits in, in the frame's area) and the labels that size
// themselves to their text. Twips are turned into pixels with the window's logical DPI.
#include "document/control_placement.h"
#include "document/layout.h"

class QLabel;
class QWidget;

class WindowGeometry {
public:
    // window is the document window; it outlives the geometry.
    explicit WindowGeometry(const QWidget& window);

    布局表& 布局() { return 布局_; }
    const 布局表& 布局() const { return 布局_; }
    int 标题栏高度() const { return 标题栏高度_; }
    // The system's caption height, measured once the window is shown.
    void 量标题栏高度();

    // The control of a layout entry (none for the hidden loader Web1).
    void 登记(控件 c, QWidget* widget) { 摆放_.登记(c, widget); }
    // Every control moved to its rectangle, the current tab's shown.
    void 应用(int 当前页) { 摆放_.应用(布局_, 当前页); }
    void 显示当前页(int 当前页) { 摆放_.显示当前页(当前页); }

    bool 是最小化() const;
    // The layout for the window's outer size (that of its sub-window when it has one): false,
    // and nothing changed, while it is minimised.
    bool 窗口布局(int 当前页);
    // A label that sizes itself to its text; a right-aligned one keeps its right edge.
    void 标签适应文字(控件 c, const QLabel& label, bool 右对齐);
    // The splitter beside the rule list dragged to width pixels.
    void 移动分隔条(int width);

private:
    const QWidget& window_;
    布局表 布局_ = 设计布局();
    ControlPlacement 摆放_{window_};
    int 标题栏高度_ = 0;
};

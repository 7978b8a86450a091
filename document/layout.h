#pragma once
// Geometry of the document window in twips (1/1440 inch) and the two layouts that keep the tab
// control and the current tab's panes fitted to the window: the window layout on every resize
// and 调整窗口 for the current tab. Pure computations on a table of rectangles; the window
// converts twips to pixels with its logical DPI when it applies them.
#include <array>
#include <cstddef>

struct 缇矩形 {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const 缇矩形&) const = default;
};

enum class 控件 : std::size_t {
    // Header, directly on the window.
    Image1, Label1, Text1, Label4, Combo1, SSTab1, Web1,
    // Tab 0 "原内容".
    Command1, Check1, Command2, Command3, Text3, Command6, RtbOld,
    // Tab 1 "分解规则"; the filter box above the rule list and the splitter beside it; once the
    // pages that use the rules have been checked, the buttons that list and remove the unused
    // ones and, under the declarations, the pages a rule matched on.
    Command4, Label2, Label3, 规则筛选, 分隔条, ListView1, ListView2, Text4, 覆盖筛选, 删除未使用, 页面匹配,
    WebBrowser1,
    // Tab 2 "现内容".
    Check2, Text2, Command9, Command7, Command5, RtbNew,
    // Tab 3 "统计": one view that fills the tab.
    统计页,
    // Tab 4 "页面" (a web-page document, or a file document shown in a page): one view.
    页面页,
    数量
};

inline constexpr std::size_t 控件数 = static_cast<std::size_t>(控件::数量);

// Positions of header controls are relative to the window; those of tab controls to the tab
// control's top left corner.
struct 布局表 {
    std::array<缇矩形, 控件数> 矩形{};
    缇矩形& operator[](控件 c) { return 矩形[static_cast<std::size_t>(c)]; }
    const 缇矩形& operator[](控件 c) const { return 矩形[static_cast<std::size_t>(c)]; }
    bool operator==(const 布局表&) const = default;
};

// The window's design size (outer dimensions).
inline constexpr int 窗口设计宽 = 14745;
inline constexpr int 窗口设计高 = 9630;

// The design geometry of every control.
布局表 设计布局();

// The tab a control sits on: 0 to 4; -1 for the header controls.
int 控件所在页(控件 c);

// Moves a control; a negative width or height fails the move and the control keeps its
// previous position and size. Returns whether the control was moved.
bool 移动控件(布局表& 表, 控件 c, int left, int top, int width, int height);

// Label2 and Label3 size themselves to their text (宽 × 高 in twips, measured with the font in
// use). A right-aligned label keeps its right edge. A label taller than its design box grows
// upwards, so that its descenders never disappear under the control below it (Label2 above the
// rule list's filter box, Label3 above ListView2). Other controls are left alone.
void 标签适应文字(布局表& 表, 控件 c, int 宽, int 高, bool 右对齐);

// The splitter between the rule list and the declaration view dragged: the rule list and its
// filter box become 规则列表宽 wide (at least 最小列表宽, leaving the declaration list at least
// as much), the count label keeps its place at the list's right edge, and the splitter,
// Label3, ListView2, Text4 and the preview move with that edge; then tab 1 is laid out again.
inline constexpr int 最小列表宽 = 1500;
void 移动分隔条(布局表& 表, int 规则列表宽);

// The controls of a check of pages on tab 1: shown, the two buttons take their place in the
// tool row after Command4 and the page list the lower part of ListView2's height; not shown,
// they have no size and ListView2 its whole height. Then tab 1 is laid out again.
void 显示覆盖控件(布局表& 表, bool 显示);

// Lays out the current tab from the current size of SSTab1. Every step runs on its own.
void 调整窗口(布局表& 表, int 当前页);

// The layout on every resize: nothing while the window is minimised; otherwise SSTab1, Text1
// and Combo1 follow the window's outer size, then 调整窗口 lays out the current tab.
void 窗口布局(布局表& 表, int 窗口宽, int 窗口高, int 标题栏高度, int 当前页, bool 最小化);

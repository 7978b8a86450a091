/*
 * Keeps the place of every control in one table that starts from the design positions and is then
 * changed in place. A resize fits the tab control and the header boxes first and then lays out the
 * current tab; moving the splitter and showing the page check alter some rectangles of tab 1 and
 * end in that same tab layout. Later moves read what earlier ones wrote, so their order matters.
 */
#include "document/layout.h"

#include <algorithm>

布局表 设计布局()
{
    布局表 t;
    t[控件::Image1] = {15, 15, 3000, 435};
    t[控件::Label1] = {3135, 135, 990, 180};
    t[控件::Text1] = {4245, 45, 7800, 270};
    t[控件::Label4] = {2535, 435, 1620, 180};
    t[控件::Combo1] = {4245, 375, 7800, 300};
    t[控件::SSTab1] = {30, 735, 11595, 6930};
    t[控件::Web1] = {9615, 795, 3090, 645};

    t[控件::Command1] = {90, 360, 1365, 330};
    t[控件::Check1] = {1500, 360, 1140, 345};
    t[控件::Command2] = {2685, 360, 1140, 345};
    t[控件::Command3] = {3870, 360, 1140, 345};
    t[控件::Text3] = {5055, 390, 2730, 270};
    t[控件::Command6] = {7830, 360, 1140, 345};
    t[控件::RtbOld] = {90, 750, 8535, 3825};

    // The rule list has room for its selector, context, sheet and line columns side by side,
    // its filter box above it; everything right of it moves along by as much.
    t[控件::Command4] = {120, 360, 1140, 345};
    t[控件::Label2] = {8190, 525, 810, 180};
    t[控件::Label3] = {9195, 525, 120, 210};
    t[控件::规则筛选] = {75, 735, 9000, 300};
    t[控件::分隔条] = {9075, 735, 75, 4155};
    t[控件::ListView1] = {75, 1080, 9000, 3810};
    t[控件::ListView2] = {9150, 735, 6180, 4155};
    t[控件::Text4] = {9150, 4935, 3030, 1695};
    t[控件::WebBrowser1] = {12240, 4950, 3060, 1650};
    // Without a check of pages they have no size (显示覆盖控件).
    t[控件::覆盖筛选] = {1305, 360, 0, 345};
    t[控件::删除未使用] = {2925, 360, 0, 345};
    t[控件::页面匹配] = {9150, 4890, 6180, 0};

    t[控件::Check2] = {75, 360, 1140, 345};
    t[控件::Text2] = {1267, 390, 2610, 270};
    t[控件::Command9] = {3929, 360, 1140, 345};
    t[控件::Command7] = {5121, 360, 1140, 345};
    t[控件::Command5] = {6315, 360, 1140, 345};
    t[控件::RtbNew] = {75, 735, 8535, 3825};

    t[控件::统计页] = {75, 360, 11420, 6490};
    t[控件::页面页] = {75, 360, 11420, 6490};
    return t;
}

int 控件所在页(控件 c)
{
    // The answer rests on the order of the enumerators: each test names the last control of its
    // group. A control added after that one would fall into the next tab unless the test is
    // changed too.
    const auto i = static_cast<std::size_t>(c);
    if (i <= static_cast<std::size_t>(控件::Web1))
        return -1;
    if (i <= static_cast<std::size_t>(控件::RtbOld))
        return 0;
    if (i <= static_cast<std::size_t>(控件::WebBrowser1))
        return 1;
    if (i <= static_cast<std::size_t>(控件::RtbNew))
        return 2;
    if (i <= static_cast<std::size_t>(控件::统计页))
        return 3;
    return 4;
}

bool 移动控件(布局表& 表, 控件 c, int left, int top, int width, int height)
{
    // Zero passes, because a control hidden by a zero size, such as 页面匹配 with height 0, is still
    // moved along with the others.
    if (width < 0 || height < 0)
        return false;
    表[c] = {left, top, width, height};
    return true;
}

void 标签适应文字(布局表& 表, 控件 c, int 宽, int 高, bool 右对齐)
{
    控件 below;
    if (c == 控件::Label2)
        below = 控件::规则筛选;
    else if (c == 控件::Label3)
        below = 控件::ListView2;
    else
        return;
    缇矩形 r = 表[c];
    if (右对齐)
        r.left += r.width - 宽;
    r.width = 宽;
    r.height = 高;
    // Measured from the design top, not the current one, so repeated calls do not creep upwards.
    // With the control below at 735, Label2 stays at 525 for a height of 180 and rises to 495 for
    // one of 240.
    r.top = std::min(设计布局()[c].top, 表[below].top - 高);
    表[c] = r;
}

namespace {

// A pane that fills its tab below the tool row.
void 填满页(布局表& 表, 控件 pane)
{
    const 缇矩形 tab = 表[控件::SSTab1];
    const 缇矩形 r = 表[pane];
    // In a tab of 11595 by 6930, RtbOld at 90, 750 becomes 11405 wide and 6100 high.
    移动控件(表, pane, r.left, r.top, tab.width - r.left - 100, tab.height - r.top - 80);
}

}  // namespace

void 移动分隔条(布局表& 表, int 规则列表宽)
{
    const 缇矩形 list = 表[控件::ListView1];
    const int gap = 表[控件::ListView2].left - (list.left + list.width);
    // The widest rule list that leaves the declarations their minimum: a tab 18000 wide, with gap
    // and left edge 75 each, gives 18000 - 100 - 1500 - 75 - 75 = 16250.
    const int most = 表[控件::SSTab1].width - 100 - 最小列表宽 - gap - list.left;
    // The minimum is applied last and so wins when the tab is too narrow for both lists.
    const int width = std::max(std::min(规则列表宽, most), 最小列表宽);
    const int d = width - list.width;
    if (d == 0)
        return;
    表[控件::ListView1].width = width;
    表[控件::规则筛选].width = width;
    // One shift for all keeps the gaps between them; the widths to the right are worked out from
    // the new left edges by the layout that follows.
    for (const 控件 c : {控件::分隔条, 控件::Label2, 控件::Label3, 控件::ListView2, 控件::页面匹配, 控件::Text4,
                         控件::WebBrowser1})
        表[c].left += d;
    调整窗口(表, 1);
}

void 显示覆盖控件(布局表& 表, bool 显示)
{
    const 缇矩形 design = 设计布局()[控件::ListView2];
    const 缇矩形 lv2 = 表[控件::ListView2];
    if (显示) {
        表[控件::覆盖筛选].width = 1560;
        表[控件::删除未使用].width = 1860;
        // The declarations keep the upper part; the pages list under them.
        constexpr int kGap = 60;
        // Taken from the design height, so that calling this again gives the same split: 4155 * 11
        // / 20 is 2285, which leaves 4155 - 2285 - 60 = 1810 for the pages.
        const int upper = design.height * 11 / 20;
        表[控件::ListView2].height = upper;
        表[控件::页面匹配] = {lv2.left, lv2.top + upper + kGap, lv2.width, design.height - upper - kGap};
    } else {
        表[控件::覆盖筛选].width = 0;
        表[控件::删除未使用].width = 0;
        表[控件::ListView2].height = design.height;
        表[控件::页面匹配] = {lv2.left, lv2.top + design.height, lv2.width, 0};
    }
    调整窗口(表, 1);
}

void 调整窗口(布局表& 表, int 当前页)
{
    const 缇矩形 tab = 表[控件::SSTab1];
    switch (当前页) {
    case 0:
        填满页(表, 控件::RtbOld);
        break;
    case 1: {
        const 缇矩形 lv1 = 表[控件::ListView1];
        移动控件(表, 控件::ListView1, lv1.left, lv1.top, lv1.width, tab.height - lv1.top - 80);
        // The splitter runs from the filter box's top to the list's bottom.
        const 缇矩形 lv1now = 表[控件::ListView1];
        const 缇矩形 bar = 表[控件::分隔条];
        移动控件(表, 控件::分隔条, bar.left, bar.top, bar.width, lv1now.top + lv1now.height - bar.top);
        const 缇矩形 lv2 = 表[控件::ListView2];
        移动控件(表, 控件::ListView2, lv2.left, lv2.top, tab.width - lv2.left - 100, lv2.height);
        const 缇矩形 pages = 表[控件::页面匹配];
        移动控件(表, 控件::页面匹配, pages.left, pages.top, 表[控件::ListView2].width, pages.height);
        const 缇矩形 t4 = 表[控件::Text4];
        // Text4 and the preview share the remaining width equally: at 9150 in a tab 15350 wide,
        // Text4 gets 3050 and the preview starts at 12210.
        移动控件(表, 控件::Text4, t4.left, t4.top, (tab.width - t4.left - 100) / 2,
                 tab.height - t4.top - 80);
        const 缇矩形 t4now = 表[控件::Text4];
        const 缇矩形 wb = 表[控件::WebBrowser1];
        移动控件(表, 控件::WebBrowser1, t4now.left + t4now.width + 10, wb.top, t4now.width,
                 t4now.height);
        break;
    }
    case 2:
        填满页(表, 控件::RtbNew);
        break;
    case 3:
        填满页(表, 控件::统计页);
        break;
    case 4:
        填满页(表, 控件::页面页);
        break;
    default:
        break;
    }
}

void 窗口布局(布局表& 表, int 窗口宽, int 窗口高, int 标题栏高度, int 当前页, bool 最小化)
{
    if (最小化)
        return;
    const 缇矩形 tab = 表[控件::SSTab1];
    // Comes before the tab's own layout, which takes its sizes from this rectangle.
    移动控件(表, 控件::SSTab1, 0, tab.top, 窗口宽 - 100, 窗口高 - tab.top - 标题栏高度 - 100);
    const 缇矩形 t1 = 表[控件::Text1];
    移动控件(表, 控件::Text1, t1.left, t1.top, 窗口宽 - t1.left - 150, t1.height);
    const 缇矩形 c1 = 表[控件::Combo1];
    // Uses Text1's width after its move, so the two boxes stay equally wide even when a narrow
    // window makes that move fail.
    移动控件(表, 控件::Combo1, c1.left, c1.top, 表[控件::Text1].width, c1.height);
    调整窗口(表, 当前页);
}

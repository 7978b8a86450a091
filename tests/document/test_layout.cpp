// The window layout and the tab layout on tables of rectangles in twips.
#include "document/layout.h"
#include "tests/support/test_main.h"

#include <QTest>

namespace {

constexpr int kCaption = 300;

缇矩形 at(const 布局表& t, 控件 c) { return t[c]; }

}  // namespace

Q_DECLARE_METATYPE(缇矩形)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void designGeometry()
    {
        const 布局表 t = 设计布局();
        QCOMPARE(at(t, 控件::SSTab1), (缇矩形{30, 735, 11595, 6930}));
        QCOMPARE(at(t, 控件::ListView1), (缇矩形{75, 1080, 9000, 3810}));
        QCOMPARE(at(t, 控件::规则筛选), (缇矩形{75, 735, 9000, 300}));
        QCOMPARE(at(t, 控件::Command5), (缇矩形{6315, 360, 1140, 345}));
        QCOMPARE(控件所在页(控件::Web1), -1);
        QCOMPARE(控件所在页(控件::RtbOld), 0);
        QCOMPARE(控件所在页(控件::Command4), 1);
        QCOMPARE(控件所在页(控件::WebBrowser1), 1);
        QCOMPARE(控件所在页(控件::规则筛选), 1);
        QCOMPARE(控件所在页(控件::分隔条), 1);
        QCOMPARE(控件所在页(控件::Check2), 2);
        QCOMPARE(控件所在页(控件::RtbNew), 2);
        QCOMPARE(控件所在页(控件::统计页), 3);
    }

    // A resize lays out the header and the current tab; the other tabs follow when chosen.
    void resizeThenSwitchTabs()
    {
        布局表 t = 设计布局();
        窗口布局(t, 20000, 12000, kCaption, 0, false);
        QCOMPARE(at(t, 控件::SSTab1), (缇矩形{0, 735, 19900, 10865}));
        QCOMPARE(at(t, 控件::Text1), (缇矩形{4245, 45, 15605, 270}));
        QCOMPARE(at(t, 控件::Combo1), (缇矩形{4245, 375, 15605, 300}));
        QCOMPARE(at(t, 控件::RtbOld), (缇矩形{90, 750, 19710, 10035}));
        // Tabs 1 and 2 keep their design geometry until they are laid out.
        QCOMPARE(at(t, 控件::ListView1), at(设计布局(), 控件::ListView1));
        QCOMPARE(at(t, 控件::RtbNew), at(设计布局(), 控件::RtbNew));
        // Buttons, labels and search boxes never move.
        QCOMPARE(at(t, 控件::Command6), at(设计布局(), 控件::Command6));
        QCOMPARE(at(t, 控件::Image1), at(设计布局(), 控件::Image1));
        QCOMPARE(at(t, 控件::Web1), at(设计布局(), 控件::Web1));

        调整窗口(t, 1);
        QCOMPARE(at(t, 控件::ListView1), (缇矩形{75, 1080, 9000, 9705}));
        QCOMPARE(at(t, 控件::分隔条), (缇矩形{9075, 735, 75, 10050}));
        QCOMPARE(at(t, 控件::规则筛选), at(设计布局(), 控件::规则筛选));
        QCOMPARE(at(t, 控件::ListView2), (缇矩形{9150, 735, 10650, 4155}));
        QCOMPARE(at(t, 控件::Text4), (缇矩形{9150, 4935, 5325, 5850}));
        QCOMPARE(at(t, 控件::WebBrowser1), (缇矩形{14485, 4950, 5325, 5850}));

        调整窗口(t, 2);
        QCOMPARE(at(t, 控件::RtbNew), (缇矩形{75, 735, 19725, 10050}));

        // The statistics view fills its tab.
        QCOMPARE(at(t, 控件::统计页), at(设计布局(), 控件::统计页));
        调整窗口(t, 3);
        QCOMPARE(at(t, 控件::统计页), (缇矩形{75, 360, 19725, 10425}));

        // Laying out twice gives the same table.
        布局表 again = t;
        窗口布局(again, 20000, 12000, kCaption, 1, false);
        QCOMPARE(at(again, 控件::WebBrowser1), at(t, 控件::WebBrowser1));
    }

    void previewSitsBesideRuleText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("design") << 14745 << 9630;
        QTest::newRow("odd width") << 15001 << 9000;
        QTest::newRow("large") << 30000 << 20000;
    }
    void previewSitsBesideRuleText()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        布局表 t = 设计布局();
        窗口布局(t, width, height, kCaption, 1, false);
        const 缇矩形 text4 = at(t, 控件::Text4);
        const 缇矩形 preview = at(t, 控件::WebBrowser1);
        QCOMPARE(preview.left, text4.left + text4.width + 10);
        QCOMPARE(preview.width, text4.width);
        QCOMPARE(preview.height, text4.height);
    }

    void minimisedChangesNothing()
    {
        布局表 t = 设计布局();
        窗口布局(t, 20000, 12000, kCaption, 0, false);
        const 布局表 before = t;
        窗口布局(t, 2000, 500, kCaption, 0, true);
        QVERIFY(t == before);
        // Restoring lays the window out again.
        窗口布局(t, 16000, 10000, kCaption, 0, false);
        QCOMPARE(at(t, 控件::SSTab1), (缇矩形{0, 735, 15900, 8865}));
    }

    // A negative size fails that one move; the control keeps its place, the other steps run.
    void tooNarrowForSomePanes()
    {
        布局表 t = 设计布局();
        窗口布局(t, 3000, 9000, kCaption, 1, false);
        QCOMPARE(at(t, 控件::SSTab1), (缇矩形{0, 735, 2900, 7865}));
        QCOMPARE(at(t, 控件::Text1), at(设计布局(), 控件::Text1));  // 3000 - 4245 - 150 < 0
        QCOMPARE(at(t, 控件::Combo1), (缇矩形{4245, 375, 7800, 300}));
        QCOMPARE(at(t, 控件::ListView1), (缇矩形{75, 1080, 9000, 6705}));
        QCOMPARE(at(t, 控件::ListView2), at(设计布局(), 控件::ListView2));
        QCOMPARE(at(t, 控件::Text4), at(设计布局(), 控件::Text4));
        // The preview still follows the rule text box's (unchanged) size.
        QCOMPARE(at(t, 控件::WebBrowser1), (缇矩形{12190, 4950, 3030, 1695}));
    }

    void tooLowForTheTabControl()
    {
        布局表 t = 设计布局();
        窗口布局(t, 20000, 900, kCaption, 0, false);
        QCOMPARE(at(t, 控件::SSTab1), at(设计布局(), 控件::SSTab1));  // even its left stays 30
        QCOMPARE(at(t, 控件::Text1).width, 15605);
        // The tab pane is computed from the tab control's unchanged size.
        QCOMPARE(at(t, 控件::RtbOld), (缇矩形{90, 750, 11405, 6100}));
    }

    // The labels above the two lists size themselves to their text; a taller text (a CJK
    // font's line is higher than the design box) grows upwards, never under the list.
    void labelsSizedToTheirText_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("right");
        QTest::addColumn<缇矩形>("expected");
        const int l2 = int(控件::Label2);
        const int l3 = int(控件::Label3);
        QTest::newRow("selector within the design box") << l3 << 900 << 210 << false << 缇矩形{9195, 525, 900, 210};
        QTest::newRow("selector taller than its box") << l3 << 900 << 300 << false << 缇矩形{9195, 435, 900, 300};
        QTest::newRow("rule count within its box") << l2 << 1200 << 180 << true << 缇矩形{7800, 525, 1200, 180};
        QTest::newRow("rule count taller than its box") << l2 << 1200 << 285 << true << 缇矩形{7800, 450, 1200, 285};
    }
    void labelsSizedToTheirText()
    {
        QFETCH(int, label);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, right);
        QFETCH(缇矩形, expected);
        布局表 t = 设计布局();
        const auto c = 控件(label);
        标签适应文字(t, c, width, height, right);
        QCOMPARE(at(t, c), expected);
        const 控件 below = c == 控件::Label3 ? 控件::ListView2 : 控件::规则筛选;
        QVERIFY(at(t, c).top + at(t, c).height <= at(t, below).top);
        // Only the label changes.
        布局表 others = t;
        others[c] = at(设计布局(), c);
        QCOMPARE(others, 设计布局());
    }

    // Dragging the splitter: the list and its filter box take the width, what stands right of
    // them moves along, and the declaration view keeps the rest of the tab; both sides keep a
    // least width.
    void splitterMovesTheListsEdge_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("width");
        QTest::newRow("wider") << 12000 << 12000;
        QTest::newRow("narrower") << 3000 << 3000;
        QTest::newRow("too narrow") << 100 << 最小列表宽;
        QTest::newRow("too wide") << 50000 << 19900 - 100 - 最小列表宽 - 75 - 75;
    }
    void splitterMovesTheListsEdge()
    {
        QFETCH(int, wanted);
        QFETCH(int, width);
        布局表 t = 设计布局();
        窗口布局(t, 20000, 12000, kCaption, 1, false);
        const 布局表 before = t;
        移动分隔条(t, wanted);
        const int d = width - before[控件::ListView1].width;
        QCOMPARE(at(t, 控件::ListView1), (缇矩形{75, 1080, width, 9705}));
        QCOMPARE(at(t, 控件::规则筛选).width, width);
        for (const 控件 c : {控件::分隔条, 控件::Label2, 控件::Label3, 控件::ListView2, 控件::Text4})
            QCOMPARE(at(t, c).left, before[c].left + d);
        QCOMPARE(at(t, 控件::ListView2).left + at(t, 控件::ListView2).width, 19900 - 100);
        QCOMPARE(at(t, 控件::WebBrowser1).left, at(t, 控件::Text4).left + at(t, 控件::Text4).width + 10);
        QVERIFY(at(t, 控件::ListView2).width >= 最小列表宽);
        // A resize afterwards keeps the list's width.
        窗口布局(t, 24000, 12000, kCaption, 1, false);
        QCOMPARE(at(t, 控件::ListView1).width, width);
    }

    void onlyTheTwoLabelsSizeToText()
    {
        布局表 t = 设计布局();
        标签适应文字(t, 控件::Label1, 5000, 500, false);
        QCOMPARE(t, 设计布局());
    }
};

QH_TEST_MAIN(TestLayout)
#include "test_layout.moc"

#pragma once
// The tab "页面": the page itself, visible, at a width the user sets (360, 768, 1280, 1920 or
// any other, or the tab's own), beside the matched rules of the element picked in it
// (document/matched_rules_view.h). A web-page document shows its own page; a file document
// shows the page named with 工具 › "在页面中查看...", its sheets in place of the page's own
// copies of the same file name (the others after the page's).
//
// "选取元素" (and Ctrl+Shift+C) picks an element: while picking, the pointer's moves and clicks
// go to the picking, not to the page; the element under the pointer is outlined over the view
// with its tag, id, classes and size; a click picks it, Esc or a right click ends the picking.
// The breadcrumb climbs the tree. A rule of 分解规则 can be outlined on every element it
// matches ("在页面中突出显示"), with the count.
//
// After every edit of the rules the page shows the edited sheets at once, in place of its own
// copies, without loading anything else again; the matched rules follow, and the element
// picked stays picked while it is in the page.
#include "web/inspected_page.h"
#include "web/page_sheets.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MatchedRulesView;
class PageOverlay;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWebEngineView;
class 规则表;

namespace html {
class Browser;
class Document;
}  // namespace html

namespace web {
class InspectedPage;
class LockedProfile;
}  // namespace web

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // What the view reads of its window: the rule table (the same object for the window's
    // life), each table sheet's current text, and the profile of the window's hidden loader.
    struct 文档接口 {
        const 规则表* 规则数组 = nullptr;
        std::function<QString(qsizetype)> 当前文本;
        std::function<std::shared_ptr<web::LockedProfile>()> 配置;
    };
    void 设置文档(文档接口 source);

    // The document's sheets as read (addresses, imports, their rules), kept for the page.
    void 记下样式表(const html::Document& document);
    // A web-page document: its own page (loaded when the tab is first shown).
    void 设置网页(const QString& url);
    // A file document: the page at url with the document's sheets in place of its own copies.
    void 在页面中查看(const QString& url);
    // 工具 › "在页面中查看...": asks on owner for a page, an address or a local HTML file (the
    // page shown is offered; a file that is not there is said), then views it as 在页面中查看
    // does; a web-page document given its own address 网页 shows its own page again. False when
    // no page was chosen.
    bool 询问并查看(QWidget* owner, const QString& 网页);
    bool 有页面() const { return !url_.isEmpty(); }
    QString 网址() const { return url_; }

    // The tab is shown: the page loads the first time.
    void 显示页面();
    // The rule table or the sheets' texts changed (a load, an edit, an undo): the page and the
    // matched rules follow.
    void 规则已改();
    // Outlines every element the rule of element matches; 0 ends it.
    void 突出显示规则(qsizetype element);

    void 开始选取(bool on);
    bool 正在选取() const { return picking_; }
    // The page's width in CSS pixels; 0 follows the tab.
    void 设置宽度(int width);
    int 宽度() const { return width_; }

    // Ctrl+Shift+C in the window: picking starts (the tab is asked to show first).
    void 加入快捷键(QWidget* window);

    // The parts, for the window and for tests.
    web::InspectedPage* 页面() const { return page_.get(); }
    QWebEngineView* 视图() const { return view_; }
    MatchedRulesView* 规则视图() const { return rules_; }
    PageOverlay* 标注() const { return overlay_; }
    QToolButton* 选取按钮() const { return pick_; }
    QComboBox* 宽度列表() const { return widths_; }
    QString 状态() const;
    int 突出显示数() const { return highlightCount_; }

Q_SIGNALS:
    // A rule of the document was clicked in the matched rules: its element in the rule table.
    void ruleChosen(qsizetype element);
    // The shortcut was pressed while another tab was shown.
    void showRequested();
    // The matched rules show the element picked (or that none is).
    void inspected();
    // The page shows the document's sheets as they stand now.
    void sheetsApplied();
    // The outlines of 突出显示规则 are shown: how many elements the rule matches.
    void highlighted(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void 建立页面();
    void 载入可见页面();
    void 应用样式表();
    std::vector<web::KnownSheet> 当前样式表() const;
    void 刷新选中();
    void 显示检查结果(web::InspectedPage::Inspected result);
    void 刷新标注();
    void 请求悬停(QPointF widgetPoint);
    void 选取于(QPointF widgetPoint);
    void 更新宽度();
    void 更新状态();
    void 安装输入过滤();
    QPointF 页面坐标(QPointF widgetPoint) const;

    文档接口 source_;
    QString url_;
    bool fileDocument_ = false;
    std::vector<web::KnownSheet> documentSheets_;  // as read, without the table's sheets
    std::vector<web::KnownSheet> pageSheets_;      // a file document's page, as read by its own loader
    std::unique_ptr<html::Browser> pageLoader_;
    std::shared_ptr<web::LockedProfile> profile_;

    QToolButton* pick_ = nullptr;
    QToolButton* reload_ = nullptr;
    QToolButton* clearHighlight_ = nullptr;
    QComboBox* widths_ = nullptr;
    QSpinBox* widthBox_ = nullptr;
    QLabel* status_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWebEngineView* view_ = nullptr;
    PageOverlay* overlay_ = nullptr;
    MatchedRulesView* rules_ = nullptr;
    std::unique_ptr<web::InspectedPage> page_;
    QPointer<QWidget> inputWidget_;

    int width_ = 0;
    bool picking_ = false;
    bool hasPick_ = false;
    bool hoverBusy_ = false;
    std::optional<QPointF> hoverPending_;
    bool applying_ = false;
    bool applyAgain_ = false;
    bool inspecting_ = false;
    bool inspectAgain_ = false;
    QStringList highlightForms_;
    qsizetype highlightElement_ = 0;
    int highlightCount_ = -1;
    QString loadNote_;
    QStringList pageNotes_;
};

#pragma once
// The document window: one per opened source. It is a composition of views in files of their
// own: the header (header_view.h) and, on the tab control SSTab1, the tool row and the old-text
// pane (old_text_tools.h, old_text_pane.h), the rule list (rule_list_view.h), the declaration
// view with the preview (declaration_view.h), the tool row and the regenerated-text pane
// (regenerated_text_tools.h, regenerated_text_pane.h), the statistics tab (statistics_tab.h)
// and the page tab (page_view.h); the URL list (url_list_window.h) and the page progress
// (page_progress.h) beside it; and of helpers that need no window: the loader
// (document_loader.h) and the opening of what it read into the views (document_opening.h), the
// saver (document_saver.h), the find (pane_find.h) and the rule editing (rule_editing.h), and
// the pages that use the rules (coverage_view.h on tab 1, over coverage_controller.h and its
// dialog coverage_pages_dialog.h); its keys (window_keys.h), the question on closing
// (window_closing.h) and its document's names (document_names.h). The window wires them, lays
// them out (window_geometry.h over layout.h and control_placement.h) and carries out its
// operations by delegating to them.
#include "document/layout.h"
#include "document/rule_editing.h"
#include "document/window_geometry.h"
#include "rules/extraction.h"
#include "widgets/report_list.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CoverageController;
class CoveragePagesDialog;
class CoverageView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

class QTreeWidget;
class DeclarationView;
class DocumentLoader;
class DocumentOpening;
class DocumentSaver;
class HeaderView;
class OldTextPane;
class OldTextTools;
class PageView;
class PaneFinder;
class RegeneratedTextPane;
class RegeneratedTextTools;
class RuleEditDialog;
class RuleEditing;
class RuleListView;
class StatisticsTab;
class UrlListWindow;

namespace html {
class Browser;
class Document;
class PreviewBrowser;
}  // namespace html

struct 预览声明;
struct 文档名称;

class FormSinFile : public QWidget {
    Q_OBJECT
public:
    explicit FormSinFile(QWidget* parent = nullptr);
    ~FormSinFile() override;  // waits for a walk still running, then gives memory back

    // Filled by the opener before the window is shown.
    QString 文件路径;
    QString 纯文件名;
    QString 文件类型;
    QString 文件名;
    qint16 处理单个文件 = 0;
    QStringList 多文件;
    规则列表菜单 menuLV1;

    // Loading (the load handler runs these once, on the first show).
    void 打开单个CSS文件(const QString& 路径);
    void 打开多个CSS文件();

    // The rule list, the declaration view and the preview.
    void 显示到LV();
    void 显示选中规则();  // the row click
    // Shows rule number 规则号 (its element in the rule table) on tab 1 as a click on its row
    // does; a filter of the rule list that hides it is cleared.
    void 转到规则(qsizetype 规则号);
    // The rules that use a colour (as the statistics list it) on tab 1.
    void 筛选颜色(const QString& 颜色);
    // The preview of a rule: its selector (the row's text) and its declarations.
    void 显示效果预览(html::PreviewBrowser& web, const QString& Css路径, const QString& 规则名,
                      const QList<预览声明>& 声明);

    // Layout.
    void 窗口布局();
    void 调整窗口();

    // The regenerated text of tab 2 and the duplicate check of the rule list.
    void 数组2文本();
    bool 判断LV1有相同项(const QString& text) const;
    // The right press on the rule list (other buttons do nothing).
    void 规则列表按下(Qt::MouseButton button, const QPoint& globalPos);

    // Editing the selected rule (the entries of the rule list's menu), undo (Ctrl+Z) and redo
    // (Ctrl+Y). Each action updates the rule table, the list and its count, the declaration
    // view, the regenerated text and, in the old-text pane, only the source of the rules it
    // concerns; then rulesEdited() follows.
    void 修改选中规则();
    void 删除选中规则();
    void 合并选中规则();
    void 撤销编辑();
    void 重做编辑();
    bool 可撤销() const;
    bool 可重做() const;
    // Whether the text the saves would write differs from what was opened or last saved (rule
    // edits and text typed into the old-text pane alike), as the question on closing asks it.
    // The caption ends with "*" from the first change on: a rule edit not undone, or any other
    // change to the old-text pane until it is saved.
    bool 有未保存修改();
    // How the edit dialog is run: exec() by default; a test answers it in place.
    void 设置编辑对话框运行方式(std::function<bool(RuleEditDialog&)> run);

    // The pages that use the rules (工具 › "检查页面使用情况..."): the dialog asks for the pages
    // (a web page's own at first, then those of the last check), the progress line tells how
    // many are done, "取消" or Esc ends the check. Then the rule list has the column "页面匹配"
    // (the elements a rule matched, summed over the pages; "—" for a rule not judged) with the
    // unused rules greyed, the button "只列未使用" filters them, the list 页面匹配 under the
    // declarations gives a rule's pages, and the 统计 tab the totals; every edit is followed.
    // "删除未使用的规则" removes, as one edit (undone with 撤销), every rule no page used, and
    // each selector of a list no page used, after a question.
    void 检查页面使用情况();
    void 删除未使用的规则();
    void 只列未使用的规则(bool on);
    bool 可检查页面() const;
    bool 可删除未使用的规则() const;
    CoverageController& 页面覆盖() const;
    // The column "页面匹配" of the rule list; -1 before the first check.
    int 页面匹配列() const;
    // How the pages dialog is run: exec() by default; a test answers it in place.
    void 设置页面对话框运行方式(std::function<bool(CoveragePagesDialog&)> run);
    // The document's name as a short caption: the file's name (a web page's, or the first of
    // several files with their number); with "*" after it while it is unsaved, for the frame's
    // list of windows. A minimised window shows it as its caption.
    QString 短标题() const;
    QString 菜单标题() const;
    // 工具 › "在页面中查看...": asks for a page (an address or a local HTML file) and shows it on
    // the tab "页面" with the document's sheets in place of the page's own copies.
    void 在页面中查看();

    // Button handlers.
    void 重新打开();      // Command1
    void 调整行间距();    // Command2
    void 规范化();        // Command3
    void 提取网址();      // Command4
    void 另存为();        // Command5
    void 查找原内容();    // Command6 with Text3 on RtbOld
    void 保存();          // Command7
    void 查找现内容();    // Command9 with Text2 on RtbNew

    // State visible to the frame and to tests.
    bool 已加载() const { return 已加载_; }
    bool 正在加载() const;
    const 规则表& 规则数组() const { return 规则数组_; }
    const 布局表& 布局() const { return 几何_.布局(); }
    int 标题栏高度() const { return 几何_.标题栏高度(); }
    QByteArray 源编码() const;
    QString 源换行() const;

    // The sheets' texts as the old-text pane holds them now (what the saves write), and the one
    // edit operation on them: [begin, end) of sheet k's current text replaced by text, in the
    // pane too. Sheets are numbered from 0 in pane order.
    qsizetype 样式表数() const;
    QString 样式表当前文本(qsizetype k);
    bool 替换样式表文本(qsizetype k, qsizetype begin, qsizetype end, const QString& text);
    // The window of 提取网址 (nullptr before the first click).
    UrlListWindow* 网址列表() const;

    // Controls (designer names).
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Combo1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    html::Browser* Web1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Check1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command6 = nullptr;
    QPlainTextEdit* RtbOld = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* 规则筛选框 = nullptr;  // above ListView1
    QWidget* 规则分隔条 = nullptr;    // between ListView1 and ListView2
    ReportList* ListView1 = nullptr;  // rows from RuleListModel (document/rule_list_model.h)
    QTreeWidget* ListView2 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    html::PreviewBrowser* WebBrowser1 = nullptr;
    QPushButton* Check2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command5 = nullptr;
    QPlainTextEdit* RtbNew = nullptr;
    StatisticsTab* 统计页 = nullptr;  // tab 3 "统计"
    // Tab 1, once pages were checked: "只列未使用" and "删除未使用的规则", and the pages of a rule.
    QPushButton* 覆盖筛选按钮 = nullptr;
    QPushButton* 删除未使用按钮 = nullptr;
    QTreeWidget* 页面匹配表 = nullptr;
    PageView* 页面页 = nullptr;       // tab 4 "页面": shown for a web page, or once a page is named

    // Twips ↔ pixels with the window's logical DPI (1440 twips per inch).
    int 缇转像素X(int twips) const;
    int 缇转像素Y(int twips) const;
    int 像素转缇X(int pixels) const;
    int 像素转缇Y(int pixels) const;

Q_SIGNALS:
    // 显示到LV has (re)filled the rule list: after every load, also the asynchronous web page.
    void ruleListFilled();
    // An editing action (modify, delete, merge, undo, redo) has changed the rule table; the rule
    // list and the views have been updated.
    void rulesEdited();
    // The views show a judgement of the pages checked (after a check, and after each edit).
    void coverageShown();

protected:
    // With unsaved edits, the window brought to the front: "文档“name”已修改，是否保存？" Yes
    // saves (保存 for a single file, 另存为 otherwise; a save that fails or is cancelled keeps
    // the window), No closes, Cancel keeps it. While a box of the window is open the window
    // stays (the box comes to the front).
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void 创建控件();
    void 连接控件();
    void 加载();
    void 显示规则数();
    // Layout.
    void 应用布局();
    void 页切换(int index);
    // Editing.
    void 显示编辑结果(qsizetype 选中);
    void 现内容已过期();
    // What follows the filling of the list: the count's label, the layout, the regenerated
    // text's readiness, ruleListFilled.
    void 填充之后();
    void 更新标题();
    文档名称 名称() const;
    QString 另存为起点() const;

    规则表 规则数组_ = 新规则表();
    WindowGeometry 几何_{*this};
    bool 已加载_ = false;
    QString 标题_;  // the caption without its "*"

    // Destroyed in reverse order, each before the controls it made (the tab control's children).
    std::unique_ptr<DocumentLoader> 载入器_;
    std::unique_ptr<HeaderView> 头部_;
    std::unique_ptr<OldTextTools> 原工具_;
    std::unique_ptr<OldTextPane> 原内容_;
    std::unique_ptr<RuleListView> 规则列表_;
    std::unique_ptr<DeclarationView> 声明视图_;
    std::unique_ptr<RegeneratedTextTools> 现工具_;
    std::unique_ptr<RegeneratedTextPane> 现内容_;
    std::unique_ptr<PaneFinder> 查找器_;
    std::unique_ptr<DocumentSaver> 保存器_;
    // Editing works on 规则数组_ and, through 替换样式表文本, on the old-text pane.
    std::unique_ptr<RuleEditing> 编辑_;
    // The check of pages reads 规则数组_; the rule list's column and look read its judgement.
    std::unique_ptr<CoverageView> 覆盖_;
    // Opening the document into the views above, and reopening its file.
    std::unique_ptr<DocumentOpening> 打开_;
    QPointer<UrlListWindow> 网址列表_;
    QPointer<QWidget> 监视的子窗口_;
    // Counts the tables a read has put in: the second half of putting one in is dropped when
    // another read began meanwhile.
    quint64 换上次_ = 0;
};

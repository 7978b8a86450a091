#pragma once
// The document window: one per opened source.
#include "rules/extraction.h"
#include "document/layout.h"
#include "editing/rule_editor.h"
#include "texttools/find_and_save.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class OldTextPane;
class QTimer;
class RuleEditDialog;
class RuleListModel;
class StatisticsTab;
class UrlListWindow;
class 后台分解;

namespace html {
class Browser;
class Document;
class PreviewBrowser;
}  // namespace html

namespace rich_text {
class 后台文档;
}

struct 预览声明;

// The frame's popup menu of the rule list; the frame hands it to every document window. The
// window that opened it last carries out the entry chosen.
struct 规则列表菜单 {
    QMenu* menu = nullptr;
    QAction* 修改 = nullptr;
    QAction* 合并相同 = nullptr;
    QAction* 删除 = nullptr;
    QAction* 撤销 = nullptr;
    QAction* 重做 = nullptr;
};

class FormSinFile : public QWidget {
    Q_OBJECT
public:
    explicit FormSinFile(QWidget* parent = nullptr);
    ~FormSinFile() override;  // waits for a preparation still running, then gives memory back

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
    // Shows rule number 规则号 (1-based in the rule list) on tab 1 as a click on its row does.
    void 转到规则(qsizetype 规则号);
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
    bool 正在加载() const { return 正在加载_; }
    const 规则表& 规则数组() const { return 规则数组_; }
    const 布局表& 布局() const { return 布局_; }
    int 标题栏高度() const { return 标题栏高度_; }
    QByteArray 源编码() const { return 源格式_.编码; }
    QString 源换行() const { return 源格式_.换行; }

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
    QTreeView* ListView1 = nullptr;  // rows from RuleListModel (document/rule_list_model.h)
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

protected:
    // With unsaved edits: "文档已修改，是否保存？" Yes saves (保存 for a single file, 另存为
    // otherwise; a save that fails or is cancelled keeps the window), No closes, Cancel keeps it.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void 创建控件();
    void 加载();
    void 打开网页(const QString& 路径);
    void 准备加载();
    void 填入提取结果(const 提取结果& 结果, const html::Document& doc, rich_text::后台文档* 预建 = nullptr);
    void 分解并显示(const html::Document& doc);  // the old-text pane's document is prepared first
    void 换上分解结果();
    std::unique_ptr<rich_text::后台文档> 预建旧文本(const html::Document& doc) const;
    QString 要保存的文本();
    bool 未修改();
    // A single file's saves write that file alone: true, or whether the user goes on when a
    // sheet it imports was changed too (those changes are not saved).
    bool 只写本文件();
    void 应用布局();
    void 显示当前页控件();
    void 页切换(int index);
    void 查找(QLineEdit* box, QPlainTextEdit* pane);
    void 继续查找(QLineEdit* box, QPlainTextEdit* pane, const QString& what, int from, quint64 request);
    void 显示查找结果(QPlainTextEdit* pane, const QString& what, int found, int length);
    bool 是最小化() const;
    void 设置规则表(规则表 table);
    int 选中行() const;  // the selected row of ListView1, -1 for none
    QFont 现内容字体() const;
    void 预备现内容();
    std::unique_ptr<rich_text::后台文档> 开始生成现内容();
    void 换上现内容(quint64 request);
    int 系统标题栏高度() const;
    QWidget* 控件对象(控件 c) const;
    void 记录源格式(const QString& 路径, const QByteArray& 编码, const QString& 文本);
    bool 写回原文件();       // 保存 after its question; false when nothing was written
    bool 另存到所选文件();   // 另存为; false when cancelled or failed
    void 显示规则数();
    // Editing.
    void 连接规则菜单();
    void 开始编辑(const QList<qsizetype>& 面板序号);
    void 完成编辑(const 规则编辑器::结果& r);
    qsizetype 选中规则() const;  // the tag of the selected row, -1 for none
    qsizetype 可编辑的选中规则();  // the same, -1 (and why, in a message) when it cannot be edited
    void 选中并显示(qsizetype index);
    void 现内容已过期();
    void 记下保存基线();
    void 更新标题();

    规则表 规则数组_ = 新规则表();
    // The table as the load made it, and the pane sheet of each of its sheets: reopening the
    // file puts the table back to it.
    规则表 载入规则表_ = 新规则表();
    QList<qsizetype> 面板序号_;
    RuleListModel* 规则列表_ = nullptr;  // the rows of ListView1, owned by it
    布局表 布局_ = 设计布局();
    bool 已加载_ = false;
    bool 正在加载_ = false;
    bool 正在填充_ = false;
    int 已升起页_ = -1;  // the tab whose controls were last raised
    int 标题栏高度_ = 0;
    // The single file's format and its bytes and text as read (or as last saved): with nothing
    // edited since, those very bytes are written again.
    源格式 源格式_;
    QByteArray 原字节_;
    QString 原文本_;
    bool 可写回_ = false;          // the file was read: 保存 may write it back
    bool 已说明改用UTF8_ = false;  // 另存为 has said once that it wrote UTF-8
    OldTextPane* 原内容_ = nullptr;
    QPointer<UrlListWindow> 网址列表_;
    QPointer<QWidget> 监视的子窗口_;
    std::unique_ptr<rich_text::后台文档> 预建现内容_;  // the next regeneration, prepared ahead
    std::unique_ptr<后台分解> 后台分解_;  // the rules being taken apart on a worker thread
    qint16 预建编号标志_ = 0;
    quint64 现内容请求_ = 0;  // counts the openings of tab 2
    // Editing: the editor works on 规则数组_ and, through 替换样式表文本, on the old-text pane.
    std::unique_ptr<规则编辑器> 编辑器_;
    std::function<bool(RuleEditDialog&)> 运行编辑对话框_;
    QString 标题_;                // the caption without its "*"
    QStringList 基线文本_;        // the sheets' texts as opened or last saved
    quint64 保存状态_ = 0;        // the editor's state then
    bool 原文另有改动_ = false;   // the pane changed since, other than by rule edits
    bool 原文不算改动_ = false;   // a rule edit, or the line spacing, is changing the pane
    QTimer* 现内容计时_ = nullptr;  // prepares the regenerated text once edits pause
    // Regenerations an edit made stale, still running on their worker threads.
    std::vector<std::unique_ptr<rich_text::后台文档>> 作废现内容_;
    quint64 查找请求_ = 0;    // counts the finds that go on in slices
};

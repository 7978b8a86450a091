#pragma once
// The frame window: holds the document windows and the template browser, runs the start-up,
// carries the menus and ends the program when it closes.
#include "document/form_sin_file.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class fModel;

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    QMdiArea* mdiArea() const { return mdiArea_; }

    // Fills the new document window fr for the opening mode 单多网 (1 one file, 2 several
    // files, 3 web page) from the source key 路径.
    void 提取文件名(const QString& 路径, FormSinFile* fr, int 单多网);
    // True when a document window with the source key 路径 (letter case ignored) is open; it is
    // then returned in fr0.
    bool 查找Form1是打开(const QString& 路径, FormSinFile*& fr0) const;

    // Opens the files and addresses of the command line as the open commands would.
    void 打开命令行文档(const QStringList& 参数);

    // The document windows and the template browser currently in the frame.
    QList<FormSinFile*> 文档窗口() const;
    fModel* 模板窗口() const;
    // The document window the 工具 entries act on (the current child window), or nullptr.
    FormSinFile* 当前文档窗口() const;

    // Menu handlers.
    void menu打开单个CSS文件_Click();
    void menu打开多个CSS文件_Click();
    void menu打开网址_Click();
    void menu退出_Click();
    void menu库存CSS样板_Click();
    void menu检查页面使用情况_Click();
    void menu删除未使用的规则_Click();
    void menu选项_Click();
    void menu层叠排列_Click();
    void menu水平平铺_Click();
    void menu垂直平铺_Click();
    void menu重排最小化图标_Click();
    void menu最小化所有子窗口_Click();
    void menu关闭所有子窗口_Click();
    void menu关于_Click();
    void menu定制软件_Click();

    // The rule list's popup menu, kept out of the menu bar and handed to every document window.
    规则列表菜单 menuLV1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MDIForm_Load();
    void 建立菜单();
    // The window of that source brought forward, or a new one created, filled and shown.
    void 打开文档(const QString& 路径, int 单多网);
    void 显示文档窗口(FormSinFile* fr);
    void 激活并最大化(FormSinFile* fr);
    QList<QMdiSubWindow*> 子窗口() const;
    // Closes the child windows in turn; false at the first that stays open (its unsaved edits).
    bool 关闭全部子窗口();
    // The window menu's list of the open windows, made anew each time the menu opens.
    void 更新窗口菜单();
    static QString 窗口菜单标题(QMdiSubWindow* sub);

    QMdiArea* mdiArea_ = nullptr;
    QPointer<QMdiSubWindow> 模板子窗口_;
    QMenu* 窗口菜单_ = nullptr;
    QActionGroup* 窗口列表_ = nullptr;
    QAction* 窗口分隔线_ = nullptr;
};


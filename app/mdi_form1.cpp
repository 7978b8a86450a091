#include "app/mdi_form1.h"

#include "about/contact_links.h"
#include "about/frm_about.h"
#include "app/child_window.h"
#include "app/command_line.h"
#include "app/f_option.h"
#include "app/module1.h"
#include "data/program_identity.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "platform/program_values.h"
#include "platform/settings.h"
#include "platform/trimmed.h"
#include "app/fmodel.h"
#include "store/module_database.h"
#include "store/startup_compaction.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>

namespace {

const QString kCssFilter = QStringLiteral("*.css|*.css|*.*|*.*");

QAction* addEntry(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

}  // namespace

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowIcon(程序图标());  // the child windows and dialogs show it too
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea_);
    // The menus come first: MDIForm_Load hides the popup that 建立菜单 creates.
    建立菜单();
    MDIForm_Load();
}

MDIForm1::~MDIForm1() = default;

void MDIForm1::建立菜单()
{
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("menu文件"));
    QAction* openOne = addEntry(file, QStringLiteral("menu打开单个CSS文件"), QStringLiteral("打开单个CSS文件..."));
    openOne->setShortcut(QKeySequence::Open);
    connect(openOne, &QAction::triggered, this, &MDIForm1::menu打开单个CSS文件_Click);
    connect(addEntry(file, QStringLiteral("menu打开多个CSS文件"), QStringLiteral("打开多个CSS文件...")),
            &QAction::triggered, this, &MDIForm1::menu打开多个CSS文件_Click);
    connect(addEntry(file, QStringLiteral("menu打开网址"), QStringLiteral("打开网址...")), &QAction::triggered,
            this, &MDIForm1::menu打开网址_Click);
    file->addSeparator();
    connect(addEntry(file, QStringLiteral("menu退出"), QStringLiteral("退出")), &QAction::triggered, this,
            &MDIForm1::menu退出_Click);

    QAction* templates = bar->addAction(QStringLiteral("库存CSS样板(&M)"));
    templates->setObjectName(QStringLiteral("menu库存CSS样板"));
    connect(templates, &QAction::triggered, this, &MDIForm1::menu库存CSS样板_Click);

    QMenu* tools = bar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("menu工具"));
    // The check of pages and the removal act on the current document window.
    QAction* check = addEntry(tools, QStringLiteral("menu检查页面使用情况"), QStringLiteral("检查页面使用情况..."));
    connect(check, &QAction::triggered, this, &MDIForm1::menu检查页面使用情况_Click);
    QAction* remove = addEntry(tools, QStringLiteral("menu删除未使用的规则"), QStringLiteral("删除未使用的规则"));
    connect(remove, &QAction::triggered, this, &MDIForm1::menu删除未使用的规则_Click);
    connect(tools, &QMenu::aboutToShow, this, [this, check, remove] {
        FormSinFile* form = 当前文档窗口();
        check->setEnabled(form != nullptr && form->可检查页面());
        remove->setEnabled(form != nullptr && form->可删除未使用的规则());
    });
    connect(addEntry(tools, QStringLiteral("menu在页面中查看"), QStringLiteral("在页面中查看...")), &QAction::triggered,
            this, [this] {
                QMdiSubWindow* sub = mdiArea_->activeSubWindow();
                auto* form = sub ? qobject_cast<FormSinFile*>(sub->widget()) : nullptr;
                if (form != nullptr)
                    form->在页面中查看();
                else
                    platform::showMessage(this, QStringLiteral("请先打开一个文档窗口。"), platform::MessageIcon::Information);
            });
    tools->addSeparator();
    connect(addEntry(tools, QStringLiteral("menu选项"), QStringLiteral("选项")), &QAction::triggered, this,
            &MDIForm1::menu选项_Click);

    QMenu* windows = bar->addMenu(QStringLiteral("窗口(&W)"));
    windows->setObjectName(QStringLiteral("menu窗口"));
    connect(addEntry(windows, QStringLiteral("menu层叠排列"), QStringLiteral("层叠排列")), &QAction::triggered,
            this, &MDIForm1::menu层叠排列_Click);
    connect(addEntry(windows, QStringLiteral("menu水平平铺"), QStringLiteral("水平平铺")), &QAction::triggered,
            this, &MDIForm1::menu水平平铺_Click);
    connect(addEntry(windows, QStringLiteral("menu垂直平铺"), QStringLiteral("垂直平铺")), &QAction::triggered,
            this, &MDIForm1::menu垂直平铺_Click);
    connect(addEntry(windows, QStringLiteral("menu重排最小化图标"), QStringLiteral("重排最小化图标")),
            &QAction::triggered, this, &MDIForm1::menu重排最小化图标_Click);
    windows->addSeparator();
    connect(addEntry(windows, QStringLiteral("menu最小化所有子窗口"), QStringLiteral("最小化所有子窗口")),
            &QAction::triggered, this, &MDIForm1::menu最小化所有子窗口_Click);
    connect(addEntry(windows, QStringLiteral("menu关闭所有子窗口"), QStringLiteral("关闭所有子窗口")),
            &QAction::triggered, this, &MDIForm1::menu关闭所有子窗口_Click);
    // Below them, the open windows, numbered, the active one checked; filled as the menu opens.
    窗口列表_ = new QActionGroup(this);
    窗口列表_->setExclusive(true);
    窗口菜单_ = windows;
    connect(windows, &QMenu::aboutToShow, this, &MDIForm1::更新窗口菜单);

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("menu帮助"));
    connect(addEntry(help, QStringLiteral("menu关于"), QStringLiteral("关于")), &QAction::triggered, this,
            &MDIForm1::menu关于_Click);
    connect(addEntry(help, QStringLiteral("menu定制软件"), QStringLiteral("定制软件")), &QAction::triggered,
            this, &MDIForm1::menu定制软件_Click);

    // The rule list's popup menu: owned by the frame, never in the menu bar; the document window
    // that opens it carries out the entry chosen.
    auto* popup = new QMenu(QStringLiteral("LV1"), this);
    popup->setObjectName(QStringLiteral("menuLV1"));
    menuLV1.menu = popup;
    menuLV1.修改 = addEntry(popup, QStringLiteral("menuLV1修改"), QStringLiteral("修改"));
    menuLV1.合并相同 = addEntry(popup, QStringLiteral("menuLV1合并相同"), QStringLiteral("合并相同"));
    menuLV1.删除 = addEntry(popup, QStringLiteral("menuLV1删除"), QStringLiteral("删除"));
    popup->addSeparator();
    menuLV1.撤销 = addEntry(popup, QStringLiteral("menuLV1撤销"), QStringLiteral("撤销"));
    menuLV1.重做 = addEntry(popup, QStringLiteral("menuLV1重做"), QStringLiteral("重做"));
    popup->addSeparator();
    menuLV1.在页面中突出显示 = addEntry(popup, QStringLiteral("menuLV1在页面中突出显示"), QStringLiteral("在页面中突出显示"));
    // The keys are the document window's own; the menu only shows them.
    for (auto [action, key] : {std::pair{menuLV1.撤销, QKeySequence(Qt::CTRL | Qt::Key_Z)},
                               std::pair{menuLV1.重做, QKeySequence(Qt::CTRL | Qt::Key_Y)}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

// Start-up, in this order.
void MDIForm1::MDIForm_Load()
{
    menuLV1.menu->hide();
    隐藏编号分隔符 = 读取不显示编号();
    setWindowTitle(platform::应用程序标题 + QStringLiteral(" V") + QString::number(platform::kVersionMajor)
                   + QLatin1Char('.') + QString::number(platform::kVersionMinor));
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    准备数据库文件(数据库路径);
    // The compaction runs behind the frame, only when it is worth it, and gives way to anything
    // the user does with the store. A failure is of no interest here, except that the store is
    // in use: said in the status line.
    new 启动时压缩(数据库路径, 数据库密码(), this, [this](bool, const 压缩说明& why) {
        if (why.正被使用)
            statusBar()->showMessage(QStringLiteral("模板库正被其他程序使用，这次启动没有压缩它。"), 15000);
    });
    写开始菜单项();
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    // A document window whose question about unsaved edits was answered "取消" stays open, and
    // so does the program with every window after it.
    if (!关闭全部子窗口() || !mdiArea_->subWindowList().isEmpty()) {
        // ignore() is what keeps the frame open. The second test catches a child still in the area
        // although every close() reported success.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MDIForm1::关闭全部子窗口()
{
    // The list is a copy, so windows that leave the area while closing do not disturb the walk.
    // With three windows and a refusal by the second, the first is gone and the third is never
    // asked.
    for (QMdiSubWindow* sub : 子窗口()) {
        if (!sub->close())
            return false;
    }
    return true;
}

QList<QMdiSubWindow*> MDIForm1::子窗口() const
{
    return mdiArea_->subWindowList();
}

QList<FormSinFile*> MDIForm1::文档窗口() const
{
    QList<FormSinFile*> found;
    for (QMdiSubWindow* sub : 子窗口()) {
        // qobject_cast gives null for an empty sub-window or another type. The object name must
        // match too, so a FormSinFile under a different name is not counted.
        auto* form = qobject_cast<FormSinFile*>(sub->widget());
        if (form && form->objectName() == QStringLiteral("FormSinFile"))
            found << form;
    }
    return found;
}

FormSinFile* MDIForm1::当前文档窗口() const
{
    QMdiSubWindow* sub = mdiArea_->currentSubWindow();
    auto* form = sub != nullptr ? qobject_cast<FormSinFile*>(sub->widget()) : nullptr;
    return form != nullptr && form->objectName() == QStringLiteral("FormSinFile") ? form : nullptr;
}

void MDIForm1::menu检查页面使用情况_Click()
{
    if (FormSinFile* form = 当前文档窗口())
        form->检查页面使用情况();
}

void MDIForm1::menu删除未使用的规则_Click()
{
    if (FormSinFile* form = 当前文档窗口())
        form->删除未使用的规则();
}

fModel* MDIForm1::模板窗口() const
{
    // The QPointer clears itself once the sub-window is destroyed, so the result is null again
    // without any bookkeeping on closing.
    return 模板子窗口_ ? qobject_cast<fModel*>(模板子窗口_->widget()) : nullptr;
}

void MDIForm1::提取文件名(const QString& 路径, FormSinFile* fr, int 单多网)
{
    if (!fr)
        return;
    // The key "|/x/a.css|/x/b.css" splits into an empty part, which is skipped, and the two paths.
    // A lone path without a bar gives a list of one. The single-name fields stay empty in this
    // mode.
    if (单多网 == 2) {
        fr->文件路径 = 路径;
        fr->处理单个文件 = 2;
        fr->多文件.clear();
        for (const QString& part : 路径.split(u'|', Qt::SkipEmptyParts))
            fr->多文件 << part;
        fr->纯文件名.clear();
        fr->文件类型.clear();
        fr->文件名.clear();
        return;
    }
    QString extension;
    // For "/x/a.css" the name is "a" and the extension "css", joined again to "a.css". In
    // "a.backup" the tail has six characters, above the limit of five, so the extension stays
    // empty and the full name is kept.
    const QString name = 取纯文件名(路径, extension);
    fr->文件路径 = 路径;
    fr->纯文件名 = name;
    fr->文件类型 = extension;
    fr->处理单个文件 = qint16(单多网);
    fr->文件名 = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}

bool MDIForm1::查找Form1是打开(const QString& 路径, FormSinFile*& fr0) const
{
    // File names are compared exactly: a.css and A.css are two files here. An address differs
    // only where it names another resource (its scheme and host ignore letter case).
    const auto key = [](const QString& 来源) {
        const QUrl url(来源);
        const QString scheme = url.scheme().toLower();
        return scheme == u"http" || scheme == u"https" ? url.toString() : 来源;
    };
    const QString wanted = key(路径);
    for (FormSinFile* form : 文档窗口()) {
        if (key(form->文件路径) == wanted) {
            fr0 = form;
            return true;
        }
    }
    return false;
}

void MDIForm1::激活并最大化(FormSinFile* fr)
{
    // The parent is the sub-window that took the form over with setWidget; a form without one is
    // left alone.
    auto* sub = qobject_cast<QMdiSubWindow*>(fr->parentWidget());
    if (!sub)
        return;
    mdiArea_->setActiveSubWindow(sub);
    if (!sub->isMaximized())
        sub->showMaximized();
    fr->setFocus();
}

void MDIForm1::打开文档(const QString& 路径, int 单多网)
{
    FormSinFile* window = nullptr;
    if (查找Form1是打开(路径, window)) {
        激活并最大化(window);
        return;
    }
    auto* fr = new FormSinFile;
    提取文件名(路径, fr, 单多网);
    显示文档窗口(fr);
}

void MDIForm1::显示文档窗口(FormSinFile* fr)
{
    fr->menuLV1 = menuLV1;
    auto* sub = new 设计尺寸子窗口(fr, {窗口设计宽, 窗口设计高});
    mdiArea_->addSubWindow(sub);  // the area owns it
    // A window that was only hidden would stay in subWindowList: 查找Form1是打开 would still find it
    // and closeEvent would refuse to end the program.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Called after addSubWindow, because sizeHint can clip to the area only when the window
    // belongs to one.
    sub->最大化显示();
}

void MDIForm1::打开命令行文档(const QStringList& 参数)
{
    // Going through 打开文档 means an address given twice opens one window and activates it the second
    // time.
    for (const 命令行文档& document : 命令行文档列表(参数))
        打开文档(document.路径, document.单多网);
}

void MDIForm1::menu打开单个CSS文件_Click()
{
    const QString path = platform::dialogs().openFile(this, kCssFilter);
    if (path.isEmpty())
        return;
    打开文档(path, 1);
}

void MDIForm1::menu打开多个CSS文件_Click()
{
    const QStringList files = platform::dialogs().openFiles(this, kCssFilter);
    QStringList paths;
    for (const QString& file : files) {
        if (!file.isEmpty())
            paths << file;
    }
    if (paths.isEmpty())
        return;
    // One file keeps its bare path as key, so a window opened by the single-file command is found
    // again. Two files give "|/x/a.css|/x/b.css". The mode is 2 in both cases.
    打开文档(paths.size() == 1 ? paths.constFirst() : 多文件键(paths), 2);
}

void MDIForm1::menu打开网址_Click()
{
    const std::optional<QString> answer =
        platform::dialogs().input(this, QStringLiteral("请输入网址:"), platform::应用程序标题, QString());
    const QString address = platform::去空格(answer.value_or(QString()));
    if (address.isEmpty())
        return;
    打开文档(address, 3);
}

void MDIForm1::menu退出_Click()
{
    // close() passes through closeEvent, so the children can still refuse.
    close();
}

void MDIForm1::menu库存CSS样板_Click()
{
    // At most one template browser exists; a second call only brings it to the front.
    if (模板子窗口_) {
        mdiArea_->setActiveSubWindow(模板子窗口_);
        模板子窗口_->raise();
        return;
    }
    auto* sub = new 设计尺寸子窗口(new fModel, {模板窗口设计宽, 模板窗口设计高});
    mdiArea_->addSubWindow(sub);  // the area owns it
    sub->setAttribute(Qt::WA_DeleteOnClose);
    模板子窗口_ = sub;
    sub->最大化显示();
}

void MDIForm1::menu选项_Click()
{
    fOption dialog(this);
    dialog.exec();
}

void MDIForm1::menu层叠排列_Click()
{
    mdiArea_->cascadeSubWindows();
}

namespace {

QList<QMdiSubWindow*> openWindows(const QMdiArea* area)
{
    QList<QMdiSubWindow*> found;
    // Creation order keeps the tiles in the same places whichever window was active last.
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            found << sub;
    }
    return found;
}

// The space the minimised windows' row along the bottom takes.
int iconRowHeight(const QMdiArea* area)
{
    // The first minimised window found stands for the height of one row; with none, the tiles get
    // the whole area.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (sub->isMinimized())
            return sub->height();
    }
    return 0;
}

}  // namespace

// One above the other, each at the full width.
void MDIForm1::menu水平平铺_Click()
{
    const QList<QMdiSubWindow*> windows = openWindows(mdiArea_);
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea_->viewport()->rect().adjusted(0, 0, 0, -iconRowHeight(mdiArea_));
    // With 672 pixels left and three windows each gets 224, at 0, 224 and 448. A remainder stays
    // free at the bottom, and the lower bound of 1 covers more windows than pixels.
    const int height = std::max(1, area.height() / int(windows.size()));
    for (int i = 0; i < windows.size(); ++i) {
        // A maximised window is restored first, so that it does not keep that state when it gets
        // its tile.
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(area.left(), area.top() + i * height, area.width(), height);
    }
}

// Side by side, each at the full height.
void MDIForm1::menu垂直平铺_Click()
{
    const QList<QMdiSubWindow*> windows = openWindows(mdiArea_);
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea_->viewport()->rect().adjusted(0, 0, 0, -iconRowHeight(mdiArea_));
    // 1000 pixels for three windows give 333 each, with one pixel left at the right.
    const int width = std::max(1, area.width() / int(windows.size()));
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(area.left() + i * width, area.top(), width, area.height());
    }
}

// The minimised windows line up along the bottom, left to right, in further rows upwards when
// one row is full.
void MDIForm1::menu重排最小化图标_Click()
{
    const QRect area = mdiArea_->viewport()->rect();
    int x = area.left();
    // QRect::bottom() is the last row inside the area, so one more gives the edge on which the
    // icons stand.
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // In an area 500 wide, icons of 200 by 30 go to x 0 and 200; the third would end at 600
        // and starts a new row 30 higher. The first test keeps an icon wider than the area from
        // leaving an empty row.
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        sub->move(x, y - size.height());
        x += size.width();
    }
}

// Only the frame's own child windows; one that fails does not stop the walk.
void MDIForm1::menu最小化所有子窗口_Click()
{
    // A maximised child hands its maximised state on to the next one activated; restored first,
    // every child stays minimised.
    const QList<QMdiSubWindow*> children = 子窗口();
    for (QMdiSubWindow* sub : children) {
        if (sub->isMaximized())
            sub->showNormal();
    }
    for (QMdiSubWindow* sub : children)
        sub->showMinimized();
}

void MDIForm1::menu关闭所有子窗口_Click()
{
    // The result is not needed: after a refusal the remaining windows simply stay open.
    关闭全部子窗口();
}

QString MDIForm1::窗口菜单标题(QMdiSubWindow* sub)
{
    if (auto* form = qobject_cast<FormSinFile*>(sub->widget()))
        return form->菜单标题();
    return sub->widget() != nullptr ? sub->widget()->windowTitle() : sub->windowTitle();
}

void MDIForm1::更新窗口菜单()
{
    for (QAction* old : 窗口列表_->actions()) {
        窗口列表_->removeAction(old);
        窗口菜单_->removeAction(old);
        old->deleteLater();
    }
    if (窗口分隔线_ != nullptr) {
        窗口菜单_->removeAction(窗口分隔线_);
        窗口分隔线_->deleteLater();
        窗口分隔线_ = nullptr;
    }
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    窗口分隔线_ = 窗口菜单_->addSeparator();
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        // The first nine are reached with their digit.
        QString name = 窗口菜单标题(sub);
        name.replace(u'&', QStringLiteral("&&"));
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(name) : QStringLiteral("%1 %2").arg(i + 1).arg(name);
        QAction* action = 窗口菜单_->addAction(text);
        action->setObjectName(QStringLiteral("menu窗口%1").arg(i + 1));
        action->setCheckable(true);
        action->setChecked(sub == active);
        窗口列表_->addAction(action);
        const QPointer<QMdiSubWindow> target(sub);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target.isNull())
                return;
            if (target->isMinimized())
                target->showNormal();
            mdiArea_->setActiveSubWindow(target);
        });
    }
}

void MDIForm1::menu关于_Click()
{
    frmAbout about(this);
    about.exec();
}

void MDIForm1::menu定制软件_Click()
{
    新窗口打开网址(contact::定制软件网址());
}

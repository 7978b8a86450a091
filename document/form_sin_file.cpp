#include "document/form_sin_file.h"

#include "document/coverage_controller.h"
#include "document/coverage_view.h"
#include "document/declaration_view.h"
#include "document/document_loader.h"
#include "document/document_names.h"
#include "document/document_opening.h"
#include "document/document_saver.h"
#include "document/header_view.h"
#include "document/old_text_pane.h"
#include "document/old_text_tools.h"
#include "document/page_view.h"
#include "document/pane_find.h"
#include "document/preview_browser.h"
#include "document/regenerated_text_pane.h"
#include "document/regenerated_text_tools.h"
#include "document/rule_editing.h"
#include "document/rule_list_view.h"
#include "document/statistics_tab.h"
#include "document/url_list_window.h"
#include "document/view_style.h"
#include "document/window_closing.h"
#include "document/window_geometry.h"
#include "document/window_keys.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "texttools/url_extraction.h"
#include "web/browser.h"
#include "widgets/rich_text.h"
#include "widgets/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

FormSinFile::FormSinFile(QWidget* parent) : QWidget(parent), 载入器_(std::make_unique<DocumentLoader>())
{
    setObjectName(QStringLiteral("FormSinFile"));
    setWindowTitle(QStringLiteral("编辑单个CSS文件"));
    创建控件();
    查找器_ = std::make_unique<PaneFinder>(this);
    const auto 替换 = [this](qsizetype k, qsizetype begin, qsizetype end, const QString& text) {
        return 替换样式表文本(k, begin, end, text);
    };
    保存器_ = std::make_unique<DocumentSaver>(DocumentSaver::原文接口{
        [this] { return 原内容_->全部文本(); }, 替换, [this] { return 编辑_->状态(); },
        [this](qsizetype k) { return Combo1->itemText(int(k)); }});
    // What a rule edit changes in the pane is told by the editor's state, not as typing.
    编辑_ = std::make_unique<RuleEditing>(
        规则数组_,
        规则编辑器::原文接口{[this](qsizetype k) { return 样式表当前文本(k); },
                              [this, 替换](qsizetype k, qsizetype begin, qsizetype end, const QString& text) {
                                  // The saver keeps the stretches of the text as read apart from
                                  // what edits wrote.
                                  保存器_->原文将替换(k, begin, end, text);
                                  const auto editing = 保存器_->不算改动();
                                  return 替换(k, begin, end, text);
                              }},
        *规则列表_, this);
    编辑_->设置原文检查([this](qsizetype i, bool 改写) { return 保存器_->原文检查(规则数组_, i, 改写); });
    打开_ = std::make_unique<DocumentOpening>(DocumentOpening::视图{*this, 规则数组_, *载入器_, *头部_, *原内容_,
                                                                   *规则列表_, *页面页, *保存器_, *编辑_});
    保存器_->设置重新打开([this] { 打开_->重新读入文件(文件路径, false); });
    连接控件();
    resize(缇转像素X(窗口设计宽), 缇转像素Y(窗口设计高));
    应用布局();
    头部_->适应标签();
    setWindowState(Qt::WindowMaximized);
}

FormSinFile::~FormSinFile()
{
    // What the window holds goes back to the system as it is freed, the worker threads' share
    // included.
    platform::beginReleasingMemory();
    // A walk still running is waited for and ended: what it recorded is committed.
    载入器_.reset();
    // The window's texts and documents are freed after this body; the memory they held goes back
    // to the system once they are gone.
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { platform::releaseFreeMemory(); });
    else
        platform::releaseFreeMemory();
}

// ---------------------------------------------------------------------------------------------
// Controls and geometry

void FormSinFile::创建控件()
{
    头部_ = std::make_unique<HeaderView>(this);
    Image1 = 头部_->横幅();
    Label1 = 头部_->地址标签();
    Text1 = 头部_->地址框();
    Label4 = 头部_->列表标签();
    Combo1 = 头部_->样式表列表();

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The pages stay empty: each tab's controls sit on the tab control itself, at positions
    // relative to its top left corner, and only the current tab's controls are shown.
    for (const QString& caption : {QStringLiteral("原内容"), QStringLiteral("分解规则"), QStringLiteral("现内容"),
                                   QStringLiteral("统计"), QStringLiteral("页面")})
        SSTab1->addTab(new QWidget(SSTab1), caption);
    SSTab1->setTabVisible(4, false);
    SSTab1->setCurrentIndex(0);

    Web1 = &载入器_->浏览器();

    // Tab 0 "原内容".
    原工具_ = std::make_unique<OldTextTools>(SSTab1);
    原工具_->登记(几何_);
    Command1 = 原工具_->重新打开按钮();
    Check1 = 原工具_->换行开关();
    Command2 = 原工具_->行间距按钮();
    Command3 = 原工具_->规范化按钮();
    Text3 = 原工具_->查找框();
    Command6 = 原工具_->查找按钮();
    RtbOld = 原工具_->面板();
    原内容_ = std::make_unique<OldTextPane>(RtbOld);

    // Tab 1 "分解规则".
    Command4 = 新按钮(SSTab1, QStringLiteral("提取网址"), QStringLiteral("Command4"));
    规则列表_ = std::make_unique<RuleListView>(SSTab1);
    规则列表_->显示(&规则数组_);
    Label2 = 规则列表_->规则数标签();
    规则筛选框 = 规则列表_->筛选框();
    规则分隔条 = 规则列表_->分隔条();
    ListView1 = 规则列表_->列表();
    声明视图_ = std::make_unique<DeclarationView>(SSTab1);
    Label3 = 声明视图_->选择符标签();
    ListView2 = 声明视图_->声明列表();
    Text4 = 声明视图_->规则文本框();
    WebBrowser1 = 声明视图_->预览();
    页面匹配表 = 声明视图_->页面匹配表();
    覆盖_ = std::make_unique<CoverageView>(
        SSTab1, this, 规则数组_, *规则列表_, *声明视图_,
        CoverageView::文档{[this] { return 打开_->表样式表名称(); },
                          [this] { return 处理单个文件 == 3 ? QStringList{文件路径} : QStringList(); },
                          [this] { return 处理单个文件 == 1 ? 源编码() : QByteArray(); }});
    覆盖筛选按钮 = 覆盖_->筛选按钮();
    删除未使用按钮 = 覆盖_->删除按钮();

    // Tab 2 "现内容".
    现工具_ = std::make_unique<RegeneratedTextTools>(SSTab1);
    现工具_->登记(几何_);
    Check2 = 现工具_->换行开关();
    Text2 = 现工具_->查找框();
    Command9 = 现工具_->查找按钮();
    Command7 = 现工具_->保存按钮();
    Command5 = 现工具_->另存为按钮();
    现内容_ = std::make_unique<RegeneratedTextPane>(SSTab1, 规则数组_);
    RtbNew = 现内容_->面板();
    现工具_->设置面板(RtbNew);

    // Tab 3 "统计": counted when it is shown, after every filling of the list and every edit.
    统计页 = new StatisticsTab(SSTab1);

    // Tab 4 "页面": the page loads when the tab is first shown.
    页面页 = new PageView(SSTab1);

    const std::pair<控件, QWidget*> placed[] = {
        {控件::Image1, Image1},     {控件::Label1, Label1},       {控件::Text1, Text1},
        {控件::Label4, Label4},     {控件::Combo1, Combo1},       {控件::SSTab1, SSTab1},
        {控件::Command4, Command4}, {控件::Label2, Label2},       {控件::Label3, Label3},
        {控件::规则筛选, 规则筛选框}, {控件::分隔条, 规则分隔条}, {控件::ListView1, ListView1},
        {控件::ListView2, ListView2}, {控件::Text4, Text4},     {控件::覆盖筛选, 覆盖筛选按钮},
        {控件::删除未使用, 删除未使用按钮}, {控件::页面匹配, 页面匹配表}, {控件::WebBrowser1, WebBrowser1},
        {控件::RtbNew, RtbNew},     {控件::统计页, 统计页},       {控件::页面页, 页面页}};
    for (const auto& [c, w] : placed)
        几何_.登记(c, w);  // the hidden loader Web1 has no view
}

void FormSinFile::连接控件()
{
    connect(统计页, &StatisticsTab::ruleChosen, this, &FormSinFile::转到规则);
    connect(统计页, &StatisticsTab::colorChosen, this, &FormSinFile::筛选颜色);
    connect(this, &FormSinFile::ruleListFilled, 统计页, [this] { 统计页->设置规则表(规则数组_); });
    connect(this, &FormSinFile::rulesEdited, 统计页, [this] { 统计页->设置规则表(规则数组_); });
    // The judgement follows the table.
    connect(this, &FormSinFile::ruleListFilled, &页面覆盖(), &CoverageController::规则表已改);
    connect(this, &FormSinFile::rulesEdited, &页面覆盖(), &CoverageController::规则表已改);
    connect(覆盖_.get(), &CoverageView::controlsShown, this, [this] {
        显示覆盖控件(几何_.布局(), true);
        应用布局();
    });
    connect(覆盖_.get(), &CoverageView::figuresReady, 统计页, &StatisticsTab::设置覆盖);
    connect(覆盖_.get(), &CoverageView::removalConfirmed, 编辑_.get(), &RuleEditing::删除多处);
    connect(覆盖_.get(), &CoverageView::shown, this, &FormSinFile::coverageShown);

    页面页->设置文档({&规则数组_, [this](qsizetype k) {
                          const QList<qsizetype>& 面板序号 = 打开_->面板序号();
                          return k >= 0 && k < 面板序号.size() ? 样式表当前文本(面板序号[k]) : QString();
                      },
                      [this] { return Web1->profile(); }});
    connect(this, &FormSinFile::ruleListFilled, 页面页, &PageView::规则已改);
    connect(this, &FormSinFile::rulesEdited, 页面页, &PageView::规则已改);
    connect(页面页, &PageView::ruleChosen, this, &FormSinFile::转到规则);
    connect(页面页, &PageView::showRequested, this, [this] { SSTab1->setCurrentIndex(4); });
    页面页->加入快捷键(this);

    connect(原工具_.get(), &OldTextTools::reopenRequested, this, &FormSinFile::重新打开);
    connect(原工具_.get(), &OldTextTools::lineSpacingRequested, this, &FormSinFile::调整行间距);
    connect(原工具_.get(), &OldTextTools::normaliseRequested, this, &FormSinFile::规范化);
    connect(原工具_.get(), &OldTextTools::findRequested, this, &FormSinFile::查找原内容);
    connect(Command4, &QPushButton::clicked, this, &FormSinFile::提取网址);
    connect(规则列表_.get(), &RuleListView::ruleActivated, this, &FormSinFile::显示选中规则);
    connect(规则列表_.get(), &RuleListView::pressed, this, &FormSinFile::规则列表按下);
    connect(规则列表_.get(), &RuleListView::countShown, this, [this] {
        几何_.标签适应文字(控件::Label2, *Label2, true);
        应用布局();
    });
    connect(规则列表_.get(), &RuleListView::splitterMoved, this, [this](int width) {
        几何_.移动分隔条(width);
        应用布局();
    });
    connect(现工具_.get(), &RegeneratedTextTools::findRequested, this, &FormSinFile::查找现内容);
    connect(现工具_.get(), &RegeneratedTextTools::saveRequested, this, &FormSinFile::保存);
    connect(现工具_.get(), &RegeneratedTextTools::saveAsRequested, this, &FormSinFile::另存为);
    connect(SSTab1, &QTabWidget::currentChanged, this, &FormSinFile::页切换);

    编辑_->加入快捷键();
    // A document without a file of its own is saved as a new file, as editors do.
    加入窗口快捷键(*this, {SSTab1, Text3, Text2, [this] { 处理单个文件 == 1 ? 保存() : 另存为(); },
                           [this] { 查找原内容(); }, [this] { 查找现内容(); }});
    connect(编辑_.get(), &RuleEditing::edited, this, &FormSinFile::显示编辑结果);

    // Anything else that changes the pane is an unsaved change from here on (whether the text
    // really differs is found out when the window closes).
    connect(RtbOld, &QPlainTextEdit::textChanged, 保存器_.get(), &DocumentSaver::原文已改动);
    connect(保存器_.get(), &DocumentSaver::stateChanged, this, &FormSinFile::更新标题);

    // The preview's web engine starts while the file is read, not at the first click on a rule:
    // it takes some 50 ms, and a big file makes a big process, which the engine forks.
    connect(载入器_.get(), &DocumentLoader::readingStarted, WebBrowser1, &html::PreviewBrowser::预备);
    connect(保存器_.get(), &DocumentSaver::saved, 编辑_.get(), &RuleEditing::记录已保存的编辑);
    connect(打开_.get(), &DocumentOpening::noteShown, this, [this] {
        几何_.标签适应文字(控件::Label2, *Label2, true);
        应用布局();
    });
    connect(打开_.get(), &DocumentOpening::rulesArrived, this, [this] {
        // The list first: setting up its rows is the longest step for millions of rules. The
        // rest when the event loop comes back, so that the window never holds for both at once.
        规则列表_->填充(&规则数组_);
        QTimer::singleShot(0, this, [this, run = ++换上次_] {
            if (run != 换上次_)
                return;  // another read has begun
            填充之后();
            if (SSTab1->currentIndex() == 2)
                数组2文本();
        });
    });
    connect(打开_.get(), &DocumentOpening::loadBegun, this, [this] { ++换上次_; });
    connect(打开_.get(), &DocumentOpening::rulesReset, this, &FormSinFile::显示到LV);
    connect(载入器_.get(), &DocumentLoader::loadEnded, this, &FormSinFile::显示到LV);
}

int FormSinFile::缇转像素X(int twips) const { return twips::缇转像素X(*this, twips); }
int FormSinFile::缇转像素Y(int twips) const { return twips::缇转像素Y(*this, twips); }
int FormSinFile::像素转缇X(int pixels) const { return twips::像素转缇X(*this, pixels); }
int FormSinFile::像素转缇Y(int pixels) const { return twips::像素转缇Y(*this, pixels); }

void FormSinFile::应用布局()
{
    几何_.应用(SSTab1->currentIndex());
    头部_->更新横幅(devicePixelRatioF());
}

void FormSinFile::窗口布局()
{
    if (SSTab1 != nullptr && 几何_.窗口布局(SSTab1->currentIndex()))
        应用布局();
}

void FormSinFile::调整窗口()
{
    ::调整窗口(几何_.布局(), SSTab1->currentIndex());
    应用布局();
}

void FormSinFile::页切换(int index)
{
    几何_.显示当前页(index);
    调整窗口();
    if (index == 2)
        数组2文本();
    if (index == 4)
        页面页->显示页面();
}

void FormSinFile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    窗口布局();
}

void FormSinFile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && SSTab1 != nullptr) {
        if (!几何_.是最小化())
            窗口布局();
        更新标题();
    }
}

void FormSinFile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub != 监视的子窗口_) {
        sub->installEventFilter(this);
        监视的子窗口_ = sub;
    }
    if (!已加载_) {
        已加载_ = true;
        加载();
    }
}

bool FormSinFile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == 监视的子窗口_ && event->type() == QEvent::WindowStateChange) {
        if (!几何_.是最小化())
            窗口布局();
        更新标题();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Loading

void FormSinFile::加载()
{
    // The first layout ran before the caption height was known; lay out again with it.
    几何_.量标题栏高度();
    窗口布局();

    载入器_->准备();
    WebBrowser1->setSilent(true);
    WebBrowser1->navigate(QStringLiteral("about:blank"));
    保存器_->设置方式(处理单个文件);

    if (const 文档名称 names = 名称(); names.有方式()) {
        setWindowTitle(names.窗口标题());
        Text1->setText(names.地址());
    }
    switch (处理单个文件) {
    case 1:
        打开单个CSS文件(文件路径);
        break;
    case 2:
        Command1->setEnabled(false);
        Command7->setEnabled(false);
        打开多个CSS文件();
        break;
    case 3:
        Command1->setEnabled(false);
        Command7->setEnabled(false);
        页面页->设置网页(文件路径);
        SSTab1->setTabVisible(4, true);
        打开_->打开网页(文件路径);
        break;
    default:
        break;
    }
    if (标题_.isEmpty()) {
        标题_ = windowTitle();
        编辑_->连接菜单(menuLV1);
        编辑_->连接菜单项(menuLV1, menuLV1.在页面中突出显示, [this] {
            const qsizetype element = 规则列表_->选中规则();
            if (element <= 0 || !页面页->有页面())
                return;
            SSTab1->setCurrentIndex(4);
            页面页->突出显示规则(element);
        });
    }
    更新标题();
}

void FormSinFile::打开单个CSS文件(const QString& 路径) { 打开_->打开单个CSS文件(路径); }
void FormSinFile::打开多个CSS文件() { 打开_->打开多个CSS文件(多文件); }
bool FormSinFile::正在加载() const { return 载入器_->正在加载(); }

// ---------------------------------------------------------------------------------------------
// Rule list, declaration view, preview, regenerated text

void FormSinFile::显示到LV()
{
    规则列表_->填充(&规则数组_);
    填充之后();
}

void FormSinFile::填充之后()
{
    几何_.标签适应文字(控件::Label2, *Label2, true);
    应用布局();
    现内容_->预备();
    emit ruleListFilled();
}

void FormSinFile::显示规则数()
{
    规则列表_->显示规则数();
    几何_.标签适应文字(控件::Label2, *Label2, true);
}

void FormSinFile::显示选中规则()
{
    声明视图_->清空();
    if (const qsizetype index = 规则列表_->选中规则(); index >= 0) {
        const 规则内容 rule = 规则数组_.内容(index);
        const QString text = 声明视图_->显示(rule);
        // temp.css is written through the new-text pane, which is rebuilt whenever its tab
        // is opened; without the file there is nothing to preview.
        现内容_->放入文本(text);
        声明视图_->预览规则(this, rule, text);
    }
    覆盖_->显示页面匹配();
    几何_.标签适应文字(控件::Label3, *Label3, false);
    应用布局();
    声明视图_->适应列宽();
}

void FormSinFile::转到规则(qsizetype 规则号)
{
    if (规则号 < 1 || 规则号 > 规则列表_->规则数())
        return;
    SSTab1->setCurrentIndex(1);
    规则列表_->转到(规则号);
    显示选中规则();
}

void FormSinFile::筛选颜色(const QString& 颜色)
{
    SSTab1->setCurrentIndex(1);
    规则列表_->按颜色筛选(颜色);
    ListView1->setFocus();  // the palette clicked is hidden now
}

void FormSinFile::显示效果预览(html::PreviewBrowser& web, const QString& Css路径, const QString& 规则名,
                               const QList<预览声明>& 声明)
{
    DeclarationView::显示效果预览(web, Css路径, 规则名, 声明);
}

void FormSinFile::数组2文本() { 现内容_->数组2文本(载入器_->正在分解()); }
bool FormSinFile::判断LV1有相同项(const QString& text) const { return 规则列表_->有相同项(text); }

void FormSinFile::规则列表按下(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton)
        return;
    if (menuLV1.在页面中突出显示 != nullptr)
        menuLV1.在页面中突出显示->setEnabled(页面页->有页面() && 规则列表_->选中规则() > 0);
    编辑_->弹出菜单(menuLV1, globalPos);
}

// ---------------------------------------------------------------------------------------------
// Text tools, find and save

void FormSinFile::重新打开() { 打开_->重新读入文件(文件路径, true); }

void FormSinFile::调整行间距()
{
    // Only the look of the pane changes, not its text.
    const auto spacing = 保存器_->不算改动();
    原工具_->调整行间距();
}

void FormSinFile::规范化()
{
    // Bytes no character stands for are kept only where the text around them stays as read.
    if (const QString why = 保存器_->规范化检查(); !why.isEmpty()) {
        platform::showMessage(this, why, platform::MessageIcon::Warning);
        return;
    }
    // Each sheet's text is normalised; the headings stay on lines of their own, so that they
    // are never saved into a file.
    原内容_->规范化();
    保存器_->原文已改动();
}

void FormSinFile::提取网址()
{
    // The list gets a window of its own: the new-text pane is regenerated whenever its tab is
    // opened and would never show it.
    const QStringList references = 提取网址列表(rich_text::面板文本(RtbOld));
    if (网址列表_.isNull()) {
        网址列表_ = new UrlListWindow(this);
        网址列表_->setWindowFlag(Qt::Tool);
    }
    网址列表_->显示网址(references, 文件名.isEmpty() ? Text1->text() : 文件名);
}

UrlListWindow* FormSinFile::网址列表() const { return 网址列表_; }

void FormSinFile::在页面中查看()
{
    if (!页面页->询问并查看(this, 处理单个文件 == 3 ? 文件路径 : QString()))
        return;
    SSTab1->setTabVisible(4, true);
    SSTab1->setCurrentIndex(4);
}

void FormSinFile::查找原内容() { 查找器_->查找(Text3, RtbOld); }
void FormSinFile::查找现内容() { 查找器_->查找(Text2, RtbNew); }
void FormSinFile::保存() { 保存器_->保存(this, Text1->text()); }
void FormSinFile::另存为() { 保存器_->另存到所选文件(this, 另存为起点()); }

文档名称 FormSinFile::名称() const
{
    return {处理单个文件, 文件路径, 文件名, 多文件};
}

QString FormSinFile::另存为起点() const { return 名称().另存为起点(); }
QString FormSinFile::短标题() const { return 名称().短标题(); }
QString FormSinFile::菜单标题() const { return 保存器_->标记已修改() ? 短标题() + u'*' : 短标题(); }
QByteArray FormSinFile::源编码() const { return 保存器_->格式().编码; }
QString FormSinFile::源换行() const { return 保存器_->格式().换行; }
qsizetype FormSinFile::样式表数() const { return 原内容_->表数(); }
QString FormSinFile::样式表当前文本(qsizetype k) { return 原内容_->当前文本(k); }

bool FormSinFile::替换样式表文本(qsizetype k, qsizetype begin, qsizetype end, const QString& text)
{
    return 原内容_->替换(k, begin, end, text);
}

// ---------------------------------------------------------------------------------------------
// Editing the rules, and the unsaved state

void FormSinFile::设置编辑对话框运行方式(std::function<bool(RuleEditDialog&)> run) { 编辑_->设置对话框运行方式(std::move(run)); }
bool FormSinFile::可撤销() const { return 编辑_->可撤销(); }
bool FormSinFile::可重做() const { return 编辑_->可重做(); }
void FormSinFile::修改选中规则() { 编辑_->修改选中规则(); }
void FormSinFile::删除选中规则() { 编辑_->删除选中规则(); }
void FormSinFile::合并选中规则() { 编辑_->合并选中规则(); }
void FormSinFile::撤销编辑() { 编辑_->撤销(); }
void FormSinFile::重做编辑() { 编辑_->重做(); }

void FormSinFile::显示编辑结果(qsizetype 选中)
{
    // The pane's own undo never takes back a rule edit behind the rule table's back.
    RtbOld->document()->clearUndoRedoStacks();
    显示规则数();
    规则列表_->选中(选中);
    显示选中规则();  // lays the window out again
    现内容已过期();
    更新标题();
    emit rulesEdited();
}

void FormSinFile::现内容已过期()
{
    现内容_->作废();
    if (SSTab1->currentIndex() == 2)
        数组2文本();
    else
        现内容_->稍后预备();
}

bool FormSinFile::有未保存修改() { return 保存器_->有未保存修改(); }

void FormSinFile::更新标题()
{
    if (标题_.isEmpty())
        return;
    // A minimised window has room for little more than its file's name.
    const QString base = 几何_.是最小化() ? 短标题() : 标题_;
    const QString caption = 保存器_->标记已修改() ? base + u'*' : base;
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void FormSinFile::closeEvent(QCloseEvent* event)
{
    event->setAccepted(可以关闭(*this, {短标题(), [this] { return 有未保存修改(); }, [this] {
                                       return 保存器_->关闭前保存(this, Text1->text(), 另存为起点());
                                   }}));
}

// ---------------------------------------------------------------------------------------------
// The pages that use the rules

void FormSinFile::设置页面对话框运行方式(std::function<bool(CoveragePagesDialog&)> run) { 覆盖_->设置对话框运行方式(std::move(run)); }
CoverageController& FormSinFile::页面覆盖() const { return 覆盖_->控制器(); }
int FormSinFile::页面匹配列() const { return 覆盖_->匹配列(); }
bool FormSinFile::可检查页面() const { return 已加载_ && !正在加载() && 覆盖_->可检查(); }
bool FormSinFile::可删除未使用的规则() const { return 覆盖_->可删除未使用的规则(); }

void FormSinFile::检查页面使用情况()
{
    if (可检查页面())
        覆盖_->检查页面使用情况();
}

void FormSinFile::只列未使用的规则(bool on) { 覆盖_->只列未使用的规则(on); }
void FormSinFile::删除未使用的规则() { 覆盖_->删除未使用的规则(); }

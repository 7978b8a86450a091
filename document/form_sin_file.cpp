#include "document/form_sin_file.h"
#include "document/pane_find.h"

#include "about/contact_links.h"
#include "document/background_extraction.h"
#include "document/banner.h"
#include "web/loading.h"
#include "document/old_text_pane.h"
#include "document/page_progress.h"
#include "preview/preview.h"
#include "rules/regenerated_text.h"
#include "editing/rule_check.h"
#include "document/rule_edit_dialog.h"
#include "document/rule_list_model.h"
#include "document/statistics_tab.h"
#include "document/url_list_window.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "document/preview_browser.h"
#include "web/browser.h"
#include "widgets/list_view.h"
#include "platform/program_values.h"
#include "widgets/rich_text.h"
#include "store/module_database.h"
#include "texttools/find_and_save.h"
#include "widgets/rich_text_settings.h"
#include "texttools/url_extraction.h"
#include "widgets/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVariant>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Extra line spacing of "调整行间距", in twips.
constexpr int kExtraLineSpacing = 50;
// The property of the rule list's menu naming the document window that opened it.
constexpr char k菜单所属窗口[] = "menuOwnerWindow";

QFont 宋体(double points, bool bold = false)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A report list: no decoration, one row selected at a time, nothing editable, 宋体 10.5 pt.
void 设置列表外观(QTreeView* list, const QString& name)
{
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->setFont(宋体(10.5));
}

QTreeWidget* 新列表(QWidget* parent, const QStringList& headers, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    设置列表外观(list, name);
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    return list;
}

QPushButton* 新按钮(QWidget* parent, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A fixed-size header label whose text is wider than its box (the window's fonts vary by
// machine) gets a smaller font instead of losing the end of its text.
void 缩小字号以容纳(QLabel* label)
{
    QFont font = label->font();
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

}  // namespace

FormSinFile::FormSinFile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSinFile"));
    setWindowTitle(QStringLiteral("编辑单个CSS文件"));
    创建控件();
    编辑器_ = std::make_unique<规则编辑器>(
        规则数组_,
        规则编辑器::原文接口{[this](qsizetype k) { return 样式表当前文本(k); },
                              [this](qsizetype k, qsizetype begin, qsizetype end, const QString& text) {
                                  const QScopedValueRollback editing(原文不算改动_, true);
                                  return 替换样式表文本(k, begin, end, text);
                              }},
        规则编辑器::列表接口{[this](qsizetype i, const std::function<void()>& change) {
                                  规则列表_->删除行(int(i - 1), change);
                              },
                              [this](qsizetype i, const std::function<void()>& change) {
                                  规则列表_->插入行(int(i - 1), change);
                              },
                              [this](qsizetype i) { 规则列表_->行已改(int(i - 1)); }});
    运行编辑对话框_ = [](RuleEditDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    resize(缇转像素X(窗口设计宽), 缇转像素Y(窗口设计高));
    应用布局();
    for (QLabel* label : {Label1, Label4})
        缩小字号以容纳(label);
    setWindowState(Qt::WindowMaximized);
}

FormSinFile::~FormSinFile()
{
    // A walk still running is waited for and ended: what it recorded is committed.
    后台分解_.reset();
    // The window's texts and documents are freed after this body; the memory they held goes back
    // to the system once they are gone.
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { platform::releaseFreeMemory(); });
}

// ---------------------------------------------------------------------------------------------
// Controls and geometry

void FormSinFile::创建控件()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("作者网站"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("文件或网址:"), this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Label4 = new QLabel(QStringLiteral("多个文件或网页CSS:"), this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The pages stay empty: each tab's controls sit on the tab control itself, at positions
    // relative to its top left corner, and only the current tab's controls are shown.
    SSTab1->addTab(new QWidget(SSTab1), QStringLiteral("原内容"));
    SSTab1->addTab(new QWidget(SSTab1), QStringLiteral("分解规则"));
    SSTab1->addTab(new QWidget(SSTab1), QStringLiteral("现内容"));
    SSTab1->addTab(new QWidget(SSTab1), QStringLiteral("统计"));
    SSTab1->setCurrentIndex(0);

    Web1 = new html::Browser(this);

    // Tab 0 "原内容".
    Command1 = 新按钮(SSTab1, QStringLiteral("重新打开"), QStringLiteral("Command1"));
    Check1 = 新按钮(SSTab1, QStringLiteral("自动换行"), QStringLiteral("Check1"));
    Check1->setCheckable(true);
    Check1->setChecked(true);
    Command2 = 新按钮(SSTab1, QStringLiteral("调整行间距"), QStringLiteral("Command2"));
    Command3 = 新按钮(SSTab1, QStringLiteral("规范化"), QStringLiteral("Command3"));
    Text3 = new QLineEdit(SSTab1);
    Text3->setObjectName(QStringLiteral("Text3"));
    Command6 = 新按钮(SSTab1, QStringLiteral("查找"), QStringLiteral("Command6"));
    RtbOld = new QPlainTextEdit(SSTab1);
    RtbOld->setObjectName(QStringLiteral("RtbOld"));
    RtbOld->setFont(宋体(10.5));
    rich_text::换上文档(RtbOld, rich_text::新文档(RtbOld->font()), 0, QTextCharFormat());
    原内容_ = new OldTextPane(RtbOld, this);

    // Tab 1 "分解规则".
    Command4 = 新按钮(SSTab1, QStringLiteral("提取网址"), QStringLiteral("Command4"));
    Label2 = new QLabel(QStringLiteral("规则数：0"), SSTab1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3 = new QLabel(QStringLiteral("0"), SSTab1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(宋体(10.5, true));
    Label3->setTextFormat(Qt::PlainText);
    ListView1 = new QTreeView(SSTab1);
    设置列表外观(ListView1, QStringLiteral("ListView1"));
    规则列表_ = new RuleListModel(ListView1);
    规则列表_->显示(&规则数组_);
    ListView1->setModel(规则列表_);
    // Fitting the column to its widest cell measures the rows around the visible ones, at most
    // this many: a list of 500 000 rules does not stall.
    ListView1->header()->setResizeContentsPrecision(1000);
    ListView2 = 新列表(SSTab1, {QStringLiteral("属性"), QStringLiteral("值")},
                       QStringLiteral("ListView2"));
    ListView1->setColumnWidth(0, 缇转像素X(4000));
    for (int c = 0; c < ListView2->columnCount(); ++c)
        ListView2->setColumnWidth(c, 缇转像素X(4000));
    ListView1->viewport()->installEventFilter(this);
    Text4 = new QPlainTextEdit(SSTab1);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text4->setFont(宋体(10.5));
    WebBrowser1 = new html::PreviewBrowser(SSTab1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));

    // Tab 2 "现内容".
    Check2 = 新按钮(SSTab1, QStringLiteral("自动换行"), QStringLiteral("Check2"));
    Check2->setCheckable(true);
    Check2->setChecked(true);
    Text2 = new QLineEdit(SSTab1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command9 = 新按钮(SSTab1, QStringLiteral("查找"), QStringLiteral("Command9"));
    Command7 = 新按钮(SSTab1, QStringLiteral("保存"), QStringLiteral("Command7"));
    Command5 = 新按钮(SSTab1, QStringLiteral("另存为"), QStringLiteral("Command5"));
    RtbNew = new QPlainTextEdit(SSTab1);
    RtbNew->setObjectName(QStringLiteral("RtbNew"));
    RtbNew->setFont(宋体(10.5));
    rich_text::换上文档(RtbNew, rich_text::新文档(RtbNew->font()), 0, QTextCharFormat());

    // Tab 3 "统计": counted when it is shown, after every filling of the list and every edit.
    统计页 = new StatisticsTab(SSTab1);
    connect(统计页, &StatisticsTab::ruleChosen, this, &FormSinFile::转到规则);
    connect(this, &FormSinFile::ruleListFilled, 统计页, [this] { 统计页->设置规则表(规则数组_); });
    connect(this, &FormSinFile::rulesEdited, 统计页, [this] { 统计页->设置规则表(规则数组_); });

    connect(Command1, &QPushButton::clicked, this, &FormSinFile::重新打开);
    connect(Check1, &QPushButton::clicked, this,
            [this](bool on) { 设置自动换行(RtbOld, on ? 1 : 0); });
    connect(Command2, &QPushButton::clicked, this, &FormSinFile::调整行间距);
    connect(Command3, &QPushButton::clicked, this, &FormSinFile::规范化);
    connect(Command6, &QPushButton::clicked, this, &FormSinFile::查找原内容);
    connect(Command4, &QPushButton::clicked, this, &FormSinFile::提取网址);
    connect(ListView1, &QTreeView::clicked, this, [this] { 显示选中规则(); });
    // Moving the selection with the keyboard shows the rule as a click does; a mouse press
    // also moves it, and its click follows on release.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !正在填充_ && QApplication::mouseButtons() == Qt::NoButton)
                    显示选中规则();
            });
    connect(Check2, &QPushButton::clicked, this,
            [this](bool on) { 设置自动换行(RtbNew, on ? 1 : 0); });
    connect(Command9, &QPushButton::clicked, this, &FormSinFile::查找现内容);
    connect(Command7, &QPushButton::clicked, this, &FormSinFile::保存);
    connect(Command5, &QPushButton::clicked, this, &FormSinFile::另存为);
    connect(SSTab1, &QTabWidget::currentChanged, this, &FormSinFile::页切换);

    // Undo and redo of rule edits. In a text pane or box the keys undo its own typing.
    auto* undo = new QAction(QStringLiteral("撤销"), this);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto* redo = new QAction(QStringLiteral("重做"), this);
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* a : {undo, redo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(undo, &QAction::triggered, this, &FormSinFile::撤销编辑);
    connect(redo, &QAction::triggered, this, &FormSinFile::重做编辑);
    // Anything else that changes the pane is an unsaved change from here on (whether the text
    // really differs is found out when the window closes).
    connect(RtbOld, &QPlainTextEdit::textChanged, this, [this] {
        if (原文不算改动_ || 原文另有改动_)
            return;
        原文另有改动_ = true;
        更新标题();
    });
    现内容计时_ = new QTimer(this);
    现内容计时_->setSingleShot(true);
    现内容计时_->setInterval(1000);
    connect(现内容计时_, &QTimer::timeout, this, &FormSinFile::预备现内容);
}

int FormSinFile::缇转像素X(int twips) const
{
    return twips::缇转像素X(*this, twips);
}
int FormSinFile::缇转像素Y(int twips) const
{
    return twips::缇转像素Y(*this, twips);
}
int FormSinFile::像素转缇X(int pixels) const
{
    return twips::像素转缇X(*this, pixels);
}
int FormSinFile::像素转缇Y(int pixels) const
{
    return twips::像素转缇Y(*this, pixels);
}

QWidget* FormSinFile::控件对象(控件 c) const
{
    switch (c) {
    case 控件::Image1: return Image1;
    case 控件::Label1: return Label1;
    case 控件::Text1: return Text1;
    case 控件::Label4: return Label4;
    case 控件::Combo1: return Combo1;
    case 控件::SSTab1: return SSTab1;
    case 控件::Web1: return nullptr;  // the hidden loader has no view
    case 控件::Command1: return Command1;
    case 控件::Check1: return Check1;
    case 控件::Command2: return Command2;
    case 控件::Command3: return Command3;
    case 控件::Text3: return Text3;
    case 控件::Command6: return Command6;
    case 控件::RtbOld: return RtbOld;
    case 控件::Command4: return Command4;
    case 控件::Label2: return Label2;
    case 控件::Label3: return Label3;
    case 控件::ListView1: return ListView1;
    case 控件::ListView2: return ListView2;
    case 控件::Text4: return Text4;
    case 控件::WebBrowser1: return WebBrowser1;
    case 控件::Check2: return Check2;
    case 控件::Text2: return Text2;
    case 控件::Command9: return Command9;
    case 控件::Command7: return Command7;
    case 控件::Command5: return Command5;
    case 控件::RtbNew: return RtbNew;
    case 控件::统计页: return 统计页;
    case 控件::数量: break;
    }
    return nullptr;
}

void FormSinFile::应用布局()
{
    for (std::size_t i = 0; i < 控件数; ++i) {
        const auto c = static_cast<控件>(i);
        QWidget* w = 控件对象(c);
        if (w == nullptr)
            continue;
        const 缇矩形 r = 布局_[c];
        const QRect px(缇转像素X(r.left), 缇转像素Y(r.top), 缇转像素X(r.width), 缇转像素Y(r.height));
        if (w->geometry() != px)
            w->setGeometry(px);
    }
    if (Image1->pixmap().size() != Image1->size())
        Image1->setPixmap(绘制横幅(Image1->size(), devicePixelRatioF()));
    显示当前页控件();
}

void FormSinFile::显示当前页控件()
{
    const int current = SSTab1->currentIndex();
    // The current tab's controls are raised over the tab's page when the tab changes; raising
    // them at every layout would repaint them all each time.
    const bool raise = current != 已升起页_;
    已升起页_ = current;
    for (std::size_t i = 0; i < 控件数; ++i) {
        const auto c = static_cast<控件>(i);
        const int page = 控件所在页(c);
        QWidget* w = 控件对象(c);
        if (w == nullptr || page < 0)
            continue;
        w->setVisible(page == current);
        if (page == current && raise)
            w->raise();
    }
}

namespace {

// A label that sizes itself to its text; a right-aligned one keeps its right edge.
void 标签适应文字(FormSinFile& form, 布局表& 表, 控件 c, QLabel* label, bool 右对齐)
{
    const QSize hint = label->sizeHint();
    ::标签适应文字(表, c, form.像素转缇X(hint.width()), form.像素转缇Y(hint.height()), 右对齐);
}

}  // namespace

bool FormSinFile::是最小化() const
{
    if (windowState() & Qt::WindowMinimized)
        return true;
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget()))
        return sub->isMinimized();
    return false;
}

void FormSinFile::窗口布局()
{
    if (SSTab1 == nullptr || 是最小化())
        return;
    QSize outer = frameGeometry().size();
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget()))
        outer = sub->size();
    ::窗口布局(布局_, 像素转缇X(outer.width()), 像素转缇Y(outer.height()), 标题栏高度_,
              SSTab1->currentIndex(), false);
    应用布局();
}

void FormSinFile::调整窗口()
{
    ::调整窗口(布局_, SSTab1->currentIndex());
    应用布局();
}

void FormSinFile::页切换(int index)
{
    显示当前页控件();
    调整窗口();
    if (index == 2)
        数组2文本();
}

void FormSinFile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    窗口布局();
}

void FormSinFile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && SSTab1 != nullptr && !是最小化())
        窗口布局();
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
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        规则列表按下(me->button(), me->globalPosition().toPoint());
        // The right press only opens the menu; the selection stays the row it acts on.
        return me->button() == Qt::RightButton;
    }
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            新窗口打开网址(contact::主页网址());
        return true;
    }
    if (watched == 监视的子窗口_ && event->type() == QEvent::WindowStateChange) {
        if (!是最小化())
            窗口布局();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Loading

int FormSinFile::系统标题栏高度() const
{
    return twips::像素转缇Y(*this, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
}

void FormSinFile::加载()
{
    // The first layout ran before the caption height was known; lay out again with it.
    标题栏高度_ = 系统标题栏高度();
    窗口布局();

    Web1->setSilent(true);
    Web1->navigate(QStringLiteral("about:blank"));
    WebBrowser1->setSilent(true);
    WebBrowser1->navigate(QStringLiteral("about:blank"));

    switch (处理单个文件) {
    case 1:
        setWindowTitle(QStringLiteral("编辑单个CSS文件:") + 文件名);
        Text1->setText(文件路径);
        打开单个CSS文件(文件路径);
        break;
    case 2:
        setWindowTitle(QStringLiteral("编辑多个CSS文件"));
        Text1->setText(u'[' + QString::number(多文件.size()) + QStringLiteral("个本地文件]"));
        Command1->setEnabled(false);
        Command7->setEnabled(false);
        打开多个CSS文件();
        break;
    case 3:
        setWindowTitle(QStringLiteral("编辑网页CSS文件:") + 文件名);
        Text1->setText(文件路径);
        Command1->setEnabled(false);
        Command7->setEnabled(false);
        打开网页(文件路径);
        break;
    default:
        break;
    }
    if (标题_.isEmpty()) {
        标题_ = windowTitle();
        连接规则菜单();
    }
    更新标题();
}

void FormSinFile::准备加载()
{
    Combo1->clear();
    原内容_->清空();
    可写回_ = false;
    设置规则表(新规则表());
    开始编辑({});
}

void FormSinFile::设置规则表(规则表 table)
{
    规则列表_->显示(nullptr);  // no row reads the table while it is replaced
    规则数组_ = std::move(table);
    规则列表_->显示(&规则数组_);
}

int FormSinFile::选中行() const
{
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

std::unique_ptr<rich_text::后台文档> FormSinFile::预建旧文本(const html::Document& doc) const
{
    QStringList texts;
    const auto& sheets = doc.styleSheets();
    for (int i = 0; i < sheets.length(); ++i) {
        if (const html::StyleSheet* sheet = sheets.item(i))
            texts << sheet->cssText;
    }
    return 原内容_->预建(texts);
}

void FormSinFile::填入提取结果(const 提取结果& 结果, const html::Document& doc,
                               rich_text::后台文档* 预建)
{
    设置规则表(结果.规则数组);
    QList<样式表文本> sheets;
    for (const 样式表条目& entry : 结果.样式表) {
        Combo1->addItem(entry.entry);
        const html::StyleSheet* sheet = doc.styleSheets().item(entry.index);
        sheets.append({entry.heading, sheet != nullptr ? sheet->cssText : QString()});
    }
    // Bold from the first heading on, for everything after it.
    if (!sheets.isEmpty())
        原内容_->填入(std::move(sheets), 预建);
    if (Combo1->count() > 0)
        Combo1->setCurrentIndex(0);
    // The table's sheets are those of the pane that were parsed.
    面板序号_.clear();
    for (qsizetype p = 0; p < 结果.样式表.size(); ++p) {
        const html::StyleSheet* sheet = doc.styleSheets().item(结果.样式表[p].index);
        if (sheet != nullptr && sheet->parsed)
            面板序号_.append(p);
    }
    载入规则表_ = 规则数组_;
    开始编辑(面板序号_);
}

void FormSinFile::记录源格式(const QString& 路径, const QByteArray& 编码, const QString& 文本)
{
    // The bytes are read once more: with nothing edited, 保存 writes exactly these, whatever
    // the decoding made of them.
    QFile file(路径);
    原字节_ = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    可写回_ = file.error() == QFileDevice::NoError;
    源格式_ = 识别源格式(原字节_, 编码);
    原文本_ = 文本;
}

namespace {

// From this much sheet text on, the rules are taken apart on a worker thread while the sheets'
// texts are already shown (the 3.9 MB corpus takes a few hundred milliseconds with its store);
// a smaller document is taken apart at once.
constexpr qsizetype kBackgroundFrom = 512 * 1024;

qsizetype 文本总长(const html::Document& doc)
{
    qsizetype size = 0;
    for (int i = 0; i < doc.styleSheets().length(); ++i)
        size += doc.styleSheets().item(i)->cssText.size();
    return size;
}

}  // namespace

void FormSinFile::打开单个CSS文件(const QString& 路径)
{
    准备加载();
    html::Document* doc = 载入单个文件(*Web1, 路径);
    if (doc == nullptr) {
        显示到LV();
        return;
    }
    const auto& sheets = doc->styleSheets();
    if (const html::StyleSheet* sheet = sheets.item(sheets.length() - 1))
        记录源格式(路径, sheet->encoding, sheet->cssText);
    分解并显示(*doc);
}

void FormSinFile::打开多个CSS文件()
{
    准备加载();
    html::Document* doc = 载入多个文件(*Web1, 多文件);
    if (doc != nullptr)
        分解并显示(*doc);
    Web1->navigate(QStringLiteral("about:blank"));
    if (doc == nullptr)
        显示到LV();
}

void FormSinFile::打开网页(const QString& 路径)
{
    准备加载();
    正在加载_ = true;
    // While the page loads the window says what it waits for, and Esc or "取消" ends it.
    const QPointer<PageProgress> 进度 = new PageProgress(this, 路径, 网页等待上限);
    connect(Web1, &html::Browser::sheetsProgress, 进度, &PageProgress::setProgress);
    connect(进度, &PageProgress::cancelRequested, Web1, &html::Browser::cancel);
    const QPointer<FormSinFile> self(this);
    载入网页(*Web1, 路径, [self, 进度](html::Document* doc) {
        // A window closed while its page was loading is gone: nothing runs into it.
        if (self.isNull())
            return;
        if (进度)
            进度->finish();
        self->正在加载_ = false;
        if (doc != nullptr)
            self->分解并显示(*doc);
        else
            self->显示到LV();
    });
}

void FormSinFile::分解并显示(const html::Document& doc)
{
    const std::unique_ptr<rich_text::后台文档> 预建 = 预建旧文本(doc);
    const QPointer<FormSinFile> self(this);
    if (文本总长(doc) < kBackgroundFrom && !后台分解::有进行中()) {
        const 提取结果 结果 = 加载DocCss到数组(doc);
        // The extraction's message box runs events of its own: the window may have been
        // closed meanwhile.
        if (self.isNull())
            return;
        填入提取结果(结果, doc, 预建.get());
        显示到LV();
        return;
    }
    // The sheets' texts are shown at once; the rule list is filled when the worker is done.
    std::unique_ptr<db::Connection> cnn;
    const bool 库失败 = !打开分解连接(cnn);
    分解准备 prepared = 准备分解(doc);
    if (self.isNull())
        return;
    提取结果 sheets;
    sheets.样式表 = prepared.样式表;
    填入提取结果(sheets, doc, 预建.get());
    Label2->setText(QStringLiteral("正在分解规则……"));
    标签适应文字(*this, 布局_, 控件::Label2, Label2, true);
    应用布局();
    后台分解_ = std::make_unique<后台分解>(std::move(prepared), std::move(cnn), 库失败);
    后台分解_->完成时(this, [this] { 换上分解结果(); });
}

void FormSinFile::换上分解结果()
{
    if (后台分解_ == nullptr)
        return;
    // Ending the walk may show messages, whose event loop may close the window: the walk is
    // held here meanwhile.
    const std::unique_ptr<后台分解> job = std::move(后台分解_);
    const QPointer<FormSinFile> self(this);
    提取结果 结果 = job->结束();
    if (self.isNull())
        return;
    设置规则表(std::move(结果.规则数组));
    载入规则表_ = 规则数组_;
    // The editor learns the table's sheets now; what the pane holds stays as it is (text typed
    // meanwhile is not taken as saved).
    编辑器_->重新开始(面板序号_);
    显示到LV();
    if (SSTab1->currentIndex() == 2)
        数组2文本();
}

// ---------------------------------------------------------------------------------------------
// Rule list, declaration view, preview

void FormSinFile::显示到LV()
{
    const QScopedValueRollback filling(正在填充_, true);
    // The rows are the table's elements from 1 on: the model shows them as they are.
    规则列表_->显示(&规则数组_);
    ListView1->setCurrentIndex(QModelIndex());
    显示规则数();
    MListView::AutoSizeColumns(ListView1, MListView::LVSCW_AUTOSIZE_USEHEADER);
    应用布局();
    预备现内容();
    emit ruleListFilled();
}

void FormSinFile::显示规则数()
{
    Label2->setText(QStringLiteral("规则数：") + QString::number(规则列表_->rowCount()));
    标签适应文字(*this, 布局_, 控件::Label2, Label2, true);
}

void FormSinFile::显示选中规则()
{
    Text4->clear();
    Label3->clear();
    const int row = 选中行();
    ListView2->clear();
    if (row >= 0) {
        const 规则内容 rule = 规则数组_.内容(规则列表_->行标签(row));
        Label3->setText(rule.选择符);
        QList<QTreeWidgetItem*> rows;
        QList<预览声明> 声明;
        for (const 声明内容& d : rule.声明) {
            rows.append(new QTreeWidgetItem(QStringList{d.属性名, d.属性值}));
            声明.append({d.属性名, d.属性值});
        }
        ListView2->addTopLevelItems(rows);
        const QString text = 单条规则文本(rule.选择符, rule.声明, kCrLf) + kCrLf;
        Text4->setPlainText(rich_text::统一换行(text));

        // temp.css is written through the new-text pane, which is rebuilt whenever its tab
        // is opened; without the file there is nothing to preview.
        rich_text::设置面板文本(RtbNew, text);
        const QString cssPath = platform::dataFilePath(QStringLiteral("temp.css"));
        QString error;
        if (写入文本文件(cssPath, text, QByteArray(), &error))
            显示效果预览(*WebBrowser1, cssPath, rule.选择符, 声明);
        else
            platform::showMessage(this, QStringLiteral("无法写入预览用的样式文件 temp.css，"
                                                       "本次不显示效果预览。\n")
                                            + error);
    }
    标签适应文字(*this, 布局_, 控件::Label3, Label3, false);
    应用布局();
    MListView::AutoSizeColumns(ListView2, MListView::LVSCW_AUTOSIZE_USEHEADER);
}

void FormSinFile::转到规则(qsizetype 规则号)
{
    const int row = int(规则号 - 1);
    if (row < 0 || row >= 规则列表_->rowCount())
        return;
    SSTab1->setCurrentIndex(1);
    const QModelIndex item = 规则列表_->index(row, 0);
    {
        // Selecting the row shows nothing by itself; the click below does.
        const QScopedValueRollback filling(正在填充_, true);
        ListView1->setCurrentIndex(item);
    }
    // Scrolled to the row, with the start of its selector in sight.
    ListView1->scrollTo(item, QAbstractItemView::PositionAtCenter);
    ListView1->horizontalScrollBar()->setValue(0);
    显示选中规则();
}

void FormSinFile::显示效果预览(html::PreviewBrowser& web, const QString& Css路径,
                               const QString& 规则名, const QList<预览声明>& 声明)
{
    // The page goes into the document the browser holds now, after it was sent to
    // about:blank; closing the document makes it the page the browser shows.
    const 预览页面 page = 生成预览页面(规则名, 声明);
    html::Document* doc = web.document();
    web.navigate(QStringLiteral("about:blank"));
    if (doc == nullptr)
        return;
    doc->open(QStringLiteral("text/html"));
    doc->write(page.开头);
    doc->write(page.元素);
    doc->write(page.结尾);
    doc->createStyleSheet(Css路径);
    doc->close();
    web.refresh();
}

// ---------------------------------------------------------------------------------------------
// Regenerated text and the rule-list menu

namespace {

// From this many rows on, the next regeneration is prepared on a worker thread in advance. Up to
// the upper bound only: for a huge list the prepared document would hold hundreds of megabytes
// and keep a core busy for many seconds that the user may never ask for; the tab then builds
// its text when opened.
constexpr int kPrepareRowsFrom = 1000;
constexpr int kPrepareRowsUpTo = 200000;

// The format the regenerated text starts from: the pane's font at 11 points.
QTextCharFormat 现内容基本格式()
{
    QTextCharFormat base;
    base.setFontPointSize(11);
    return base;
}

// The text as pieces of the pane: gray before every block and bold from the first selector
// on, never switched back, so only the first banner is regular and everything after it gray
// and bold.
QList<rich_text::文本片段> 现内容片段(现内容文字 text, const QTextCharFormat& base)
{
    if (text.文本.isEmpty())
        return {};
    QTextCharFormat gray = base;
    gray.setForeground(QColor(128, 128, 128));
    gray.setFontWeight(QFont::Normal);
    QTextCharFormat grayBold = gray;
    grayBold.setFontWeight(QFont::Bold);
    QString banner = text.文本.left(text.首行长度);
    text.文本.remove(0, text.首行长度);
    return {{std::move(banner), gray}, {std::move(text.文本), grayBold}};
}

}  // namespace

QFont FormSinFile::现内容字体() const
{
    QFont font = RtbNew->font();
    font.setPointSizeF(11);
    return font;
}

std::unique_ptr<rich_text::后台文档> FormSinFile::开始生成现内容()
{
    预建编号标志_ = 隐藏编号分隔符;
    const bool 写编号 = 隐藏编号分隔符 == 0;
    // The worker reads its own copy of the table (the rows are the table's elements).
    return std::make_unique<rich_text::后台文档>(
        [table = 规则数组_, 写编号] { return 现内容片段(生成现内容(table, 写编号), 现内容基本格式()); },
        现内容字体());
}

void FormSinFile::预备现内容()
{
    预建现内容_.reset();
    const int rows = 规则列表_->rowCount();
    if (rows < kPrepareRowsFrom || rows > kPrepareRowsUpTo)
        return;
    预建现内容_ = 开始生成现内容();
}

namespace {

QTextCharFormat 现内容输入格式()
{
    QTextCharFormat typing = 现内容基本格式();
    typing.setForeground(QColor(128, 128, 128));
    typing.setFontWeight(QFont::Bold);
    return typing;
}

}  // namespace

void FormSinFile::数组2文本()
{
    RtbNew->setCurrentCharFormat(QTextCharFormat());
    if (RtbNew->font() != 现内容字体())
        RtbNew->setFont(现内容字体());
    RtbNew->setEnabled(false);
    RtbNew->setPlaceholderText(QString());
    ++现内容请求_;

    if (后台分解_ != nullptr) {
        // The rules are still being taken apart: the tab is filled once they are there.
        rich_text::换上文档(RtbNew, rich_text::新文档(现内容字体()), 0, 现内容输入格式());
        RtbNew->setPlaceholderText(QStringLiteral("正在分解规则……"));
        return;
    }

    if (预建现内容_ != nullptr && 预建编号标志_ != 隐藏编号分隔符)
        预建现内容_.reset();
    // A long list is regenerated on a worker thread (unless it was prepared in advance) while the
    // window stays usable; the pane is disabled, with a note, until the text is there.
    if (预建现内容_ == nullptr && 规则列表_->rowCount() >= kPrepareRowsFrom)
        预建现内容_ = 开始生成现内容();
    if (预建现内容_ != nullptr) {
        if (预建现内容_->已完成()) {
            换上现内容(现内容请求_);
            return;
        }
        rich_text::换上文档(RtbNew, rich_text::新文档(现内容字体()), 0, 现内容输入格式());
        RtbNew->setPlaceholderText(QStringLiteral("正在生成现内容……"));
        const quint64 request = 现内容请求_;
        预建现内容_->完成时(this, [this, request] { 换上现内容(request); });
        return;
    }

    RtbNew->setUpdatesEnabled(false);
    现内容文字 text = 生成现内容(规则数组_, 隐藏编号分隔符 == 0);
    if (text.文本.isEmpty()) {
        RtbNew->clear();
        rich_text::设置字号(RtbNew, 11);
    } else {
        // The caret ends at offset 1, behind the first character.
        rich_text::填入文本片段(RtbNew, 现内容片段(std::move(text), 现内容基本格式()), 1);
    }
    RtbNew->setEnabled(true);
    RtbNew->setUpdatesEnabled(true);
}

void FormSinFile::换上现内容(quint64 request)
{
    // Only the latest opening of the tab is answered; an earlier one's document is not shown.
    if (request != 现内容请求_ || 预建现内容_ == nullptr)
        return;
    std::unique_ptr<QTextDocument> doc = 预建现内容_->取出(nullptr);
    预建现内容_.reset();
    if (doc != nullptr) {
        // The caret ends at offset 1, behind the first character.
        rich_text::换上文档(RtbNew, std::move(doc), 1, 现内容输入格式());
    }
    RtbNew->setPlaceholderText(QString());
    RtbNew->setEnabled(true);
    // The pane is rebuilt at every opening of the tab: prepare the next one.
    预备现内容();
}

bool FormSinFile::判断LV1有相同项(const QString& text) const
{
    const QString wanted = text.toLower();
    // A row of ASCII only is compared in place (its lower case is its ASCII lower case); any
    // other row through its lower-case copy. The list may hold hundreds of thousands of rows.
    const auto same = [&wanted](QStringView row) {
        bool ascii = true;
        for (const QChar c : row)
            ascii = ascii && c.unicode() < 0x80;
        if (!ascii)
            return row.toString().toLower() == wanted;
        if (row.size() != wanted.size())
            return false;
        for (qsizetype i = 0; i < row.size(); ++i) {
            char16_t c = row[i].unicode();
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            if (c != wanted[i].unicode())
                return false;
        }
        return true;
    };
    int count = 0;
    for (int r = 0; r < 规则列表_->rowCount(); ++r) {
        if (same(规则数组_.选择符视图(规则列表_->行标签(r))) && ++count >= 2)
            return true;
    }
    return false;
}

void FormSinFile::规则列表按下(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton)
        return;
    const int row = 选中行();
    const bool has = row >= 0;
    const bool same = has && 判断LV1有相同项(规则列表_->行文本(row));
    if (menuLV1.修改 != nullptr)
        menuLV1.修改->setEnabled(has);
    if (menuLV1.删除 != nullptr)
        menuLV1.删除->setEnabled(has);
    if (menuLV1.合并相同 != nullptr)
        menuLV1.合并相同->setEnabled(same);
    if (menuLV1.撤销 != nullptr)
        menuLV1.撤销->setEnabled(可撤销());
    if (menuLV1.重做 != nullptr)
        menuLV1.重做->setEnabled(可重做());
    if (menuLV1.menu != nullptr) {
        // The entry chosen is this window's to carry out.
        menuLV1.menu->setProperty(k菜单所属窗口, QVariant::fromValue<QObject*>(this));
        menuLV1.menu->popup(globalPos);
    }
}

// ---------------------------------------------------------------------------------------------
// Text tools

void FormSinFile::重新打开()
{
    // The file's text takes the place of whatever the pane holds: changes not saved yet are not
    // thrown away without asking.
    if (有未保存修改()
        && !platform::askYesNo(this, QStringLiteral("文档有未保存的修改，重新打开会放弃这些修改。是否继续？"), {},
                               platform::MessageResult::No))
        return;
    // The rules go back to what the load made of the file: the edits go with the text.
    设置规则表(载入规则表_);
    显示到LV();
    原内容_->清空();
    if (!判断文件存在(文件路径)) {
        platform::showMessage(this, QStringLiteral("是网址或者文件不存在！"));
        return;
    }
    html::StyleSheet sheet;
    QString error;
    if (!html::readStyleSheetFile(文件路径, &sheet, &error)) {
        可写回_ = false;
        platform::showMessage(this, error);
        return;
    }
    原内容_->填入原文(sheet.cssText);
    记录源格式(文件路径, sheet.encoding, sheet.cssText);
    // The pane holds the file as it is now: nothing is unsaved. Its rules can be edited again
    // when the file is still the text that was taken apart.
    开始编辑(面板序号_);
}

void FormSinFile::调整行间距()
{
    // Only the look of the pane changes, not its text.
    const QScopedValueRollback spacing(原文不算改动_, true);
    设置行间距(RtbOld, kExtraLineSpacing);
}

void FormSinFile::规范化()
{
    // Each sheet's text is normalised; the headings stay on lines of their own, so that they
    // are never saved into a file.
    原内容_->规范化();
    原文另有改动_ = true;
    更新标题();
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

namespace {

// A find through a document of this many characters and more goes on in slices of about
// kFindSlice characters, with the window's events handled between them: one search through the
// 60 MB corpus would hold the window for more than 100 ms.
constexpr int kSlicedFindFrom = 8 * 1024 * 1024;
constexpr qsizetype kFindSlice = 4 * 1024 * 1024;

}  // namespace

void FormSinFile::查找原内容()
{
    查找(Text3, RtbOld);
}

void FormSinFile::查找现内容()
{
    查找(Text2, RtbNew);
}

void FormSinFile::查找(QLineEdit* box, QPlainTextEdit* pane)
{
    const quint64 request = ++查找请求_;  // a find still going on in slices ends here
    const QString what = box->text();
    if (what.isEmpty())
        return;
    QTextCursor cursor = pane->textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    pane->setTextCursor(cursor);

    // The search begins the length of the search text behind the caret, counted in the text
    // with CR LF line breaks, where a line break is two characters.
    const QTextDocument* doc = pane->document();
    qsizetype from = start;
    for (qsizetype step = what.size(); step > 0 && from < doc->characterCount() - 1; ++from) {
        const QChar c = doc->characterAt(int(from));
        step -= c == QChar::ParagraphSeparator || c == QChar::LineSeparator ? 2 : 1;
    }
    int found = -1;
    int length = int(what.size());
    if (what.contains(u'\r') || what.contains(u'\n')) {
        // A search text with line breaks (only a programme sets one): the whole text is searched.
        const QString text = 换行转换(doc->toPlainText(), kCrLf);
        const qsizetype index = 查找下一处(text, what, start + text.left(start).count(u'\n'));
        if (index >= 0) {
            found = rich_text::文本索引转面板位置(text, index);
            length = rich_text::文本索引转面板位置(text, index + what.size()) - found;
        }
    } else if (from < doc->characterCount()) {
        // Paragraph by paragraph, letter case ignored, a no-break space read as a space: the
        // same matches as in the whole plain text, without copying it.
        if (doc->characterCount() >= kSlicedFindFrom) {
            继续查找(box, pane, what, int(from), request);
            return;
        }
        found = 查找文档(doc, what, int(from));
    }
    显示查找结果(pane, what, found, length);
}

void FormSinFile::继续查找(QLineEdit* box, QPlainTextEdit* pane, const QString& what, int from, quint64 request)
{
    const QTextDocument* doc = pane->document();
    int next = -1;
    const int found = 查找文档(doc, what, from, kFindSlice, &next);
    if (next < 0) {
        显示查找结果(pane, what, found, int(what.size()));
        return;
    }
    // The rest after the events that came meanwhile; a newer find replaces this one, and a text
    // changed meanwhile is searched again from the caret, as a new click would.
    const QPointer<QPlainTextEdit> target(pane);
    const int revision = doc->revision();
    QTimer::singleShot(0, this, [this, box, target, doc, what, next, request, revision] {
        if (request != 查找请求_ || target.isNull())
            return;
        if (target->document() != doc || doc->revision() != revision) {
            查找(box, target);
            return;
        }
        继续查找(box, target, what, next, request);
    });
}

void FormSinFile::显示查找结果(QPlainTextEdit* pane, const QString& what, int found, int length)
{
    if (found < 0) {
        platform::showMessage(this, 未找到提示(what));
        return;
    }
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(found);
    cursor.setPosition(found + length, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    pane->setFocus();
}

UrlListWindow* FormSinFile::网址列表() const
{
    return 网址列表_;
}

qsizetype FormSinFile::样式表数() const
{
    return 原内容_->表数();
}

QString FormSinFile::样式表当前文本(qsizetype k)
{
    return 原内容_->当前文本(k);
}

bool FormSinFile::替换样式表文本(qsizetype k, qsizetype begin, qsizetype end, const QString& text)
{
    return 原内容_->替换(k, begin, end, text);
}

namespace {

// A single file's own sheet is the last of the pane: the sheets it imports stand before it.
qsizetype 本文件序号(const OldTextPane& pane)
{
    return pane.表数() - 1;
}

// The first sheet of the pane, other than the file's own, whose text is no longer the one of
// baseline (what was opened or last saved); -1 when there is none.
qsizetype 已修改的导入表(OldTextPane& pane, const QStringList& baseline)
{
    for (qsizetype k = 0; k < 本文件序号(pane); ++k)
        if (k >= baseline.size() || pane.当前文本(k) != baseline.at(k))
            return k;
    return -1;
}

}  // namespace

bool FormSinFile::只写本文件()
{
    // A single file's saves write that file alone: the sheets it imports are other files.
    const qsizetype k = 处理单个文件 == 1 ? 已修改的导入表(*原内容_, 基线文本_) : -1;
    if (k < 0)
        return true;
    return platform::askYesNo(
        this, QStringLiteral("导入的样式表“%1”也有修改，但保存只写这个文件本身（导入的样式表是另外的文件），"
                             "导入样式表的修改不会保存。是否继续？")
                  .arg(Combo1->itemText(int(k))));
}

QString FormSinFile::要保存的文本()
{
    // A single file is its own sheet alone.
    if (处理单个文件 == 1 && 原内容_->表数() > 1)
        return 原内容_->当前文本(本文件序号(*原内容_));
    // Several sheets follow one another, each on lines of its own.
    QString text;
    for (const QString& sheet : 原内容_->全部文本()) {
        if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
            text += 源格式_.换行;
        text += sheet;
    }
    return text;
}

bool FormSinFile::未修改()
{
    return 处理单个文件 == 1 && 可写回_ && 原内容_->表数() >= 1
           && 原内容_->当前文本(本文件序号(*原内容_)) == 原文本_;
}

void FormSinFile::保存()
{
    const QString path = Text1->text();
    if (path.isEmpty())
        return;
    if (处理单个文件 != 1) {
        // Text1 then holds a file count or a web address, not a file to write back to.
        platform::showMessage(this, QStringLiteral("只有单个本地文件可以保存回原处，请使用“另存为”。"));
        return;
    }
    if (!可写回_) {
        // Writing the empty pane back would destroy a file that could not be read.
        platform::showMessage(this, QStringLiteral("这个文件没有成功读入，不能保存回原处（以免覆盖原文件）。"
                                                   "请使用“另存为”。"));
        return;
    }
    if (!platform::askYesNo(this, QStringLiteral("确认替换保存?")))
        return;
    写回原文件();
}

bool FormSinFile::写回原文件()
{
    const QString path = Text1->text();
    QString error;
    if (!只写本文件())
        return false;
    if (未修改()) {
        if (!写入字节文件(path, 原字节_, &error)) {
            platform::showMessage(this, QStringLiteral("保存失败，原文件保持不变。\n") + error);
            return false;
        }
        记下保存基线();
        return true;
    }
    const QString text = 要保存的文本();
    std::optional<QByteArray> bytes = 编码文本(text, 源格式_.编码, 源格式_.有BOM);
    源格式 written = 源格式_;
    QString written文本 = text;
    bool charsetChanged = false;
    if (!bytes) {
        // The file's own encoding cannot hold the text: UTF-8 only when the user agrees.
        const QString question = QStringLiteral("文本中有 %1 编码无法表示的字符。\n"
                                                "要把文件改为 UTF-8 编码保存吗？")
                                     .arg(编码名称(源格式_.编码));
        if (!platform::askYesNo(this, question))
            return false;
        written文本 = 声明为UTF8(text, &charsetChanged);
        written.编码 = QByteArrayLiteral("UTF-8");
        bytes = 编码文本(written文本, written.编码, 源格式_.有BOM);
    }
    if (!bytes || !写入字节文件(path, *bytes, &error)) {
        platform::showMessage(this, QStringLiteral("保存失败，原文件保持不变。\n") + error);
        return false;
    }
    // The file now holds this text: the next save with nothing edited writes these bytes.
    if (charsetChanged) {
        // The pane shows the declaration as written into the file.
        const qsizetype label = QStringLiteral("@charset \"").size();
        原内容_->替换(本文件序号(*原内容_), label, text.indexOf(u'"', label), QStringLiteral("UTF-8"));
    }
    源格式_ = written;
    原字节_ = *bytes;
    原文本_ = 原内容_->当前文本(本文件序号(*原内容_));
    记下保存基线();
    return true;
}

void FormSinFile::另存为()
{
    另存到所选文件();
}

bool FormSinFile::另存到所选文件()
{
    if (!只写本文件())
        return false;
    const QString chosen = platform::dialogs().saveFile(
        this, QStringLiteral("*.css|*.css|*.txt|*.txt"), QStringLiteral("CSS"));
    if (chosen.isEmpty())
        return false;
    const QString path = 另存为路径(chosen);
    QString error;
    const auto fail = [&] {
        platform::showMessage(this, QStringLiteral("另存为失败。\n") + error);
        return false;
    };
    // A document of several files or a web page has no file of its own: what it was saved as
    // is its saved state. A single file still differs from its own file.
    const auto saved = [this] {
        if (处理单个文件 != 1)
            记下保存基线();
        return true;
    };
    if (未修改()) {
        if (!写入字节文件(path, 原字节_, &error))
            return fail();
        return saved();
    }
    // A single file keeps its encoding, byte-order mark and line breaks; a document of several
    // sheets or a web page is written as UTF-8 with CR LF.
    const bool single = 处理单个文件 == 1;
    const QString text = single ? 要保存的文本() : 换行转换(要保存的文本(), kCrLf);
    std::optional<QByteArray> bytes = 编码文本(text, single ? 源格式_.编码 : QByteArray(),
                                               single && 源格式_.有BOM);
    if (!bytes) {
        bool charsetChanged = false;
        bytes = 编码文本(声明为UTF8(text, &charsetChanged), QByteArrayLiteral("UTF-8"), 源格式_.有BOM);
        if (bytes && !已说明改用UTF8_) {
            已说明改用UTF8_ = true;
            QString note = QStringLiteral("文本中有 %1 编码无法表示的字符，已改用 UTF-8 编码保存。")
                               .arg(编码名称(源格式_.编码));
            if (charsetChanged)
                note += QStringLiteral("\n文件开头的 @charset 也已改为 \"UTF-8\"。");
            platform::showMessage(this, note, platform::MessageIcon::Information);
        }
    }
    if (!bytes || !写入字节文件(path, *bytes, &error))
        return fail();
    return saved();
}

// ---------------------------------------------------------------------------------------------
// Editing the rules

void FormSinFile::设置编辑对话框运行方式(std::function<bool(RuleEditDialog&)> run)
{
    运行编辑对话框_ = std::move(run);
}

void FormSinFile::连接规则菜单()
{
    // The frame's menu is shared by every document window: an entry is carried out by the
    // window that opened the menu.
    const auto connectEntry = [this](QAction* action, void (FormSinFile::*handler)()) {
        if (action == nullptr)
            return;
        connect(action, &QAction::triggered, this, [this, handler] {
            if (menuLV1.menu != nullptr && menuLV1.menu->property(k菜单所属窗口).value<QObject*>() == this)
                (this->*handler)();
        });
    };
    connectEntry(menuLV1.修改, &FormSinFile::修改选中规则);
    connectEntry(menuLV1.合并相同, &FormSinFile::合并选中规则);
    connectEntry(menuLV1.删除, &FormSinFile::删除选中规则);
    connectEntry(menuLV1.撤销, &FormSinFile::撤销编辑);
    connectEntry(menuLV1.重做, &FormSinFile::重做编辑);
}

void FormSinFile::开始编辑(const QList<qsizetype>& 面板序号)
{
    编辑器_->重新开始(面板序号);
    记下保存基线();
}

qsizetype FormSinFile::选中规则() const
{
    const int row = 选中行();
    return row >= 0 ? 规则列表_->行标签(row) : -1;
}

bool FormSinFile::可撤销() const
{
    return 编辑器_->可撤销();
}

bool FormSinFile::可重做() const
{
    return 编辑器_->可重做();
}

qsizetype FormSinFile::可编辑的选中规则()
{
    const qsizetype index = 选中规则();
    if (index < 1)
        return -1;
    if (const QString why = 编辑器_->不能编辑的原因(index); !why.isEmpty()) {
        platform::showMessage(this, why);
        return -1;
    }
    return index;
}

void FormSinFile::修改选中规则()
{
    const qsizetype index = 可编辑的选中规则();
    if (index < 1)
        return;
    RuleEditDialog dialog(
        规则数组_.内容(index), [this, index](const 规则内容& typed) { return 编辑器_->检查(index, typed); }, this);
    if (!运行编辑对话框_(dialog))
        return;
    完成编辑(编辑器_->修改(index, dialog.填写内容()));
}

void FormSinFile::删除选中规则()
{
    const qsizetype index = 可编辑的选中规则();
    if (index < 1)
        return;
    if (!platform::askYesNo(this, QStringLiteral("确定要删除规则“%1”吗？").arg(规则数组_.选择符(index))))
        return;
    完成编辑(编辑器_->删除(index));
}

void FormSinFile::合并选中规则()
{
    const qsizetype index = 选中规则();
    if (index >= 1)
        完成编辑(编辑器_->合并相同(index));
}

void FormSinFile::撤销编辑()
{
    完成编辑(编辑器_->撤销());
}

void FormSinFile::重做编辑()
{
    完成编辑(编辑器_->重做());
}

void FormSinFile::完成编辑(const 规则编辑器::结果& r)
{
    if (!r.成功) {
        if (!r.说明.isEmpty())
            platform::showMessage(this, r.说明);
        return;
    }
    if (!r.说明.isEmpty())
        platform::showMessage(this, r.说明, platform::MessageIcon::Information);
    if (!r.有变化)
        return;
    // The pane's own undo never takes back a rule edit behind the rule table's back.
    RtbOld->document()->clearUndoRedoStacks();
    if (!r.要记录.isEmpty()) {
        // One store connection for the action.
        std::unique_ptr<db::Connection> cnn;
        if (打开分解连接(cnn)) {
            for (const 规则内容& rule : r.要记录) {
                for (const 声明内容& d : rule.声明)
                    加入数据库(cnn.get(), rule.选择符, d.属性名, d.属性值);
            }
            关闭连接(cnn);
        }
    }
    显示规则数();
    选中并显示(r.选中);  // lays the window out again
    现内容已过期();
    更新标题();
    emit rulesEdited();
}

void FormSinFile::选中并显示(qsizetype index)
{
    {
        const QScopedValueRollback filling(正在填充_, true);
        const QModelIndex item = 规则列表_->index(int(index - 1), 0);
        if (item.isValid()) {
            ListView1->setCurrentIndex(item);
            ListView1->scrollTo(item);
        } else {
            ListView1->clearSelection();
        }
    }
    显示选中规则();
}

void FormSinFile::现内容已过期()
{
    // A regeneration on its way answers an opening of the tab that is past now.
    ++现内容请求_;
    if (预建现内容_ != nullptr && !预建现内容_->已完成()) {
        // Its worker finishes on its own; the document it makes is thrown away.
        作废现内容_.push_back(std::move(预建现内容_));
        作废现内容_.back()->完成时(this, [this] {
            std::erase_if(作废现内容_, [](const std::unique_ptr<rich_text::后台文档>& d) { return d->已完成(); });
        });
    }
    预建现内容_.reset();
    if (SSTab1->currentIndex() == 2)
        数组2文本();
    else
        现内容计时_->start();  // prepared again once the edits pause
}

void FormSinFile::记下保存基线()
{
    基线文本_ = 原内容_->全部文本();
    保存状态_ = 编辑器_->状态();
    原文另有改动_ = false;
    更新标题();
}

namespace {

bool 文本相同(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const bool shared = a[k].constData() == b[k].constData() && a[k].size() == b[k].size();
        if (!shared && a[k] != b[k])
            return false;
    }
    return true;
}

}  // namespace

bool FormSinFile::有未保存修改()
{
    // Rule edits alone: the editor's state tells, without comparing texts. Anything else that
    // changed the pane: the texts are compared.
    if (!原文另有改动_)
        return 编辑器_->状态() != 保存状态_;
    return !文本相同(原内容_->全部文本(), 基线文本_);
}

void FormSinFile::更新标题()
{
    if (标题_.isEmpty())
        return;
    // Without comparing texts: rule edits by the editor's state, anything else by its flag.
    const bool unsaved = 原文另有改动_ || 编辑器_->状态() != 保存状态_;
    const QString caption = unsaved ? 标题_ + u'*' : 标题_;
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void FormSinFile::closeEvent(QCloseEvent* event)
{
    if (!有未保存修改()) {
        QWidget::closeEvent(event);
        return;
    }
    switch (platform::askYesNoCancel(this, QStringLiteral("文档已修改，是否保存？"))) {
    case platform::MessageResult::Yes:
        if (处理单个文件 == 1 && 可写回_ ? 写回原文件() : 另存到所选文件())
            event->accept();
        else
            event->ignore();
        break;
    case platform::MessageResult::No:
        event->accept();
        break;
    default:
        event->ignore();
        break;
    }
}

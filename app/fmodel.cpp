#include "app/fmodel.h"

#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "widgets/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

// The filter box stands right of the button, on the same line, up to the form's right margin.
constexpr int kFilterLeft = 5505;
constexpr int kRightMargin = 120;
// A column fits its text up to this many average characters; wider text is cut at the end and
// shown whole in its tooltip, and the user can widen the column.
constexpr int kWidestColumnChars = 60;

}  // namespace

fModel::fModel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fModel"));
    setWindowTitle(QStringLiteral("库存CSS模板"));

    Command1 = new QPushButton(QStringLiteral("清空库存"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsX(3765), twipsY(60), twipsX(1620), twipsY(345));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setPlaceholderText(QStringLiteral("筛选：TI、PR 或 VA 含有的文字"));
    Text1->setAccessibleName(QStringLiteral("筛选"));
    Text1->setClearButtonEnabled(true);
    Text1->setGeometry(twipsX(kFilterLeft), twipsY(60), twipsX(模板窗口设计宽 - kRightMargin - kFilterLeft), twipsY(345));

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setGeometry(twipsX(90), twipsY(450), twipsX(5175), twipsY(3945));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One line a row, whatever the text: no wrapping, one fixed row height.
    DataGrid1->setWordWrap(false);
    DataGrid1->setTextElideMode(Qt::ElideRight);
    DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->verticalHeader()->setDefaultSectionSize(DataGrid1->fontMetrics().height() + 6);
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    DataGrid1->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    DataGrid1->installEventFilter(this);

    复制为CSS = new QAction(QStringLiteral("复制为CSS(&C)"), DataGrid1);
    复制为CSS->setObjectName(QStringLiteral("复制为CSS"));
    复制为CSS->setShortcut(QKeySequence::Copy);
    复制为CSS->setShortcutContext(Qt::WidgetShortcut);
    DataGrid1->addAction(复制为CSS);
    DataGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(twipsX(135), twipsY(165));
    Label1->adjustSize();

    model_ = new TemplateTableModel(this);
    filter_ = new TemplateFilterModel(model_, this);
    resize(twipsX(模板窗口设计宽), twipsY(模板窗口设计高));

    connect(Command1, &QPushButton::clicked, this, &fModel::Command1_Click);
    connect(Text1, &QLineEdit::textChanged, this, &fModel::Text1_Change);
    connect(复制为CSS, &QAction::triggered, this, &fModel::复制选中行);
    显示数据();
}

fModel::~fModel()
{
    关闭数据库();
}

int fModel::twipsX(int twips) const
{
    return twips::缇转像素X(*this, twips);
}

int fModel::twipsY(int twips) const
{
    return twips::缇转像素Y(*this, twips);
}

void fModel::显示数据()
{
    关闭数据库();
    model_->设置记录({});
    DataGrid1->setModel(nullptr);

    QString 路径 = 数据库路径;
    QString 密码;
    if (!连接数据库(cnn_, 路径, 密码)) {
        cnn_.reset();
        return;
    }
    bool listed = false;
    QList<模板记录> rows = 读取模板(*cnn_, &listed);
    const qint64 count = listed ? 模板总数(*cnn_) : -1;
    if (!listed || count < 0) {
        // A store that cannot be read to the end is damaged: it is never shown as empty, nor
        // as the part of it that could be read.
        const QString error = cnn_->lastError();
        关闭数据库();
        platform::showMessage(this, QStringLiteral("读取数据库失败！") + error);
        return;
    }
    总数_ = count;
    model_->设置记录(std::move(rows));
    DataGrid1->setModel(filter_);
    DataGrid1->setSortingEnabled(true);
    调整列宽();
    显示总数();
}

void fModel::关闭数据库()
{
    if (DataGrid1)
        DataGrid1->setModel(nullptr);
    if (cnn_)
        关闭连接(cnn_);
    cnn_.reset();
}

// "模板总数:N", and while a filter is set, how many rows it lets through.
void fModel::显示总数()
{
    if (总数_ < 0)
        return;
    QString caption = QStringLiteral("模板总数:") + QString::number(总数_);
    if (!filter_->筛选().isEmpty() && DataGrid1->model())
        caption += QStringLiteral("  筛选出:") + QString::number(filter_->rowCount());
    Label1->setText(caption);
    Label1->adjustSize();
}

void fModel::Text1_Change()
{
    filter_->设置筛选(Text1->text());
    显示总数();
}

// Each column as wide as its text (measured on a sample of rows, as the header does), up to a
// sensible width; the last column takes the rest of the grid.
void fModel::调整列宽()
{
    const int widest = DataGrid1->fontMetrics().averageCharWidth() * kWidestColumnChars;
    QHeaderView* header = DataGrid1->horizontalHeader();
    for (int column = 0; column < filter_->columnCount(); ++column) {
        DataGrid1->resizeColumnToContents(column);
        header->resizeSection(column, std::min(header->sectionSize(column), widest));
    }
}

void fModel::复制选中行()
{
    if (!DataGrid1->model() || !DataGrid1->selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex& index : DataGrid1->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(模板CSS文本(filter_->记录(rows)));
}

// Ctrl+C in the grid copies the selected rows as CSS, not the current cell's text.
bool fModel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid1 && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                复制选中行();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Emptying asks first; only Yes deletes the rows and compacts the store.
void fModel::Command1_Click()
{
    // The count asked about is the store's now: other windows may have recorded since the list
    // was read.
    qint64 count = std::max<qint64>(总数_, 0);
    if (cnn_) {
        const qint64 now = 模板总数(*cnn_);
        if (now >= 0)
            count = now;
    }
    const QString question = QStringLiteral("确定要清空全部 %1 条模板吗？").arg(count);
    if (!platform::askYesNo(this, question, {}, platform::MessageResult::No))
        return;
    // The browser's own connection is closed first: the emptying holds the store for itself.
    关闭数据库();
    清空并压缩数据库();
    显示数据();
}

bool fModel::已最小化() const
{
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget()))
        return sub->isMinimized();
    return isWindow() && isMinimized();
}

// The grid keeps its top and fills the rest of the window, leaving 120 twips at the right and
// 580 twips at the bottom; a window too small for that leaves the grid with no width or height.
// The filter box reaches to the same right margin.
void fModel::Form_Resize()
{
    if (已最小化())
        return;
    const int top = DataGrid1->y();
    const int width = std::max(0, this->width() - twipsX(kRightMargin));
    const int height = std::max(0, this->height() - twipsY(580) - top);
    DataGrid1->setGeometry(0, top, width, height);
    Text1->setGeometry(Text1->x(), Text1->y(), std::max(0, width - Text1->x()), Text1->height());
}

void fModel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void fModel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void fModel::closeEvent(QCloseEvent* event)
{
    // The question about emptying the store is open: the browser stays until it is answered.
    const QList<const QWidget*> owners = platform::openDialogOwners();
    if (std::find(owners.begin(), owners.end(), this) != owners.end()) {
        event->ignore();
        return;
    }
    关闭数据库();
    QWidget::closeEvent(event);
}

/*
 * Shows the rows of the table CSS in a read-only grid with their total, and empties the store when
 * the button is clicked. 显示数据 opens a connection, copies the rows into a TemplateTableModel and
 * attaches that to the grid. The connection stays in cnn_ until a reload, a click on the button or
 * the end of the window, and holds the store's shared lock all that time, so 关闭数据库 has to run
 * before a compaction. Positions are given in twips and converted to pixels by the widget's
 * logical DPI.
 */
#include "store/fmodel.h"

#include "platform/database_engine.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

void TemplateTableModel::设置记录(QList<模板记录> rows)
{
    // rows_ may change only between these two calls: an attached view then drops its indexes into
    // the old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TemplateTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TemplateTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TemplateTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const 模板记录& row = rows_.at(index.row());
    switch (index.column()) {
    case 0: return row.TI;
    case 1: return row.PR;
    case 2: return row.VA;
    default: return {};
    }
}

QVariant TemplateTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const names[] = {"TI", "PR", "VA"};
    return section >= 0 && section < 3 ? QVariant(QString::fromLatin1(names[section])) : QVariant();
}

Qt::ItemFlags TemplateTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

fModel::fModel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fModel"));
    setWindowTitle(QStringLiteral("库存CSS模板"));

    Command1 = new QPushButton(QStringLiteral("清空库存"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsX(3765), twipsY(60), twipsX(1620), twipsY(345));

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setGeometry(twipsX(90), twipsY(450), twipsX(5175), twipsY(3945));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->horizontalHeader()->setStretchLastSection(true);

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(twipsX(135), twipsY(165));
    Label1->adjustSize();

    model_ = new TemplateTableModel(this);
    resize(twipsX(8400), twipsY(6915));

    connect(Command1, &QPushButton::clicked, this, &fModel::Command1_Click);
    // Comes last because it uses the grid, the label and the model made above.
    显示数据();
}

fModel::~fModel()
{
    // Runs while the child widgets still exist; QWidget's destructor deletes them later.
    关闭数据库();
}

int fModel::twipsX(int twips) const
{
    // 1440 twips make an inch: at 96 dpi, 3765 twips are 251 pixels.
    return qRound(twips * logicalDpiX() / 1440.0);
}

int fModel::twipsY(int twips) const
{
    return qRound(twips * logicalDpiY() / 1440.0);
}

void fModel::显示数据()
{
    关闭数据库();
    model_->设置记录({});
    DataGrid1->setModel(nullptr);

    // A copy, since 连接数据库 takes its arguments by reference and fills in empty ones; the empty
    // password becomes the configured or built-in one there.
    QString 路径 = 数据库路径;
    QString 密码;
    if (!连接数据库(cnn_, 路径, 密码)) {
        cnn_.reset();
        return;
    }
    QList<模板记录> rows = 读取模板(*cnn_);
    qint64 count = 模板总数(*cnn_);
    // A negative count means no usable total, so the rows just read are counted instead.
    if (count < 0)
        count = rows.size();
    model_->设置记录(std::move(rows));
    DataGrid1->setModel(model_);
    Label1->setText(QStringLiteral("模板总数:") + QString::number(count));
    Label1->adjustSize();
}

void fModel::关闭数据库()
{
    if (DataGrid1)
        DataGrid1->setModel(nullptr);
    if (cnn_)
        关闭连接(cnn_);
    cnn_.reset();
}

// No confirmation is asked.
void fModel::Command1_Click()
{
    DataGrid1->setModel(nullptr);
    清空数据表(QStringLiteral("CSS"));
    // Compaction needs the store lock exclusively, and this window's own shared lock would block
    // it. 清空数据表 works through a separate connection, closed by now.
    关闭数据库();
    QString 路径 = 数据库路径;
    QString 密码 = 数据库密码();
    压缩数据库(路径, 密码);
    显示数据();
}

bool fModel::已最小化() const
{
    // Inside an MDI area the subwindow around this widget carries the minimized state.
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget()))
        return sub->isMinimized();
    return isWindow() && isMinimized();
}

// The grid keeps its top and fills the rest of the window, leaving 120 twips at the right and
// 580 twips at the bottom; a window too small for that leaves the grid with no width or height.
void fModel::Form_Resize()
{
    if (已最小化())
        return;
    const int top = DataGrid1->y();
    const int width = std::max(0, this->width() - twipsX(120));
    // At 96 dpi a window 461 pixels high with the grid at y = 30 gives 461 - 39 - 30 = 392.
    const int height = std::max(0, this->height() - twipsY(580) - top);
    DataGrid1->setGeometry(0, top, width, height);
}

void fModel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void fModel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Form_Resize skips a minimized window, so the layout is redone when the state changes back.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void fModel::closeEvent(QCloseEvent* event)
{
    关闭数据库();
    QWidget::closeEvent(event);
}

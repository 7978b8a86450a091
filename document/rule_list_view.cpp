#include "document/rule_list_view.h"

#include "document/rule_list_model.h"
#include "document/view_style.h"
#include "widgets/list_view.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeView>

RuleListView::RuleListView(QWidget* tab)
{
    count_ = new QLabel(QStringLiteral("规则数：0"), tab);
    count_->setObjectName(QStringLiteral("Label2"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    list_ = new QTreeView(tab);
    设置列表外观(list_, QStringLiteral("ListView1"));
    model_ = new RuleListModel(list_);
    list_->setModel(model_);
    // Fitting the column to its widest cell measures the rows around the visible ones, at most
    // this many: a list of 500 000 rules does not stall.
    list_->header()->setResizeContentsPrecision(1000);
    list_->setColumnWidth(0, twips::缇转像素X(*tab, 4000));
    list_->viewport()->installEventFilter(this);

    connect(list_, &QTreeView::clicked, this, &RuleListView::ruleActivated);
    // Moving the selection with the keyboard shows the rule as a click does; a mouse press
    // also moves it, and its click follows on release.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !正在填充_ && QApplication::mouseButtons() == Qt::NoButton)
                    emit ruleActivated();
            });
}

void RuleListView::显示(const 规则表* table)
{
    table_ = table;
    model_->显示(table);
}

void RuleListView::填充(const 规则表* table)
{
    {
        const QScopedValueRollback filling(正在填充_, true);
        // The rows are the table's elements from 1 on: the model shows them as they are.
        显示(table);
        list_->setCurrentIndex(QModelIndex());
    }
    显示规则数();
    MListView::AutoSizeColumns(list_, MListView::LVSCW_AUTOSIZE_USEHEADER);
}

void RuleListView::显示规则数()
{
    显示说明(QStringLiteral("规则数：") + QString::number(model_->rowCount()));
}

void RuleListView::显示说明(const QString& text)
{
    count_->setText(text);
}

int RuleListView::行数() const
{
    return model_->rowCount();
}

int RuleListView::选中行() const
{
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

qsizetype RuleListView::选中规则() const
{
    const int row = 选中行();
    return row >= 0 ? model_->行标签(row) : -1;
}

void RuleListView::选中(qsizetype rule)
{
    const QScopedValueRollback filling(正在填充_, true);
    const QModelIndex item = model_->index(int(rule - 1), 0);
    if (item.isValid()) {
        list_->setCurrentIndex(item);
        list_->scrollTo(item);
    } else {
        list_->clearSelection();
    }
}

bool RuleListView::转到(qsizetype rule)
{
    const int row = int(rule - 1);
    if (row < 0 || row >= model_->rowCount())
        return false;
    const QModelIndex item = model_->index(row, 0);
    {
        const QScopedValueRollback filling(正在填充_, true);
        list_->setCurrentIndex(item);
    }
    list_->scrollTo(item, QAbstractItemView::PositionAtCenter);
    list_->horizontalScrollBar()->setValue(0);
    return true;
}

bool RuleListView::有相同项(const QString& text) const
{
    if (table_ == nullptr)
        return false;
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
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (same(table_->选择符视图(model_->行标签(r))) && ++count >= 2)
            return true;
    }
    return false;
}

QString RuleListView::行文本(int row) const
{
    return model_->行文本(row);
}

void RuleListView::删除行(int row, const std::function<void()>& change)
{
    model_->删除行(row, change);
}

void RuleListView::插入行(int row, const std::function<void()>& change)
{
    model_->插入行(row, change);
}

void RuleListView::行已改(int row)
{
    model_->行已改(row);
}

bool RuleListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        emit pressed(me->button(), me->globalPosition().toPoint());
        // The right press only opens the menu; the selection stays the row it acts on.
        return me->button() == Qt::RightButton;
    }
    return QObject::eventFilter(watched, event);
}

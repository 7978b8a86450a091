#include "document/rule_list_view.h"

#include "document/rule_list_model.h"
#include "document/view_style.h"
#include "widgets/list_view.h"
#include "widgets/report_list.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace {

// A filtering that has not ended after this long says so in the count label.
constexpr int kSlowFilterMs = 150;

// The handle between the rule list and the declaration view: dragged, it tells how wide the
// list is to be.
class 分隔条控件 : public QWidget {
public:
    分隔条控件(QWidget* parent, QWidget* list, std::function<void(int)> moved)
        : QWidget(parent), list_(list), moved_(std::move(moved))
    {
        setObjectName(QStringLiteral("规则列表分隔条"));
        setAccessibleName(QStringLiteral("规则列表与声明之间的分隔条"));
        setToolTip(QStringLiteral("拖动以调整规则列表的宽度"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        startX_ = event->globalPosition().toPoint().x();
        startWidth_ = list_->width();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (dragging_)
            moved_(startWidth_ + event->globalPosition().toPoint().x() - startX_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (dragging_ && event->button() == Qt::LeftButton) {
            moved_(startWidth_ + event->globalPosition().toPoint().x() - startX_);
            dragging_ = false;
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        // A grip in the middle, so that the handle can be found.
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        const int x = width() / 2;
        const int y = height() / 2;
        for (int dy = -8; dy <= 8; dy += 4)
            p.drawPoint(x, y + dy);
    }

private:
    QWidget* list_;
    std::function<void(int)> moved_;
    int startX_ = 0;
    int startWidth_ = 0;
    bool dragging_ = false;
};

}  // namespace

RuleListView::RuleListView(QWidget* tab)
{
    count_ = new QLabel(QStringLiteral("规则数：0"), tab);
    count_->setObjectName(QStringLiteral("Label2"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    filterBox_ = 新文本框(tab, QStringLiteral("规则筛选"));
    filterBox_->setPlaceholderText(QStringLiteral("筛选：选择符、属性或值含有的文字"));
    filterBox_->setToolTip(QStringLiteral("只列出选择符、属性名或属性值含有这段文字的规则（不分大小写）。\n"
                                          "“颜色:#fff”列出用到这种颜色的规则。"));
    filterBox_->setAccessibleName(QStringLiteral("筛选规则"));
    filterBox_->setClearButtonEnabled(true);

    list_ = new ReportList(tab);
    设置列表外观(list_, QStringLiteral("ListView1"));
    model_ = new RuleListModel(list_);
    list_->setModel(model_);
    // Fitting a column to its widest cell measures the rows around the visible ones, at most
    // this many: a list of 500 000 rules does not stall.
    list_->header()->setResizeContentsPrecision(1000);
    for (int c = 0; c < model_->columnCount(); ++c)
        list_->setColumnWidth(c, twips::缇转像素X(*tab, 4000));
    list_->viewport()->installEventFilter(this);

    splitter_ = new 分隔条控件(tab, list_, [this](int width) { emit splitterMoved(width); });

    slowFilter_ = new QTimer(this);
    slowFilter_->setSingleShot(true);
    slowFilter_->setInterval(kSlowFilterMs);
    connect(slowFilter_, &QTimer::timeout, this, [this] {
        if (filter_.正在筛选())
            显示规则数();
    });

    connect(filterBox_, &QLineEdit::textChanged, this, &RuleListView::应用筛选);
    connect(&filter_, &RuleListFilter::finished, this, &RuleListView::筛选完成);
    connect(list_, &ReportList::clicked, this, &RuleListView::ruleActivated);
    // Moving the selection with the keyboard shows the rule as a click does; a mouse press
    // also moves it, and its click follows on release.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !正在填充_ && QApplication::mouseButtons() == Qt::NoButton)
                    emit ruleActivated();
            });
}

RuleListView::~RuleListView()
{
    filter_.停止();
    // The list outlives this view (the tab owns it) and the table it shows: it shows nothing
    // from here on.
    model_->显示(nullptr);
}

void RuleListView::显示(const 规则表* table)
{
    filter_.停止();
    run_ = 0;
    已应用_ = {};
    table_ = table;
    model_->显示(table);
    if (table != nullptr && !筛选条件().为空())
        应用筛选();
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
    适应列宽();
}

void RuleListView::设置样式表名称(const QStringList& names)
{
    model_->设置样式表名称(names);
}

// Each column fitted to its widest cell or its header. When they do not all fit in the list, the
// text columns give up width, in order, down to their least (their width in average
// characters): the selector, its context, sheet and line stay in sight together.
void RuleListView::适应列宽()
{
    MListView::AutoSizeColumns(list_, MListView::LVSCW_AUTOSIZE_USEHEADER);
    const QFontMetrics metrics = list_->fontMetrics();
    const int character = metrics.averageCharWidth();
    // The line column has room for the longest line number any row can show, not only the
    // numbers of the rows measured.
    const int digits = metrics.horizontalAdvance(QString(model_->行号位数(), u'9')) + 3 * character;
    list_->setColumnWidth(RuleListModel::行列, std::max(list_->columnWidth(RuleListModel::行列), digits));
    // The room is the viewport's width less the scroll bar that the rows will bring (it is not
    // there yet while the list is being filled).
    int room = list_->viewport()->width();
    const QScrollBar* bar = list_->verticalScrollBar();
    if (!bar->isVisible() && qint64(model_->rowCount()) * list_->行高() > list_->viewport()->height())
        room -= list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    int excess = -room;
    for (int c = 0; c < model_->columnCount(); ++c)
        excess += list_->columnWidth(c);
    for (int c = 0; c < model_->columnCount() && excess > 0; ++c) {
        const int most = model_->列定义(c).最少字数;
        const int width = list_->columnWidth(c);
        if (most <= 0 || width <= most * character)
            continue;
        const int narrower = std::max(most * character, width - excess);
        excess -= width - narrower;
        list_->setColumnWidth(c, narrower);
    }
}

void RuleListView::显示规则数()
{
    QString text = QStringLiteral("规则数：") + QString::number(model_->规则数());
    if (filter_.正在筛选() && !slowFilter_->isActive())
        text += QStringLiteral(" 正在筛选……");
    else if (model_->已筛选())
        text += QStringLiteral(" 筛选出：") + QString::number(model_->rowCount());
    显示说明(text);
}

void RuleListView::显示说明(const QString& text)
{
    if (count_->text() == text)
        return;
    count_->setText(text);
    emit countShown();
}

int RuleListView::行数() const
{
    return model_->rowCount();
}

qsizetype RuleListView::规则数() const
{
    return model_->规则数();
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
    const QModelIndex item = model_->index(model_->元素行(rule), 0);
    if (item.isValid()) {
        list_->setCurrentIndex(item);
        list_->scrollTo(item);
    } else {
        list_->clearSelection();
    }
}

bool RuleListView::转到(qsizetype rule)
{
    if (rule < 1 || rule > model_->规则数())
        return false;
    if (model_->元素行(rule) < 0) {
        // The rule asked for is hidden by the filter: the whole list is shown again (at once:
        // with no condition there is nothing to wait for).
        const bool extra = !附加_.isEmpty();
        附加_.clear();
        设置筛选文字(QString());
        if (extra)
            emit extraConditionsCleared();
    }
    const QModelIndex item = model_->index(model_->元素行(rule), 0);
    if (!item.isValid())
        return false;
    {
        const QScopedValueRollback filling(正在填充_, true);
        list_->setCurrentIndex(item);
    }
    list_->scrollTo(item, QAbstractItemView::PositionAtCenter);
    list_->horizontalScrollBar()->setValue(0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Filtering

void RuleListView::设置筛选文字(const QString& text)
{
    if (filterBox_->text() == text)
        应用筛选();
    else
        filterBox_->setText(text);  // filters through textChanged
}

void RuleListView::按颜色筛选(const QString& colour)
{
    设置筛选文字(颜色筛选文字(colour));
}

void RuleListView::设置附加条件(const 规则筛选::附加条件& condition)
{
    清除附加条件(condition.名称);
    附加_.append(condition);
    应用筛选();
}

void RuleListView::清除附加条件(const QString& name)
{
    const qsizetype removed = 附加_.removeIf([&name](const 规则筛选::附加条件& c) { return c.名称 == name; });
    if (removed > 0)
        应用筛选();
}

规则筛选 RuleListView::筛选条件() const
{
    规则筛选 f = 解析筛选文字(filterBox_->text());
    f.附加 = 附加_;
    return f;
}

bool RuleListView::正在筛选() const
{
    return filter_.正在筛选();
}

void RuleListView::应用筛选()
{
    if (table_ == nullptr)
        return;
    const 规则筛选 wanted = 筛选条件();
    if (wanted.为空()) {
        filter_.停止();
        run_ = 0;
        slowFilter_->stop();
        已应用_ = {};
        if (model_->已筛选()) {
            const qsizetype selected = 选中规则();
            {
                const QScopedValueRollback filling(正在填充_, true);
                model_->设置筛选结果(std::nullopt);
            }
            保持选中(selected);
        }
        显示规则数();
        emit filtered();
        return;
    }
    // A filter that narrows the one the rows passed looks at those rows alone.
    std::optional<std::vector<qint32>> from;
    if (model_->已筛选() && wanted.收窄自(已应用_))
        from = model_->筛选行();
    进行中_ = wanted;
    run_ = filter_.开始(*table_, wanted, std::move(from));
    slowFilter_->start();
}

void RuleListView::筛选完成(quint64 run, std::vector<qint32> elements)
{
    if (run != run_)
        return;
    run_ = 0;
    slowFilter_->stop();
    const qsizetype selected = 选中规则();
    {
        const QScopedValueRollback filling(正在填充_, true);
        model_->设置筛选结果(std::move(elements));
    }
    已应用_ = 进行中_;
    保持选中(selected);
    显示规则数();
    emit filtered();
}

// The rule selected before the rows changed stays selected, in sight, when it has a row.
void RuleListView::保持选中(qsizetype element)
{
    const QScopedValueRollback filling(正在填充_, true);
    const QModelIndex item = model_->index(model_->元素行(element), 0);
    if (item.isValid()) {
        list_->setCurrentIndex(item);
        list_->scrollTo(item);
    } else {
        list_->setCurrentIndex(QModelIndex());
    }
}

// An edit while a filtering runs: the run read the table as it was, so it starts again.
void RuleListView::筛选中途修改()
{
    if (filter_.正在筛选())
        应用筛选();
}

// ---------------------------------------------------------------------------------------------

bool RuleListView::有相同项(const QString& text) const
{
    if (table_ == nullptr)
        return false;
    const QString wanted = text.toLower();
    // A selector of ASCII only is compared in place (its lower case is its ASCII lower case);
    // any other through its lower-case copy. The table may hold hundreds of thousands of rules.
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
    for (qsizetype e = 1; e < table_->size(); ++e) {
        if (same(table_->选择符视图(e)) && ++count >= 2)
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
    model_->删除元素(row + 1, change);
    if (!成批_)
        筛选中途修改();
}

void RuleListView::成批改动(const std::function<void()>& change)
{
    {
        const QScopedValueRollback batch(成批_, true);
        const QScopedValueRollback filling(正在填充_, true);
        model_->成批改动(change);
    }
    筛选中途修改();
}

void RuleListView::插入行(int row, const std::function<void()>& change)
{
    const qsizetype element = row + 1;
    model_->插入元素(element, change, [this, element] {
        // The rule put in keeps a row when it passes the filter the rows passed.
        return 规则筛选器(已应用_).符合(*table_, element);
    });
    if (!成批_)
        筛选中途修改();
}

void RuleListView::行已改(int row)
{
    model_->元素已改(row + 1);
    筛选中途修改();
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

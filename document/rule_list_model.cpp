/*
 * Turns a rule table that it does not own into rows and cells for Qt's views. A row number becomes
 * an element index, either directly or through the sorted list in filtered_, and the column's
 * function then makes the cell for that element. Texts and line starts are kept per sheet in
 * caches_, which is filled from const methods and starts afresh with each table shown. Edits of
 * the table run as callbacks inside the editing methods, so that the table, rows_ and filtered_
 * change together. Big sheets have their line starts read on a worker thread, which hands each
 * result back through the event loop.
 */
#include "document/rule_list_model.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

int 行数上限(qsizetype rows)
{
    // Callers pass the table's size less one, so an empty table gives -1 here and becomes 0 rows.
    return int(std::clamp<qsizetype>(rows, 0, std::numeric_limits<int>::max()));
}

// A sheet of this many characters has its line starts found on a worker.
constexpr qsizetype kLinesElsewhereFrom = 4 * 1024 * 1024;

}  // namespace

RuleListModel::RuleListModel(QObject* parent) : QAbstractTableModel(parent)
{
    内置列定义();
}

RuleListModel::~RuleListModel()
{
    // The worker holds this, and destroying a std::thread that is still joinable ends the program,
    // so it is joined before the members go.
    停止读行首();
}

void RuleListModel::停止读行首()
{
    // Joining cannot take back results already queued for the window's thread. They carry the old
    // number and are dropped when they arrive.
    ++读行次_;
    if (读行停_)
        读行停_->store(true);
    if (读行线程_.joinable())
        读行线程_.join();  // it stops within a megabyte
    读行停_.reset();
}

// Needs caches_ to hold an entry for each sheet of table_ already, and the previous worker to be
// joined, since assigning over a joinable std::thread ends the program.
void RuleListModel::后台读行首()
{
    std::vector<std::pair<qsizetype, std::shared_ptr<const css::Sheet>>> big;
    for (qsizetype k = 0; table_ != nullptr && k < table_->样式表数(); ++k) {
        if (table_->样式表(k).source.size() >= kLinesElsewhereFrom) {
            big.emplace_back(k, table_->共享样式表(k));
            // Set before the worker starts, so that a cell painted meanwhile stays blank instead
            // of reading the whole sheet on the window's thread.
            caches_[size_t(k)].后台读行 = true;
        }
    }
    if (big.empty())
        return;
    读行停_ = std::make_shared<std::atomic_bool>(false);
    // The worker uses its own copies of the run number and the stop flag, and shares ownership of
    // the sheets, so their text stays alive while it reads. It touches no member itself; caches_
    // is changed only in the queued call.
    读行线程_ = std::thread([this, run = 读行次_, stop = 读行停_, big = std::move(big)] {
        for (const auto& [k, sheet] : big) {
            auto lines = std::make_shared<行首表>(QStringView(sheet->source));
            if (!lines->读完(*stop))
                return;
            // Taken on the window's thread; dropped if the model has gone or shows another table.
            QMetaObject::invokeMethod(
                this,
                [this, run, k = k, sheet = sheet, lines] {
                    if (run != 读行次_ || size_t(k) >= caches_.size())
                        return;
                    // Replaces whatever 行号 may have built for this sheet in the meantime, which
                    // comes from the same source text.
                    caches_[size_t(k)].行首 = std::move(*lines);
                    caches_[size_t(k)].后台读行 = false;
                    列已改(行列);
                },
                Qt::QueuedConnection);
        }
    });
}

void RuleListModel::内置列定义()
{
    // The column number is captured by value, because these functions outlive this call inside
    // columns_.
    const auto builtIn = [this](int column) {
        return [this, column](qsizetype element, int role) { return 内置数据(column, element, role); };
    };
    // The order must match the enum 内置列, whose values serve as indexes into columns_. The line
    // column's 0 exempts it from being narrowed.
    columns_ = {
        列{QStringLiteral("选择符"), builtIn(选择符列), 30},
        列{QStringLiteral("上下文"), builtIn(上下文列), 26},
        列{QStringLiteral("样式表"), builtIn(样式表列), 16},
        列{QStringLiteral("行"), builtIn(行列), 0},
    };
}

void RuleListModel::显示(const 规则表* table)
{
    // Comes before the caches are replaced, so that nothing read for the old table can land in the
    // new one's entries.
    停止读行首();
    beginResetModel();
    table_ = table;
    // Element 0 never gets a row: a table of size 5 gives 4 rows, for elements 1 to 4.
    rows_ = table ? 行数上限(table->size() - 1) : 0;
    filtered_.reset();
    caches_.clear();
    if (table)
        caches_.resize(size_t(table->样式表数()));
    endResetModel();
    后台读行首();
}

void RuleListModel::设置样式表名称(const QStringList& names)
{
    names_ = names;
    // 短名 rebuilds these when the two lists differ in length, so without this a new list of the
    // same length would go on showing the old names.
    shortNames_.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 样式表列), index(rowCount() - 1, 样式表列));
}

int RuleListModel::加入列(列 column)
{
    const int at = int(columns_.size());
    beginInsertColumns(QModelIndex(), at, at);
    columns_.push_back(std::move(column));
    endInsertColumns();
    return at;
}

void RuleListModel::设置行外观(std::function<QVariant(qsizetype element, int role)> look)
{
    look_ = std::move(look);
    全部已改();
}

void RuleListModel::列已改(int column)
{
    if (rowCount() > 0 && column >= 0 && column < columnCount())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void RuleListModel::全部已改()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RuleListModel::设置筛选结果(std::optional<std::vector<qint32>> elements)
{
    // Rebuilt in one go: telling the views of every range of rows that goes costs far more.
    beginResetModel();
    // The elements must be in ascending order without duplicates, because 元素行 and the edits below
    // search them by halving.
    filtered_ = std::move(elements);
    rows_ = table_ ? 行数上限(table_->size() - 1) : 0;
    endResetModel();
}

qint32 RuleListModel::行标签(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return filtered_ ? (*filtered_)[size_t(row)] : qint32(row + 1);
}

int RuleListModel::元素行(qsizetype element) const
{
    if (!filtered_)
        return element >= 1 && element <= rows_ ? int(element - 1) : -1;
    // With elements 3, 7 and 9 kept, 7 is found at row 1, while a search for 8 stops at 9, which
    // differs, and gives -1.
    const auto at = std::lower_bound(filtered_->begin(), filtered_->end(), qint32(element));
    return at != filtered_->end() && *at == element ? int(at - filtered_->begin()) : -1;
}

QString RuleListModel::行文本(int row) const
{
    const qint32 element = 行标签(row);
    return element > 0 && table_ ? table_->选择符(element) : QString();
}

void RuleListModel::成批改动(const std::function<void()>& change)
{
    beginResetModel();
    {
        // Edits made inside change skip their own begin and end calls, which must not be nested in
        // a reset.
        const QScopedValueRollback batch(成批_, true);
        change();
    }
    endResetModel();
}

// An element out of range returns without calling change, so the table then stays as it was. The
// caller must leave the removal itself to change.
void RuleListModel::删除元素(qsizetype e, const std::function<void()>& change)
{
    if (!filtered_) {
        const int row = int(e - 1);
        if (row < 0 || row >= rows_)
            return;
        if (!成批_)
            beginRemoveRows(QModelIndex(), row, row);
        // Runs between the begin and end calls, since Qt expects the old row count at the first
        // and the new one at the second.
        change();
        --rows_;
        if (!成批_)
            endRemoveRows();
        return;
    }
    if (table_ == nullptr || e < 1 || e >= table_->size())
        return;
    // The elements after e move up by one.
    const auto shift = [this, e] {
        // With 2, 5 and 8 kept, removing element 5 leaves 2 and 8, and 8 becomes 7. An element
        // that was hidden shifts the later ones just the same.
        for (auto it = std::upper_bound(filtered_->begin(), filtered_->end(), qint32(e)); it != filtered_->end(); ++it)
            --*it;
    };
    --rows_;
    // Looked up before change and the shift, while the kept numbers still match the table before
    // the removal.
    const int row = 元素行(e);
    if (row < 0) {
        change();
        shift();
        return;
    }
    if (!成批_)
        beginRemoveRows(QModelIndex(), row, row);
    change();
    filtered_->erase(filtered_->begin() + row);
    shift();
    if (!成批_)
        endRemoveRows();
}

void RuleListModel::插入元素(qsizetype e, const std::function<void()>& change, const std::function<bool()>& shown)
{
    if (table_ == nullptr)
        return;
    if (!filtered_) {
        const int row = int(e - 1);
        // A row equal to rows_ is allowed and appends after the last rule.
        if (row < 0 || row > rows_)
            return;
        if (!成批_)
            beginInsertRows(QModelIndex(), row, row);
        change();
        ++rows_;
        if (!成批_)
            endInsertRows();
        return;
    }
    if (e < 1 || e > table_->size())
        return;
    // Comes before any view is told, because shown tests the new element in the table and so
    // decides whether there is a row at all.
    change();
    ++rows_;
    // The elements from e on move down by one; the new one goes in before them.
    const auto from = std::lower_bound(filtered_->begin(), filtered_->end(), qint32(e));
    // Inserting at element 5 with 2, 5 and 8 kept first gives 2, 6 and 9. If the new rule is
    // shown, 5 then goes in at row 1, and the order holds.
    for (auto it = from; it != filtered_->end(); ++it)
        ++*it;
    // With no test given, the new rule stays hidden, but the count and the shifted numbers already
    // allow for it.
    if (!shown || !shown())
        return;
    const int row = int(from - filtered_->begin());
    if (!成批_)
        beginInsertRows(QModelIndex(), row, row);
    filtered_->insert(filtered_->begin() + row, qint32(e));
    if (!成批_)
        endInsertRows();
}

void RuleListModel::元素已改(qsizetype e)
{
    if (const int row = 元素行(e); row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// The cells

QString RuleListModel::上下文(qsizetype element) const
{
    const css::RuleRecord* record = table_ ? table_->规则记录(element) : nullptr;
    if (record == nullptr || record->context == 0)
        return {};
    const qsizetype k = table_->所在(element).样式表;
    样式表缓存& cache = caches_[size_t(k)];
    const css::Sheet& sheet = table_->样式表(k);
    // Sized on first use to the sheet's contexts, so that a record's context number indexes both
    // lists directly.
    if (cache.上下文.empty()) {
        cache.上下文.resize(sheet.contexts.size());
        cache.上下文已建.assign(sheet.contexts.size(), false);
    }
    const size_t c = record->context;
    if (c >= cache.上下文.size())
        return {};
    // A separate flag, rather than a check for an empty text, keeps a context whose text is empty
    // from being made again each time.
    if (!cache.上下文已建[c]) {
        cache.上下文[c] = 上下文文本(sheet, quint32(c));
        cache.上下文已建[c] = true;
    }
    return cache.上下文[c];
}

QString RuleListModel::样式表名(qsizetype element) const
{
    const qsizetype k = table_ ? table_->所在(element).样式表 : -1;
    return k >= 0 && k < names_.size() ? names_[k] : QString();
}

qsizetype RuleListModel::行号(qsizetype element) const
{
    const css::RuleRecord* record = table_ ? table_->规则记录(element) : nullptr;
    if (record == nullptr)
        return 0;
    const qsizetype k = table_->所在(element).样式表;
    样式表缓存& cache = caches_[size_t(k)];
    // Reads the sheet on the calling thread when nothing is cached yet, whatever its size. 内置数据
    // therefore checks for a running worker before it calls this.
    if (!cache.行首)
        cache.行首.emplace(QStringView(table_->样式表(k).source));
    return cache.行首->行号(record->preludeBegin);
}

int RuleListModel::行号位数() const
{
    // Starting at 1 gives at least one digit even without a table. A longest sheet of 250000
    // characters gives 6.
    qsizetype longest = 1;
    for (qsizetype k = 0; table_ != nullptr && k < table_->样式表数(); ++k)
        longest = std::max(longest, table_->样式表(k).source.size());
    return int(QString::number(longest).size());
}

// The last part of a path or address, what is left of it without its folders; "[网页内CSS]0"
// as it is.
QString RuleListModel::短名(qsizetype sheet) const
{
    if (shortNames_.size() != names_.size()) {
        shortNames_.clear();
        for (const QString& name : names_) {
            QString brief;
            // An address that ends in a slash has no file name, so its host stands in. If nothing
            // is left in either case, the whole name is used.
            if (name.contains(QStringLiteral("://"))) {
                const QUrl url(name);
                brief = url.fileName();
                if (brief.isEmpty())
                    brief = url.host();
            } else if (!name.startsWith(u'[')) {
                brief = QFileInfo(name).fileName();
            }
            shortNames_.append(brief.isEmpty() ? name : brief);
        }
    }
    return sheet >= 0 && sheet < shortNames_.size() ? shortNames_[sheet] : QString();
}

// Uses table_ unchecked: data returns early when there is no table, before any column's function
// is called.
QVariant RuleListModel::内置数据(int column, qsizetype element, int role) const
{
    switch (column) {
    case 选择符列:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return table_->选择符(element);
        break;
    case 上下文列:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return 上下文(element);
        break;
    case 样式表列:
        if (role == Qt::DisplayRole)
            return 短名(table_->所在(element).样式表);
        if (role == Qt::ToolTipRole)
            return 样式表名(element);
        break;
    case 行列: {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            break;
        // A big sheet's line numbers come when its line starts are found.
        const qsizetype k = table_->所在(element).样式表;
        // The cell fills in later, when the worker's result arrives and 列已改 tells the views to ask
        // again.
        if (k >= 0 && caches_[size_t(k)].后台读行 && !caches_[size_t(k)].行首)
            return {};
        const qsizetype line = 行号(element);
        if (line <= 0)
            return {};
        return role == Qt::DisplayRole ? QVariant(qlonglong(line)) : QVariant(QStringLiteral("第 %1 行").arg(line));
    }
    default:
        break;
    }
    return {};
}

int RuleListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // While filtered, the count comes from the kept elements; rows_ goes on counting the whole
    // table, so edits must keep both right.
    return filtered_ ? 行数上限(qsizetype(filtered_->size())) : rows_;
}

int RuleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() || table_ == nullptr)
        return {};
    const qint32 element = 行标签(index.row());
    if (role == Qt::UserRole)
        return element;
    const 列& column = columns_[size_t(index.column())];
    QVariant value = column.数据 ? column.数据(element, role) : QVariant();
    // The row's look is not asked for text or tooltips, so a cell left blank on purpose, such as a
    // line number not yet known, stays blank.
    if (!value.isValid() && look_ && role != Qt::DisplayRole && role != Qt::ToolTipRole)
        value = look_(element, role);
    return value;
}

QVariant RuleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return columns_[size_t(section)].标题;
    return {};
}

Qt::ItemFlags RuleListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

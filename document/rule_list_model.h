#pragma once
// The rows of the rule list ListView1: one per element of the rule table from 1 on, in table
// order, or, while the list is filtered, the elements the filter kept (still in table order).
// Each row's tag (Qt::UserRole, in every column) is the index of its element: every part of the
// window reaches a rule through it, never through the row's position.
//
// Columns: "选择符" (the selector exactly as the table holds it), "上下文" (the grouping rules
// around the rule: "@media (min-width: 768px)"), "样式表" (the sheet's name, its whole address
// in the tooltip) and "行" (the line of the sheet's source the rule's selector begins on). Each
// cell's text is made when a view asks for it, from the compact records of the CSS engine: the
// line from a table of line starts made once per sheet, a context's text once per context.
// Further columns are added with 加入列, and the look of whole rows (a greyed rule) with
// 设置行外观.
//
// Read-only. An edit of the table goes through 删除元素/插入元素/元素已改, which tell the views
// about that one row (no rebuild of the list).
#include "rules/rule_location.h"
#include "rules/rule_table.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class RuleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A column: its header, and its cells for an element and a role (Qt::DisplayRole,
    // Qt::ToolTipRole, Qt::TextAlignmentRole ...; an empty QVariant for what it does not say).
    // A fitted column that does not leave room for the others narrows down to 最少字数 average
    // characters (0: it keeps the width of its content).
    struct 列 {
        QString 标题;
        std::function<QVariant(qsizetype element, int role)> 数据;
        int 最少字数 = 0;
    };
    enum 内置列 : int { 选择符列 = 0, 上下文列, 样式表列, 行列 };

    explicit RuleListModel(QObject* parent = nullptr);
    ~RuleListModel() override;

    // Shows the rows of table (not owned: it stays as it is until 显示 is called again, with
    // nullptr to empty the list). The list is shown whole: a filter is applied again with
    // 设置筛选结果.
    void 显示(const 规则表* table);
    // The names of the table's sheets, in the table's order, as the sheet list shows them.
    void 设置样式表名称(const QStringList& names);

    // A further column, after the others; returns its number.
    int 加入列(列 column);
    const 列& 列定义(int column) const { return columns_[size_t(column)]; }
    // The look of a whole row (Qt::ForegroundRole, Qt::FontRole, Qt::BackgroundRole ...) for
    // an element; a column's own answer comes first.
    void 设置行外观(std::function<QVariant(qsizetype element, int role)> look);
    // What a column (or the rows' look) shows has changed for every row.
    void 列已改(int column);
    void 全部已改();

    // The rows: the elements given (in table order), or every element (nothing given).
    void 设置筛选结果(std::optional<std::vector<qint32>> elements);
    bool 已筛选() const { return filtered_.has_value(); }
    // The elements of the rows while filtered.
    const std::vector<qint32>& 筛选行() const { return *filtered_; }
    // The rules of the table, filtered or not.
    qsizetype 规则数() const { return table_ ? table_->size() - 1 : 0; }

    // The tag of a row: its element's index in the table; -1 for no row.
    qint32 行标签(int row) const;
    // The row of an element; -1 when it has none.
    int 元素行(qsizetype element) const;
    // The text of a row, as shown: its selector.
    QString 行文本(int row) const;

    // change removes (inserts) element e of the table; the views hear of its row alone. An
    // inserted element gets a row in a filtered list when shown() says it passes the filter
    // (asked after change).
    void 删除元素(qsizetype e, const std::function<void()>& change);
    void 插入元素(qsizetype e, const std::function<void()>& change, const std::function<bool()>& shown);
    // Element e was replaced.
    void 元素已改(qsizetype e);
    // The removals and insertions change makes, told to the views as one reset when it returns.
    void 成批改动(const std::function<void()>& change);

    // The cells' texts, as the columns make them.
    QString 上下文(qsizetype element) const;
    QString 样式表名(qsizetype element) const;  // the sheet list's name (its whole address)
    qsizetype 行号(qsizetype element) const;     // 0 when unknown
    // The most digits a line number of the table's sheets can have (no sheet has more lines
    // than characters).
    int 行号位数() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // What is made once per sheet of the table, when a cell first asks for it.
    struct 样式表缓存 {
        std::optional<行首表> 行首;
        bool 后台读行 = false;  // its line starts are being found on a worker
        std::vector<QString> 上下文;
        std::vector<bool> 上下文已建;
    };
    void 内置列定义();
    QVariant 内置数据(int column, qsizetype element, int role) const;
    QString 短名(qsizetype sheet) const;
    // The line starts of the big sheets found on a worker, so that the line of a rule far down
    // is not read for on the window's thread (a quarter of a second for eleven million lines).
    void 后台读行首();
    void 停止读行首();

    const 规则表* table_ = nullptr;
    int rows_ = 0;  // unfiltered: the table's elements from 1 on
    std::optional<std::vector<qint32>> filtered_;
    bool 成批_ = false;  // inside 成批改动: rows change without telling the views
    quint64 读行次_ = 0;  // which table the line starts being found belong to
    std::shared_ptr<std::atomic_bool> 读行停_;
    std::thread 读行线程_;
    std::vector<列> columns_;
    std::function<QVariant(qsizetype, int)> look_;
    QStringList names_;
    mutable QStringList shortNames_;
    mutable std::vector<样式表缓存> caches_;
};

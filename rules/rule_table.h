#pragma once
// The rule table 规则数组 of a document window: element 0 is an empty placeholder, then every
// rule of the document's sheets in extraction order (sheets in the order of the document's
// collection, rules in their order in the sheet), except the rules whose trimmed selector is
// empty. An element only names its sheet and its rule in that sheet; the texts stay in the
// parsed sheets and a string is built when a caller asks for one. Declarations are numbered
// from 1, as the placeholder of the old arrays took number 0.
//
// Copies are cheap to make: they share the sheets, and the elements until one of them is edited
// (a table of millions of rules is not copied for every view that keeps one); a copy can be read
// on another thread while the original is edited.
//
// Editing: an element can be replaced by a rule the table holds itself (the outcome of an edit:
// its selector and declarations as texts), removed, or put back; the elements after it move up
// or down by one, so that the elements from 1 on stay the rows of the rule list, in order.
// A replaced element still names the sheet and the rule of that sheet it stands for, whose
// record gives its grouping context and its span in the sheet's source as parsed.
#include "css/css_engine.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// A rule as texts: what the edit dialog shows and gives back, and what an edited element
// holds. Declarations are numbered from 0 here (no placeholder); a value keeps its !important.
struct 声明内容 {
    QString 属性名;
    QString 属性值;
    friend bool operator==(const 声明内容&, const 声明内容&) = default;
};
struct 规则内容 {
    QString 选择符;
    QList<声明内容> 声明;
    friend bool operator==(const 规则内容&, const 规则内容&) = default;
};

class 规则表 {
public:
    规则表();  // the placeholder alone

    // Appends the rules of one more sheet; returns its number among the table's sheets.
    qsizetype 加入样式表(std::shared_ptr<const css::Sheet> sheet);

    qsizetype size() const { return 展开_ ? qsizetype(元素_.size()) : 数_; }  // including the placeholder

    QStringView 选择符视图(qsizetype i) const;
    QString 选择符(qsizetype i) const { return 选择符视图(i).toString(); }
    qsizetype 声明数(qsizetype i) const;
    QStringView 属性名视图(qsizetype i, qsizetype j) const;  // j from 1 to 声明数(i)
    QStringView 属性值视图(qsizetype i, qsizetype j) const;
    QString 属性名(qsizetype i, qsizetype j) const { return 属性名视图(i, j).toString(); }
    QString 属性值(qsizetype i, qsizetype j) const { return 属性值视图(i, j).toString(); }

    // Where element i stands: its sheet's number among the table's sheets and its rule in that
    // sheet; both -1 for the placeholder or an index out of range.
    struct 位置 {
        qsizetype 样式表 = -1;
        qsizetype 规则 = -1;
    };
    位置 所在(qsizetype i) const;
    qsizetype 样式表数() const { return qsizetype(样式表_.size()); }
    const css::Sheet& 样式表(qsizetype k) const { return *样式表_[std::size_t(k)]; }
    // The same sheet, kept alive for as long as the pointer is held (by a worker, say).
    std::shared_ptr<const css::Sheet> 共享样式表(qsizetype k) const { return 样式表_[std::size_t(k)]; }
    // The record of element i (spans, context, kind); nullptr for the placeholder. For an
    // edited element: the record of the rule it stands for (its texts are not the element's).
    const css::RuleRecord* 规则记录(qsizetype i) const;

    // --- Editing ---
    // What an edit made of a rule: its texts, and the rule of the sheet it stands for.
    struct 编辑后规则 {
        规则内容 内容;
        qsizetype 样式表 = 0;
        qsizetype 原规则 = 0;
        css::RuleKind kind = css::RuleKind::Style;  // what the new text is
    };
    // An element as a value (what an undo puts back); only meaningful for this table and its
    // copies.
    struct 条目 {
        quint32 样式表 = 0xFFFFFFFF;
        quint32 规则 = 0xFFFFFFFF;
        friend bool operator==(const 条目&, const 条目&) = default;
    };
    条目 取条目(qsizetype i) const;
    // The table keeps the rule from here on (also in copies); the entry names it.
    条目 新条目(编辑后规则 rule);
    // Element i (1 ≤ i < size(); for 插入条目 also i == size()) replaced, removed, put in.
    void 替换条目(qsizetype i, 条目 e);
    void 删除条目(qsizetype i);
    void 插入条目(qsizetype i, 条目 e);
    // The edit element i holds, nullptr for a rule as parsed (or no element).
    const 编辑后规则* 编辑内容(qsizetype i) const;
    // Element i's texts, declarations from 0.
    规则内容 内容(qsizetype i) const;

private:
    // An element names a sheet of 样式表_ and a rule in it, or (sheet number k编辑) an edited
    // rule of 编辑_; 解析 and 编辑内容 are the places that tell the two apart.
    using 元素 = 条目;
    static constexpr quint32 k无 = 0xFFFFFFFF;     // the placeholder
    static constexpr quint32 k编辑 = 0xFFFFFFFE;   // an edited rule

    // The sheet of element i and its rule's number there, or nullptr (also for an edited one).
    const css::Sheet* 解析(qsizetype i, qsizetype* rule) const;
    // Declaration j (from 1) of element i and its sheet, or nullptr.
    const css::DeclarationRecord* 声明记录(qsizetype i, qsizetype j, const css::Sheet** sheet) const;

    // Element i as it stands.
    元素 元素at(qsizetype i) const;
    // The elements listed one by one, before the first change.
    void 展开();

    std::vector<std::shared_ptr<const css::Sheet>> 样式表_;
    // Until the first edit, and while every rule of every sheet has a selector, the elements
    // are the sheets' rules in order and are not listed: a run per sheet (eight bytes an
    // element less, 90 MB for eleven million rules). Then 元素_ lists them, the placeholder
    // first, shared between copies until one is edited.
    struct 段 {
        qsizetype 起点 = 0;  // its first element
        quint32 样式表 = 0;
        qsizetype 数 = 0;
    };
    std::vector<段> 段_;
    qsizetype 数_ = 1;
    bool 展开_ = false;
    QList<元素> 元素_;
    // Never shrinks: an entry that an undo took out may be put back by a redo.
    std::vector<std::shared_ptr<const 编辑后规则>> 编辑_;
};

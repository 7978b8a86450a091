#pragma once
// The rule table 规则数组 of a document window: element 0 is an empty placeholder, then every
// rule of the document's sheets in extraction order (sheets in the order of the document's
// collection, rules in their order in the sheet), except the rules whose trimmed selector is
// empty. An element only names its sheet and its rule in that sheet; the texts stay in the
// parsed sheets and a string is built when a caller asks for one. Declarations are numbered
// from 1, as the placeholder of the old arrays took number 0.
//
// Copies are cheap to make and share the sheets; a copy can be read on another thread.
#include "platform/css/css_engine.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class 规则表 {
public:
    规则表();  // the placeholder alone

    // Appends the rules of one more sheet; returns its number among the table's sheets.
    qsizetype 加入样式表(std::shared_ptr<const css::Sheet> sheet);

    qsizetype size() const { return qsizetype(元素_.size()); }  // including the placeholder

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
    // The record of element i (spans, context, kind); nullptr for the placeholder.
    const css::RuleRecord* 规则记录(qsizetype i) const;

private:
    // An element names a sheet of 样式表_ and a rule in it. Editing adds a second kind here:
    // elements whose sheet number is a reserved value and whose rule number indexes records
    // the table holds itself (a replaced rule's selector and declarations); 解析 is the one
    // place that turns an element into the sheet and rule the accessors read.
    struct 元素 {
        quint32 样式表;
        quint32 规则;
    };
    static constexpr quint32 k无 = 0xFFFFFFFF;  // the placeholder

    // The sheet of element i and its rule's number there, or nullptr.
    const css::Sheet* 解析(qsizetype i, qsizetype* rule) const;
    // Declaration j (from 1) of element i and its sheet, or nullptr.
    const css::DeclarationRecord* 声明记录(qsizetype i, qsizetype j, const css::Sheet** sheet) const;

    std::vector<std::shared_ptr<const css::Sheet>> 样式表_;
    std::vector<元素> 元素_;
};

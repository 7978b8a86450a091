/*
 * Flattens the rules of parsed sheets into one list of sheet-and-rule number pairs, and reads
 * selectors, declarations and records back through them. Adding a sheet appends its pairs; the
 * text, count and record accessors first resolve an index through 解析, so a bad index gives an
 * empty view, zero or nullptr. Shared ownership keeps the sheets alive.
 */
#include "document/rule_table.h"

#include "platform/trimmed.h"

规则表::规则表()
{
    元素_.push_back(元素{k无, k无});
}

qsizetype 规则表::加入样式表(std::shared_ptr<const css::Sheet> sheet)
{
    const qsizetype number = qsizetype(样式表_.size());
    if (!sheet)
        return number;
    const qsizetype n = sheet->ruleCount();
    qsizetype kept = 0;
    for (qsizetype r = 0; r < n; ++r)
        kept += platform::去空格视图(sheet->selector(r)).isEmpty() ? 0 : 1;
    元素_.reserve(元素_.size() + std::size_t(kept));
    for (qsizetype r = 0; r < n; ++r) {
        // The rule's own number in the sheet is stored, gaps included: if rule 1 of three has a
        // blank selector, the elements hold rules 0 and 2.
        if (!platform::去空格视图(sheet->selector(r)).isEmpty())
            元素_.push_back(元素{quint32(number), quint32(r)});
    }
    样式表_.push_back(std::move(sheet));
    return number;
}

const css::Sheet* 规则表::解析(qsizetype i, qsizetype* rule) const
{
    // When nullptr is returned, *rule is left unwritten, so callers test the sheet before using
    // it.
    if (i <= 0 || i >= size())
        return nullptr;
    const 元素 e = 元素_[std::size_t(i)];
    if (e.样式表 == k无)
        return nullptr;
    *rule = qsizetype(e.规则);
    return 样式表_[e.样式表].get();
}

QStringView 规则表::选择符视图(qsizetype i) const
{
    qsizetype rule = 0;
    const css::Sheet* sheet = 解析(i, &rule);
    // Selectors from the engine are folded: nothing at their edges to trim.
    return sheet ? sheet->selector(rule) : QStringView();
}

qsizetype 规则表::声明数(qsizetype i) const
{
    qsizetype rule = 0;
    const css::Sheet* sheet = 解析(i, &rule);
    return sheet ? sheet->declarationCount(rule) : 0;
}

const css::DeclarationRecord* 规则表::声明记录(qsizetype i, qsizetype j, const css::Sheet** sheet) const
{
    qsizetype rule = 0;
    *sheet = 解析(i, &rule);
    // With three declarations, j = 3 reads number 2 of the sheet's rule, while 0 and 4 give
    // nullptr with *sheet still set.
    if (*sheet == nullptr || j < 1 || j > (*sheet)->declarationCount(rule))
        return nullptr;
    return &(*sheet)->declaration(rule, j - 1);
}

QStringView 规则表::属性名视图(qsizetype i, qsizetype j) const
{
    const css::Sheet* sheet = nullptr;
    const css::DeclarationRecord* d = 声明记录(i, j, &sheet);
    return d ? sheet->name(*d) : QStringView();
}

QStringView 规则表::属性值视图(qsizetype i, qsizetype j) const
{
    const css::Sheet* sheet = nullptr;
    const css::DeclarationRecord* d = 声明记录(i, j, &sheet);
    return d ? sheet->value(*d) : QStringView();
}

规则表::位置 规则表::所在(qsizetype i) const
{
    if (i <= 0 || i >= size() || 元素_[std::size_t(i)].样式表 == k无)
        return {};
    const 元素 e = 元素_[std::size_t(i)];
    return 位置{qsizetype(e.样式表), qsizetype(e.规则)};
}

const css::RuleRecord* 规则表::规则记录(qsizetype i) const
{
    qsizetype rule = 0;
    const css::Sheet* sheet = 解析(i, &rule);
    return sheet ? &sheet->rules[std::size_t(rule)] : nullptr;
}

#include "rules/rule_table.h"

#include "platform/trimmed.h"

#include <algorithm>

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
    if (!展开_ && kept == n) {
        if (n > 0) {
            段_.push_back(段{数_, quint32(number), n});
            数_ += n;
        }
        样式表_.push_back(std::move(sheet));
        return number;
    }
    展开();
    元素_.reserve(元素_.size() + kept);
    for (qsizetype r = 0; r < n; ++r) {
        if (!platform::去空格视图(sheet->selector(r)).isEmpty())
            元素_.push_back(元素{quint32(number), quint32(r)});
    }
    样式表_.push_back(std::move(sheet));
    return number;
}

规则表::元素 规则表::元素at(qsizetype i) const
{
    if (展开_)
        return 元素_.at(i);
    if (i <= 0)
        return 元素{k无, k无};
    // The last run that starts at i or before.
    const auto run = std::upper_bound(段_.begin(), 段_.end(), i, [](qsizetype at, const 段& r) { return at < r.起点; }) - 1;
    return 元素{run->样式表, quint32(i - run->起点)};
}

void 规则表::展开()
{
    if (展开_)
        return;
    元素_.reserve(数_);
    for (const 段& run : 段_) {
        for (qsizetype r = 0; r < run.数; ++r)
            元素_.push_back(元素{run.样式表, quint32(r)});
    }
    段_.clear();
    展开_ = true;
}

const css::Sheet* 规则表::解析(qsizetype i, qsizetype* rule) const
{
    if (i <= 0 || i >= size())
        return nullptr;
    const 元素 e = 元素at(i);
    if (e.样式表 == k无 || e.样式表 == k编辑)
        return nullptr;
    *rule = qsizetype(e.规则);
    return 样式表_[e.样式表].get();
}

const 规则表::编辑后规则* 规则表::编辑内容(qsizetype i) const
{
    if (i <= 0 || i >= size())
        return nullptr;
    const 元素 e = 元素at(i);
    return e.样式表 == k编辑 ? 编辑_[e.规则].get() : nullptr;
}

QStringView 规则表::选择符视图(qsizetype i) const
{
    if (const 编辑后规则* edited = 编辑内容(i))
        return edited->内容.选择符;
    qsizetype rule = 0;
    const css::Sheet* sheet = 解析(i, &rule);
    // Selectors from the engine are folded: nothing at their edges to trim.
    return sheet ? sheet->selector(rule) : QStringView();
}

qsizetype 规则表::声明数(qsizetype i) const
{
    if (const 编辑后规则* edited = 编辑内容(i))
        return edited->内容.声明.size();
    qsizetype rule = 0;
    const css::Sheet* sheet = 解析(i, &rule);
    return sheet ? sheet->declarationCount(rule) : 0;
}

const css::DeclarationRecord* 规则表::声明记录(qsizetype i, qsizetype j, const css::Sheet** sheet) const
{
    qsizetype rule = 0;
    *sheet = 解析(i, &rule);
    if (*sheet == nullptr || j < 1 || j > (*sheet)->declarationCount(rule))
        return nullptr;
    return &(*sheet)->declaration(rule, j - 1);
}

QStringView 规则表::属性名视图(qsizetype i, qsizetype j) const
{
    if (const 编辑后规则* edited = 编辑内容(i))
        return j >= 1 && j <= edited->内容.声明.size() ? QStringView(edited->内容.声明[j - 1].属性名) : QStringView();
    const css::Sheet* sheet = nullptr;
    const css::DeclarationRecord* d = 声明记录(i, j, &sheet);
    return d ? sheet->name(*d) : QStringView();
}

QStringView 规则表::属性值视图(qsizetype i, qsizetype j) const
{
    if (const 编辑后规则* edited = 编辑内容(i))
        return j >= 1 && j <= edited->内容.声明.size() ? QStringView(edited->内容.声明[j - 1].属性值) : QStringView();
    const css::Sheet* sheet = nullptr;
    const css::DeclarationRecord* d = 声明记录(i, j, &sheet);
    return d ? sheet->value(*d) : QStringView();
}

规则表::位置 规则表::所在(qsizetype i) const
{
    if (const 编辑后规则* edited = 编辑内容(i))
        return 位置{edited->样式表, edited->原规则};
    if (i <= 0 || i >= size())
        return {};
    const 元素 e = 元素at(i);
    if (e.样式表 == k无)
        return {};
    return 位置{qsizetype(e.样式表), qsizetype(e.规则)};
}

const css::RuleRecord* 规则表::规则记录(qsizetype i) const
{
    const 位置 at = 所在(i);
    if (at.样式表 < 0)
        return nullptr;
    return &样式表_[std::size_t(at.样式表)]->rules[std::size_t(at.规则)];
}

规则表::条目 规则表::取条目(qsizetype i) const
{
    return i > 0 && i < size() ? 元素at(i) : 条目{};
}

规则表::条目 规则表::新条目(编辑后规则 rule)
{
    编辑_.push_back(std::make_shared<const 编辑后规则>(std::move(rule)));
    return 条目{k编辑, quint32(编辑_.size() - 1)};
}

void 规则表::替换条目(qsizetype i, 条目 e)
{
    if (i > 0 && i < size()) {
        展开();
        元素_[i] = e;
    }
}

void 规则表::删除条目(qsizetype i)
{
    if (i > 0 && i < size()) {
        展开();
        元素_.erase(元素_.begin() + i);
    }
}

void 规则表::插入条目(qsizetype i, 条目 e)
{
    if (i > 0 && i <= size()) {
        展开();
        元素_.insert(元素_.begin() + i, e);
    }
}

规则内容 规则表::内容(qsizetype i) const
{
    if (const 编辑后规则* edited = 编辑内容(i))
        return edited->内容;
    规则内容 out;
    out.选择符 = 选择符(i);
    const qsizetype n = 声明数(i);
    out.声明.reserve(n);
    for (qsizetype j = 1; j <= n; ++j)
        out.声明.append({属性名(i, j), 属性值(i, j)});
    return out;
}

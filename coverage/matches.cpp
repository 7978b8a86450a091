/*
 * Turns style sheets into numbered questions for a page and keeps the counts that come back. 登记样式表
 * gives each selector, list and media query a number and returns them as a request; 合并 joins
 * requests, 请求文本 writes one as JSON, and 记下回答 ties the reply to that same request by position and
 * stores it under a page made by 新页面. The number tables only grow, so a number stays valid as long
 * as its table, and the count lookups rely on each page's entries being sorted by number.
 */
#include "coverage/matches.h"

#include "coverage/selectors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace coverage {
namespace {

// Binary search, so counts must be sorted by number. Pages store no zeros, which makes an absent
// id mean 0 rather than an error.
qint64 found(const std::vector<std::pair<int, qint32>>& counts, int id)
{
    const auto it = std::lower_bound(counts.begin(), counts.end(), id,
                                     [](const std::pair<int, qint32>& c, int v) { return c.first < v; });
    return it != counts.end() && it->first == id ? it->second : 0;
}

std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b)
{
    std::vector<int> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

void sortUnique(std::vector<int>& v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Takes a vendor prefix off before comparing: in "-webkit-media" the second dash is at index 7,
// and what follows it is "media". The keyword must not be empty, since its first character is cut
// off.
bool isMedia(QStringView keyword)
{
    QStringView name = keyword.sliced(1);  // without "@"
    if (name.startsWith(u'-')) {
        const qsizetype dash = name.indexOf(u'-', 1);
        if (dash > 0)
            name = name.sliced(dash + 1);
    }
    return name.compare(u"media", Qt::CaseInsensitive) == 0;
}

// The number of key in ids; a key not seen yet gets the next one, with make() added to values
// under it.
template <typename Value, typename Make>
int numberOf(QHash<QString, int>& ids, std::vector<Value>& values, const QString& key, const Make& make)
{
    const auto it = ids.constFind(key);
    if (it != ids.constEnd())
        return it.value();
    // The next number is the current size, so ids and values must grow together and nothing may be
    // taken out of values.
    const int id = int(values.size());
    values.push_back(make());
    ids.insert(key, id);
    return id;
}

}  // namespace

int 匹配表::选择符号(QStringView selector)
{
    const QString key = selector.toString();
    return numberOf(选择符号_, 选择符_, key, [&key] { return 选择符项{key, coverage::判定形式(key), false}; });
}

int 匹配表::查选择符(QStringView selector) const
{
    return 选择符号_.value(selector.toString(), -1);
}

// The comma after each number keeps different lists apart: {1, 12} gives "1,12," and {11, 2} gives
// "11,2,", where both would be "112" without it. Order counts, so the same selectors in another
// order are another list.
QString 匹配表::列表键(const std::vector<int>& selectors)
{
    QString key;
    for (const int id : selectors) {
        key += QString::number(id);
        key += u',';
    }
    return key;
}

int 匹配表::列表号(const std::vector<int>& selectors)
{
    return numberOf(列表号_, 列表_, 列表键(selectors), [&selectors] { return selectors; });
}

int 匹配表::查列表(const std::vector<int>& selectors) const
{
    return 列表号_.value(列表键(selectors), -1);
}

int 匹配表::媒体号(QStringView query)
{
    const QString key = query.toString();
    return numberOf(媒体号_, 媒体_, key, [&key] { return key; });
}

int 匹配表::查媒体(QStringView query) const
{
    return 媒体号_.value(query.toString(), -1);
}

std::vector<QStringView> 媒体条件(const css::Sheet& sheet, const css::RuleRecord& rule)
{
    std::vector<QStringView> queries;
    // Contexts form a tree through parent; a bound keeps a damaged chain from looping.
    quint32 c = rule.context;
    for (std::size_t steps = 0; c != 0 && c < sheet.contexts.size() && steps < sheet.contexts.size(); ++steps) {
        const css::ContextRecord& context = sheet.contexts[c];
        if (isMedia(sheet.view(context.keyword)))
            queries.push_back(sheet.view(context.prelude));
        c = context.parent;
    }
    return queries;
}

匹配表::请求 匹配表::登记样式表(const css::Sheet& sheet)
{
    请求 r;
    std::vector<int> ids;
    QStringView previous;
    for (const css::RuleRecord& rule : sheet.rules) {
        // Done before the check for style rules, so the queries around other kinds of rule, such
        // as @font-face, are asked as well.
        for (const QStringView query : 媒体条件(sheet, rule))
            r.媒体.push_back(媒体号(query));
        if (rule.kind != css::RuleKind::Style)
            continue;
        const QStringView selector = sheet.view(rule.selector);
        if (selector.trimmed().isEmpty() || selector == previous)
            continue;  // a continuation has its rule's selector
        previous = selector;
        ids.clear();
        for (const 选择符位置& p : 拆分选择符列表(selector)) {
            const int id = 选择符号(selector.sliced(p.起点, p.终点 - p.起点));
            ids.push_back(id);
            r.选择符.push_back(id);
        }
        if (ids.size() > 1)
            r.列表.push_back(列表号(ids));
    }
    // unite needs this order, and it also puts the counts that 记下回答 appends in the order found
    // searches.
    sortUnique(r.选择符);
    sortUnique(r.列表);
    sortUnique(r.媒体);
    return r;
}

匹配表::请求 匹配表::合并(const 请求& a, const 请求& b)
{
    return 请求{unite(a.选择符, b.选择符), unite(a.列表, b.列表), unite(a.媒体, b.媒体)};
}

QByteArray 匹配表::请求文本(const 请求& r) const
{
    // The page knows places, not numbers: with selectors {4, 9}, a list of 9 and 4 is written [1,
    // 0]. 登记样式表 puts the members of a list into the same request, so each has a place.
    QHash<int, int> place;  // a selector's number -> its place in this request
    QJsonArray selectors;
    for (const int id : r.选择符) {
        place.insert(id, int(selectors.size()));
        const 选择符项& s = 选择符_[std::size_t(id)];
        QJsonArray item{s.text};
        if (s.judged != s.text)
            item.append(s.judged);
        selectors.append(item);
    }
    QJsonArray lists;
    for (const int id : r.列表) {
        QJsonArray members;
        for (const int s : 列表_[std::size_t(id)])
            members.append(place.value(s, -1));
        lists.append(members);
    }
    QJsonArray media;
    for (const int id : r.媒体)
        media.append(媒体_[std::size_t(id)]);
    return QJsonDocument(QJsonObject{{QStringLiteral("selectors"), selectors},
                                     {QStringLiteral("lists"), lists},
                                     {QStringLiteral("media"), media}})
        .toJson(QJsonDocument::Compact);
}

int 匹配表::新页面()
{
    页_.emplace_back();
    return int(页_.size()) - 1;
}

bool 匹配表::记下回答(int page, const 请求& r, const QByteArray& answer)
{
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    const QJsonArray selectors = o.value(QLatin1String("selectors")).toArray();
    const QJsonArray lists = o.value(QLatin1String("lists")).toArray();
    const QJsonArray media = o.value(QLatin1String("media")).toArray();
    // Counts are tied to numbers only by position, so a reply of another length cannot be assigned
    // and is refused before the page is touched. Text that is not a JSON object reads as an empty
    // one and is refused here too.
    if (o.isEmpty() || selectors.size() != qsizetype(r.选择符.size()) || lists.size() != qsizetype(r.列表.size())
        || media.size() != qsizetype(r.媒体.size()))
        return false;
    页面& p = 页_[std::size_t(page)];
    // Starting from an empty page lets a repeated answer replace the earlier one. The unknown
    // marks below sit on the selectors, not on the page, and stay set.
    p = 页面{};
    p.answered = true;
    p.elements = qint64(o.value(QLatin1String("elements")).toDouble());
    for (std::size_t k = 0; k < r.选择符.size(); ++k) {
        const qint64 n = qint64(selectors.at(qsizetype(k)).toDouble());
        if (n < 0)
            选择符_[std::size_t(r.选择符[k])].unknown = true;
        else if (n > 0)
            p.selectors.emplace_back(r.选择符[k], qint32(std::min<qint64>(n, INT32_MAX)));
    }
    for (std::size_t k = 0; k < r.列表.size(); ++k) {
        const qint64 n = qint64(lists.at(qsizetype(k)).toDouble());
        if (n > 0)
            p.lists.emplace_back(r.列表[k], qint32(std::min<qint64>(n, INT32_MAX)));
    }
    // Takes 0 and 1 as well as false and true: toInt gives 0 for a boolean, and toBool gives false
    // for a number.
    for (std::size_t k = 0; k < r.媒体.size(); ++k)
        if (media.at(qsizetype(k)).toInt() != 0 || media.at(qsizetype(k)).toBool())
            p.media.push_back(r.媒体[k]);
    // The request's numbers are sorted, and so are these.
    return true;
}

qint64 匹配表::选择符次数(int page, int selector) const
{
    return found(页_[std::size_t(page)].selectors, selector);
}

qint64 匹配表::列表次数(int page, int list) const
{
    return found(页_[std::size_t(page)].lists, list);
}

bool 匹配表::媒体符合(int page, int query) const
{
    const std::vector<int>& media = 页_[std::size_t(page)].media;
    return std::binary_search(media.begin(), media.end(), query);
}

}  // namespace coverage

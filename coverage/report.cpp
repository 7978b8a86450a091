/*
 * Turns judged rules into a coverage report, moves reports to and from JSON, joins partial ones
 * and prints them as text. 生成报告 fills a 覆盖报告 from the rule table, with byte offsets measured in
 * each sheet's encoding by 字节位置. 写报告JSON and 读取报告 are a matching pair, so a field changed in one
 * has to change in the other. 合并报告 lays the pages of the parts end to end and combines the
 * judgements rule by rule. Totals are not stored in the report: 汇总 works them out from the rules
 * each time.
 */
#include "coverage/report.h"

#include "output/json_writer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include <algorithm>
#include <map>

namespace coverage {
namespace {

// Distance in UTF-16 units between stored byte positions: a lookup measures at most 4095 units
// past a stored one, whatever the length of the sheet.
constexpr qsizetype kBlock = 4096;

结论 fromText(const QString& text)
{
    if (text == u"used")
        return 结论::使用;
    if (text == u"unused")
        return 结论::未使用;
    if (text == u"unknown")
        return 结论::未知;
    return 结论::未判定;
}

// Several parts' results for one rule or selector, combined.
结论 combine(结论 a, 结论 b)
{
    // One match anywhere proves a rule used, so 使用 outranks the rest. 未知 outranks 未使用, because a
    // part that could not tell keeps the whole from being called unused; 未判定 gives way to any
    // verdict.
    const auto rank = [](结论 c) {
        switch (c) {
        case 结论::使用: return 3;
        case 结论::未知: return 2;
        case 结论::未使用: return 1;
        case 结论::未判定: break;
        }
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

void writeJudgement(output::JsonWriter& j, 结论 c)
{
    // The flag is null both for unknown and for not judged; the text beside it tells them apart,
    // and that text is what 读取报告 reads.
    j.key("used");
    if (c == 结论::使用 || c == 结论::未使用)
        j.value(c == 结论::使用);
    else
        j.null();
    j.field("judgement", QString(结论文本(c)));
}

// The elements matched: in total and per page (null where not judged); null for a rule not
// counted.
void writeMatches(output::JsonWriter& j, bool counted, qint64 total, const QList<qint32>& pages)
{
    j.key("matches");
    if (!counted) {
        j.null();
        return;
    }
    j.beginObject();
    j.field("total", total);
    j.key("pages");
    j.beginArray();
    for (const qint32 n : pages) {
        if (n < 0)
            j.null();
        else
            j.value(n);
    }
    j.endArray();
    j.endObject();
}

// The inverse of writeMatches. out gets one entry per page whatever the input, -1 where the array
// is short or holds null, and surplus entries are dropped. False means the value was no object,
// which is how a rule that is not counted is written.
bool readMatches(const QJsonValue& v, qsizetype pages, qint64* total, QList<qint32>* out)
{
    out->fill(-1, pages);
    *total = 0;
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    *total = qint64(o.value(QLatin1String("total")).toDouble());
    const QJsonArray a = o.value(QLatin1String("pages")).toArray();
    for (qsizetype p = 0; p < a.size() && p < pages; ++p)
        (*out)[p] = a.at(p).isNull() ? -1 : qint32(a.at(p).toDouble());
    return true;
}

}  // namespace

字节位置::字节位置(const QString& text, const QByteArray& encoding) : text_(text), encoding_(encoding)
{
    const QByteArray e = encoding.toUpper();
    utf8_ = e.isEmpty() || e == "UTF-8" || e == "UTF8";
    // UTF-16 takes two bytes for each unit, so a position is turned into bytes by multiplying and
    // no table is built. An empty encoding is measured as UTF-8.
    if (e == "UTF-16LE" || e == "UTF-16BE" || e == "UTF-16")
        unit_ = 2;
    if (unit_ != 0)
        return;
    // blocks_[k] is the byte position of unit k * kBlock. Only full blocks add an entry: 10000
    // units give entries for 0, 4096 and 8192.
    blocks_.push_back(0);
    for (qsizetype b = 0; b + kBlock <= text.size(); b += kBlock)
        blocks_.push_back(blocks_.back() + bytesOf(b, b + kBlock));
}

qint64 字节位置::bytesOf(qsizetype begin, qsizetype end) const
{
    if (utf8_) {
        qint64 n = 0;
        const QChar* c = text_.constData();
        for (qsizetype i = begin; i < end; ++i) {
            const char16_t u = c[i].unicode();
            // Each half of a surrogate pair counts 2, which makes the 4 bytes UTF-8 needs for the
            // pair, and the sum stays right when a block boundary falls between the halves.
            n += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        }
        return n;
    }
    QStringEncoder encoder(encoding_.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return end - begin;
    return QByteArray(encoder.encode(QStringView(text_).sliced(begin, end - begin))).size();
}

qint64 字节位置::operator()(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, text_.size());
    if (unit_ != 0)
        return qint64(unit_) * position;
    const qsizetype block = std::min<qsizetype>(position / kBlock, qsizetype(blocks_.size()) - 1);
    return blocks_[std::size_t(block)] + bytesOf(block * kBlock, position);
}

// The digest is taken over the UTF-8 form of the decoded text, so the same text in two encodings
// gives the same value; it need not equal a hash of the sheet's own bytes.
QString 文本摘要(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

覆盖汇总 覆盖报告::汇总() const
{
    覆盖汇总 s = 汇总([](const 规则项&) { return true; }, -1);
    for (const 样式表项& sheet : 样式表)
        s.字节 += sheet.字节;
    return s;
}

覆盖汇总 覆盖报告::样式表汇总(qsizetype sheet) const
{
    覆盖汇总 s = 汇总([sheet](const 规则项& r) { return r.样式表 == sheet; }, -1);
    if (sheet >= 0 && std::size_t(sheet) < 样式表.size())
        s.字节 = 样式表[std::size_t(sheet)].字节;
    return s;
}

// A rule that is not counted has no figures per page, so it is taken on every page with its
// overall judgement. A counted one needs an entry of 0 or more, which also makes sure that 汇总 can
// index the page.
覆盖汇总 覆盖报告::页面汇总(qsizetype page) const
{
    // On one page: the rules judged there, by what they matched there.
    return 汇总([page](const 规则项& r) { return !r.计数 || (page < r.各页.size() && r.各页[page] >= 0); }, page);
}

// page is -1 for the whole report. Otherwise take must refuse counted rules that have no entry for
// the page, since their count is read by index below.
覆盖汇总 覆盖报告::汇总(const std::function<bool(const 规则项&)>& take, qsizetype page) const
{
    覆盖汇总 s;
    // Bytes by judgement, each span once: one inside another rule with the same judgement is in
    // that one's bytes.
    std::map<std::pair<int, qsizetype>, std::vector<std::pair<qint64, qint64>>> spans;
    for (const 规则项& r : 规则) {
        if (!take(r))
            continue;
        结论 c = r.判定;
        // On one page, a rule used elsewhere is unused if it matched nothing here. Unknown stays,
        // as a count of zero does not show that an unparsed selector would match nothing.
        if (page >= 0 && r.计数 && c != 结论::未知)
            c = r.各页[page] > 0 ? 结论::使用 : 结论::未使用;
        ++s.规则;
        switch (c) {
        case 结论::使用:
            ++s.使用;
            if (r.只在不符媒体下 && page < 0)
                ++s.媒体不符;
            break;
        case 结论::未使用: ++s.未使用; break;
        case 结论::未知: ++s.未知; break;
        case 结论::未判定: ++s.未判定; break;
        }
        // Offsets count from the start of their own sheet, so spans of different sheets must not
        // be compared; hence the sheet in the key.
        spans[{int(c), r.样式表}].emplace_back(r.偏移, r.偏移 + r.字节);
    }
    for (auto& [key, list] : spans) {
        // With the longer span first at equal starts, an outer rule comes before what it holds.
        // Spans 10-100 and 30-60 give 90 bytes: the second begins before covered, which is 100,
        // and is skipped.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        qint64 covered = -1;
        qint64 bytes = 0;
        for (const auto& [b, e] : list) {
            if (b < covered)
                continue;
            bytes += e - b;
            covered = e;
        }
        switch (结论(key.first)) {
        case 结论::使用: s.使用字节 += bytes; break;
        case 结论::未使用: s.未使用字节 += bytes; break;
        case 结论::未知: s.未知字节 += bytes; break;
        case 结论::未判定: break;
        }
    }
    return s;
}

覆盖报告 生成报告(const 规则表& table, const std::vector<规则结果>& results,
                  const std::vector<覆盖报告::页面项>& pages, const std::vector<样式表来源>& sheets,
                  const std::vector<QString>* after)
{
    覆盖报告 r;
    r.页面 = pages;
    std::vector<字节位置> bytes;
    std::vector<std::vector<qsizetype>> lineStarts;
    bytes.reserve(std::size_t(table.样式表数()));
    for (qsizetype k = 0; k < table.样式表数(); ++k) {
        const css::Sheet& sheet = table.样式表(k);
        const 样式表来源 from = std::size_t(k) < sheets.size() ? sheets[std::size_t(k)] : 样式表来源{};
        bytes.emplace_back(sheet.source, from.编码);
        覆盖报告::样式表项 info;
        info.地址 = from.地址;
        info.摘要 = 文本摘要(sheet.source);
        info.字节 = bytes.back()(sheet.source.size());
        if (after != nullptr && std::size_t(k) < after->size())
            info.删除后字节 = 字节位置((*after)[std::size_t(k)], from.编码)((*after)[std::size_t(k)].size());
        r.样式表.push_back(std::move(info));
        std::vector<qsizetype> starts{0};
        const QString& text = sheet.source;
        for (qsizetype p = 0; p < text.size(); ++p) {
            // A line ends at LF, at a lone CR, or at CRLF, where only the LF counts; taking the CR
            // as well would number such lines twice.
            if (text[p] == u'\n' || (text[p] == u'\r' && (p + 1 >= text.size() || text[p + 1] != u'\n')))
                starts.push_back(p + 1);
        }
        lineStarts.push_back(std::move(starts));
    }
    // Element 0 is the table's placeholder, so the report's rule at index k is element k + 1.
    for (qsizetype i = 1; i < table.size(); ++i) {
        覆盖报告::规则项 rule;
        const 规则表::位置 at = table.所在(i);
        const css::RuleRecord* record = table.规则记录(i);
        rule.选择符 = table.选择符(i);
        rule.样式表 = at.样式表;
        if (record != nullptr && at.样式表 >= 0) {
            const auto& starts = lineStarts[std::size_t(at.样式表)];
            // The number of line starts at or before the rule is its line, counted from 1: starts
            // 0, 10 and 25 with a rule at 12 give 2.
            rule.行 = std::upper_bound(starts.begin(), starts.end(), qsizetype(record->preludeBegin)) - starts.begin();
            const 字节位置& b = bytes[std::size_t(at.样式表)];
            rule.偏移 = b(record->preludeBegin);
            rule.字节 = b(record->end) - rule.偏移;
        }
        if (std::size_t(i) < results.size()) {
            const 规则结果& res = results[std::size_t(i)];
            rule.判定 = res.判定;
            rule.计数 = !res.各页.isEmpty();
            rule.合计 = res.合计;
            rule.各页 = res.各页;
            rule.只在不符媒体下 = res.只在不符媒体下;
            for (const 选择符结果& s : res.各选择符)
                rule.各选择符.push_back({s.选择符, s.判定, s.合计, s.各页});
        }
        r.规则.push_back(std::move(rule));
    }
    return r;
}

// why must point to a string, which is set on failure. out is assigned only once the whole
// document has been read, so a failed read leaves it as it was.
bool 读取报告(const QByteArray& json, 覆盖报告* out, QString* why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    const QJsonObject o = doc.object();
    if (error.error != QJsonParseError::NoError || !o.contains(QLatin1String("rules"))
        || !o.contains(QLatin1String("pages")) || !o.contains(QLatin1String("sheets"))) {
        *why = error.error != QJsonParseError::NoError
                   ? QStringLiteral("不是合法的 JSON（第 %1 个字节处：%2）").arg(error.offset).arg(error.errorString())
                   : QStringLiteral("不是 qinghe-css coverage --json 的结果");
        return false;
    }
    覆盖报告 r;
    for (const QJsonValue& v : o.value(QLatin1String("pages")).toArray()) {
        const QJsonObject p = v.toObject();
        r.页面.push_back({p.value(QLatin1String("address")).toString(),
                          p.value(QLatin1String("elements")).isNull() ? -1 : qint64(p.value(QLatin1String("elements")).toDouble()),
                          p.value(QLatin1String("status")).toString(), p.value(QLatin1String("message")).toString()});
    }
    QHash<QString, qsizetype> sheetIndex;
    for (const QJsonValue& v : o.value(QLatin1String("sheets")).toArray()) {
        const QJsonObject s = v.toObject();
        覆盖报告::样式表项 sheet;
        sheet.地址 = s.value(QLatin1String("address")).toString();
        sheet.摘要 = s.value(QLatin1String("sha256")).toString();
        sheet.字节 = qint64(s.value(QLatin1String("bytes")).toDouble());
        sheet.删除后字节 = s.contains(QLatin1String("bytesAfterRemoval")) ? qint64(s.value(QLatin1String("bytesAfterRemoval")).toDouble()) : -1;
        sheetIndex.insert(sheet.地址, qsizetype(r.样式表.size()));
        r.样式表.push_back(std::move(sheet));
    }
    // The page list of each rule is cut or filled to this length, so the pages have to be read
    // before the rules.
    const qsizetype pages = qsizetype(r.页面.size());
    for (const QJsonValue& v : o.value(QLatin1String("rules")).toArray()) {
        const QJsonObject o2 = v.toObject();
        覆盖报告::规则项 rule;
        rule.选择符 = o2.value(QLatin1String("selector")).toString();
        const QString sheet = o2.value(QLatin1String("sheet")).toString();
        if (!sheetIndex.contains(sheet)) {
            *why = QStringLiteral("规则“%1”的样式表 %2 不在 sheets 中").arg(rule.选择符, sheet);
            return false;
        }
        rule.样式表 = sheetIndex.value(sheet);
        rule.行 = qint64(o2.value(QLatin1String("line")).toDouble());
        rule.偏移 = qint64(o2.value(QLatin1String("offset")).toDouble());
        rule.字节 = qint64(o2.value(QLatin1String("bytes")).toDouble());
        rule.判定 = fromText(o2.value(QLatin1String("judgement")).toString());
        rule.计数 = readMatches(o2.value(QLatin1String("matches")), pages, &rule.合计, &rule.各页);
        // readMatches fills the list even when it returns false; emptied again, it marks the rule
        // as not counted.
        if (!rule.计数)
            rule.各页.clear();
        rule.只在不符媒体下 = o2.value(QLatin1String("onlyUnmatchedMedia")).toBool();
        for (const QJsonValue& sv : o2.value(QLatin1String("selectors")).toArray()) {
            const QJsonObject so = sv.toObject();
            覆盖报告::选择符项 s;
            s.文本 = so.value(QLatin1String("selector")).toString();
            s.判定 = fromText(so.value(QLatin1String("judgement")).toString());
            // The result can be ignored: an unknown selector is written with null matches, which
            // leaves a total of 0 and -1 for each page, and its judgement has been read already.
            readMatches(so.value(QLatin1String("matches")), pages, &s.合计, &s.各页);
            rule.各选择符.push_back(std::move(s));
        }
        r.规则.push_back(std::move(rule));
    }
    *out = std::move(r);
    return true;
}

// Each part's pages take a stretch of the joined page list that begins at pageBase. Parts of 2 and
// 3 pages make 5 in all, and page 0 of the second part becomes page 2. The full number is needed
// before any rule is added, so that a rule found in only one part has -1 on the pages of the
// others.
覆盖报告 合并报告(const std::vector<覆盖报告>& parts, QStringList* warnings)
{
    覆盖报告 merged;
    qsizetype totalPages = 0;
    for (const 覆盖报告& part : parts)
        totalPages += qsizetype(part.页面.size());
    QHash<QString, qsizetype> sheetIndex;
    // A rule by its identity: sheet address, offset, selector.
    QHash<QString, qsizetype> ruleIndex;
    std::vector<bool> usedAppliedSomewhere;  // a part where it was used said it applied
    qsizetype pageBase = 0;
    for (const 覆盖报告& part : parts) {
        const qsizetype n = qsizetype(part.页面.size());
        merged.页面.insert(merged.页面.end(), part.页面.begin(), part.页面.end());
        // Turns a sheet's number in this part into its number in the result. It is indexed by the
        // rule's 样式表 below, so each rule must name a sheet of its own part.
        std::vector<qsizetype> sheetMap;
        for (const 覆盖报告::样式表项& sheet : part.样式表) {
            const auto it = sheetIndex.constFind(sheet.地址);
            if (it == sheetIndex.constEnd()) {
                sheetIndex.insert(sheet.地址, qsizetype(merged.样式表.size()));
                sheetMap.push_back(qsizetype(merged.样式表.size()));
                merged.样式表.push_back(sheet);
                continue;
            }
            sheetMap.push_back(it.value());
            覆盖报告::样式表项& known = merged.样式表[std::size_t(it.value())];
            if (known.摘要 != sheet.摘要 && warnings != nullptr)
                warnings->append(QStringLiteral("样式表 %1 在各部分结果中的内容不同，同一条规则可能对不上。").arg(sheet.地址));
            known.删除后字节 = -1;  // only the combined result can tell
        }
        for (const 覆盖报告::规则项& rule : part.规则) {
            const qsizetype sheet = sheetMap[std::size_t(rule.样式表)];
            // The separator keeps the fields from running together: sheet 1 with offset 23 and
            // sheet 12 with offset 3 would otherwise both begin with "123".
            const QString key = QString::number(sheet) + u'\x1f' + QString::number(rule.偏移) + u'\x1f' + rule.选择符;
            auto it = ruleIndex.constFind(key);
            if (it == ruleIndex.constEnd()) {
                // A new rule is added blank and then goes through the same steps as one seen
                // before; keeping its counts here would add them twice.
                覆盖报告::规则项 fresh = rule;
                fresh.样式表 = sheet;
                fresh.判定 = 结论::未判定;
                fresh.合计 = 0;
                fresh.只在不符媒体下 = false;
                fresh.各页 = rule.计数 ? QList<qint32>(totalPages, -1) : QList<qint32>();
                for (覆盖报告::选择符项& s : fresh.各选择符) {
                    s.判定 = 结论::未判定;
                    s.合计 = 0;
                    s.各页 = QList<qint32>(totalPages, -1);
                }
                it = ruleIndex.insert(key, qsizetype(merged.规则.size()));
                merged.规则.push_back(std::move(fresh));
                usedAppliedSomewhere.push_back(false);
            }
            // Taken only after the push_back above, which may move the elements of merged.规则.
            覆盖报告::规则项& m = merged.规则[std::size_t(it.value())];
            m.判定 = combine(m.判定, rule.判定);
            if (rule.判定 == 结论::使用 && !rule.只在不符媒体下)
                usedAppliedSomewhere[std::size_t(it.value())] = true;
            m.计数 = m.计数 || rule.计数;
            if (rule.计数) {
                if (m.各页.size() != totalPages)
                    m.各页 = QList<qint32>(totalPages, -1);
                m.合计 += rule.合计;
                for (qsizetype p = 0; p < n && p < rule.各页.size(); ++p)
                    m.各页[pageBase + p] = rule.各页[p];
            }
            for (std::size_t s = 0; s < m.各选择符.size() && s < rule.各选择符.size(); ++s) {
                覆盖报告::选择符项& ms = m.各选择符[s];
                const 覆盖报告::选择符项& ps = rule.各选择符[s];
                ms.判定 = combine(ms.判定, ps.判定);
                ms.合计 += ps.合计;
                for (qsizetype p = 0; p < n && p < ps.各页.size(); ++p)
                    ms.各页[pageBase + p] = ps.各页[p];
            }
        }
        pageBase += n;
    }
    // Can be decided only after the last part, since one part where the rule applied clears the
    // flag. A rule used under an unmatched query in one part and unused in another still has it
    // set.
    for (std::size_t i = 0; i < merged.规则.size(); ++i)
        merged.规则[i].只在不符媒体下 = merged.规则[i].判定 == 结论::使用 && !usedAppliedSomewhere[i];
    return merged;
}

void 写报告JSON(const 覆盖报告& r, output::Utf8Sink& out)
{
    output::JsonWriter j(out);
    j.beginObject();
    j.key("pages");
    j.beginArray();
    for (const 覆盖报告::页面项& page : r.页面) {
        j.beginObject();
        j.field("address", page.地址);
        j.key("elements");
        if (page.元素数 < 0)
            j.null();
        else
            j.value(page.元素数);
        j.field("status", page.状态);
        j.field("message", page.说明);
        j.endObject();
    }
    j.endArray();
    j.key("sheets");
    j.beginArray();
    for (const 覆盖报告::样式表项& sheet : r.样式表) {
        j.beginObject();
        j.field("address", sheet.地址);
        j.field("sha256", sheet.摘要);
        j.field("bytes", sheet.字节);
        if (sheet.删除后字节 >= 0)
            j.field("bytesAfterRemoval", sheet.删除后字节);
        j.endObject();
    }
    j.endArray();
    j.key("rules");
    j.beginArray();
    for (const 覆盖报告::规则项& rule : r.规则) {
        j.beginObject();
        j.field("selector", rule.选择符);
        // Written as an address because the number has a meaning only within this report. A
        // negative 样式表 becomes a huge value in the cast and gives an empty address.
        j.field("sheet", std::size_t(rule.样式表) < r.样式表.size() ? r.样式表[std::size_t(rule.样式表)].地址 : QString());
        j.field("line", rule.行);
        j.field("offset", rule.偏移);
        j.field("bytes", rule.字节);
        writeJudgement(j, rule.判定);
        writeMatches(j, rule.计数, rule.合计, rule.各页);
        j.field("onlyUnmatchedMedia", rule.只在不符媒体下);
        if (!rule.各选择符.empty()) {
            j.key("selectors");
            j.beginArray();
            for (const 覆盖报告::选择符项& sel : rule.各选择符) {
                j.beginObject();
                j.field("selector", sel.文本);
                writeJudgement(j, sel.判定);
                // An unknown selector gets null, as a total of 0 would read as if it had been
                // counted and matched nothing.
                writeMatches(j, sel.判定 != 结论::未知, sel.合计, sel.各页);
                j.endObject();
            }
            j.endArray();
        }
        j.endObject();
    }
    j.endArray();
    // 读取报告 passes over this object, since the same sums follow from the rules.
    const 覆盖汇总 s = r.汇总();
    j.key("summary");
    j.beginObject();
    j.field("rules", s.规则);
    j.field("used", s.使用);
    j.field("unused", s.未使用);
    j.field("unknown", s.未知);
    j.field("notJudged", s.未判定);
    j.field("usedOnlyUnderUnmatchedMedia", s.媒体不符);
    j.field("bytes", s.字节);
    j.field("usedBytes", s.使用字节);
    j.field("unusedBytes", s.未使用字节);
    j.field("unknownBytes", s.未知字节);
    j.endObject();
    j.endObject();
    out.write('\n');
}

namespace {

QString 状态文本(const 覆盖报告::页面项& page)
{
    if (page.状态 == u"ok")
        return QStringLiteral("已检查");
    if (page.状态 == u"unsettled")
        return QStringLiteral("已检查（") + page.说明 + QStringLiteral("）");
    return QStringLiteral("失败：") + page.说明;
}

// "  [n] " before an entry of a list.
void 写编号(output::Utf8Sink& out, qint64 n)
{
    out.write(QLatin1StringView("  ["));
    out.writeNumber(n);
    out.write(QLatin1StringView("] "));
}

// The rules judged which (and, for the unused, the unused selectors of used lists) under
// their heading; nothing when there are none.
void 写规则清单(const 覆盖报告& r, 结论 which, QStringView heading, output::Utf8Sink& out)
{
    bool any = false;
    for (std::size_t i = 0; i < r.规则.size(); ++i) {
        const 覆盖报告::规则项& rule = r.规则[i];
        QStringList parts;
        // A used rule belongs among the unused ones when some of its selectors matched nothing.
        // For any other value of which, parts stays empty and the judgement alone decides.
        if (rule.判定 == 结论::使用 && which == 结论::未使用)
            for (const 覆盖报告::选择符项& sel : rule.各选择符)
                if (sel.判定 == 结论::未使用)
                    parts << sel.文本;
        if (rule.判定 != which && parts.isEmpty())
            continue;
        if (!any) {
            out.write(heading);
            out.write('\n');
            any = true;
        }
        // The number is the rule's place in the whole report, so it means the same rule in both
        // lists and can have gaps within each.
        写编号(out, qint64(i + 1));
        out.write(rule.选择符);
        if (!parts.isEmpty()) {
            out.write(u"  （其中未用到：");
            out.write(parts.join(QStringLiteral(", ")));
            out.write(u"）");
        }
        out.write(QLatin1StringView("  ("));
        if (std::size_t(rule.样式表) < r.样式表.size())
            out.write(r.样式表[std::size_t(rule.样式表)].地址);
        out.write(':');
        out.writeNumber(rule.行);
        out.write(QLatin1StringView(")\n"));
    }
}

}  // namespace

void 写报告(const 覆盖报告& r, output::Utf8Sink& out)
{
    out.write(u"网页数：");
    out.writeNumber(qint64(r.页面.size()));
    out.write('\n');
    for (std::size_t p = 0; p < r.页面.size(); ++p) {
        const 覆盖报告::页面项& page = r.页面[p];
        写编号(out, qint64(p + 1));
        out.write(page.地址);
        if (page.元素数 >= 0) {
            out.write(u"  元素 ");
            out.writeNumber(page.元素数);
        }
        out.write(u"  ");
        out.write(状态文本(page));
        out.write('\n');
    }
    out.write(u"样式表数：");
    out.writeNumber(qint64(r.样式表.size()));
    out.write('\n');
    for (std::size_t k = 0; k < r.样式表.size(); ++k) {
        const 覆盖报告::样式表项& sheet = r.样式表[k];
        写编号(out, qint64(k + 1));
        out.write(sheet.地址);
        out.write(u"  ");
        out.writeNumber(sheet.字节);
        out.write(u" 字节");
        if (sheet.删除后字节 >= 0) {
            out.write(u"，删除未使用的规则后 ");
            out.writeNumber(sheet.删除后字节);
            out.write(u" 字节");
        }
        out.write('\n');
    }
    const 覆盖汇总 s = r.汇总();
    out.write(u"规则数：");
    out.writeNumber(s.规则);
    out.write(u"；用到 ");
    out.writeNumber(s.使用);
    if (s.媒体不符 > 0) {
        out.write(u"（其中 ");
        out.writeNumber(s.媒体不符);
        out.write(u" 条只在与网页宽度不符的媒体查询下）");
    }
    out.write(u"；未用到 ");
    out.writeNumber(s.未使用);
    out.write(u"；未知 ");
    out.writeNumber(s.未知);
    out.write(u"；未判断 ");
    out.writeNumber(s.未判定);
    // These bytes cover whole unused rules; unused selectors of used rules are listed below but
    // not counted in.
    out.write(u"\n未用到的规则共 ");
    out.writeNumber(s.未使用字节);
    out.write(u" 字节（样式表共 ");
    out.writeNumber(s.字节);
    out.write(u" 字节）\n");
    写规则清单(r, 结论::未使用, u"未用到的规则（及规则中未用到的选择符）：", out);
    写规则清单(r, 结论::未知, u"未知的规则（网页引擎不能解析其选择符）：", out);
}

}  // namespace coverage

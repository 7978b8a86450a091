#include "rules/extraction.h"

#include "links/link_resolver.h"
#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "store/module_database.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The document's load errors and the sheets' warnings, shown once, together.
void 显示文档问题(const QStringList& errors, const QStringList& warnings)
{
    if (errors.isEmpty() && warnings.isEmpty())
        return;
    platform::showMessage(nullptr, (errors + warnings).join(QLatin1Char('\n')),
                          errors.isEmpty() ? platform::MessageIcon::Information
                                           : platform::MessageIcon::Critical);
}

// A declaration of the table that a part of the walk met first: its rule, its number, its key's
// digest.
struct 候选 {
    qsizetype 规则;
    qsizetype 声明;
    db::KeyDigest 摘要;
};

// The declarations of rules [begin, end) whose keys the part meets for the first time, in order.
std::vector<候选> 找出新键(const 规则表& table, qsizetype begin, qsizetype end)
{
    std::vector<候选> found;
    db::DigestSet met;
    db::KeyDigest digest;
    QByteArray scratch;
    for (qsizetype i = begin; i < end; ++i) {
        const QStringView selector = table.选择符视图(i);
        const qsizetype n = table.声明数(i);
        for (qsizetype j = 1; j <= n; ++j) {
            if (模板键摘要(selector, table.属性名视图(i, j), table.属性值视图(i, j), digest, scratch) && met.insert(digest))
                found.push_back({i, j, digest});
        }
    }
    return found;
}

// Candidates in the order of their digests: counted into buckets by the first two bytes (digests
// are spread evenly, so a bucket holds one or two), then each bucket sorted.
void 按摘要排序(std::vector<候选>& candidates)
{
    const auto less = [](const 候选& a, const 候选& b) { return db::digestLess(a.摘要, b.摘要); };
    if (candidates.size() < 4096) {
        std::sort(candidates.begin(), candidates.end(), less);
        return;
    }
    const auto bucket = [](const 候选& c) { return std::size_t(c.摘要[0]) << 8 | c.摘要[1]; };
    std::vector<std::size_t> starts(65537, 0);
    for (const 候选& c : candidates)
        ++starts[bucket(c) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    std::vector<候选> sorted(candidates.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (const 候选& c : candidates)
        sorted[next[bucket(c)]++] = c;
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        if (starts[b + 1] - starts[b] > 1)
            std::sort(sorted.begin() + std::ptrdiff_t(starts[b]), sorted.begin() + std::ptrdiff_t(starts[b + 1]), less);
    }
    candidates.swap(sorted);
}

// Cuts rules [from, table.size()) into at most `parts` runs of about as many declarations each:
// the first rule of each run, then table.size().
std::vector<qsizetype> 切分(const 规则表& table, qsizetype from, qsizetype declarations, int parts)
{
    std::vector<qsizetype> cuts{from};
    qsizetype seen = 0;
    for (qsizetype i = from; i < table.size() && qsizetype(cuts.size()) < parts; ++i) {
        seen += table.声明数(i);
        if (seen * parts >= declarations * qsizetype(cuts.size()))
            cuts.push_back(i + 1);
    }
    cuts.push_back(table.size());
    return cuts;
}

// The texts of the declarations to record, in the order of their digests (as `kept` is), built on
// up to `parts` threads, each into a table of its own.
std::vector<模板键表> 建立新行(const 规则表& table, const std::vector<候选>& kept, qsizetype perPart, int parts)
{
    const int builders = int(std::clamp<qsizetype>(qsizetype(kept.size()) / perPart, 1, parts));
    std::vector<模板键表> rows(static_cast<std::size_t>(builders));
    std::vector<std::jthread> workers;
    for (int k = 0; k < builders; ++k) {
        workers.emplace_back([&, k] {
            const std::size_t first = kept.size() * std::size_t(k) / std::size_t(builders);
            const std::size_t last = kept.size() * std::size_t(k + 1) / std::size_t(builders);
            qsizetype chars = 0;
            for (std::size_t i = first; i < last; ++i) {
                const 候选& c = kept[i];
                chars += table.选择符视图(c.规则).size() + table.属性名视图(c.规则, c.声明).size()
                         + table.属性值视图(c.规则, c.声明).size();
            }
            模板键表& part = rows[std::size_t(k)];
            part.预留(qsizetype(last - first), chars);
            for (std::size_t i = first; i < last; ++i) {
                const 候选& c = kept[i];
                part.加入(table.选择符视图(c.规则), table.属性名视图(c.规则, c.声明), table.属性值视图(c.规则, c.声明), c.摘要);
            }
        });
    }
    workers.clear();  // joined
    return rows;
}

// Hands every declaration of the table's rules from element `from` on to the store. The keys are
// built and hashed on several threads, one part of the rules each, while the store's keys are
// read ahead on this one (when that pays); only the keys that neither the store nor an earlier
// declaration has reach the store, in one transaction. The first declaration of a key is the one
// recorded.
void 记录规则(db::Connection* cnn, const 规则表& table, qsizetype from)
{
    if (!cnn || cnn->State() != 1 || cnn->hasFailure() || from >= table.size())
        return;
    qsizetype declarations = 0;
    for (qsizetype i = from; i < table.size(); ++i)
        declarations += table.声明数(i);
    constexpr qsizetype kPerPart = 4096;  // declarations: below this one thread is quicker
    // One core is left to the caller's own work (the batch command writes its output meanwhile).
    const int parts = int(std::clamp<qsizetype>(declarations / kPerPart, 1,
                                                 std::clamp<int>(int(std::thread::hardware_concurrency()) - 1, 1, 16)));
    const std::vector<qsizetype> cuts = 切分(table, from, declarations, parts);
    std::vector<std::vector<候选>> found(cuts.size() - 1);
    {
        std::vector<std::jthread> workers;
        for (std::size_t k = 0; k < found.size(); ++k)
            workers.emplace_back([&, k] { found[k] = 找出新键(table, cuts[k], cuts[k + 1]); });
        // Meanwhile the store's keys, when it is small beside the walk.
        预读模板键(cnn, declarations);
    }
    // In the order of the walk: a key a later part met again was met first by an earlier one.
    db::DigestSet met;
    std::vector<候选> kept;
    for (const std::vector<候选>& part : found) {
        for (const 候选& c : part) {
            if (met.insert(c.摘要) && !已知模板键(cnn, c.摘要))
                kept.push_back(c);
        }
    }
    found.clear();
    按摘要排序(kept);
    记录模板键(cnn, 建立新行(table, kept, kPerPart, parts));
}

}  // namespace

分解准备 准备分解(const html::Document& d)
{
    分解准备 prepared;
    prepared.问题 = d.errors();
    prepared.警告 = d.notes();
    const QString docUrl = d.url();
    const html::StyleSheetCollection& HssC = d.styleSheets();
    const int n = HssC.length();
    for (int i = 0; i < n; ++i) {
        const html::StyleSheet* Hss = HssC.item(i);
        if (Hss == nullptr) {
            platform::showMessage(
                nullptr,
                QStringLiteral("编号为 %1 的样式表无法读取，已跳过。").arg(i),
                platform::MessageIcon::Critical);
            continue;
        }

        样式表条目 entry;
        entry.index = i;
        if (Hss->href.isEmpty()) {
            entry.entry = QStringLiteral("[网页内CSS]") + QString::number(i);
            entry.heading = QStringLiteral("网址") + QString::number(i) + QStringLiteral("[网页内CSS]：") + docUrl;
        } else {
            const QString address = 解析网址(Hss->href, docUrl);
            entry.entry = address;
            entry.heading = QStringLiteral("网址") + QString::number(i) + QStringLiteral("：") + address;
        }
        // An imported sheet says which sheet imports it, and on what condition.
        if (!Hss->importedBy.isEmpty()) {
            entry.heading += QStringLiteral("（由 ") + Hss->importedBy + QStringLiteral(" 导入");
            if (!Hss->importCondition.isEmpty())
                entry.heading += QStringLiteral("，条件：") + Hss->importCondition;
            entry.heading += QStringLiteral("）");
        }
        if (Hss->parsed) {
            for (const QString& warning : Hss->parsed->warnings)
                prepared.警告.append(warning + QStringLiteral("：") + entry.entry);
            prepared.样式表内容.push_back(Hss->parsed);
        }
        prepared.样式表.append(std::move(entry));
    }
    return prepared;
}

规则表 分解规则(const std::vector<std::shared_ptr<const css::Sheet>>& sheets, db::Connection* cnn)
{
    规则表 table;
    for (const auto& sheet : sheets)
        table.加入样式表(sheet);
    if (cnn != nullptr)
        记录规则(cnn, table, 1);
    return table;
}

bool 结束分解(std::unique_ptr<db::Connection>& cnn, const 分解准备& prepared)
{
    const bool closed = 关闭连接(cnn);
    显示文档问题(prepared.问题, prepared.警告);
    return closed;
}

提取结果 加载DocCss到数组(const html::Document& d, bool 记录到库)
{
    提取结果 result;
    // One connection for the whole walk. When it cannot be opened, 连接数据库 has said so once
    // and cnn stays empty: the walk goes on and nothing is recorded.
    std::unique_ptr<db::Connection> cnn;
    if (记录到库)
        result.库失败 = !打开分解连接(cnn);
    const 分解准备 prepared = 准备分解(d);
    result.规则数组 = 分解规则(prepared.样式表内容, cnn.get());
    if (!结束分解(cnn, prepared))
        result.库失败 = true;
    result.样式表 = prepared.样式表;
    result.警告 = prepared.警告;
    return result;
}

bool 打开分解连接(std::unique_ptr<db::Connection>& cnn)
{
    QString 路径;
    QString 密码;
    return 连接数据库(cnn, 路径, 密码);
}

后台记录::后台记录(规则表 table, std::future<std::unique_ptr<db::Connection>> 预备)
    : table_(std::move(table)), 预备_(std::move(预备))
{
    worker_ = std::thread([this] {
        if (预备_.valid())
            cnn_ = 预备_.get();
        if (!cnn_ && !打开记录连接(cnn_, &说明_)) {
            成功_ = false;
            return;
        }
        记录规则(cnn_.get(), table_, 1);
        table_ = 规则表();  // the sheets are the caller's again (urls lets them go before its text)
        成功_ = 结束记录连接(cnn_, &说明_);
    });
}

后台记录::~后台记录()
{
    if (worker_.joinable())
        worker_.join();
}

bool 后台记录::结束()
{
    if (worker_.joinable())
        worker_.join();
    if (!已结束_ && !成功_)
        platform::showMessage(nullptr, 说明_);
    已结束_ = true;
    return 成功_;
}

QString 旧文本全文(const html::Document& d, const QList<样式表条目>& sheets)
{
    qsizetype size = 0;
    for (const 样式表条目& entry : sheets) {
        if (const html::StyleSheet* sheet = d.styleSheets().item(entry.index))
            size += entry.heading.size() + sheet->cssText.size() + 2 * kCrLf.size();
    }
    QString text;
    text.reserve(size);
    for (const 样式表条目& entry : sheets) {
        if (const html::StyleSheet* sheet = d.styleSheets().item(entry.index)) {
            text += entry.heading;
            text += kCrLf;
            text += sheet->cssText;
            text += kCrLf;
        }
    }
    return text;
}

/*
 * Takes pages through loading, sheet collection and counting, a bounded number at a time, and then
 * prepares the input for the judgement. A page goes from 下一页 through 载入完 and 计数 to 页面结束, which
 * hands its page object on and posts the next start. When no sheets were given, pages and sheet
 * reads meet in byKey_: a page is counted once its last outstanding sheet has been read. 结束
 * numbers the collected sheets before it emits finished, so the results are meant to be asked for
 * after that signal. Callbacks given to pages and the reader hold a weak pointer to alive_, which
 * expires with the run.
 */
#include "coverage/coverage_run.h"

#include <QTimer>

#include <algorithm>

namespace coverage {
namespace {

bool isNoMedia(const QString& media)
{
    const QString m = media.trimmed();
    return m.isEmpty() || m.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// 键 and 媒体 run in parallel, with one entry for each sheet taken from the page, so the same key can
// stand there twice.
struct CoverageCheck::页面状态 {
    QString 地址;
    QString 状态 = QStringLiteral("failed");
    QString 说明;
    std::unique_ptr<检查页面> 页;
    std::vector<QString> 键;    // the page's sheets, in its order
    std::vector<int> 媒体;      // the media each stands under on the page, by number; -1 none
    int 等待 = 0;               // sheets not yet read
    bool 已载入 = false;
    bool 已结束 = false;
};

// One entry is shared by all pages that load the sheet. 等待页面 holds a page once for each of its
// references, in step with that page's 等待 count.
struct CoverageCheck::样式表状态 {
    bool 读完 = false;
    bool 成功 = false;
    QString 地址;
    html::StyleSheet 样式表;
    匹配表::请求 请求;
    std::vector<int> 等待页面;
    int 序号 = -1;  // in sheets_, once the run has ended
};

CoverageCheck::CoverageCheck(检查设置 settings, QStringList pages, std::vector<已读样式表> sheets)
    : settings_(std::move(settings)), addresses_(std::move(pages)), fixed_(!sheets.empty()), sheets_(std::move(sheets))
{
    // At least one page must start, or the run would never reach 结束.
    settings_.并行 = std::max(1, settings_.并行);
    pages_.resize(std::size_t(addresses_.size()));
    for (qsizetype p = 0; p < addresses_.size(); ++p) {
        pages_[std::size_t(p)].地址 = addresses_.at(p);
        // Called once for each page in order, so that p numbers the same page in pages_ and in
        // matches_.
        matches_.新页面();
    }
    for (const 已读样式表& sheet : sheets_)
        if (sheet.样式表.parsed)
            fixedRequest_ = 匹配表::合并(fixedRequest_, matches_.登记样式表(*sheet.样式表.parsed));
}

CoverageCheck::~CoverageCheck()
{
    *alive_ = false;
}

void CoverageCheck::开始()
{
    if (started_)
        return;
    started_ = true;
    if (pages_.empty()) {
        // Posted, so that finished comes after 开始 has returned and a caller can still connect to
        // it.
        QTimer::singleShot(0, this, [this] { 结束(); });
        return;
    }
    const int starting = std::min<int>(settings_.并行, int(pages_.size()));
    for (int k = 0; k < starting; ++k)
        下一页();
}

void CoverageCheck::下一页()
{
    if (finished_ || next_ >= int(pages_.size()))
        return;
    const int p = next_++;
    ++running_;
    页面状态& page = pages_[std::size_t(p)];
    // A page object that has ended its work is reused before a new one is made, so no more than 并行
    // of them are created.
    if (!idle_.empty()) {
        page.页 = std::move(idle_.back());
        idle_.pop_back();
    } else {
        page.页 = settings_.新页面();
    }
    const std::weak_ptr<bool> alive = alive_;
    if (!fixed_)
        page.页->已链接 = [this, alive](QString pageUrl, QStringList links) {
            if (!alive.expired() && !finished_)
                预读(links, pageUrl);
        };
    page.页->载入(page.地址, [this, alive, p](检查页面::载入结果 result) {
        if (!alive.expired())
            载入完(p, std::move(result));
    });
}

void CoverageCheck::载入完(int p, 检查页面::载入结果 result)
{
    页面状态& page = pages_[std::size_t(p)];
    if (page.已结束)
        return;
    page.已载入 = true;
    // After a redirect the final address is the one used for reading sheets, naming inline ones
    // and reporting.
    if (!result.地址.isEmpty())
        page.地址 = result.地址;
    page.状态 = result.状态;
    page.说明 = result.说明;
    if (page.状态 == u"failed") {
        页面结束(p);
        return;
    }
    if (fixed_) {
        计数(p);
        return;
    }
    int inPage = 0;
    for (检查页面::样式表项& item : result.样式表) {
        if (!item.说明.isEmpty()) {
            if (!problems_.contains(item.说明))
                problems_.append(item.说明);
            continue;
        }
        QString key;
        if (item.内嵌) {
            ++inPage;
            // Keyed by its text, so the same inline sheet on several pages is parsed and
            // registered once; the prefix keeps such keys apart from addresses.
            key = QStringLiteral("inline:") + 文本摘要(item.文本);
        } else {
            key = item.地址;
        }
        page.键.push_back(key);
        page.媒体.push_back(isNoMedia(item.媒体) ? -1 : matches_.媒体号(item.媒体.trimmed()));
        // An entry that exists already, from another page or from 预读, is not read again.
        // References into a std::map stay valid while others are inserted.
        auto [it, fresh] = byKey_.try_emplace(key);
        样式表状态& sheet = it->second;
        if (fresh) {
            if (item.内嵌) {
                // The name comes from the first page seen with this text: its second inline sheet
                // becomes "<address>#style-2".
                sheet.地址 = page.地址 + QStringLiteral("#style-") + QString::number(inPage);
                sheet.样式表.cssText = item.文本;
                html::fillRules(&sheet.样式表, sheet.样式表.cssText);
                sheet.请求 = matches_.登记样式表(*sheet.样式表.parsed);
                sheet.读完 = sheet.成功 = true;
            } else {
                sheet.地址 = item.地址;
                sheet.样式表.href = item.地址;
                读取样式表(key, item.地址, page.地址);
            }
        }
        if (!sheet.读完) {
            ++page.等待;
            sheet.等待页面.push_back(p);
        }
    }
    // Also true for a page without sheets, or whose sheets had all been read for others.
    if (page.等待 == 0)
        计数(p);
}

// Starts the reads without making any page wait; 载入完 adds the page later if the read is still
// under way. A sheet no counted page ends up listing gets no number in 整理样式表.
void CoverageCheck::预读(const QStringList& links, const QString& pageAddress)
{
    for (const QString& address : links) {
        auto [it, fresh] = byKey_.try_emplace(address);
        if (!fresh)
            continue;
        it->second.地址 = address;
        it->second.样式表.href = address;
        读取样式表(address, address, pageAddress);
    }
}

void CoverageCheck::读取样式表(const QString& key, const QString& address, const QString& pageAddress)
{
    if (settings_.读取器 == nullptr) {
        // Posted because 载入完 adds its page to 等待页面 only after this call returns. The sheet ends as
        // read but not 成功.
        QTimer::singleShot(0, this, [this, key] {
            样式表状态& sheet = byKey_[key];
            sheet.读完 = true;
            for (const int p : std::exchange(sheet.等待页面, {}))
                if (--pages_[std::size_t(p)].等待 == 0)
                    计数(p);
        });
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    settings_.读取器->读取(address, pageAddress, [this, alive, key](html::StyleSheet read, QString error) {
        if (alive.expired() || finished_)
            return;
        样式表状态& sheet = byKey_[key];
        sheet.读完 = true;
        if (error.isEmpty() && read.parsed) {
            sheet.成功 = true;
            read.href = sheet.地址;
            sheet.样式表 = std::move(read);
            sheet.请求 = matches_.登记样式表(*sheet.样式表.parsed);
        } else if (!problems_.contains(error)) {
            problems_.append(error.isEmpty() ? QStringLiteral("无法读取样式表：") + sheet.地址 : error);
        }
        // The list is emptied before the counts start, so each wait is released once. A sheet that
        // failed releases its pages too: they are counted without its selectors.
        for (const int p : std::exchange(sheet.等待页面, {}))
            if (--pages_[std::size_t(p)].等待 == 0)
                计数(p);
    });
}

void CoverageCheck::计数(int p)
{
    页面状态& page = pages_[std::size_t(p)];
    if (page.已结束)
        return;
    // Holds the given sheets' selectors, or nothing when the pages bring their own; those are
    // merged in below together with the media of their links.
    匹配表::请求 request = fixedRequest_;
    if (!fixed_) {
        for (std::size_t k = 0; k < page.键.size(); ++k) {
            const 样式表状态& sheet = byKey_[page.键[k]];
            if (sheet.成功)
                request = 匹配表::合并(request, sheet.请求);
            if (page.媒体[k] >= 0)
                request = 匹配表::合并(request, 匹配表::请求{{}, {}, {page.媒体[k]}});
        }
    }
    const std::weak_ptr<bool> alive = alive_;
    const QByteArray text = matches_.请求文本(request);
    // The request is captured by value, since the answer can only be read against the very request
    // that was sent.
    page.页->计数(text, [this, alive, p, request](QByteArray answer) {
        if (alive.expired())
            return;
        页面状态& page = pages_[std::size_t(p)];
        if (page.已结束)
            return;
        if (!matches_.记下回答(p, request, answer)) {
            page.状态 = QStringLiteral("failed");
            page.说明 = QStringLiteral("网页没有给出计数结果：") + page.地址;
        }
        页面结束(p);
    });
}

void CoverageCheck::页面结束(int p)
{
    页面状态& page = pages_[std::size_t(p)];
    if (page.已结束)
        return;
    page.已结束 = true;
    if (page.页)
        idle_.push_back(std::move(page.页));
    --running_;
    ++done_;
    Q_EMIT progress(done_, int(pages_.size()));
    if (done_ == int(pages_.size())) {
        结束();
        return;
    }
    // The next page starts on the event loop, not inside the page's own call.
    const std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired())
            下一页();
    });
}

void CoverageCheck::取消()
{
    if (finished_)
        return;
    // Marking the pages as ended makes a late load or count answer return without effect. Pages
    // already counted keep their results.
    for (页面状态& page : pages_) {
        if (!page.已结束) {
            page.已结束 = true;
            page.状态 = QStringLiteral("failed");
            page.说明 = QStringLiteral("已取消：") + page.地址;
            page.页.reset();
        }
    }
    idle_.clear();
    结束();
}

// With page 0 loading a and b, and page 1 loading b and c, the numbers are a 0, b 1, c 2. Pages
// without an answer add nothing.
void CoverageCheck::整理样式表()
{
    if (fixed_)
        return;
    // In the order the pages (in the order given) load them.
    for (const 页面状态& page : pages_) {
        if (!matches_.已回答(int(&page - pages_.data())))
            continue;
        for (const QString& key : page.键) {
            样式表状态& sheet = byKey_[key];
            if (!sheet.成功 || sheet.序号 >= 0)
                continue;
            sheet.序号 = int(sheets_.size());
            sheets_.push_back(已读样式表{sheet.地址, sheet.样式表});
        }
    }
}

void CoverageCheck::结束()
{
    if (finished_)
        return;
    // Set before the signal, so that a slot calling 取消 returns at once.
    finished_ = true;
    整理样式表();
    idle_.clear();
    Q_EMIT finished();
}

std::vector<覆盖报告::页面项> CoverageCheck::页面() const
{
    std::vector<覆盖报告::页面项> out;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        const 页面状态& page = pages_[p];
        const bool counted = matches_.已回答(int(p));
        // A page without an answer is reported as failed with -1 elements, whatever its load state
        // said.
        out.push_back({page.地址, counted ? matches_.元素数(int(p)) : -1, counted ? page.状态 : QStringLiteral("failed"),
                       page.说明});
    }
    return out;
}

bool CoverageCheck::有失败页面() const
{
    for (std::size_t p = 0; p < pages_.size(); ++p)
        if (!matches_.已回答(int(p)))
            return true;
    return false;
}

判定输入 CoverageCheck::输入(const 规则表& table) const
{
    判定输入 in;
    in.表 = &table;
    in.匹配 = &matches_;
    in.页数 = int(pages_.size());
    in.判定页面.resize(sheets_.size());
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        if (!matches_.已回答(int(p)))
            continue;
        if (fixed_) {
            for (auto& pages : in.判定页面)
                pages.push_back(int(p));
            continue;
        }
        const 页面状态& page = pages_[p];
        for (std::size_t k = 0; k < page.键.size(); ++k) {
            const auto it = byKey_.find(page.键[k]);
            if (it == byKey_.end() || it->second.序号 < 0)
                continue;
            std::vector<int>& pages = in.判定页面[std::size_t(it->second.序号)];
            // Pages are visited in ascending order, so comparing with the last entry is enough to
            // list a page once when it links the sheet twice.
            if (pages.empty() || pages.back() != int(p))
                pages.push_back(int(p));
            if (page.媒体[k] >= 0)
                in.样式表媒体[{it->second.序号, int(p)}] = page.媒体[k];
        }
    }
    return in;
}

}  // namespace coverage

/*
 * Decides which rules of the table a filter keeps and runs that search off the window's thread.
 * The typed text is parsed into a 规则筛选, from which a 规则筛选器 is built to test single elements; 筛选
 * applies it to all candidates, sharing long lists among threads. 开始 runs this on one worker with
 * a copy of the table and reports through finished() on the object's own thread. One run is alive
 * at a time: starting another stops and joins the last. Each run has its own stop flag and number,
 * by which a late outcome is recognised and dropped.
 */
#include "document/rule_list_filter.h"

#include "analysis/values.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringMatcher>

#include <algorithm>

namespace {

// The prefix is accepted with an ASCII or a full-width colon; 颜色筛选文字 writes the first form.
const QString kColourPrefixes[] = {QStringLiteral("颜色:"), QStringLiteral("颜色：")};

// Rules looked at between two looks at the stop flag.
constexpr qsizetype kStopCheck = 512;
// A table shorter than this is filtered by one thread.
constexpr qsizetype kRulesPerThread = 20000;
constexpr int kMostThreads = 8;

bool isCustomProperty(QStringView name)
{
    // Two dashes alone are not a custom property; at least one character has to follow, as in
    // "--x".
    return name.size() > 2 && name[0] == u'-' && name[1] == u'-';
}

// Whether plain keywords such as "red" are colours in the values of a property, as the
// statistics decide it. lower is the name in lower case (custom properties as written).
bool keywordColours(QStringView lower)
{
    if (isCustomProperty(lower))
        return true;
    // A vendor-prefixed name is judged by the name behind its prefix, unless it counts as a
    // property hack.
    const bool prefixed = !analysis::isPropertyHack(lower) && analysis::hasVendorPrefix(lower);
    return !analysis::keywordsAreNames(prefixed ? analysis::withoutVendorPrefix(lower) : lower);
}

bool hasUpperAscii(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; });
}

}  // namespace

// True when whatever this filter keeps the earlier one kept too, so that the earlier rows can
// serve as candidates. Typing on from "col" to "color" narrows; going back from "color" to "col"
// does not, and needs the whole table.
bool 规则筛选::收窄自(const 规则筛选& earlier) const
{
    if (!earlier.文字.isEmpty() && !文字.contains(earlier.文字, Qt::CaseInsensitive))
        return false;
    if (!earlier.颜色.isEmpty() && 颜色.compare(earlier.颜色, Qt::CaseInsensitive) != 0)
        return false;
    for (const 附加条件& e : earlier.附加) {
        // Extra conditions are matched by name alone, since functions cannot be compared: the same
        // name has to stand for the same test.
        const bool kept = std::any_of(附加.begin(), 附加.end(), [&e](const 附加条件& c) { return c.名称 == e.名称; });
        if (!kept)
            return false;
    }
    return true;
}

规则筛选 解析筛选文字(const QString& text)
{
    规则筛选 f;
    const QString trimmed = text.trimmed();
    for (const QString& prefix : kColourPrefixes) {
        if (trimmed.startsWith(prefix)) {
            f.颜色 = trimmed.mid(prefix.size()).trimmed();
            return f;
        }
    }
    // Text that is not blank is kept with its outer spaces, which then take part in the search.
    // Blank text, or a colour prefix with nothing after it, gives an empty filter that keeps every
    // rule.
    if (!trimmed.isEmpty())
        f.文字 = text;
    return f;
}

QString 颜色筛选文字(const QString& colour)
{
    return kColourPrefixes[0] + colour;
}

struct 规则筛选器::Data {
    规则筛选 filter;
    QStringMatcher matcher;
    bool text = false;
};

规则筛选器::规则筛选器(规则筛选 filter) : d(std::make_unique<Data>())
{
    d->text = !filter.文字.isEmpty();
    if (d->text)
        d->matcher = QStringMatcher(filter.文字, Qt::CaseInsensitive);
    // Moved last, because the lines above still read the text from filter.
    d->filter = std::move(filter);
}

规则筛选器::~规则筛选器() = default;

// The text, the colour and the extra conditions must all hold, and a part left empty is met. The
// text may be found in the selector or in any one name or value, but not across them. Declarations
// count from 1.
bool 规则筛选器::符合(const 规则表& table, qsizetype element) const
{
    const 规则筛选& f = d->filter;
    const qsizetype n = table.声明数(element);
    if (d->text) {
        bool found = d->matcher.indexIn(table.选择符视图(element)) >= 0;
        for (qsizetype j = 1; j <= n && !found; ++j)
            found = d->matcher.indexIn(table.属性名视图(element, j)) >= 0 || d->matcher.indexIn(table.属性值视图(element, j)) >= 0;
        if (!found)
            return false;
    }
    if (!f.颜色.isEmpty()) {
        // Reused from call to call to spare allocations, and one per thread because helpers test
        // elements at the same time.
        thread_local analysis::ValueScan scan;
        bool found = false;
        for (qsizetype j = 1; j <= n && !found; ++j) {
            const QStringView name = table.属性名视图(element, j);
            // A lower-case copy is made only for names with capitals. Custom properties stay as
            // written, since their case is significant.
            const bool keywords = !isCustomProperty(name) && hasUpperAscii(name) ? keywordColours(name.toString().toLower())
                                                                                 : keywordColours(name);
            analysis::scanValue(analysis::withoutImportant(table.属性值视图(element, j)), keywords, scan);
            found = std::any_of(scan.colors.begin(), scan.colors.end(),
                                [&f](QStringView c) { return c.compare(f.颜色, Qt::CaseInsensitive) == 0; });
        }
        if (!found)
            return false;
    }
    // A condition without a function counts as met.
    return std::all_of(f.附加.begin(), f.附加.end(),
                       [&](const 规则筛选::附加条件& c) { return !c.符合 || c.符合(table, element); });
}

// ---------------------------------------------------------------------------------------------

RuleListFilter::RuleListFilter(QObject* parent) : QObject(parent) {}

// The worker uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is joined first.
RuleListFilter::~RuleListFilter()
{
    停止();
}

void RuleListFilter::等待()
{
    if (worker_.joinable())
        worker_.join();
}

void RuleListFilter::停止()
{
    // The flag is raised before the join, so the worker breaks off early instead of finishing the
    // table.
    if (stop_)
        stop_->store(true);
    running_ = 0;
    等待();
}

std::vector<qint32> RuleListFilter::筛选(const 规则表& table, const 规则筛选器& filter, const std::vector<qint32>* from,
                                         int threads, const std::atomic<bool>* stop)
{
    // The candidates: the rows of an earlier run, or every element from 1 on.
    const qsizetype total = from != nullptr ? qsizetype(from->size()) : table.size() - 1;
    const auto element = [from](qsizetype k) { return from != nullptr ? qsizetype((*from)[size_t(k)]) : k + 1; };
    const auto stretch = [&](qsizetype begin, qsizetype end, std::vector<qint32>& out) {
        for (qsizetype k = begin; k < end; ++k) {
            // Looked at on the first element and every 512 after it. A stopped stretch leaves a
            // partial result, so the caller has to look at the flag before using it.
            if ((k - begin) % kStopCheck == 0 && stop != nullptr && stop->load(std::memory_order_relaxed))
                return;
            const qsizetype e = element(k);
            if (filter.符合(table, e))
                out.push_back(qint32(e));
        }
    };
    if (threads <= 0) {
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        // 50000 candidates give 2 threads and 200000 on 4 cores give 4; fewer than 20000 divide to
        // 0 and are raised to 1. The core count itself may be reported as 0, hence the max above.
        threads = int(std::clamp<qsizetype>(total / kRulesPerThread, 1, std::min(cores, kMostThreads)));
    }
    std::vector<std::vector<qint32>> parts(size_t(std::max(threads, 1)));
    if (parts.size() == 1) {
        stretch(0, total, parts[0]);
        return std::move(parts[0]);
    }
    {
        std::vector<std::jthread> helpers;
        const qsizetype n = qsizetype(parts.size());
        // The bounds of neighbouring parts meet without gap or overlap: 10 candidates in 3 parts
        // give 0-3, 3-6 and 6-10. Each thread writes only to its own vector, so no lock is needed.
        for (qsizetype p = 1; p < n; ++p)
            helpers.emplace_back([&, p] { stretch(total * p / n, total * (p + 1) / n, parts[size_t(p)]); });
        stretch(0, total / n, parts[0]);
    }  // the helpers are joined here
    size_t kept = 0;
    for (const auto& part : parts)
        kept += part.size();
    std::vector<qint32> out;
    out.reserve(kept);
    // Joined in the order of the parts, which keeps the candidates' order whatever thread finishes
    // first.
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

quint64 RuleListFilter::开始(const 规则表& table, const 规则筛选& filter, std::optional<std::vector<qint32>> from)
{
    停止();
    const quint64 run = ++last_;
    running_ = run;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The worker reads its own copy of the table (the window's may be edited meanwhile) and
    // gives its outcome to this object on its thread; the object waits for it before it goes.
    worker_ = std::thread([this, run, stop = stop_, table, filter, from = std::move(from)] {
        const 规则筛选器 tester(filter);
        std::vector<qint32> kept = 筛选(table, tester, from ? &*from : nullptr, 0, stop.get());
        // A stopped run has only part of the rows, so it reports nothing.
        if (stop->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, run, stop, kept = std::move(kept)]() mutable {
                // Tested again on the object's thread: the run may have been stopped while this
                // call was waiting in the event queue.
                if (stop->load() || run != running_)
                    return;
                running_ = 0;
                // The worker has nothing left to do but return, so the join is short. It comes
                // before the signal so that a receiver can call 开始 at once.
                等待();
                emit finished(run, std::move(kept));
            },
            Qt::QueuedConnection);
    });
    return run;
}

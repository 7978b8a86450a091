#include "web/page_snapshot.h"

#include "rules/sheet_imports.h"
#include "web/messages.h"
#include "web/page_scripts.h"
#include "web/sheet_fetcher.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <algorithm>
#include <utility>

namespace web {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// The listing names the sheets (addresses and sizes, no texts); past this it stops.
constexpr qint64 kListingLimit = 16 * kMegabyte;
// Page texts are taken in calls of about this size (a bigger text comes alone).
constexpr qint64 kTakeBatch = 8 * kMegabyte;
// At most this many sheets are imported into one document.
constexpr int kMaxImports = 500;
// What a cancelled snapshot still waits for the page itself (its listing, its texts).
constexpr auto kCancelGrace = std::chrono::milliseconds(1000);

// A text of the page is named "[网页内CSS]N" after its place N in the document, known only
// when the snapshot ends (imported sheets may come before it): until then its name in messages
// is this mark.
QString pageTextMark(std::size_t entry)
{
    return QChar(0xE000) + QString::number(entry) + QChar(0xE001);
}

}  // namespace

// One sheet of a snapshot: listed by the page, or imported by one of them.
struct PageSnapshot::Entry {
    bool inPage = false;  // a <style>: its text is taken from the page
    QString name;         // how messages name it
    qint64 size = 0;      // of a page text
    html::StyleSheet sheet;  // href; the text of page texts and local files
    std::shared_ptr<Fetch> fetch;
    QUrl address;            // a linked or imported sheet's address in full
    QString error;
    bool resolved = false;  // read, or given up with its error
    bool late = false;      // given up at the deadline or on cancel
    qint64 held = 0;        // of the document's budget, for a page text
    bool remote = false;    // remote content: it may not bring in local files

    // Its imports, and where it stands among them.
    bool isImport = false;
    std::size_t parent = 0;
    std::vector<std::size_t> imports;  // in the order it imports them
    QStringList chain;       // the keys of the sheets from the page's own down to this one
    QStringList chainNames;  // the same as messages name them
    bool followed = false;   // its imports have been looked at

    // Nothing more to wait for: resolved, or its fetch has ended.
    bool settled() const { return resolved || (fetch && fetch->done); }
};

PageSnapshot::PageSnapshot(QWebEnginePage* page, SheetFetcher& fetcher, QObject* context, int id,
                           QDeadlineTimer deadline, qint64 navigationStart, QString address)
    : page_(page), fetcher_(fetcher), context_(context), id_(id), deadline_(deadline),
      navigationStart_(navigationStart), address_(std::move(address))
{
}

PageSnapshot::~PageSnapshot() = default;

qint64 PageSnapshot::listingLimit() const
{
    return std::min(kListingLimit, fetcher_.documentLimit());
}

void PageSnapshot::start(const QString& rendererGone)
{
    // The page texts of an earlier snapshot are replaced by this one's.
    pageHold_ = fetcher_.releasePage();
    if (!rendererGone.isEmpty())
        listRequested(rendererGone);
    else
        startListing();
}

void PageSnapshot::rendererEnded(const QString& why)
{
    if (finished_)
        return;
    if (listing_) {
        listRequested(why);
    } else {
        giveUpPageTexts(why);
        advance();
    }
}

void PageSnapshot::fetchEnded()
{
    advance();
}

bool PageSnapshot::progress(int& read, int& known) const
{
    if (!listed_ || finished_)
        return false;
    known = int(entries_.size());
    read = 0;
    for (const Entry& entry : entries_)
        read += entry.settled() ? 1 : 0;
    return true;
}

void PageSnapshot::startListing()
{
    listing_ = true;
    const std::shared_ptr<PageSnapshot> self = shared_from_this();
    runPageJsonScript(page_, QStringLiteral("list_sheets"),
                      QJsonArray{id_, fetcher_.sheetLimit(), listingLimit()}, context_,
                      [self](const QJsonDocument& listing, qsizetype textSize) {
                          self->onListing(listing, textSize);
                      });
}

void PageSnapshot::onListing(const QJsonDocument& document, qsizetype textSize)
{
    if (finished_ || !listing_)
        return;
    const QJsonObject listing = document.object();
    if (listing.isEmpty()) {
        listRequested(QStringLiteral("网页没有给出样式表列表（%1）").arg(address_));
        return;
    }
    listing_ = false;
    listed_ = true;
    fetcher_.chargePage(qint64(textSize) * qint64(sizeof(QChar)));  // small by its own limit; it counts all the same
    pageUrl_ = listing.value(QLatin1String("url")).toString();
    if (pageUrl_.isEmpty())
        pageUrl_ = page_->url().toString();
    base_ = QUrl(listing.value(QLatin1String("base")).toString(pageUrl_));
    quirks_ = listing.value(QLatin1String("quirks")).toBool();
    const bool remotePage = !QUrl(pageUrl_).isLocalFile();
    const QJsonArray items = listing.value(QLatin1String("sheets")).toArray();
    entries_.resize(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        Entry& entry = entries_[std::size_t(i)];
        if (item.value(QLatin1String("kind")).toString() == QLatin1String("style")) {
            entry.inPage = true;
            entry.remote = remotePage;
            entry.name = pageTextMark(std::size_t(i));
            entry.chainNames = QStringList{entry.name};
            entry.size = qint64(item.value(QLatin1String("size")).toDouble());
            continue;
        }
        entry.sheet.href = item.value(QLatin1String("href")).toString();
        if (item.value(QLatin1String("tooLong")).toBool()) {
            entry.sheet.href += QStringLiteral("…");
            entry.error = fetcher_.sheetTooLargeText(entry.sheet.href);
            entry.resolved = true;
            continue;
        }
        QUrl absolute(item.value(QLatin1String("url")).toString(entry.sheet.href));
        if (absolute.isRelative())
            absolute = QUrl(pageUrl_).resolved(QUrl(entry.sheet.href));
        addLink(std::size_t(i), absolute);
    }
    if (listing.value(QLatin1String("truncated")).toBool())
        errors_.append(QStringLiteral("网页的样式表太多（列表超过 %1），只读取了前 %2 个。")
                           .arg(sizeText(listingLimit()))
                           .arg(items.size()));
    dropUnlisted();
    takePageTexts();
    advance();
}

// Without a listing from the page (its renderer ended, or it did not answer in time), the
// sheets the page asked for are what is known of it.
void PageSnapshot::listRequested(const QString& why)
{
    listing_ = false;
    listed_ = true;
    if (pageUrl_.isEmpty() && page_)
        pageUrl_ = page_->url().toString();
    base_ = QUrl(pageUrl_);
    const std::vector<std::shared_ptr<Fetch>> requested = fetcher_.requested();
    errors_.append(why + (requested.empty()
                              ? QStringLiteral("，没有读到网页的样式表。")
                              : QStringLiteral("：网页内的样式表没有读到，只保留了网页请求过的外部样式表。")));
    entries_.resize(requested.size());
    for (std::size_t i = 0; i < requested.size(); ++i) {
        Entry& entry = entries_[i];
        entry.sheet.href = requested[i]->url.toString();
        addLink(i, requested[i]->url);
    }
    advance();
}

void PageSnapshot::addLink(std::size_t index, const QUrl& url)
{
    Entry& entry = entries_[index];
    entry.address = url;
    entry.name = url.toDisplayString();
    entry.remote = !url.isLocalFile();
    entry.chain.append(fetchKey(url));
    entry.chainNames.append(entry.name);
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        readLocalSheet(entry, url);
        entry.resolved = true;
    } else if (!isFetchedScheme(scheme)) {
        entry.error = QStringLiteral("无法读取样式表：不支持的地址 %1").arg(entry.name);
        entry.resolved = true;
    } else if (cancelling_ && !fetcher_.knows(url)) {
        // Cancelled: no fetch starts any more.
        entry.resolved = true;
        entry.late = true;
        cancelled_.push_back(index);
    } else {
        entry.fetch = fetcher_.fetchFor(url);
        // A data: address is long; messages show where it starts.
        if (scheme == QLatin1String("data") && entry.name.size() > 80)
            entry.name = entry.name.left(80) + QStringLiteral("…");
    }
}

void PageSnapshot::readLocalSheet(Entry& entry, const QUrl& url)
{
    const QString shown = url.toDisplayString();
    if (!QUrl(pageUrl_).isLocalFile()) {
        entry.error = QStringLiteral("网页不能读取本地文件：%1").arg(shown);
        return;
    }
    // The file's text takes at least as much memory as its bytes; read, it takes its place by
    // what it holds.
    const QFileInfo info(url.toLocalFile());
    qint64& held = entry.held;
    if (info.isFile() && !fetcher_.reserveForPage(pageHold_, held, info.size())) {
        entry.error = fetcher_.overDocumentLimitText(shown);
        return;
    }
    const QString href = entry.sheet.href;
    QString error;
    if (!html::loadStyleSheetFile(url.toLocalFile(), &entry.sheet, &error)) {
        fetcher_.releaseForPage(pageHold_, held);
        entry.error = error;
    } else if (!fetcher_.reserveForPage(pageHold_, held, memoryFootprint(entry.sheet))) {
        fetcher_.releaseForPage(pageHold_, held);
        entry.sheet = html::StyleSheet{};
        entry.sheet.href = href;
        entry.error = fetcher_.overDocumentLimitText(shown);
    } else {
        entry.sheet.href = href;
    }
}

// Sheets the page asked for that are none of its own (a frame's, an import) are let go.
void PageSnapshot::dropUnlisted()
{
    std::vector<const Fetch*> listed;
    for (const Entry& entry : entries_)
        if (entry.fetch)
            listed.push_back(entry.fetch.get());
    fetcher_.keepOnly(listed);
}

// The linked sheets that stand after a text of the page give their part of the budget back,
// the last first, until the text fits: which sheets are kept follows the document's order, not
// the order in which the fetches happened to end. A fetch an earlier sheet also uses stays.
bool PageSnapshot::makeRoom(std::size_t at, qint64 bytes)
{
    const auto usedUpTo = [&](const Fetch* fetch) {
        for (std::size_t k = 0; k <= at; ++k)
            if (entries_[k].fetch.get() == fetch)
                return true;
        return false;
    };
    const qint64 limit = fetcher_.documentLimit();
    for (std::size_t j = entries_.size(); j-- > at + 1 && fetcher_.used() + bytes > limit;) {
        const std::shared_ptr<Fetch> fetch = entries_[j].fetch;
        if (!fetch || fetch->reserved == 0 || usedUpTo(fetch.get()))
            continue;
        fetcher_.giveUpForBudget(fetch);
    }
    return fetcher_.used() + bytes <= limit;
}

void PageSnapshot::takePageTexts()
{
    std::vector<std::vector<std::size_t>> batches;
    qint64 batchSize = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (!entry.inPage)
            continue;
        // The text's own memory is held for it before it is taken; parsed, it takes its place
        // by what it holds (onTaken).
        const qint64 textBytes = entry.size * qint64(sizeof(QChar));
        if (entry.size > fetcher_.sheetLimit()) {
            entry.error = QStringLiteral("网页内的样式表 %1 太大（%2，最多 %3），没有读取。")
                              .arg(entry.name, sizeText(entry.size), sizeText(fetcher_.sheetLimit()));
            entry.resolved = true;
        } else if (!fetcher_.reserveForPage(pageHold_, entry.held, textBytes)
                   && !(makeRoom(i, textBytes) && fetcher_.reserveForPage(pageHold_, entry.held, textBytes))) {
            entry.error = overBudgetText(entry);
            entry.resolved = true;
        } else {
            if (batches.empty() || batchSize + entry.size > kTakeBatch) {
                batches.emplace_back();
                batchSize = 0;
            }
            batches.back().push_back(i);
            batchSize += entry.size;
        }
    }
    const std::shared_ptr<PageSnapshot> self = shared_from_this();
    for (std::size_t b = 0; b < batches.size(); ++b) {
        QJsonArray indices;
        for (const std::size_t i : batches[b])
            indices.append(qint64(i));
        runPageScript(page_, QStringLiteral("take_texts"),
                      QJsonArray{id_, indices, b + 1 == batches.size()}, context_,
                      [self, batch = batches[b]](const QVariant& result) { self->onTaken(batch, result); });
    }
}

void PageSnapshot::onTaken(const std::vector<std::size_t>& indices, const QVariant& result)
{
    if (finished_)
        return;
    const QVariantList texts = result.toList();
    for (std::size_t k = 0; k < indices.size(); ++k) {
        Entry& entry = entries_[indices[k]];
        if (entry.resolved)
            continue;
        entry.resolved = true;
        if (qsizetype(k) >= texts.size() || !texts.at(qsizetype(k)).isValid()) {
            entry.error = QStringLiteral("网页内的样式表 %1 没有读到：网页在读取时已经改变。").arg(entry.name);
            continue;
        }
        entry.sheet.cssText = texts.at(qsizetype(k)).toString();
        html::fillRules(&entry.sheet, entry.sheet.cssText);
        const qint64 footprint = memoryFootprint(entry.sheet);
        if (!fetcher_.reserveForPage(pageHold_, entry.held, footprint)
            && !(makeRoom(indices[k], footprint - entry.held)
                 && fetcher_.reserveForPage(pageHold_, entry.held, footprint))) {
            fetcher_.releaseForPage(pageHold_, entry.held);
            entry.sheet = html::StyleSheet{};
            entry.error = overBudgetText(entry);
        }
    }
    advance();
}

QString PageSnapshot::overBudgetText(const Entry& entry) const
{
    return QStringLiteral("网页内的样式表 %1（%2）超出了整个网页的样式表总量上限（文本连同分析结果最多占 %3 内存），没有读取。")
        .arg(entry.name, sizeText(entry.size), sizeText(fetcher_.documentLimit()));
}

void PageSnapshot::giveUpPageTexts(const QString& why)
{
    for (Entry& entry : entries_) {
        if (entry.inPage && !entry.resolved) {
            entry.resolved = true;
            entry.error = QStringLiteral("网页内的样式表 %1 没有读到：%2。").arg(entry.name, why);
        }
    }
}

// A sheet read whole is held against the page's mode once the page is listed.
void PageSnapshot::checkTypes()
{
    if (!listed_ || finished_)
        return;
    for (const Entry& entry : entries_) {
        const std::shared_ptr<Fetch>& fetch = entry.fetch;
        if (!fetch || !fetch->done || fetch->typeChecked || !fetch->error.isEmpty())
            continue;
        fetch->typeChecked = true;
        if (!isUsableType(*fetch, quirks_, pageUrl_))
            fetcher_.refuse(fetch, wrongTypeText(*fetch));
    }
}

// The sheet as read, or nullptr while it is not (or never will be).
const html::StyleSheet* PageSnapshot::readSheet(const Entry& entry) const
{
    if (entry.late || !entry.error.isEmpty())
        return nullptr;
    if (entry.fetch)
        return entry.fetch->done && entry.fetch->error.isEmpty() ? &entry.fetch->sheet : nullptr;
    return entry.resolved && entry.sheet.parsed ? &entry.sheet : nullptr;
}

// What a sheet's own imports resolve against: where it was read from; for a text of the page,
// the page's base address.
QUrl PageSnapshot::baseOf(const Entry& entry) const
{
    if (entry.inPage)
        return base_;
    if (entry.fetch && !entry.fetch->finalUrl.isEmpty())
        return entry.fetch->finalUrl;
    return entry.address;
}

// Every sheet that is read and whose imports have not been looked at gets its imported sheets
// now, each a sheet to read in its turn.
void PageSnapshot::followImports()
{
    if (!listed_ || finished_)
        return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {  // grows while it runs
        Entry& entry = entries_[i];
        if (entry.followed || !entry.settled())
            continue;
        entry.followed = true;
        const html::StyleSheet* sheet = readSheet(entry);
        if (!sheet || !sheet->parsed)
            continue;
        const QList<html::SheetImport> imports = html::importsOf(*sheet->parsed);
        for (const html::SheetImport& import : imports)
            addImport(i, import);
    }
}

void PageSnapshot::addImport(std::size_t parentIndex, const html::SheetImport& import)
{
    const QUrl url = baseOf(entries_[parentIndex]).resolved(QUrl(import.url));
    const QString key = fetchKey(url);
    const Entry& parent = entries_[parentIndex];
    if (parent.chain.contains(key)) {
        notes_.append(QStringLiteral("样式表循环导入，没有再次读取：%1")
                          .arg((parent.chainNames + QStringList{url.toDisplayString()}).join(QStringLiteral(" → "))));
        return;
    }
    if (imports_ >= kMaxImports) {
        if (!tooManyImports_)
            notes_.append(QStringLiteral("导入的样式表超过 %1 个，其余的没有读取（从 %2 起）")
                              .arg(kMaxImports)
                              .arg(url.toDisplayString()));
        tooManyImports_ = true;
        return;
    }
    ++imports_;
    Entry child;
    child.isImport = true;
    child.parent = parentIndex;
    child.chain = parent.chain;
    child.chainNames = parent.chainNames;
    child.sheet.href = url.toString();
    child.sheet.importCondition = import.condition;
    const bool fromRemote = parent.remote;
    entries_.push_back(std::move(child));
    entries_[parentIndex].imports.push_back(entries_.size() - 1);
    Entry& added = entries_.back();
    if (url.isLocalFile() && fromRemote) {
        // Remote content never brings in a local file.
        added.address = url;
        added.name = url.toDisplayString();
        added.error = QStringLiteral("网上的样式表不能导入本地文件：%1").arg(added.name);
        added.resolved = true;
        return;
    }
    addLink(entries_.size() - 1, url);
}

// Gives up every sheet still being waited for (only those fetched from the network, with
// fetchesOnly); their places go to given.
void PageSnapshot::giveUpUnsettled(std::vector<std::size_t>& given, bool fetchesOnly)
{
    std::vector<std::shared_ptr<Fetch>> stopped;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (fetchesOnly && !entry.fetch)
            continue;
        // On cancel, a sheet whose fetch was stopped is one not read in time as well.
        const bool stoppedFetch = cancelling_ && entry.fetch && entry.fetch->dropped;
        if (entry.resolved || (entry.settled() && !stoppedFetch))
            continue;
        entry.resolved = true;
        entry.late = true;
        given.push_back(i);
        if (entry.fetch)
            stopped.push_back(entry.fetch);
    }
    for (const std::shared_ptr<Fetch>& fetch : stopped)
        fetcher_.drop(fetch);
}

void PageSnapshot::expire()
{
    if (finished_)
        return;
    if (listing_)
        listRequested(QStringLiteral("网页 %1 没有在规定时间内给出样式表列表").arg(address_));
    if (finished_)
        return;
    giveUpUnsettled(cancelling_ ? cancelled_ : late_, false);
    finish();
}

void PageSnapshot::cancel()
{
    if (finished_ || cancelling_)
        return;
    cancelling_ = true;
    if (listed_)
        giveUpUnsettled(cancelled_, true);
    // Still waiting on the page itself: a moment, no more.
    const std::shared_ptr<PageSnapshot> self = shared_from_this();
    QTimer::singleShot(kCancelGrace, context_, [self] { self->expire(); });
    advance();
}

// After anything arrived: sheets read are held against the page's mode, their imports are
// followed, and the snapshot ends once nothing is left to wait for.
void PageSnapshot::advance()
{
    checkTypes();
    followImports();
    if (cancelling_ && listed_)
        giveUpUnsettled(cancelled_, true);  // imports found meanwhile start no fetch either
    reportProgress();
    maybeFinish();
}

void PageSnapshot::reportProgress()
{
    if (progressHandler_)
        progressHandler_();
}

void PageSnapshot::maybeFinish()
{
    if (finished_ || !listed_)
        return;
    for (const Entry& entry : entries_)
        if (!entry.settled())
            return;
    finish();
}

// The sheets in the cascade's order: each sheet after the sheets it imports, in the order it
// imports them, the page's own sheets in their order.
std::vector<std::size_t> PageSnapshot::documentOrder() const
{
    std::vector<std::size_t> order;
    order.reserve(entries_.size());
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // sheet, its next import
    for (std::size_t root = 0; root < entries_.size(); ++root) {
        if (entries_[root].isImport)
            continue;
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            const auto [sheet, next] = stack.back();
            const std::vector<std::size_t>& imports = entries_[sheet].imports;
            if (next < imports.size()) {
                stack.back().second = next + 1;
                stack.emplace_back(imports[next], 0);
            } else {
                order.push_back(sheet);
                stack.pop_back();
            }
        }
    }
    return order;
}

QString PageSnapshot::lateText(const std::vector<std::size_t>& given, const QStringList& names) const
{
    if (given.empty())
        return {};
    if (cancelling_ && &given == &cancelled_)
        return QStringLiteral("以下 %1 个样式表在取消时还没有读完，没有读取：%2").arg(names.size()).arg(nameList(names));
    return QStringLiteral("以下 %1 个样式表没有在 %2 秒内读完，没有读取（网页 %3）：%4")
        .arg(names.size())
        .arg(secondsText(std::chrono::milliseconds(deadline_.deadline() - navigationStart_)))
        .arg(address_)
        .arg(nameList(names));
}

void PageSnapshot::finish()
{
    if (finished_)
        return;
    checkTypes();
    finished_ = true;
    const std::vector<std::size_t> order = documentOrder();
    // The names of the page's texts, now that their places are known.
    std::vector<QString> finalNames(entries_.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        const Entry& entry = entries_[order[place]];
        finalNames[order[place]] = entry.inPage ? QStringLiteral("[网页内CSS]%1").arg(place) : entry.name;
    }
    static const QRegularExpression marks(QStringLiteral("\\x{E000}(\\d+)\\x{E001}"));
    const auto named = [&](QString text) {
        if (!text.contains(QChar(0xE000)))
            return text;
        QString out;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = marks.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += QStringView(text).sliced(from, match.capturedStart() - from);
            const std::size_t entry = match.captured(1).toULongLong();
            out += entry < finalNames.size() ? finalNames[entry] : QString();
            from = match.capturedEnd();
        }
        out += QStringView(text).sliced(from);
        return out;
    };
    const auto namesOf = [&](const std::vector<std::size_t>& given) {
        QStringList names;
        for (const std::size_t i : given)
            names << finalNames[i];
        return names;
    };

    Result result;
    result.pageUrl = pageUrl_;
    for (const QString& error : std::as_const(errors_))
        result.errors << named(error);
    for (const std::vector<std::size_t>* given : {&late_, &cancelled_})
        if (const QString text = lateText(*given, namesOf(*given)); !text.isEmpty())
            result.errors << text;
    for (const std::size_t index : order) {
        Entry& entry = entries_[index];
        if (entry.fetch && entry.error.isEmpty() && !entry.late) {
            if (entry.fetch->error.isEmpty()) {
                const QString href = entry.sheet.href;
                const QString condition = entry.sheet.importCondition;
                entry.sheet = entry.fetch->sheet;
                entry.sheet.href = href;
                entry.sheet.importCondition = condition;
            } else {
                entry.error = entry.fetch->error;
            }
        }
        if (!entry.error.isEmpty())
            result.errors << named(entry.error);
        if (entry.isImport)
            entry.sheet.importedBy = finalNames[entry.parent];
        result.sheets.append(std::move(entry.sheet));
    }
    for (const QString& note : std::as_const(notes_))
        result.notes << named(note);
    entries_.clear();
    if (finishedHandler_)
        finishedHandler_(std::move(result));
}

void PageSnapshot::abandon()
{
    finished_ = true;
    entries_.clear();
    finishedHandler_ = nullptr;
    progressHandler_ = nullptr;
}

}  // namespace web

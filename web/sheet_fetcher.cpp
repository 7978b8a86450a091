#include "web/sheet_fetcher.h"

#include "rules/html_document_p.h"
#include "web/messages.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <algorithm>
#include <utility>

namespace web {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kDefaultSheetLimit = 32 * kMegabyte;
// As much as one local stylesheet file may hold.
constexpr qint64 kDefaultDocumentLimit = html::kMaxLocalSheetBytes;
constexpr int kMaxRedirects = 10;
constexpr int kParallelFetches = 6;
// A reply holds at most this much that the program has not taken yet; the connection reads no
// more until it has.
constexpr qint64 kReadPiece = 1024 * 1024;

QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray value = p.mid(8).trimmed();
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// Why a fetch failed, in Chinese where the reason is a common one.
QString failureReason(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("服务器返回 HTTP %1").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("安全连接失败（证书无效）");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("不支持的地址类型");
    default: return reply->errorString();
    }
}

// "http://a.example:80": what two addresses must share to be of one origin.
QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + u':'
           + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

}  // namespace

QString fetchKey(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

bool isFetchedScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("data");
}

bool isUsableType(const Fetch& fetch, bool quirks, const QString& pageUrl)
{
    const QString scheme = fetch.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return true;
    if (fetch.mimeType.isEmpty() || fetch.mimeType == "text/css"
        || fetch.mimeType == "application/x-unknown-content-type")
        return true;
    return quirks && originOf(fetch.url) == originOf(QUrl(pageUrl));
}

QString wrongTypeText(const Fetch& fetch)
{
    return QStringLiteral("样式表的内容类型是 %1，不是 text/css，浏览器不会使用它，没有读取：%2")
        .arg(QString::fromLatin1(fetch.mimeType), fetch.url.toDisplayString());
}

qint64 memoryFootprint(const html::StyleSheet& sheet)
{
    const auto chars = [](qsizetype n) { return qint64(n) * qint64(sizeof(QChar)); };
    qint64 bytes = chars(sheet.cssText.size());
    if (const css::Sheet* parsed = sheet.parsed.get()) {
        // The parsed source is the sheet's text unless parsing had to make a copy of it.
        const QChar* text = sheet.cssText.constData();
        const QChar* source = parsed->source.constData();
        if (source < text || source >= text + sheet.cssText.size())
            bytes += chars(parsed->source.size());
        bytes += chars(parsed->built.size());
        bytes += qint64(parsed->rules.size() * sizeof(css::RuleRecord));
        bytes += qint64(parsed->declarations.size() * sizeof(css::DeclarationRecord));
        bytes += qint64(parsed->contexts.size() * sizeof(css::ContextRecord));
        bytes += qint64(parsed->atRules.size() * sizeof(css::AtRuleRecord));
    }
    return bytes;
}

SheetFetcher::SheetFetcher(QObject* context)
    : context_(context), sheetLimit_(kDefaultSheetLimit), documentLimit_(kDefaultDocumentLimit)
{
}

SheetFetcher::~SheetFetcher()
{
    // The replies go with their manager; their signals must not reach a half-destroyed owner.
    network_.reset();
}

QNetworkAccessManager* SheetFetcher::network()
{
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return network_.get();
}

void SheetFetcher::reset()
{
    for (auto& [key, fetch] : fetches_)
        drop(fetch);
    fetches_.clear();
    requested_.clear();
    queue_.clear();
    running_ = 0;
    fetchesMade_ = 0;
    used_ = 0;
    pageHeld_ = 0;
    ++pageSnapshot_;
}

bool SheetFetcher::knows(const QUrl& url) const
{
    return fetches_.count(fetchKey(url)) != 0;
}

void SheetFetcher::request(const QUrl& url)
{
    requested_.push_back(fetchFor(url));
}

std::vector<std::shared_ptr<Fetch>> SheetFetcher::all() const
{
    std::vector<std::shared_ptr<Fetch>> out;
    out.reserve(fetches_.size());
    for (const auto& [key, fetch] : fetches_)
        out.push_back(fetch);
    return out;
}

std::shared_ptr<Fetch> SheetFetcher::fetchFor(const QUrl& url)
{
    std::shared_ptr<Fetch>& fetch = fetches_[fetchKey(url)];
    if (!fetch) {
        fetch = std::make_shared<Fetch>();
        fetch->url = url;
        fetch->order = ++fetchesMade_;
        queue_.push_back(fetch);
        startFetches();
    }
    return fetch;
}

void SheetFetcher::startFetches()
{
    while (running_ < kParallelFetches && !queue_.empty()) {
        const std::shared_ptr<Fetch> fetch = queue_.front();
        queue_.pop_front();
        if (!fetch->done)
            startFetch(fetch);
    }
}

void SheetFetcher::startFetch(const std::shared_ptr<Fetch>& fetch)
{
    QNetworkRequest request(fetch->url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    if (!userAgent_.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    // HTTP/2 acknowledges data before the program has taken it: over HTTP/1.1 a connection
    // reads no more than the reply may hold.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = network()->get(request);
    // Set before the request starts: the reply holds at most this much not yet taken.
    reply->setReadBufferSize(kReadPiece);
    fetch->reply = reply;
    ++running_;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context_,
                     [this, fetch, reply] { checkAnnounced(fetch, reply); });
    QObject::connect(reply, &QNetworkReply::readyRead, context_,
                     [this, fetch, reply] { takeArrived(fetch, reply); });
    QObject::connect(reply, &QNetworkReply::finished, context_,
                     [this, fetch, reply] { fetchFinished(fetch, reply); });
}

// A sheet past its own limit is given up while it arrives: a fetch never holds more than that
// (and at most kParallelFetches run at once), whatever the speed at which it comes. The
// document's budget is charged when a sheet is complete, so that a sheet still arriving, which
// may yet prove too large, takes no other sheet's place.
void SheetFetcher::checkAnnounced(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply)
{
    if (fetch->reply != reply)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > sheetLimit_) {
        fetch->tooLarge = true;
        reply->abort();  // finishes it at once
    }
}

void SheetFetcher::takeArrived(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply)
{
    if (fetch->reply != reply)
        return;
    // Every byte is counted as it is taken; taking it lets the connection read the next piece.
    while (reply->bytesAvailable() > 0) {
        const qint64 room = sheetLimit_ + 1 - fetch->received.size();
        fetch->received += reply->read(std::min(reply->bytesAvailable(), room));
        if (fetch->received.size() > sheetLimit_) {
            fetch->tooLarge = true;
            fetch->received = QByteArray();
            reply->abort();  // finishes it at once
            return;
        }
    }
}

void SheetFetcher::fetchFinished(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply)
{
    reply->deleteLater();
    if (fetch->reply != reply)  // dropped already
        return;
    if (!fetch->tooLarge && reply->error() == QNetworkReply::NoError)
        takeArrived(fetch, reply);  // what came with the end
    fetch->reply = nullptr;
    fetch->done = true;
    --running_;
    const QString shown = reply->request().url().toDisplayString();
    if (fetch->tooLarge) {
        fetch->error = sheetTooLargeText(shown);
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        fetch->error = QStringLiteral("样式表的地址重定向次数过多（可能是重定向循环）：%1").arg(shown);
    } else if (reply->error() == QNetworkReply::InsecureRedirectError) {
        fetch->error = QStringLiteral("样式表的地址被重定向到不安全的地址，没有读取：%1").arg(shown);
    } else if (reply->error() != QNetworkReply::NoError) {
        fetch->error = QStringLiteral("无法读取样式表：%1（%2）").arg(shown, failureReason(reply));
    } else {
        QByteArray bytes = std::exchange(fetch->received, QByteArray());
        const QByteArray contentType = reply->rawHeader("Content-Type");
        const QByteArray charset = charsetOf(contentType);
        fetch->finalUrl = reply->url();
        fetch->mimeType = contentType.split(';').constFirst().trimmed().toLower();
        QString error;
        // The text takes at least as much memory as its bytes: a sheet that cannot fit even so
        // is not parsed at all. Parsed, it takes its place by what it holds.
        if (bytes.size() > sheetLimit_) {
            fetch->error = sheetTooLargeText(shown);
        } else if (!admit(fetch, bytes.size())) {
            fetch->error = overDocumentLimitText(shown);
            fetch->overBudget = true;
        } else if (!html::decodeAndFillSheet(std::move(bytes), charset, &fetch->sheet, &error)) {
            fetch->error = QStringLiteral("无法读取样式表：%1。%2").arg(shown, error);
        } else if (!admit(fetch, memoryFootprint(fetch->sheet))) {
            fetch->sheet = html::StyleSheet{};
            fetch->error = overDocumentLimitText(shown);
            fetch->overBudget = true;
        }
    }
    fetch->received = QByteArray();
    if (!fetch->error.isEmpty())
        release(fetch->reserved);
    startFetches();
    if (finished_)
        finished_();
}

void SheetFetcher::drop(const std::shared_ptr<Fetch>& fetch)
{
    if (QNetworkReply* reply = fetch->reply) {
        fetch->reply = nullptr;
        --running_;
        // Only this program's own connections: the network manager keeps its.
        QObject::disconnect(reply, nullptr, context_, nullptr);
        QObject::disconnect(reply, nullptr, reply, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    fetch->received = QByteArray();
    if (!fetch->done) {
        fetch->done = true;
        fetch->dropped = true;
        fetch->error = QStringLiteral("没有读取：%1").arg(fetch->url.toDisplayString());
        release(fetch->reserved);
    }
}

void SheetFetcher::keepOnly(const std::vector<const Fetch*>& kept)
{
    for (auto it = fetches_.begin(); it != fetches_.end();) {
        if (std::find(kept.begin(), kept.end(), it->second.get()) == kept.end()) {
            drop(it->second);
            release(it->second->reserved);
            it = fetches_.erase(it);
        } else {
            ++it;
        }
    }
    requested_.clear();
    startFetches();  // the places they held go to the sheets kept
}

bool SheetFetcher::reserve(qint64& held, qint64 bytes)
{
    const qint64 more = bytes - held;
    if (more > 0 && used_ + more > documentLimit_)
        return false;
    used_ += more;
    held = bytes;
    return true;
}

void SheetFetcher::release(qint64& held)
{
    used_ -= held;
    held = 0;
}

quint64 SheetFetcher::releasePage()
{
    used_ -= pageHeld_;
    pageHeld_ = 0;
    return ++pageSnapshot_;
}

bool SheetFetcher::reserveForPage(quint64 snapshot, qint64& held, qint64 bytes)
{
    if (snapshot != pageSnapshot_) {
        held = bytes;
        return true;
    }
    const qint64 before = held;
    if (!reserve(held, bytes))
        return false;
    pageHeld_ += held - before;
    return true;
}

void SheetFetcher::releaseForPage(quint64 snapshot, qint64& held)
{
    if (snapshot == pageSnapshot_) {
        pageHeld_ -= held;
        used_ -= held;
    }
    held = 0;
}

void SheetFetcher::chargePage(qint64 bytes)
{
    used_ += bytes;
    pageHeld_ += bytes;
}

// A complete sheet takes its part of the budget; when it does not fit, the sheets the page asked
// for after it give theirs back, the last first, so that the sheets kept are the first ones
// whatever order the fetches ended in.
bool SheetFetcher::admit(const std::shared_ptr<Fetch>& fetch, qint64 bytes)
{
    if (reserve(fetch->reserved, bytes))
        return true;
    std::vector<std::shared_ptr<Fetch>> later;
    qint64 freed = 0;
    for (const auto& [key, other] : fetches_) {
        if (other->order > fetch->order && other->reserved > 0 && !other->kept) {
            later.push_back(other);
            freed += other->reserved;
        }
    }
    if (used_ - freed + bytes - fetch->reserved > documentLimit_)
        return false;
    std::sort(later.begin(), later.end(),
              [](const auto& a, const auto& b) { return a->order > b->order; });
    for (const std::shared_ptr<Fetch>& other : later) {
        if (reserve(fetch->reserved, bytes))
            return true;
        giveUpForBudget(other);
    }
    return reserve(fetch->reserved, bytes);
}

void SheetFetcher::giveUpForBudget(const std::shared_ptr<Fetch>& fetch)
{
    drop(fetch);
    fetch->dropped = false;  // given up, with a reason of its own
    release(fetch->reserved);
    fetch->sheet = html::StyleSheet{};
    fetch->error = overDocumentLimitText(fetch->url.toDisplayString());
    fetch->overBudget = true;
}

void SheetFetcher::refuse(const std::shared_ptr<Fetch>& fetch, const QString& why)
{
    release(fetch->reserved);
    fetch->sheet = html::StyleSheet{};
    fetch->error = why;
}

void SheetFetcher::giveUp(const std::shared_ptr<Fetch>& fetch, const QString& why)
{
    if (fetch->done)
        return;
    drop(fetch);
    release(fetch->reserved);
    fetch->sheet = html::StyleSheet{};
    fetch->error = why;
    startFetches();
}

QString SheetFetcher::sheetTooLargeText(const QString& shown) const
{
    return QStringLiteral("样式表太大（超过 %1），没有读取：%2").arg(sizeText(sheetLimit_), shown);
}

QString SheetFetcher::overDocumentLimitText(const QString& shown) const
{
    return QStringLiteral("样式表超出了整个网页的样式表总量上限（文本连同分析结果最多占 %1 内存），没有读取：%2")
        .arg(sizeText(documentLimit_), shown);
}

}  // namespace web

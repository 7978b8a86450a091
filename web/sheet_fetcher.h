#pragma once
// The program's own fetches of a page's linked sheets, and the budget of one document.
//
// The hidden page never downloads a stylesheet itself: each one it asks for is fetched here, at
// most six at a time, redirects followed (never to a less safe address), and read and parsed
// like a file once complete. A sheet is counted while it arrives, however fast: the reply is
// read a piece at a time (the connection waits for the program, never the other way round) and
// aborted as soon as the sheet passes its own limit. What the document holds in memory counts
// against one budget: each read sheet's text and parsed rules (fetched sheets, and the page's
// own texts, local sheets and listing, which the snapshot holds). A sheet that breaks either is
// left out with a message naming it; the rest is kept.
#include "rules/html_document.h"

#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace web {

// The program's own fetch of one linked sheet, shared by every listed sheet with its address.
struct Fetch {
    QUrl url;
    QNetworkReply* reply = nullptr;  // while it runs
    bool done = false;
    bool dropped = false;    // stopped before it ended
    QByteArray received;     // the body so far, while it arrives
    QUrl finalUrl;           // where it was read from, after redirects
    QByteArray mimeType;     // its Content-Type without parameters, in lower case
    bool typeChecked = false;  // its Content-Type has been held against the page's mode
    bool tooLarge = false;   // given up at the sheet limit
    html::StyleSheet sheet;  // text, rules and encoding once read (href is the listed sheet's own)
    QString error;           // why it was not read; empty when it was
    qint64 reserved = 0;     // bytes of the document's budget it holds
    quint64 order = 0;       // the page asked for it after every fetch with a smaller number
    bool overBudget = false;  // left out for the document's budget
    // Handed on as read: it keeps its place in the budget, never given up for a sheet the page
    // asked for before it.
    bool kept = false;
};

class SheetFetcher {
public:
    // Replies report to context's thread; nothing of a reply reaches context once it is gone.
    explicit SheetFetcher(QObject* context);
    ~SheetFetcher();
    SheetFetcher(const SheetFetcher&) = delete;
    SheetFetcher& operator=(const SheetFetcher&) = delete;

    // The most one sheet may hold as it arrives (32 MB unless changed), and what all sheets of a
    // document may take in memory together, texts and parsed rules (256 MB unless changed).
    void setSheetLimit(qint64 bytes) { sheetLimit_ = bytes; }
    void setDocumentLimit(qint64 bytes) { documentLimit_ = bytes; }
    qint64 sheetLimit() const { return sheetLimit_; }
    qint64 documentLimit() const { return documentLimit_; }
    // Sent with every request, as the page's own requests carry it.
    void setUserAgent(const QString& userAgent) { userAgent_ = userAgent; }
    // Runs after each fetch has ended, read or not (and the next ones have started).
    void setFinishedHandler(std::function<void()> handler) { finished_ = std::move(handler); }

    // A new document: every fetch is stopped and let go, the budget is empty again.
    void reset();

    // The fetch of url (its address without fragment is its key), queued when new.
    std::shared_ptr<Fetch> fetchFor(const QUrl& url);
    bool knows(const QUrl& url) const;
    // The page asked for url: its fetch, remembered in the order the page asked.
    void request(const QUrl& url);
    const std::vector<std::shared_ptr<Fetch>>& requested() const { return requested_; }
    // Every fetch there is, in no particular order.
    std::vector<std::shared_ptr<Fetch>> all() const;

    // Stops a fetch that is no longer wanted; one that had not ended is never taken as read.
    void drop(const std::shared_ptr<Fetch>& fetch);
    // Stops and lets go of every fetch but those kept; the page's requests are forgotten.
    void keepOnly(const std::vector<const Fetch*>& kept);

    // The budget: reserve bytes (false when they do not fit), give them back.
    bool reserve(qint64& held, qint64 bytes);
    void release(qint64& held);
    qint64 used() const { return used_; }
    // What the snapshot holds of the page itself: its texts, local sheets and listing, all given
    // back when the next snapshot begins (releasePage, which returns the new snapshot's number).
    // A hold of an earlier snapshot than the last no longer counts. The listing is charged
    // whatever its size (it has a limit of its own).
    quint64 releasePage();
    bool reserveForPage(quint64 snapshot, qint64& held, qint64 bytes);
    void releaseForPage(quint64 snapshot, qint64& held);
    void chargePage(qint64 bytes);
    // A fetched sheet gives its part of the budget back, and is named as over the budget.
    void giveUpForBudget(const std::shared_ptr<Fetch>& fetch);
    // A read sheet is refused after all (why: the message naming it) and gives its part back.
    void refuse(const std::shared_ptr<Fetch>& fetch, const QString& why);
    // Stops a fetch that is given up before it ended (why: the message naming it, such as a
    // deadline's); the fetches waiting for a place start in its stead. One that has ended stays
    // as it is.
    void giveUp(const std::shared_ptr<Fetch>& fetch, const QString& why);

    // Why a sheet (shown: how it is named) was not read.
    QString sheetTooLargeText(const QString& shown) const;
    QString overDocumentLimitText(const QString& shown) const;

private:
    void startFetches();
    void startFetch(const std::shared_ptr<Fetch>& fetch);
    void checkAnnounced(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply);
    void takeArrived(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply);
    void fetchFinished(const std::shared_ptr<Fetch>& fetch, QNetworkReply* reply);
    bool admit(const std::shared_ptr<Fetch>& fetch, qint64 bytes);
    QNetworkAccessManager* network();

    QObject* context_;
    qint64 sheetLimit_;
    qint64 documentLimit_;
    QString userAgent_;
    std::function<void()> finished_;

    qint64 used_ = 0;      // bytes of the document's budget in use
    qint64 pageHeld_ = 0;  // of them, the snapshot's page texts, local sheets and listing
    quint64 pageSnapshot_ = 0;  // the snapshot they belong to
    std::map<QString, std::shared_ptr<Fetch>> fetches_;  // by key
    std::vector<std::shared_ptr<Fetch>> requested_;      // asked for by the page, in order
    std::deque<std::shared_ptr<Fetch>> queue_;           // not yet started
    int running_ = 0;
    quint64 fetchesMade_ = 0;
    std::unique_ptr<QNetworkAccessManager> network_;
};

// The key under which a sheet's fetch is shared: its address without fragment.
QString fetchKey(const QUrl& url);

// Whether the program fetches sheets of this scheme (http, https and data).
bool isFetchedScheme(const QString& scheme);

// Whether a browser uses a read sheet with the Content-Type it came with, on the page at pageUrl
// (in quirks mode or not): an http(s) sheet only as text/css (or without a type), unless the
// page is in quirks mode and the sheet comes from the page's own origin. Sheets of other schemes
// are always used.
bool isUsableType(const Fetch& fetch, bool quirks, const QString& pageUrl);
// Why a sheet of another type is not read.
QString wrongTypeText(const Fetch& fetch);

// What a read sheet takes in memory: its text and the records parsed over it.
qint64 memoryFootprint(const html::StyleSheet& sheet);

}  // namespace web

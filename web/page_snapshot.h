#pragma once
// One snapshot of a loaded page's sheets. A script in the page's isolated world lists the
// page's sheets in document order (for a <style> only its size; its text is taken afterwards, a
// few megabytes per call); linked sheets are the program's own fetches, local ones are read as
// files. Each sheet's @import rules are followed as it is read: an imported sheet becomes a
// sheet of the document before the sheet that imports it (its own imports before it), within
// the same budgets and deadline; an import that would repeat a sheet of its own chain is named
// and not read again. The snapshot ends when every sheet is read or given up, and at the latest
// by its deadline: whatever is not read by then is named in one message, and the rest is kept.
// Cancelled, it starts no more fetches and ends as soon as the page has answered.
#include "rules/html_document.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QVariant;
class QWebEnginePage;
class QJsonDocument;

namespace html {
struct SheetImport;
}

namespace web {

class SheetFetcher;
struct Fetch;

class PageSnapshot : public std::enable_shared_from_this<PageSnapshot> {
public:
    // What a finished snapshot found: the address the page ended at, its sheets in document
    // order, the messages (about the page as a whole first, then about single sheets, in
    // document order) and what the user should know although nothing failed.
    struct Result {
        QString pageUrl;
        QList<html::StyleSheet> sheets;
        QStringList errors;
        QStringList notes;
    };

    // The page and the fetcher must outlive the snapshot's work; nothing of it runs once
    // context is gone. id numbers the snapshot within its page; navigationStart is when the
    // navigation began (QElapsedTimer::msecsSinceReference), for the seconds messages give;
    // address is the page as the user gave it, which messages name.
    PageSnapshot(QWebEnginePage* page, SheetFetcher& fetcher, QObject* context, int id,
                 QDeadlineTimer deadline, qint64 navigationStart, QString address);
    ~PageSnapshot();

    // Runs once, inside the call that finishes the snapshot.
    void setFinishedHandler(std::function<void(Result&&)> handler) { finishedHandler_ = std::move(handler); }
    // Runs when more of the sheets are known or read.
    void setProgressHandler(std::function<void()> handler) { progressHandler_ = std::move(handler); }

    // Starts the listing; with rendererGone set (why the page's renderer ended), the sheets the
    // page asked for are all that is known of it.
    void start(const QString& rendererGone);
    // The page's renderer ended meanwhile (why, in Chinese).
    void rendererEnded(const QString& why);
    // A fetch has ended: the snapshot may be complete now.
    void fetchEnded();
    // The deadline: whatever has not been read by now is given up, named in one message.
    void expire();
    // The load is cancelled: sheets whose fetch had not ended are given up and named, no fetch
    // starts any more; what the page itself still has to give (its listing, its texts) gets a
    // moment, no more.
    void cancel();
    // Ends the snapshot at once with what it has.
    void finish();
    // Ends it without a result: nothing of it runs any more (its browser is going).
    void abandon();

    bool finished() const { return finished_; }
    // While the snapshot knows its sheets: how many of them are read.
    bool progress(int& read, int& known) const;

private:
    struct Entry;

    void startListing();
    void onListing(const QJsonDocument& listing, qsizetype textSize);
    void listRequested(const QString& why);
    void addLink(std::size_t index, const QUrl& url);
    void readLocalSheet(Entry& entry, const QUrl& url);
    void dropUnlisted();
    bool makeRoom(std::size_t at, qint64 bytes);
    void takePageTexts();
    void onTaken(const std::vector<std::size_t>& indices, const QVariant& result);
    void giveUpPageTexts(const QString& why);
    QString overBudgetText(const Entry& entry) const;
    void checkTypes();
    void followImports();
    void addImport(std::size_t parent, const html::SheetImport& import);
    const html::StyleSheet* readSheet(const Entry& entry) const;
    QUrl baseOf(const Entry& entry) const;
    void giveUpUnsettled(std::vector<std::size_t>& given, bool fetchesOnly);
    QString lateText(const std::vector<std::size_t>& given, const QStringList& names) const;
    std::vector<std::size_t> documentOrder() const;
    void advance();
    void maybeFinish();
    void reportProgress();
    qint64 listingLimit() const;

    QWebEnginePage* page_;
    SheetFetcher& fetcher_;
    QObject* context_;
    int id_;
    QDeadlineTimer deadline_;
    qint64 navigationStart_;
    QString address_;
    std::function<void(Result&&)> finishedHandler_;
    std::function<void()> progressHandler_;

    quint64 pageHold_ = 0;  // the fetcher's number for what this snapshot holds of the page
    QString pageUrl_;
    QUrl base_;  // what the page's own texts resolve addresses against
    // The page is in quirks mode (also when its listing never came: then only a sheet from
    // another origin must be CSS).
    bool quirks_ = true;
    std::deque<Entry> entries_;  // the page's own sheets in order, then the imported ones
    QStringList errors_;     // about the page as a whole
    QStringList notes_;
    std::vector<std::size_t> late_;       // given up at the deadline
    std::vector<std::size_t> cancelled_;  // given up on cancel
    int imports_ = 0;
    bool tooManyImports_ = false;
    bool listing_ = false;   // the listing script was asked and has not answered
    bool listed_ = false;
    bool cancelling_ = false;
    bool finished_ = false;
};

}  // namespace web

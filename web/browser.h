#pragma once
// The hidden loader browser: a web page loaded by Qt WebEngine in a hidden page of an
// off-the-record profile, its linked sheets fetched by the program itself within the budgets,
// and the page's sheets listed once the wait has ended.
#include "rules/html_document.h"

#include <QDeadlineTimer>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace web {
class LockedProfile;
}

namespace html {

// The hidden loader browser (Web1).
class Browser : public QObject {
    Q_OBJECT
public:
    explicit Browser(QObject* parent = nullptr);
    ~Browser() override;

    void setSilent(bool silent);
    bool silent() const;

    // Returns at once. "about:blank" gives a new empty document that accepts sheets.
    // The page never downloads a stylesheet itself: the program fetches each one as soon as
    // the page asks for it.
    void navigate(const QString& url);
    bool busy() const;
    // The current document; never null.
    Document* document();
    void refresh();

    // For a web page, after the wait: lists the page's sheets in document order, takes the
    // texts of its <style> sheets and the fetched linked sheets, and follows their @import
    // rules (each imported sheet a sheet of the document, before the one that imports it); the
    // document is then filled and done runs (later, on the event loop). Whatever is not read by
    // the deadline is given up, named in one message with the page, and the rest is kept. If
    // the browser is destroyed first, done never runs.
    void snapshotDocument(std::function<void()> done,
                          QDeadlineTimer deadline = QDeadlineTimer(std::chrono::seconds(15)));

    // Ends the load of a page at once, as its deadline would: the page stops, no sheet is
    // fetched any more, and the snapshot (under way, or the next one) keeps every sheet read so
    // far and names the others, after a message saying the load was cancelled.
    void cancel();

    // The most one sheet may hold (32 MB unless changed), and all sheets of a document
    // together: fetched sheets, page texts and the page's listing (256 MB unless changed).
    // A sheet that breaks either is left out with a message naming it.
    void setSheetSizeLimit(qint64 bytes);
    void setDocumentSizeLimit(qint64 bytes);

    // The off-the-record, locked-down profile the hidden page lives in (made on first use). A
    // page that shows the same web page may live in it too: it shares the memory cache and
    // the lock-down (web/locked_page.h). Whoever keeps the pointer destroys its pages first.
    std::shared_ptr<web::LockedProfile> profile();

Q_SIGNALS:
    // Raised for each finished document or frame; topLevel tells the page's own document apart.
    void documentComplete(bool topLevel, const QString& url);
    // While a page loads: how many of the sheets known so far have been read.
    void sheetsProgress(int read, int known);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace html

#pragma once
// The visible page: a web page that runs as a browser runs it, scripts included, with the
// lock-down every page of the program has (web/locked_page.h: no local files for remote
// content, no new windows, no downloads, no dialogs, no permissions), shown in a view of the
// caller's. The program's script (web/scripts/inspector.js) runs in the page's isolated world:
// it picks elements under a point, says which of the document's selectors match an element and
// its ancestors and which conditions hold, expands declarations on an element it never
// attaches, reads computed values, finds the elements a rule matches, and puts the document's
// sheets in place of the page's own (constructed sheets, without reloading anything else).
//
// The page tells the program that something changed through a web channel of the isolated
// world alone (the page's own scripts cannot reach it); the program then asks again, in that
// world: nothing the page sends is taken as the program's data. Everything the page answers is
// bounded (texts cut short, lists capped). The renderer's memory is watched: past the budget the
// page is given up with a message.
#include "cascade/cascade.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebEnginePage;

namespace web {

class LockedPage;
class LockedProfile;

// One of the page's sheets, in document order (<style>, <link rel=stylesheet>, then others).
struct PageSlot {
    enum class Kind : quint8 { Style, Link, Other };
    Kind kind = Kind::Style;
    QString href;  // as written
    QString url;   // absolute
    QString media;
    bool alternate = false;
    bool disabled = false;
};

struct PageSheets {
    QString url;
    bool quirks = false;
    QSize viewport;
    std::vector<PageSlot> sheets;  // in document order
};

// A sheet the program puts into the page in place of the page's own.
struct StandInSheet {
    QString text;
    QString media;  // applies only while this media query list matches; empty: always
};

// What the pointer is over.
struct HoverInfo {
    QString tag;
    QString id;
    QStringList classes;
    QRectF rect;  // CSS pixels of the viewport
};

// The element picked and the trail of its ancestors (the element picked last first).
struct PickedTrail {
    std::vector<cascade::ElementFacts> elements;  // tag, id and classes only
    std::vector<bool> gone;                       // no longer in the document
    int at = 0;                                   // the one picked now
};

class InspectedPage : public QObject {
    Q_OBJECT
public:
    // The profile must outlive the page (it may be the hidden loader's).
    explicit InspectedPage(std::shared_ptr<LockedProfile> profile, QObject* parent = nullptr);
    ~InspectedPage() override;

    QWebEnginePage* page() const;
    void load(const QUrl& url);
    bool isLoaded() const { return loaded_; }

    // How many ancestors an inspection looks at (64 unless changed).
    void setInspectDepth(int depth) { depth_ = depth; }
    // The most the renderer may hold (1.5 GB unless changed).
    void setRendererLimit(qint64 bytes) { rendererLimit_ = bytes; }

    // Every answer runs later, on the event loop, and never once the page is gone.
    void listSheets(std::function<void(std::optional<PageSheets>)> done);
    // The page's sheets at the slots given are disabled and the given ones put after every sheet
    // of the page, in order; none of either gives the page its own back. done gets whether the
    // page took them.
    void replaceSheets(const std::vector<int>& disable, const std::vector<StandInSheet>& sheets,
                       std::function<void(bool)> done = {});
    // The rules an inspection matches (kept until the next model).
    void setModel(std::shared_ptr<const cascade::RuleModel> model, std::function<void(bool)> done = {});
    std::shared_ptr<const cascade::RuleModel> model() const { return model_; }

    void hover(QPointF cssPoint, std::function<void(std::optional<HoverInfo>)> done);
    void pick(QPointF cssPoint, std::function<void(bool)> done);
    void pickInTrail(int index, std::function<void(bool)> done);
    // Picks the n-th element of the document in document order (from 0); done gets whether
    // there is one. elementCount gives how many there are.
    void pickNth(int n, std::function<void(bool)> done);
    void elementCount(std::function<void(int)> done);
    void clearPick();
    void pickedRect(std::function<void(std::optional<QRectF>)> done);

    struct Inspected {
        bool ok = false;
        QString error;
        cascade::PageAnswer answer;
        cascade::Inspection inspection;
        PickedTrail trail;
    };
    // The picked element's rules in cascade order (two questions to the page).
    void inspect(std::function<void(Inspected)> done);
    // Picks the element at the point and inspects it; not ok when there is none.
    void pickAndInspect(QPointF cssPoint, std::function<void(Inspected)> done);

    struct Highlight {
        int count = 0;
        std::vector<QRectF> rects;  // of the elements in sight
        bool invalid = false;       // the engine reads none of the selectors
    };
    // Outlines the elements the selectors (forms to match) match; an empty list ends it.
    void highlight(const QStringList& forms, std::function<void(Highlight)> done);
    void highlightRects(std::function<void(Highlight)> done);

Q_SIGNALS:
    void loadFinished(bool ok);
    // Something changed in the page: "dom", "picked", "sheets", "scroll", "layout" (joined with
    // commas). The program asks again; nothing else is taken from it.
    void changed(const QString& what);
    // The page was given up (its renderer ended or held too much memory), in Chinese.
    void failed(const QString& message);

private:
    void run(const QString& code, std::function<void(const QVariant&)> done);
    void inspectWith(const QString& question, std::function<void(Inspected)> done);
    void runJson(const QString& code, std::function<void(const QJsonDocument&)> done);
    void watchMemory();

    std::shared_ptr<LockedProfile> profile_;
    struct Channel;
    std::unique_ptr<Channel> channel_;
    std::unique_ptr<LockedPage> page_;
    std::shared_ptr<const cascade::RuleModel> model_;
    int depth_ = 64;
    qint64 rendererLimit_ = qint64(1536) * 1024 * 1024;
    bool loaded_ = false;
    quint64 generation_ = 0;  // bumped by every navigation
    quint64 modelStamp_ = 0;  // names the rules the page was given last
    // What the engine made of each declaration ("name\nvalue"): its longhands, none when refused.
    QHash<QString, std::optional<QStringList>> longhands_;
};

// The text with every relative address in url(), src() and image-set() made absolute against
// base (a sheet shown in the page's place resolves them as its own address would).
QString absoluteUrls(const QString& text, const QUrl& base);

}  // namespace web

/*
 * Drives one web page for inspection: a script injected into the page's isolated world is asked
 * questions as JavaScript calls, and its JSON answers become C++ values. Questions go through run,
 * which drops answers that arrive after a new load has started. An inspection takes two rounds:
 * the page first matches the selectors given by setModel, then a cascade built from that answer
 * says which declarations and computed values to ask for before it can resolve. The script reports
 * changes the other way, over a web channel. At the end, absoluteUrls rewrites relative addresses
 * in style sheet text.
 */
#include "web/inspected_page.h"

#include "cascade/properties.h"
#include "css/css_syntax.h"
#include "web/locked_page.h"
#include "web/page_scripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace web {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr auto kMemoryCheck = std::chrono::seconds(1);

// Gives an empty string when the resource can't be opened; the inspector script is then injected
// without the channel library in front of it.
QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QJsonDocument holds only an array or an object at its top, so other values take a detour. The
// number 5 is written as [5], and mid(1, 1) leaves 5. The result is pasted into JavaScript as a
// literal, so quotes and line breaks inside strings are already escaped.
QString json(const QJsonValue& value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A lone value: as the element of an array, without the brackets.
    const QString list = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return list.mid(1, list.size() - 2);
}

// "window.qhInspector ? qhInspector.<call> : null", in the isolated world.
QString call(const QString& what)
{
    return QStringLiteral("window.qhInspector ? window.qhInspector.%1 : null").arg(what);
}

// Takes left, top, width, height. An array of another length, or no array at all, gives a null
// rectangle rather than a partly filled one.
QRectF rectFrom(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()) : QRectF();
}

QStringList stringsFrom(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& s : v.toArray())
        out << s.toString();
    return out;
}

cascade::ElementFacts elementFrom(const QJsonObject& o)
{
    cascade::ElementFacts e;
    e.tag = o.value(QLatin1String("tag")).toString();
    e.id = o.value(QLatin1String("id")).toString();
    e.classes = stringsFrom(o.value(QLatin1String("cls")));
    e.style = o.value(QLatin1String("style")).toString();
    // An entry that isn't a whole number becomes -1, so that it can't pass for 0, which is a real
    // index in the flat numbering of modelJson.
    for (const QJsonValue& s : o.value(QLatin1String("sel")).toArray())
        e.selectors.push_back(s.toInt(-1));
    return e;
}

// A missing member counts as false, so an answer without a features object gives 0.
quint32 featuresFrom(const QJsonObject& f)
{
    quint32 bits = 0;
    if (f.value(QLatin1String("nesting")).toBool())
        bits |= cascade::kNesting;
    if (f.value(QLatin1String("layers")).toBool())
        bits |= cascade::kLayers;
    if (f.value(QLatin1String("container")).toBool())
        bits |= cascade::kContainer;
    if (f.value(QLatin1String("scope")).toBool())
        bits |= cascade::kScope;
    return bits;
}

// What the page is given to match: the rules' selectors, flat.
QJsonObject modelJson(const cascade::RuleModel& model, quint64 stamp)
{
    QJsonArray sel, key, name, rule, first, conds, pass;
    QJsonObject full;
    int index = 0;
    for (std::size_t r = 0; r < model.rules().size(); ++r) {
        first.append(index);
        pass.append(model.rules()[r].passesOn ? 1 : 0);
        for (const cascade::ModelSelector& s : model.rules()[r].selectors) {
            sel.append(s.form.match);
            // Only selectors with a pseudo-element get an entry here, keyed by their index as
            // text, so full is a sparse object and not a fifth parallel array.
            if (!s.form.pseudoElement.isEmpty())
                full.insert(QString::number(index), s.text);
            key.append(int(s.form.key.kind));
            name.append(s.form.key.name);
            rule.append(int(r));
            ++index;
        }
    }
    // The closing entry gives the last rule an end like the others, so no reader of first needs a
    // special case.
    first.append(index);
    for (const cascade::Condition& c : model.conditions())
        conds.append(QJsonArray{c.kind == cascade::Condition::Kind::Media ? 0 : 1, c.text});
    // Built once and shared by later calls. The stamp below travels as a double, which holds whole
    // numbers exactly up to 2^53, far more than a counter raised once for each model will reach.
    static const QJsonArray inherited = QJsonArray::fromStringList(cascade::inheritedProperties());
    return QJsonObject{{QStringLiteral("stamp"), double(stamp)}, {QStringLiteral("inherited"), inherited},
                       {QStringLiteral("sel"), sel},
                       {QStringLiteral("full"), full},          {QStringLiteral("key"), key},
                       {QStringLiteral("name"), name},          {QStringLiteral("rule"), rule},
                       {QStringLiteral("first"), first},        {QStringLiteral("conds"), conds},
                       {QStringLiteral("pass"), pass}};
}

// A document that isn't an object gives a count of 0, not invalid and without rectangles, so
// callers can't tell a page that didn't answer from one without matches.
InspectedPage::Highlight highlightFrom(const QJsonDocument& doc)
{
    InspectedPage::Highlight h;
    const QJsonObject o = doc.object();
    h.count = o.value(QLatin1String("count")).toInt();
    h.invalid = o.value(QLatin1String("invalid")).toBool();
    for (const QJsonValue& r : o.value(QLatin1String("rects")).toArray())
        h.rects.push_back(rectFrom(r));
    return h;
}

}  // namespace

// The object the page's isolated world reaches through the web channel. Only that world has the
// channel's transport: the page's own scripts see no "qt" object.
class PageSignals : public QObject {
    Q_OBJECT
public:
    explicit PageSignals(InspectedPage* page) : page_(page) {}
    Q_INVOKABLE void changed(const QString& what)
    {
        // Only what the script may say, each at most once.
        QStringList kinds;
        // The text comes from the renderer, so its length is capped before it is split and unknown
        // words are dropped. For example "dom,x,dom,scroll" is passed on as "dom,scroll", in the
        // order of first appearance.
        for (const QString& kind : what.left(256).split(u',', Qt::SkipEmptyParts)) {
            static const QStringList known{QStringLiteral("dom"), QStringLiteral("picked"), QStringLiteral("sheets"),
                                           QStringLiteral("scroll"), QStringLiteral("layout")};
            if (known.contains(kind) && !kinds.contains(kind))
                kinds << kind;
        }
        if (!kinds.isEmpty())
            Q_EMIT page_->changed(kinds.join(u','));
    }

private:
    InspectedPage* page_;
};

// Members are destroyed in reverse order, so the channel goes before the receiver registered with
// it. Keep receiver declared first. The script finds the receiver under the registered name, which
// must stay the same on both sides.
struct InspectedPage::Channel {
    explicit Channel(InspectedPage* page) : receiver(page) { channel.registerObject(QStringLiteral("qhPage"), &receiver); }
    PageSignals receiver;
    QWebChannel channel;
};

// The channel has to exist before the page is given it, and the script is inserted before any
// load, so that the first document already has it. The shared profile pointer keeps the profile
// alive for as long as the page refers to it.
InspectedPage::InspectedPage(std::shared_ptr<LockedProfile> profile, QObject* parent)
    : QObject(parent), profile_(std::move(profile)), channel_(std::make_unique<Channel>(this))
{
    auto page = std::make_unique<LockedPage>(*profile_);
    page->setWebChannel(&channel_->channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("qinghe-inspector"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // At document creation the script is in place before the page's own scripts run. It shares the
    // world the channel was set for, since another world would lack the transport.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    // The channel library comes first because both are one source and the inspector may use it at
    // once. The line break keeps a trailing line comment in the library from swallowing the
    // inspector's first line.
    script.setSourceCode(webChannelScript() + u'\n' + pageScript(QStringLiteral("inspector")));
    page->scripts().insert(script);
    QWebEnginePage* p = page.get();
    page_ = std::move(page);

    // Raising the generation makes run discard answers still on their way, which would describe
    // the document being replaced.
    connect(p, &QWebEnginePage::loadStarted, this, [this] {
        ++generation_;
        loaded_ = false;
    });
    connect(p, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        Q_EMIT loadFinished(ok);
    });
    connect(p, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                // A normal exit isn't a failure and isn't reported; any other status leaves no
                // renderer to answer.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                loaded_ = false;
                Q_EMIT failed(QStringLiteral("网页的渲染进程意外结束，页面不再可用。"));
            });
    // The renderer's memory is polled, so it may pass the limit for up to about a second before
    // watchMemory sees it.
    auto* memory = new QTimer(this);
    memory->setInterval(kMemoryCheck);
    connect(memory, &QTimer::timeout, this, &InspectedPage::watchMemory);
    memory->start();
}

// Destroying a page calls its outstanding JavaScript callbacks with an invalid value. At that
// moment the QPointer in run is still set, because QObject's own destructor hasn't run; it is the
// raised generation that keeps those callbacks from reaching the callers.
InspectedPage::~InspectedPage()
{
    // The page goes before the channel it was given and before the profile.
    ++generation_;
    page_.reset();
    channel_.reset();
}

QWebEnginePage* InspectedPage::page() const
{
    return page_.get();
}

// The flag is cleared here and not only on loadStarted, which may arrive later; in between, the
// old document would still count as loaded.
void InspectedPage::load(const QUrl& url)
{
    loaded_ = false;
    page_->load(url);
}

// Called by the timer. A page without an address has nothing to stop. Use exactly at the limit is
// still allowed.
void InspectedPage::watchMemory()
{
    if (!page_ || page_->url().isEmpty())
        return;
    const qint64 resident = page_->rendererMemory();
    if (resident <= rendererLimit_)
        return;
    // Stopping ends what is still loading; going to the blank page then drops the document that
    // holds the memory. The limit is kept in bytes and shown in megabytes.
    page_->triggerAction(QWebEnginePage::Stop);
    page_->setUrl(QUrl(QStringLiteral("about:blank")));
    loaded_ = false;
    Q_EMIT failed(QStringLiteral("网页占用的内存超过了 %1 MB，已停止显示。").arg(rendererLimit_ / kMegabyte));
}

// Asks the isolated world and returns at once. The callback comes later, or not at all if this
// object is gone or a new load has started in the meantime, so callers must not wait for it
// without another way out. An empty callback is allowed.
void InspectedPage::run(const QString& code, std::function<void(const QVariant&)> done)
{
    const QPointer<InspectedPage> self(this);
    const quint64 generation = generation_;
    page_->runJavaScript(code, QWebEngineScript::ApplicationWorld,
                         [self, generation, done = std::move(done)](const QVariant& result) {
                             if (self.isNull() || generation != self->generation_)
                                 return;
                             if (done)
                                 done(result);
                         });
}

// The script answers with JSON text. A null answer, as when the script is absent, becomes an empty
// string and so a null document, which callers recognise with isObject or isArray. Unlike in run,
// the callback must not be empty.
void InspectedPage::runJson(const QString& code, std::function<void(const QJsonDocument&)> done)
{
    run(code, [done = std::move(done)](const QVariant& result) {
        done(QJsonDocument::fromJson(result.toString().toUtf8()));
    });
}

// Gives nullopt when the page has no proper answer, which differs from a page with no sheets. The
// slots keep the order the page listed them in.
void InspectedPage::listSheets(std::function<void(std::optional<PageSheets>)> done)
{
    runJson(call(QStringLiteral("sheets()")), [done = std::move(done)](const QJsonDocument& doc) {
        if (!doc.isObject()) {
            done(std::nullopt);
            return;
        }
        const QJsonObject o = doc.object();
        PageSheets sheets;
        sheets.url = o.value(QLatin1String("url")).toString();
        sheets.quirks = o.value(QLatin1String("quirks")).toBool();
        sheets.viewport = QSize(o.value(QLatin1String("width")).toInt(), o.value(QLatin1String("height")).toInt());
        for (const QJsonValue& v : o.value(QLatin1String("slots")).toArray()) {
            const QJsonObject s = v.toObject();
            PageSlot slot;
            const QString kind = s.value(QLatin1String("kind")).toString();
            // A kind other than these two words, a missing one included, becomes Other.
            slot.kind = kind == u"style" ? PageSlot::Kind::Style : kind == u"link" ? PageSlot::Kind::Link : PageSlot::Kind::Other;
            slot.href = s.value(QLatin1String("href")).toString();
            slot.url = s.value(QLatin1String("url")).toString();
            slot.media = s.value(QLatin1String("media")).toString().trimmed();
            slot.alternate = s.value(QLatin1String("alternate")).toBool();
            slot.disabled = s.value(QLatin1String("disabled")).toBool();
            sheets.sheets.push_back(std::move(slot));
        }
        done(std::move(sheets));
    });
}

// The callback gets true for any result that isn't null, whatever its value; null is what the
// guard in call gives when the script is absent.
void InspectedPage::replaceSheets(const std::vector<int>& disable, const std::vector<StandInSheet>& sheets,
                                  std::function<void(bool)> done)
{
    QJsonArray disabled;
    for (const int slot : disable)
        disabled.append(slot);
    QJsonArray given;
    for (const StandInSheet& s : sheets)
        given.append(QJsonObject{{QStringLiteral("text"), s.text}, {QStringLiteral("media"), s.media}});
    run(call(QStringLiteral("replaceSheets(%1, %2)").arg(json(disabled), json(given))),
        [done = std::move(done)](const QVariant& result) {
            if (done)
                done(result.isValid() && !result.isNull());
        });
}

// Each call takes a new stamp, also when the model is null and the page is sent the literal null.
// The stamp comes back with an inspection, which is how inspectWith knows the rules the page
// matched with. The model is replaced here at once, before the page has confirmed it.
void InspectedPage::setModel(std::shared_ptr<const cascade::RuleModel> model, std::function<void(bool)> done)
{
    model_ = std::move(model);
    const quint64 stamp = ++modelStamp_;
    const QString text = model_ ? json(modelJson(*model_, stamp)) : QStringLiteral("null");
    run(call(QStringLiteral("setModel(%1)").arg(text)), [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.isValid() && !result.isNull());
    });
}

void InspectedPage::hover(QPointF p, std::function<void(std::optional<HoverInfo>)> done)
{
    // QString::arg writes a number with a decimal point whatever the user's locale, so the comma
    // stays what separates the two arguments.
    runJson(call(QStringLiteral("hover(%1, %2)").arg(p.x()).arg(p.y())), [done = std::move(done)](const QJsonDocument& doc) {
        if (!doc.isObject()) {
            done(std::nullopt);
            return;
        }
        const QJsonObject o = doc.object();
        HoverInfo info;
        info.tag = o.value(QLatin1String("tag")).toString();
        info.id = o.value(QLatin1String("id")).toString();
        info.classes = stringsFrom(o.value(QLatin1String("cls")));
        info.rect = rectFrom(o.value(QLatin1String("rect")));
        done(std::move(info));
    });
}

// A null answer converts to false, so an absent script looks like a pick that found nothing.
void InspectedPage::pick(QPointF p, std::function<void(bool)> done)
{
    run(call(QStringLiteral("pick(%1, %2)").arg(p.x()).arg(p.y())), [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.toBool());
    });
}

void InspectedPage::pickInTrail(int index, std::function<void(bool)> done)
{
    run(call(QStringLiteral("pickInTrail(%1)").arg(index)), [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.toBool());
    });
}

// Negative numbers are raised to 0 because -1 has a meaning of its own in the script's pickNth:
// elementCount uses it to ask for the count.
void InspectedPage::pickNth(int n, std::function<void(bool)> done)
{
    run(call(QStringLiteral("pickNth(%1)").arg(std::max(0, n))), [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.toBool());
    });
}

// Uses the same script function as pickNth, with -1 as the question; the answer is read as a
// number, and no answer gives 0.
void InspectedPage::elementCount(std::function<void(int)> done)
{
    run(call(QStringLiteral("pickNth(-1)")), [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.toInt());
    });
}

void InspectedPage::clearPick()
{
    run(call(QStringLiteral("clearPick()")), {});
}

// Only an answer that isn't an array means there is no rectangle. An array of the wrong length
// still reaches the callback, as a null rectangle from rectFrom.
void InspectedPage::pickedRect(std::function<void(std::optional<QRectF>)> done)
{
    runJson(call(QStringLiteral("pickedRect()")), [done = std::move(done)](const QJsonDocument& doc) {
        if (!doc.isArray()) {
            done(std::nullopt);
            return;
        }
        done(rectFrom(QJsonValue(doc.array())));
    });
}

void InspectedPage::inspect(std::function<void(Inspected)> done)
{
    inspectWith(call(QStringLiteral("inspect(%1)").arg(depth_)), std::move(done));
}

// The guard in call covers only the first use of the inspector, so the second names it in full. A
// failed pick answers with ok set to false, which inspectWith reports as no element picked. Asking
// once also leaves no gap in which the pick could change between two questions.
void InspectedPage::pickAndInspect(QPointF p, std::function<void(Inspected)> done)
{
    // One question: the pick and the first half of the inspection.
    inspectWith(call(QStringLiteral("pick(%1, %2) ? window.qhInspector.inspect(%3) : JSON.stringify({ ok: false })")
                         .arg(p.x())
                         .arg(p.y())
                         .arg(depth_)),
                std::move(done));
}

// First round: the page says which selectors match along the chain of elements. Cascade turns that
// into a request for facts, and the second round fetches them for resolve. Failures come through
// the error text with ok left unset. The callback must not be empty, and like others it isn't
// called if a load starts in between.
void InspectedPage::inspectWith(const QString& question, std::function<void(Inspected)> done)
{
    const std::shared_ptr<const cascade::RuleModel> model = model_;
    if (!model) {
        Inspected none;
        none.error = QStringLiteral("页面的规则还没有准备好");
        // Posted to the event loop, so that the callback doesn't run before this method returns,
        // just as with an answer from the page.
        QTimer::singleShot(0, this, [done = std::move(done), none]() mutable { done(std::move(none)); });
        return;
    }
    // Both are remembered because each catches a different change. The stamp shows that the page
    // matched with other rules than those asked about; the model pointer shows that setModel was
    // called here while the answer was on its way, even though the page still answered with the
    // old stamp.
    const quint64 stamp = modelStamp_;
    runJson(question, [this, model, stamp, done = std::move(done)](const QJsonDocument& doc) {
        Inspected out;
        const QJsonObject o = doc.object();
        if (!o.value(QLatin1String("ok")).toBool()) {
            out.error = QStringLiteral("没有选中元素");
            done(std::move(out));
            return;
        }
        // The page matched with the rules it was given last; answers for other rules are no use.
        if (quint64(o.value(QLatin1String("stamp")).toDouble()) != stamp || model != model_) {
            out.error = QStringLiteral("页面的规则已更换");
            done(std::move(out));
            return;
        }
        cascade::PageAnswer answer;
        answer.features = featuresFrom(o.value(QLatin1String("features")).toObject());
        for (const QJsonValue& c : o.value(QLatin1String("conds")).toArray())
            answer.conditions.push_back(quint8(c.toInt()));
        for (const QJsonValue& e : o.value(QLatin1String("chain")).toArray())
            answer.chain.push_back(elementFrom(e.toObject()));
        answer.chainCut = o.value(QLatin1String("cut")).toBool();
        // Elements and their gone flags are parallel lists, so both must be filled for each entry.
        for (const QJsonValue& t : o.value(QLatin1String("trail")).toArray()) {
            const QJsonObject e = t.toObject();
            out.trail.elements.push_back(elementFrom(e));
            out.trail.gone.push_back(e.value(QLatin1String("gone")).toBool());
        }
        out.trail.at = o.value(QLatin1String("at")).toInt();
        if (answer.chain.empty()) {
            out.error = QStringLiteral("没有选中元素");
            done(std::move(out));
            return;
        }
        auto cascade = std::make_shared<cascade::Cascade>(*model, answer);
        // The engine expands each declaration once: those it has expanded before are not sent
        // again, their longhands are asked for by name.
        const auto& asked = cascade->request().declarations;
        // The line break keeps the two parts of a key apart: without it "ab" with "c" and "a" with
        // "bc" would be the same key. In sent, each declaration has its position in decls, or -1
        // if it isn't sent. With three asked and the second known, sent is [0, -1, 1] and decls
        // has two entries.
        std::vector<QString> keys;
        std::vector<int> sent(asked.size(), -1);
        QJsonArray decls;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            keys.push_back(asked[i].first + u'\n' + asked[i].second);
            if (longhands_.contains(keys.back()))
                continue;
            sent[i] = int(decls.size());
            decls.append(QJsonArray{asked[i].first, asked[i].second});
        }
        QSet<QString> passedOn;  // what the ancestors pass on, known already: the element is asked too
        QJsonArray targets;
        std::vector<QStringList> names;
        for (const cascade::FactsRequest::Target& t : cascade->request().targets) {
            QJsonArray indices;
            QStringList wanted = t.names;
            QSet<QString> have(t.names.begin(), t.names.end());
            // The element itself and pseudo-elements need all longhands of their declarations. A
            // plain ancestor matters only for what it hands down, so only inherited names are
            // asked of it.
            const bool own = t.depth == 0 || !t.pseudoElement.isEmpty();
            for (const int d : t.declarations) {
                // The request must use positions in decls, not those in the cascade's own list,
                // since known declarations are left out of decls.
                if (sent[std::size_t(d)] >= 0) {
                    indices.append(sent[std::size_t(d)]);
                    continue;
                }
                // An entry may be known and still empty, when the engine gave no list for the
                // declaration; there are no names to ask for then.
                const std::optional<QStringList>& known = longhands_[keys[std::size_t(d)]];
                if (!known)
                    continue;
                for (const QString& name : *known) {
                    const bool passes = cascade::isInherited(name);
                    if ((own || passes) && !have.contains(name)) {
                        have.insert(name);
                        wanted << name;
                    }
                    // Say a known declaration of an ancestor expands to color, which is inherited,
                    // and margin-top, which isn't: only color is asked of the ancestor, and it is
                    // noted here so that the element is asked for it as well.
                    if (!own && passes)
                        passedOn.insert(name);
                }
            }
            targets.append(QJsonObject{{QStringLiteral("depth"), t.depth},
                                       {QStringLiteral("pseudo"), t.pseudoElement},
                                       {QStringLiteral("decls"), indices}});
            names.push_back(std::move(wanted));
        }
        // A second pass, because passedOn is complete only once all targets have been seen, and
        // the element may stand before its ancestors. Reading a target from the array gives a
        // copy, so the changed object has to be put back.
        for (qsizetype t = 0; t < targets.size(); ++t) {
            QJsonObject target = targets[t].toObject();
            QStringList wanted = names[std::size_t(t)];
            if (target.value(QLatin1String("depth")).toInt() == 0 && target.value(QLatin1String("pseudo")).toString().isEmpty())
                {
                QSet<QString> have(wanted.begin(), wanted.end());
                for (const QString& name : std::as_const(passedOn))
                    if (!have.contains(name))
                        wanted << name;
            }
            target.insert(QStringLiteral("names"), QJsonArray::fromStringList(wanted));
            targets[t] = target;
        }
        const QJsonObject request{{QStringLiteral("decls"), decls}, {QStringLiteral("targets"), targets}};
        out.answer = std::move(answer);
        const QPointer<InspectedPage> self(this);
        // The callback holds the model and the cascade, which must outlive this round because
        // resolve runs only when the facts arrive. It is mutable so that the finished result can
        // be moved out.
        runJson(call(QStringLiteral("facts(%1)").arg(json(request))),
                [self, model, cascade, keys, sent, out = std::move(out), done](const QJsonDocument& doc) mutable {
                    if (self.isNull())
                        return;
                    cascade::EngineFacts facts;
                    const QJsonObject o = doc.object();
                    const QJsonArray answered = o.value(QLatin1String("longhands")).toArray();
                    if (self->longhands_.size() > 200000)
                        self->longhands_.clear();
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        if (sent[i] >= 0) {
                            const QJsonValue l = answered.at(sent[i]);
                            std::optional<QStringList> value;
                            if (l.isArray())
                                value = stringsFrom(l);
                            // Stored before the value is moved away on the next line. An empty
                            // value is stored too, so that a declaration the engine gave no list
                            // for isn't sent again.
                            self->longhands_.insert(keys[i], value);
                            facts.longhands.push_back(std::move(value));
                        } else {
                            facts.longhands.push_back(self->longhands_.value(keys[i]));
                        }
                    }
                    // One table of names and values for each answered target, in the order of the
                    // page's answer.
                    for (const QJsonValue& c : o.value(QLatin1String("computed")).toArray()) {
                        QHash<QString, QString> values;
                        const QJsonObject m = c.toObject();
                        for (auto it = m.begin(); it != m.end(); ++it)
                            values.insert(it.key(), it.value().toString());
                        facts.computed.push_back(std::move(values));
                    }
                    out.inspection = cascade->resolve(facts);
                    out.ok = true;
                    done(std::move(out));
                });
    });
}

// The selectors travel as a JSON array, so quotes or brackets in them can't break the call.
void InspectedPage::highlight(const QStringList& forms, std::function<void(Highlight)> done)
{
    runJson(call(QStringLiteral("highlight(%1)").arg(json(QJsonArray::fromStringList(forms)))),
            [done = std::move(done)](const QJsonDocument& doc) {
                if (done)
                    done(highlightFrom(doc));
            });
}

void InspectedPage::highlightRects(std::function<void(Highlight)> done)
{
    runJson(call(QStringLiteral("highlightRects()")), [done = std::move(done)](const QJsonDocument& doc) {
        if (done)
            done(highlightFrom(doc));
    });
}

// ---------------------------------------------------------------------------------------------

QString absoluteUrls(const QString& text, const QUrl& base)
{
    using css::syntax::Token;
    using css::syntax::TokenType;
    // Works on tokens, so that text in comments or ordinary strings isn't taken for an address.
    // Everything between replaced tokens is copied as it stands. If url(b.png) covers positions 10
    // to 20, out gets the text before 10, then the new url, and copied becomes 20.
    if (!base.isValid() || base.isEmpty())
        return text;
    const QStringView s(text);
    QString out;
    qsizetype copied = 0;
    // Gives nullopt for what must stay as written: an empty address, a fragment such as #clip,
    // which points into the document itself, and an address that already has a scheme, data
    // addresses included.
    const auto resolved = [&](const QString& value) -> std::optional<QString> {
        const QString v = value.trimmed();
        if (v.isEmpty() || v.startsWith(u'#'))
            return std::nullopt;
        const QUrl url(v);
        if (!url.isRelative())
            return std::nullopt;
        return base.resolved(url).toString();
    };
    // Backslashes go first, or those added before quotes would be doubled again. The blank after
    // \a ends the escape; without it, a following b would be read as part of the number.
    const auto quoted = [](QString value) {
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'"', QStringLiteral("\\\""));
        value.replace(u'\n', QStringLiteral("\\a "));
        return u'"' + value + u'"';
    };
    // Tokens must be replaced from left to right, since the text is copied from the end of the
    // last one.
    const auto replace = [&](const Token& t, const QString& with) {
        out += s.sliced(copied, t.begin - copied);
        out += with;
        copied = t.end;
    };
    css::syntax::Tokenizer tokens(s);
    // Function tokens whose strings are addresses: url(), src(), image-set(); depth at which
    // their strings stand.
    std::vector<int> openFunctions;  // 1 for an address function, 0 for any other block
    bool inNamespace = false;
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        switch (t.type) {
        case TokenType::AtKeyword:
            // The address in a namespace rule is a name to compare, not something to load, so it
            // must not change. A semicolon, a brace or another at-keyword ends this state.
            inNamespace = css::syntax::nameEquals(s, t, QLatin1StringView("namespace"));
            break;
        case TokenType::Semicolon:
        case TokenType::LeftBrace:
            inNamespace = false;
            break;
        case TokenType::Url:
            // An unquoted address is one token, so the whole of it is rewritten. The new one is
            // quoted because a resolved address may hold characters an unquoted one can't.
            if (!inNamespace)
                if (const std::optional<QString> abs = resolved(css::syntax::tokenValue(s, t)))
                    replace(t, QStringLiteral("url(") + quoted(*abs) + u')');
            break;
        // A quoted address arrives as a function token and a separate string. Only the innermost
        // open block counts: in image-set("a.png" type("image/png")) the inner function pushes 0,
        // so its string stays, and its closing bracket brings back the 1 of image-set.
        case TokenType::Function: {
            const bool address = css::syntax::nameEquals(s, t, QLatin1StringView("url"))
                                 || css::syntax::nameEquals(s, t, QLatin1StringView("src"))
                                 || css::syntax::nameEquals(s, t, QLatin1StringView("image-set"))
                                 || css::syntax::nameEquals(s, t, QLatin1StringView("-webkit-image-set"));
            openFunctions.push_back(address && !inNamespace ? 1 : 0);
            break;
        }
        case TokenType::LeftParen:
        case TokenType::LeftBracket:
            openFunctions.push_back(0);
            break;
        case TokenType::RightParen:
        case TokenType::RightBracket:
            // Broken style sheets may close more than they open; a surplus bracket is ignored.
            if (!openFunctions.empty())
                openFunctions.pop_back();
            break;
        case TokenType::String:
            if (!openFunctions.empty() && openFunctions.back() == 1)
                if (const std::optional<QString> abs = resolved(css::syntax::tokenValue(s, t)))
                    replace(t, quoted(*abs));
            break;
        default:
            break;
        }
    }
    // A replaced token ends past position 0, so 0 means nothing was replaced and the original
    // string can be returned as it is.
    if (copied == 0)
        return text;
    out += s.sliced(copied);
    return out;
}

}  // namespace web

#include "inspected_page.moc"

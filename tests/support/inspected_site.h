#pragma once
// A page on a loopback server, read the way a web-page document reads it (the hidden loader and
// the rule table) and shown in a visible, inspected page with the document's rules: for the
// checks of the matched-rule view against the engine and for the page's benchmark.
#include "cascade/rule_model.h"
#include "rules/extraction.h"
#include "web/browser.h"
#include "web/inspected_page.h"
#include "web/loading.h"
#include "web/page_sheets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <functional>
#include <memory>

// Waits up to ms for ready() to hold.
inline bool waitUntil(const std::function<bool()>& ready, int ms = 30000)
{
    for (int waited = 0; waited < ms && !ready(); waited += 5)
        QTest::qWait(5);
    return ready();
}

class InspectedSite {
public:
    InspectedSite() = default;
    ~InspectedSite()
    {
        view.reset();
        page.reset();  // before the browser and its profile
    }

    // Reads url as a document, then shows it at the given width with the document's rules.
    bool open(const QUrl& url, int width = 1000, int height = 700)
    {
        bool done = false;
        html::Document* doc = nullptr;
        browser.setSilent(true);
        载入网页(browser, url.toString(), [&](html::Document* d) {
            doc = d;
            done = true;
        });
        if (!waitUntil([&] { return done; }) || doc == nullptr)
            return false;
        extraction = 加载DocCss到数组(*doc, false);
        known = web::knownSheetsOf(*doc, &extraction.规则数组);
        page = std::make_unique<web::InspectedPage>(browser.profile());
        view = std::make_unique<QWebEngineView>();
        view->setPage(page->page());
        view->resize(width, height);
        view->show();
        bool loaded = false;
        QObject::connect(page.get(), &web::InspectedPage::loadFinished, page.get(), [&](bool) { loaded = true; });
        page->load(url);
        if (!waitUntil([&] { return loaded; }))
            return false;
        return apply();
    }

    // The document's sheets as the page has them now (after edits: known[].text, changed).
    bool apply()
    {
        std::optional<web::PageSheets> sheets;
        bool listed = false;
        page->listSheets([&](std::optional<web::PageSheets> s) {
            sheets = std::move(s);
            listed = true;
        });
        if (!waitUntil([&] { return listed; }) || !sheets)
            return false;
        plan = web::planSheets(*sheets, known);
        model = std::make_shared<cascade::RuleModel>(cascade::RuleModel::build(extraction.规则数组, plan.modelSheets));
        bool set = false;
        page->setModel(model, [&](bool) { set = true; });
        bool replaced = false;
        page->replaceSheets(plan.disable, plan.standIns, [&](bool) { replaced = true; });
        return waitUntil([&] { return set && replaced; });
    }

    int elementCount()
    {
        int count = -1;
        page->elementCount([&](int n) { count = n; });
        waitUntil([&] { return count >= 0; });
        return count;
    }

    std::optional<web::InspectedPage::Inspected> inspectNth(int n)
    {
        bool picked = false;
        bool answered = false;
        page->pickNth(n, [&](bool ok) {
            picked = ok;
            answered = true;
        });
        if (!waitUntil([&] { return answered; }) || !picked)
            return std::nullopt;
        std::optional<web::InspectedPage::Inspected> result;
        page->inspect([&](web::InspectedPage::Inspected r) { result = std::move(r); });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    // A script's string result in the page's isolated world.
    QString run(const QString& script)
    {
        QString out;
        bool answered = false;
        page->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            out = v.toString();
            answered = true;
        });
        waitUntil([&] { return answered; });
        return out;
    }

    // Whether the winner's value is what the engine computes: with the winning declaration set
    // on the element (at its depth) as !important inline style, the property computes to the
    // same value (transitions and animations held still meanwhile); for an inherited property,
    // every element from the one picked up to that ancestor computes the same with "inherit" of
    // its own. Custom properties compare without the white space around them. Empty when it
    // agrees, else what differs.
    QString disagreement(int n, const cascade::Winner& w, const QString& valueForInline)
    {
        return disagreements(n, {w}, {valueForInline}).value(0);
    }

    // The same for several winners of element n at once: one answer per winner.
    QStringList disagreements(int n, const std::vector<cascade::Winner>& winners, const QStringList& values)
    {
        const QString script = QStringLiteral(R"((function (n, all) {
  var check = function (depth, prop, name, value) {
    var custom = prop.indexOf('--') === 0;
    var read = function (e) { var v = getComputedStyle(e).getPropertyValue(prop); return custom ? v.trim() : v; };
    var still = prop.indexOf('transition') !== 0 && prop.indexOf('animation') !== 0
                && name.indexOf('transition') !== 0 && name.indexOf('animation') !== 0 && name !== 'all';
    // Sets what set() does on e, reads before and after, and puts e's style back.
    var probe = function (e, set) {
      var had = e.hasAttribute('style'), old = e.getAttribute('style');
      if (still) { e.style.setProperty('transition', 'none', 'important'); e.style.setProperty('animation', 'none', 'important'); }
      var before = read(e);
      set(e);
      var after = read(e);
      if (had) e.setAttribute('style', old); else e.removeAttribute('style');
      return before === after ? '' : 'computed ' + JSON.stringify(before) + ', then ' + JSON.stringify(after);
    };
    var el = document.getElementsByTagName('*')[n];
    for (var d = 0; d < depth && el; ++d) {
      var why = probe(el, function (e) { e.style.setProperty(prop, 'inherit', 'important'); });
      if (why) return prop + ' is not inherited at ' + d + ': ' + why;
      el = el.parentElement;
    }
    if (!el) return 'no element';
    var winner = probe(el, function (e) { e.style.setProperty(name, value, 'important'); });
    return winner ? prop + ': with the winner ' + winner : '';
  };
  return JSON.stringify(all.map(function (w) { return check(w[0], w[1], w[2], w[3]); }));
}))");
        QString list = QStringLiteral("[");
        for (std::size_t i = 0; i < winners.size(); ++i) {
            const cascade::Winner& w = winners[i];
            if (i > 0)
                list += u',';
            list += QStringLiteral("[%1,%2,%3,%4]").arg(w.depth).arg(jsString(w.property), jsString(w.name),
                                                          jsString(values.value(qsizetype(i))));
        }
        list += u']';
        const QJsonArray answers =
            QJsonDocument::fromJson(run(QStringLiteral("(%1)(%2, %3)").arg(script).arg(n).arg(list)).toUtf8()).array();
        QStringList out;
        for (std::size_t i = 0; i < winners.size(); ++i)
            out << (qsizetype(i) < answers.size() ? answers[qsizetype(i)].toString() : QStringLiteral("no answer"));
        return out;
    }

    // The answers for the winners of element n as the inspection gives them: each value goes
    // inline with its url() made absolute against the address of its rule's sheet.
    QStringList disagreementsOfWinners(int n, const std::vector<cascade::Winner>& winners)
    {
        QStringList values;
        for (const cascade::Winner& w : winners)
            values << web::absoluteUrls(w.value, QUrl(sheetAddress(w.rule)));
        return disagreements(n, winners, values);
    }

    static QString jsString(const QString& s)
    {
        QString out = QStringLiteral("\"");
        for (const QChar c : s) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        return out + u'"';
    }

    // The address of the sheet of a model rule, to make its url() absolute for the inline check.
    QString sheetAddress(int rule) const
    {
        if (rule < 0 || !model)
            return {};
        const int sheet = model->rules()[std::size_t(rule)].sheet;
        return model->sheets()[std::size_t(sheet)].address;
    }

    html::Browser browser;
    提取结果 extraction;
    std::vector<web::KnownSheet> known;
    web::SheetPlan plan;
    std::shared_ptr<cascade::RuleModel> model;
    std::unique_ptr<web::InspectedPage> page;
    std::unique_ptr<QWebEngineView> view;
};

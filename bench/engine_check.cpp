// engine_check merges [COUNT] [--seed N] [--chromium] [--show]
// engine_check selectors [COUNT] [--seed N] [--chromium] [--show]
// engine_check sheets FILE... [--chromium] [--show]
//
// The program's claims about what a browser does, checked on random input against the engine.
//
// merges: COUNT random sheets (6 to 10 rules over a few selectors, declarations drawn from
// shorthands and their longhands, aliases, vendor forms, escaped names, old hacks, values a
// browser throws away, !important, custom properties, names nobody knows); in each, 合并相同 on
// a random rule through the editor as the window runs it. Every merge made is checked: each
// element of a small page (and its ::before) must compute the same style under the sheet before
// and after. Prints merges made and refused, and every merge that changed what the page shows.
//
// selectors: COUNT random selectors (compounds of type, class, id, attribute, pseudo-classes and
// pseudo-elements, with combinators and commas, some broken); the check the edit dialog makes
// beside what the engine keeps ("S{color:red}" in a sheet). Prints how often they agree, apart
// from pseudo-classes and pseudo-elements with another engine's vendor prefix, which the check
// keeps on purpose, and the selectors where they differ.
//
// sheets: the same for every distinct selector of the style rules of real stylesheets.
//
// The engine is Qt WebEngine (the preview's), or Debian's chromium with --chromium (current
// syntax such as :has() and nesting is newer than Qt's engine). --show prints each disagreement.
#include "css/css_selectors.h"
#include "editing/rule_editor.h"
#include "platform/application.h"
#include "tests/support/editor_merge.h"
#include "tests/support/engine_page.h"
#include "tests/support/engine_scripts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Options {
    int count = 2000;
    quint32 seed = 1;
    bool chromium = false;
    bool show = false;
};

class Engine {
public:
    explicit Engine(bool chromium) : chromium_(chromium)
    {
        if (!chromium_) {
            page_ = std::make_unique<EnginePage>();
            if (!page_->load(kEnginePage))
                qFatal("the engine did not load the page");
        }
    }
    // A script's answer: expression is a JavaScript expression that gives a string.
    QString run(const QString& expression)
    {
        if (!chromium_)
            return page_->run(expression);
        // In Debian's chromium the script puts the page's elements in first.
        QString error;
        const QString markup = QString::fromUtf8(QJsonDocument(QJsonArray{kEngineBody}).toJson(QJsonDocument::Compact));
        const QString body = QStringLiteral("var s = document.createElement('style'); s.id = 's'; document.head.appendChild(s);"
                                            "document.body.insertAdjacentHTML('beforeend', %1[0]); return %2;")
                                 .arg(markup, expression);
        const QString answer = runInChromium(body, &error);
        if (answer.isNull())
            qFatal("%s", qPrintable(error));
        return answer;
    }

private:
    bool chromium_;
    std::unique_ptr<EnginePage> page_;
};

QString pick(QRandomGenerator& random, const QStringList& from)
{
    return from[int(random.bounded(quint32(from.size())))];
}

// --- merges ---

const QStringList kSelectors = {QStringLiteral(".a"), QStringLiteral(".b"), QStringLiteral(".c"),
                                QStringLiteral("div"), QStringLiteral("p"), QStringLiteral(".a .c"),
                                QStringLiteral("div.b"), QStringLiteral("span")};

// Declarations, "name:value" (the values of a name are tried with it).
const QStringList kDeclarations = {
    u"color:red"_s, u"color:blue"_s, u"color:rgb(1, 2, 3) !important"_s, u"color:red !ie"_s, u"color:"_s,
    u"color:green\\9"_s, u"c\\olor:teal"_s, u"\\63 olor:olive"_s, u"COLOR:navy"_s,
    u"background:red"_s, u"background:url(x) no-repeat"_s, u"background-color:yellow"_s,
    u"background-color:rgba(0,0,0,.5)"_s, u"margin:0"_s, u"margin:1px 2px"_s, u"margin-top:3px"_s,
    u"margin-top:4px !important"_s, u"margin-inline-start:5px"_s, u"-webkit-margin-start:6px"_s,
    u"padding:1px"_s, u"padding-left:2px"_s, u"width:10px"_s, u"width:90px\\9"_s,
    u"width:calc(100% - 1px)"_s, u"width:-moz-calc(1px)"_s, u"-webkit-logical-width:20px"_s,
    u"inline-size:30px"_s, u"min-width:5px"_s, u"display:grid"_s, u"display:-ms-grid"_s, u"display:flex"_s,
    u"display:-webkit-box"_s, u"display:inline"_s, u"font:12px/1 serif"_s, u"font-size:13px"_s,
    u"line-height:2"_s, u"border:1px solid red"_s, u"border-color:blue"_s, u"border-top-width:3px"_s,
    u"-webkit-border-radius:4px"_s, u"border-radius:5px"_s, u"text-decoration:underline"_s,
    u"text-decoration-line:overline"_s, u"transition:color 1s"_s, u"-webkit-transition:color 2s"_s,
    u"transition-duration:3s"_s, u"opacity:.5"_s, u"*zoom:1"_s, u"_height:1px"_s, u"-x-paint:blue"_s,
    u"inset:1px"_s, u"top:2px"_s, u"position:relative"_s, u"gap:1px"_s, u"column-gap:2px"_s,
    u"flex:1"_s, u"flex-grow:2"_s, u"list-style:square"_s, u"list-style-type:circle"_s,
    u"outline:1px solid"_s, u"outline-color:red"_s, u"white-space:nowrap"_s, u"text-wrap:balance"_s,
    u"overflow:hidden"_s, u"overflow-x:scroll"_s, u"word-wrap:break-word"_s, u"overflow-wrap:anywhere"_s,
    u"--v:7px"_s, u"width:var(--v)"_s, u"all:unset"_s, u"content:'x'"_s, u"content:\"y\""_s,
    u"font-weight:bold !important"_s, u"font-weight:400"_s, u"float:left"_s, u"float:none"_s,
};

QString randomSheet(QRandomGenerator& random)
{
    QString sheet;
    const int rules = 6 + int(random.bounded(5u));
    // Few selectors, so that most sheets have rules to merge.
    QStringList selectors;
    for (int k = 0; k < 3; ++k)
        selectors.append(pick(random, kSelectors));
    for (int r = 0; r < rules; ++r) {
        sheet += pick(random, selectors) + u'{';
        const int n = 1 + int(random.bounded(3u));
        for (int d = 0; d < n; ++d)
            sheet += pick(random, kDeclarations) + u';';
        sheet += QStringLiteral("}\n");
    }
    return sheet;
}

int checkMerges(const Options& o)
{
    QRandomGenerator random(o.seed);
    Engine engine(o.chromium);
    QElapsedTimer timer;
    timer.start();
    int made = 0, refused = 0, alone = 0, changed = 0;
    QList<std::pair<QString, QString>> batch;
    const auto flush = [&] {
        if (batch.isEmpty())
            return;
        QJsonArray pairs;
        for (const auto& [a, b] : batch)
            pairs.append(QJsonArray{a, b});
        const QJsonArray answer = QJsonDocument::fromJson(
                                      engine.run(kCompareScript.arg(QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact))))
                                          .toUtf8())
                                      .array();
        if (answer.size() != batch.size())
            qFatal("the engine did not compare the sheets");
        for (qsizetype i = 0; i < answer.size(); ++i) {
            if (answer[i].toString().isEmpty())
                continue;
            ++changed;
            if (o.show)
                std::printf("CHANGED: %s\n--- before\n%s--- after\n%s\n", qPrintable(answer[i].toString()),
                            qPrintable(batch[i].first), qPrintable(batch[i].second));
        }
        batch.clear();
    };
    for (int n = 0; n < o.count; ++n) {
        const QString sheet = randomSheet(random);
        const qsizetype rules = css::parseStyleSheet(sheet).ruleCount();
        QString after;
        const 规则编辑器::结果 r = mergeThroughEditor(sheet, 1 + qsizetype(random.bounded(quint32(rules))), &after);
        if (r.成功) {
            ++made;
            batch.append({sheet, after});
            if (batch.size() >= (o.chromium ? 2000 : 100))
                flush();
        } else if (r.说明.startsWith(QStringLiteral("没有和"))) {
            ++alone;
        } else {
            ++refused;
        }
    }
    flush();
    std::printf("merges: %d sheets (seed %u, %s): %d merged, %d refused, %d without a rule to merge with; "
                "%d merges changed what the page shows (%.1f s)\n",
                o.count, o.seed, o.chromium ? "chromium" : "Qt WebEngine", made, refused, alone, changed,
                timer.elapsed() / 1000.0);
    return changed == 0 ? 0 : 1;
}

// --- selectors ---

const QStringList kTypes = {u"a"_s, u"div"_s, u"p"_s, u"*"_s, u"svg|a"_s, u"*|a"_s, u"|a"_s, u"h1"_s, u"&"_s};
const QStringList kSubclasses = {u".a"_s, u".b"_s, u"#x"_s, u"#1"_s, u"."_s, u"#"_s, u"[x]"_s,
                                 u"[x=y]"_s, u"[x=\"y\" i]"_s, u"[x=y s]"_s, u"[x~=y]"_s, u"[|x]"_s,
                                 u"[*|x=1]"_s, u"[]"_s, u"&"_s, u".-x"_s, u"[x|=y]"_s};
const QStringList kPseudoClasses = {
    u":hover"_s, u":focus"_s, u":first-child"_s, u":nth-child(2n+1)"_s, u":nth-child(odd of .a)"_s,
    u":nth-of-type(2)"_s, u":not(.a)"_s, u":not(a b)"_s, u":not(::before)"_s, u":is(.a, ..b)"_s,
    u":where()"_s, u":has(> a)"_s, u":has(:has(a))"_s, u":lang(en)"_s, u":dir(rtl)"_s, u":state(x)"_s,
    u":host"_s, u":host(.a)"_s, u":foo"_s, u":checked"_s, u":window-inactive"_s, u":horizontal"_s,
    u":-webkit-any(a, .b)"_s, u":nth-child(2n + 1)"_s, u":nth-child(n-)"_s, u":empty"_s, u":root"_s,
    u":disabled"_s, u":user-invalid"_s, u":popover-open"_s, u":only-child"_s, u":not(:hover)"_s,
    u":is(::before)"_s, u":nth-child(-n+3 of :not(.a))"_s, u":lang(\"en\")"_s, u":hover(x)"_s,
    u":nth-last-child(3n- 2)"_s, u":HOVER"_s};
const QStringList kPseudoElements = {
    u"::before"_s, u"::after"_s, u":before"_s, u"::marker"_s, u"::placeholder"_s, u"::selection"_s,
    u"::part(x)"_s, u"::part(x y)"_s, u"::slotted(a)"_s, u"::slotted(a b)"_s,
    u"::file-selector-button"_s, u"::-webkit-scrollbar"_s, u"::-webkit-scrollbar-thumb"_s,
    u"::-webkit-input-placeholder"_s, u"::backdrop"_s, u"::first-line"_s, u"::highlight(h)"_s,
    u"::view-transition-old(*)"_s, u"::cue"_s, u"::cue(b)"_s, u"::foo"_s, u"::details-content"_s,
    u"::column"_s, u"::scroll-marker"_s, u"::first-letter"_s, u"::-moz-selection"_s};
const QStringList kCombinators = {u" "_s, u" > "_s, u">"_s, u"+"_s, u" ~ "_s, u"  "_s, u""_s,
                                  u", "_s, u","_s, u" >> "_s};

QString randomCompound(QRandomGenerator& random)
{
    QString out;
    if (random.bounded(10u) < 6)
        out += pick(random, kTypes);
    for (quint32 k = random.bounded(3u); k > 0; --k)
        out += pick(random, kSubclasses);
    for (quint32 k = random.bounded(3u); k > 0; --k)
        out += pick(random, kPseudoClasses);
    if (random.bounded(100u) < 35) {
        out += pick(random, kPseudoElements);
        for (quint32 k = random.bounded(3u); k > 0; --k)
            out += random.bounded(10u) < 7 ? pick(random, random.bounded(2u) ? kPseudoClasses : kPseudoElements)
                                          : pick(random, kSubclasses);
    }
    return out.isEmpty() ? pick(random, kTypes) : out;
}

QString randomSelector(QRandomGenerator& random)
{
    QString s = randomCompound(random);
    for (quint32 k = random.bounded(4u); k > 0; --k)
        s += pick(random, kCombinators) + (random.bounded(100u) < 95 ? randomCompound(random) : QString());
    if (random.bounded(100u) < 5)
        s.prepend(pick(random, {QString(), u" "_s, u","_s, u">"_s}));
    return s;
}

bool otherVendor(const QString& s)
{
    return s.contains(u":-moz-") || s.contains(u":-ms-") || s.contains(u":-o-");
}

// The check beside the engine on each selector; what is printed names where they came from.
int compareSelectors(const QStringList& selectors, const Options& o, const QString& what)
{
    Engine engine(o.chromium);
    QElapsedTimer timer;
    timer.start();
    QJsonArray list;
    for (const QString& s : std::as_const(selectors))
        list.append(s);
    const QJsonArray kept =
        QJsonDocument::fromJson(engine.run(kKeptScript.arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)))).toUtf8())
            .array();
    if (kept.size() != selectors.size())
        qFatal("the engine gave no answer");
    int compared = 0, agree = 0, engineKept = 0;
    for (qsizetype i = 0; i < selectors.size(); ++i) {
        const QString& s = selectors[i];
        if (otherVendor(s))
            continue;
        ++compared;
        const css::selectors::Result ours = css::selectors::checkSelectorList(s);
        engineKept += kept[i].toBool();
        if (ours.ok() == kept[i].toBool()) {
            ++agree;
        } else if (o.show) {
            std::printf("%s: engine %s, check %s %s\n", qPrintable(s), kept[i].toBool() ? "keeps" : "drops",
                        ours.ok() ? "keeps" : "refuses", qPrintable(css::selectors::describe(ours, s)));
        }
    }
    std::printf("selectors: %lld %s (%s), %d without another engine's prefix, of which the engine keeps %d; "
                "the check agrees on %d (%.2f %%) (%.1f s)\n",
                qlonglong(selectors.size()), qPrintable(what), o.chromium ? "chromium" : "Qt WebEngine", compared,
                engineKept, agree, compared ? 100.0 * agree / compared : 100.0, timer.elapsed() / 1000.0);
    return agree == compared ? 0 : 1;
}

int checkSelectors(const Options& o)
{
    QRandomGenerator random(o.seed);
    QStringList selectors;
    for (int n = 0; n < o.count; ++n)
        selectors.append(randomSelector(random));
    return compareSelectors(selectors, o, QStringLiteral("random, seed %1").arg(o.seed));
}

int checkSheets(const QStringList& files, const Options& o)
{
    QStringList selectors;
    QSet<QString> seen;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        const css::Sheet sheet = css::parseStyleSheet(css::decodeStyleSheet(file.readAll()).text);
        for (qsizetype r = 0; r < sheet.ruleCount(); ++r) {
            const QString s = sheet.selector(r).toString();
            if (sheet.rules[std::size_t(r)].kind == css::RuleKind::Style && !seen.contains(s)) {
                seen.insert(s);
                selectors.append(s);
            }
        }
    }
    return compareSelectors(selectors, o, QStringLiteral("distinct, from %1 sheets").arg(files.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    Options o;
    QString mode;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--seed" && i + 1 < args.size())
            o.seed = args[++i].toUInt();
        else if (args[i] == u"--chromium")
            o.chromium = true;
        else if (args[i] == u"--show")
            o.show = true;
        else if (mode.isEmpty())
            mode = args[i];
        else if (mode == u"sheets")
            files.append(args[i]);
        else
            o.count = args[i].toInt();
    }
    if (mode == u"merges")
        return checkMerges(o);
    if (mode == u"selectors")
        return checkSelectors(o);
    if (mode == u"sheets" && !files.isEmpty())
        return checkSheets(files, o);
    std::fprintf(stderr, "engine_check merges|selectors [COUNT] [--seed N] [--chromium] [--show]\n"
                         "engine_check sheets FILE... [--chromium] [--show]\n");
    return 2;
}

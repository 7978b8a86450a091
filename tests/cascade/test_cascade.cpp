// The cascade without a page: what a page is asked (selector forms and keys), the order of
// layers, import conditions, var() and the cascade order from answers given by hand. What a real
// engine computes is checked in tests/web/test_inspector_engine.cpp.
#include "cascade/cascade.h"
#include "cascade/layers.h"
#include "cascade/properties.h"
#include "cascade/rule_model.h"
#include "cascade/selectors.h"
#include "cascade/var_values.h"
#include "css/css_engine.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace cascade;

namespace {

// The rule table and the model made from it, returned as one value so that a test needs a single
// local for its sheet. The test slots read only the model.
struct Built {
    规则表 table;
    RuleModel model;
};

// The text becomes the only sheet of the table and is named a.css in the model. That name comes
// back in the notes that order() and shorthands() compare, as in "被 .y.y（a.css 第 4 行）覆盖", so a new
// name here breaks those strings.
Built build(const QString& css)
{
    Built b;
    b.table.加入样式表(std::make_shared<const css::Sheet>(css::parseStyleSheet(css)));
    ModelSheet sheet;
    sheet.name = QStringLiteral("a.css");
    // The index of the sheet in the table: the table was empty before the one sheet was added, so
    // it is 0.
    sheet.tableSheet = 0;
    b.model = RuleModel::build(b.table, {sheet});
    return b;
}

// Every selector of the model whose rule's selector text is one of given, as matching.
std::vector<int> matching(const RuleModel& model, const QStringList& selectors)
{
    // Comparison is by text, so a selector written in two rules gives two entries: ".y" in order()
    // picks up both the rule in layer low and the unlayered one. The indices come out ascending.
    std::vector<int> out;
    for (std::size_t i = 0; i < model.selectorRefs().size(); ++i) {
        const RuleModel::SelectorRef ref = model.selectorRefs()[i];
        if (selectors.contains(model.rules()[std::size_t(ref.rule)].selectors[std::size_t(ref.index)].text))
            out.push_back(int(i));
    }
    return out;
}

// Facts that take every declaration as its own longhand (the values as computed values; the
// element computes what its ancestors declare and it does not, as if everything inherited).
EngineFacts identityFacts(const Cascade& c)
{
    EngineFacts f;
    // One entry for each requested declaration, in the same order, since resolve() gets no names
    // with them. A name with a leading "*" gets no value, which stands for an engine that rejects
    // it; order() then expects "*zoom" to be Invalid.
    for (const auto& [name, value] : c.request().declarations)
        f.longhands.push_back(name.startsWith(u'*') ? std::nullopt : std::optional<QStringList>(QStringList{name}));
    // A target lists its declarations as indices into the request. When two of them have the same
    // name, the later insert replaces the earlier value.
    for (const FactsRequest::Target& t : c.request().targets) {
        QHash<QString, QString> computed;
        for (const int d : t.declarations)
            computed.insert(c.request().declarations[std::size_t(d)].first, c.request().declarations[std::size_t(d)].second);
        f.computed.push_back(computed);
    }
    // Target 0 is the inspected element, the others are its ancestors from the parent outwards.
    // Only names still absent are copied, so the nearest ancestor that declares a property
    // supplies it.
    for (std::size_t t = 1; t < f.computed.size(); ++t)
        for (auto it = f.computed[t].cbegin(); it != f.computed[t].cend(); ++it)
            if (!f.computed[0].contains(it.key()))
                f.computed[0].insert(it.key(), it.value());
    return f;
}

// The pointer leads into the given Inspection and is good only as long as that object lives. Null
// means that no declaration won the property, which some tests expect.
const Winner* winnerOf(const Inspection& in, const QString& property)
{
    for (const Winner& w : in.winners)
        if (w.property == property)
            return &w;
    return nullptr;
}

}  // namespace

class TestCascade : public QObject {
    Q_OBJECT
private slots:
    // The columns are the selector as written, the selector a page can be asked to match, the
    // pseudo-element split off from it, and the key taken from the last compound.
    void selectorForms_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("pseudo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        const int any = int(SelectorKey::Kind::Any), id = int(SelectorKey::Kind::Id),
                  cls = int(SelectorKey::Kind::Class), type = int(SelectorKey::Kind::Type);
        QTest::newRow("plain") << "div > .card" << "div > .card" << "" << cls << "card";
        // The id is preferred as the key although a type and a class come before it.
        QTest::newRow("id wins") << "a.b#c" << "a.b#c" << "" << id << "c";
        QTest::newRow("type") << "ul li" << "ul li" << "" << type << "li";
        QTest::newRow("pseudo-element") << ".a::before" << ".a" << "::before" << cls << "a";
        QTest::newRow("old one colon") << "p:first-line" << "p" << "::first-line" << type << "p";
        // What follows the pseudo-element is dropped: the second ":hover" is in neither result,
        // while the one before "::after" stays in the selector to match.
        QTest::newRow("state after it") << "a:hover::after:hover" << "a:hover" << "::after" << type << "a";
        QTest::newRow("alone") << "::selection" << "*" << "::selection" << any << "";
        // The "*" is needed: cutting "::before" off alone would leave ".x", which matches the
        // ancestor instead of its descendants.
        QTest::newRow("after a space") << ".x ::before" << ".x *" << "::before" << any << "";
        QTest::newRow("after a combinator") << ".x>::marker" << ".x> *" << "::marker" << any << "";
        QTest::newRow("functional") << "x-a::part(label)" << "x-a" << "::part(label)" << type << "x-a";
        // No key may be taken from inside :is(): with "a" as the key, an element that has only
        // class b would be passed over.
        QTest::newRow("inside :is") << ":is(.a, .b)" << ":is(.a, .b)" << "" << any << "";
        QTest::newRow("in :not") << "a:not(.b)" << "a:not(.b)" << "" << type << "a";
        QTest::newRow("namespace") << "svg|rect" << "svg|rect" << "" << any << "";
        // The C++ literal is the selector .md\:flex. The key is unescaped to "md:flex", the form
        // in which a class attribute holds the name, while the selector to match keeps its
        // backslash.
        QTest::newRow("escape") << ".md\\:flex" << ".md\\:flex" << "" << cls << "md:flex";
        QTest::newRow("attribute") << "[hidden]" << "[hidden]" << "" << any << "";
        QTest::newRow("upper case type") << "DIV" << "DIV" << "" << type << "div";
    }
    void selectorForms()
    {
        QFETCH(QString, selector);
        const SelectorForm f = selectorForm(selector);
        QTEST(f.match, "match");
        QTEST(f.pseudoElement, "pseudo");
        QTEST(int(f.key.kind), "kind");
        QTEST(f.key.name, "key");
    }

    // Layers are compared by rank and not by id. The expected order is b.inner, b, a, the
    // anonymous layers, then 0 for unlayered styles; a higher rank wins for normal declarations.
    void layerOrder()
    {
        // b is named first, then a; b.inner is a sublayer of b; the unlayered styles come last.
        LayerOrder layers;
        const int b = layers.layer(0, QStringLiteral("b"));
        const int a = layers.layer(0, QStringLiteral("a"));
        const int inner = layers.layer(0, QStringLiteral("b.inner"));
        // An empty name makes a new layer at each call, so two anonymous layers stay apart. A
        // given name is trimmed and looked up again, as the " b " check shows.
        const int anon1 = layers.layer(0, QString());
        const int anon2 = layers.layer(0, QString());
        QCOMPARE(layers.layer(0, QStringLiteral(" b ")), b);
        QVERIFY(anon1 != anon2);
        // A layer's own styles count as coming after its sublayers, so b ranks above b.inner
        // although b was made first.
        QVERIFY(layers.rank(inner) < layers.rank(b));
        QVERIFY(layers.rank(b) < layers.rank(a));
        QVERIFY(layers.rank(a) < layers.rank(anon1));
        QVERIFY(layers.rank(anon2) < layers.rank(0));
        QCOMPARE(layers.name(inner), QStringLiteral("b.inner"));
        QCOMPARE(layers.name(anon1), QStringLiteral("(匿名)"));
    }

    void importConditions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("layered");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("supports");
        QTest::addColumn<QString>("media");
        QTest::newRow("none") << "" << false << "" << "" << "";
        QTest::newRow("media") << "screen and (min-width: 10px)" << false << "" << "" << "screen and (min-width: 10px)";
        // The reason for a separate layered flag: a bare "layer" has an empty name, just like a
        // condition with no layer at all.
        QTest::newRow("anonymous layer") << "layer" << true << "" << "" << "";
        QTest::newRow("all three") << "layer(base.x) supports(display: grid) print" << true << "base.x" << "display: grid" << "print";
        // The inner parentheses belong to the condition, so supports(...) has to end at its
        // matching bracket and not at the first ")".
        QTest::newRow("supports only") << "supports(selector(a)) screen" << false << "" << "selector(a)" << "screen";
    }
    void importConditions()
    {
        QFETCH(QString, text);
        const ImportCondition c = parseImportCondition(text);
        QTEST(c.layered, "layered");
        QTEST(c.layer, "layer");
        QTEST(c.supports, "supports");
        QTEST(c.media, "media");
    }

    void variables()
    {
        // An empty string stands for an undefined variable, as for --none. The blanks around " red
        // " are there to show that a substituted value is trimmed.
        const auto lookup = [](const QString& name) {
            return name == u"--a" ? QStringLiteral(" red ") : name == u"--b" ? QStringLiteral("var-free") : QString();
        };
        // Starts as true so that the first substitution has to clear it; otherwise the check after
        // it would prove nothing.
        bool undefined = true;
        QCOMPARE(substituteVariables(u"1px solid var(--a)", lookup, &undefined), QStringLiteral("1px solid red"));
        QVERIFY(!undefined);
        QCOMPARE(substituteVariables(u"var(--none, var(--a))", lookup, &undefined), QStringLiteral("red"));
        QCOMPARE(substituteVariables(u"var(--none, 2px 3px)", lookup, &undefined), QStringLiteral("2px 3px"));
        // With no fallback an undefined variable leaves nothing in its place, so "calc(" is
        // followed directly by " + 1px)", and the flag is set.
        QCOMPARE(substituteVariables(u"calc(var(--none) + 1px)", lookup, &undefined), QStringLiteral("calc( + 1px)"));
        QVERIFY(undefined);
        // Names come in order of first appearance, each once, those inside a fallback included.
        QCOMPARE(variablesIn(u"var(--x, var(--y)) var(--x)"), (QStringList{"--x", "--y"}));
        QVERIFY(!hasVariables(u"url(var.png) 'var(--x)'"));
    }

    void inheritance()
    {
        QVERIFY(isInherited(u"color"));
        QVERIFY(isInherited(u"--anything"));
        QVERIFY(!isInherited(u"margin-top"));
        // The all property leaves out direction and custom properties, as the CSS standard says,
        // even though both of them inherit.
        QVERIFY(setByAll(u"color") && !setByAll(u"direction") && !setByAll(u"--x"));
    }

    // The rules' contexts: conditions, layers, what an engine must support, and lines.
    void model()
    {
        const Built b = build(QStringLiteral("@layer base, theme;\n"
                                             "@media (min-width: 10px) { .m { color: red } }\n"
                                             "@layer theme { .t { color: red } }\n"
                                             "@container (width > 1px) { .c { color: red } }\n"
                                             "@starting-style { .s { color: red } }\n"
                                             "@document url(x) { .f { color: red } }\n"
                                             ".p { color: red; .n { color: blue } margin: 0; @media print { padding: 0 } }\n"));
        // Returns a reference, so a selector that is not found needs an object that outlives the
        // call: the static empty rule. Checks on its fields then fail in the ordinary way.
        const auto rule = [&](const QString& selector) -> const ModelRule& {
            for (const ModelRule& r : b.model.rules())
                if (r.selectorText == selector)
                    return r;
            static const ModelRule none;
            return none;
        };
        // The size is checked first because the next line reads element 0.
        QCOMPARE(rule(".m").conditions.size(), std::size_t(1));
        QCOMPARE(b.model.conditions()[std::size_t(rule(".m").conditions[0])].text, QStringLiteral("(min-width: 10px)"));
        QCOMPARE(rule(".m").line, 2);
        QCOMPARE(rule(".m").context, QStringLiteral("@media (min-width: 10px)"));
        QCOMPARE(b.model.layers().name(rule(".t").layer), QStringLiteral("theme"));
        QVERIFY(rule(".t").needs & kLayers);
        QVERIFY(rule(".c").needs & kContainer);
        QVERIFY(!rule(".s").never.isEmpty());
        QVERIFY(!rule(".f").never.isEmpty());
        // The nested rule, and the declarations after it: without nesting the first of them is
        // read with the nested rule as one broken declaration.
        QVERIFY(rule(".p .n").needs & kNesting);
        // The .p block is split at its nested parts. Besides the rule with color there are two
        // more for .p: one with margin, and one with padding under @media print.
        int continuations = 0;
        for (const ModelRule& r : b.model.rules()) {
            if (r.selectorText != u".p" || r.declarations.empty() || r.declarations[0].name == u"color")
                continue;
            ++continuations;
            if (r.declarations[0].name == u"margin") {
                QVERIFY(!(r.needs & kNesting));
                QVERIFY(r.firstSwallowedWithoutNesting);
            } else {
                QCOMPARE(r.declarations[0].name, QStringLiteral("padding"));
                QVERIFY(r.needs & kNesting);
            }
        }
        // The checks in the loop run only for rules that are found, so the count makes a missing
        // one fail.
        QCOMPARE(continuations, 2);
        // base was named before theme by the statement.
        int base = -1;
        for (int l = 0; l < b.model.layers().count(); ++l)
            if (b.model.layers().name(l) == u"base")
                base = l;
        // Refuses two wrong results at once: -1, when no layer is named base, and 0, the id of the
        // unlayered styles.
        QVERIFY(base > 0);
        QVERIFY(b.model.layers().rank(base) < b.model.layers().rank(rule(".t").layer));
    }

    // The order of the cascade from answers given by hand.
    void order()
    {
        const Built b = build(QStringLiteral("@layer low, high;\n"
                                             "@layer high { #x { color: high; margin: h !important } }\n"
                                             "@layer low { .y { color: low; margin: l !important } }\n"
                                             ".y.y { color: unlayered; padding: u }\n"
                                             ".y { padding: later; *zoom: 1 }\n"
                                             "div.y { padding: specific }\n"
                                             ".z { font-size: 3px }\n"));
        PageAnswer answer;
        // One answer for each condition of the model, all of them holding.
        answer.conditions.assign(b.model.conditions().size(), 1);
        ElementFacts element;
        element.tag = QStringLiteral("div");
        element.id = QStringLiteral("x");
        element.classes = {QStringLiteral("y")};
        element.style = QStringLiteral("color: inline; border: i !important");
        // Matching is given by hand, as a page would report it; tag, id and classes alone select
        // no rule here. .z is left to the parent.
        element.selectors = matching(b.model, {"#x", ".y", ".y.y", "div.y"});
        ElementFacts parent;
        parent.tag = QStringLiteral("section");
        parent.classes = {QStringLiteral("z")};
        parent.selectors = matching(b.model, {".z"});
        // The inspected element comes first and its ancestors follow outwards, so depth 1 below
        // means the parent. The path in the result runs the other way, outermost first.
        answer.chain = {element, parent};
        const Cascade c(b.model, answer);
        const Inspection in = c.resolve(identityFacts(c));

        // Inline style beats every rule; the unlayered beat the layers for normal ones ...
        QCOMPARE(winnerOf(in, "color")->rule, -1);
        // ... and the earlier layer wins for !important.
        QCOMPARE(winnerOf(in, "margin")->value, QStringLiteral("l"));
        // Specificity before order: .y.y beats the later .y and div.y.
        QCOMPARE(winnerOf(in, "padding")->value, QStringLiteral("u"));
        QCOMPARE(winnerOf(in, "border")->rule, -1);
        QVERIFY(!winnerOf(in, "*zoom"));
        // Inherited from the parent.
        QCOMPARE(winnerOf(in, "font-size")->depth, 1);
        QCOMPARE(in.path, (QStringList{"section.z", "div#x.y"}));

        // The sections: the style attribute first, then the rules, the winner first.
        QCOMPARE(in.sections.size(), std::size_t(2));
        const Section& own = in.sections[0];
        QCOMPARE(own.rules[0].selectorText, QStringLiteral("style 属性"));
        QStringList order;
        for (const RuleState& r : own.rules)
            order << r.selectorText;
        // Unlayered rules come first, by specificity: .y.y (0,2,0), div.y (0,1,1), .y (0,1,0).
        // Then come layer high with #x and layer low with .y; an id does not lift a rule above a
        // later layer.
        QCOMPARE(order, (QStringList{"style 属性", ".y.y", "div.y", ".y", "#x", ".y"}));
        // Takes the first .y rule that has the named declaration, so padding and *zoom are read
        // from the unlayered rule. A name that is not found gives a default state.
        const auto state = [&](const QString& selector, const QString& name) {
            for (const RuleState& r : own.rules)
                if (r.selectorText == selector)
                    for (const DeclarationState& d : r.declarations)
                        if (d.name == name)
                            return d;
            return DeclarationState{};
        };
        QCOMPARE(state(".y.y", "color").status, DeclarationState::Status::Overridden);
        QCOMPARE(state(".y.y", "color").note, QStringLiteral("被 style 属性覆盖"));
        QCOMPARE(state(".y", "*zoom").status, DeclarationState::Status::Invalid);
        QCOMPARE(state(".y", "padding").note, QStringLiteral("被 .y.y（a.css 第 4 行）覆盖"));
        QCOMPARE(state("div.y", "padding").status, DeclarationState::Status::Overridden);
        QVERIFY(!state(".y.y", "padding").computed.isEmpty());
        QVERIFY(state(".y", "padding").computed.isEmpty());
        QCOMPARE(in.sections[1].title, QStringLiteral("继承自 section.z"));
        QCOMPARE(in.sections[1].rules[0].declarations[0].status, DeclarationState::Status::Applied);
    }

    // An inherited property the element computes otherwise (the browser's sheet sets it) names
    // no winner.
    void browserDefaults()
    {
        const Built b = build(QStringLiteral(".z { text-align: right }"));
        PageAnswer answer;
        ElementFacts element;
        element.tag = QStringLiteral("button");
        ElementFacts parent;
        parent.tag = QStringLiteral("div");
        parent.classes = {QStringLiteral("z")};
        parent.selectors = matching(b.model, {".z"});
        answer.chain = {element, parent};
        const Cascade c(b.model, answer);
        EngineFacts f = identityFacts(c);
        // The hand-made facts had copied "right" from the parent. Replacing it with "center" makes
        // the engine's answer differ from what inheritance would give, so no declaration in the
        // chain can be the source.
        f.computed[0].insert(QStringLiteral("text-align"), QStringLiteral("center"));
        const Inspection in = c.resolve(f);
        QVERIFY(!winnerOf(in, "text-align"));
        QCOMPARE(in.computed.size(), std::size_t(1));
        QVERIFY(in.computed[0].source.contains(QStringLiteral("浏览器默认样式")));
        const DeclarationState& d = in.sections.back().rules[0].declarations[0];
        QCOMPARE(d.status, DeclarationState::Status::Overridden);
        QVERIFY(d.note.contains(QStringLiteral("浏览器默认样式")));
    }

    // A shorthand loses only the longhands a later declaration sets.
    void shorthands()
    {
        const Built b = build(QStringLiteral(".a { margin: 0 } .a { margin-top: 5px }"));
        PageAnswer answer;
        ElementFacts element;
        element.tag = QStringLiteral("p");
        element.selectors = matching(b.model, {".a"});
        answer.chain = {element};
        const Cascade c(b.model, answer);
        EngineFacts f;
        // Here margin does expand to its four longhands, unlike in identityFacts(), so the two
        // rules can compete for margin-top alone.
        for (const auto& [name, value] : c.request().declarations)
            f.longhands.push_back(name == u"margin" ? QStringList{"margin-top", "margin-right", "margin-bottom", "margin-left"}
                                                    : QStringList{name});
        f.computed.resize(c.request().targets.size());
        const Inspection in = c.resolve(f);
        // Rules are listed winner first: of two with equal specificity the later one is at 0.
        const RuleState& later = in.sections[0].rules[0];
        const RuleState& earlier = in.sections[0].rules[1];
        QCOMPARE(later.declarations[0].status, DeclarationState::Status::Applied);
        // margin-top is lost and the other three sides still hold, hence Partly; the note names
        // only the lost longhand.
        QCOMPARE(earlier.declarations[0].status, DeclarationState::Status::Partly);
        QCOMPARE(earlier.declarations[0].note, QStringLiteral("margin-top 被 .a（a.css 第 1 行）覆盖"));
        // The property is the longhand, the name is the declaration as written.
        QCOMPARE(winnerOf(in, "margin-left")->name, QStringLiteral("margin"));
    }
};

QH_TEST_MAIN(TestCascade)
#include "test_cascade.moc"

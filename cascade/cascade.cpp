/*
 * Works out which CSS declarations take effect on one element, its pseudo-elements and its
 * ancestors, in two steps around a question to the browser engine. The constructor matches the
 * page's answer against the rule model, builds the entries of each element and pseudo-element, and
 * collects in request_ what the engine must be asked. resolve() then takes the facts given for
 * that request, lets the declarations compete longhand by longhand, and reports sections, computed
 * values and winners. The two steps are tied together by position alone: declaration and target
 * numbers given out while building the request index the facts later, so their order must not
 * change in between.
 */
#include "cascade/cascade.h"

#include "cascade/properties.h"
#include "cascade/var_values.h"
#include "css/css_syntax.h"

#include <QSet>

#include <algorithm>

namespace cascade {

namespace {

// A candidate for one longhand: a declaration with what orders it.
struct Candidate {
    // Index into the entries of one target, not a rule number. Together with declaration it
    // identifies the exact winner, and the sections compare both numbers to tell whether a
    // declaration kept a longhand.
    int entry = -1;
    int declaration = -1;
    bool important = false;
    bool inlineStyle = false;
    int rank = 0;  // layer rank
    analysis::Specificity specificity;
    quint32 order = 0;
};

// Whether a beats b in the cascade.
bool beats(const Candidate& a, const Candidate& b)
{
    // Importance is settled before anything else, so an important rule beats a normal style
    // attribute even though the next test favours inline style.
    if (a.important != b.important)
        return a.important;
    if (a.inlineStyle != b.inlineStyle)
        return a.inlineStyle;
    // Important declarations reverse the layer order: between ranks 1 and 2, the normal
    // declaration in rank 2 wins but the important one in rank 1 does. Both sides have the same
    // inlineStyle here, and a style attribute belongs to no layer, so rank is skipped for it.
    if (!a.inlineStyle && a.rank != b.rank)
        return a.important ? a.rank < b.rank : a.rank > b.rank;
    if (a.specificity != b.specificity)
        return a.specificity > b.specificity;
    if (a.order != b.order)
        return a.order > b.order;
    // Within one block the later declaration wins: in "color: red; color: blue" index 1 beats
    // index 0. A candidate does not beat itself, so the order stays strict.
    return a.declaration > b.declaration;
}

// "被 X 覆盖", with a space before 覆盖 only after Latin text.
QString beatenBy(const QStringList& winners)
{
    // The entries are joined first, because the spacing depends only on the last character of the
    // whole list. The emptiness test must come before back(), which needs at least one character.
    const QString list = winners.join(QStringLiteral("、"));
    const bool latin = !list.isEmpty() && list.back().unicode() < 0x80;
    return QStringLiteral("被 ") + list + (latin ? QStringLiteral(" 覆盖") : QStringLiteral("覆盖"));
}

// A declaration's status from the longhands it lost (of ds.longhands) and the texts of what
// beat it: applied, overridden, or partly, with the note that says by what.
void judgeLost(DeclarationState& ds, const QStringList& lost, const QStringList& by)
{
    // Only the counts are compared, so lost must be a subset of ds.longhands without duplicates. A
    // margin that loses margin-top alone has 1 of 4 lost and becomes Partly, with margin-top named
    // in the note; with 4 of 4 it is Overridden. Empty longhands count as Applied because this
    // test comes first, so invalid declarations must be sorted out before the call.
    if (lost.isEmpty()) {
        ds.status = DeclarationState::Status::Applied;
    } else if (lost.size() == ds.longhands.size()) {
        ds.status = DeclarationState::Status::Overridden;
        ds.note = beatenBy(by);
    } else {
        ds.status = DeclarationState::Status::Partly;
        ds.note = lost.join(QStringLiteral("、")) + u' ' + beatenBy(by);
    }
}

}  // namespace

// A div with id main and the classes a, b, c and d reads as div#main.a.b.c… since only three
// classes are shown; an empty tag shows as a question mark.
QString elementLabel(const ElementFacts& e)
{
    QString label = e.tag.isEmpty() ? QStringLiteral("?") : e.tag;
    if (!e.id.isEmpty())
        label += u'#' + e.id;
    constexpr int kShownClasses = 3;
    for (int i = 0; i < e.classes.size() && i < kShownClasses; ++i)
        label += u'.' + e.classes[i];
    if (e.classes.size() > kShownClasses)
        label += QStringLiteral("…");
    return label;
}

// Reads the text as the contents of a declaration block and keeps the declarations in source
// order. That order matters: the position in the result is the declaration number that breaks ties
// in the cascade.
std::vector<ModelDeclaration> parseStyleAttribute(QStringView style)
{
    std::vector<ModelDeclaration> out;
    using namespace css::syntax;
    ListOptions options;
    options.allowHacks = true;
    ListParser parser(style, Range{0, style.size()}, ListMode::BlockContents, options);
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        if (item.kind == ItemKind::AtRule && item.atRule.hasBlock == false)
            continue;
        if (item.kind != ItemKind::Declaration)
            continue;
        const Declaration& d = item.declaration;
        ModelDeclaration m;
        // The ranges are offsets into style. Escapes are resolved before the case is folded, so
        // that a name written with escapes ends up equal to the plain spelling.
        const QString name = resolveEscapes(style.sliced(d.nameRange.begin, d.nameRange.end - d.nameRange.begin));
        // Custom property names are case-sensitive and stay as written, while COLOR becomes color,
        // so that later comparisons of names can be exact.
        m.name = name.startsWith(u"--") ? name : name.toLower();
        // The value is cut without its !important, which is kept as a flag. Thus "red" and "red
        // !important" have the same value text and can share one question to the engine.
        m.value = trimmedWhitespace(style.sliced(d.valueWithoutImportant.begin,
                                                 d.valueWithoutImportant.end - d.valueWithoutImportant.begin))
                      .toString();
        m.important = d.important;
        out.push_back(std::move(m));
    }
    return out;
}

// Settles everything that needs no engine: first the entries of the element and its ancestors,
// then the pseudo-elements worth showing, and last the request built from both. chain[0] is the
// element itself and higher numbers are ancestors further out.
Cascade::Cascade(const RuleModel& model, PageAnswer answer) : model_(model), answer_(std::move(answer))
{
    for (std::size_t d = 0; d < answer_.chain.size(); ++d)
        chain_.push_back(entriesFor(answer_.chain[d].selectors, answer_.chain[d].style, false, {}));
    if (!answer_.chain.empty()) {
        // The pseudo-elements the element can have: one a rule names for this element (not only
        // for any element), or that every element may have, or that elements of its kind have.
        // ::before and ::after are shown only where their content makes them exist.
        const QString tag = answer_.chain[0].tag.toLower();
        const bool control = QStringList{"input", "textarea", "select", "button", "meter", "progress", "details",
                                         "summary", "video", "audio"}
                                 .contains(tag);
        const auto mayHave = [&](const QString& p, bool specific) {
            if (specific || p == u"::before" || p == u"::after")
                return true;
            if (p == u"::marker")
                return tag == u"li" || tag == u"summary";
            if (p == u"::placeholder")
                return tag == u"input" || tag == u"textarea";
            // Vendor pseudo-elements named only by a general rule are kept for controls alone: one
            // from "*::-webkit-scrollbar" is dropped for a div but kept for an input.
            return control && (p.startsWith(u"::-") || p == u"::file-selector-button");
        };
        QStringList pseudos;
        QSet<QString> specific;
        for (const int s : answer_.chain[0].selectors) {
            // The selector numbers come from the page's answer, so they are checked against the
            // model before use. The sign is tested before the cast, which would turn a negative
            // number into a huge one.
            if (s < 0 || std::size_t(s) >= model_.selectorRefs().size())
                continue;
            const RuleModel::SelectorRef ref = model_.selectorRefs()[std::size_t(s)];
            const SelectorForm& form = model_.rules()[std::size_t(ref.rule)].selectors[std::size_t(ref.index)].form;
            const QString& p = form.pseudoElement;
            if (p.isEmpty())
                continue;
            // "body ::-webkit-scrollbar" names any element inside body, not this one.
            if (form.match != u"*" && !form.match.endsWith(QLatin1String(" *")))
                specific.insert(p);
            if (!pseudos.contains(p))
                pseudos << p;
        }
        // Filtering waits until all selectors have been seen, because a general selector may name
        // a pseudo-element first and a specific one may justify it later. pseudos keeps the order
        // of first appearance, which becomes the order of the sections.
        pseudos.removeIf([&](const QString& p) { return !mayHave(p, specific.contains(p)); });
        for (const QString& p : std::as_const(pseudos)) {
            // No style text is passed, since a style attribute cannot style a pseudo-element. The
            // list can still be empty when no rule naming the pseudo-element applies, and then it
            // gets no target and no section.
            std::vector<Entry> entries = entriesFor(answer_.chain[0].selectors, {}, true, p);
            if (!entries.empty())
                pseudo_.emplace_back(p, std::move(entries));
        }
    }

    // The request: each distinct declaration once; a target per element and pseudo-element.
    QHash<QString, int> known;
    // Gives a declaration its number in the request, adding it on first sight. Importance is not
    // part of the key, as it does not change which longhands a declaration sets; "color: red" in
    // two rules gets one number.
    const auto declarationIndex = [&](const ModelDeclaration& d) {
        const QString key = d.name + u'\n' + d.value;
        auto it = known.find(key);
        if (it == known.end()) {
            it = known.insert(key, int(request_.declarations.size()));
            request_.declarations.emplace_back(d.name, d.value);
        }
        return it.value();
    };
    const auto addTarget = [&](int depth, const QString& pseudo, const std::vector<Entry>& entries,
                               std::vector<std::vector<int>>& perEntry) {
        // Each entry adds one list to perEntry, with one request number per declaration in the
        // order of declarationsOf(). resolve() depends on this parallel shape to find the engine's
        // answer for declaration k of entry e.
        FactsRequest::Target target;
        target.depth = depth;
        target.pseudoElement = pseudo;
        // The font size tells whether a line height in pixels is one inherited as a number; the
        // content whether a ::before or ::after exists.
        QSet<QString> names{QStringLiteral("font-size")};
        target.names << QStringLiteral("font-size");
        if (!pseudo.isEmpty()) {
            names.insert(QStringLiteral("content"));
            target.names << QStringLiteral("content");
        }
        for (const Entry& e : entries) {
            std::vector<int> indices;
            for (const ModelDeclaration& d : declarationsOf(e)) {
                const int index = declarationIndex(d);
                indices.push_back(index);
                target.declarations.push_back(index);
                // An ancestor is asked only for what it can pass on.
                const bool wanted = depth == 0 || !pseudo.isEmpty() || isInherited(d.name) || isInheritedShorthand(d.name);
                // names mirrors what target.names already holds, so each property is asked once
                // however many declarations mention it.
                if (wanted && !names.contains(d.name)) {
                    names.insert(d.name);
                    target.names << d.name;
                }
                // Variables are asked at the same target as the declaration that uses them,
                // because resolve() substitutes them with the values computed there, which may
                // differ from those on the element.
                for (const QString& v : variablesIn(d.value)) {
                    if (!names.contains(v)) {
                        names.insert(v);
                        target.names << v;
                    }
                }
            }
            perEntry.push_back(std::move(indices));
        }
        request_.targets.push_back(std::move(target));
    };
    chainDeclarations_.resize(chain_.size());
    // The chain goes first, so target d is depth d, and pseudo-element p becomes target
    // chain_.size() + p. resolve() reads the computed values by exactly these numbers.
    for (std::size_t d = 0; d < chain_.size(); ++d)
        addTarget(int(d), {}, chain_[d], chainDeclarations_[d]);
    pseudoDeclarations_.resize(pseudo_.size());
    for (std::size_t p = 0; p < pseudo_.size(); ++p)
        addTarget(0, pseudo_[p].first, pseudo_[p].second, pseudoDeclarations_[p]);
}

// A negative rule marks the style attribute, whose declarations live in the entry itself; others
// are looked up in the model. The returned reference is good only as long as the entry and the
// model stay in place.
const std::vector<ModelDeclaration>& Cascade::declarationsOf(const Entry& e) const
{
    return e.rule < 0 ? e.inlineDeclarations : model_.rules()[std::size_t(e.rule)].declarations;
}

// Makes one entry per applicable rule, however many of its selectors match. With pseudo set, only
// selectors for that pseudo-element count; otherwise only selectors without one do, so a ::before
// rule cannot leak into the element's own entries.
std::vector<Cascade::Entry> Cascade::entriesFor(const std::vector<int>& selectors, const QString& style, bool pseudo,
                                                const QString& pseudoElement) const
{
    std::vector<Entry> entries;
    QHash<int, int> byRule;  // rule -> entry
    const auto applies = [&](const ModelRule& rule) {
        // Each feature the rule needs must be present: needs 6 with features 2 leaves bit 4 over,
        // and the rule is dropped.
        if ((rule.needs & ~answer_.features) != 0 || !rule.never.isEmpty())
            return false;
        if (std::size_t(rule.sheet) < model_.sheets().size() && model_.sheets()[std::size_t(rule.sheet)].disabled)
            return false;
        // All conditions must hold. One that the answer has no value for counts as not met, and so
        // does a negative number, which the cast makes larger than any index.
        for (const int c : rule.conditions)
            if (std::size_t(c) >= answer_.conditions.size() || !answer_.conditions[std::size_t(c)])
                return false;
        return true;
    };
    for (const int s : selectors) {
        if (s < 0 || std::size_t(s) >= model_.selectorRefs().size())
            continue;
        const RuleModel::SelectorRef ref = model_.selectorRefs()[std::size_t(s)];
        const ModelRule& rule = model_.rules()[std::size_t(ref.rule)];
        const ModelSelector& selector = rule.selectors[std::size_t(ref.index)];
        if (pseudo ? selector.form.pseudoElement != pseudoElement : !selector.form.pseudoElement.isEmpty())
            continue;
        if (!applies(rule))
            continue;
        auto it = byRule.find(ref.rule);
        if (it == byRule.end()) {
            Entry e;
            e.rule = ref.rule;
            e.selector = ref.index;
            e.specificity = selector.specificity;
            // Without nesting support the engine loses the first declaration of such a rule;
            // stateFor() reads this flag and marks declaration 0 invalid.
            e.firstSwallowed = rule.firstSwallowedWithoutNesting && (answer_.features & kNesting) == 0;
            byRule.insert(ref.rule, int(entries.size()));
            entries.push_back(std::move(e));
        } else if (selector.specificity > entries[std::size_t(it.value())].specificity) {
            // The most specific matching selector speaks for the rule, so text and specificity
            // must change together. For "p, #x" with both matching, the entry shows #x; on a tie
            // the first one found stays.
            entries[std::size_t(it.value())].selector = ref.index;
            entries[std::size_t(it.value())].specificity = selector.specificity;
        }
    }
    // In the order their normal declarations cascade, the winner first.
    const LayerOrder& layers = model_.layers();
    // Follows the same steps as beats() for normal declarations: layer, specificity, order. It
    // only decides the order of display, since an important declaration further down can still
    // win. It must run while every entry names a rule, because the comparison uses the rule number
    // as an index.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const ModelRule& ra = model_.rules()[std::size_t(a.rule)];
        const ModelRule& rb = model_.rules()[std::size_t(b.rule)];
        const int la = layers.rank(ra.layer);
        const int lb = layers.rank(rb.layer);
        if (la != lb)
            return la > lb;
        if (a.specificity != b.specificity)
            return a.specificity > b.specificity;
        return ra.order > rb.order;
    });
    // The style attribute goes to the front after the sort, as it names no rule for the comparison
    // to look up. Text of only white space adds no entry.
    if (!pseudo && !style.trimmed().isEmpty()) {
        Entry e;
        e.inlineDeclarations = parseStyleAttribute(style);
        entries.insert(entries.begin(), std::move(e));
    }
    return entries;
}

// First computes for each target which declaration wins each longhand, then writes the sections
// from those states, and last the flat list of computed values. The facts must answer this
// object's own request. Shorter facts are tolerated: a missing longhand list makes a declaration
// invalid, and a missing computed value reads as empty.
Inspection Cascade::resolve(const EngineFacts& facts) const
{
    Inspection out;
    const std::size_t depths = chain_.size();
    // Counts down so that the path runs from the outermost ancestor to the element. Testing before
    // the decrement keeps the unsigned index from wrapping, also when the chain is empty.
    for (std::size_t d = depths; d-- > 0;)
        out.path << elementLabel(answer_.chain[d]);
    if (answer_.chainCut)
        out.notes << QStringLiteral("元素的祖先太多，只看了最近的 %1 层").arg(depths);
    if ((answer_.features & kNesting) == 0)
        out.notes << QStringLiteral("这个浏览器引擎不支持 CSS 嵌套：嵌套的规则不起作用");

    const auto longhandsOf = [&](int request) -> const std::optional<QStringList>* {
        return request >= 0 && std::size_t(request) < facts.longhands.size() ? &facts.longhands[std::size_t(request)]
                                                                              : nullptr;
    };
    const auto computedAt = [&](std::size_t target, const QString& name) {
        return target < facts.computed.size() ? facts.computed[target].value(name) : QString();
    };

    // Every longhand any valid declaration sets, for the shorthand "all".
    QSet<QString> everyLonghand;
    // The list the engine gives for "all" itself is left out. "all" is later expanded to the names
    // gathered here, so it competes only for longhands that another accepted declaration in the
    // request sets.
    for (std::size_t i = 0; i < request_.declarations.size(); ++i) {
        const std::optional<QStringList>* l = longhandsOf(int(i));
        if (l && *l && request_.declarations[i].first != u"all")
            for (const QString& name : **l)
                everyLonghand.insert(name);
    }

    // The longhands each declaration of a target sets; empty for one the engine refuses.
    struct TargetState {
        const std::vector<Entry>* entries = nullptr;
        const std::vector<std::vector<int>>* requests = nullptr;
        // Both tables are indexed by entry and then declaration, the same two numbers a Candidate
        // carries, so a winner can be traced back to its text.
        std::vector<std::vector<QStringList>> longhands;
        std::vector<std::vector<QString>> invalid;  // why, per declaration; empty: valid
        QHash<QString, Candidate> winners;
    };
    const auto stateFor = [&](const std::vector<Entry>& entries, const std::vector<std::vector<int>>& requests,
                              bool inheritedOnly) {
        // Works in two passes: the first finds the longhands of each declaration or the reason it
        // is invalid, the second lets them compete. With inheritedOnly, used for ancestors, only
        // inherited properties can have a winner.
        TargetState st;
        st.entries = &entries;
        st.requests = &requests;
        st.longhands.resize(entries.size());
        st.invalid.resize(entries.size());
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const Entry& entry = entries[e];
            const std::vector<ModelDeclaration>& decls = declarationsOf(entry);
            st.longhands[e].resize(decls.size());
            st.invalid[e].resize(decls.size());
            for (std::size_t k = 0; k < decls.size(); ++k) {
                if (entry.firstSwallowed && k == 0) {
                    st.invalid[e][k] = QStringLiteral("不支持嵌套的浏览器把它和前面的嵌套规则当作一条看不懂的声明丢弃了");
                    continue;
                }
                const int request = k < requests[e].size() ? requests[e][k] : -1;
                const std::optional<QStringList>* l = longhandsOf(request);
                // No answer, an answer without a value and an empty list are all treated as a
                // refusal. This also holds for "all", which must be accepted here before its list
                // is replaced below.
                if (!l || !*l || (*l)->isEmpty()) {
                    st.invalid[e][k] = QStringLiteral("浏览器不接受这个声明（属性名或值无效）");
                    continue;
                }
                QStringList names = **l;
                if (decls[k].name == u"all") {
                    names.clear();
                    for (const QString& name : everyLonghand)
                        if (setByAll(name) && (!inheritedOnly || isInherited(name)))
                            names << name;
                    // The set has no fixed order, so sorting keeps the notes the same from run to
                    // run.
                    names.sort();
                }
                st.longhands[e][k] = std::move(names);
            }
        }
        const LayerOrder& layers = model_.layers();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const Entry& entry = entries[e];
            const ModelRule* rule = entry.rule >= 0 ? &model_.rules()[std::size_t(entry.rule)] : nullptr;
            const std::vector<ModelDeclaration>& decls = declarationsOf(entry);
            for (std::size_t k = 0; k < decls.size(); ++k) {
                // Invalid declarations pass through here too, but their longhand list is empty, so
                // they cannot win or displace anything.
                Candidate c;
                c.entry = int(e);
                c.declaration = int(k);
                c.important = decls[k].important;
                c.inlineStyle = rule == nullptr;
                c.rank = rule ? layers.rank(rule->layer) : 0;
                c.specificity = entry.specificity;
                c.order = rule ? rule->order : 0;
                for (const QString& name : st.longhands[e][k]) {
                    if (inheritedOnly && !isInherited(name))
                        continue;
                    // The first candidate takes the place and a later one replaces it only by
                    // beating it. A "color: red !important" in a weak rule thus displaces the
                    // "color: blue" met earlier in a stronger one.
                    auto it = st.winners.find(name);
                    if (it == st.winners.end())
                        st.winners.insert(name, c);
                    else if (beats(c, it.value()))
                        it.value() = c;
                }
            }
        }
        return st;
    };

    std::vector<TargetState> chain;
    // The element competes with all its longhands, its ancestors only with inherited ones, since
    // nothing else can reach the element from them.
    for (std::size_t d = 0; d < depths; ++d)
        chain.push_back(stateFor(chain_[d], chainDeclarations_[d], d > 0));
    std::vector<TargetState> pseudo;
    for (std::size_t p = 0; p < pseudo_.size(); ++p)
        pseudo.push_back(stateFor(pseudo_[p].second, pseudoDeclarations_[p], false));

    const auto entryText = [&](const std::vector<Entry>& entries, const Candidate& c) {
        const Entry& e = entries[std::size_t(c.entry)];
        if (e.rule < 0)
            return QStringLiteral("style 属性");
        const ModelRule& rule = model_.rules()[std::size_t(e.rule)];
        // Names the selector that matched, and falls back to the rule's whole selector list when
        // the entry's index does not fit.
        const QString selector = e.selector >= 0 && std::size_t(e.selector) < rule.selectors.size()
                                     ? rule.selectors[std::size_t(e.selector)].text
                                     : rule.selectorText;
        const QString sheet = std::size_t(rule.sheet) < model_.sheets().size() ? model_.sheets()[std::size_t(rule.sheet)].name
                                                                                : QString();
        return QStringLiteral("%1（%2 第 %3 行）").arg(selector, sheet).arg(rule.line);
    };
    const auto depthText = [&](std::size_t d) {
        return d == 0 ? QStringLiteral("元素自己") : elementLabel(answer_.chain[d]);
    };
    // The nearest depth from `from` down to 0 (exclusive of `to`) that sets name.
    const auto nearerWinner = [&](const QString& name, std::size_t below) -> int {
        // Searches from the element outwards, so the first hit is the one that takes effect. With
        // below at 3 it tries depths 0, 1 and 2; -1 means that no nearer element sets the
        // property.
        for (std::size_t d = 0; d < below; ++d)
            if (chain[d].winners.contains(name))
                return int(d);
        return -1;
    };

    // Whether the element's value of an inherited property is the one of the ancestor at depth
    // d: the browser's own sheet (a button's text-align, a list item's) or an attribute of the
    // element may set it instead, which the document's rules do not show. A line height
    // inherited as a number computes to other pixels where the font size differs.
    const auto pixels = [](const QString& v, double* out) {
        if (!v.endsWith(QLatin1String("px")))
            return false;
        bool ok = false;
        *out = v.chopped(2).toDouble(&ok);
        return ok;
    };
    const auto carries = [&](const QString& name, std::size_t d) {
        const QString mine = computedAt(0, name).trimmed();
        const QString theirs = computedAt(d, name).trimmed();
        // Two empty values also match, so a name with no computed value on either side counts as
        // inherited and not as set by the element.
        if (mine == theirs)
            return true;
        double a = 0, b = 0, fa = 0, fb = 0;
        // Compares line heights as multiples of the font size: 24px at 16px and 30px at 20px both
        // give 1.5, so the value was carried over although the pixels differ. The tolerance is 1%
        // of the ratio, at least 0.01, for rounding. Font sizes must be above zero before
        // dividing.
        if (name == u"line-height" && pixels(mine, &a) && pixels(theirs, &b)
            && pixels(computedAt(0, QStringLiteral("font-size")).trimmed(), &fa)
            && pixels(computedAt(d, QStringLiteral("font-size")).trimmed(), &fb) && fa > 0 && fb > 0)
            return std::abs(a / fa - b / fb) < 0.01 * std::max(a / fa, 1.0);
        return false;
    };
    QSet<QString> setOnTheElement;  // inherited properties the element does not inherit
    if (depths > 0) {
        QSet<QString> seen;
        for (std::size_t d = 1; d < depths; ++d)
            for (auto it = chain[d].winners.cbegin(); it != chain[d].winners.cend(); ++it) {
                // Skips what the element sets itself and what a nearer ancestor has already
                // decided. If depths 1 and 3 both set color, only depth 1 is compared with the
                // element.
                if (chain[0].winners.contains(it.key()) || seen.contains(it.key()))
                    continue;
                seen.insert(it.key());
                if (!carries(it.key(), d))
                    setOnTheElement.insert(it.key());
            }
    }
    const QString setOnTheElementText = QStringLiteral("元素自己的浏览器默认样式或属性（如按钮的 text-align）");

    const auto ruleState = [&](const Entry& e) {
        RuleState rs;
        rs.rule = e.rule;
        // The style attribute has no sheet, line or layer, so it returns early, before the
        // negative rule number could be used as an index.
        if (e.rule < 0) {
            rs.selectorText = QStringLiteral("style 属性");
            rs.specificity = {};
            return rs;
        }
        const ModelRule& rule = model_.rules()[std::size_t(e.rule)];
        rs.element = rule.element;
        rs.selectorText = rule.selectorText;
        for (const ModelSelector& s : rule.selectors)
            rs.selectors << s.text;
        rs.matched = e.selector;
        rs.sheet = std::size_t(rule.sheet) < model_.sheets().size() ? model_.sheets()[std::size_t(rule.sheet)].name : QString();
        rs.line = rule.line;
        rs.context = rule.context;
        rs.layer = model_.layers().name(rule.layer);
        rs.specificity = e.specificity;
        return rs;
    };
    const auto declarationState = [&](const ModelDeclaration& d, std::size_t target) {
        DeclarationState ds;
        ds.name = d.name;
        ds.value = d.value;
        ds.important = d.important;
        if (hasVariables(d.value)) {
            bool undefined = false;
            // Variables take their values from the given target, so an ancestor's declaration is
            // shown as it resolves on that ancestor and not on the element.
            ds.resolved = substituteVariables(d.value, [&](const QString& name) { return computedAt(target, name); },
                                              &undefined);
            if (undefined)
                ds.resolved += QStringLiteral("（有未定义的变量）");
        }
        return ds;
    };
    const auto computedValue = [&](std::size_t target, const DeclarationState& ds) {
        QString v = computedAt(target, ds.name);
        // A longhand list of one gives a second name to look up when the declared name has no
        // computed value. With several longhands no single value would fit, so the result stays
        // empty. ds.longhands must be filled in before this is called.
        if (v.trimmed().isEmpty() && ds.longhands.size() == 1)
            v = computedAt(target, ds.longhands.front());
        return v.trimmed();
    };

    // The element itself, then its pseudo-elements.
    const auto ownSection = [&](const TargetState& st, const std::vector<Entry>& entries, std::size_t target,
                                Section::Kind kind, const QString& pseudoElement) {
        Section section;
        section.kind = kind;
        section.pseudoElement = pseudoElement;
        section.title = kind == Section::Kind::Element ? QStringLiteral("元素 ") + elementLabel(answer_.chain[0])
                                                       : elementLabel(answer_.chain[0]) + pseudoElement;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            RuleState rs = ruleState(entries[e]);
            const std::vector<ModelDeclaration>& decls = declarationsOf(entries[e]);
            for (std::size_t k = 0; k < decls.size(); ++k) {
                DeclarationState ds = declarationState(decls[k], target);
                ds.longhands = st.longhands[e][k];
                // Invalid declarations are listed with their reason but must not reach
                // judgeLost(): with no longhands they would lose nothing and come out as Applied.
                if (!st.invalid[e][k].isEmpty()) {
                    ds.status = DeclarationState::Status::Invalid;
                    ds.note = st.invalid[e][k];
                    rs.declarations.push_back(std::move(ds));
                    continue;
                }
                QStringList lost;
                QStringList by;
                for (const QString& name : std::as_const(ds.longhands)) {
                    // Each longhand here has a winner, because this declaration itself competed
                    // for it. The lookup returns a copy, which the const reference keeps alive for
                    // the loop body.
                    const Candidate& w = st.winners.value(name);
                    if (w.entry == int(e) && w.declaration == int(k))
                        continue;
                    lost << name;
                    const QString text = entryText(entries, w);
                    // A margin that loses all four sides to one rule names that rule once in the
                    // note.
                    if (!by.contains(text))
                        by << text;
                }
                judgeLost(ds, lost, by);
                // An overridden declaration gets no computed value, since the value found there
                // belongs to whatever beat it.
                if (ds.status != DeclarationState::Status::Overridden)
                    ds.computed = computedValue(target, ds);
                rs.declarations.push_back(std::move(ds));
            }
            section.rules.push_back(std::move(rs));
        }
        return section;
    };
    if (depths > 0)
        out.sections.push_back(ownSection(chain[0], chain_[0], 0, Section::Kind::Element, {}));
    for (std::size_t p = 0; p < pseudo_.size(); ++p) {
        const QString& name = pseudo_[p].first;
        const QString content = computedAt(depths + p, QStringLiteral("content")).trimmed();
        // Only ::before and ::after depend on content to exist; other pseudo-elements are shown
        // without this test. An empty answer counts as no box as well.
        if ((name == u"::before" || name == u"::after") && (content.isEmpty() || content == u"none" || content == u"normal"))
            continue;  // no such box
        out.sections.push_back(ownSection(pseudo[p], pseudo_[p].second, depths + p, Section::Kind::PseudoElement, name));
    }

    // The ancestors: only their declarations of inherited properties.
    for (std::size_t d = 1; d < depths; ++d) {
        const TargetState& st = chain[d];
        Section section;
        section.kind = Section::Kind::Inherited;
        section.depth = int(d);
        section.title = QStringLiteral("继承自 ") + elementLabel(answer_.chain[d]);
        for (std::size_t e = 0; e < chain_[d].size(); ++e) {
            RuleState rs = ruleState(chain_[d][e]);
            const std::vector<ModelDeclaration>& decls = declarationsOf(chain_[d][e]);
            for (std::size_t k = 0; k < decls.size(); ++k) {
                if (!st.invalid[e][k].isEmpty())
                    continue;
                QStringList inherited;
                // The table still holds longhands that are not inherited, as stateFor() only kept
                // them from winning, so they are filtered again here. A declaration left with
                // none, such as a margin, is not listed under the ancestor.
                for (const QString& name : st.longhands[e][k])
                    if (isInherited(name))
                        inherited << name;
                if (inherited.isEmpty())
                    continue;
                DeclarationState ds = declarationState(decls[k], d);
                // The reduced list replaces the full one so that judgeLost() counts against
                // inherited longhands only; otherwise a declaration that lost all it could pass on
                // might show as Partly.
                ds.longhands = inherited;
                QStringList lost;
                QStringList by;
                for (const QString& name : std::as_const(inherited)) {
                    // A longhand can be lost in three ways, tried in this order: to an element
                    // nearer than this ancestor, to another declaration on the same ancestor, or
                    // to a value the element has from outside the document's rules. With color set
                    // at depths 1 and 2, the one at depth 2 names the rule at depth 1. An empty
                    // text means the longhand was kept.
                    const int nearer = nearerWinner(name, d);
                    const Candidate& w = st.winners.value(name);
                    QString text;
                    if (nearer >= 0)
                        text = depthText(std::size_t(nearer)) + QStringLiteral("的 ")
                               + entryText(chain_[std::size_t(nearer)], chain[std::size_t(nearer)].winners.value(name));
                    else if (w.entry != int(e) || w.declaration != int(k))
                        text = entryText(chain_[d], w);
                    else if (setOnTheElement.contains(name))
                        text = setOnTheElementText;
                    if (text.isEmpty())
                        continue;
                    lost << name;
                    if (!by.contains(text))
                        by << text;
                }
                judgeLost(ds, lost, by);
                if (ds.status != DeclarationState::Status::Overridden)
                    ds.computed = computedValue(d, ds);
                rs.declarations.push_back(std::move(ds));
            }
            if (!rs.declarations.empty())
                section.rules.push_back(std::move(rs));
        }
        if (!section.rules.empty())
            out.sections.push_back(std::move(section));
    }

    // The computed values: the element's own winners, then what it inherits.
    if (depths > 0) {
        // Maps each property to the depth and winner that supply it. The element is entered first
        // and then the ancestors from near to far, each adding only names not yet present, so the
        // nearest one stays.
        QHash<QString, std::pair<int, Candidate>> chosen;
        for (auto it = chain[0].winners.cbegin(); it != chain[0].winners.cend(); ++it)
            chosen.insert(it.key(), {0, it.value()});
        for (std::size_t d = 1; d < depths; ++d)
            for (auto it = chain[d].winners.cbegin(); it != chain[d].winners.cend(); ++it)
                if (!chosen.contains(it.key()))
                    chosen.insert(it.key(), {int(d), it.value()});
        QStringList names = chosen.keys();
        // Ordinary properties come first and custom ones last, each group by name: color, width,
        // --gap. The hash gives its keys in no fixed order, so the sort also makes the output
        // stable.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const bool ca = isCustomProperty(a);
            const bool cb = isCustomProperty(b);
            return ca != cb ? cb : a < b;
        });
        for (const QString& name : std::as_const(names)) {
            const auto& [d, w] = chosen.value(name);
            const std::vector<Entry>& entries = chain_[std::size_t(d)];
            ComputedEntry ce;
            ce.property = name;
            // The value is read from the element even when the source is an ancestor, because it
            // is the element's result that is listed.
            ce.value = computedAt(0, name).trimmed();
            ce.depth = d;
            // Here an ancestor's rule sets the property but the element's value differs from it,
            // so crediting the rule would mislead. The entry is listed with the other source and
            // no Winner is added, which means computed and winners can differ in length.
            if (d > 0 && setOnTheElement.contains(name)) {
                ce.source = setOnTheElementText;
                out.computed.push_back(std::move(ce));
                continue;
            }
            ce.source = d == 0 ? entryText(entries, w)
                               : QStringLiteral("继承自 %1 的 %2").arg(elementLabel(answer_.chain[std::size_t(d)]),
                                                                      entryText(entries, w));
            out.computed.push_back(std::move(ce));
            // The candidate's two numbers are valid only within the entries of depth d, so both
            // lookups must go through that same list.
            const ModelDeclaration& decl = declarationsOf(entries[std::size_t(w.entry)])[std::size_t(w.declaration)];
            out.winners.push_back(Winner{name, d, entries[std::size_t(w.entry)].rule, w.declaration, decl.name, decl.value,
                                         decl.important});
        }
    }
    return out;
}

}  // namespace cascade

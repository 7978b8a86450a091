#include "analysis/statistics.h"

#include "analysis/fingerprint.h"
#include "analysis/text_keys.h"
#include "analysis/values.h"

#include <algorithm>
#include <functional>
#include <map>
#include <thread>
#include <type_traits>

namespace analysis {

namespace {

constexpr qsizetype kTopSelectors = 10;
// How far ahead of the fingerprint it inserts a joining asks for the slot of the next ones.
constexpr size_t kAhead = 8;

// The at-rule kinds with a figure of their own.
struct KindFigure {
    QLatin1StringView name;
    qsizetype AtRuleFigures::*field;
};
constexpr KindFigure kKindFigures[] = {
    {QLatin1StringView("media"), &AtRuleFigures::media},
    {QLatin1StringView("supports"), &AtRuleFigures::supports},
    {QLatin1StringView("font-face"), &AtRuleFigures::fontFace},
    {QLatin1StringView("keyframes"), &AtRuleFigures::keyframes},
    {QLatin1StringView("import"), &AtRuleFigures::import},
    {QLatin1StringView("layer"), &AtRuleFigures::layer},
    {QLatin1StringView("container"), &AtRuleFigures::container},
    {QLatin1StringView("page"), &AtRuleFigures::page},
    {QLatin1StringView("property"), &AtRuleFigures::property},
    {QLatin1StringView("counter-style"), &AtRuleFigures::counterStyle},
    {QLatin1StringView("charset"), &AtRuleFigures::charset},
    {QLatin1StringView("namespace"), &AtRuleFigures::nameSpace},
};

bool isCustomProperty(QStringView name)
{
    return name.size() > 2 && name[0] == u'-' && name[1] == u'-';
}

// What the statistics look for in a property's values, worked out once per distinct name.
enum class PropertyRole : quint8 { Other, FontFamily, Font, FontSize, LineHeight, ZIndex };

struct PropertyFacts {
    PropertyRole role = PropertyRole::Other;
    bool custom = false;
    bool hack = false;
    bool prefixed = false;
    bool keywordColors = true;  // plain keywords such as "red" are colours
};

// name: lower case, custom properties as written.
PropertyFacts factsOf(QStringView name)
{
    PropertyFacts f;
    f.custom = isCustomProperty(name);
    if (f.custom)
        return f;
    f.hack = isPropertyHack(name);
    f.prefixed = !f.hack && hasVendorPrefix(name);
    // "-webkit-transition: background 1s" names a property, like "transition" does.
    f.keywordColors = !keywordsAreNames(f.prefixed ? withoutVendorPrefix(name) : name);
    if (name == u"font-family")
        f.role = PropertyRole::FontFamily;
    else if (name == u"font")
        f.role = PropertyRole::Font;
    else if (name == u"font-size")
        f.role = PropertyRole::FontSize;
    else if (name == u"line-height")
        f.role = PropertyRole::LineHeight;
    else if (name == u"z-index")
        f.role = PropertyRole::ZIndex;
    return f;
}

// How often each value of one specificity component occurs: small values in a flat array, the
// rare large ones (a selector of thousands of classes) in a map.
class Histogram {
public:
    void add(quint32 value)
    {
        if (value < kFlat) {
            if (value >= m_counts.size())
                m_counts.resize(size_t(value) + 1, 0);
            ++m_counts[value];
        } else {
            ++m_large[value];
        }
    }
    void append(const Histogram& later)
    {
        if (later.m_counts.size() > m_counts.size())
            m_counts.resize(later.m_counts.size(), 0);
        for (size_t v = 0; v < later.m_counts.size(); ++v)
            m_counts[v] += later.m_counts[v];
        for (const auto& [value, count] : later.m_large)
            m_large[value] += count;
    }
    // The most frequent value, the smaller one on a tie.
    quint32 mode() const
    {
        quint32 best = 0;
        qsizetype bestCount = m_counts.empty() ? 0 : m_counts[0];
        for (quint32 v = 1; v < m_counts.size(); ++v) {
            if (m_counts[v] > bestCount) {
                best = v;
                bestCount = m_counts[v];
            }
        }
        for (const auto& [value, count] : m_large) {
            if (count > bestCount) {
                best = value;
                bestCount = count;
            }
        }
        return best;
    }

private:
    static constexpr quint32 kFlat = 1024;
    std::vector<qsizetype> m_counts;
    std::map<quint32, qsizetype> m_large;
};

bool isCssWideKeyword(QStringView value)
{
    for (const char* k : {"inherit", "initial", "unset", "revert", "revert-layer"}) {
        if (value.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Inserts the fingerprints of a later table here in its order, and calls each(i, id, added)
// for its number i with the number here and whether it is new.
template <typename Each>
void appendKeys(FingerprintTable& table, const FingerprintTable& later, Each each)
{
    const std::vector<Fingerprint> keys = later.keys();
    table.reserve(table.size() + keys.size());
    for (quint32 i = 0; i < keys.size(); ++i) {
        if (i + kAhead < keys.size())
            table.prefetch(keys[i + kAhead]);
        const auto [id, added] = table.insert(keys[i]);
        each(i, id, added);
    }
}

// A set of fingerprints joined with a later one.
void appendKeys(FingerprintTable& table, const FingerprintTable& later)
{
    appendKeys(table, later, [](quint32, quint32, bool) {});
}

// Distinct texts with their counts, numbered in order of first appearance. Either compared as
// written, or ignoring ASCII letter case and shown as first written.
class Tally {
public:
    explicit Tally(bool ignoreCase = true) : m_ignoreCase(ignoreCase) {}

    // The text's number in order of first appearance.
    quint32 add(QStringView text) { return add(keyOf(text), text); }
    quint32 add(const Fingerprint& key, QStringView text)
    {
        const auto [id, added] = m_ids.insert(key);
        if (added) {
            m_texts.push_back(text.toString());
            m_counts.push_back(0);
        }
        ++m_counts[id];
        return id;
    }
    Fingerprint keyOf(QStringView text) const { return m_ignoreCase ? fingerprintOfLower(text) : fingerprintOf(text); }

    // Counts what a later tally counted, as if its texts had been added here after these; map
    // receives the number here of each of its numbers.
    void append(const Tally& later, std::vector<quint32>* map = nullptr)
    {
        if (map != nullptr)
            map->resize(later.m_ids.size());
        appendKeys(m_ids, later.m_ids, [&](quint32 i, quint32 id, bool added) {
            if (added) {
                m_texts.push_back(later.m_texts[i]);
                m_counts.push_back(0);
            }
            m_counts[id] += later.m_counts[i];
            if (map != nullptr)
                (*map)[i] = id;
        });
    }

    // Most first, then by first appearance; with each entry's number.
    std::vector<std::pair<Count, quint32>> sortedWithOrder() const
    {
        std::vector<quint32> order(m_texts.size());
        for (quint32 i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](quint32 x, quint32 y) { return m_counts[x] > m_counts[y]; });
        std::vector<std::pair<Count, quint32>> rows;
        rows.reserve(order.size());
        for (const quint32 i : order)
            rows.emplace_back(Count{m_texts[i], m_counts[i]}, i);
        return rows;
    }

    QList<Count> sorted() const
    {
        QList<Count> out;
        out.reserve(qsizetype(m_texts.size()));
        for (auto& [count, order] : sortedWithOrder())
            out.append(std::move(count));
        return out;
    }

    // The texts in order of first appearance.
    QStringList texts() const { return QStringList(m_texts.begin(), m_texts.end()); }

private:
    bool m_ignoreCase;
    FingerprintTable m_ids;
    std::vector<QString> m_texts;
    std::vector<qsizetype> m_counts;
};

// Rules that share a key (a selector in its context, a declaration block in its context): the
// first rule of every key, and the rule lists of the keys met more than once. A key's text is
// its selector (empty for blocks), copied when a duplicate is made; a list that will be
// appended to another keeps a view of the text of every first rule too (the reader keeps the
// texts), for the duplicates the joining finds.
struct Duplicate {
    QString selector;
    ContextId context = 0;
    RuleNumbers rules;
};

class Occurrences {
public:
    void keepViews() { m_keepViews = true; }

    void add(const Fingerprint& key, qsizetype rule, ContextId context, QStringView selector)
    {
        const auto [id, added] = m_ids.insert(key);
        if (added) {
            m_first.push_back(First{rule, -1, context, m_keepViews ? selector : QStringView()});
            return;
        }
        First& first = m_first[id];
        if (first.duplicate < 0)
            startDuplicate(id, first, selector.toString());
        m_duplicates[size_t(first.duplicate)].second.rules.append(rule);
    }

    // Takes the keys of a later list as if its rules had been added here after these;
    // contexts gives the number here of each of its contexts.
    void append(Occurrences&& later, const std::vector<ContextId>& contexts)
    {
        m_first.reserve(m_first.size() + later.m_ids.size());
        appendKeys(m_ids, later.m_ids, [&](quint32 i, quint32 id, bool added) {
            First& theirs = later.m_first[i];
            Duplicate* theirDuplicate = theirs.duplicate >= 0 ? &later.m_duplicates[size_t(theirs.duplicate)].second : nullptr;
            if (added) {
                m_first.push_back(First{theirs.rule, -1, contexts[theirs.context], theirs.selector});
                if (theirDuplicate != nullptr) {
                    theirDuplicate->context = contexts[theirDuplicate->context];
                    m_first.back().duplicate = qsizetype(m_duplicates.size());
                    m_duplicates.emplace_back(id, std::move(*theirDuplicate));
                }
                return;
            }
            First& first = m_first[id];
            if (first.duplicate < 0)
                startDuplicate(id, first, theirDuplicate != nullptr ? theirDuplicate->selector : theirs.selector.toString());
            RuleNumbers& rules = m_duplicates[size_t(first.duplicate)].second.rules;
            if (theirDuplicate != nullptr)
                rules.append(std::move(theirDuplicate->rules));
            else
                rules.append(theirs.rule);
        });
    }

    // The duplicates in order of their key's first appearance.
    std::vector<Duplicate> take()
    {
        std::sort(m_duplicates.begin(), m_duplicates.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<Duplicate> out;
        out.reserve(m_duplicates.size());
        for (auto& [id, d] : m_duplicates)
            out.push_back(std::move(d));
        return out;
    }

private:
    struct First {
        qsizetype rule;
        qsizetype duplicate;
        ContextId context;
        QStringView selector;  // only when views are kept
    };
    void startDuplicate(quint32 id, First& first, QString selector)
    {
        first.duplicate = qsizetype(m_duplicates.size());
        m_duplicates.emplace_back(id, Duplicate{std::move(selector), first.context, {first.rule}});
    }

    bool m_keepViews = false;
    FingerprintTable m_ids;
    std::vector<First> m_first;
    std::vector<std::pair<quint32, Duplicate>> m_duplicates;
};

}  // namespace

struct StatisticsBuilder::Data {
    Statistics s;

    // Contexts: 0 is the top level.
    // A context is known by the fingerprint of its chain (the same in every builder).
    struct ContextNode {
        ContextId parent = 0;
        QString keyword;
        QString prelude;
        Fingerprint chain;
    };
    std::vector<ContextNode> contexts{ContextNode{}};
    FingerprintTable contextIds;  // number i is context i + 1

    Tally atRuleKinds;
    Tally mediaQueries;
    Tally supportsConditions;
    Tally prefixedAtRules;

    // Selectors and specificity.
    FingerprintTable uniqueSelectors;
    std::vector<SelectorPart> parts;
    std::vector<QStringView> prefixedPseudos;
    quint64 sums[3] = {0, 0, 0};
    Histogram histograms[3];
    std::vector<RankedSelector> top;  // most specific first, the earlier first on a tie

    // Declarations and values.
    FingerprintTable uniqueDeclarations;
    Tally properties{false};  // lower-case names, custom properties as written
    std::vector<PropertyFacts> propertyFacts;  // by the property's number in the tally
    // The declarations of the rule being read: property numbers and fingerprints.
    std::vector<quint32> ruleProperties;
    std::vector<Fingerprint> ruleDeclarations;
    Tally customDeclared{false};
    Tally customUsed{false};
    Tally importantProperties;
    Tally prefixedProperties;
    Tally prefixedValues;
    Tally prefixedSelectors;
    Tally units;
    Tally fontFamilies;
    Tally fontSizes;
    Tally lineHeights;
    Tally zIndexes;
    ValueScan scan;
    std::vector<QStringView> items;

    // Colours, and the properties of each in order of first use.
    Tally colors;
    std::vector<QStringList> colorProperties;
    FingerprintTable colorPropertyPairs;

    Tally hacks{false};
    std::vector<QList<qsizetype>> hackRules;

    Occurrences selectorRules;
    Occurrences blockRules;
    std::vector<quint32> byProperty;  // a rule's declarations in order of property, then of place

    KeyBuffer lower;

    bool ranks(const Specificity& specificity) const;
    void rank(RankedSelector&& selector);
    void appendHacks(Data& later);
    void appendColors(Data& later);
    void appendCounts(Data& later);
    void appendProperties(Data& later);
    void addHack(QStringView name, qsizetype rule);
    void addHackRule(quint32 id, qsizetype rule);
    void addColor(QStringView color, QStringView property);
    // property: a view while reading, a QString (shared, not copied) when joining.
    template <typename Text>
    void addColorProperty(quint32 id, const Text& property)
    {
        if (!colorPropertyPairs.insert(Hasher().add(quint64(id)).add(QStringView(property)).result()).second)
            return;
        if constexpr (std::is_same_v<Text, QString>)
            colorProperties[id].append(property);
        else
            colorProperties[id].append(property.toString());
    }
    void addDeclaration(const DeclarationInput& d, qsizetype rule, bool fontFace);
    void addValue(const DeclarationInput& d, QStringView property, const PropertyFacts& facts, qsizetype rule,
                  bool fontFace);
    void addPropertyValues(PropertyRole role, QStringView bare);
    void addSelectors(const RuleInput& rule);
    void addOverridden(const RuleInput& rule);
};

StatisticsBuilder::StatisticsBuilder() : d(std::make_unique<Data>()) {}
StatisticsBuilder::~StatisticsBuilder() = default;

void StatisticsBuilder::beginSheet()
{
    ++d->s.sheets;
}

ContextId StatisticsBuilder::context(ContextId parent, QStringView keyword, QStringView prelude)
{
    const Fingerprint& outer = d->contexts[parent].chain;
    const Fingerprint key = Hasher().add(outer.h1).add(outer.h2).addLower(keyword).add(prelude).result();
    const auto [id, added] = d->contextIds.insert(key);
    if (added)
        d->contexts.push_back(Data::ContextNode{parent, keyword.toString(), prelude.toString(), key});
    return id + 1;
}

QString StatisticsBuilder::contextText(ContextId id) const
{
    QStringList levels;
    while (id != 0 && id < d->contexts.size()) {
        const Data::ContextNode& node = d->contexts[id];
        levels.prepend(node.prelude.isEmpty() ? node.keyword : node.keyword + u' ' + node.prelude);
        id = node.parent;
    }
    return levels.join(QStringLiteral(" > "));
}

// The counts by kind are the kinds tally's, read when the figures are made.
void StatisticsBuilder::addAtRule(const AtRuleInput& atRule)
{
    QStringView name = asciiLower(atRule.keyword.startsWith(u'@') ? atRule.keyword.sliced(1) : atRule.keyword, d->lower);
    if (hasVendorPrefix(name)) {
        d->prefixedAtRules.add(atRule.keyword);
        name = withoutVendorPrefix(name);
        if (name == u"keyframes")
            ++d->s.atRules.prefixedKeyframes;
    }
    d->atRuleKinds.add(name);
    if (name == u"media")
        d->mediaQueries.add(atRule.prelude);
    else if (name == u"supports")
        d->supportsConditions.add(atRule.prelude);
}

// Whether a selector of this specificity is among the most specific ones so far.
bool StatisticsBuilder::Data::ranks(const Specificity& specificity) const
{
    return qsizetype(top.size()) < kTopSelectors || top.back().specificity < specificity;
}

// A later selector goes after the ones as specific as it.
void StatisticsBuilder::Data::rank(RankedSelector&& selector)
{
    const auto at = std::upper_bound(top.begin(), top.end(), selector.specificity,
                                     [](const Specificity& s, const RankedSelector& r) { return r.specificity < s; });
    top.insert(at, std::move(selector));
    if (qsizetype(top.size()) > kTopSelectors)
        top.pop_back();
}

void StatisticsBuilder::Data::addHack(QStringView name, qsizetype rule)
{
    const quint32 id = hacks.add(name);
    if (id == hackRules.size())
        hackRules.emplace_back();
    addHackRule(id, rule);
}

// Rules come in order: a rule is listed once however often it has the hack.
void StatisticsBuilder::Data::addHackRule(quint32 id, qsizetype rule)
{
    QList<qsizetype>& rules = hackRules[id];
    if (rules.isEmpty() || rules.last() != rule)
        rules.append(rule);
}

void StatisticsBuilder::Data::addColor(QStringView color, QStringView property)
{
    const quint32 id = colors.add(color);
    if (id == colorProperties.size())
        colorProperties.emplace_back();
    addColorProperty(id, property);
}

// What the value of one known property says (font sizes, families, line heights, z-index).
void StatisticsBuilder::Data::addPropertyValues(PropertyRole role, QStringView bare)
{
    const auto addFamilies = [&](QStringView list) {
        splitTopLevelCommas(list, items);
        for (const QStringView family : items) {
            if (!isCssWideKeyword(family))
                fontFamilies.add(family);
        }
    };
    if (bare.isEmpty())
        return;
    switch (role) {
    case PropertyRole::FontFamily:
        addFamilies(bare);
        break;
    case PropertyRole::Font: {
        const FontShorthand font = readFontShorthand(bare);
        if (!font.size.isEmpty())
            fontSizes.add(font.size);
        if (!font.lineHeight.isEmpty())
            lineHeights.add(font.lineHeight);
        if (!font.families.isEmpty())
            addFamilies(font.families);
        break;
    }
    case PropertyRole::FontSize:
        fontSizes.add(bare);
        break;
    case PropertyRole::LineHeight:
        lineHeights.add(bare);
        break;
    case PropertyRole::ZIndex:
        zIndexes.add(bare);
        break;
    case PropertyRole::Other:
        break;
    }
}

void StatisticsBuilder::Data::addValue(const DeclarationInput& decl, QStringView property, const PropertyFacts& facts,
                                       qsizetype rule, bool fontFace)
{
    const QStringView bare = withoutImportant(decl.value);
    scanValue(bare, facts.keywordColors, scan);
    for (const QStringView color : scan.colors)
        addColor(color, property);
    for (const QStringView unit : scan.units)
        units.add(unit);
    for (const QStringView keyword : scan.prefixed)
        prefixedValues.add(keyword);
    for (const QStringView variable : scan.variables)
        customUsed.add(variable);
    const auto valueHack = [&](const char* what) {
        addHack(property.toString() + QStringLiteral(": ") + QLatin1StringView(what), rule);
    };
    if (scan.progid)
        valueHack("progid:");
    if (scan.expression)
        valueHack("expression()");
    if (scan.ieSuffix)
        valueHack("\\9");
    // The family @font-face names is the face it defines, no family in use.
    if (!fontFace)
        addPropertyValues(facts.role, bare);
}

void StatisticsBuilder::Data::addSelectors(const RuleInput& rule)
{
    readSelectorList(rule.selector, parts, &prefixedPseudos);
    for (const SelectorPart& part : parts) {
        const Specificity& sp = part.specificity;
        if (s.selectors++ == 0 || s.specificity.max < sp)
            s.specificity.max = sp;
        uniqueSelectors.insert(fingerprintOf(part.text));
        sums[0] += sp.a;
        sums[1] += sp.b;
        sums[2] += sp.c;
        histograms[0].add(sp.a);
        histograms[1].add(sp.b);
        histograms[2].add(sp.c);
        s.specificity.sequence.push_back(sp);
        s.specificity.sequenceRules.append(rule.number);
        if (ranks(sp))
            rank(RankedSelector{part.text.toString(), sp, rule.number});
    }
    for (const QStringView pseudo : prefixedPseudos)
        prefixedSelectors.add(pseudo);

    const Fingerprint& chain = contexts[rule.context].chain;
    selectorRules.add(Hasher().add(chain.h1).add(chain.h2).add(rule.selector).result(), rule.number, rule.context,
                      rule.selector);

    if (ruleDeclarations.empty())
        return;
    Hasher block;
    block.add(chain.h1).add(chain.h2);
    for (const Fingerprint& decl : ruleDeclarations)
        block.add(decl.h1).add(decl.h2);
    blockRules.add(block.result(), rule.number, rule.context, QStringView());
}

// A property declared twice in one rule: every declaration of it but the one that wins (the
// last !important one, else the last one).
void StatisticsBuilder::Data::addOverridden(const RuleInput& rule)
{
    const size_t n = ruleProperties.size();
    if (n < 2)
        return;
    byProperty.resize(n);
    for (quint32 i = 0; i < n; ++i)
        byProperty[i] = i;
    std::stable_sort(byProperty.begin(), byProperty.end(),
                     [&](quint32 x, quint32 y) { return ruleProperties[x] < ruleProperties[y]; });
    const qsizetype firstFound = s.overridden.size();
    // Each run of one property: all but the winner are overridden.
    for (size_t run = 0; run < n;) {
        const quint32 property = ruleProperties[byProperty[run]];
        size_t end = run + 1;
        while (end < n && ruleProperties[byProperty[end]] == property)
            ++end;
        if (end - run > 1) {
            size_t winner = end - 1;
            for (size_t i = end; i-- > run;) {
                if (rule.declarations[byProperty[i]].important) {
                    winner = i;
                    break;
                }
            }
            for (size_t i = run; i < end; ++i) {
                if (i == winner)
                    continue;
                const quint32 index = byProperty[i];
                s.overridden.append(OverriddenDeclaration{rule.number, qsizetype(index) + 1, rule.declarations[index].name.toString()});
            }
        }
        run = end;
    }
    std::sort(s.overridden.begin() + firstFound, s.overridden.end(),
              [](const OverriddenDeclaration& x, const OverriddenDeclaration& y) { return x.declaration < y.declaration; });
}

void StatisticsBuilder::Data::addDeclaration(const DeclarationInput& decl, qsizetype rule, bool fontFace)
{
    ++s.declarations;
    KeyBuffer buffer;
    const QStringView property = isCustomProperty(decl.name) ? decl.name : asciiLower(decl.name, buffer);
    const Fingerprint propertyKey = properties.keyOf(property);
    const quint32 id = properties.add(propertyKey, property);
    if (id == propertyFacts.size())
        propertyFacts.push_back(factsOf(property));
    const PropertyFacts facts = propertyFacts[id];
    const Fingerprint fingerprint = Hasher().add(propertyKey.h1).add(propertyKey.h2).add(decl.value).result();
    ruleProperties.push_back(id);
    ruleDeclarations.push_back(fingerprint);
    uniqueDeclarations.insert(fingerprint);
    if (decl.important) {
        ++s.importants;
        importantProperties.add(property);
    }
    if (facts.custom)
        customDeclared.add(property);
    else if (facts.hack)
        addHack(property, rule);
    else if (facts.prefixed)
        prefixedProperties.add(property);
    addValue(decl, property, facts, rule, fontFace);
}

void StatisticsBuilder::addRule(const RuleInput& rule)
{
    Statistics& s = d->s;
    ++s.ruleRows;
    switch (rule.kind) {
    case RuleKind::Style:
        if (!rule.continuation) {
            ++s.rules;
            if (rule.empty)
                s.emptyRules.append(rule.number);
        }
        break;
    case RuleKind::AtRuleBlock:
        ++s.atRuleBlocks;
        break;
    case RuleKind::Keyframe:
        ++s.keyframeFrames;
        break;
    }

    d->ruleProperties.clear();
    d->ruleDeclarations.clear();
    const bool fontFace = rule.kind == RuleKind::AtRuleBlock
        && rule.selector.startsWith(QLatin1StringView("@font-face"), Qt::CaseInsensitive);
    for (const DeclarationInput& decl : rule.declarations)
        d->addDeclaration(decl, rule.number, fontFace);
    d->addOverridden(rule);
    if (rule.kind == RuleKind::Style && !rule.continuation)
        d->addSelectors(rule);
}

namespace {

// Joins a tally whose entries each hold a list (colours their properties, hacks their rules):
// each later entry's items go to the entry here through add(id, item).
template <typename List, typename Add>
void appendListed(Tally& tally, std::vector<List>& lists, const Tally& later, const std::vector<List>& laterLists, Add add)
{
    std::vector<quint32> map;
    tally.append(later, &map);
    for (quint32 i = 0; i < map.size(); ++i) {
        if (map[i] == lists.size())
            lists.emplace_back();
        for (const auto& item : laterLists[i])
            add(map[i], item);
    }
}

}  // namespace

void StatisticsBuilder::Data::appendColors(Data& later)
{
    appendListed(colors, colorProperties, later.colors, later.colorProperties,
                 [this](quint32 id, const QString& property) { addColorProperty(id, property); });
}

void StatisticsBuilder::Data::appendHacks(Data& later)
{
    appendListed(hacks, hackRules, later.hacks, later.hackRules, [this](quint32 id, qsizetype rule) { addHackRule(id, rule); });
}

void StatisticsBuilder::keepViewsForAppending()
{
    d->selectorRules.keepViews();
}

// The figures fall into groups that share nothing: each is joined on a thread of its own, over
// every later builder in order, and frees what it took from them there.
void StatisticsBuilder::Data::appendCounts(Data& b)
{
    Statistics& t = b.s;
    s.sheets += t.sheets;
    s.ruleRows += t.ruleRows;
    s.rules += t.rules;
    s.atRuleBlocks += t.atRuleBlocks;
    s.keyframeFrames += t.keyframeFrames;
    s.declarations += t.declarations;
    s.importants += t.importants;
    s.emptyRules.append(t.emptyRules);
    s.overridden.append(t.overridden);

    s.atRules.prefixedKeyframes += t.atRules.prefixedKeyframes;
    atRuleKinds.append(b.atRuleKinds);
    mediaQueries.append(b.mediaQueries);
    supportsConditions.append(b.supportsConditions);
    prefixedAtRules.append(b.prefixedAtRules);

    if (t.selectors > 0 && (s.selectors == 0 || s.specificity.max < t.specificity.max))
        s.specificity.max = t.specificity.max;
    s.selectors += t.selectors;
    for (int i = 0; i < 3; ++i) {
        sums[i] += b.sums[i];
        histograms[i].append(b.histograms[i]);
    }
    SpecificityFigures& sp = s.specificity;
    sp.sequence.append(std::move(t.specificity.sequence));
    sp.sequenceRules.append(std::move(t.specificity.sequenceRules));
    for (RankedSelector& r : b.top) {
        if (!ranks(r.specificity))
            break;
        rank(std::move(r));
    }
    prefixedSelectors.append(b.prefixedSelectors);
    b.s = Statistics();
    for (auto tally : {&Data::atRuleKinds, &Data::mediaQueries, &Data::supportsConditions, &Data::prefixedAtRules,
                       &Data::prefixedSelectors})
        b.*tally = Tally();
    b.top = {};
}

void StatisticsBuilder::Data::appendProperties(Data& b)
{
    std::vector<quint32> map;
    properties.append(b.properties, &map);
    for (quint32 i = 0; i < map.size(); ++i) {
        if (map[i] == propertyFacts.size())
            propertyFacts.push_back(b.propertyFacts[i]);
    }
    for (auto tally : {&Data::properties, &Data::customDeclared, &Data::customUsed, &Data::importantProperties,
                       &Data::prefixedProperties, &Data::prefixedValues, &Data::units, &Data::fontFamilies,
                       &Data::fontSizes, &Data::lineHeights, &Data::zIndexes}) {
        if (tally != &Data::properties)
            (this->*tally).append(b.*tally);
        b.*tally = Tally();
    }
}

void StatisticsBuilder::append(std::span<StatisticsBuilder> later)
{
    Data& a = *d;
    // The later builders' contexts, numbered here.
    std::vector<std::vector<ContextId>> contexts;
    for (StatisticsBuilder& builder : later) {
        const std::vector<Data::ContextNode>& nodes = builder.d->contexts;
        std::vector<ContextId>& ids = contexts.emplace_back(nodes.size(), 0);
        for (size_t i = 1; i < nodes.size(); ++i)
            ids[i] = context(ids[nodes[i].parent], nodes[i].keyword, nodes[i].prelude);
    }
    const auto each = [&](auto join) {
        return [&, join] {
            for (size_t j = 0; j < later.size(); ++j)
                join(*later[j].d, contexts[j]);
        };
    };
    const std::function<void()> groups[] = {
        each([&](Data& b, const std::vector<ContextId>&) { a.appendCounts(b); }),
        each([&](Data& b, const std::vector<ContextId>&) {
            appendKeys(a.uniqueSelectors, b.uniqueSelectors);
            b.uniqueSelectors = FingerprintTable();
        }),
        each([&](Data& b, const std::vector<ContextId>&) {
            appendKeys(a.uniqueDeclarations, b.uniqueDeclarations);
            b.uniqueDeclarations = FingerprintTable();
        }),
        each([&](Data& b, const std::vector<ContextId>&) { a.appendProperties(b); }),
        each([&](Data& b, const std::vector<ContextId>&) {
            a.appendColors(b);
            a.appendHacks(b);
            b.colors = Tally();
            b.colorProperties = {};
            b.colorPropertyPairs = FingerprintTable();
            b.hacks = Tally();
            b.hackRules = {};
        }),
        each([&](Data& b, const std::vector<ContextId>& ids) {
            a.selectorRules.append(std::move(b.selectorRules), ids);
            b.selectorRules = Occurrences();
        }),
        each([&](Data& b, const std::vector<ContextId>& ids) {
            a.blockRules.append(std::move(b.blockRules), ids);
            b.blockRules = Occurrences();
        }),
    };
    if (later.size() == 1) {
        for (const auto& group : groups)
            group();
    } else {
        std::vector<std::jthread> threads;
        for (size_t g = 1; g < std::size(groups); ++g)
            threads.emplace_back(groups[g]);
        groups[0]();
    }  // the threads are joined here
    for (StatisticsBuilder& builder : later)
        builder.d = std::make_unique<Data>();
}

Statistics StatisticsBuilder::finish()
{
    Data& data = *d;
    Statistics s = std::move(data.s);

    s.uniqueSelectors = qsizetype(data.uniqueSelectors.size());
    s.uniqueDeclarations = qsizetype(data.uniqueDeclarations.size());
    s.properties = data.properties.sorted();
    s.customPropertiesDeclared = data.customDeclared.texts();
    s.customPropertiesUsed = data.customUsed.texts();

    s.atRules.kinds = data.atRuleKinds.sorted();
    for (const Count& kind : std::as_const(s.atRules.kinds)) {
        s.atRules.total += kind.count;
        for (const auto& [name, field] : kKindFigures) {
            if (kind.text == name) {
                s.atRules.*field = kind.count;
                break;
            }
        }
    }
    s.atRules.mediaQueries = data.mediaQueries.sorted();
    s.atRules.supportsConditions = data.supportsConditions.sorted();

    SpecificityFigures& sp = s.specificity;
    if (s.selectors > 0) {
        for (int i = 0; i < 3; ++i)
            sp.mean[i] = double(data.sums[i]) / double(s.selectors);
        sp.mode = Specificity{data.histograms[0].mode(), data.histograms[1].mode(), data.histograms[2].mode()};
    }
    sp.top = QList<RankedSelector>(std::make_move_iterator(data.top.begin()), std::make_move_iterator(data.top.end()));

    for (auto& [color, id] : data.colors.sortedWithOrder())
        s.colors.append(ColorCount{std::move(color.text), color.count, std::move(data.colorProperties[id])});
    s.fontFamilies = data.fontFamilies.sorted();
    s.fontSizes = data.fontSizes.sorted();
    s.lineHeights = data.lineHeights.sorted();
    s.zIndexes = data.zIndexes.sorted();
    s.units = data.units.sorted();
    s.importantProperties = data.importantProperties.sorted();
    s.prefixedProperties = data.prefixedProperties.sorted();
    s.prefixedValues = data.prefixedValues.sorted();
    s.prefixedSelectors = data.prefixedSelectors.sorted();
    s.prefixedAtRules = data.prefixedAtRules.sorted();
    for (auto& [hack, id] : data.hacks.sortedWithOrder())
        s.hacks.append(RuleCount{std::move(hack.text), hack.count, std::move(data.hackRules[id])});

    // Each context's text is built once; most duplicates stand at the top level.
    std::vector<QString> contextTexts(data.contexts.size());
    std::vector<bool> contextTextBuilt(data.contexts.size(), false);
    const auto textOf = [&](ContextId id) -> const QString& {
        if (!contextTextBuilt[id]) {
            contextTexts[id] = contextText(id);
            contextTextBuilt[id] = true;
        }
        return contextTexts[id];
    };
    for (Duplicate& d : data.selectorRules.take())
        s.duplicateSelectors.append(DuplicateSelector{std::move(d.selector), textOf(d.context), std::move(d.rules)});
    for (Duplicate& d : data.blockRules.take())
        s.duplicateBlocks.append(DuplicateBlock{textOf(d.context), std::move(d.rules)});

    d = std::make_unique<Data>();
    return s;
}

}  // namespace analysis

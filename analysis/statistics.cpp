#include "analysis/statistics.h"

#include "analysis/text_keys.h"
#include "analysis/values.h"

#include <algorithm>
#include <unordered_map>

namespace analysis {

namespace {

constexpr qsizetype kTopSelectors = 10;

bool isCustomProperty(QStringView name)
{
    return name.size() > 2 && name[0] == u'-' && name[1] == u'-';
}

bool isCssWideKeyword(QStringView value)
{
    for (const char* k : {"inherit", "initial", "unset", "revert", "revert-layer"}) {
        if (value.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Distinct texts with their counts, in order of first appearance. Either compared as written,
// or ignoring ASCII letter case and shown as first written.
class Tally {
public:
    explicit Tally(bool ignoreCase = true) : m_ignoreCase(ignoreCase) {}

    // The entry's position in order of first appearance.
    qsizetype add(QStringView text)
    {
        KeyBuffer buffer;
        const QStringView key = m_ignoreCase ? asciiLower(text, buffer) : text;
        auto [entry, added] = findOrInsert(m_map, key);
        if (added) {
            entry->order = m_next++;
            if (key.data() != text.data())
                entry->shown = text.toString();
        }
        ++entry->count;
        return entry->order;
    }

    // Most first, then by first appearance; with each entry's position in order of appearance.
    std::vector<std::pair<Count, qsizetype>> sortedWithOrder() const
    {
        std::vector<std::pair<Count, qsizetype>> rows;
        rows.reserve(m_map.size());
        for (const auto& [key, entry] : m_map)
            rows.emplace_back(Count{entry.shown.isNull() ? key : entry.shown, entry.count}, entry.order);
        std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
            return x.first.count != y.first.count ? x.first.count > y.first.count : x.second < y.second;
        });
        return rows;
    }

    QList<Count> sorted() const
    {
        QList<Count> out;
        out.reserve(size());
        for (auto& [count, order] : sortedWithOrder())
            out.append(std::move(count));
        return out;
    }

    qsizetype size() const { return qsizetype(m_map.size()); }

private:
    struct Entry {
        QString shown;  // null: the key is the text as written
        qsizetype count = 0;
        qsizetype order = 0;
    };
    bool m_ignoreCase;
    TextMap<Entry> m_map;
    qsizetype m_next = 0;
};

// Distinct texts in order of first appearance.
class TextSet {
public:
    bool insert(QStringView text)
    {
        const bool added = findOrInsert(m_map, text).second;
        if (added)
            m_order.push_back(text.toString());
        return added;
    }
    qsizetype size() const { return qsizetype(m_order.size()); }
    QStringList list() const { return QStringList(m_order.begin(), m_order.end()); }
    bool contains(QStringView text) const { return m_map.find(text) != m_map.end(); }

private:
    TextMap<bool> m_map;
    std::vector<QString> m_order;
};

template <typename T>
void sortByOrder(std::vector<std::pair<qsizetype, T>>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
}

// A key with the context in front: two code units of the id, then the text.
void contextKey(KeyBuffer& buffer, ContextId context)
{
    buffer.clear();
    buffer.append(QChar(char16_t(context >> 16)));
    buffer.append(QChar(char16_t(context & 0xFFFF)));
}

}  // namespace

struct StatisticsBuilder::Data {
    Statistics s;

    // Contexts: 0 is the top level.
    struct ContextNode {
        ContextId parent = 0;
        QString keyword;
        QString prelude;
    };
    std::vector<ContextNode> contexts{ContextNode{}};
    TextMap<ContextId> contextIds;

    Tally atRuleKinds;
    Tally mediaQueries;
    Tally supportsConditions;
    Tally prefixedAtRules;

    // Selectors and specificity.
    TextSet uniqueSelectors;
    std::vector<SelectorPart> parts;
    std::vector<QStringView> prefixedPseudos;
    quint64 sums[3] = {0, 0, 0};
    std::unordered_map<quint32, qsizetype> histograms[3];
    struct Ranked {
        RankedSelector selector;
        qsizetype order;
    };
    std::vector<Ranked> top;

    // Declarations and values.
    TextSet uniqueDeclarations;
    Tally properties{false};  // keys: lower-case names, custom properties as written
    TextSet customDeclared;
    TextSet customUsed;
    Tally importantProperties;
    Tally prefixedProperties;
    Tally prefixedValues;
    Tally prefixedSelectors;
    Tally units{false};
    Tally fontFamilies;
    Tally fontSizes;
    Tally lineHeights;
    Tally zIndexes;
    ValueScan scan;
    std::vector<QStringView> items;

    // Colours: the tally, and each one's properties.
    Tally colors;
    std::vector<QStringList> colorProperties;
    TextSet colorPropertyPairs;

    struct Hack {
        qsizetype count = 0;
        qsizetype order = 0;
        QList<qsizetype> rules;
    };
    TextMap<Hack> hacks;

    // Duplicates: rule lists keyed by context and selector, by context and block.
    struct Occurrences {
        qsizetype order = 0;
        ContextId context = 0;
        QList<qsizetype> rules;
    };
    TextMap<Occurrences> selectorRules;
    TextMap<Occurrences> blockRules;
    std::vector<std::pair<QStringView, qsizetype>> names;  // of one rule, for the overridden

    KeyBuffer key;   // reused for composite keys
    KeyBuffer lower;

    void rank(const SelectorPart& part, qsizetype rule, qsizetype order);
    void addHack(QStringView name, qsizetype rule);
    void addColor(QStringView color, QStringView property);
    void addValue(const DeclarationInput& d, QStringView property, qsizetype rule);
    void addPropertyValues(QStringView property, QStringView bare);
    void addSelectors(const RuleInput& rule);
    void addOverridden(const RuleInput& rule);
    void addOccurrence(TextMap<Occurrences>& map, ContextId context, qsizetype rule);
};

StatisticsBuilder::StatisticsBuilder() : d(std::make_unique<Data>()) {}
StatisticsBuilder::~StatisticsBuilder() = default;

void StatisticsBuilder::beginSheet()
{
    ++d->s.sheets;
}

ContextId StatisticsBuilder::context(ContextId parent, QStringView keyword, QStringView prelude)
{
    contextKey(d->key, parent);
    KeyBuffer lower;
    appendTo(d->key, asciiLower(keyword, lower));
    d->key.append(QChar(u'\x01'));
    appendTo(d->key, prelude);
    auto [id, added] = findOrInsert(d->contextIds, viewOf(d->key));
    if (added) {
        *id = ContextId(d->contexts.size());
        d->contexts.push_back(Data::ContextNode{parent, keyword.toString(), prelude.toString()});
    }
    return *id;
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

void StatisticsBuilder::addAtRule(const AtRuleInput& atRule)
{
    AtRuleFigures& f = d->s.atRules;
    ++f.total;
    QStringView name = asciiLower(atRule.keyword.startsWith(u'@') ? atRule.keyword.sliced(1) : atRule.keyword, d->lower);
    if (hasVendorPrefix(name)) {
        d->prefixedAtRules.add(atRule.keyword);
        name = name.sliced(name.indexOf(u'-', 1) + 1);
        if (name == u"keyframes")
            ++f.prefixedKeyframes;
    }
    d->atRuleKinds.add(name);
    if (name == u"media") {
        ++f.media;
        d->mediaQueries.add(atRule.prelude);
    } else if (name == u"supports") {
        ++f.supports;
        d->supportsConditions.add(atRule.prelude);
    } else if (name == u"font-face") {
        ++f.fontFace;
    } else if (name == u"keyframes") {
        ++f.keyframes;
    } else if (name == u"import") {
        ++f.import;
    } else if (name == u"layer") {
        ++f.layer;
    } else if (name == u"container") {
        ++f.container;
    } else if (name == u"page") {
        ++f.page;
    } else if (name == u"property") {
        ++f.property;
    } else if (name == u"counter-style") {
        ++f.counterStyle;
    } else if (name == u"charset") {
        ++f.charset;
    } else if (name == u"namespace") {
        ++f.nameSpace;
    }
}

void StatisticsBuilder::Data::rank(const SelectorPart& part, qsizetype rule, qsizetype order)
{
    if (qsizetype(top.size()) == kTopSelectors && !(top.back().selector.specificity < part.specificity))
        return;
    // Kept most specific first; a later selector goes after the ones as specific as it.
    const auto at = std::upper_bound(top.begin(), top.end(), part.specificity,
                                     [](const Specificity& s, const Ranked& r) { return r.selector.specificity < s; });
    top.insert(at, Ranked{RankedSelector{part.text.toString(), part.specificity, rule}, order});
    if (qsizetype(top.size()) > kTopSelectors)
        top.pop_back();
}

void StatisticsBuilder::Data::addHack(QStringView name, qsizetype rule)
{
    auto [hack, added] = findOrInsert(hacks, name);
    if (added)
        hack->order = qsizetype(hacks.size());
    ++hack->count;
    if (hack->rules.isEmpty() || hack->rules.last() != rule)
        hack->rules.append(rule);
}

void StatisticsBuilder::Data::addColor(QStringView color, QStringView property)
{
    const qsizetype order = colors.add(color);
    if (order == qsizetype(colorProperties.size()))
        colorProperties.emplace_back();
    // One entry per colour and property.
    KeyBuffer lowerColor;
    key.clear();
    appendTo(key, asciiLower(color, lowerColor));
    key.append(QChar(u'\x01'));
    appendTo(key, property);
    if (colorPropertyPairs.insert(viewOf(key)))
        colorProperties[size_t(order)].append(property.toString());
}

// What the value of one known property says (font sizes, families, line heights, z-index).
void StatisticsBuilder::Data::addPropertyValues(QStringView property, QStringView bare)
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
    if (property == u"font-family") {
        addFamilies(bare);
    } else if (property == u"font") {
        const FontShorthand font = readFontShorthand(bare);
        if (!font.size.isEmpty())
            fontSizes.add(font.size);
        if (!font.lineHeight.isEmpty())
            lineHeights.add(font.lineHeight);
        if (!font.families.isEmpty())
            addFamilies(font.families);
    } else if (property == u"font-size") {
        fontSizes.add(bare);
    } else if (property == u"line-height") {
        lineHeights.add(bare);
    } else if (property == u"z-index") {
        zIndexes.add(bare);
    }
}

void StatisticsBuilder::Data::addValue(const DeclarationInput& decl, QStringView property, qsizetype rule)
{
    const QStringView bare = withoutImportant(decl.value);
    scanValue(bare, !keywordsAreNames(property), scan);
    for (const QStringView color : scan.colors)
        addColor(color, property);
    for (const QStringView unit : scan.units) {
        KeyBuffer buffer;
        units.add(asciiLower(unit, buffer));
    }
    for (const QStringView keyword : scan.prefixed)
        prefixedValues.add(keyword);
    for (const QStringView variable : scan.variables)
        customUsed.insert(variable);
    const auto valueHack = [&](QLatin1StringView what) {
        key.clear();
        appendTo(key, property);
        appendTo(key, u": ");
        for (const char c : what)
            key.append(QChar(char16_t(uchar(c))));
        addHack(viewOf(key), rule);
    };
    if (scan.progid)
        valueHack(QLatin1StringView("progid:"));
    if (scan.expression)
        valueHack(QLatin1StringView("expression()"));
    if (scan.ieSuffix)
        valueHack(QLatin1StringView("\\9"));
    addPropertyValues(property, bare);
}

void StatisticsBuilder::Data::addOccurrence(TextMap<Occurrences>& map, ContextId context, qsizetype rule)
{
    auto [entry, added] = findOrInsert(map, viewOf(key));
    if (added) {
        entry->order = qsizetype(map.size());
        entry->context = context;
    }
    entry->rules.append(rule);
}

void StatisticsBuilder::Data::addSelectors(const RuleInput& rule)
{
    readSelectorList(rule.selector, parts, &prefixedPseudos);
    for (const SelectorPart& part : parts) {
        const qsizetype order = s.selectors++;
        uniqueSelectors.insert(part.text);
        const Specificity& sp = part.specificity;
        sums[0] += sp.a;
        sums[1] += sp.b;
        sums[2] += sp.c;
        ++histograms[0][sp.a];
        ++histograms[1][sp.b];
        ++histograms[2][sp.c];
        if (order == 0 || s.specificity.max < sp)
            s.specificity.max = sp;
        s.specificity.sequence.push_back(sp);
        s.specificity.sequenceRules.push_back(rule.number);
        rank(part, rule.number, order);
    }
    for (const QStringView pseudo : prefixedPseudos)
        prefixedSelectors.add(pseudo);

    contextKey(key, rule.context);
    appendTo(key, rule.selector);
    addOccurrence(selectorRules, rule.context, rule.number);

    if (rule.declarations.empty())
        return;
    contextKey(key, rule.context);
    for (const DeclarationInput& decl : rule.declarations) {
        appendTo(key, isCustomProperty(decl.name) ? decl.name : asciiLower(decl.name, lower));
        key.append(QChar(u':'));
        appendTo(key, decl.value);
        key.append(QChar(u'\x01'));
    }
    addOccurrence(blockRules, rule.context, rule.number);
}

// A property declared twice in one rule: every declaration of it but the one that wins.
void StatisticsBuilder::Data::addOverridden(const RuleInput& rule)
{
    if (rule.declarations.size() < 2)
        return;
    names.clear();
    for (size_t i = 0; i < rule.declarations.size(); ++i)
        names.emplace_back(rule.declarations[i].name, qsizetype(i));
    const auto sameName = [](QStringView x, QStringView y) {
        return isCustomProperty(x) ? x.compare(y) : x.compare(y, Qt::CaseInsensitive);
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const auto& x, const auto& y) { return sameName(x.first, y.first) < 0; });
    std::vector<std::pair<qsizetype, OverriddenDeclaration>> found;
    for (size_t run = 0; run < names.size();) {
        size_t end = run + 1;
        while (end < names.size() && sameName(names[run].first, names[end].first) == 0)
            ++end;
        if (end - run > 1) {
            // The winner: the last !important one, else the last one.
            size_t winner = end - 1;
            for (size_t i = end; i-- > run;) {
                if (rule.declarations[size_t(names[i].second)].important) {
                    winner = i;
                    break;
                }
            }
            for (size_t i = run; i < end; ++i) {
                if (i != winner) {
                    const qsizetype index = names[i].second;
                    found.emplace_back(index, OverriddenDeclaration{rule.number, index + 1, names[i].first.toString()});
                }
            }
        }
        run = end;
    }
    sortByOrder(found);
    for (auto& [index, overridden] : found)
        s.overridden.append(std::move(overridden));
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
            d->addSelectors(rule);
        }
        break;
    case RuleKind::AtRuleBlock:
        ++s.atRuleBlocks;
        break;
    case RuleKind::Keyframe:
        ++s.keyframeFrames;
        break;
    }

    for (const DeclarationInput& decl : rule.declarations) {
        ++s.declarations;
        KeyBuffer buffer;
        const QStringView property = isCustomProperty(decl.name) ? decl.name : asciiLower(decl.name, buffer);
        d->properties.add(property);
        d->key.clear();
        appendTo(d->key, property);
        d->key.append(QChar(u':'));
        appendTo(d->key, decl.value);
        d->uniqueDeclarations.insert(viewOf(d->key));
        if (decl.important) {
            ++s.importants;
            d->importantProperties.add(property);
        }
        if (isCustomProperty(property))
            d->customDeclared.insert(property);
        else if (isPropertyHack(property))
            d->addHack(property, rule.number);
        else if (hasVendorPrefix(property))
            d->prefixedProperties.add(property);
        d->addValue(decl, property, rule.number);
    }
    d->addOverridden(rule);
}

Statistics StatisticsBuilder::finish()
{
    Data& data = *d;
    Statistics s = std::move(data.s);

    s.uniqueSelectors = data.uniqueSelectors.size();
    s.uniqueDeclarations = data.uniqueDeclarations.size();
    s.properties = data.properties.sorted();
    s.customPropertiesDeclared = data.customDeclared.list();
    s.customPropertiesUsed = data.customUsed.list();

    s.atRules.kinds = data.atRuleKinds.sorted();
    s.atRules.mediaQueries = data.mediaQueries.sorted();
    s.atRules.supportsConditions = data.supportsConditions.sorted();

    SpecificityFigures& sp = s.specificity;
    if (s.selectors > 0) {
        quint32 modes[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            sp.mean[i] = double(data.sums[i]) / double(s.selectors);
            qsizetype best = 0;
            for (const auto& [value, count] : data.histograms[i]) {
                if (count > best || (count == best && value < modes[i])) {
                    best = count;
                    modes[i] = value;
                }
            }
        }
        sp.mode = Specificity{modes[0], modes[1], modes[2]};
    }
    for (Data::Ranked& r : data.top)
        sp.top.append(std::move(r.selector));

    for (auto& [color, order] : data.colors.sortedWithOrder())
        s.colors.append(ColorCount{std::move(color.text), color.count, std::move(data.colorProperties[size_t(order)])});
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

    {
        std::vector<std::pair<qsizetype, RuleCount>> hacks;
        for (auto& [name, hack] : data.hacks)
            hacks.emplace_back(hack.order, RuleCount{name, hack.count, std::move(hack.rules)});
        std::stable_sort(hacks.begin(), hacks.end(), [](const auto& x, const auto& y) {
            return x.second.count != y.second.count ? x.second.count > y.second.count : x.first < y.first;
        });
        for (auto& [order, hack] : hacks)
            s.hacks.append(std::move(hack));
    }

    {
        std::vector<std::pair<qsizetype, DuplicateSelector>> rows;
        for (auto& [key, entry] : data.selectorRules) {
            if (entry.rules.size() > 1)
                rows.emplace_back(entry.order, DuplicateSelector{key.sliced(2), contextText(entry.context), std::move(entry.rules)});
        }
        sortByOrder(rows);
        for (auto& [order, row] : rows)
            s.duplicateSelectors.append(std::move(row));
    }
    {
        std::vector<std::pair<qsizetype, DuplicateBlock>> rows;
        for (auto& [key, entry] : data.blockRules) {
            if (entry.rules.size() > 1)
                rows.emplace_back(entry.order, DuplicateBlock{contextText(entry.context), std::move(entry.rules)});
        }
        sortByOrder(rows);
        for (auto& [order, row] : rows)
            s.duplicateBlocks.append(std::move(row));
    }

    d = std::make_unique<Data>();
    return s;
}

}  // namespace analysis

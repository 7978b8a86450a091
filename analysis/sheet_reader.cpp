#include "analysis/sheet_reader.h"

#include "analysis/values.h"
#include "css/css_engine.h"

#include <algorithm>
#include <thread>

namespace analysis {

namespace {

// A builder reads at least this many rules: fewer are not worth a thread.
constexpr qsizetype kRulesPerBuilder = 1024;
constexpr int kMaxBuilders = 16;

constexpr ContextId kUnmapped = 0xFFFFFFFF;

// Whether the block of rule r holds a nested rule or an at-rule: the engine records both in
// source order, so the rule after it and the first at-rule from its block on tell.
bool holdsRulesOrAtRules(const css::Sheet& sheet, qsizetype r)
{
    const css::RuleRecord& rule = sheet.rules[size_t(r)];
    if (r + 1 < sheet.ruleCount()) {
        const css::RuleRecord& next = sheet.rules[size_t(r) + 1];
        if (next.preludeBegin >= rule.blockBegin && next.preludeBegin < rule.end)
            return true;
    }
    const auto at = std::lower_bound(sheet.atRules.begin(), sheet.atRules.end(), rule.blockBegin,
                                     [](const css::AtRuleRecord& a, quint32 begin) { return a.begin < begin; });
    return at != sheet.atRules.end() && at->begin < rule.end;
}

// One builder's reading of a stretch of the table's rules and of the sheets' at-rules.
class TableReader {
public:
    TableReader(const 规则表& table, StatisticsBuilder& builder)
        : m_table(table), m_builder(builder), m_contexts(size_t(table.样式表数()))
    {
    }

    void readRules(qsizetype begin, qsizetype end)
    {
        for (qsizetype i = begin; i < end; ++i)
            readRule(i);
    }

    // At-rules [begin, end) of the sequence of every sheet's at-rules, in sheet order.
    void readAtRules(qsizetype begin, qsizetype end)
    {
        qsizetype first = 0;
        for (qsizetype k = 0; k < m_table.样式表数() && first < end; ++k) {
            const css::Sheet& sheet = m_table.样式表(k);
            const qsizetype n = qsizetype(sheet.atRules.size());
            for (qsizetype j = std::max<qsizetype>(begin - first, 0); j < n && first + j < end; ++j) {
                const css::AtRuleRecord& a = sheet.atRules[size_t(j)];
                m_builder.addAtRule(AtRuleInput{sheet.view(a.keyword), sheet.view(a.prelude)});
            }
            first += n;
        }
    }

private:
    // The builder's context for context c of sheet k, its outer ones given first.
    ContextId contextOf(qsizetype k, quint32 c)
    {
        std::vector<ContextId>& ids = m_contexts[size_t(k)];
        const css::Sheet& sheet = m_table.样式表(k);
        if (ids.empty()) {
            ids.assign(sheet.contexts.size(), kUnmapped);
            ids[0] = 0;
        }
        if (c >= ids.size())
            return 0;
        // The unmapped chain from c outwards, then mapped from the outside in.
        m_chain.clear();
        for (quint32 x = c; ids[x] == kUnmapped; x = sheet.contexts[x].parent)
            m_chain.push_back(x);
        for (auto x = m_chain.rbegin(); x != m_chain.rend(); ++x) {
            const css::ContextRecord& record = sheet.contexts[*x];
            ids[*x] = m_builder.context(ids[record.parent], sheet.view(record.keyword), sheet.view(record.prelude));
        }
        return ids[c];
    }

    void readRule(qsizetype i)
    {
        const qsizetype n = m_table.声明数(i);
        m_declarations.resize(size_t(n));
        for (qsizetype j = 0; j < n; ++j) {
            const QStringView value = m_table.属性值视图(i, j + 1);
            m_declarations[size_t(j)] = DeclarationInput{m_table.属性名视图(i, j + 1), value, isImportant(value)};
        }
        RuleInput input;
        input.number = i;
        input.selector = m_table.选择符视图(i);
        input.declarations = m_declarations;
        const 规则表::位置 at = m_table.所在(i);
        const css::RuleRecord* record = m_table.规则记录(i);
        if (record != nullptr && at.样式表 >= 0) {
            const css::Sheet& sheet = m_table.样式表(at.样式表);
            input.kind = record->kind;
            input.continuation = record->continuation;
            input.context = contextOf(at.样式表, record->context);
            input.empty = n == 0 && !record->continuation && !holdsRulesOrAtRules(sheet, at.规则);
        } else {
            // A rule the table holds itself: what its selector tells.
            input.kind = input.selector.startsWith(u'@') ? RuleKind::AtRuleBlock : RuleKind::Style;
            input.empty = n == 0;
        }
        m_builder.addRule(input);
    }

    const 规则表& m_table;
    StatisticsBuilder& m_builder;
    std::vector<std::vector<ContextId>> m_contexts;  // per sheet, by the sheet's context number
    std::vector<quint32> m_chain;
    std::vector<DeclarationInput> m_declarations;
};

qsizetype atRuleCount(const 规则表& table)
{
    qsizetype n = 0;
    for (qsizetype k = 0; k < table.样式表数(); ++k)
        n += qsizetype(table.样式表(k).atRules.size());
    return n;
}

int builderCount(qsizetype rules, const ReadOptions& options)
{
    if (options.threads > 0)
        return std::min(options.threads, kMaxBuilders);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<qsizetype>(rules / kRulesPerBuilder, 1, std::min(cores, kMaxBuilders)));
}

// Where the stretches of rules of count builders begin (and the last one ends): about as many
// declarations in each, a rule counting as one more.
std::vector<qsizetype> stretches(const 规则表& table, int count)
{
    qsizetype total = 0;
    for (qsizetype i = 1; i < table.size(); ++i)
        total += 1 + table.声明数(i);
    std::vector<qsizetype> bounds{1};
    qsizetype sum = 0;
    for (qsizetype i = 1; i < table.size() && qsizetype(bounds.size()) < count; ++i) {
        sum += 1 + table.声明数(i);
        if (sum * count >= total * qsizetype(bounds.size()))
            bounds.push_back(i + 1);
    }
    while (qsizetype(bounds.size()) <= count)
        bounds.push_back(table.size());
    return bounds;
}

}  // namespace

Statistics analyzeRuleTable(const 规则表& table, const ReadOptions& options)
{
    const qsizetype rules = table.size() - 1;
    const qsizetype atRules = atRuleCount(table);
    const int count = int(std::min<qsizetype>(builderCount(rules, options), std::max<qsizetype>(rules, 1)));

    const std::vector<qsizetype> bounds = stretches(table, count);
    std::vector<StatisticsBuilder> builders(static_cast<size_t>(count));
    const auto read = [&](int b) {
        StatisticsBuilder& builder = builders[size_t(b)];
        if (b > 0)
            builder.keepViewsForAppending();  // the table outlives every builder
        TableReader reader(table, builder);
        reader.readAtRules(atRules * b / count, atRules * (b + 1) / count);
        reader.readRules(bounds[size_t(b)], bounds[size_t(b) + 1]);
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(size_t(count - 1));
        for (int b = 1; b < count; ++b)
            workers.emplace_back(read, b);
        read(0);
    }  // the workers are joined here
    StatisticsBuilder& whole = builders.front();
    for (qsizetype k = 0; k < table.样式表数(); ++k)
        whole.beginSheet();
    whole.append(std::span<StatisticsBuilder>(builders).subspan(1));
    return whole.finish();
}

Statistics analyzeStyleSheets(const QStringList& texts, const ReadOptions& options)
{
    规则表 table;
    for (const QString& text : texts)
        table.加入样式表(std::make_shared<const css::Sheet>(css::parseStyleSheetInPieces(text, css::Pieces{options.threads})));
    return analyzeRuleTable(table, options);
}

}  // namespace analysis

#include "coverage/removal.h"

#include "coverage/selectors.h"
#include "css/css_syntax.h"

#include <algorithm>
#include <map>

namespace coverage {
namespace {

using css::syntax::Token;
using css::syntax::TokenType;

enum class 处理 : quint8 { 保留, 删去, 部分 };

struct 范围 {
    qsizetype 起点 = 0;
    qsizetype 终点 = 0;
};

bool isFontFace(QStringView selector)
{
    return selector.trimmed().compare(u"@font-face", Qt::CaseInsensitive) == 0;
}

// Where the block of a grouping rule that begins at `begin` opens: just after its "{", or -1.
qsizetype blockStart(const css::Sheet& sheet, qsizetype begin, qsizetype end)
{
    css::syntax::Tokenizer tokens(sheet.source, begin, end);
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (t.type == TokenType::LeftBrace)
            return t.end;
        if (t.type == TokenType::Semicolon)
            return -1;
        if (t.opensBlock())
            tokens.skipBlock(t.type);
    }
    return -1;
}

// Whether [b, e) of the text holds nothing but white space outside the sorted spans.
bool onlyWhiteSpaceOutside(QStringView text, qsizetype b, qsizetype e, const std::vector<范围>& spans)
{
    auto it = std::lower_bound(spans.begin(), spans.end(), b, [](const 范围& s, qsizetype v) { return s.终点 <= v; });
    for (qsizetype p = b; p < e;) {
        while (it != spans.end() && it->终点 <= p)
            ++it;
        if (it != spans.end() && it->起点 <= p) {
            p = it->终点;
            continue;
        }
        const qsizetype stop = it != spans.end() ? std::min(e, it->起点) : e;
        for (; p < stop; ++p)
            if (!css::syntax::isWhitespace(text[p]))
                return false;
    }
    return true;
}

bool anyInside(const std::vector<范围>& spans, qsizetype b, qsizetype e)
{
    auto it = std::lower_bound(spans.begin(), spans.end(), b, [](const 范围& s, qsizetype v) { return s.起点 < v; });
    return it != spans.end() && it->终点 <= e;
}

// Only the spans that no other holds, sorted.
std::vector<范围> outermost(std::vector<范围> spans)
{
    std::sort(spans.begin(), spans.end(), [](const 范围& a, const 范围& b) {
        return a.起点 != b.起点 ? a.起点 < b.起点 : a.终点 > b.终点;
    });
    std::vector<范围> out;
    for (const 范围& s : spans)
        if (out.empty() || s.起点 >= out.back().终点)
            out.push_back(s);
    return out;
}

// The rule's text without the selectors at the given places of its list, each with its comma.
// The parts are the written selectors, positions relative to the rule's text.
QString withoutSelectors(QStringView rule, const std::vector<选择符位置>& parts, const std::vector<bool>& drop)
{
    std::vector<范围> cut;
    const std::size_t n = parts.size();
    for (std::size_t k = 0; k < n;) {
        if (!drop[k]) {
            ++k;
            continue;
        }
        std::size_t run = k;
        while (run < n && drop[run])
            ++run;
        if (run < n)  // a kept selector follows: up to where it begins
            cut.push_back({parts[k].起点, parts[run].起点});
        else  // the last ones: from where the kept one before them ends
            cut.push_back({parts[k - 1].终点, parts[n - 1].终点});
        k = run;
    }
    QString out;
    qsizetype pos = 0;
    for (const 范围& c : cut) {
        out += rule.sliced(pos, c.起点 - pos);
        pos = c.终点;
    }
    out += rule.sliced(pos);
    return out;
}

}  // namespace

规则编辑器::多处删除 删除方案(const 规则表& table, const std::vector<规则结果>& results)
{
    规则编辑器::多处删除 plan;
    // The elements of each sheet that stand for a rule as parsed, by the rule's number.
    std::vector<std::map<qsizetype, qsizetype>> elements(std::size_t(table.样式表数()));
    for (qsizetype i = 1; i < table.size(); ++i) {
        const 规则表::位置 at = table.所在(i);
        if (at.样式表 >= 0 && table.编辑内容(i) == nullptr)
            elements[std::size_t(at.样式表)][at.规则] = i;
    }
    const auto verdict = [&](qsizetype i) {
        return i > 0 && std::size_t(i) < results.size() ? results[std::size_t(i)].判定 : 结论::未判定;
    };

    for (qsizetype k = 0; k < table.样式表数(); ++k) {
        const css::Sheet& sheet = table.样式表(k);
        const std::map<qsizetype, qsizetype>& byRule = elements[std::size_t(k)];
        const qsizetype n = sheet.ruleCount();
        const auto elementOf = [&](qsizetype r) {
            const auto it = byRule.find(r);
            return it == byRule.end() ? qsizetype(-1) : it->second;
        };
        std::vector<处理> what(std::size_t(n), 处理::保留);
        std::vector<范围> removed;  // rules, at-rules and grouping rules that go
        std::vector<bool> keyframesGone(sheet.atRules.size(), false);

        // From the last rule back, so that what is nested in a rule is decided before it.
        for (qsizetype r = n - 1; r >= 0; --r) {
            const css::RuleRecord& rec = sheet.rules[std::size_t(r)];
            const qsizetype i = elementOf(r);
            if (i < 0 || rec.continuation)
                continue;  // a continuation goes with its rule
            if (rec.kind == css::RuleKind::Keyframe) {
                const qsizetype a = keyframesOf(sheet, rec.preludeBegin);
                if (a >= 0 && verdict(i) == 结论::未使用)
                    keyframesGone[std::size_t(a)] = true;
                continue;
            }
            if (rec.kind == css::RuleKind::AtRuleBlock) {
                if (isFontFace(sheet.selector(r)) && verdict(i) == 结论::未使用)
                    what[std::size_t(r)] = 处理::删去;
                continue;
            }
            // Everything that begins inside the block: nested rules (they follow in source
            // order) and at-rules.
            bool nestedAllGo = true;
            bool hasNested = false;
            for (qsizetype j = r + 1; j < n && sheet.rules[std::size_t(j)].preludeBegin < rec.end; ++j) {
                const css::RuleRecord& inner = sheet.rules[std::size_t(j)];
                if (inner.preludeBegin < rec.blockBegin)
                    continue;
                hasNested = true;
                nestedAllGo = nestedAllGo && what[std::size_t(j)] == 处理::删去;
            }
            // Continuations of this rule (the same selector) go with it.
            for (qsizetype j = r + 1; j < n && sheet.rules[std::size_t(j)].preludeBegin < rec.end; ++j) {
                const css::RuleRecord& inner = sheet.rules[std::size_t(j)];
                if (inner.continuation && inner.preludeBegin == rec.preludeBegin)
                    hasNested = true;
            }
            const auto atRule = std::lower_bound(sheet.atRules.begin(), sheet.atRules.end(), rec.blockBegin,
                                                 [](const css::AtRuleRecord& a, quint32 p) { return a.begin < p; });
            const bool hasAtRule = atRule != sheet.atRules.end() && atRule->begin < rec.end;
            if (hasAtRule) {
                hasNested = true;
                // Only grouping rules (whose contents are rules judged here) may go with it.
                for (auto a = atRule; a != sheet.atRules.end() && a->begin < rec.end; ++a) {
                    const bool grouping = std::any_of(sheet.contexts.begin(), sheet.contexts.end(),
                                                      [&](const css::ContextRecord& c) { return c.begin == a->begin; });
                    nestedAllGo = nestedAllGo && grouping;
                }
            }
            const 结论 c = verdict(i);
            if (c == 结论::未使用 && nestedAllGo) {
                what[std::size_t(r)] = 处理::删去;
                continue;
            }
            if (c != 结论::使用 || hasNested || results[std::size_t(i)].各选择符.empty())
                continue;
            const auto& selectors = results[std::size_t(i)].各选择符;
            if (std::none_of(selectors.begin(), selectors.end(), [](const 选择符结果& s) { return s.判定 == 结论::未使用; }))
                continue;
            what[std::size_t(r)] = 处理::部分;
        }

        for (qsizetype r = 0; r < n; ++r)
            if (what[std::size_t(r)] == 处理::删去)
                removed.push_back({sheet.rules[std::size_t(r)].preludeBegin, sheet.rules[std::size_t(r)].end});
        for (std::size_t a = 0; a < sheet.atRules.size(); ++a)
            if (keyframesGone[a])
                removed.push_back({sheet.atRules[a].begin, sheet.atRules[a].end});
        removed = outermost(std::move(removed));

        // Grouping rules left with nothing but white space, innermost first (an inner one is
        // recorded after the one around it). Contexts are recorded where they begin, so going
        // from the last one back, the grouping rules found to go so far all begin after this
        // one: those inside it are on top of the stack, in order of where they begin.
        std::vector<范围> groups;  // a stack, the last to begin at the bottom
        std::vector<范围> inside;
        for (std::size_t c = sheet.contexts.size(); c-- > 1;) {
            const css::ContextRecord& ctx = sheet.contexts[c];
            const QStringView keyword = sheet.view(ctx.keyword);
            if (keyword.compare(u"@layer", Qt::CaseInsensitive) == 0 && !sheet.view(ctx.prelude).isEmpty())
                continue;
            const qsizetype open = blockStart(sheet, ctx.begin, ctx.end);
            if (open < 0)
                continue;
            qsizetype close = ctx.end;
            if (close > open && sheet.source[close - 1] == u'}')
                --close;
            // What goes inside its block: rules, and the grouping rules taken off the stack.
            std::vector<范围> inner;
            while (!groups.empty() && groups.back().起点 < qsizetype(ctx.end)) {
                inner.push_back(groups.back());
                groups.pop_back();
            }
            inside.clear();
            for (auto it = std::lower_bound(removed.begin(), removed.end(), open,
                                            [](const 范围& s, qsizetype v) { return s.终点 <= v; });
                 it != removed.end() && it->起点 < close; ++it)
                inside.push_back(*it);
            inside.insert(inside.end(), inner.rbegin(), inner.rend());
            inside = outermost(std::move(inside));
            if (anyInside(inside, open, close) && onlyWhiteSpaceOutside(sheet.source, open, close, inside)) {
                groups.push_back({ctx.begin, ctx.end});
                continue;
            }
            // It stays: those inside it go on their own.
            groups.insert(groups.end(), inner.rbegin(), inner.rend());
        }
        removed.insert(removed.end(), groups.begin(), groups.end());
        removed = outermost(std::move(removed));

        for (const 范围& s : removed)
            plan.删去.push_back({k, s.起点, s.终点});
        // Every element whose rule begins inside a span that goes.
        for (const auto& [r, i] : byRule) {
            const qsizetype p = sheet.rules[std::size_t(r)].preludeBegin;
            const auto it = std::upper_bound(removed.begin(), removed.end(), p,
                                             [](qsizetype v, const 范围& s) { return v < s.起点; });
            if (it != removed.begin() && std::prev(it)->终点 > p)
                plan.删去元素.push_back(i);
        }

        // Selectors taken out of used rules' lists.
        for (qsizetype r = 0; r < n; ++r) {
            if (what[std::size_t(r)] != 处理::部分)
                continue;
            const css::RuleRecord& rec = sheet.rules[std::size_t(r)];
            const qsizetype i = elementOf(r);
            const QStringView ruleText = QStringView(sheet.source).sliced(rec.preludeBegin, rec.end - rec.preludeBegin);
            const QStringView written = ruleText.first(qsizetype(rec.blockBegin - rec.preludeBegin) - 1);
            // Only a list the author wrote as the engine reads it.
            const css::Sheet alone = css::parseStyleSheet(written.toString() + QStringLiteral("{}"));
            if (alone.ruleCount() != 1 || alone.selector(0) != sheet.selector(r))
                continue;
            const std::vector<选择符位置> parts = 拆分选择符列表(written);
            const auto& selectors = results[std::size_t(i)].各选择符;
            if (parts.size() != selectors.size())
                continue;
            std::vector<bool> drop;
            for (const 选择符结果& s : selectors)
                drop.push_back(s.判定 == 结论::未使用);
            const QString text = withoutSelectors(ruleText, parts, drop);
            规则内容 content = table.内容(i);
            const css::Sheet shorter = css::parseStyleSheet(text.first(text.size() - (ruleText.size() - written.size())) + QStringLiteral("{}"));
            if (shorter.ruleCount() != 1)
                continue;
            content.选择符 = shorter.selector(0).toString();
            plan.改写规则.push_back({i, text, std::move(content)});
        }
    }
    return plan;
}

std::vector<QString> 删除后文本(const 规则表& table, const 规则编辑器::多处删除& plan, QString* why)
{
    规则表 copy = table;
    std::vector<QString> texts;
    QList<qsizetype> panes;
    for (qsizetype k = 0; k < copy.样式表数(); ++k) {
        texts.push_back(copy.样式表(k).source);
        panes.append(k);
    }
    规则编辑器::原文接口 text{
        [&texts](qsizetype k) { return texts[std::size_t(k)]; },
        [&texts](qsizetype k, qsizetype b, qsizetype e, const QString& t) {
            texts[std::size_t(k)].replace(b, e - b, t);
            return true;
        }};
    规则编辑器::列表接口 rows{
        [](qsizetype, const std::function<void()>& change) { change(); },
        [](qsizetype, const std::function<void()>& change) { change(); },
        [](qsizetype) {}};
    规则编辑器 editor(copy, std::move(text), std::move(rows));
    editor.重新开始(panes);
    const 规则编辑器::结果 r = editor.删除多处(plan);
    if (!r.成功) {
        if (why != nullptr)
            *why = r.说明;
        return {};
    }
    return texts;
}

}  // namespace coverage

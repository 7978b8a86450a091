/*
 * Flattens a page's style sheets into the rule list the cascade reads. Building goes sheet by
 * sheet in the given order: the sheet's conditions and layer come first, then its at-rule
 * contexts, then the nesting facts, and last the rules, because each rule copies what its context
 * adds up to. Rules refer to shared conditions and layers by index, so entries already handed out
 * must keep their places. After an edit only line numbers are refreshed, by pairing rules with a
 * fresh parse of the text in order. The condition text of an import is split by a separate small
 * parser.
 */
#include "cascade/rule_model.h"

#include "cascade/properties.h"
#include "css/css_syntax.h"

#include <QRegularExpression>

#include <algorithm>

namespace cascade {

namespace {

using css::syntax::Token;
using css::syntax::TokenType;

// What the grouping rules from the top down to one of a sheet's contexts add up to.
struct ContextInfo {
    // Indices into the model's conditions, outermost first; a child context starts with a copy of
    // its parent's list.
    std::vector<int> conditions;
    int layer = 0;
    quint32 needs = 0;
    // The reason of the outermost at-rule that rules the contents out; inner ones do not replace
    // it.
    QString never;
    QString text;
};

// Escapes are resolved before the case is folded, so "@MEDIA" and an escaped spelling both compare
// equal to "@media". The keyword keeps its "@".
QString lowerKeyword(const css::Sheet& sheet, const css::TextRef& keyword)
{
    return css::syntax::resolveEscapes(sheet.view(keyword)).toLower();
}

// A value without its "!important", and whether it had one.
QString withoutImportant(QStringView value, bool* important)
{
    // Anchored at the end, with whitespace allowed on both sides of the "!": "red ! IMPORTANT "
    // gives "red" and true, while a "!important" in the middle of a value is left alone.
    static const QRegularExpression tail(QStringLiteral("\\s*!\\s*important\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = value.toString();
    const QRegularExpressionMatch m = tail.match(text);
    *important = m.hasMatch();
    return m.hasMatch() ? text.first(m.capturedStart()).trimmed() : text.trimmed();
}

// Custom property names are case-sensitive, so "--Main" stays as written while "COLOR" becomes
// "color". Lookups by lower-case name depend on this.
QString propertyName(QStringView written)
{
    const QString name = css::syntax::resolveEscapes(written.trimmed());
    return name.startsWith(u"--") ? name : name.toLower();
}

// Per record of a parsed sheet: whether it stands inside a style rule, and, for the
// declarations that follow a nested rule, whether an engine without nesting drops the first.
struct NestingFacts {
    std::vector<quint8> nested;    // needs nesting
    std::vector<quint8> swallows;  // first declaration swallowed without nesting
};

// Whether a ";" stands in text[begin, end) outside comments.
bool semicolonBetween(QStringView text, qsizetype begin, qsizetype end)
{
    // Works on tokens, so a ";" within a string or a comment does not count as the end of a
    // declaration.
    css::syntax::Tokenizer tokens(text, begin, std::min(end, text.size()));
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next())
        if (t.type == TokenType::Semicolon)
            return true;
    return false;
}

// One pass over the records with a stack of open style rules. It relies on the records standing in
// source order, so that a parent is seen before what it contains.
NestingFacts nestingFacts(const css::Sheet& sheet)
{
    const qsizetype n = sheet.ruleCount();
    NestingFacts facts;
    facts.nested.assign(std::size_t(n), 0);
    facts.swallows.assign(std::size_t(n), 0);
    std::vector<qsizetype> open;  // style rules whose blocks are open, outermost first
    for (qsizetype r = 0; r < n; ++r) {
        const css::RuleRecord& rec = sheet.rules[std::size_t(r)];
        const qsizetype declarations = sheet.declarationCount(r);
        // A continuation holds declarations that come after something nested, so it is placed by
        // its first declaration, or by its block when it has none. Other rules are placed by their
        // prelude.
        const qsizetype pos = rec.continuation
                                  ? (declarations > 0 ? qsizetype(sheet.declaration(r, 0).begin) : qsizetype(rec.blockBegin))
                                  : qsizetype(rec.preludeBegin);
        // Ends are exclusive: a rule ending at 40 is closed for a record at 40. What is left on
        // the stack has not ended yet, and the innermost one is at the back.
        while (!open.empty() && qsizetype(sheet.rules[std::size_t(open.back())].end) <= pos)
            open.pop_back();
        const bool inside = !open.empty() && qsizetype(sheet.rules[std::size_t(open.back())].blockBegin) <= pos;
        if (!rec.continuation) {
            facts.nested[std::size_t(r)] = inside ? 1 : 0;
            // Pushed only after its own flag is set, so a rule is not taken for its own parent.
            // Rules of other kinds do not make their contents nested.
            if (rec.kind == css::RuleKind::Style)
                open.push_back(r);
            continue;
        }
        if (!inside)
            continue;
        const qsizetype parent = open.back();
        const css::RuleRecord& p = sheet.rules[std::size_t(parent)];
        // A continuation of a nested rule needs nesting as its parent does. A context other than
        // the parent's means that an at-rule inside the parent encloses these declarations, which
        // needs nesting too.
        if (facts.nested[std::size_t(parent)] || p.context != rec.context) {
            facts.nested[std::size_t(r)] = 1;
            continue;
        }
        // An engine without nesting reads what stands before these declarations (a nested
        // rule or at-rule) as a broken declaration that runs to the next ";": the first of them
        // goes with it unless a ";" of its own comes first.
        qsizetype last = -1;
        // Looks for the furthest end of anything nested that closes before these declarations.
        // Continuations are skipped, being plain declarations themselves.
        for (qsizetype q = parent + 1; q < r; ++q) {
            const css::RuleRecord& o = sheet.rules[std::size_t(q)];
            if (!o.continuation && qsizetype(o.end) <= pos)
                last = std::max(last, qsizetype(o.end));
        }
        // At-rules are searched apart from the rules, so one that holds no style rule is found as
        // well. The binary search needs atRules sorted by begin.
        auto it = std::lower_bound(sheet.atRules.begin(), sheet.atRules.end(), quint32(p.blockBegin),
                                   [](const css::AtRuleRecord& a, quint32 b) { return a.begin < b; });
        for (; it != sheet.atRules.end() && qsizetype(it->begin) < pos; ++it)
            if (qsizetype(it->end) <= pos)
                last = std::max(last, qsizetype(it->end));
        // In ".a { .b { top: 0 } color: red; left: 0 }" last is just after the inner "}" and no
        // ";" stands before "color", so the result is 1. With "}; color: red" it is 0, as it is
        // when nothing nested was found and last is still -1.
        facts.swallows[std::size_t(r)] = last >= 0 && !semicolonBetween(sheet.source, last, pos) ? 1 : 0;
    }
    return facts;
}

}  // namespace

// Layer and supports() are read only while they lead the text, in either order; the first other
// token ends the loop and the rest is the media query. "layer(base) supports(display: grid)
// screen" gives "base", "display: grid" and "screen"; "print" alone leaves mediaFrom at 0 and is
// all media.
ImportCondition parseImportCondition(QStringView text)
{
    ImportCondition out;
    css::syntax::Tokenizer tokens(text);
    qsizetype mediaFrom = 0;
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (t.type == TokenType::Whitespace)
            continue;
        if (t.type == TokenType::Ident && css::syntax::nameEquals(text, t, QLatin1StringView("layer"))
            && !out.layered) {
            out.layered = true;
            mediaFrom = t.end;
            continue;
        }
        if (t.type == TokenType::Function) {
            const bool layer = css::syntax::nameEquals(text, t, QLatin1StringView("layer"));
            const bool supports = css::syntax::nameEquals(text, t, QLatin1StringView("supports"));
            // A repeated layer is not consumed here: it falls through to the break and stays in
            // the media text.
            if ((layer && !out.layered) || (supports && out.supports.isEmpty())) {
                // skipBlock gives the end of the argument, before the ")", while position()
                // afterwards lies past it; the first bounds the argument, the second starts the
                // media text.
                const qsizetype inner = tokens.skipBlock(TokenType::Function);
                const QString argument = css::syntax::trimmedWhitespace(text.sliced(t.end, inner - t.end)).toString();
                if (layer) {
                    out.layered = true;
                    out.layer = argument;
                } else {
                    out.supports = argument;
                }
                mediaFrom = tokens.position();
                continue;
            }
        }
        break;
    }
    out.media = css::syntax::trimmedWhitespace(text.sliced(std::min(mediaFrom, text.size()))).toString();
    return out;
}

// Stores the offset at which each line begins. "\r\n" is one break, counted at its "\n", so
// "a\r\nb" gives the starts 0 and 3; a lone "\r" and a form feed break lines too, as in CSS.
LineIndex::LineIndex(QStringView text)
{
    starts_.push_back(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) || c == u'\f')
            starts_.push_back(i + 1);
    }
}

int LineIndex::line(qsizetype position) const
{
    // The number of starts at or before the position is the line number: with starts 0 and 3,
    // position 2 gives 1 and position 3 gives 2.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return int(it - starts_.begin());
}

// Equal conditions share one index, so a condition repeated over many rules is stored once. The
// scan is linear; build puts a hash in front of it.
int RuleModel::condition(const Condition& c)
{
    for (std::size_t i = 0; i < conditions_.size(); ++i)
        if (conditions_[i] == c)
            return int(i);
    conditions_.push_back(c);
    return int(conditions_.size()) - 1;
}

// Pairs the i-th rule of the sheet in the model with the i-th style rule of the new text. Only
// line is written; selectors, declarations and order stay as built.
void RuleModel::relineSheet(int sheet, const QString& currentText)
{
    std::vector<ModelRule*> own;
    for (ModelRule& r : rules_)
        if (r.sheet == sheet)
            own.push_back(&r);
    const css::Sheet parsed = css::parseStyleSheetInPieces(currentText);
    std::vector<int> lines;
    const LineIndex index(parsed.source);
    for (qsizetype r = 0; r < parsed.ruleCount(); ++r) {
        const css::RuleRecord& record = parsed.rules[std::size_t(r)];
        // This filter and the position below must stay in step with build, or the lines would land
        // on the wrong rules.
        if (record.kind != css::RuleKind::Style || parsed.selector(r).trimmed().isEmpty())
            continue;
        const qsizetype at = record.continuation && parsed.declarationCount(r) > 0
                                 ? qsizetype(parsed.declaration(r, 0).begin)
                                 : qsizetype(record.preludeBegin);
        lines.push_back(index.line(at));
    }
    // With different counts the pairing by place means nothing, so no line is touched at all.
    if (lines.size() != own.size())
        return;
    for (std::size_t i = 0; i < own.size(); ++i)
        own[i]->line = lines[i];
}

// Gives -1 for a negative or too large element as well as for one that has no rule in the model.
int RuleModel::ruleOfElement(qsizetype element) const
{
    return element >= 0 && std::size_t(element) < byElement_.size() ? byElement_[std::size_t(element)] : -1;
}

RuleModel RuleModel::build(const 规则表& table, std::vector<ModelSheet> sheets)
{
    RuleModel model;
    model.table_ = table;
    model.sheets_ = std::move(sheets);
    model.byElement_.assign(std::size_t(std::max<qsizetype>(table.size(), 0)), -1);

    std::vector<std::vector<qsizetype>> elementsOf(std::size_t(table.样式表数()));
    // Sorts the elements by sheet once, in ascending order, so that each sheet below takes its own
    // without a scan of the whole table. Elements count from 1.
    for (qsizetype i = 1; i < table.size(); ++i) {
        const 规则表::位置 at = table.所在(i);
        if (at.样式表 >= 0 && at.样式表 < table.样式表数())
            elementsOf[std::size_t(at.样式表)].push_back(i);
    }
    // A faster lookup of conditions than the linear one, for sheets with thousands of @media.
    QHash<QString, int> conditionIds;
    const auto conditionId = [&](Condition::Kind kind, const QString& text) {
        // The kind goes into the key so that equal texts of different kinds stay apart: "print" is
        // "0:print" as media and "1:print" as supports.
        const QString key = QString::number(int(kind)) + u':' + text;
        auto it = conditionIds.find(key);
        if (it == conditionIds.end())
            it = conditionIds.insert(key, model.condition(Condition{kind, text}));
        return it.value();
    };

    // Runs on across sheets, so a rule of a later sheet has a higher order than every rule of the
    // sheets before it.
    quint32 order = 0;
    std::vector<analysis::SelectorPart> parts;
    for (std::size_t s = 0; s < model.sheets_.size(); ++s) {
        ModelSheet& sheet = model.sheets_[s];
        // The pointer is made with an empty owner: it is not null, yet keeps nothing alive. It
        // therefore has to point into the model's own table, not into the parameter, which may go
        // away before the model does.
        if (sheet.tableSheet >= 0 && sheet.tableSheet < table.样式表数()) {
            // The model's copy of the table holds the sheet.
            sheet.parsed = std::shared_ptr<const css::Sheet>(std::shared_ptr<const css::Sheet>{},
                                                             &model.table_.样式表(sheet.tableSheet));
        }
        // A sheet without a parse adds no rules but keeps its place in the list, so the sheet
        // indices of the other rules stay right.
        if (!sheet.parsed)
            continue;
        const css::Sheet& parsed = *sheet.parsed;
        const int sheetLayer = model.layers_.layer(0, sheet.layerPath);
        std::vector<int> sheetConditions;
        for (const Condition& c : sheet.conditions)
            sheetConditions.push_back(conditionId(c.kind, c.text));

        // What each context adds up to, and the layers in the order the sheet names them:
        // contexts and @layer statements are taken in the order they stand.
        const std::size_t contextCount = parsed.contexts.size();
        // Entry 0 stands for the top level of the sheet and must exist even when the parse lists
        // no contexts; it carries the layer the sheet was imported into.
        std::vector<ContextInfo> contexts(std::max<std::size_t>(contextCount, 1));
        contexts[0].layer = sheetLayer;
        const auto layerOf = [&](quint32 context) {
            return context < contextCount ? contexts[context].layer : sheetLayer;
        };
        const auto addContext = [&](std::size_t index) {
            const css::ContextRecord& c = parsed.contexts[index];
            // Starts from a copy of the parent's sums, which are ready only if the parent has a
            // lower index; otherwise the context counts as top-level.
            ContextInfo info = c.parent < index ? contexts[c.parent] : contexts[0];
            const QString keyword = lowerKeyword(parsed, c.keyword);
            const QString prelude = parsed.text(c.prelude);
            if (keyword == u"@media") {
                info.conditions.push_back(conditionId(Condition::Kind::Media, prelude));
            } else if (keyword == u"@supports") {
                info.conditions.push_back(conditionId(Condition::Kind::Supports, prelude));
            } else if (keyword == u"@layer") {
                // The name is resolved below the enclosing layer, so "@layer b" inside "@layer a"
                // is a child of a and not a top-level b.
                info.layer = model.layers_.layer(info.layer, prelude);
                info.needs |= kLayers;
            } else if (keyword == u"@container") {
                // Leaves a feature bit and no condition, as Condition knows only media and
                // supports; @scope below does the same.
                info.needs |= kContainer;
            } else if (keyword == u"@scope") {
                info.needs |= kScope;
            } else if (keyword == u"@starting-style") {
                if (info.never.isEmpty())
                    info.never = QStringLiteral("@starting-style 只用于元素刚出现时过渡的起点");
            } else if (info.never.isEmpty()) {
                info.never = QStringLiteral("浏览器不认识 %1，其中的规则不起作用").arg(parsed.text(c.keyword));
            }
            const QString own = (parsed.text(c.keyword) + u' ' + prelude).trimmed();
            info.text = info.text.isEmpty() ? own : info.text + QStringLiteral(" › ") + own;
            contexts[index] = std::move(info);
        };
        std::size_t nextContext = 1;
        for (const css::AtRuleRecord& at : parsed.atRules) {
            if (at.hasBlock || lowerKeyword(parsed, at.keyword) != u"@layer")
                continue;
            // Merges two lists by position: contexts that begin before this statement are added
            // first. That registers layer names in source order and makes sure the context holding
            // the statement already has its layer.
            for (; nextContext < contextCount && parsed.contexts[nextContext].begin < at.begin; ++nextContext)
                addContext(nextContext);
            const int parent = layerOf(at.context);
            // "@layer a, b;" registers a, then b. The returned numbers are not needed; fixing the
            // order of the names is the purpose.
            for (const QString& name : parsed.text(at.prelude).split(u',', Qt::SkipEmptyParts))
                model.layers_.layer(parent, name);
        }
        for (; nextContext < contextCount; ++nextContext)
            addContext(nextContext);

        const NestingFacts nesting = nestingFacts(parsed);
        const LineIndex lines(parsed.source);

        // The caller fills in the selector text, the declarations and, for table rules, the
        // element; the rest is derived here. recordIndex must be the index of record in parsed,
        // since the nesting facts and the line are looked up by it.
        const auto addRule = [&](ModelRule rule, const css::RuleRecord& record, qsizetype recordIndex) {
            const ContextInfo& info = record.context < contextCount ? contexts[record.context] : contexts[0];
            rule.sheet = int(s);
            rule.conditions = sheetConditions;
            rule.conditions.insert(rule.conditions.end(), info.conditions.begin(), info.conditions.end());
            rule.layer = info.layer;
            // A rule may be layered only through its sheet's import, with no @layer around it, so
            // the bit is also set from the layer number.
            rule.needs = info.needs | (rule.layer != 0 ? quint32(kLayers) : 0u);
            if (recordIndex >= 0 && std::size_t(recordIndex) < nesting.nested.size()) {
                if (nesting.nested[std::size_t(recordIndex)])
                    rule.needs |= kNesting;
                rule.firstSwallowedWithoutNesting = nesting.swallows[std::size_t(recordIndex)] != 0;
            }
            rule.never = info.never;
            rule.context = info.text;
            for (const ModelDeclaration& d : rule.declarations)
                rule.passesOn = rule.passesOn || isInherited(d.name) || isInheritedShorthand(d.name) || d.name == u"all"
                                || d.name.startsWith(u'-');
            const qsizetype at = record.continuation && parsed.declarationCount(recordIndex) > 0
                                     ? qsizetype(parsed.declaration(recordIndex, 0).begin)
                                     : qsizetype(record.preludeBegin);
            rule.line = lines.line(at);
            rule.order = order++;
            analysis::readSelectorList(rule.selectorText, parts);
            for (const analysis::SelectorPart& part : parts)
                rule.selectors.push_back(ModelSelector{part.text.toString(), selectorForm(part.text), part.specificity});
            // Taken before the push_back below, so it is the index the rule is about to get; the
            // selector references and byElement_ rely on that.
            const int index = int(model.rules_.size());
            for (std::size_t k = 0; k < rule.selectors.size(); ++k)
                model.selectors_.push_back(SelectorRef{index, int(k)});
            if (rule.element >= 0 && std::size_t(rule.element) < model.byElement_.size())
                model.byElement_[std::size_t(rule.element)] = index;
            model.rules_.push_back(std::move(rule));
        };

        if (sheet.tableSheet >= 0 && sheet.tableSheet < table.样式表数()) {
            for (const qsizetype i : elementsOf[std::size_t(sheet.tableSheet)]) {
                const css::RuleRecord* record = table.规则记录(i);
                const 规则表::编辑后规则* edited = table.编辑内容(i);
                // An edited kind wins over the parsed one. A rule without a record is skipped, as
                // its context and line come from the record.
                const css::RuleKind kind = edited ? edited->kind : record ? record->kind : css::RuleKind::Style;
                if (record == nullptr || kind != css::RuleKind::Style)
                    continue;
                ModelRule rule;
                rule.element = i;
                rule.selectorText = table.选择符(i);
                // The table counts declarations from 1, the parsed sheet in the other branch from
                // 0.
                for (qsizetype j = 1; j <= table.声明数(i); ++j) {
                    ModelDeclaration d;
                    d.name = propertyName(table.属性名视图(i, j));
                    d.value = withoutImportant(table.属性值视图(i, j), &d.important);
                    rule.declarations.push_back(std::move(d));
                }
                addRule(std::move(rule), *record, table.所在(i).规则);
            }
        } else {
            for (qsizetype r = 0; r < parsed.ruleCount(); ++r) {
                const css::RuleRecord& record = parsed.rules[std::size_t(r)];
                if (record.kind != css::RuleKind::Style || parsed.selector(r).trimmed().isEmpty())
                    continue;
                ModelRule rule;
                rule.selectorText = parsed.selector(r).toString();
                for (qsizetype j = 0; j < parsed.declarationCount(r); ++j) {
                    const css::DeclarationRecord& dr = parsed.declaration(r, j);
                    ModelDeclaration d;
                    d.name = propertyName(parsed.name(dr));
                    d.value = withoutImportant(parsed.value(dr), &d.important);
                    rule.declarations.push_back(std::move(d));
                }
                addRule(std::move(rule), record, r);
            }
        }
    }
    return model;
}

}  // namespace cascade

#include "analysis/sheet_reader.h"

#include "analysis/text_keys.h"
#include "analysis/values.h"
#include "platform/css/css_engine.h"
#include "platform/css/css_syntax.h"

#include <vector>

namespace analysis {

namespace {

using namespace css::syntax;

// The engine takes blocks nested deeper than this as they stand; so does the walk.
constexpr int kMaxNesting = 128;

// Whose declarations a block holds.
enum class Owner : quint8 {
    None,           // the top level, or a grouping rule at the top level
    Style,          // a style rule
    AtRuleBlock,    // an at-rule that carries declarations (@font-face, @page ...)
    KeyframesBlock, // @keyframes: its rules are frames
    Keyframe,       // a frame of @keyframes
};

RuleKind kindOf(Owner owner)
{
    switch (owner) {
    case Owner::Style: return RuleKind::Style;
    case Owner::Keyframe: return RuleKind::Keyframe;
    default: return RuleKind::AtRuleBlock;
    }
}

Owner childOf(Owner owner)
{
    switch (owner) {
    case Owner::None:
    case Owner::Style: return Owner::Style;
    case Owner::KeyframesBlock: return Owner::Keyframe;
    default: return Owner::AtRuleBlock;
    }
}

bool isGroupingRule(QStringView name)
{
    for (const char* g : {"media", "supports", "layer", "container", "document", "scope", "starting-style", "when", "else"}) {
        if (name == QLatin1StringView(g))
            return true;
    }
    return false;
}

// What the walk knows of one rule of the engine's list.
struct Slot {
    RuleKind kind = RuleKind::Style;
    ContextId context = 0;
    bool continuation = false;
    bool empty = false;
};

class SheetWalk {
public:
    SheetWalk(QStringView source, StatisticsBuilder& builder, std::vector<Slot>& walked)
        : m_source(source), m_builder(builder), m_walked(walked)
    {
    }

    void stylesheet(qsizetype begin)
    {
        ListParser parser(m_source, Range{begin, m_source.size()}, ListMode::Stylesheet, ListOptions{false, true, false});
        for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
            if (item.kind == ItemKind::QualifiedRule) {
                parser.resume(blockContents(item.qualifiedRule.block.begin, Owner::Style, 0, true));
            } else if (item.kind == ItemKind::AtRule) {
                const qsizetype end = atRule(item.atRule, Owner::None, 0);
                if (item.atRule.hasBlock)
                    parser.resume(end);
            }
        }
    }

private:
    // The folded text of a span: a view of the source when it is its own folded text.
    QStringView folded(const Span& span)
    {
        if (span.isEmpty())
            return QStringView();
        if (span.plain())
            return m_source.sliced(span.begin, span.end - span.begin);
        m_folded.clear();
        Tokenizer tokens(m_source, span.begin, span.end);
        bool pendingSpace = false;
        for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
            if (t.type == TokenType::Whitespace) {
                pendingSpace = !m_folded.isEmpty();
                continue;
            }
            if (pendingSpace)
                m_folded.append(u' ');
            pendingSpace = false;
            m_folded.append(m_source.sliced(t.begin, t.end - t.begin));
        }
        return m_folded;
    }

    qsizetype newSlot(Owner owner, ContextId context, bool continuation)
    {
        m_walked.push_back(Slot{kindOf(owner), context, continuation, false});
        return qsizetype(m_walked.size()) - 1;
    }

    // The block whose contents begin at begin; returns the position after its "}".
    qsizetype blockContents(qsizetype begin, Owner owner, ContextId context, bool emitContainer)
    {
        qsizetype current = -1;
        bool madeSlot = false;
        const bool container = emitContainer && owner != Owner::None;
        if (container) {
            current = newSlot(owner, context, false);
            madeSlot = true;
        }
        const qsizetype containerSlot = current;
        if (m_depth >= kMaxNesting) {
            Tokenizer tokens(m_source, begin, m_source.size());
            tokens.skipBlock(TokenType::LeftBrace);
            return tokens.position();
        }
        ++m_depth;
        bool holdsAnything = false;
        ListParser parser(m_source, Range{begin, m_source.size()}, ListMode::BlockContents, ListOptions{true, true, true});
        for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
            switch (item.kind) {
            case ItemKind::Declaration:
                holdsAnything = true;
                if (owner != Owner::None && current < 0) {
                    current = newSlot(owner, context, madeSlot);
                    madeSlot = true;
                }
                break;
            case ItemKind::QualifiedRule:
                holdsAnything = true;
                parser.resume(blockContents(item.qualifiedRule.block.begin, childOf(owner), context, true));
                current = -1;
                break;
            case ItemKind::AtRule: {
                holdsAnything = true;
                const qsizetype end = atRule(item.atRule, owner, context);
                if (item.atRule.hasBlock) {
                    parser.resume(end);
                    current = -1;
                }
                break;
            }
            default:
                break;
            }
        }
        if (container && !holdsAnything)
            m_walked[size_t(containerSlot)].empty = true;
        --m_depth;
        return parser.position();
    }

    // Counts an at-rule; reads its block, when it has one, and returns the position after it.
    qsizetype atRule(const AtRule& rule, Owner owner, ContextId context)
    {
        const QStringView keyword = m_source.sliced(rule.name.begin, rule.name.end - rule.name.begin);
        const QStringView prelude = folded(rule.preludeText);
        m_builder.addAtRule(AtRuleInput{keyword, prelude, context, rule.hasBlock});
        if (!rule.hasBlock)
            return -1;
        KeyBuffer buffer;
        QStringView name = asciiLower(keyword.sliced(1), buffer);
        if (hasVendorPrefix(name))
            name = name.sliced(name.indexOf(u'-', 1) + 1);
        if (isGroupingRule(name)) {
            const ContextId inner = m_builder.context(context, keyword, prelude);
            return blockContents(rule.block.begin, owner, inner, false);
        }
        if (name == u"keyframes")
            return blockContents(rule.block.begin, Owner::KeyframesBlock, context, false);
        return blockContents(rule.block.begin, Owner::AtRuleBlock, context, true);
    }

    QStringView m_source;
    StatisticsBuilder& m_builder;
    std::vector<Slot>& m_walked;
    QString m_folded;
    int m_depth = 0;
};

bool isBlankSelector(const QString& selector)
{
    for (const QChar c : selector) {
        if (c != u' ')
            return false;
    }
    return true;
}

}  // namespace

void readStyleSheet(StatisticsBuilder& builder, int sheet, QStringView text, qsizetype* nextRule)
{
    const css::Sheet parsed = css::parseStyleSheet(text);
    std::vector<Slot> walked;
    walked.reserve(size_t(parsed.rules.size()));
    SheetWalk walk(text, builder, walked);
    walk.stylesheet(!text.isEmpty() && text[0] == QChar(0xFEFF) ? 1 : 0);
    // Should the two ever disagree, the rules are still counted: at the top level, their kind
    // told by the selector.
    const bool aligned = walked.size() == size_t(parsed.rules.size());

    std::vector<DeclarationInput> declarations;
    for (qsizetype i = 0; i < parsed.rules.size(); ++i) {
        const css::Rule& rule = parsed.rules[i];
        if (isBlankSelector(rule.selector))
            continue;
        declarations.clear();
        for (const css::Declaration& d : rule.declarations)
            declarations.push_back(DeclarationInput{d.name, d.value, isImportant(d.value)});
        RuleInput input;
        input.number = (*nextRule)++;
        input.sheet = sheet;
        input.selector = rule.selector;
        input.declarations = declarations;
        if (aligned) {
            const Slot& slot = walked[size_t(i)];
            input.kind = slot.kind;
            input.context = slot.context;
            input.continuation = slot.continuation;
            input.empty = slot.empty;
        } else {
            input.kind = rule.selector.startsWith(u'@') ? RuleKind::AtRuleBlock : RuleKind::Style;
            input.empty = rule.declarations.isEmpty();
        }
        builder.addRule(input);
    }
}

Statistics analyzeStyleSheets(const QStringList& texts)
{
    StatisticsBuilder builder;
    qsizetype nextRule = 1;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        builder.beginSheet();
        readStyleSheet(builder, int(i), texts[i], &nextRule);
    }
    return builder.finish();
}

}  // namespace analysis

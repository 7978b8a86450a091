#include "platform/css/css_engine.h"

#include "platform/css/css_syntax.h"

#include <QStringList>

namespace css {

namespace {

using namespace syntax;

// Blocks nested deeper than this are not taken apart (the rules around them still are).
constexpr int kMaxNesting = 128;

enum class ContextKind {
    None,   // top level, or a grouping rule at top level: declarations have no owner
    Style,  // inside a style rule: declarations belong to its resolved selector
    AtRule, // inside an at-rule that carries declarations: "@page :first", "@keyframes spin"
};

struct Context {
    ContextKind kind = ContextKind::None;
    QString selector;
};

bool isSpaceChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The name of an at-rule without a vendor prefix, in lower case: "-webkit-keyframes" -> "keyframes".
QString plainAtName(QStringView source, const Token& keyword)
{
    QString name = tokenValue(source, keyword).toLower();
    if (name.startsWith(u'-')) {
        const qsizetype dash = name.indexOf(u'-', 1);
        if (dash > 0)
            name.remove(0, dash + 1);
    }
    return name;
}

bool isGroupingRule(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("media"),   QStringLiteral("supports"), QStringLiteral("layer"),
        QStringLiteral("container"), QStringLiteral("document"), QStringLiteral("scope"),
        QStringLiteral("starting-style"), QStringLiteral("when"), QStringLiteral("else"),
    };
    return names.contains(name);
}

// One piece of a selector list with the places where "&" stands.
struct SelectorPart {
    QString text;
    QList<qsizetype> ampersands;
};

// Splits a (folded) selector list at its top-level commas, noting the "&" of each piece.
QList<SelectorPart> splitSelectorList(const QString& text)
{
    QList<SelectorPart> parts;
    const QStringView source(text);
    Tokenizer tokens(source);
    int depth = 0;
    qsizetype partBegin = 0;
    QList<qsizetype> ampersands;
    const auto finish = [&](qsizetype end) {
        SelectorPart part;
        qsizetype b = partBegin;
        qsizetype e = end;
        while (b < e && isSpaceChar(text[b]))
            ++b;
        while (e > b && isSpaceChar(text[e - 1]))
            --e;
        part.text = text.mid(b, e - b);
        for (const qsizetype a : ampersands)
            part.ampersands.append(a - b);
        parts.append(std::move(part));
        ampersands.clear();
    };
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            break;
        if (t.opensBlock()) {
            ++depth;
        } else if (t.type == TokenType::RightParen || t.type == TokenType::RightBracket
                   || t.type == TokenType::RightBrace) {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && t.type == TokenType::Comma) {
            finish(t.begin);
            partBegin = t.end;
        } else if (t.isDelim(source, u'&')) {
            ampersands.append(t.begin);
        }
    }
    finish(text.size());
    return parts;
}

// The selector of a rule nested in a rule with selector `parent`: "&" stands for the parent,
// a selector without "&" is a descendant of it, and lists on both sides are crossed.
QString resolveNested(const QString& parent, const QString& child)
{
    const QList<SelectorPart> parents = splitSelectorList(parent);
    const QList<SelectorPart> children = splitSelectorList(child);
    QStringList resolved;
    for (const SelectorPart& p : parents) {
        for (const SelectorPart& c : children) {
            if (c.ampersands.isEmpty()) {
                resolved.append(p.text.isEmpty() ? c.text : p.text + u' ' + c.text);
                continue;
            }
            QString s;
            qsizetype from = 0;
            for (const qsizetype a : c.ampersands) {
                s += QStringView(c.text).sliced(from, a - from);
                s += p.text;
                from = a + 1;
            }
            s += QStringView(c.text).sliced(from);
            resolved.append(s);
        }
    }
    return resolved.join(QStringLiteral(", "));
}

class Builder {
public:
    Builder(QStringView source, QList<Rule>& rules) : m_source(source), m_end(source.size()), m_rules(rules) {}

    void stylesheet(qsizetype begin);

private:
    QString text(Range range) const;
    QString text(const Span& span) const;
    qsizetype newRule(const QString& selector);
    qsizetype blockContents(qsizetype begin, const Context& context, bool emitContainer);
    qsizetype atRule(const AtRule& rule, const Context& context);
    css::Declaration declaration(const syntax::Declaration& d) const;
    void flush(qsizetype rule);

    QStringView m_source;
    qsizetype m_end;
    QList<Rule>& m_rules;
    int m_depth = 0;
    // The declarations of the rule being read, moved into it at once when it is complete.
    QList<css::Declaration> m_pending;
};

// The source text of a range with comments removed, each run of white space folded to one
// space, trimmed.
QString Builder::text(Range range) const
{
    Tokenizer tokens(m_source, range.begin, range.end);
    const QChar* chars = m_source.data();
    QString out;
    out.reserve(range.end - range.begin);
    bool pendingSpace = false;
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            break;
        if (t.type == TokenType::Whitespace) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(chars + t.begin, t.end - t.begin);
    }
    out.squeeze();
    return out;
}

// The folded text of a span: copied once from the source when it already is folded.
QString Builder::text(const Span& span) const
{
    if (span.isEmpty())
        return QString();
    if (span.plain())
        return QString(m_source.data() + span.begin, span.end - span.begin);
    return text(Range{span.begin, span.end});
}

qsizetype Builder::newRule(const QString& selector)
{
    Rule rule;
    rule.selector = selector;
    m_rules.append(std::move(rule));
    return m_rules.size() - 1;
}

void Builder::flush(qsizetype rule)
{
    if (rule < 0 || m_pending.isEmpty())
        return;
    QList<css::Declaration>& target = m_rules[rule].declarations;
    target.reserve(target.size() + m_pending.size());
    for (css::Declaration& d : m_pending)
        target.append(std::move(d));
    m_pending.clear();
}

css::Declaration Builder::declaration(const syntax::Declaration& d) const
{
    css::Declaration out;
    out.name = QString(m_source.data() + d.nameRange.begin, d.nameRange.end - d.nameRange.begin);
    out.value = text(d.valueText);
    return out;
}

void Builder::stylesheet(qsizetype begin)
{
    ListParser parser(m_source, Range{begin, m_end}, ListMode::Stylesheet, ListOptions{false, true, false});
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        if (item.kind == ItemKind::QualifiedRule) {
            const Context style{ContextKind::Style, text(item.qualifiedRule.preludeText)};
            parser.resume(blockContents(item.qualifiedRule.block.begin, style, true));
        } else if (item.kind == ItemKind::AtRule && item.atRule.hasBlock) {
            parser.resume(atRule(item.atRule, Context{}));
        }
    }
}

// Reads the block whose contents begin at `begin` (just after its "{") and returns the
// position after its "}". The declarations of the block go to the rule of its context, nested
// rules become rules of their own; declarations that follow a nested rule start a further
// rule with the same selector.
qsizetype Builder::blockContents(qsizetype begin, const Context& context, bool emitContainer)
{
    qsizetype current = -1;
    if (emitContainer && context.kind != ContextKind::None)
        current = newRule(context.selector);
    if (m_depth >= kMaxNesting) {
        Tokenizer tokens(m_source, begin, m_end);
        tokens.skipBlock(TokenType::LeftBrace);
        return tokens.position();
    }
    ++m_depth;
    ListParser parser(m_source, Range{begin, m_end}, ListMode::BlockContents, ListOptions{true, true, true});
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        switch (item.kind) {
        case ItemKind::Declaration:
            if (context.kind == ContextKind::None)
                break;  // a declaration outside any rule has no owner
            if (current < 0)
                current = newRule(context.selector);
            m_pending.append(declaration(item.declaration));
            break;
        case ItemKind::QualifiedRule: {
            flush(current);
            const QString prelude = text(item.qualifiedRule.preludeText);
            Context child;
            switch (context.kind) {
            case ContextKind::None:
                child = Context{ContextKind::Style, prelude};
                break;
            case ContextKind::Style:
                child = Context{ContextKind::Style, resolveNested(context.selector, prelude)};
                break;
            case ContextKind::AtRule:
                // A keyframe, or a block inside another at-rule: "@keyframes spin 50%".
                child = Context{ContextKind::AtRule,
                                prelude.isEmpty() ? context.selector : context.selector + u' ' + prelude};
                break;
            }
            parser.resume(blockContents(item.qualifiedRule.block.begin, child, true));
            current = -1;
            break;
        }
        case ItemKind::AtRule:
            if (item.atRule.hasBlock) {
                flush(current);
                parser.resume(atRule(item.atRule, context));
                current = -1;
            }
            break;
        default:
            break;
        }
    }
    flush(current);
    --m_depth;
    return parser.position();
}

// Reads an at-rule's block (the rule has one) and returns the position after it.
qsizetype Builder::atRule(const AtRule& rule, const Context& context)
{
    const QString name = plainAtName(m_source, rule.name);
    if (isGroupingRule(name))
        return blockContents(rule.block.begin, context, false);
    QString selector(m_source.data() + rule.name.begin, rule.name.end - rule.name.begin);
    const QString prelude = text(rule.preludeText);
    if (!prelude.isEmpty())
        selector += u' ' + prelude;
    if (context.kind == ContextKind::AtRule)
        selector = context.selector + u' ' + selector;  // "@page :first @top-left"
    // The frames of @keyframes are the rules; the block itself holds no declarations.
    const bool frames = name == u"keyframes";
    return blockContents(rule.block.begin, Context{ContextKind::AtRule, selector}, !frames);
}

}  // namespace

Sheet parseStyleSheet(QStringView text)
{
    Sheet sheet;
    qsizetype begin = 0;
    if (!text.isEmpty() && text[0] == QChar(0xFEFF))
        begin = 1;  // a byte-order mark left in the text
    Builder builder(text, sheet.rules);
    builder.stylesheet(begin);
    return sheet;
}

}  // namespace css

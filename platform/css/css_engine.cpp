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
    Builder(QStringView source, QList<Rule>& rules) : m_source(source), m_rules(rules) {}

    void stylesheet(Range range);

private:
    QString text(Range range) const;
    qsizetype newRule(const QString& selector);
    void blockContents(Range block, const Context& context, bool emitContainer);
    void atRule(const AtRule& rule, const Context& context);
    css::Declaration declaration(const syntax::Declaration& d) const;

    QStringView m_source;
    QList<Rule>& m_rules;
    int m_depth = 0;
};

// The source text of a range with comments removed, each run of white space folded to one
// space, trimmed. While the text is one unchanged piece of the source it is copied once.
QString Builder::text(Range range) const
{
    Tokenizer tokens(m_source, range.begin, range.end);
    const char16_t* chars = reinterpret_cast<const char16_t*>(m_source.data());
    qsizetype sliceBegin = -1;
    qsizetype sliceEnd = -1;
    bool pendingSpace = false;
    bool building = false;
    QString out;
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            break;
        if (t.type == TokenType::Whitespace) {
            if (sliceBegin >= 0)
                pendingSpace = true;
            continue;
        }
        if (sliceBegin < 0) {
            sliceBegin = t.begin;
            sliceEnd = t.end;
            continue;
        }
        if (!building) {
            const bool contiguous = pendingSpace
                ? (t.begin == sliceEnd + 1 && chars[sliceEnd] == u' ')
                : t.begin == sliceEnd;
            if (contiguous) {
                sliceEnd = t.end;
                pendingSpace = false;
                continue;
            }
            building = true;
            out.reserve(range.end - sliceBegin);
            out.append(QStringView(chars + sliceBegin, sliceEnd - sliceBegin));
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(QStringView(chars + t.begin, t.end - t.begin));
    }
    if (building) {
        out.squeeze();
        return out;
    }
    if (sliceBegin < 0)
        return QString();
    return QString(reinterpret_cast<const QChar*>(chars + sliceBegin), sliceEnd - sliceBegin);
}

qsizetype Builder::newRule(const QString& selector)
{
    Rule rule;
    rule.selector = selector;
    m_rules.append(std::move(rule));
    return m_rules.size() - 1;
}

css::Declaration Builder::declaration(const syntax::Declaration& d) const
{
    css::Declaration out;
    out.name = m_source.sliced(d.nameRange.begin, d.nameRange.end - d.nameRange.begin).toString();
    out.value = text(d.value);
    return out;
}

void Builder::stylesheet(Range range)
{
    ListParser parser(m_source, range, ListMode::Stylesheet);
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        if (item.kind == ItemKind::QualifiedRule) {
            Context style{ContextKind::Style, text(item.qualifiedRule.prelude)};
            blockContents(item.qualifiedRule.block, style, true);
        } else if (item.kind == ItemKind::AtRule) {
            atRule(item.atRule, Context{});
        }
    }
}

// The declarations of a block go to the rule of its context, nested rules become rules of
// their own. Declarations that follow a nested rule start a further rule with the same selector.
void Builder::blockContents(Range block, const Context& context, bool emitContainer)
{
    qsizetype current = -1;
    if (emitContainer && context.kind != ContextKind::None)
        current = newRule(context.selector);
    if (m_depth >= kMaxNesting)
        return;
    ++m_depth;
    ListParser parser(m_source, block, ListMode::BlockContents, true);
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        switch (item.kind) {
        case ItemKind::Declaration:
            if (context.kind == ContextKind::None)
                break;  // a declaration outside any rule has no owner
            if (current < 0)
                current = newRule(context.selector);
            m_rules[current].declarations.append(declaration(item.declaration));
            break;
        case ItemKind::QualifiedRule: {
            const QString prelude = text(item.qualifiedRule.prelude);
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
            blockContents(item.qualifiedRule.block, child, true);
            current = -1;
            break;
        }
        case ItemKind::AtRule:
            atRule(item.atRule, context);
            if (item.atRule.hasBlock)
                current = -1;
            break;
        default:
            break;
        }
    }
    --m_depth;
}

void Builder::atRule(const AtRule& rule, const Context& context)
{
    if (!rule.hasBlock)
        return;  // @import, @charset, @namespace, "@layer a, b;": no rule
    const QString name = plainAtName(m_source, rule.name);
    if (isGroupingRule(name)) {
        blockContents(rule.block, context, false);
        return;
    }
    QString selector = m_source.sliced(rule.name.begin, rule.name.end - rule.name.begin).toString();
    const QString prelude = text(rule.prelude);
    if (!prelude.isEmpty())
        selector += u' ' + prelude;
    if (context.kind == ContextKind::AtRule)
        selector = context.selector + u' ' + selector;  // "@page :first @top-left"
    // The frames of @keyframes are the rules; the block itself holds no declarations.
    const bool frames = name == u"keyframes";
    blockContents(rule.block, Context{ContextKind::AtRule, selector}, !frames);
}

}  // namespace

Sheet parseStyleSheet(QStringView text)
{
    Sheet sheet;
    qsizetype begin = 0;
    if (!text.isEmpty() && text[0] == QChar(0xFEFF))
        begin = 1;  // a byte-order mark left in the text
    Builder builder(text, sheet.rules);
    builder.stylesheet(Range{begin, text.size()});
    return sheet;
}

}  // namespace css

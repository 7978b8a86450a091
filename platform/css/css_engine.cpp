#include "platform/css/css_engine.h"

#include "platform/css/css_syntax.h"

#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace css {

namespace {

using namespace syntax;

// The most a sheet's source may hold: positions are 32-bit and a text's size 31-bit.
constexpr qsizetype kMaxSource = 0x7FFFFFFF;
// The most its built texts may hold beyond the folded ones (which never exceed the source).
constexpr qint64 kMaxBuiltBudget = 0x7FFFFFFF;

bool isSpaceChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isDigitChar(char16_t c)
{
    return c >= '0' && c <= '9';
}

// A character that continues a name (or starts an escape that does).
bool continuesName(char16_t c)
{
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigitChar(c)
           || c == '-' || c == '_' || c == 0 || c == '\\';
}

bool isNumeric(TokenType t)
{
    return t == TokenType::Number || t == TokenType::Percentage || t == TokenType::Dimension;
}

// Whether the text of b written right after the text of a would read as other tokens
// ("1px" "2px" as one dimension "1px2px", "a" "(" as a function, "/" "*" as a comment).
bool tokensJoin(QStringView source, const Token& a, const Token& b)
{
    const char16_t first = source[b.begin].unicode();
    const bool name = continuesName(first);
    switch (a.type) {
    case TokenType::Ident:
        return name || b.type == TokenType::LeftParen;
    case TokenType::AtKeyword:
    case TokenType::Hash:
    case TokenType::Dimension:
        return name;
    case TokenType::Number:
        return name || first == '%' || (first == '.' && isNumeric(b.type));
    case TokenType::Delim:
        switch (source[a.begin].unicode()) {
        case '#':
        case '@':
            return name;
        case '-':
            return name || (first == '.' && isNumeric(b.type));
        case '.':
            return isNumeric(b.type) && isDigitChar(first);
        case '+':
            return isNumeric(b.type) && (isDigitChar(first) || first == '.');
        case '/':
            return first == '*';
        case '<':
            return first == '!';
        case '*':
        case '|':
        case '^':
        case '$':
        case '~':
            return first == '=';
        case '\\':
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

enum class FoldMode {
    Selector,  // white space is a combinator: a comment is a space only where tokens would join
    Value,     // white space between tokens changes nothing: a comment is a space unless
               // punctuation stands on either side
};

bool punctuationBefore(TokenType t)
{
    return t == TokenType::Comma || t == TokenType::Colon || t == TokenType::Semicolon
           || t == TokenType::LeftParen || t == TokenType::Function || t == TokenType::LeftBracket
           || t == TokenType::LeftBrace;
}

bool punctuationAfter(TokenType t)
{
    return t == TokenType::Comma || t == TokenType::Colon || t == TokenType::Semicolon
           || t == TokenType::RightParen || t == TokenType::RightBracket
           || t == TokenType::RightBrace;
}

bool commentIsSpace(FoldMode mode, QStringView source, const Token& before, const Token& after)
{
    if (tokensJoin(source, before, after))
        return true;
    return mode == FoldMode::Value && !punctuationBefore(before.type) && !punctuationAfter(after.type);
}

// Appends the folded text of source[range) to out: comments removed (or one space, see above),
// every run of white space one space. The range begins and ends with a token.
void appendFolded(QStringView source, Range range, FoldMode mode, QString& out)
{
    Tokenizer tokens(source, range.begin, range.end);
    const QChar* chars = source.data();
    Token previous;
    bool started = false;
    bool space = false;
    bool comment = false;
    qsizetype lastEnd = range.begin;
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            break;
        if (t.begin != lastEnd)
            comment = true;  // the tokenizer skipped a comment before this token
        lastEnd = t.end;
        if (t.type == TokenType::Whitespace) {
            space = true;
            continue;
        }
        if (started && (space || (comment && commentIsSpace(mode, source, previous, t))))
            out.append(u' ');
        out.append(chars + t.begin, t.end - t.begin);
        previous = t;
        started = true;
        space = false;
        comment = false;
    }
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

// One piece of a selector list (positions in the text that was split) with the places where
// "&" stands in it (positions within the piece).
struct SelectorPart {
    qsizetype begin = 0;
    qsizetype size = 0;
    std::vector<qsizetype> ampersands;
};

// Splits a folded selector list at its top-level commas, noting the "&" of each piece.
void splitSelectorList(QStringView text, std::vector<SelectorPart>& parts)
{
    parts.clear();
    Tokenizer tokens(text);
    int depth = 0;
    qsizetype partBegin = 0;
    std::vector<qsizetype> ampersands;
    const auto finish = [&](qsizetype end) {
        qsizetype b = partBegin;
        qsizetype e = end;
        while (b < e && isSpaceChar(text[b]))
            ++b;
        while (e > b && isSpaceChar(text[e - 1]))
            --e;
        SelectorPart part{b, e - b, {}};
        part.ampersands.reserve(ampersands.size());
        for (const qsizetype a : ampersands)
            part.ampersands.push_back(a - b);
        parts.push_back(std::move(part));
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
        } else if (t.isDelim(text, u'&')) {
            ampersands.push_back(t.begin);
        }
    }
    finish(text.size());
}

enum class OwnerKind : quint8 {
    None,    // top level, or a grouping rule at top level: declarations have no owner
    Style,   // a style rule: declarations belong to its resolved selector
    AtRule,  // an at-rule that carries declarations: "@page :first", "@keyframes spin"
};

// What the declarations of a block belong to.
struct Owner {
    OwnerKind kind = OwnerKind::None;
    TextRef selector;
    RuleKind ruleKind = RuleKind::Style;
    bool frames = false;   // the block of @keyframes: its qualified rules are frames
    bool hasRule = false;  // a rule has been made for it: further ones continue it
    bool partsReady = false;
    std::vector<SelectorPart> parts;  // its selector list, split when a nested rule needs it
};

class Builder {
public:
    Builder(Sheet& sheet, const Limits& limits, qsizetype end);

    void stylesheet(qsizetype begin);

private:
    TextRef sourceRef(qsizetype begin, qsizetype end) const
    {
        return TextRef{quint32(begin), quint32(end - begin), 0};
    }
    TextRef fold(const Span& span, FoldMode mode);
    // The folded text of a span as a view that stays valid until the next call.
    QStringView foldedView(const Span& span, FoldMode mode);
    void newRule(Owner& owner, quint32 context, qsizetype preludeBegin, qsizetype blockBegin);
    void addDeclaration(const syntax::Declaration& d);
    qsizetype blockContents(qsizetype begin, Owner& owner, quint32 context, bool emitContainer,
                            qsizetype preludeBegin);
    qsizetype qualifiedRule(const QualifiedRule& rule, Owner& parent, quint32 context);
    qsizetype atRule(const AtRule& rule, Owner& owner, quint32 context, qsizetype after);
    bool resolveNested(Owner& parent, const Span& prelude, TextRef* out);
    bool frameLabel(TextRef parent, const Span& prelude, TextRef* out);
    bool atRuleLabel(const AtRule& rule, TextRef keyword, TextRef prelude, const Owner& owner,
                     TextRef* out);
    // Makes room for size more built characters, or says the budget is spent (false).
    QChar* appendBuilt(qint64 size, TextRef* out);
    qsizetype skipBlock(qsizetype begin) const;
    void warn(const QString& warning);

    Sheet& m_sheet;
    QStringView m_source;
    qsizetype m_end;
    Limits m_limits;
    qint64 m_builtBudget;
    int m_depth = 0;
    QString m_scratch;
    std::vector<SelectorPart> m_childParts;
};

Builder::Builder(Sheet& sheet, const Limits& limits, qsizetype end)
    : m_sheet(sheet), m_source(sheet.source), m_end(end), m_limits(limits)
{
    const qint64 multiple = qint64(std::max<qsizetype>(limits.builtMultiple, 0)) * qint64(end);
    m_builtBudget = std::min<qint64>(std::max<qint64>(limits.builtFloor, multiple), kMaxBuiltBudget);
}

void Builder::warn(const QString& warning)
{
    if (!m_sheet.warnings.contains(warning))
        m_sheet.warnings.append(warning);
}

TextRef Builder::fold(const Span& span, FoldMode mode)
{
    if (span.isEmpty())
        return TextRef{};
    if (span.plain())
        return sourceRef(span.begin, span.end);
    const qsizetype start = m_sheet.built.size();
    appendFolded(m_source, Range{span.begin, span.end}, mode, m_sheet.built);
    return TextRef{quint32(start), quint32(m_sheet.built.size() - start), 1};
}

QStringView Builder::foldedView(const Span& span, FoldMode mode)
{
    if (span.isEmpty())
        return {};
    if (span.plain())
        return m_source.sliced(span.begin, span.end - span.begin);
    m_scratch.resize(0);
    appendFolded(m_source, Range{span.begin, span.end}, mode, m_scratch);
    return m_scratch;
}

QChar* Builder::appendBuilt(qint64 size, TextRef* out)
{
    QString& built = m_sheet.built;
    if (size > m_limits.maxSelector || qint64(built.size()) + size > m_builtBudget) {
        warn(kExpansionTruncated);
        return nullptr;
    }
    const qsizetype start = built.size();
    const qsizetype needed = start + qsizetype(size);
    if (built.capacity() < needed)
        built.reserve(std::max(needed, built.capacity() + built.capacity() / 2 + 256));
    built.resize(needed);
    *out = TextRef{quint32(start), quint32(size), 1};
    return built.data() + start;
}

qsizetype Builder::skipBlock(qsizetype begin) const
{
    Tokenizer tokens(m_source, begin, m_end);
    tokens.skipBlock(TokenType::LeftBrace);
    return tokens.position();
}

void Builder::newRule(Owner& owner, quint32 context, qsizetype preludeBegin, qsizetype blockBegin)
{
    RuleRecord rule;
    rule.selector = owner.selector;
    rule.firstDeclaration = quint32(m_sheet.declarations.size());
    rule.preludeBegin = quint32(preludeBegin);
    rule.blockBegin = quint32(blockBegin);
    rule.end = quint32(m_end);
    rule.context = context;
    rule.kind = owner.ruleKind;
    rule.continuation = owner.hasRule;
    owner.hasRule = true;
    m_sheet.rules.push_back(rule);
}

void Builder::addDeclaration(const syntax::Declaration& d)
{
    DeclarationRecord record;
    record.begin = quint32(d.nameRange.begin);
    record.nameSize = quint32(d.nameRange.end - d.nameRange.begin);
    record.important = d.important ? 1 : 0;
    record.value = fold(d.valueText, FoldMode::Value);
    record.end = quint32(d.end);
    m_sheet.declarations.push_back(record);
}

void Builder::stylesheet(qsizetype begin)
{
    Owner top;
    ListParser parser(m_source, Range{begin, m_end}, ListMode::Stylesheet, ListOptions{false, true, false});
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        if (item.kind == ItemKind::QualifiedRule)
            parser.resume(qualifiedRule(item.qualifiedRule, top, 0));
        else if (item.kind == ItemKind::AtRule)
            parser.resume(atRule(item.atRule, top, 0, parser.position()));
    }
}

// Reads the block whose contents begin at `begin` (just after its "{") and returns the
// position after its "}". The declarations of the block go to the rule of its owner, nested
// rules become rules of their own; declarations that follow a nested rule start a further rule
// with the same selector. The rules made here span the block's owner, preludeBegin to the end.
qsizetype Builder::blockContents(qsizetype begin, Owner& owner, quint32 context, bool emitContainer,
                                 qsizetype preludeBegin)
{
    QVarLengthArray<std::size_t, 4> spanned;  // the rules this block's end completes
    bool current = false;              // the last rule made takes the declarations
    const auto makeRule = [&] {
        newRule(owner, context, preludeBegin, begin);
        spanned.push_back(m_sheet.rules.size() - 1);
        current = true;
    };
    if (emitContainer && owner.kind != OwnerKind::None)
        makeRule();
    qsizetype end = 0;
    if (m_depth >= m_limits.maxDepth) {
        warn(kNestingTooDeep);
        end = skipBlock(begin);
    } else {
        ++m_depth;
        ListParser parser(m_source, Range{begin, m_end}, ListMode::BlockContents, ListOptions{true, true, true});
        for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
            switch (item.kind) {
            case ItemKind::Declaration:
                if (owner.kind == OwnerKind::None)
                    break;  // a declaration outside any rule has no owner
                if (!current)
                    makeRule();
                addDeclaration(item.declaration);
                break;
            case ItemKind::QualifiedRule:
                current = false;
                parser.resume(qualifiedRule(item.qualifiedRule, owner, context));
                break;
            case ItemKind::AtRule:
                if (item.atRule.hasBlock)
                    current = false;
                parser.resume(atRule(item.atRule, owner, context, parser.position()));
                break;
            default:
                break;
            }
        }
        --m_depth;
        end = parser.position();
    }
    for (const std::size_t rule : spanned)
        m_sheet.rules[rule].end = quint32(end);
    return end;
}

qsizetype Builder::qualifiedRule(const QualifiedRule& rule, Owner& parent, quint32 context)
{
    Owner child;
    bool expanded = true;
    switch (parent.kind) {
    case OwnerKind::None:
        child.kind = OwnerKind::Style;
        child.selector = fold(rule.preludeText, FoldMode::Selector);
        break;
    case OwnerKind::Style:
        child.kind = OwnerKind::Style;
        expanded = resolveNested(parent, rule.preludeText, &child.selector);
        break;
    case OwnerKind::AtRule:
        // A keyframe, or a block inside another at-rule: "@keyframes spin 50%".
        child.kind = OwnerKind::AtRule;
        child.ruleKind = parent.frames ? RuleKind::Keyframe : RuleKind::AtRuleBlock;
        expanded = frameLabel(parent.selector, rule.preludeText, &child.selector);
        break;
    }
    if (!expanded)
        return skipBlock(rule.block.begin);
    return blockContents(rule.block.begin, child, context, true, rule.prelude.begin);
}

// Records the at-rule and reads its block (if it has one); returns the position after it.
// after is where the parser stands behind the rule's prelude.
qsizetype Builder::atRule(const AtRule& rule, Owner& owner, quint32 context, qsizetype after)
{
    const TextRef keyword = sourceRef(rule.name.begin, rule.name.end);
    const TextRef prelude = fold(rule.preludeText, FoldMode::Value);
    const std::size_t record = m_sheet.atRules.size();
    m_sheet.atRules.push_back(AtRuleRecord{keyword, prelude, context, quint32(rule.name.begin),
                                           quint32(after), rule.hasBlock});
    if (!rule.hasBlock)
        return after;
    const QString name = plainAtName(m_source, rule.name);
    qsizetype end = 0;
    if (isGroupingRule(name)) {
        const quint32 inner = quint32(m_sheet.contexts.size());
        m_sheet.contexts.push_back(ContextRecord{context, keyword, prelude, quint32(rule.name.begin), 0});
        end = blockContents(rule.block.begin, owner, inner, false, rule.name.begin);
        m_sheet.contexts[inner].end = quint32(end);
    } else {
        Owner child;
        child.kind = OwnerKind::AtRule;
        child.ruleKind = RuleKind::AtRuleBlock;
        // The frames of @keyframes are the rules; the block itself holds no declarations.
        child.frames = name == u"keyframes";
        if (atRuleLabel(rule, keyword, prelude, owner, &child.selector))
            end = blockContents(rule.block.begin, child, context, !child.frames, rule.name.begin);
        else
            end = skipBlock(rule.block.begin);
    }
    m_sheet.atRules[record].end = quint32(end);
    return end;
}

namespace {

QChar* put(QChar* out, QStringView text)
{
    return std::copy(text.begin(), text.end(), out);
}

}  // namespace

// The selector of a rule nested in a style rule: "&" stands for the parent, a selector without
// "&" is a descendant of it, and lists on both sides are crossed.
bool Builder::resolveNested(Owner& parent, const Span& prelude, TextRef* out)
{
    if (!parent.partsReady) {
        splitSelectorList(m_sheet.view(parent.selector), parent.parts);
        parent.partsReady = true;
    }
    const QStringView child = foldedView(prelude, FoldMode::Selector);
    splitSelectorList(child, m_childParts);

    const std::vector<SelectorPart>& parents = parent.parts;
    qint64 parentChars = 0;
    for (const SelectorPart& p : parents)
        parentChars += p.size;
    const qint64 pieces = qint64(parents.size()) * qint64(m_childParts.size());
    qint64 size = 2 * (pieces - 1);  // the ", " between the pieces
    for (const SelectorPart& c : m_childParts) {
        if (size > m_limits.maxSelector)
            break;  // too long already; the exact figure does not matter
        const qint64 amps = qint64(c.ampersands.size());
        if (amps > 0) {
            size += qint64(parents.size()) * (c.size - amps) + amps * parentChars;
            continue;
        }
        for (const SelectorPart& p : parents)
            size += p.size == 0 ? c.size : c.size == 0 ? p.size : p.size + 1 + c.size;
    }
    QChar* to = appendBuilt(size, out);
    if (to == nullptr)
        return false;
    // The parent's view is taken after the built buffer has grown (the child's is in the
    // source or the scratch buffer).
    const QStringView parentText = m_sheet.view(parent.selector);
    bool first = true;
    for (const SelectorPart& p : parents) {
        const QStringView pText = parentText.sliced(p.begin, p.size);
        for (const SelectorPart& c : m_childParts) {
            const QStringView cText = child.sliced(c.begin, c.size);
            if (!first) {
                *to++ = u',';
                *to++ = u' ';
            }
            first = false;
            if (c.ampersands.empty()) {
                if (pText.isEmpty()) {
                    to = put(to, cText);
                } else if (cText.isEmpty()) {
                    to = put(to, pText);
                } else {
                    to = put(to, pText);
                    *to++ = u' ';
                    to = put(to, cText);
                }
                continue;
            }
            qsizetype from = 0;
            for (const qsizetype a : c.ampersands) {
                to = put(to, cText.sliced(from, a - from));
                to = put(to, pText);
                from = a + 1;
            }
            to = put(to, cText.sliced(from));
        }
    }
    return true;
}

// A block inside an at-rule that carries declarations: the at-rule's label and its prelude.
bool Builder::frameLabel(TextRef parent, const Span& prelude, TextRef* out)
{
    const QStringView frame = foldedView(prelude, FoldMode::Selector);
    if (frame.isEmpty()) {
        *out = parent;
        return true;
    }
    QChar* to = appendBuilt(qint64(parent.size) + 1 + frame.size(), out);
    if (to == nullptr)
        return false;
    to = put(to, m_sheet.view(parent));
    *to++ = u' ';
    put(to, frame);
    return true;
}

// "@page :first", or "@page :first @top-left" inside another at-rule.
bool Builder::atRuleLabel(const AtRule& rule, TextRef keyword, TextRef prelude, const Owner& owner,
                          TextRef* out)
{
    const bool nested = owner.kind == OwnerKind::AtRule;
    if (!nested) {
        if (prelude.size == 0) {
            *out = keyword;
            return true;
        }
        // Written as it reads: one space between name and prelude.
        const qsizetype gap = rule.preludeText.begin;
        if (!prelude.built && gap == rule.name.end + 1 && m_source[rule.name.end] == u' ') {
            *out = sourceRef(rule.name.begin, rule.preludeText.end);
            return true;
        }
    }
    qint64 size = keyword.size + (prelude.size > 0 ? 1 + qint64(prelude.size) : 0);
    if (nested)
        size += qint64(owner.selector.size) + 1;
    QChar* to = appendBuilt(size, out);
    if (to == nullptr)
        return false;
    if (nested) {
        to = put(to, m_sheet.view(owner.selector));
        *to++ = u' ';
    }
    to = put(to, m_sheet.view(keyword));
    if (prelude.size > 0) {
        *to++ = u' ';
        put(to, m_sheet.view(prelude));
    }
    return true;
}

}  // namespace

Sheet parseStyleSheet(QString text, const Limits& limits)
{
    Sheet sheet;
    sheet.source = std::move(text);
    qsizetype end = sheet.source.size();
    if (end > kMaxSource) {
        end = kMaxSource;
        sheet.warnings.append(kSheetTooLong);
    }
    qsizetype begin = 0;
    if (end > 0 && sheet.source.at(0) == QChar(0xFEFF))
        begin = 1;  // a byte-order mark left in the text
    sheet.contexts.push_back(ContextRecord{0, {}, {}, 0, quint32(end)});
    Builder builder(sheet, limits, end);
    builder.stylesheet(begin);
    sheet.built.squeeze();
    return sheet;
}

}  // namespace css

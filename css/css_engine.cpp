#include "css/css_engine.h"

#include "css/css_syntax.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace css {

namespace {

using namespace syntax;

// The most a sheet's source may hold: positions are 32-bit and a text's size 31-bit.
constexpr qsizetype kMaxSource = 0x7FFFFFFF;
// The most its built texts may hold beyond the folded ones (which never exceed the source).
constexpr qint64 kMaxBuiltBudget = 0x7FFFFFFF;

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
        while (b < e && isWhitespace(text[b]))
            ++b;
        while (e > b && isWhitespace(text[e - 1]))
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

// A warning of the sheet, said once however often it is met.
void addWarning(Sheet& sheet, const QString& warning)
{
    if (!sheet.warnings.contains(warning))
        sheet.warnings.append(warning);
}

// What the declarations of a block belong to.
struct Owner {
    OwnerKind kind = OwnerKind::None;
    TextRef selector;
    RuleKind ruleKind = RuleKind::Style;
    bool frames = false;   // the block of @keyframes: its qualified rules are frames
    bool hasRule = false;  // a rule has been made for it: further ones continue it
    std::vector<SelectorPart> parts;  // its selector list, split when a nested rule needs it (never empty then)
};

class Builder {
public:
    Builder(Sheet& sheet, const Limits& limits, qsizetype end);

    // Reads the top-level items from begin on, and stops after the first one that ends at or
    // after stop (or at the end). Returns where it stopped.
    qsizetype stylesheet(qsizetype begin, qsizetype stop);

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

    Sheet& m_sheet;
    QStringView m_source;
    qsizetype m_end;
    Limits m_limits;
    qint64 m_builtBudget;
    int m_depth = 0;
    QString m_scratch;
    std::vector<SelectorPart> m_childParts;
};

// How many characters the built texts of a sheet that ends at end may hold.
qint64 builtBudget(const Limits& limits, qsizetype end)
{
    const qint64 multiple = qint64(std::max<qsizetype>(limits.builtMultiple, 0)) * qint64(end);
    return std::min<qint64>(std::max<qint64>(limits.builtFloor, multiple), kMaxBuiltBudget);
}

Builder::Builder(Sheet& sheet, const Limits& limits, qsizetype end)
    : m_sheet(sheet), m_source(sheet.source), m_end(end), m_limits(limits), m_builtBudget(builtBudget(limits, end))
{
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
        addWarning(m_sheet, kExpansionTruncated);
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

qsizetype Builder::stylesheet(qsizetype begin, qsizetype stop)
{
    Owner top;
    ListParser parser(m_source, Range{begin, m_end}, ListMode::Stylesheet, ListOptions{false, true, false});
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        if (item.kind == ItemKind::QualifiedRule)
            parser.resume(qualifiedRule(item.qualifiedRule, top, 0));
        else if (item.kind == ItemKind::AtRule)
            parser.resume(atRule(item.atRule, top, 0, parser.position()));
        if (parser.position() >= stop)
            break;
    }
    return parser.position();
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
        addWarning(m_sheet, kNestingTooDeep);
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
    if (parent.parts.empty())
        splitSelectorList(m_sheet.view(parent.selector), parent.parts);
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

namespace {

// Where the parse of a sheet runs: from after a byte-order mark to the end, or to the most a
// sheet may hold (the sheet then says so). The sheet gets its top-level context.
struct Extent {
    qsizetype begin = 0;
    qsizetype end = 0;
};

Extent startSheet(Sheet& sheet)
{
    Extent extent{0, sheet.source.size()};
    if (extent.end > kMaxSource) {
        extent.end = kMaxSource;
        sheet.warnings.append(kSheetTooLong);
    }
    if (extent.end > 0 && sheet.source.at(0) == QChar(0xFEFF))
        extent.begin = 1;  // a byte-order mark left in the text
    sheet.contexts.push_back(ContextRecord{0, {}, {}, 0, quint32(extent.end)});
    return extent;
}

}  // namespace

Sheet parseStyleSheet(QString text, const Limits& limits)
{
    Sheet sheet;
    sheet.source = std::move(text);
    const Extent extent = startSheet(sheet);
    Builder builder(sheet, limits, extent.end);
    builder.stylesheet(extent.begin, extent.end);
    sheet.built.squeeze();
    return sheet;
}

// --- Parsing in pieces ---------------------------------------------------------------------------

namespace {

// Where a piece may begin, found from `from` on and before `limit`: just after a "}" that ends
// its line, when the next line that is not blank begins at its first column with something
// other than "}" (".a {\n}\n.b {"). Only a guess, which the piece before confirms; -1 when the
// text has no such place there (a sheet on one line).
qsizetype guessCut(QStringView source, qsizetype from, qsizetype limit)
{
    for (qsizetype i = source.indexOf(u'}', from); i >= 0 && i < limit; i = source.indexOf(u'}', i + 1)) {
        qsizetype j = i + 1;
        bool newLine = false;
        while (j < limit && isWhitespace(source[j])) {
            newLine = source[j] == u'\n';
            ++j;
        }
        if (newLine && j < limit && source[j] != u'}')
            return i + 1;
    }
    return -1;
}

// The cut found by reading the text from a place at the top level (begin, or a cut before):
// after the first "}" from target on that closes a block at the top level, with comments,
// strings and escapes taken into account and brackets of every kind counted; -1 when there is
// none before the end. Also a guess: bad input may still mislead it.
qsizetype scanCut(QStringView source, qsizetype from, qsizetype target, qsizetype end)
{
    // The characters the reading stops at; it runs over the others in a tight loop.
    static constexpr auto kStops = [] {
        std::array<bool, 128> stops{};
        for (const char c : {'/', '"', '\'', '\\', '{', '(', '[', ')', ']', '}'})
            stops[std::size_t(c)] = true;
        return stops;
    }();
    const char16_t* chars = reinterpret_cast<const char16_t*>(source.data());
    qsizetype depth = 0;
    for (qsizetype i = from; i < end; ++i) {
        while (i < end && (chars[i] >= 128 || !kStops[chars[i]]))
            ++i;
        if (i >= end)
            break;
        const char16_t c = chars[i];
        switch (c) {
        case u'/':
            if (i + 1 < end && source[i + 1] == u'*') {
                const qsizetype close = source.indexOf(QStringView(u"*/"), i + 2);
                i = close < 0 ? end : close + 1;
            }
            break;
        case u'"':
        case u'\'':
            for (++i; i < end && source[i] != c && source[i] != u'\n'; ++i) {
                if (source[i] == u'\\')
                    ++i;
            }
            break;
        case u'\\':
            ++i;
            break;
        case u'{':
        case u'(':
        case u'[':
            ++depth;
            break;
        case u')':
        case u']':
            depth = std::max<qsizetype>(depth - 1, 0);
            break;
        case u'}':
            depth = std::max<qsizetype>(depth - 1, 0);
            if (depth == 0 && i + 1 >= target)
                return i + 1;
            break;
        default:
            break;
        }
    }
    return -1;
}

// The places the pieces begin at: begin, then one cut near each further share of the text:
// guessed from the lines when the text has lines there, else read for.
std::vector<qsizetype> findCuts(QStringView source, Extent extent, int pieces)
{
    const qsizetype share = (extent.end - extent.begin) / pieces;
    std::vector<qsizetype> cuts{extent.begin};
    for (int k = 1; k < pieces; ++k) {
        const qsizetype target = std::max(extent.begin + share * k, cuts.back() + 1);
        qsizetype cut = guessCut(source, target, std::min(target + share / 8, extent.end));
        if (cut < 0)
            cut = scanCut(source, cuts.back(), target, extent.end);
        if (cut < 0 || cut >= extent.end)
            break;
        cuts.push_back(cut);
    }
    return cuts;
}

struct Piece {
    Sheet sheet;
    qsizetype stopped = 0;  // where its parse stopped: after the item that reached its stop
};

Piece parsePiece(const QString& source, qsizetype begin, qsizetype stop, qsizetype end, const Limits& limits)
{
    Piece piece;
    piece.sheet.source = source;
    piece.sheet.contexts.push_back(ContextRecord{0, {}, {}, 0, quint32(end)});
    Builder builder(piece.sheet, limits, end);
    piece.stopped = builder.stylesheet(begin, stop);
    return piece;
}

// Appends the records of a piece to the sheet, their positions in its own buffers moved on.
// Moves the records of one deque to the end of another, the first first; the blocks of the one
// they leave are given back as they empty, so that the records are never held twice.
template <typename Record, typename Adjust>
void moveRecords(std::deque<Record>& from, std::deque<Record>& to, Adjust adjust)
{
    while (!from.empty()) {
        Record r = from.front();
        adjust(r);
        to.push_back(r);
        from.pop_front();
    }
}

void join(Sheet& sheet, Sheet&& piece)
{
    const quint32 builtBase = quint32(sheet.built.size());
    const quint32 declarationBase = quint32(sheet.declarations.size());
    const quint32 contextBase = quint32(sheet.contexts.size()) - 1;  // piece context 1 comes next
    sheet.built += piece.built;
    piece.built = QString();
    const auto text = [builtBase](TextRef t) {
        if (t.built)
            t.begin += builtBase;
        return t;
    };
    const auto context = [contextBase](quint32 c) { return c == 0 ? 0 : c + contextBase; };
    moveRecords(piece.rules, sheet.rules, [&](RuleRecord& r) {
        r.selector = text(r.selector);
        r.firstDeclaration += declarationBase;
        r.context = context(r.context);
    });
    moveRecords(piece.declarations, sheet.declarations, [&](DeclarationRecord& d) { d.value = text(d.value); });
    if (!piece.contexts.empty())
        piece.contexts.pop_front();  // its top level is the sheet's
    moveRecords(piece.contexts, sheet.contexts, [&](ContextRecord& c) {
        c.parent = context(c.parent);
        c.keyword = text(c.keyword);
        c.prelude = text(c.prelude);
    });
    moveRecords(piece.atRules, sheet.atRules, [&](AtRuleRecord& a) {
        a.keyword = text(a.keyword);
        a.prelude = text(a.prelude);
        a.context = context(a.context);
    });
    for (const QString& warning : std::as_const(piece.warnings))
        addWarning(sheet, warning);
}

}  // namespace

Sheet parseStyleSheetInPieces(QString text, const Pieces& pieces, const Limits& limits)
{
    Sheet sheet;
    sheet.source = std::move(text);
    const Extent extent = startSheet(sheet);
    const int threads = pieces.threads > 0 ? pieces.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    const qsizetype share = std::max<qsizetype>(pieces.minPiece, 1);
    const int count = int(std::clamp<qsizetype>((extent.end - extent.begin) / share, 1, std::clamp(threads, 1, 16)));
    std::vector<qsizetype> cuts = count > 1 ? findCuts(sheet.source, extent, count) : std::vector<qsizetype>{};
    if (cuts.size() < 2)
        return parseStyleSheet(std::move(sheet.source), limits);
    cuts.push_back(extent.end);

    std::vector<Piece> parsed(cuts.size() - 1);
    {
        std::vector<std::jthread> workers;
        for (std::size_t k = 1; k < parsed.size(); ++k) {
            workers.emplace_back([&, k] { parsed[k] = parsePiece(sheet.source, cuts[k], cuts[k + 1], extent.end, limits); });
        }
        parsed[0] = parsePiece(sheet.source, cuts[0], cuts[1], extent.end, limits);
    }  // the workers are joined here

    // A piece counts when the one before stopped exactly where it begins, after a whole item:
    // then it holds what one parse of the whole text would have read from there. Text that a
    // misplaced cut split is read again here, in order.
    qsizetype at = extent.begin;
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        if (at >= cuts[k + 1])
            continue;  // read already, by an item that ran past this piece
        Piece piece = at == cuts[k] ? std::move(parsed[k]) : parsePiece(sheet.source, at, cuts[k + 1], extent.end, limits);
        at = piece.stopped;
        join(sheet, std::move(piece.sheet));
    }
    // Each piece had the budget of the whole sheet: when the texts built over all of them
    // would not have fitted, one parse says where the budget ends.
    if (sheet.warnings.contains(kExpansionTruncated) || qint64(sheet.built.size()) > builtBudget(limits, extent.end))
        return parseStyleSheet(std::move(sheet.source), limits);
    sheet.built.squeeze();
    return sheet;
}

}  // namespace css

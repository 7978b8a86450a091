#pragma once
// The syntax layer of the CSS engine, after CSS Syntax Level 3: a tokenizer that works on
// positions in the source text (it never copies), and the consumers that find where at-rules,
// qualified rules and declarations begin and end.
//
// Nothing here recurses: nested blocks are skipped with an explicit stack of closers, so that
// input such as 100 000 nested "(" costs memory, not stack.
#include <QString>
#include <QStringView>

#include <vector>

namespace css::syntax {

enum class TokenType : quint8 {
    EndOfInput,
    Whitespace,
    Ident,
    Function,   // name( ; the name ends one before end
    AtKeyword,  // @name
    Hash,       // #name
    String,
    BadString,
    Url,        // url(...) without quotes
    BadUrl,
    Delim,
    Number,
    Percentage,
    Dimension,  // number followed by a unit; unitBegin says where the unit starts
    IncludeMatch,    // ~=
    DashMatch,       // |=
    PrefixMatch,     // ^=
    SuffixMatch,     // $=
    SubstringMatch,  // *=
    CDO,             // <!--
    CDC,             // -->
    Colon,
    Semicolon,
    Comma,
    LeftBracket,
    RightBracket,
    LeftParen,
    RightParen,
    LeftBrace,
    RightBrace,
};

struct Token {
    TokenType type = TokenType::EndOfInput;
    // Hash: the name would start an identifier ("id" type). Numbers: written as an integer.
    bool flag = false;
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype unitBegin = 0;  // Dimension only

    bool is(TokenType t) const { return type == t; }
    bool isDelim(QStringView source, char16_t c) const
    {
        return type == TokenType::Delim && source[begin].unicode() == c;
    }
    // Tokens that open a block (function tokens open a () block).
    bool opensBlock() const
    {
        return type == TokenType::Function || type == TokenType::LeftParen
            || type == TokenType::LeftBracket || type == TokenType::LeftBrace;
    }
};

// The token that closes a block opened by `opener` (Function closes with ")").
TokenType closerOf(TokenType opener);

class Tokenizer {
public:
    // Tokenizes source[begin, end). Positions in tokens are positions in source.
    Tokenizer(QStringView source, qsizetype begin, qsizetype end);
    explicit Tokenizer(QStringView source) : Tokenizer(source, 0, source.size()) {}

    Token next()
    {
        const Token t = nextToken();
        // A comment before the token, or white space other than one space, makes the text
        // around it differ from its folded form.
        if (t.begin != m_lastEnd
            || (t.type == TokenType::Whitespace && (t.end - t.begin != 1 || m_chars[t.begin] != u' ')))
            ++m_irregular;
        m_lastEnd = t.end;
        return t;
    }
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype pos)
    {
        m_pos = pos;
        m_lastEnd = pos;
    }
    // Counts the places, since the start, where the source differs from its folded form: a
    // comment, or white space other than a single space. Two equal counts around a stretch of
    // tokens mean that stretch is its own folded text.
    quint64 irregularities() const { return m_irregular; }
    qsizetype end() const { return m_end; }
    QStringView source() const { return m_source; }
    bool atEnd() const { return m_pos >= m_end; }

    // Having read an opening token, reads through the matching closer (or the end of input).
    // Returns the position where the block's contents end (the closer's begin, or the end).
    qsizetype skipBlock(TokenType opener);

private:
    Token nextToken();
    char16_t at(qsizetype i) const { return i < m_end ? m_chars[i] : char16_t(0xFFFF); }
    bool startsIdent(qsizetype i) const;
    bool validEscape(qsizetype i) const;
    bool startsNumber(qsizetype i) const;
    void consumeEscape();
    void consumeName();
    void consumeComments();
    Token consumeNumeric(qsizetype start);
    Token consumeIdentLike(qsizetype start);
    Token consumeString(qsizetype start, char16_t quote);
    Token consumeUrl(qsizetype start);
    void consumeBadUrlRemnants();

    QStringView m_source;
    const char16_t* m_chars;
    qsizetype m_pos;
    qsizetype m_end;
    qsizetype m_lastEnd;
    quint64 m_irregular = 0;
    std::vector<TokenType> m_closers;  // reused by skipBlock
};

// White space as CSS knows it (line breaks, tabs, spaces; form feed).
inline bool isWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
// The text without CSS white space at either end.
inline QStringView trimmedWhitespace(QStringView text)
{
    while (!text.isEmpty() && isWhitespace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isWhitespace(text.back()))
        text.chop(1);
    return text;
}

// --- Values of tokens (escapes resolved), for callers that need more than the source text ---

// The name of an Ident, Function, AtKeyword or Hash, the value of a String or Url, escapes
// resolved and U+0000 replaced by U+FFFD.
QString tokenValue(QStringView source, const Token& token);
// The unit of a Dimension, escapes resolved.
QString dimensionUnit(QStringView source, const Token& token);
// The numeric value of a Number, Percentage or Dimension.
double numericValue(QStringView source, const Token& token);
// Case-insensitive ASCII comparison of an identifier-like name with escapes resolved.
bool nameEquals(QStringView source, const Token& token, QLatin1StringView lowerName);
// A name as written ("c\olor", "\63 olor", "*zoom") with its escapes resolved ("color"); text
// without a backslash comes back as it is.
QString resolveEscapes(QStringView name);

// --- Structural consumers ---

struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool isEmpty() const { return end <= begin; }
};

// The stretch from the first to the last token other than white space of a range, and whether
// that stretch of source is already its folded text (no comment, no white space but single
// spaces), so that it can be copied as it stands.
struct Span {
    qsizetype begin = -1;
    qsizetype end = -1;
    quint64 first = 0;
    quint64 last = 0;

    bool isEmpty() const { return begin < 0; }
    bool plain() const { return first == last; }
    void add(const Tokenizer& tokens, qsizetype tokenBegin, qsizetype tokenEnd)
    {
        if (begin < 0) {
            begin = tokenBegin;
            first = tokens.irregularities();
        }
        end = tokenEnd;
        last = tokens.irregularities();
    }
};

struct AtRule {
    Token name;        // the AtKeyword token
    Range prelude;     // from after the name to the block or ";" (excluded)
    Span preludeText;
    bool hasBlock = false;
    Range block;       // the block's contents, without its braces (see ListOptions::deferBlocks)
};

struct QualifiedRule {
    Range prelude;
    Span preludeText;
    Range block;
};

struct Declaration {
    Token name;        // an Ident token (or a Hash token for the "#zoom" hack)
    Range nameRange;   // the name as written, hack prefix ("*zoom") included
    Range value;       // after ":" (white space included) to ";" or the end, !important included
    Span valueText;
    Range valueWithoutImportant;  // the value up to the "!" of !important
    bool important = false;
    qsizetype end = 0;  // just after the ";" that ends the declaration, else value.end
};

enum class ItemKind { None, AtRule, QualifiedRule, Declaration, Error };

struct Item {
    ItemKind kind = ItemKind::None;
    AtRule atRule;
    QualifiedRule qualifiedRule;
    Declaration declaration;
};

// How the contents of a list are read.
enum class ListMode {
    Stylesheet,       // top level: CDO and CDC are skipped
    RuleList,         // a list of rules (CDO and CDC are not special)
    DeclarationList,  // declarations, at-rules and nested rules; dropped pieces are reported
    BlockContents,    // like DeclarationList, dropped pieces are not reported
    OneDeclaration,   // one declaration that runs to the end of the range, ";" included
};

struct ListOptions {
    // Old hacks are declarations: "*zoom:1", "+zoom:1", "#zoom:1".
    bool allowHacks = false;
    // A block is not read past: next() returns with the parser at the block's first token
    // (block.end unknown), and the caller either reads the block with a parser of its own
    // (stopAtBrace) and then calls resume(), or calls skipBlock().
    bool deferBlocks = false;
    // The list ends at a "}" at its own level (consumed): the end of the enclosing block.
    bool stopAtBrace = false;
};

// Reads the items of one list, one at a time, from a range of the source.
class ListParser {
public:
    ListParser(QStringView source, Range range, ListMode mode, ListOptions options = {});

    // The next item; kind None at the end of the range (or at the closing "}").
    Item next();

    qsizetype position() const { return m_tokens.position(); }
    void resume(qsizetype position) { m_tokens.setPosition(position); }
    void skipBlock() { m_tokens.skipBlock(TokenType::LeftBrace); }

private:
    void consumeAtRule(Item& item, const Token& keyword);
    bool consumeQualifiedRule(Item& item, qsizetype start, bool nested);
    bool consumeDeclaration(Item& item, qsizetype start, const Token& first);
    void readBlock(Range& block, const Token& brace);
    // A token of a rule's prelude: a bracket block is skipped whole and counted in.
    void addToPrelude(Span& prelude, const Token& t);

    QStringView m_source;
    Tokenizer m_tokens;
    ListMode m_mode;
    ListOptions m_options;
};

// Consumes one declaration from a whole range (the name up to the end). False when the range
// does not hold a declaration.
bool parseOneDeclaration(QStringView source, Range range, Declaration* out);

}  // namespace css::syntax

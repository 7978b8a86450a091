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

    Token next();
    // The token after the next one is not needed by the parsers: they mark and restore.
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype pos) { m_pos = pos; }
    qsizetype end() const { return m_end; }
    QStringView source() const { return m_source; }
    bool atEnd() const { return m_pos >= m_end; }

    // Having read an opening token, reads through the matching closer (or the end of input).
    // Returns the position where the block's contents end (the closer's begin, or the end).
    qsizetype skipBlock(TokenType opener);

private:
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
    std::vector<TokenType> m_closers;  // reused by skipBlock
};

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

// --- Structural consumers ---

struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool isEmpty() const { return end <= begin; }
};

struct AtRule {
    Token name;        // the AtKeyword token
    Range prelude;     // from after the name to the block or ";" (excluded)
    bool hasBlock = false;
    Range block;       // the block's contents, without its braces
};

struct QualifiedRule {
    Range prelude;
    Range block;
};

struct Declaration {
    Token name;        // an Ident token; for old hacks ("*zoom") the delimiter before it
    Range nameRange;   // the name as written, hack prefix included
    Range value;       // after ":" (white space included) to ";" or the end, !important included
    Range valueWithoutImportant;  // the value up to the "!" of !important
    bool important = false;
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
    DeclarationList,  // declarations and at-rules
    BlockContents,    // a block that may hold declarations, at-rules and nested rules
    OneDeclaration,   // one declaration that runs to the end of the range, ";" included
};

// Reads the items of one list, one at a time, from a range of the source.
class ListParser {
public:
    ListParser(QStringView source, Range range, ListMode mode, bool allowHacks = false);

    // The next item; kind None at the end of the range.
    Item next();

private:
    bool consumeAtRule(Item& item, qsizetype start, const Token& keyword);
    bool consumeQualifiedRule(Item& item, qsizetype start, bool nested);
    bool consumeDeclaration(Item& item, qsizetype start, const Token& first);

    QStringView m_source;
    Tokenizer m_tokens;
    ListMode m_mode;
    bool m_allowHacks;
};

// Consumes one declaration from a whole range (the name up to the end). False when the range
// does not hold a declaration.
bool parseOneDeclaration(QStringView source, Range range, Declaration* out);

// The last non-white-space token ends at trimmedEnd; false when the range has no such token.
// Helper for finding the end of a value.
qsizetype trimmedEnd(QStringView source, Range range);

}  // namespace css::syntax

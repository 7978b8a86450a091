/*
 * Splits CSS text into tokens and groups those tokens into declarations, at-rules and qualified
 * rules, much as CSS Syntax lays it out. Tokens carry offsets into the source instead of text, so
 * tokenValue(), dimensionUnit(), numericValue() and nameEquals() must be given the same source the
 * token was read from. ListParser pulls from one Tokenizer; where declarations are allowed it
 * tries a declaration first, then rewinds and reads the same text as a rule. Bracketed blocks are
 * passed over by skipBlock() with an explicit stack, not recursion, and a rule's block comes back
 * as a range. Malformed input yields bad tokens or Error items, or is dropped, and reading goes
 * on.
 */
#include "css/css_syntax.h"

#include <array>
#include <cmath>

namespace css::syntax {

namespace {

constexpr char16_t kEof = 0xFFFF;  // what at() gives past the end of the range

enum CharClass : quint8 {
    kNameStart = 1,  // letter, "_" (and everything from U+0080 on)
    kName = 2,       // name start, digit, "-"
    kDigit = 4,
    kHex = 8,
    kSpace = 16,     // space, tab, line feed, carriage return, form feed
    kNewline = 32,   // line feed, carriage return, form feed
    kNonPrintable = 64,
};

// Built at compile time, so a character is classified by one table lookup and a bit test. Only
// ASCII has entries; the helpers below deal with everything from U+0080 on themselves.
constexpr std::array<quint8, 128> makeClasses()
{
    std::array<quint8, 128> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = kNameStart | kName;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = kNameStart | kName;
    t['_'] = kNameStart | kName;
    t['-'] = kName;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = kName | kDigit | kHex;
    // The hex bit is added with |= because the letter loops above have already set the name bits
    // of these entries; a plain assignment would stop "a" to "f" from being name characters.
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] |= kHex;
    t[' '] = kSpace;
    t['\t'] = kSpace;
    t['\n'] = kSpace | kNewline;
    t['\r'] = kSpace | kNewline;
    t['\f'] = kSpace | kNewline;
    // The control characters marked here and below leave out tab, line feed, form feed and
    // carriage return, which count as white space. The distinction matters in an unquoted url(),
    // where a non-printable character makes the token a BadUrl.
    for (int c = 1; c <= 8; ++c)
        t[c] = kNonPrintable;
    // U+0000 reads as U+FFFD, a name code point.
    t[0] = kNameStart | kName;
    t[0x0B] = kNonPrintable;
    for (int c = 0x0E; c <= 0x1F; ++c)
        t[c] = kNonPrintable;
    t[0x7F] = kNonPrintable;
    return t;
}

constexpr std::array<quint8, 128> kClasses = makeClasses();

// The bound check keeps the index inside the table and also makes each class tested through here
// false for kEof.
inline bool has(char16_t c, quint8 cls)
{
    return c < 128 && (kClasses[c] & cls);
}
// kEof lies above U+0080 and would pass as a name character, so it is ruled out first; without
// that, the end of the range would look like the start of an identifier.
inline bool isNameStart(char16_t c)
{
    return c == kEof ? false : (c >= 128 || (kClasses[c] & kNameStart));
}
inline bool isName(char16_t c)
{
    return c == kEof ? false : (c >= 128 || (kClasses[c] & kName));
}
inline bool isDigit(char16_t c) { return has(c, kDigit); }
inline bool isHex(char16_t c) { return has(c, kHex); }
inline bool isSpace(char16_t c) { return has(c, kSpace); }
inline bool isNewline(char16_t c) { return has(c, kNewline); }
inline bool isNonPrintable(char16_t c) { return has(c, kNonPrintable); }

// Expects a character that isHex() accepted. Setting bit 0x20 folds upper case to lower: "F" is
// 0x46, becomes 0x66 ("f"), and 0x66 - 0x61 + 10 gives 15.
inline int hexValue(char16_t c)
{
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The meaning of flag depends on the type: for numeric tokens it says the number is an integer,
// for a Hash that the name after "#" could start an identifier.
Token makeToken(TokenType type, qsizetype begin, qsizetype end, bool flag = false)
{
    Token t;
    t.type = type;
    t.begin = begin;
    t.end = end;
    t.flag = flag;
    return t;
}

}  // namespace

// Parentheses are the default because both "(" and a Function token, which includes its "(", end
// at ")".
TokenType closerOf(TokenType opener)
{
    switch (opener) {
    case TokenType::LeftBracket: return TokenType::RightBracket;
    case TokenType::LeftBrace: return TokenType::RightBrace;
    default: return TokenType::RightParen;
    }
}

// Reads source[begin, end) but keeps offsets relative to the whole source, so tokens from
// different ranges of one text can be compared. An end past the text is clamped; begin is taken as
// given. m_chars points into the caller's text, which has to stay alive while the tokenizer is
// used.
Tokenizer::Tokenizer(QStringView source, qsizetype begin, qsizetype end)
    : m_source(source),
      m_chars(reinterpret_cast<const char16_t*>(source.data())),
      m_pos(begin),
      m_end(std::min(end, source.size())),
      m_lastEnd(begin)
{
}

bool Tokenizer::validEscape(qsizetype i) const
{
    // "\" followed by anything but a line break; "\" at the end of input counts as an escape.
    return i < m_end && m_chars[i] == '\\' && !isNewline(at(i + 1));
}

// Only looks ahead and moves nothing. "-a", "--" and "-" before an escape start an identifier,
// "-5" does not, which is why "-" needs a second character to decide.
bool Tokenizer::startsIdent(qsizetype i) const
{
    const char16_t c = at(i);
    if (c == '-') {
        const char16_t c2 = at(i + 1);
        return isNameStart(c2) || c2 == '-' || validEscape(i + 1);
    }
    if (isNameStart(c))
        return true;
    return validEscape(i);
}

// Looks at most three characters ahead: "+.5", "-3" and ".5" start a number, while "+a", "." and
// "+." do not.
bool Tokenizer::startsNumber(qsizetype i) const
{
    char16_t c = at(i);
    if (c == '+' || c == '-') {
        ++i;
        c = at(i);
    }
    if (isDigit(c))
        return true;
    return c == '.' && isDigit(at(i + 1));
}

// Moves past an escape without working out its value. appendEscape() later decodes the same
// characters, so the two must agree on how many hex digits and which white space belong to the
// escape; otherwise the value would not match the token's bounds.
void Tokenizer::consumeEscape()
{
    // m_pos is just after the backslash.
    if (m_pos >= m_end)
        return;
    if (isHex(m_chars[m_pos])) {
        qsizetype n = 0;
        // Six digits at most, so in "\0000411" the escape is "\000041" (the letter A) and the last
        // "1" is an ordinary character after it.
        while (n < 6 && isHex(at(m_pos))) {
            ++m_pos;
            ++n;
        }
        // One white space character after the digits belongs to the escape, with CR LF counted as
        // one. It lets a hex digit follow: "\31 0" reads as "10", not as the single escape "\310".
        const char16_t c = at(m_pos);
        if (c == '\r' && at(m_pos + 1) == '\n')
            m_pos += 2;
        else if (isSpace(c))
            ++m_pos;
        return;
    }
    // A code point outside the BMP takes two units and only the first is passed here. The second
    // is above U+0080, so the callers go on over it as an ordinary character.
    ++m_pos;
}

// Leaves m_pos at the first character that is not part of the name. It does not check that a name
// starts here, so callers test that first; if none does, nothing is consumed.
void Tokenizer::consumeName()
{
    for (;;) {
        // The common case: a run of plain name characters.
        qsizetype i = m_pos;
        while (i < m_end) {
            const char16_t c = m_chars[i];
            if (c < 128 && !(kClasses[c] & kName))
                break;
            ++i;
        }
        m_pos = i;
        if (m_pos >= m_end)
            return;
        const char16_t c = m_chars[m_pos];
        if (c == '\\' && validEscape(m_pos)) {
            ++m_pos;
            consumeEscape();
        } else {
            return;
        }
    }
}

void Tokenizer::consumeComments()
{
    while (m_pos + 1 < m_end && m_chars[m_pos] == '/' && m_chars[m_pos + 1] == '*') {
        qsizetype i = m_pos + 2;
        for (;;) {
            if (i + 1 >= m_end) {
                m_pos = m_end;
                return;
            }
            if (m_chars[i] == '*' && m_chars[i + 1] == '/') {
                m_pos = i + 2;
                break;
            }
            ++i;
        }
    }
}

// Expects m_pos at the sign, digit or point where startsNumber() or isDigit() found a number. The
// token's flag ends up true only without a fraction and without an exponent, so "1e3" is not an
// integer although its value is whole.
Token Tokenizer::consumeNumeric(qsizetype start)
{
    bool integer = true;
    if (at(m_pos) == '+' || at(m_pos) == '-')
        ++m_pos;
    while (isDigit(at(m_pos)))
        ++m_pos;
    // The point belongs to the number only if a digit follows; in "1." the token is "1" and the
    // point is read next as a Delim.
    if (at(m_pos) == '.' && isDigit(at(m_pos + 1))) {
        integer = false;
        m_pos += 2;
        while (isDigit(at(m_pos)))
            ++m_pos;
    }
    // An "e" is an exponent only with a digit after it or after its sign. Otherwise it is left for
    // the unit: "1e3" is a Number, "1em" a Dimension with the unit "em", and "1e-x" one with the
    // unit "e-x".
    const char16_t e = at(m_pos);
    if (e == 'e' || e == 'E') {
        const char16_t s = at(m_pos + 1);
        if (isDigit(s)) {
            integer = false;
            m_pos += 2;
            while (isDigit(at(m_pos)))
                ++m_pos;
        } else if ((s == '+' || s == '-') && isDigit(at(m_pos + 2))) {
            integer = false;
            m_pos += 3;
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
    }
    if (startsIdent(m_pos)) {
        // The end is not known until the unit has been read, so 0 stands in and is replaced below.
        Token t = makeToken(TokenType::Dimension, start, 0, integer);
        t.unitBegin = m_pos;
        consumeName();
        t.end = m_pos;
        return t;
    }
    if (at(m_pos) == '%') {
        ++m_pos;
        return makeToken(TokenType::Percentage, start, m_pos, integer);
    }
    return makeToken(TokenType::Number, start, m_pos, integer);
}

Token Tokenizer::consumeIdentLike(qsizetype start)
{
    consumeName();
    // The parenthesis has to touch the name: "url (" gives an Ident, white space and a LeftParen.
    if (at(m_pos) != '(')
        return makeToken(TokenType::Ident, start, m_pos);
    // "url(" written plainly or with escapes, in any letter case.
    const bool isUrl = (m_pos - start == 3 && (m_chars[start] | 0x20) == 'u'
                        && (m_chars[start + 1] | 0x20) == 'r' && (m_chars[start + 2] | 0x20) == 'l')
        || (m_pos - start > 3 && nameEquals(m_source, makeToken(TokenType::Ident, start, m_pos),
                                            QLatin1StringView("url")));
    ++m_pos;
    if (!isUrl)
        return makeToken(TokenType::Function, start, m_pos);
    // url( followed by a quote, white space allowed in between, is a function whose white
    // space is read as a token of its own.
    const qsizetype afterParen = m_pos;
    qsizetype i = m_pos;
    while (isSpace(at(i)))
        ++i;
    const char16_t c = at(i);
    if (c == '"' || c == '\'')
        return makeToken(TokenType::Function, start, afterParen);
    // Unquoted contents are read as one Url token here, because characters such as ":" or ";" in
    // them would otherwise become tokens and could end a declaration.
    return consumeUrl(start);
}

// Expects m_pos just after the opening quote. A BadString ends before the line break, so the next
// token is white space and whatever follows on the next line is parsed normally.
Token Tokenizer::consumeString(qsizetype start, char16_t quote)
{
    for (;;) {
        if (m_pos >= m_end)
            return makeToken(TokenType::String, start, m_pos);  // unclosed at the end: a string
        const char16_t c = m_chars[m_pos];
        if (c == quote) {
            ++m_pos;
            return makeToken(TokenType::String, start, m_pos);
        }
        if (isNewline(c))
            return makeToken(TokenType::BadString, start, m_pos);  // the line break stays
        ++m_pos;
        if (c == '\\') {
            // A backslash as the last character of the range escapes nothing; going round again
            // ends the string at the end of input.
            if (m_pos >= m_end)
                continue;
            const char16_t n = m_chars[m_pos];
            // The pair is handled here because consumeEscape() would step over the CR alone, and
            // the LF left behind would then end the string as bad.
            if (n == '\r' && at(m_pos + 1) == '\n')
                m_pos += 2;
            else if (isNewline(n))
                ++m_pos;
            else
                consumeEscape();
        }
    }
}

// Expects m_pos just after "url(". Reaching the end of the range still gives a Url; a quote, "(",
// a non-printable character, an invalid escape, or white space followed by more text gives a
// BadUrl, as in "url(a b)".
Token Tokenizer::consumeUrl(qsizetype start)
{
    while (isSpace(at(m_pos)))
        ++m_pos;
    for (;;) {
        if (m_pos >= m_end)
            return makeToken(TokenType::Url, start, m_pos);
        const char16_t c = m_chars[m_pos];
        if (c == ')') {
            ++m_pos;
            return makeToken(TokenType::Url, start, m_pos);
        }
        if (isSpace(c)) {
            while (isSpace(at(m_pos)))
                ++m_pos;
            if (m_pos >= m_end)
                return makeToken(TokenType::Url, start, m_pos);
            if (m_chars[m_pos] == ')') {
                ++m_pos;
                return makeToken(TokenType::Url, start, m_pos);
            }
            consumeBadUrlRemnants();
            return makeToken(TokenType::BadUrl, start, m_pos);
        }
        if (c == '"' || c == '\'' || c == '(' || isNonPrintable(c)) {
            consumeBadUrlRemnants();
            return makeToken(TokenType::BadUrl, start, m_pos);
        }
        if (c == '\\') {
            if (validEscape(m_pos)) {
                ++m_pos;
                consumeEscape();
                continue;
            }
            consumeBadUrlRemnants();
            return makeToken(TokenType::BadUrl, start, m_pos);
        }
        ++m_pos;
    }
}

// Runs on through the next unescaped ")" so that the rest of a broken address is not parsed as
// CSS. Escapes are stepped over whole, so the parenthesis in "\)" does not end it.
void Tokenizer::consumeBadUrlRemnants()
{
    for (;;) {
        if (m_pos >= m_end)
            return;
        const char16_t c = m_chars[m_pos];
        if (c == ')') {
            ++m_pos;
            return;
        }
        if (validEscape(m_pos)) {
            ++m_pos;
            consumeEscape();
            continue;
        }
        ++m_pos;
    }
}

Token Tokenizer::nextToken()
{
    if (m_pos < m_end && m_chars[m_pos] == '/')
        consumeComments();
    const qsizetype start = m_pos;
    if (m_pos >= m_end)
        return makeToken(TokenType::EndOfInput, m_end, m_end);
    const char16_t c = m_chars[m_pos];
    if (c < 128 && (kClasses[c] & kNameStart)) {
        return consumeIdentLike(start);
    }
    if (c >= 128) {
        return consumeIdentLike(start);
    }
    if (isSpace(c)) {
        ++m_pos;
        while (m_pos < m_end && isSpace(m_chars[m_pos]))
            ++m_pos;
        return makeToken(TokenType::Whitespace, start, m_pos);
    }
    if (isDigit(c))
        return consumeNumeric(start);
    // The character is consumed before the switch, so the branches look at m_pos for what follows
    // it. Those that hand over to a reader wanting the whole token set m_pos back to start.
    ++m_pos;
    switch (c) {
    case '"':
    case '\'':
        return consumeString(start, c);
    case '#':
        if (isName(at(m_pos)) || validEscape(m_pos)) {
            // Checked before the name is consumed, since afterwards m_pos is past it. "#a1" gets
            // the flag; "#1a" is still a Hash but without it.
            const bool id = startsIdent(m_pos);
            consumeName();
            return makeToken(TokenType::Hash, start, m_pos, id);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    case '(': return makeToken(TokenType::LeftParen, start, m_pos);
    case ')': return makeToken(TokenType::RightParen, start, m_pos);
    case '[': return makeToken(TokenType::LeftBracket, start, m_pos);
    case ']': return makeToken(TokenType::RightBracket, start, m_pos);
    case '{': return makeToken(TokenType::LeftBrace, start, m_pos);
    case '}': return makeToken(TokenType::RightBrace, start, m_pos);
    case ':': return makeToken(TokenType::Colon, start, m_pos);
    case ';': return makeToken(TokenType::Semicolon, start, m_pos);
    case ',': return makeToken(TokenType::Comma, start, m_pos);
    case '+':
    case '.':
        if (startsNumber(start)) {
            m_pos = start;
            return consumeNumeric(start);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    case '-':
        if (startsNumber(start)) {
            m_pos = start;
            return consumeNumeric(start);
        }
        // Has to come before the identifier test: "--" alone satisfies startsIdent(), so "-->"
        // would otherwise become an Ident "--" followed by ">".
        if (at(m_pos) == '-' && at(m_pos + 1) == '>') {
            m_pos += 2;
            return makeToken(TokenType::CDC, start, m_pos);
        }
        if (startsIdent(start)) {
            m_pos = start;
            return consumeIdentLike(start);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    case '<':
        if (at(m_pos) == '!' && at(m_pos + 1) == '-' && at(m_pos + 2) == '-') {
            m_pos += 3;
            return makeToken(TokenType::CDO, start, m_pos);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    case '@':
        if (startsIdent(m_pos)) {
            consumeName();
            return makeToken(TokenType::AtKeyword, start, m_pos);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    case '\\':
        if (validEscape(start)) {
            m_pos = start;
            return consumeIdentLike(start);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    case '~':
    case '|':
    case '^':
    case '$':
    case '*':
        if (at(m_pos) == '=') {
            ++m_pos;
            const TokenType type = c == '~' ? TokenType::IncludeMatch
                : c == '|'                  ? TokenType::DashMatch
                : c == '^'                  ? TokenType::PrefixMatch
                : c == '$'                  ? TokenType::SuffixMatch
                                            : TokenType::SubstringMatch;
            return makeToken(type, start, m_pos);
        }
        return makeToken(TokenType::Delim, start, m_pos);
    default:
        return makeToken(TokenType::Delim, start, m_pos);
    }
}

// Call it after the opening token has been read. Returns the offset where the matching closer
// begins, or the end of the range if the block is never closed. A closer that does not match the
// innermost open block is passed over: after "[" in "[a(b]c)]" the first "]" is ignored because
// ")" is awaited, and the last one ends the block.
qsizetype Tokenizer::skipBlock(TokenType opener)
{
    m_closers.clear();
    m_closers.push_back(closerOf(opener));
    for (;;) {
        const Token t = next();
        if (t.type == TokenType::EndOfInput)
            return m_end;
        if (t.type == m_closers.back()) {
            m_closers.pop_back();
            if (m_closers.empty())
                return t.begin;
        } else if (t.opensBlock()) {
            m_closers.push_back(closerOf(t.type));
        }
    }
}

// --- Values ---

namespace {

// Appends the code point of the escape that starts after the backslash at i; returns the
// position after it.
qsizetype appendEscape(const char16_t* s, qsizetype i, qsizetype end, QString& out)
{
    if (i >= end) {
        out += QChar(0xFFFD);
        return i;
    }
    if (isHex(s[i])) {
        char32_t v = 0;
        int n = 0;
        while (n < 6 && i < end && isHex(s[i])) {
            v = v * 16 + hexValue(s[i]);
            ++i;
            ++n;
        }
        if (i < end) {
            if (s[i] == '\r' && i + 1 < end && s[i + 1] == '\n')
                i += 2;
            else if (isSpace(s[i]))
                ++i;
        }
        // Zero, surrogates and values past U+10FFFF are not characters that can be written, so
        // they become U+FFFD. Six hex digits reach at most 0xFFFFFF, so v cannot overflow.
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            v = 0xFFFD;
        const char32_t cp[1] = {v};
        // A value above U+FFFF is appended as two UTF-16 units, which a single QChar could not
        // hold.
        out += QString::fromUcs4(cp, 1);
        return i;
    }
    // A surrogate pair is one escaped code point.
    if (QChar::isHighSurrogate(s[i]) && i + 1 < end && QChar::isLowSurrogate(s[i + 1])) {
        out += QChar(s[i]);
        out += QChar(s[i + 1]);
        return i + 2;
    }
    out += s[i] == 0 ? QChar(0xFFFD) : QChar(s[i]);
    return i + 1;
}

// The text of source[begin, end) with escapes resolved. In strings, an escaped line break
// is removed.
QString unescape(QStringView source, qsizetype begin, qsizetype end, bool inString)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(source.data());
    QString out;
    out.reserve(end - begin);
    qsizetype i = begin;
    while (i < end) {
        const char16_t c = s[i];
        if (c == '\\') {
            ++i;
            if (inString && i < end && isNewline(s[i])) {
                if (s[i] == '\r' && i + 1 < end && s[i + 1] == '\n')
                    i += 2;
                else
                    ++i;
                continue;
            }
            if (inString && i >= end)
                continue;  // a backslash at the end of a string is dropped
            // Outside a string, a backslash at the very end becomes U+FFFD in appendEscape(), so
            // an identifier written "a\" at the end of input has two characters.
            i = appendEscape(s, i, end, out);
            continue;
        }
        out += c == 0 ? QChar(0xFFFD) : QChar(c);
        ++i;
    }
    return out;
}

}  // namespace

// Strips what is only notation: the "(" of a Function, the "@" or "#", the quotes of a String, the
// wrapping of a Url. Types without a value of their own return their source text, escapes
// untouched.
QString tokenValue(QStringView source, const Token& token)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(source.data());
    switch (token.type) {
    case TokenType::Ident:
        return unescape(source, token.begin, token.end, false);
    case TokenType::Function:
        return unescape(source, token.begin, token.end - 1, false);
    case TokenType::AtKeyword:
    case TokenType::Hash:
        return unescape(source, token.begin + 1, token.end, false);
    case TokenType::String: {
        const char16_t quote = s[token.begin];
        qsizetype end = token.end;
        // Closed unless it ran to the end of input; a closing quote cannot be escaped here
        // because an escaped quote never ends the token.
        if (end - token.begin >= 2 && s[end - 1] == quote) {
            // Count the backslashes before the last quote: an odd number escapes it.
            qsizetype k = end - 2;
            qsizetype backslashes = 0;
            while (k > token.begin && s[k] == '\\') {
                ++backslashes;
                --k;
            }
            // With two backslashes before it, as in "a\\", the quote closes the string and is left
            // out. With one, as in an unclosed "a\", it is escaped and belongs to the value.
            if (backslashes % 2 == 0)
                --end;
        }
        return unescape(source, token.begin + 1, end, true);
    }
    case TokenType::Url: {
        // url( white space? value white space? ) -- read again the way the tokenizer read it.
        qsizetype i = token.begin;
        // This stops at the right place because the name resolved to "url": a "(" inside the name
        // could only be an escaped one, and then the name would not have matched.
        while (s[i] != '(')
            ++i;
        ++i;
        const qsizetype end = token.end;
        while (i < end && isSpace(s[i]))
            ++i;
        QString out;
        out.reserve(end - i);
        while (i < end) {
            const char16_t c = s[i];
            if (c == ')' || isSpace(c))
                break;
            if (c == '\\') {
                i = appendEscape(s, i + 1, end, out);
                continue;
            }
            out += c == 0 ? QChar(0xFFFD) : QChar(c);
            ++i;
        }
        return out;
    }
    default:
        return source.sliced(token.begin, token.end - token.begin).toString();
    }
}

QString dimensionUnit(QStringView source, const Token& token)
{
    return unescape(source, token.unitBegin, token.end, false);
}

// Meant for Number, Percentage and Dimension tokens, whose numeric part is plain ASCII. The unit
// is cut off before strtod() sees it: "0x10" is 0 with the unit "x10", but strtod() would read the
// whole as hexadecimal 16.
double numericValue(QStringView source, const Token& token)
{
    qsizetype end = token.end;
    if (token.type == TokenType::Dimension)
        end = token.unitBegin;
    else if (token.type == TokenType::Percentage)
        end = token.end - 1;
    QByteArray ascii;
    ascii.reserve(end - token.begin);
    for (qsizetype i = token.begin; i < end; ++i)
        ascii += char(source[i].unicode());
    return std::strtod(ascii.constData(), nullptr);
}

QString resolveEscapes(QStringView name)
{
    if (!name.contains(u'\\'))
        return name.toString();
    return unescape(name, 0, name.size(), false);
}

// lowerName has to be in lower case, since only the source side is folded. Folding is limited to A
// to Z, so no other letter matches by case, such as the Kelvin sign for "k". Escapes are resolved
// only if a backslash is present, which spares the usual name a copy.
bool nameEquals(QStringView source, const Token& token, QLatin1StringView lowerName)
{
    qsizetype b = token.begin;
    qsizetype e = token.end;
    if (token.type == TokenType::AtKeyword || token.type == TokenType::Hash)
        ++b;
    if (token.type == TokenType::Function)
        --e;
    const QStringView raw = source.sliced(b, e - b);
    bool plain = true;
    for (const QChar ch : raw) {
        if (ch == u'\\') {
            plain = false;
            break;
        }
    }
    const auto equalsAscii = [&](QStringView text) {
        if (text.size() != lowerName.size())
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char16_t c = text[i].unicode();
            if (c >= 'A' && c <= 'Z')
                c |= 0x20;
            if (c != char16_t(uchar(lowerName[i].toLatin1())))
                return false;
        }
        return true;
    };
    if (plain)
        return equalsAscii(raw);
    return equalsAscii(unescape(source, b, e, false));
}

// --- Structural consumers ---

ListParser::ListParser(QStringView source, Range range, ListMode mode, ListOptions options)
    : m_source(source), m_tokens(source, range.begin, range.end), m_mode(mode), m_options(options)
{
}

// Adds the token and, if it opens a block, everything up to its end. The inner tokens never reach
// the callers' loops, so in ":is(a;b) {" the ";" does not count as the end of the prelude.
void ListParser::addToPrelude(Span& prelude, const Token& t)
{
    if (t.type != TokenType::Whitespace)
        prelude.add(m_tokens, t.begin, t.end);
    if (t.opensBlock()) {
        m_tokens.skipBlock(t.type);
        prelude.add(m_tokens, t.begin, m_tokens.position());
    }
}

// With deferBlocks the end is set to -1 for "not known yet" and the contents are not skipped, so
// the tokenizer stays just after the "{".
void ListParser::readBlock(Range& block, const Token& brace)
{
    block.begin = brace.end;
    block.end = m_options.deferBlocks ? -1 : m_tokens.skipBlock(TokenType::LeftBrace);
}

// Ends at ";", at a block, at the end of input, or before the "}" of an enclosing block. hasBlock
// tells "@x;" from "@x {}"; both are valid items here, whatever the name.
void ListParser::consumeAtRule(Item& item, const Token& keyword)
{
    item.kind = ItemKind::AtRule;
    AtRule& rule = item.atRule;
    rule = AtRule{};
    rule.name = keyword;
    rule.prelude.begin = keyword.end;
    for (;;) {
        const Token t = m_tokens.next();
        switch (t.type) {
        case TokenType::Semicolon:
        case TokenType::EndOfInput:
            rule.prelude.end = t.begin;
            return;
        case TokenType::RightBrace:
            if (m_options.stopAtBrace) {
                // The enclosing block ends: so does the at-rule, without a block.
                rule.prelude.end = t.begin;
                // The brace is put back so that the following next() meets it and reports the end
                // of the list.
                m_tokens.setPosition(t.begin);
                return;
            }
            break;
        case TokenType::LeftBrace:
            rule.prelude.end = t.begin;
            rule.hasBlock = true;
            readBlock(rule.block, t);
            return;
        default:
            break;
        }
        addToPrelude(rule.preludeText, t);
    }
}

// Starts again from start, because a failed consumeDeclaration() may already have read well past
// it. A prelude that meets no "{" gives an Error item. With nested false a ";" is just part of the
// prelude, so "a; b {}" is one rule.
bool ListParser::consumeQualifiedRule(Item& item, qsizetype start, bool nested)
{
    m_tokens.setPosition(start);
    QualifiedRule& rule = item.qualifiedRule;
    rule = QualifiedRule{};
    for (;;) {
        const Token t = m_tokens.next();
        switch (t.type) {
        case TokenType::EndOfInput:
            item.kind = ItemKind::Error;
            return false;
        case TokenType::Semicolon:
            if (nested) {
                // Inside a block a rule's prelude never runs past ";": the piece is dropped.
                item.kind = ItemKind::Error;
                return false;
            }
            break;
        case TokenType::RightBrace:
            if (m_options.stopAtBrace) {
                item.kind = ItemKind::Error;
                m_tokens.setPosition(t.begin);
                return false;
            }
            break;
        case TokenType::LeftBrace:
            item.kind = ItemKind::QualifiedRule;
            rule.prelude = Range{start, t.begin};
            readBlock(rule.block, t);
            return true;
        default:
            break;
        }
        addToPrelude(rule.preludeText, t);
    }
}

// On false the tokenizer stays wherever reading stopped and item.declaration may be half filled;
// the caller rewinds and goes by item.kind, which is set only on success.
bool ListParser::consumeDeclaration(Item& item, qsizetype start, const Token& first)
{
    Declaration& d = item.declaration;
    d = Declaration{};
    Token name = first;
    if (first.type != TokenType::Ident) {
        // An old hack: "*zoom", "+zoom", "$zoom" ... or "#zoom".
        if (first.type == TokenType::Delim) {
            name = m_tokens.next();
            // The sign must touch the name: "*zoom" passes, "* zoom" does not. nameRange covers
            // the sign as well, while name is the identifier alone.
            if (name.type != TokenType::Ident || name.begin != first.end)
                return false;
        } else if (!(first.type == TokenType::Hash && first.flag)) {
            return false;
        }
    }
    d.name = name;
    d.nameRange = Range{start, name.end};
    Token t = m_tokens.next();
    while (t.type == TokenType::Whitespace)
        t = m_tokens.next();
    if (t.type != TokenType::Colon)
        return false;
    d.value.begin = t.end;
    const bool nested = m_mode == ListMode::BlockContents || m_mode == ListMode::DeclarationList;
    const bool wholeRange = m_mode == ListMode::OneDeclaration;
    // Custom properties may mix braces with other tokens in their value, so the checks below
    // exempt them. The length test keeps a bare "--" from counting as one.
    const bool custom = name.end - name.begin > 2 && m_source[name.begin] == u'-'
        && m_source[name.begin + 1] == u'-';
    bool sawBraceBlock = false;
    bool sawOther = false;
    // The last two tokens other than white space, for "!important".
    Token last;
    Token beforeLast;
    for (;;) {
        t = m_tokens.next();
        if (t.type == TokenType::EndOfInput || (t.type == TokenType::Semicolon && !wholeRange)) {
            d.value.end = t.begin;
            d.end = t.end;
            break;
        }
        if (t.type == TokenType::RightBrace && m_options.stopAtBrace) {
            d.value.end = t.begin;
            // Unlike the ";", which d.end includes, the closing brace belongs to the enclosing
            // block, so it stays outside the declaration and is put back.
            d.end = t.begin;
            m_tokens.setPosition(t.begin);
            break;
        }
        if (t.type == TokenType::Whitespace)
            continue;
        // In nested lists a brace block is accepted as a value only when it stands alone: "a: {x}"
        // stays a declaration, while "a: b {x}" and "a: {x} b" fail and are read again as a rule.
        if (t.type == TokenType::LeftBrace) {
            if (nested && !custom && (sawOther || sawBraceBlock))
                return false;  // "a:hover { ... }" is a nested rule, not a declaration
            sawBraceBlock = true;
        } else {
            if (nested && !custom && sawBraceBlock)
                return false;
            sawOther = true;
        }
        beforeLast = last;
        last = t;
        d.valueText.add(m_tokens, t.begin, t.end);
        if (t.opensBlock()) {
            m_tokens.skipBlock(t.type);
            d.valueText.add(m_tokens, t.begin, m_tokens.position());
        }
    }
    d.valueWithoutImportant = d.value;
    // White space was skipped when last and beforeLast were recorded, so "! IMPORTANT" counts too.
    // For "a: red !important" valueWithoutImportant stops at the "!" and keeps the spaces around
    // "red".
    if (last.type == TokenType::Ident && beforeLast.type == TokenType::Delim
        && m_source[beforeLast.begin] == u'!' && nameEquals(m_source, last, QLatin1StringView("important"))) {
        d.important = true;
        d.valueWithoutImportant.end = beforeLast.begin;
    }
    item.kind = ItemKind::Declaration;
    return true;
}

// Returns one item per call and a None item when the list is over, either at the end of input or,
// with stopAtBrace, at a "}", which is then consumed. Read only the member that item.kind names,
// as a failed attempt can leave others filled.
Item ListParser::next()
{
    Item item;
    const bool declarations = m_mode != ListMode::Stylesheet && m_mode != ListMode::RuleList;
    for (;;) {
        const Token t = m_tokens.next();
        switch (t.type) {
        case TokenType::EndOfInput:
            item.kind = ItemKind::None;
            return item;
        case TokenType::Whitespace:
            continue;
        case TokenType::RightBrace:
            if (m_options.stopAtBrace) {
                item.kind = ItemKind::None;
                return item;
            }
            break;
        case TokenType::Semicolon:
            if (declarations)
                continue;
            break;
        case TokenType::CDO:
        // Only a whole style sheet ignores "<!--" and "-->"; in other modes they become part of
        // whatever is read next.
        case TokenType::CDC:
            if (m_mode == ListMode::Stylesheet)
                continue;
            break;
        case TokenType::AtKeyword:
            consumeAtRule(item, t);
            return item;
        default:
            break;
        }
        if (!declarations) {
            consumeQualifiedRule(item, t.begin, false);
            return item;
        }
        const bool candidate = t.type == TokenType::Ident
            || (m_options.allowHacks
                && ((t.type == TokenType::Delim && QStringView(u"*+$!./%&").contains(m_source[t.begin]))
                    || t.type == TokenType::Hash));
        // The declaration goes first because "a:hover {}" and "a:b" begin alike and only the
        // tokens after the colon tell them apart. The order is safe to rely on since
        // consumeQualifiedRule() sets the position back to t.begin.
        if (candidate && consumeDeclaration(item, t.begin, t))
            return item;
        // Not a declaration: a nested rule, or a piece up to ";" that is dropped.
        consumeQualifiedRule(item, t.begin, true);
        // The loop still ends: the error either consumed its piece, or stopped at the end of input
        // or at a "}" that the next round turns into None.
        if (item.kind == ItemKind::Error && m_mode == ListMode::BlockContents)
            continue;  // nothing to report to the builder
        return item;
    }
}

// Leading white space is skipped and the name must be a plain identifier, so names with a sign in
// front are refused here before ListParser is involved. On false, *out is left as it was.
bool parseOneDeclaration(QStringView source, Range range, Declaration* out)
{
    Tokenizer tokens(source, range.begin, range.end);
    Token t = tokens.next();
    while (t.type == TokenType::Whitespace)
        t = tokens.next();
    if (t.type != TokenType::Ident)
        return false;
    // The declaration takes everything to the end, ";" included.
    ListParser parser(source, Range{t.begin, range.end}, ListMode::OneDeclaration);
    Item item = parser.next();
    if (item.kind != ItemKind::Declaration)
        return false;
    *out = item.declaration;
    return true;
}

}  // namespace css::syntax

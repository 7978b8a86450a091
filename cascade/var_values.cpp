/*
 * Finds var() references in a value and replaces them with what the caller's lookup returns. Each
 * search runs on tokens, so "var(" in a string or a comment is not a reference. During
 * substitution one tokenizer is shared: the reader of a reference moves it past the closing
 * bracket, and the text between references is copied unchanged.
 */
#include "cascade/var_values.h"

#include "css/css_syntax.h"

namespace cascade {

namespace {

using css::syntax::Token;
using css::syntax::TokenType;

// Bounds the recursion through fallbacks within fallbacks; deeper text is returned as it stands,
// with its var() in place.
constexpr int kMaxDepth = 32;

bool isVar(QStringView s, const Token& t)
{
    return t.type == TokenType::Function && css::syntax::nameEquals(s, t, QLatin1StringView("var"));
}

// The name and the fallback of the var( at token t (the Tokenizer is past its name); the
// tokenizer ends after its ")".
struct Reference {
    QString name;
    bool hasFallback = false;
    qsizetype fallbackBegin = 0;
    qsizetype fallbackEnd = 0;
};

// Only the first comma outside inner brackets starts the fallback: "var(--a, rgb(1, 2, 3))" has
// the fallback " rgb(1, 2, 3)", whose space the caller trims.
Reference readReference(QStringView s, css::syntax::Tokenizer& tokens)
{
    Reference ref;
    int depth = 0;
    bool named = false;
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (t.opensBlock()) {
            ++depth;
            continue;
        }
        if (t.type == TokenType::RightParen || t.type == TokenType::RightBracket
            || t.type == TokenType::RightBrace) {
            if (depth == 0) {
                if (ref.hasFallback)
                    ref.fallbackEnd = t.begin;
                return ref;
            }
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (!named && t.type == TokenType::Ident) {
            ref.name = css::syntax::tokenValue(s, t);
            named = true;
        } else if (named && !ref.hasFallback && t.type == TokenType::Comma) {
            ref.hasFallback = true;
            ref.fallbackBegin = t.end;
        }
    }
    // The input ended before the closing bracket; the fallback then runs to the end of the text.
    if (ref.hasFallback)
        ref.fallbackEnd = s.size();
    return ref;
}

QString substitute(QStringView s, const std::function<QString(const QString&)>& lookup, bool* undefined, int depth)
{
    if (depth > kMaxDepth)
        return s.toString();
    QString out;
    css::syntax::Tokenizer tokens(s);
    // The end of the source text already dealt with; what lies between it and the next var() is
    // copied verbatim.
    qsizetype copied = 0;
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (!isVar(s, t))
            continue;
        out += s.sliced(copied, t.begin - copied);
        const Reference ref = readReference(s, tokens);
        copied = tokens.position();
        // An empty result counts as no value: with nothing found for --b, "1px var(--b, red)"
        // becomes "1px red". Only a reference that has no fallback either sets undefined.
        // Looked-up text is inserted as it is, without a search for further var().
        QString value = ref.name.isEmpty() ? QString() : lookup(ref.name).trimmed();
        if (value.isEmpty() && ref.hasFallback)
            value = substitute(css::syntax::trimmedWhitespace(s.sliced(ref.fallbackBegin, ref.fallbackEnd - ref.fallbackBegin)),
                               lookup, undefined, depth + 1);
        else if (value.isEmpty() && undefined)
            *undefined = true;
        out += value;
    }
    out += s.sliced(copied);
    return out;
}

}  // namespace

bool hasVariables(QStringView value)
{
    css::syntax::Tokenizer tokens(value);
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next())
        if (isVar(value, t))
            return true;
    return false;
}

// Reads no further than the name, so the outer loop goes on into the fallback: "var(--a,
// var(--b))" lists --a and --b, each name once.
QStringList variablesIn(QStringView value)
{
    QStringList names;
    css::syntax::Tokenizer tokens(value);
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (!isVar(value, t))
            continue;
        const Token name = [&] {
            for (Token n = tokens.next();; n = tokens.next())
                if (n.type != TokenType::Whitespace)
                    return n;
        }();
        if (name.type == TokenType::Ident) {
            const QString text = css::syntax::tokenValue(value, name);
            if (!names.contains(text))
                names << text;
        }
    }
    return names;
}

QString substituteVariables(QStringView value, const std::function<QString(const QString&)>& lookup, bool* undefined)
{
    // Cleared once here and not in the recursion, so a missing variable found in one fallback is
    // not forgotten by the next. The pointer may be null.
    if (undefined)
        *undefined = false;
    return substitute(value, lookup, undefined, 0);
}

}  // namespace cascade

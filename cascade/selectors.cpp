/*
 * Splits one complex selector into the part an element is matched against, its pseudo-element and
 * a lookup key. The selector is tokenized once and the tokens are walked three times: to find the
 * first top-level pseudo-element, to find where the last compound before it begins, and to choose
 * the key from that compound. The position of the pseudo-element bounds the later walks, so its
 * name and arguments cannot end up in the key.
 */
#include "cascade/selectors.h"

#include "css/css_syntax.h"

#include <vector>

namespace cascade {

namespace {

using css::syntax::Token;
using css::syntax::TokenType;

// These four may be written with a single colon, as in ":before". Other one-colon names, such as
// ":hover", are pseudo-classes and stay in the matched part.
bool isLegacyPseudoElement(QStringView source, const Token& name)
{
    for (const char* legacy : {"before", "after", "first-line", "first-letter"}) {
        if (css::syntax::nameEquals(source, name, QLatin1StringView(legacy)))
            return true;
    }
    return false;
}

// " > " yields three such tokens in a row; the caller moves on past each, so the last one decides
// where the compound begins.
bool isCombinator(QStringView s, const Token& t)
{
    return t.type == TokenType::Whitespace || t.isDelim(s, u'>') || t.isDelim(s, u'+')
           || t.isDelim(s, u'~');
}

}  // namespace

SelectorForm selectorForm(QStringView selector)
{
    SelectorForm form;
    std::vector<Token> tokens;
    css::syntax::Tokenizer tokenizer(selector);
    for (Token t = tokenizer.next(); t.type != TokenType::EndOfInput; t = tokenizer.next())
        tokens.push_back(t);

    // The first pseudo-element at the top level: "::name", "::name(...)" or an old one-colon
    // one. What follows it (its own pseudo-classes) belongs to it.
    qsizetype cut = -1;
    // Only colons outside brackets count, so what stands in the arguments of ":is(...)" or in an
    // attribute selector does not cut the selector.
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.opensBlock()) {
            ++depth;
            continue;
        }
        if (t.type == TokenType::RightParen || t.type == TokenType::RightBracket
            || t.type == TokenType::RightBrace) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth != 0 || t.type != TokenType::Colon || i + 1 >= tokens.size())
            continue;
        const Token& next = tokens[i + 1];
        if (next.type == TokenType::Colon) {
            cut = t.begin;
            break;
        }
        if (next.type == TokenType::Ident && isLegacyPseudoElement(selector, next)) {
            cut = t.begin;
            break;
        }
    }
    if (cut >= 0) {
        // Brings both spellings to one form: ":Before" becomes "::before".
        form.pseudoElement = selector.sliced(cut).toString().toLower();
        if (!form.pseudoElement.startsWith(u"::"))
            form.pseudoElement.prepend(u':');
        // Only the pseudo-element's own name: its pseudo-classes (":hover") are left out.
        const qsizetype afterName = [&] {
            // Two calls pass the colons and the third reads the name. For a function the whole
            // argument block is kept, so "::part(x):hover" is cut to "::part(x)".
            css::syntax::Tokenizer rest(form.pseudoElement);
            rest.next();
            rest.next();
            const Token name = rest.next();
            if (name.type == TokenType::Function) {
                rest.setPosition(name.end);
                rest.skipBlock(TokenType::Function);
                return rest.position();
            }
            return name.end;
        }();
        form.pseudoElement.truncate(afterName);
    }
    if (cut < 0) {
        form.match = selector.toString();
    } else {
        // What stands before the pseudo-element is the compound it belongs to; nothing there,
        // or a combinator, means any element (".a ::before" is ".a *::before").
        const QStringView before = selector.first(cut);
        // Read before trimming, because the space is itself a combinator: "::before" gives "*",
        // ".a::before" gives ".a", and ".a ::before" gives ".a *".
        const bool spaceBefore = !before.isEmpty() && css::syntax::isWhitespace(before.back());
        form.match = css::syntax::trimmedWhitespace(before).toString();
        if (form.match.isEmpty())
            form.match = QStringLiteral("*");
        else if (spaceBefore || form.match.back() == u'>' || form.match.back() == u'+'
                 || form.match.back() == u'~')
            form.match += QStringLiteral(" *");
    }

    // The rightmost compound of the subject: after the last top-level combinator.
    qsizetype compoundBegin = 0;
    depth = 0;
    std::size_t first = 0;
    // For ".a > .b.c" first ends up at the "." of ".b". For ".a ::before" it lands on the
    // pseudo-element, so the next loop finds nothing and the key stays Any, in line with the added
    // "*".
    for (std::size_t i = 0; i < tokens.size() && (cut < 0 || tokens[i].begin < cut); ++i) {
        const Token& t = tokens[i];
        if (t.opensBlock())
            ++depth;
        else if (t.type == TokenType::RightParen || t.type == TokenType::RightBracket)
            depth = std::max(0, depth - 1);
        else if (depth == 0 && isCombinator(selector, t)) {
            compoundBegin = t.end;
            first = i + 1;
        }
    }
    QString type;
    QString className;
    depth = 0;
    for (std::size_t i = first; i < tokens.size() && (cut < 0 || tokens[i].begin < cut); ++i) {
        const Token& t = tokens[i];
        if (t.begin < compoundBegin)
            continue;
        if (t.opensBlock()) {
            ++depth;
            continue;
        }
        if (t.type == TokenType::RightParen || t.type == TokenType::RightBracket) {
            depth = std::max(0, depth - 1);
            continue;
        }
        // Names inside brackets are not taken: an element matching ":not(.x)" does not have class
        // x, and a key made from it would hide the rule.
        if (depth != 0)
            continue;
        // An id is the narrowest key and ends the search. Class and type are only remembered,
        // since an id may still follow: "div.a#b" gives the id b.
        if (t.type == TokenType::Hash && t.flag) {
            form.key = {SelectorKey::Kind::Id, css::syntax::tokenValue(selector, t)};
            return form;
        }
        const bool afterColon = i > 0 && tokens[i - 1].type == TokenType::Colon;
        const bool afterDot = i > 0 && tokens[i - 1].isDelim(selector, u'.');
        // Names on either side of a namespace bar are not used as type, so "svg|a" gets no type
        // key.
        const bool beforeBar = i + 1 < tokens.size() && tokens[i + 1].isDelim(selector, u'|');
        const bool afterBar = i > 0 && tokens[i - 1].isDelim(selector, u'|');
        if (t.type == TokenType::Ident && afterDot && className.isEmpty())
            className = css::syntax::tokenValue(selector, t);
        else if (t.type == TokenType::Ident && !afterColon && !afterDot && !beforeBar && !afterBar
                 && i == first && type.isEmpty())
            type = css::syntax::tokenValue(selector, t).toLower();
    }
    // The first class is preferred to the type: "div.card.wide" gives the class "card". With
    // neither, the kind stays Any and the rule has to be tried on every element.
    if (!className.isEmpty())
        form.key = {SelectorKey::Kind::Class, className};
    else if (!type.isEmpty())
        form.key = {SelectorKey::Kind::Type, type};
    return form;
}

}  // namespace cascade

/*
 * Splits selector lists at their top-level commas and rewrites a selector into a wider one,
 * dropping pseudo-elements and pseudo-classes that depend on passing state. Both jobs run on
 * tokens from css::syntax::Tokenizer, so a comma or colon inside a string or a bracketed block is
 * not mistaken for structure. The rewriting is a recursion: a list is cut into complex selectors,
 * and a complex selector hands the arguments of :not(), :is() and the like back to the list step.
 * A flag passed down by pointer records whether anything was taken away; if not, the caller gets
 * its selector back untouched.
 */
#include "coverage/selectors.h"

#include "css/css_syntax.h"

#include <QSet>

namespace coverage {
namespace {

using css::syntax::Token;
using css::syntax::TokenType;

// A judged form is worked out through at most this many nested :not(), :is() ...
constexpr int kMaxDepth = 32;

bool isCombinator(QStringView s, const Token& t)
{
    return t.isDelim(s, u'>') || t.isDelim(s, u'+') || t.isDelim(s, u'~');
}

// The kind of bracket is not compared with the opening one: here and in the list splitter, a
// closing token ends the innermost open block whatever its shape.
bool isClosing(TokenType type)
{
    return type == TokenType::RightParen || type == TokenType::RightBracket || type == TokenType::RightBrace;
}

// The old one-colon spellings of pseudo-elements, and the vendor placeholder classes that stand
// for one.
bool isLegacyPseudoElement(const QString& name)
{
    return name == u"before" || name == u"after" || name == u"first-line" || name == u"first-letter"
           || name == u"-ms-input-placeholder" || name == u"-moz-placeholder";
}

// :not() is missing because it needs the opposite treatment: widening its argument would narrow
// the whole selector. The argument of :has() may begin with a combinator, which passes through
// unchanged: ":has(> img:hover)" becomes ":has(> img)".
bool isSelectorListFunction(const QString& name)
{
    return name == u"is" || name == u"where" || name == u"matches" || name == u"-webkit-any"
           || name == u"-moz-any" || name == u"has";
}

// The tokens of one selector and, for each token that opens a block, where the block closes.
class 改写器 {
public:
    // Keeps only a view of the text, and the tokens are offsets into it, so the text must outlive
    // this object.
    explicit 改写器(QStringView text) : s_(text)
    {
        css::syntax::Tokenizer tokens(text);
        std::vector<qsizetype> open;
        for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
            t_.push_back(t);
            // close_ runs parallel to t_; -1 stays for a token that opens no block.
            close_.push_back(-1);
            const qsizetype i = qsizetype(t_.size()) - 1;
            if (t.opensBlock()) {
                open.push_back(i);
            } else if (isClosing(t.type) && !open.empty()) {
                close_[std::size_t(open.back())] = i;
                open.pop_back();
            }
        }
        // An unclosed block runs to the end.
        for (const qsizetype i : open)
            close_[std::size_t(i)] = qsizetype(t_.size());
    }

    // Past kMaxDepth a nested list comes back empty, which would leave a wrong selector, so the
    // whole result is discarded in favour of the original text.
    QString 全部(bool* changed)
    {
        const QString out = list(0, qsizetype(t_.size()), 0, false, changed);
        return tooDeep_ ? s_.toString() : out;
    }

private:
    // Copies from the source instead of rebuilding from token values, so escapes and letter case
    // stay as written.
    QStringView text(qsizetype b, qsizetype e) const
    {
        if (b >= e)
            return {};
        const qsizetype end = e <= qsizetype(t_.size()) ? t_[std::size_t(e - 1)].end : s_.size();
        return s_.sliced(t_[std::size_t(b)].begin, end - t_[std::size_t(b)].begin);
    }
    qsizetype closeOf(qsizetype i) const { return close_[std::size_t(i)]; }
    bool isSpace(qsizetype i) const { return t_[std::size_t(i)].type == TokenType::Whitespace; }

    // The selectors of [b, e), split at top-level commas. Negated (inside :not()): an argument
    // that had something taken away is left out whole.
    QString list(qsizetype b, qsizetype e, int depth, bool negated, bool* changed)
    {
        if (depth > kMaxDepth) {
            tooDeep_ = true;
            return {};
        }
        QString out;
        qsizetype piece = b;
        // Running up to i == e finishes the last selector, which has no comma after it. In "a, b"
        // the tokens are a, comma, space, b: the comma gives [0, 1), and i == 4 gives [2, 4),
        // trimmed to [3, 4).
        for (qsizetype i = b; i <= e; ++i) {
            if (i < e && t_[std::size_t(i)].opensBlock()) {
                i = std::min(closeOf(i), e);
                continue;
            }
            if (i < e && t_[std::size_t(i)].type != TokenType::Comma)
                continue;
            qsizetype pb = piece;
            qsizetype pe = i;
            while (pb < pe && isSpace(pb))
                ++pb;
            while (pe > pb && isSpace(pe - 1))
                --pe;
            bool pieceChanged = false;
            const QString judged = complex(pb, pe, depth, &pieceChanged);
            if (pieceChanged)
                *changed = true;
            // Under negation a widened argument would exclude too much: ":not(a:hover)" cut to
            // ":not(a)" would reject a link that is merely not hovered. Leaving the argument out
            // keeps the result wide, so ":not(a:hover, .b)" becomes ":not(.b)".
            if (!(negated && pieceChanged)) {
                if (!out.isEmpty())
                    out += u',';
                out += judged;
            }
            piece = i + 1;
        }
        return out;
    }

    // One complex selector of [b, e).
    QString complex(qsizetype b, qsizetype e, int depth, bool* changed)
    {
        QString out;
        bool started = false;  // the current compound has a token
        bool emitted = false;  // ... and something of it is in out
        bool tail = false;     // after a pseudo-element: the rest of the compound goes
        const auto endCompound = [&] {
            // A compound that lost all its parts still stands for an element, and without the star
            // the combinators around it would change meaning: "ul > :hover" becomes "ul > *".
            if (started && !emitted)
                out += u'*';
            started = emitted = tail = false;
        };
        for (qsizetype i = b; i < e; ++i) {
            const Token& k = t_[std::size_t(i)];
            if (k.type == TokenType::Whitespace || isCombinator(s_, k)) {
                endCompound();
                out += text(i, i + 1);
                continue;
            }
            // Set before anything is skipped, so that a compound made only of dropped parts still
            // gets its star.
            started = true;
            // A block is taken as one unit, so nothing inside "[...]" is examined as a
            // pseudo-class.
            const qsizetype last = k.opensBlock() ? std::min(closeOf(i), e - 1) : i;
            if (tail) {
                i = last;
                continue;
            }
            if (k.type != TokenType::Colon) {
                out += text(i, last + 1);
                emitted = true;
                i = last;
                continue;
            }
            qsizetype j = i + 1;
            const bool element = j < e && t_[std::size_t(j)].type == TokenType::Colon;
            if (element)
                ++j;
            if (j >= e || !(t_[std::size_t(j)].type == TokenType::Ident || t_[std::size_t(j)].type == TokenType::Function)) {
                out += text(i, j);  // not a pseudo-class: as written
                emitted = true;
                i = j - 1;
                continue;
            }
            const Token& nameToken = t_[std::size_t(j)];
            const bool function = nameToken.type == TokenType::Function;
            const qsizetype end = function ? std::min(closeOf(j), e) : j;  // the ")" (or e)
            // Lower case, because the name tests below compare exactly; ":HOVER" is thus
            // recognised too.
            const QString name = css::syntax::tokenValue(s_, nameToken).toLower();
            if (element || (!function && isLegacyPseudoElement(name))) {
                tail = true;
                *changed = true;
                i = std::min(end, e - 1);
                continue;
            }
            if (是状态伪类(name)) {
                *changed = true;
                i = std::min(end, e - 1);
                continue;
            }
            if (function && (name == u"not" || isSelectorListFunction(name))) {
                bool innerChanged = false;
                const bool negated = name == u"not";
                const QString inner = list(j + 1, end, depth + 1, negated, &innerChanged);
                if (innerChanged)
                    *changed = true;
                // A :not() left with no argument excludes nothing and is dropped: "a:not(:hover)"
                // becomes "a". The other functions keep a star inside instead, as ":is(:hover)"
                // becomes ":is(*)".
                if (!(negated && inner.isEmpty())) {
                    out += text(i, j + 1);  // ":is(" as written
                    out += inner;
                    out += u')';
                    emitted = true;
                }
                i = std::min(end, e - 1);
                continue;
            }
            // Other pseudo-classes, such as ":first-child" or ":nth-child(2n+1)", are copied with
            // their argument, which is not rewritten.
            out += text(i, std::min(end + 1, e));
            emitted = true;
            i = std::min(end, e - 1);
        }
        endCompound();
        return out;
    }

    QStringView s_;
    std::vector<Token> t_;
    std::vector<qsizetype> close_;
    bool tooDeep_ = false;
};

}  // namespace

// Gives half-open ranges in UTF-16 units of the text, without surrounding whitespace. An empty
// piece keeps its place as an empty range, so numbering follows the commas: "a, ,b" gives {0,1},
// {2,2}, {4,5}. Empty text gives no parts, but text of whitespace alone gives one empty part.
std::vector<选择符位置> 拆分选择符列表(QStringView text)
{
    std::vector<选择符位置> parts;
    css::syntax::Tokenizer tokens(text);
    int depth = 0;
    qsizetype first = -1;  // the piece's first token
    qsizetype last = -1;   // the end of its last token
    qsizetype pieceStart = 0;
    bool any = false;
    const auto finish = [&](qsizetype at) {
        parts.push_back(first < 0 ? 选择符位置{pieceStart, pieceStart} : 选择符位置{first, last});
        first = last = -1;
        pieceStart = at;
    };
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        any = true;
        if (depth == 0 && t.type == TokenType::Comma) {
            finish(t.end);
            continue;
        }
        // A stray closing token at depth 0 is ignored; a negative depth would stop later commas
        // from splitting.
        if (t.opensBlock())
            ++depth;
        else if (isClosing(t.type) && depth > 0)
            --depth;
        if (t.type == TokenType::Whitespace)
            continue;
        if (first < 0)
            first = t.begin;
        last = t.end;
    }
    if (any)
        finish(text.size());
    return parts;
}

// Same order and count as the ranges, empty pieces included; the strings are copies and do not
// depend on the view.
std::vector<QString> 选择符列表(QStringView text)
{
    std::vector<QString> out;
    for (const 选择符位置& p : 拆分选择符列表(text))
        out.push_back(text.sliced(p.起点, p.终点 - p.起点).toString());
    return out;
}

// An unchanged selector is returned exactly as given, because the rewritten text loses the spaces
// around commas: "a , b:hover" comes out as "a,b".
QString 判定形式(QStringView selector)
{
    改写器 rewriter(selector);
    bool changed = false;
    const QString judged = rewriter.全部(&changed);
    return changed ? judged : selector.toString();
}

// Expects the name in lower case, without colon or parenthesis. A name added here is dropped from
// judged forms, which makes selectors using it match more; names not listed, such as "disabled",
// stay and must match.
bool 是状态伪类(QStringView name)
{
    static const QSet<QString> states = {
        // what the user does
        QStringLiteral("hover"), QStringLiteral("active"), QStringLiteral("focus"),
        QStringLiteral("focus-within"), QStringLiteral("focus-visible"), QStringLiteral("-moz-focusring"),
        QStringLiteral("visited"), QStringLiteral("target"), QStringLiteral("target-within"),
        QStringLiteral("drop"), QStringLiteral("local-link"),
        // what a form control comes to hold
        QStringLiteral("checked"), QStringLiteral("indeterminate"), QStringLiteral("placeholder-shown"),
        QStringLiteral("autofill"), QStringLiteral("-webkit-autofill"), QStringLiteral("valid"),
        QStringLiteral("invalid"), QStringLiteral("user-valid"), QStringLiteral("user-invalid"),
        QStringLiteral("-moz-ui-valid"), QStringLiteral("-moz-ui-invalid"), QStringLiteral("in-range"),
        QStringLiteral("out-of-range"),
        // what an element comes to be shown as
        QStringLiteral("fullscreen"), QStringLiteral("-webkit-full-screen"), QStringLiteral("-moz-full-screen"),
        QStringLiteral("-ms-fullscreen"), QStringLiteral("modal"), QStringLiteral("picture-in-picture"),
        QStringLiteral("popover-open"), QStringLiteral("open"), QStringLiteral("closed"),
        QStringLiteral("playing"), QStringLiteral("paused"), QStringLiteral("seeking"),
        QStringLiteral("buffering"), QStringLiteral("stalled"), QStringLiteral("muted"),
        QStringLiteral("volume-locked"), QStringLiteral("current"), QStringLiteral("past"),
        QStringLiteral("future"), QStringLiteral("state"),
    };
    return states.contains(name.toString());
}

}  // namespace coverage

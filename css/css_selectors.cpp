/*
 * Checks whether a text is a selector list a browser would accept, and turns the first fault found
 * into a message for the user. The text is split into tokens once, brackets are paired, and then a
 * descent goes from list to item to compound to simple selector, each step working on a half-open
 * range of token indexes. Functional pseudo-classes feed their argument back into the list step
 * with a Context that narrows what may stand there. A step that fails stores its fault in one
 * shared result and returns false, and the callers pass that false straight up. Namespace prefixes
 * come from outside through the options, and can be gathered from a parsed sheet's at-rules.
 */
#include "css/css_selectors.h"

#include "css/css_syntax.h"

#include <initializer_list>
#include <vector>

namespace css::selectors {

namespace {

using syntax::Token;
using syntax::TokenType;

constexpr int kMaxDepth = 64;  // lists inside functional pseudo-classes inside one another
// Stands for "no token" in index variables and for "no owner" in source offsets. It is negative,
// so it can't collide with a real index or offset.
constexpr qsizetype kNone = -1;

using Names = std::initializer_list<QStringView>;

// The comparison is exact, and the tables hold lower-case names, so a caller has to lower the name
// first, as lowerValue() does.
bool oneOf(QStringView name, Names names)
{
    for (const QStringView n : names)
        if (n == name)
            return true;
    return false;
}

// Pseudo-classes without an argument.
constexpr Names kPseudoClasses = {
    u"active", u"active-view-transition", u"any-link", u"autofill", u"checked", u"corner-present",
    u"current", u"decrement", u"default", u"defined", u"disabled", u"double-button", u"empty",
    u"enabled", u"end", u"first-child", u"first-of-type", u"focus", u"focus-visible",
    u"focus-within", u"fullscreen", u"future", u"horizontal", u"host", u"hover", u"in-range",
    u"increment", u"indeterminate", u"interest-source", u"interest-target", u"invalid",
    u"last-child", u"last-of-type", u"link", u"modal", u"navigation-source", u"no-button",
    u"only-child", u"only-of-type", u"open", u"optional", u"out-of-range", u"past",
    u"picture-in-picture", u"placeholder-shown", u"popover-open", u"read-only", u"read-write",
    u"required", u"root", u"scope", u"single-button", u"start", u"target", u"target-after",
    u"target-before", u"target-current", u"user-invalid", u"user-valid", u"valid", u"vertical",
    u"visited", u"window-inactive", u"xr-overlay",
};

// Pseudo-classes that take an argument.
constexpr Names kFunctionalPseudoClasses = {
    u"not", u"is", u"where", u"has", u"nth-child", u"nth-last-child", u"nth-of-type",
    u"nth-last-of-type", u"lang", u"dir", u"state", u"host", u"host-context",
    u"active-view-transition-type",
};

// The tree-structural ones, which a part of another tree cannot be asked (nor :host).
constexpr Names kStructural = {
    u"first-child", u"last-child", u"only-child", u"first-of-type", u"last-of-type",
    u"only-of-type", u"empty", u"root", u"scope", u"host",
};

// Shared by the three kinds UserAction, ScrollButton and ScrollMarker in classAfter(); a name
// added here becomes valid after all of them.
constexpr Names kUserActions = {u"hover", u"active", u"focus", u"focus-visible", u"focus-within"};

// The states of a scrollbar's parts, which nothing else is in.
constexpr Names kScrollbarOnly = {
    u"horizontal", u"vertical", u"decrement", u"increment", u"start", u"end", u"double-button",
    u"single-button", u"no-button", u"corner-present",
};

// The ten names of kScrollbarOnly and five general ones. A scrollbar-only state added to one table
// belongs in the other too: this one admits it after a scrollbar part, the other keeps it from
// following a ::part().
constexpr Names kScrollbarStates = {
    u"hover", u"active", u"enabled", u"disabled", u"window-inactive", u"horizontal", u"vertical",
    u"decrement", u"increment", u"start", u"end", u"double-button", u"single-button", u"no-button",
    u"corner-present",
};

// One colon is enough for these (CSS 2).
constexpr Names kLegacyPseudoElements = {u"before", u"after", u"first-line", u"first-letter"};

// What may follow a pseudo-element.
enum class After : quint8 {
    Nothing,            // only :is() and :where()
    BeforeAfter,        // ::marker
    ElementBacked,      // ::part(): non-structural pseudo-classes, other pseudo-elements
    Slotted,            // ::before, ::after, ::marker, ::placeholder, ::file-selector-button
    UserAction,         // :hover, :focus …
    ScrollButton,       // the user's actions, :enabled, :disabled
    ScrollMarker,       // the user's actions, :target-current
    ScrollMarkerGroup,  // :hover, :focus-within
    Scrollbar,          // the scrollbar states, :not()
    Selection,          // :window-inactive
    ViewTransition,     // :only-child
    Column,             // ::scroll-marker
    Vendor,             // another engine's: any pseudo-class
};

// None refuses parentheses, Required refuses the bare name, Optional takes both forms: "::cue" and
// "::cue(b)" are both read, "::part" and "::before(x)" are both faults.
enum class Argument : quint8 { None, Optional, Required };

// One row of the table that pseudo() searches. The name is lower case and without colons. A row
// whose argument isn't None also needs its own branch in pseudoElementArgument(), which otherwise
// lets the argument through unread.
struct PseudoElement {
    QStringView name;
    After after;
    Argument argument;
};

constexpr PseudoElement kPseudoElements[] = {
    {u"before", After::BeforeAfter, Argument::None},
    {u"after", After::BeforeAfter, Argument::None},
    {u"first-line", After::Nothing, Argument::None},
    {u"first-letter", After::Nothing, Argument::None},
    {u"marker", After::Nothing, Argument::None},
    {u"placeholder", After::Nothing, Argument::None},
    {u"selection", After::Selection, Argument::None},
    {u"backdrop", After::Nothing, Argument::None},
    {u"file-selector-button", After::UserAction, Argument::None},
    {u"target-text", After::Nothing, Argument::None},
    {u"spelling-error", After::Nothing, Argument::None},
    {u"grammar-error", After::Nothing, Argument::None},
    {u"highlight", After::Nothing, Argument::Required},
    {u"cue", After::UserAction, Argument::Optional},
    {u"part", After::ElementBacked, Argument::Required},
    {u"slotted", After::Slotted, Argument::Required},
    {u"view-transition", After::Nothing, Argument::None},
    {u"view-transition-group", After::ViewTransition, Argument::Required},
    {u"view-transition-group-children", After::ViewTransition, Argument::Required},
    {u"view-transition-image-pair", After::ViewTransition, Argument::Required},
    {u"view-transition-old", After::ViewTransition, Argument::Required},
    {u"view-transition-new", After::ViewTransition, Argument::Required},
    {u"scroll-marker", After::ScrollMarker, Argument::None},
    {u"scroll-marker-group", After::ScrollMarkerGroup, Argument::None},
    {u"scroll-button", After::ScrollButton, Argument::Required},
    {u"column", After::Column, Argument::None},
    {u"details-content", After::ElementBacked, Argument::None},
    {u"picker", After::ElementBacked, Argument::Required},
    {u"picker-icon", After::Nothing, Argument::None},
    {u"checkmark", After::Nothing, Argument::None},
    {u"select-listbox", After::ElementBacked, Argument::None},
    {u"search-text", After::Nothing, Argument::None},
    {u"permission-icon", After::ElementBacked, Argument::None},
    {u"interest-button", After::Nothing, Argument::None},
};

// Of the "-webkit-" names missing from the table above, these seven may be followed by the
// scrollbar states; the others get only the user's actions.
constexpr Names kScrollbarParts = {
    u"-webkit-scrollbar", u"-webkit-scrollbar-button", u"-webkit-scrollbar-thumb",
    u"-webkit-scrollbar-track", u"-webkit-scrollbar-track-piece", u"-webkit-scrollbar-corner",
    u"-webkit-resizer",
};

// A vendor's own name: "-webkit-…", "-moz-…", "-ms-…", "-o-…", "-khtml-…".
bool hasVendorPrefix(QStringView name)
{
    // The size test refuses a bare prefix: "-webkit-" alone is no vendor name, while "-webkit-x"
    // is one.
    for (const QStringView prefix : {QStringView(u"-webkit-"), QStringView(u"-moz-"), QStringView(u"-ms-"),
                                     QStringView(u"-o-"), QStringView(u"-khtml-")})
        if (name.startsWith(prefix) && name.size() > prefix.size())
            return true;
    return false;
}

// Works on its own copy, so the caller's string stays as it was. Only A to Z change, as CSS
// compares names; QString::toLower would also fold letters outside ASCII, such as the Kelvin sign
// to "k", and make different names equal.
QString asciiLower(QString text)
{
    for (QChar& c : text)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return text;
}

// Tells whether a pseudo-class may follow a pseudo-element of the given kind. The functional
// :is(), :where() and :not() are settled before the switch, so the cases below see only other
// names. A true answer doesn't mean the name exists: pseudo() still looks it up and checks its
// argument.
bool classAfter(After after, const QString& name, bool function)
{
    if (function && (name == u"is" || name == u"where"))
        return after != After::Slotted && after != After::Column;
    // :not() of states that may follow it (checked with its argument).
    if (function && name == u"not")
        return after != After::Nothing && after != After::BeforeAfter && after != After::Slotted
               && after != After::Column;
    switch (after) {
    case After::Vendor:
        return true;
    case After::UserAction:
        return !function && oneOf(name, kUserActions);
    case After::ScrollButton:
        return !function && (oneOf(name, kUserActions) || name == u"enabled" || name == u"disabled");
    case After::ScrollMarker:
        return !function && (oneOf(name, kUserActions) || name == u"target-current");
    case After::ScrollMarkerGroup:
        return !function && (name == u"hover" || name == u"focus-within");
    case After::Scrollbar:
        return !function && oneOf(name, kScrollbarStates);
    case After::Selection:
        return !function && name == u"window-inactive";
    case After::ViewTransition:
        return !function && name == u"only-child";
    case After::ElementBacked:
        // Structural functions end here: "::part(x):nth-child(1)" is refused, while
        // "::part(x):lang(en)" passes.
        if (function)
            return name == u"lang" || name == u"dir" || name == u"state";
        return hasVendorPrefix(name)
               || (oneOf(name, kPseudoClasses) && !oneOf(name, kStructural) && !oneOf(name, kScrollbarOnly));
    case After::Nothing:
    case After::BeforeAfter:
    case After::Slotted:
    case After::Column:
        break;
    }
    return false;
}

// Tells whether a second pseudo-element may follow one of the given kind: "::before::marker"
// passes, "::marker::before" doesn't. Kinds without a case of their own, Vendor among them, take
// none.
bool elementAfter(After after, const QString& name, bool function)
{
    switch (after) {
    case After::BeforeAfter:
        return name == u"marker";
    case After::ElementBacked:
        // A part may carry further pseudo-elements, as in "::part(x)::before", but not another
        // ::part(), a ::slotted() or the functional ::cue(). The bare "::cue" is let through.
        return name != u"part" && name != u"slotted" && !(name == u"cue" && function);
    case After::Slotted:
        return oneOf(name, {u"before", u"after", u"marker", u"placeholder", u"backdrop", u"file-selector-button",
                            u"view-transition", u"view-transition-group", u"view-transition-group-children",
                            u"view-transition-image-pair", u"view-transition-old", u"view-transition-new",
                            u"details-content", u"picker", u"picker-icon", u"checkmark", u"select-listbox",
                            u"permission-icon", u"interest-button"});
    case After::Column:
        return name == u"scroll-marker";
    default:
        return false;
    }
}

// How a list inside a functional pseudo-class (or the rule's own) is read.
struct Context {
    // The defaults describe an ordinary list: no leading combinator, pseudo-elements allowed, full
    // selectors, as many items as wanted. Each functional pseudo-class changes only what differs,
    // and has to copy inHas by hand from the context around it.
    bool relative = false;        // items may begin with a combinator
    bool pseudoElements = true;   // pseudo-elements may stand in it
    bool compoundOnly = false;    // items are single compounds, without combinators
    bool single = false;          // one item only
    bool inHas = false;           // inside :has()
    // Used only in messages, as the "%1" of "only one selector in ..." and the like. The top list
    // leaves it empty, which is harmless because those faults need a flag the top list doesn't
    // set.
    QString owner;                // the pseudo-class it is the argument of (":not()")
};

// The pseudo-element a compound ends with so far.
struct CompoundState {
    // The colon's token index. The other two fields mean something only once this is set, and all
    // three are replaced together when a further pseudo-element is accepted, so the checks look at
    // the last one.
    qsizetype pseudoElement = kNone;  // its first token, or none
    After after = After::Nothing;
    QString shown;                    // as the message names it ("::before")
};

// Serves one text and one run(): the members collect state that is never reset. It keeps a view of
// the text and a reference to the options, so both must outlive it.
class Checker {
public:
    Checker(QStringView text, const Options& options) : s_(text), o_(options)
    {
        // The end token isn't stored, so size() is the end index of the whole text and every
        // helper can treat "index not below the end" as "nothing there".
        syntax::Tokenizer tokenizer(text);
        for (Token t = tokenizer.next(); !t.is(TokenType::EndOfInput); t = tokenizer.next())
            t_.push_back(t);
    }

    Result run()
    {
        // This must come first: the descent jumps over blocks through close_, which has usable
        // entries for all openers only when scan() succeeds. It also means a bracket fault is
        // reported ahead of any other, even one further left.
        if (!scan())
            return r_;
        const qsizetype first = skipWs(0, size());
        // White space alone counts as empty. The empty subject marks this case, and describe()
        // gives it a message of its own.
        if (first >= size()) {
            r_ = Result{Fault::Missing, 0, 0, QString(), QStringLiteral("选择符")};
            return r_;
        }
        // A backslash at the very end escapes what follows the selector in a sheet (its "{").
        qsizetype backslashes = 0;
        // Backslashes pair up from the left, so only an odd run leaves one that escapes what comes
        // next. "a\\\\" with two at the end is an escaped backslash and passes; one or three are
        // refused, with the fault placed on the last one.
        while (backslashes < s_.size() && s_[s_.size() - 1 - backslashes] == u'\\')
            ++backslashes;
        if (backslashes % 2 == 1) {
            r_ = Result{Fault::Unexpected, s_.size() - 1, 1, QStringLiteral("\\"),
                        QStringLiteral("选择符末尾的“\\”会把后面的“{”变成选择符的一部分")};
            return r_;
        }
        Context top;
        top.relative = o_.nested;
        // The list may pass although a bad token exists, because arguments of :is() and :where()
        // aren't read: ":is(a;b)" comes back true and is then refused at the ";" at offset 5. When
        // the list fails too, the fault further left in the text is the one kept.
        const bool ok = list(0, size(), top, kNone, kNone);
        // A token no selector holds counts where it stands, also inside :is().
        if (badToken_ != kNone && (ok || r_.at > t_[badToken_].begin))
            fail(Fault::Unexpected, badToken_);
        return r_;
    }

private:
    QStringView s_;
    const Options& o_;
    std::vector<Token> t_;
    std::vector<qsizetype> close_;  // for each opening token the index of its closer
    Result r_;
    // How many list() calls are open at this moment, the top one included.
    int depth_ = 0;
    qsizetype badToken_ = kNone;  // the first token no selector holds ("{", ";" …)

    qsizetype size() const { return qsizetype(t_.size()); }
    // The bound is tested before the token, so callers may look one or two places ahead without
    // checks of their own. The end passed in is often the closer of a block or a comma, which
    // keeps a look ahead from reading past it.
    bool is(qsizetype i, qsizetype e, TokenType type) const { return i < e && t_[i].is(type); }
    bool delim(qsizetype i, qsizetype e, char16_t c) const { return i < e && t_[i].isDelim(s_, c); }
    bool ws(qsizetype i, qsizetype e) const { return is(i, e, TokenType::Whitespace); }
    qsizetype skipWs(qsizetype i, qsizetype e) const
    {
        while (ws(i, e))
            ++i;
        return i;
    }
    // The descendant combinator isn't among these, since it is plain white space; complex()
    // recognises it by the gap it skipped.
    bool combinator(qsizetype i, qsizetype e) const
    {
        return delim(i, e, u'>') || delim(i, e, u'+') || delim(i, e, u'~');
    }
    // Nothing of the compound follows at i: the end, white space, a comma or a combinator.
    bool nothing(qsizetype i, qsizetype e) const
    {
        // Callers use this to choose between two faults: where nothing follows, something is
        // Missing after the last token; where another token follows, that token is Unexpected. So
        // "." alone lacks a class name, while ".:hover" is faulted at the ":".
        return i >= e || ws(i, e) || is(i, e, TokenType::Comma) || combinator(i, e);
    }
    QString value(qsizetype i) const { return syntax::tokenValue(s_, t_[i]); }
    QString lowerValue(qsizetype i) const { return asciiLower(value(i)); }
    // Takes offsets into the source, not token indexes, and needs 0 <= from <= to <= the text's
    // size. The result is a copy, so a Result doesn't depend on the text staying alive.
    QString text(qsizetype from, qsizetype to) const { return s_.sliced(from, to - from).toString(); }

    // Returns false so that a caller can record a fault and leave in one statement. It overwrites
    // whatever result was there, so it must be the last thing done on a failing path. The
    // positions are source offsets; fail() below takes a token index instead.
    bool failAt(Fault fault, qsizetype begin, qsizetype end, QString subject, QString what = {})
    {
        r_ = Result{fault, begin, end - begin, std::move(subject), std::move(what)};
        return false;
    }
    bool fail(Fault fault, qsizetype i, QString what = {})
    {
        const Token& t = t_[i];
        return failAt(fault, t.begin, t.end, text(t.begin, t.end), std::move(what));
    }

    // Tokens no selector holds, and brackets: every opener closed by its own closer.
    bool scan()
    {
        // After success close_[i] holds the closer for each opener and kNone for other tokens.
        // Function tokens have to count as openers here, because pseudo() finds the end of an
        // argument by close_ at the function's own index.
        close_.assign(t_.size(), kNone);
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < size(); ++i) {
            const Token& t = t_[i];
            switch (t.type) {
            case TokenType::Semicolon:
            case TokenType::BadString:
            case TokenType::BadUrl:
            case TokenType::CDO:
            case TokenType::CDC:
                // Only the first one is remembered and scanning goes on, as the list may still
                // hold a fault further left; run() weighs the two against each other.
                if (badToken_ == kNone)
                    badToken_ = i;
                break;
            case TokenType::RightBrace:
            case TokenType::RightParen:
            case TokenType::RightBracket:
                // The closer must match the innermost open bracket. ":not([a)]" fails at the ")",
                // because "[" is on top of the stack and wants "]".
                if (open.empty() || syntax::closerOf(t_[open.back()].type) != t.type)
                    return fail(Fault::Unexpected, i, QStringLiteral("括号没有配对"));
                close_[open.back()] = i;
                open.pop_back();
                break;
            default:
                if (t.opensBlock())
                    open.push_back(i);
                if (t.is(TokenType::LeftBrace) && badToken_ == kNone)
                    badToken_ = i;
                break;
            }
            if (t.is(TokenType::RightBrace) && badToken_ == kNone)
                badToken_ = i;
        }
        // Of several unclosed brackets the outermost is named: for ":is(:not(a" the fault is put
        // on "is(" at offset 1, not on "not(".
        if (!open.empty()) {
            const qsizetype i = open.front();
            const TokenType closer = syntax::closerOf(t_[i].type);
            return fail(Fault::Missing, i,
                        closer == TokenType::RightBracket ? QStringLiteral("“]”")
                        : closer == TokenType::RightBrace ? QStringLiteral("“}”")
                                                          : QStringLiteral("“)”"));
        }
        return true;
    }

    // A list in [b, e); owner..ownerEnd is the source of "name(" it is the argument of.
    bool list(qsizetype b, qsizetype e, const Context& ctx, qsizetype owner, qsizetype ownerEnd)
    {
        // The top list enters with depth_ 0 and the n-th list inside it with n, so 63 nested lists
        // are read and the 64th is refused. Without the limit a long run of ":not(" would recurse
        // until the stack is used up.
        if (depth_ >= kMaxDepth)
            return failAt(Fault::TooDeep, owner < 0 ? 0 : owner, ownerEnd < 0 ? 0 : ownerEnd, QString(),
                          QString::number(kMaxDepth));
        ++depth_;
        // items() returns from many places; calling it from here keeps depth_ balanced on each of
        // those paths, the failing ones included.
        const bool ok = items(b, e, ctx, owner, ownerEnd);
        --depth_;
        return ok;
    }

    // Splits the range at its own commas and checks each item with complex(). A block is skipped
    // by jumping to its closer, so "a, :not(b, c)" makes two items, not three. The end of the
    // range is handled like a last comma, which is why the loop has no condition and k may equal e
    // inside it.
    bool items(qsizetype b, qsizetype e, const Context& ctx, qsizetype owner, qsizetype ownerEnd)
    {
        qsizetype start = b;
        qsizetype lastComma = kNone;
        for (qsizetype k = b;; ++k) {
            if (k < e && t_[k].opensBlock()) {
                k = close_[k];
                continue;
            }
            if (k < e && !t_[k].is(TokenType::Comma))
                continue;
            const qsizetype first = skipWs(start, k);
            // An empty item has three forms. With a comma after it (",a" or "a,,b") that comma is
            // at fault; after a last comma ("a,") something is missing behind that comma; with no
            // comma at all the whole argument is empty, as in ":not()", and the owner is named.
            if (first >= k) {
                if (k < e)
                    return fail(Fault::Unexpected, k, QStringLiteral("“,”前面缺少选择符"));
                if (lastComma != kNone)
                    return fail(Fault::Missing, lastComma, QStringLiteral("选择符"));
                // Needs real owner offsets. The top list passes kNone for both, but run() has
                // already turned away a text of white space only, so it can't get here.
                return failAt(Fault::Missing, owner, ownerEnd, text(owner, ownerEnd), QStringLiteral("选择符"));
            }
            if (!complex(first, k, ctx))
                return false;
            if (k >= e)
                return true;
            // Tested only when a comma has ended an item, so ":host(a, b)" is refused at the comma
            // after "a" itself was found good.
            if (ctx.single)
                return fail(Fault::Unexpected, k, QStringLiteral("“%1”里只能有一个选择符").arg(ctx.owner));
            lastComma = k;
            start = k + 1;
        }
    }

    // Reads compounds joined by combinators up to e, which may have white space before it. Each
    // round starts with i on a token below e, as compound() requires; every path that moves i on
    // checks this first.
    bool complex(qsizetype i, qsizetype e, const Context& ctx)
    {
        if (combinator(i, e)) {
            // A leading combinator is for :has() and for nested rules: "> a" passes there and is
            // refused elsewhere. One standing alone is missing its selector in either case.
            if (!ctx.relative)
                return fail(Fault::Unexpected, i, QStringLiteral("选择符不能以组合符开头"));
            const qsizetype c = i;
            i = skipWs(i + 1, e);
            if (i >= e)
                return fail(Fault::Missing, c, QStringLiteral("选择符"));
        }
        for (;;) {
            CompoundState state;
            if (!compound(i, e, ctx, state))
                return false;
            qsizetype j = skipWs(i, e);
            if (j >= e)
                return true;
            // White space at the end of the item was dealt with above, so what remains really is a
            // second part: ":host(a )" passes, ":host(a b)" fails at "b".
            if (ctx.compoundOnly)
                return fail(Fault::Unexpected, j,
                            QStringLiteral("“%1”里只能写一个不带组合符的选择符").arg(ctx.owner));
            // A pseudo-element ends the whole selector, not just its compound, so "a::before > b"
            // is faulted at the ">" and "a::before b" at the "b".
            if (state.pseudoElement != kNone)
                return fail(Fault::AfterPseudoElement, j, state.shown);
            if (combinator(j, e)) {
                const qsizetype c = j;
                j = skipWs(j + 1, e);
                if (j >= e)
                    return fail(Fault::Missing, c, QStringLiteral("选择符"));
                // A second combinator in a row isn't caught here: for "a > > b" the next compound
                // starts at the second ">", finds nothing it can use and reports it.
                i = j;
                continue;
            }
            if (j > i) {
                i = j;  // a descendant
                continue;
            }
            // Reached when the compound stopped at a token it can't use and no white space came
            // between, as at the "=" of "a=b".
            return fail(Fault::Unexpected, j);
        }
    }

    // The prefix is compared with its letter case kept, unlike pseudo-class names, which are
    // lowered first.
    bool namespaceDeclared(const QString& prefix) const
    {
        return o_.anyNamespace || o_.namespaces.contains(prefix);
    }

    // One compound from i; i is left after it.
    bool compound(qsizetype& i, qsizetype e, const Context& ctx, CompoundState& state)
    {
        bool any = false;
        const auto typeOrStar = [&](qsizetype k) { return is(k, e, TokenType::Ident) || delim(k, e, u'*'); };
        // The prefix forms must be tried before the plain name, else "ns|a" would be read as the
        // element "ns" followed by a stray "|". Only a named prefix has to be declared; "*|a" and
        // "|a" refer to no declaration and skip that test.
        if (typeOrStar(i) && delim(i + 1, e, u'|')) {
            if (is(i, e, TokenType::Ident) && !namespaceDeclared(value(i)))
                return fail(Fault::UndeclaredNamespace, i);
            if (!typeOrStar(i + 2))
                return nothing(i + 2, e) ? fail(Fault::Missing, i + 1, QStringLiteral("元素名"))
                                         : fail(Fault::Unexpected, i + 2, QStringLiteral("“|”后面应是元素名"));
            i += 3;
            any = true;
        } else if (delim(i, e, u'|')) {
            if (!typeOrStar(i + 1))
                return nothing(i + 1, e) ? fail(Fault::Missing, i, QStringLiteral("元素名"))
                                         : fail(Fault::Unexpected, i + 1, QStringLiteral("“|”后面应是元素名"));
            i += 2;
            any = true;
        } else if (typeOrStar(i)) {
            ++i;
            any = true;
        }
        while (i < e) {
            const Token& t = t_[i];
            if (t.is(TokenType::Colon)) {
                // pseudo() moves i past the name and its argument itself, so the loop goes on
                // without a step of its own.
                if (!pseudo(i, e, ctx, state))
                    return false;
                any = true;
                continue;
            }
            const bool subclass = t.is(TokenType::Hash) || t.isDelim(s_, u'#') || t.isDelim(s_, u'.')
                                  || t.is(TokenType::LeftBracket) || t.isDelim(s_, u'&');
            // After a pseudo-element only further pseudo-classes or pseudo-elements can follow,
            // and pseudo() judges those. "a::before.b" is refused here at the ".".
            if (subclass && state.pseudoElement != kNone)
                return fail(Fault::AfterPseudoElement, i, state.shown);
            if (t.is(TokenType::Hash)) {
                // The flag tells a hash that is a valid identifier from one that isn't: "#a1"
                // passes, while "#1a" is one hash token too but no id.
                if (!t.flag)
                    return fail(Fault::Unexpected, i, QStringLiteral("id 不能以数字开头"));
                ++i;
            } else if (t.isDelim(s_, u'#')) {
                // A lone "#" means no name character came right after it, so this branch can only
                // fail; it just picks the fitting message.
                return nothing(i + 1, e) ? fail(Fault::Missing, i, QStringLiteral("id"))
                                         : fail(Fault::Unexpected, i + 1, QStringLiteral("“#”后面应紧跟 id"));
            } else if (t.isDelim(s_, u'.')) {
                // The name must be the very next token. White space counts as nothing there, so ".
                // a" lacks a class name and isn't read as ".a".
                if (!is(i + 1, e, TokenType::Ident))
                    return nothing(i + 1, e) ? fail(Fault::Missing, i, QStringLiteral("类名"))
                                             : fail(Fault::Unexpected, i + 1, QStringLiteral("“.”后面应紧跟类名"));
                i += 2;
            } else if (t.is(TokenType::LeftBracket)) {
                if (!attribute(i, close_[i]))
                    return false;
                i = close_[i] + 1;
            } else if (t.isDelim(s_, u'&')) {
                // Accepted in any place within the compound and whether or not the options ask for
                // nesting, so "&.a" and ".a&" both pass.
                ++i;
            } else if (typeOrStar(i)) {
                // An element name or "*" is valid only before the loop: "[x]b" and "&div" are both
                // refused at the name.
                return fail(Fault::Unexpected, i, QStringLiteral("元素名只能写在最前面"));
            } else {
                break;
            }
            any = true;
        }
        // Nothing was consumed, so the token at i can't begin a selector. Reading it is sound only
        // because callers enter with i below e.
        if (!any)
            return fail(Fault::Unexpected, i);
        return true;
    }

    // An attribute selector: "[" at open, "]" at close.
    bool attribute(qsizetype open, qsizetype close)
    {
        const qsizetype e = close;
        qsizetype i = skipWs(open + 1, e);
        if (i >= e)
            return fail(Fault::Missing, open, QStringLiteral("属性名"));
        // No white space is allowed around the "|". The operator "|=" is a token of its own, so
        // "[lang|=en]" doesn't look like a prefix "lang" here.
        if ((is(i, e, TokenType::Ident) || delim(i, e, u'*')) && delim(i + 1, e, u'|')) {
            if (is(i, e, TokenType::Ident) && !namespaceDeclared(value(i)))
                return fail(Fault::UndeclaredNamespace, i);
            i += 2;
        } else if (delim(i, e, u'|')) {
            i += 1;
        }
        // If the range ends here a prefix was just read, since an empty "[]" has already returned;
        // i - 1 is therefore its "|", as in "[ns|]".
        if (!is(i, e, TokenType::Ident))
            return i >= e ? fail(Fault::Missing, i - 1, QStringLiteral("属性名"))
                          : fail(Fault::Unexpected, i, QStringLiteral("这里应是属性名"));
        i = skipWs(i + 1, e);
        if (i >= e)
            return true;
        const Token& op = t_[i];
        if (!(op.isDelim(s_, u'=') || op.is(TokenType::IncludeMatch) || op.is(TokenType::DashMatch)
              || op.is(TokenType::PrefixMatch) || op.is(TokenType::SuffixMatch) || op.is(TokenType::SubstringMatch)))
            return fail(Fault::Unexpected, i, QStringLiteral("属性名后面应是 =、~=、|=、^=、$= 或 *="));
        const qsizetype matcher = i;
        i = skipWs(i + 1, e);
        if (i >= e)
            return fail(Fault::Missing, matcher, QStringLiteral("属性值"));
        // A number isn't an identifier, so "[x=1]" is refused and has to be written with quotes.
        if (!is(i, e, TokenType::Ident) && !is(i, e, TokenType::String))
            return fail(Fault::Unexpected, i, QStringLiteral("属性值应是一个名称或带引号的字符串"));
        i = skipWs(i + 1, e);
        // The flag is a token of its own, so white space before it is optional after a string, and
        // its case doesn't matter: "[x=\"a\"I]" passes.
        if (is(i, e, TokenType::Ident) && lowerValue(i) == u"i")
            i = skipWs(i + 1, e);
        if (i < e)
            return fail(Fault::Unexpected, i, QStringLiteral("属性值后面只能跟大小写标记 i"));
        return true;
    }

    // A pseudo-class or pseudo-element from the colon at i; i is left after it.
    bool pseudo(qsizetype& i, qsizetype e, const Context& ctx, CompoundState& state)
    {
        // Decides by colons and name whether this is a pseudo-element or a pseudo-class, then
        // checks three things: whether it may stand in this list, whether it may follow what the
        // compound already ends with, and whether its argument fits. Pseudo-elements are finished
        // inside the first large branch; everything below that is about pseudo-classes.
        const qsizetype colon = i;
        const bool element = is(i + 1, e, TokenType::Colon);
        const qsizetype nameAt = i + (element ? 2 : 1);
        if (!is(nameAt, e, TokenType::Ident) && !is(nameAt, e, TokenType::Function)) {
            if (nothing(nameAt, e))
                return failAt(Fault::Missing, t_[colon].begin, t_[nameAt - 1].end, element ? QStringLiteral("::") : QStringLiteral(":"),
                              element ? QStringLiteral("伪元素名") : QStringLiteral("伪类名"));
            return fail(Fault::Unexpected, nameAt,
                        element ? QStringLiteral("“::”后面应是伪元素名") : QStringLiteral("“:”后面应是伪类名"));
        }
        const Token& nameToken = t_[nameAt];
        const bool function = nameToken.is(TokenType::Function);
        const QString name = lowerValue(nameAt);
        const qsizetype argB = nameAt + 1;
        // Without parentheses argE is the name itself, so the step to argE + 1 below leaves i
        // right in both cases. It is moved before any check, so each successful return has it past
        // the whole argument, read or not.
        const qsizetype argE = function ? close_[nameAt] : nameAt;
        i = argE + 1;
        // As written, its letter case kept: ":ActiveHover", "::part()".
        const QString shown = text(t_[colon].begin, nameToken.end) + (function ? QStringLiteral(")") : QString());
        const qsizetype shownBegin = t_[colon].begin;
        const qsizetype shownEnd = nameToken.end;
        // Marks the colon and the name but not the argument, so ":not(.a, .b)" is shown as
        // ":not()" and the message stays short.
        const auto failHere = [&](Fault f, QString what = {}) {
            return failAt(f, shownBegin, shownEnd, shown, std::move(what));
        };

        if (element || (!function && oneOf(name, kLegacyPseudoElements))) {
            // Comes before the name is looked up, so inside :not() even an unknown pseudo-element
            // is reported as out of place.
            if (!ctx.pseudoElements)
                return failHere(Fault::NotAllowedHere, ctx.owner);
            // These starting values are for vendor names outside the table: parentheses are
            // optional and any pseudo-class may follow. A table row replaces both, and the
            // "-webkit-" branch narrows what may follow.
            After after = After::Vendor;
            Argument argument = Argument::Optional;
            bool known = false;
            for (const PseudoElement& p : kPseudoElements) {
                if (p.name == name) {
                    after = p.after;
                    argument = p.argument;
                    known = true;
                }
            }
            if (!known && hasVendorPrefix(name)) {
                known = true;
                if (name.startsWith(u"-webkit-"))
                    after = oneOf(name, kScrollbarParts) ? After::Scrollbar : After::UserAction;
            }
            if (!known)
                return failHere(Fault::UnknownPseudoElement);
            // The table row describes the bare "::cue"; with an argument it no longer takes the
            // user's actions, so "::cue:hover" passes and "::cue(b):hover" doesn't.
            if (name == u"cue" && function)
                after = After::Nothing;
            if ((argument == Argument::None && function) || (argument == Argument::Required && !function))
                return failHere(Fault::BadArgument,
                                function ? QStringLiteral("它不带括号和参数") : QStringLiteral("它要带括号和参数"));
            if (state.pseudoElement != kNone && !elementAfter(state.after, name, function))
                return failHere(Fault::AfterPseudoElement, state.shown);
            if (function && !pseudoElementArgument(name, argB, argE, shown, shownBegin, shownEnd))
                return false;
            // Written only after all checks, because those compare with the pseudo-element before
            // this one. For "::part(x)::before" the second is tested against ::part(), and from
            // here on what follows must suit ::before.
            state.pseudoElement = colon;
            state.after = after;
            state.shown = shown;
            return true;
        }

        if (state.pseudoElement != kNone && !classAfter(state.after, name, function))
            return failHere(Fault::AfterPseudoElement, state.shown);
        if (hasVendorPrefix(name)) {
            // The one vendor function whose argument is read, as a list of compounds. Others are
            // accepted whole, though scan() has still paired their brackets and noted bad tokens.
            if (function && name == u"-webkit-any") {
                Context inner;
                inner.pseudoElements = false;
                inner.compoundOnly = true;
                inner.inHas = ctx.inHas;
                inner.owner = shown;
                return list(argB, argE, inner, shownBegin, shownEnd);
            }
            return true;  // another engine's, with whatever argument it takes
        }
        // The order of the two lookups matters for "host", which is in both tables: the bare
        // ":host" passes at the first, while ":not" without parentheses falls to the second and is
        // told it lacks them.
        if (!function) {
            if (oneOf(name, kPseudoClasses))
                return true;
            if (oneOf(name, kFunctionalPseudoClasses))
                return failHere(Fault::Missing, QStringLiteral("括号和参数"));
            return failHere(Fault::UnknownPseudoClass);
        }
        if (name == u"is" || name == u"where")
            return true;  // a forgiving list: what it cannot read it leaves out
        // After a pseudo-element :not() can't take any selector, only states that element may
        // have: "::part(x):not(:hover)" passes, "::part(x):not(.a)" doesn't. After a vendor's
        // pseudo-element of unknown kind the general list below is used.
        if (name == u"not" && state.pseudoElement != kNone && state.after != After::Vendor) {
            if (!statesAfter(state.after, argB, argE))
                return failHere(Fault::BadArgument,
                                QStringLiteral("跟在伪元素“%1”后面的“:not()”里只能是它可以有的状态").arg(state.shown));
            return true;
        }
        if (name == u"not" || name == u"has") {
            // inHas is handed down through the lists in between, so ":has(:not(:has(a)))" is
            // refused as well as a direct nesting.
            if (name == u"has" && ctx.inHas)
                return failHere(Fault::NotAllowedHere, QStringLiteral(":has()"));
            Context inner;
            inner.relative = name == u"has";
            inner.pseudoElements = false;
            inner.inHas = ctx.inHas || name == u"has";
            inner.owner = shown;
            return list(argB, argE, inner, shownBegin, shownEnd);
        }
        if (name.startsWith(u"nth-")) {
            if (!oneOf(name, {u"nth-child", u"nth-last-child", u"nth-of-type", u"nth-last-of-type"}))
                return failHere(Fault::UnknownPseudoClass);
            // Only nth-child and nth-last-child can carry "of" and a list; the two ending in
            // "of-type" stop after An+B.
            const bool of = !name.endsWith(u"of-type");
            const QString hint = of ? QStringLiteral("应是 An+B 的形式（如 2n+1、odd、3），可再跟“of 选择符”")
                                    : QStringLiteral("应是 An+B 的形式，如 2n+1、odd、3");
            qsizetype k = anPlusB(argB, argE);
            if (k < 0)
                return failHere(Fault::BadArgument, hint);
            k = skipWs(k, argE);
            if (k >= argE)
                return true;
            if (!of || !is(k, argE, TokenType::Ident) || value(k) != u"of")
                return failHere(Fault::BadArgument, hint);
            Context inner;
            inner.inHas = ctx.inHas;
            inner.owner = shown;
            // The word "of" is passed as the owner, so ":nth-child(2n of )" is reported as missing
            // a selector after "of", not after the name.
            return list(k + 1, argE, inner, t_[k].begin, t_[k].end);
        }
        if (name == u"lang" || name == u"dir" || name == u"state") {
            if (!oneName(argB, argE))
                return failHere(Fault::BadArgument, name == u"lang" ? QStringLiteral("应是一个语言代码，如 zh-CN")
                                                    : name == u"dir" ? QStringLiteral("应是 ltr 或 rtl")
                                                                     : QStringLiteral("应是一个名称"));
            return true;
        }
        if (name == u"host" || name == u"host-context") {
            Context inner;
            inner.pseudoElements = false;
            inner.compoundOnly = true;
            inner.single = true;
            inner.inHas = ctx.inHas;
            inner.owner = shown;
            return list(argB, argE, inner, shownBegin, shownEnd);
        }
        if (name == u"active-view-transition-type") {
            if (!nameList(argB, argE))
                return failHere(Fault::BadArgument, QStringLiteral("应是逗号分隔的名称"));
            return true;
        }
        // A known name that takes no argument is told so, as with ":hover(x)", rather than being
        // called unknown.
        if (oneOf(name, kPseudoClasses))
            return failHere(Fault::BadArgument, QStringLiteral("它不带括号和参数"));
        return failHere(Fault::UnknownPseudoClass);
    }

    // Checks the argument in [b, e) by the pseudo-element's name. The checks end in "|| bad(...)",
    // which records the fault and gives false, so the hint is built only on failure.
    bool pseudoElementArgument(const QString& name, qsizetype b, qsizetype e, const QString& shown,
                               qsizetype nameBegin, qsizetype nameEnd)
    {
        const auto bad = [&](QString hint) {
            return failAt(Fault::BadArgument, nameBegin, nameEnd, shown, std::move(hint));
        };
        if (name == u"slotted" || name == u"cue") {
            Context inner;
            inner.pseudoElements = false;
            inner.compoundOnly = true;
            // ::slotted() takes a single compound, ::cue() a list of them: "::cue(b, i)" passes
            // and "::slotted(b, i)" fails at the comma.
            inner.single = name == u"slotted";
            inner.owner = shown;
            return list(b, e, inner, nameBegin, nameEnd);
        }
        if (name == u"part") {
            qsizetype names = 0;
            for (qsizetype k = b; k < e; ++k) {
                if (is(k, e, TokenType::Ident))
                    ++names;
                else if (!ws(k, e))
                    return bad(QStringLiteral("应是一个或几个用空格分开的名称"));
            }
            return names > 0 || bad(QStringLiteral("应是一个或几个用空格分开的名称"));
        }
        if (name == u"highlight")
            return oneName(b, e) || bad(QStringLiteral("应是一个名称"));
        if (name == u"picker") {
            const qsizetype k = skipWs(b, e);
            return (is(k, e, TokenType::Ident) && lowerValue(k) == u"select" && skipWs(k + 1, e) >= e)
                   || bad(QStringLiteral("应是 select"));
        }
        if (name == u"scroll-button") {
            const qsizetype k = skipWs(b, e);
            const bool direction = delim(k, e, u'*')
                                   || (is(k, e, TokenType::Ident)
                                       && oneOf(lowerValue(k), {u"up", u"down", u"left", u"right", u"block-start",
                                                                u"block-end", u"inline-start", u"inline-end",
                                                                u"prev", u"next"}));
            return (direction && skipWs(k + 1, e) >= e) || bad(QStringLiteral("应是 *、up、down、left、right 等方向"));
        }
        if (name.startsWith(u"view-transition-")) {
            // "*" or a name, then classes; or classes alone.
            qsizetype k = skipWs(b, e);
            // Guards against an empty argument. "*", "x", "x.a.b" and ".a" all set it; "()" leaves
            // it false.
            bool any = false;
            if (delim(k, e, u'*') || is(k, e, TokenType::Ident)) {
                ++k;
                any = true;
            }
            for (k = skipWs(k, e); k < e; k = skipWs(k, e)) {
                if (!delim(k, e, u'.') || !is(k + 1, e, TokenType::Ident))
                    return bad(QStringLiteral("应是 * 或一个名称，可带“.类名”"));
                k += 2;
                any = true;
            }
            return any || bad(QStringLiteral("应是 * 或一个名称，可带“.类名”"));
        }
        // Each table entry that can have an argument has returned above, so only vendor names
        // outside the table get here.
        return true;  // a vendor's
    }

    // Pseudo-classes that may follow a pseudo-element, in a list (the argument of its :not()).
    bool statesAfter(After after, qsizetype b, qsizetype e) const
    {
        // Each item is one or more ":name" without a gap: ":hover:focus, :active" passes, ":hover
        // :focus" doesn't, since a space would be a combinator. any is cleared at each comma, so a
        // leading, doubled or trailing comma gives false. Functions and double colons are refused.
        qsizetype k = skipWs(b, e);
        bool any = false;
        while (k < e) {
            if (is(k, e, TokenType::Comma) && any) {
                k = skipWs(k + 1, e);
                any = false;
                continue;
            }
            if (!is(k, e, TokenType::Colon) || !is(k + 1, e, TokenType::Ident) || !classAfter(after, lowerValue(k + 1), false))
                return false;
            k += 2;
            any = true;
            if (ws(k, e)) {
                k = skipWs(k, e);
                if (k < e && !is(k, e, TokenType::Comma))
                    return false;
            }
        }
        return any;
    }

    // One identifier, white space around it.
    bool oneName(qsizetype b, qsizetype e) const
    {
        const qsizetype k = skipWs(b, e);
        return is(k, e, TokenType::Ident) && skipWs(k + 1, e) >= e;
    }

    // Identifiers separated by commas, at least one.
    bool nameList(qsizetype b, qsizetype e) const
    {
        // A comma at the end fails, because the loop then asks for an identifier where the range
        // is over.
        qsizetype k = skipWs(b, e);
        for (;;) {
            if (!is(k, e, TokenType::Ident))
                return false;
            k = skipWs(k + 1, e);
            if (k >= e)
                return true;
            if (!is(k, e, TokenType::Comma))
                return false;
            k = skipWs(k + 1, e);
        }
    }

    // On a number token the flag means it was written as an integer. The sign is read from the
    // source, since An+B depends on it: "n+3" is "n" and the signed number "+3", while "n + 3" has
    // a separate "+" and an unsigned 3.
    bool integer(qsizetype i, qsizetype e) const { return is(i, e, TokenType::Number) && t_[i].flag; }
    bool sign(qsizetype i) const { return s_[t_[i].begin] == u'+' || s_[t_[i].begin] == u'-'; }
    static bool dashDigits(QStringView text)  // "-" and one digit or more
    {
        if (text.size() < 2 || text[0] != u'-')
            return false;
        for (qsizetype k = 1; k < text.size(); ++k)
            if (text[k] < u'0' || text[k] > u'9')
                return false;
        return true;
    }

    // An+B from b (white space before it allowed): the index after it, -1 if it is none.
    qsizetype anPlusB(qsizetype b, qsizetype e) const
    {
        // The tokenizer cuts An+B in several ways, so each is matched by token type. "2n+1" is the
        // dimension "2n" and the number "+1"; "2n-1" is one dimension with the unit "n-1"; "2n- 1"
        // has the unit "n-" and a number; "-n+3" begins with the identifier "-n". Only the form is
        // checked, no value is computed.
        qsizetype i = skipWs(b, e);
        if (i >= e)
            return -1;
        // What follows "n": nothing, a signed integer, or a sign and an integer without one.
        const auto afterN = [&](qsizetype k) -> qsizetype {
            const qsizetype j = skipWs(k, e);
            if (integer(j, e) && sign(j))
                return j + 1;
            if (delim(j, e, u'+') || delim(j, e, u'-')) {
                const qsizetype n = skipWs(j + 1, e);
                // After a separate sign the number may not bring another: "2n + 1" passes, "2n +
                // +1" gives -1.
                return integer(n, e) && !sign(n) ? n + 1 : -1;
            }
            // Returns k, before any white space, since B may be left out: in "2n of .a" the caller
            // skips the space and finds "of". Anything unsuitable, such as the 3 in "2n 3", is
            // also left for the caller to refuse.
            return k;
        };
        // After "n-": an integer without a sign.
        const auto afterNDash = [&](qsizetype k) -> qsizetype {
            const qsizetype j = skipWs(k, e);
            return integer(j, e) && !sign(j) ? j + 1 : -1;
        };
        // The part from "n" on, written as an identifier ("n", "n-", "n-3", "-n" …).
        const auto nPart = [&](QStringView v, qsizetype next) -> qsizetype {
            if (v == u"n")
                return afterN(next);
            if (v == u"n-")
                return afterNDash(next);
            if (v.startsWith(u'n') && dashDigits(v.sliced(1)))
                return next;
            return -1;
        };
        if (is(i, e, TokenType::Ident)) {
            const QString v = lowerValue(i);
            if (v == u"odd" || v == u"even")
                return i + 1;
            // One leading "-" is cut so that "-n", "-n-" and "-n-3" share nPart() with the
            // unsigned forms. A second one stays and matches nothing, so "--n" gives -1.
            return nPart(v.startsWith(u'-') ? QStringView(v).sliced(1) : QStringView(v), i + 1);
        }
        // A "+" before a letter is a token of its own, and the identifier must follow at once:
        // "+n" passes, "+ n" doesn't. A further "-" is refused, as in "+-n".
        if (delim(i, e, u'+') && is(i + 1, e, TokenType::Ident)) {
            const QString v = lowerValue(i + 1);
            return v.startsWith(u'-') ? -1 : nPart(v, i + 2);
        }
        if (integer(i, e))
            return i + 1;
        if (is(i, e, TokenType::Dimension)) {
            // A must be an integer, and here that is read from the source before the unit: "1.5n"
            // and "1e2n" are refused for their "." and "e". Only the number part is searched, so
            // the unit has no influence.
            if (s_.sliced(t_[i].begin, t_[i].unitBegin - t_[i].begin).contains(u'.')
                || s_.sliced(t_[i].begin, t_[i].unitBegin - t_[i].begin).contains(u'e', Qt::CaseInsensitive))
                return -1;
            return nPart(asciiLower(syntax::dimensionUnit(s_, t_[i])), i + 1);
        }
        return -1;
    }
};

}  // namespace

// A new Checker for each call, so calls share no state. The positions in the result are UTF-16
// offsets into this text, and describe() needs the same text to turn them into a character number.
Result checkSelectorList(QStringView text, const Options& options)
{
    return Checker(text, options).run();
}

QString describe(const Result& result, QStringView text)
{
    // Characters as the user counts them: a pair of surrogates is one.
    qsizetype number = 1;
    // Counts from 1 and skips low surrogates: for an emoji followed by a fault at offset 2, the
    // number is 2, not 3. The second bound keeps an offset past the end from being read.
    for (qsizetype k = 0; k < result.at && k < text.size(); ++k)
        if (!text[k].isLowSurrogate())
            ++number;
    QString subject = result.subject;
    // Keeps a message readable when the subject is long, such as a string token; the count is in
    // UTF-16 units.
    if (subject.size() > 40)
        subject = subject.left(40) + u'…';
    const QString place = QStringLiteral("选择符在第 %1 个字符处").arg(number);
    switch (result.fault) {
    case Fault::None:
        return QString();
    case Fault::Missing:
        // Only a selector that is empty or all white space has an empty subject, and naming a
        // position would say nothing there.
        if (subject.isEmpty())
            return QStringLiteral("选择符是空的");
        // A Latin word after Chinese text stands apart: "缺少 id".
        return place + QStringLiteral("不完整：“%1”后面缺少%2%3")
                           .arg(subject, !result.what.isEmpty() && result.what[0].unicode() < 0x80 ? QStringLiteral(" ") : QString(),
                                result.what);
    case Fault::Unexpected:
        return place + QStringLiteral("有不合语法的“%1”").arg(subject)
               + (result.what.isEmpty() ? QString() : QStringLiteral("（%1）").arg(result.what));
    case Fault::UnknownPseudoClass:
        return place + QStringLiteral("的伪类“%1”浏览器不认识").arg(subject);
    case Fault::UnknownPseudoElement:
        return place + QStringLiteral("的伪元素“%1”浏览器不认识").arg(subject);
    case Fault::AfterPseudoElement:
        // Here what holds the pseudo-element that came before, not a hint; for NotAllowedHere it
        // holds the surrounding pseudo-class.
        return place + QStringLiteral("的“%1”不能跟在伪元素“%2”后面").arg(subject, result.what);
    case Fault::BadArgument:
        return place + QStringLiteral("“%1”的参数不合语法：%2").arg(subject, result.what);
    case Fault::NotAllowedHere:
        return place + QStringLiteral("的“%1”不能写在“%2”里").arg(subject, result.what);
    case Fault::UndeclaredNamespace:
        return place + QStringLiteral("的命名空间前缀“%1”没有用 @namespace 声明").arg(subject);
    // No position is given; what carries the limit as a number in text.
    case Fault::TooDeep:
        return QStringLiteral("选择符里的伪类套得太深（超过 %1 层），无法检查").arg(result.what);
    }
    return QString();
}

// Reads each prelude as tokens, so it takes a prefix only where an identifier is followed by a
// string or a url. A prefix declared twice is listed twice, which makes no difference to a lookup.
QStringList declaredNamespaces(const Sheet& sheet)
{
    QStringList prefixes;
    for (const AtRuleRecord& a : sheet.atRules) {
        const QStringView keyword = sheet.view(a.keyword);
        if (keyword.compare(u"@namespace", Qt::CaseInsensitive) != 0)
            continue;
        const QStringView prelude = sheet.view(a.prelude);
        syntax::Tokenizer tokens(prelude);
        Token t = tokens.next();
        while (t.is(TokenType::Whitespace))
            t = tokens.next();
        // A default namespace has no prefix and begins with the string or url itself, so it adds
        // nothing to the list.
        if (!t.is(TokenType::Ident))
            continue;
        const QString prefix = syntax::tokenValue(prelude, t);
        Token next = tokens.next();
        while (next.is(TokenType::Whitespace))
            next = tokens.next();
        // An unquoted url(x) is a single token, while a quoted one comes as the function "url("
        // with a string inside; both forms have to be accepted.
        if (next.is(TokenType::String) || next.is(TokenType::Url)
            || (next.is(TokenType::Function) && syntax::nameEquals(prelude, next, QLatin1StringView("url"))))
            prefixes.append(prefix);
    }
    return prefixes;
}

}  // namespace css::selectors

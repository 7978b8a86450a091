/*
 * Turns the first selector of a list into what an HTML sample must contain to match it, and into a
 * rewritten selector in which states such as :hover are classes the sample can carry.
 * readSelector() cuts the tokens at the first outer comma, enforces the size limits and hands them
 * to Reader. Reader walks down from complex selector to compound to pseudo-class, and comes back
 * to lists for functions such as :not() and :is(). Each compound yields its conditions and its
 * rewritten text in one pass, so the two have to be changed together. Unreadable input at one
 * level fails the whole reading, and budgetNote is set only when a limit was the cause.
 */
#include "preview/preview_selector.h"

#include "css/css_syntax.h"

#include <QRegularExpression>

namespace preview {

using css::syntax::Token;
using css::syntax::TokenType;

namespace {

// Budgets: a selector past them is not built as a sample (the page says why).
constexpr qsizetype kMaxLength = 16 * 1024;  // characters of the first selector
// Checked before each token is stored, so an oversized selector stops the tokenizer early instead
// of filling the vector first. Whitespace tokens count too.
constexpr qsizetype kMaxTokens = 4000;
// Counted for one complex selector at a time: each argument of :is() or :not() starts again from
// zero.
constexpr int kMaxCompounds = 32;
// The outer selector is depth 0 and each functional argument adds one, so eight nested levels are
// read and a ninth is refused. This also bounds the recursion of list(), complex(), compound() and
// pseudo().
constexpr int kMaxDepth = 8;  // functional pseudo-classes inside one another

// Pseudo-elements written with one colon in CSS 2.
bool isLegacyPseudoElement(const QString& name)
{
    // Any other single-colon name is taken for a pseudo-class by pseudo(), apart from the two
    // vendor placeholder spellings it tests for itself.
    return name == u"before" || name == u"after" || name == u"first-line" || name == u"first-letter";
}

// The vendor spellings the preview engine does not read, as the standard pseudo-element.
QString standardPseudoElement(const QString& name)
{
    // pseudo() compares the result with the name it passed in: a difference makes it write the
    // standard name after "::" instead of copying the source text.
    if (name == u"-moz-placeholder" || name == u"-ms-input-placeholder"
        || name == u"-webkit-input-placeholder")
        return QStringLiteral("placeholder");
    if (name == u"-moz-selection" || name == u"-webkit-selection")
        return QStringLiteral("selection");
    return name;
}

// One compound in its two forms: the conditions the sample has to meet, and the text that selects
// it in the copy. The pseudo-element is kept out of main so that top() can report the target
// element without it, and so that states written after a pseudo-element still land before it.
struct Parsed {
    Compound compound;
    QString main;  // the rewritten compound before its pseudo-element
    QString pseudo;  // the rewritten pseudo-element ("::before"), or " .qh-selection"
};

// Adds what the sample needs for `from` to the compound `into` (the argument of :is()).
void merge(Compound& into, const Compound& from)
{
    // Where only one value can hold (tag, id, lang, dir) the compound's own value wins, and "*"
    // counts as no tag. Lists and flags add up instead. So "*:is(p.x)" becomes tag p with class x,
    // while "a:is(p.x)" stays tag a and gains class x.
    if (into.tag.isEmpty() || into.tag == u"*")
        into.tag = from.tag;
    if (into.id.isEmpty())
        into.id = from.id;
    into.classes += from.classes;
    into.attributes.insert(into.attributes.end(), from.attributes.begin(), from.attributes.end());
    into.states += from.states;
    into.positions.insert(into.positions.end(), from.positions.begin(), from.positions.end());
    into.empty = into.empty || from.empty;
    into.notEmpty = into.notEmpty || from.notEmpty;
    into.hasSibling = into.hasSibling || from.hasSibling;
    into.hasTypeSibling = into.hasTypeSibling || from.hasTypeSibling;
    into.root = into.root || from.root;
    into.statesAsAttributes = into.statesAsAttributes || from.statesAsAttributes;
    into.negatedTags += from.negatedTags;
    if (into.lang.isEmpty())
        into.lang = from.lang;
    if (into.dir.isEmpty())
        into.dir = from.dir;
    into.has.insert(into.has.end(), from.has.begin(), from.has.end());
}

// What :not(argument) asks of the sample, for an argument that is one compound.
void negate(Compound& into, const Compound& argument)
{
    // A position is kept and flipped, not dropped: :not(:first-child) becomes the position a=0,
    // b=1 with negated set. Ids, classes and states of the argument are not recorded here, so they
    // are never added to the sample on account of :not().
    for (Position p : argument.positions) {
        p.negated = !p.negated;
        into.positions.push_back(p);
    }
    // :only-child is first and last at once; not being it needs a sibling.
    const auto only = [&](bool ofType) {
        // Looks for both an unnegated first and an unnegated last position of the same kind, which
        // is how pseudo() stores :only-child and :only-of-type. Writing :first-child:last-child
        // gives the same pair and is treated alike.
        bool first = false, last = false;
        for (const Position& p : argument.positions)
            if (p.ofType == ofType && !p.negated && p.a == 0 && p.b == 1)
                (p.fromEnd ? last : first) = true;
        return first && last;
    };
    // Two separately negated positions would demand an element that is neither first nor last, so
    // one with siblings on both sides. Not being the only child is weaker: one sibling is enough.
    // The resize takes off exactly the entries the loop above appended, so nothing may be pushed
    // to positions in between.
    if (only(false) || only(true)) {
        // The two positions were negated one by one above; what is asked is only "a sibling".
        into.positions.resize(into.positions.size() - argument.positions.size());
        (only(false) ? into.hasSibling : into.hasTypeSibling) = true;
    }
    // State classes would give the sample a class attribute, and :not([class]) would then stop
    // matching. The flag makes compound() write the states as data attributes instead.
    for (const AttributeCondition& a : argument.attributes)
        if (a.name.compare(QLatin1String("class"), Qt::CaseInsensitive) == 0)
            into.statesAsAttributes = true;
    if (argument.empty)
        into.notEmpty = true;
    // Remembered because the element's tag must differ from it: a sample for :not(p) cannot be a
    // p. "*" names no tag to avoid.
    if (!argument.tag.isEmpty() && argument.tag != u"*")
        into.negatedTags.append(argument.tag);
}

// An+B as in :nth-child(): "odd", "even", "3", "-n+2", "2n - 1".
bool parseAnPlusB(QString text, int* a, int* b)
{
    // With the spaces gone, "2n - 1" and "2n-1" are the same text and the pattern below needs no
    // optional gaps.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    text.remove(space);
    text = text.toLower();
    if (text == u"odd") {
        *a = 2;
        *b = 1;
        return true;
    }
    if (text == u"even") {
        *a = 2;
        *b = 0;
        return true;
    }
    // Groups 1 and 2 are the coefficient and offset of the form with n, group 3 is a plain number.
    // The limit of six digits keeps toInt() within int, so a longer number fails to match instead
    // of overflowing.
    static const QRegularExpression form(QStringLiteral("^([+-]?\\d{0,6})n([+-]\\d{1,6})?$|^([+-]?\\d{1,6})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    // A plain number is a step of zero: "3" gives a=0, b=3, which Position::holdsAt() reads as
    // exactly that index.
    if (m.capturedLength(3) > 0) {
        *a = 0;
        *b = m.captured(3).toInt();
        return true;
    }
    // The coefficient may be missing or a bare sign, which toInt() would turn into 0. "n" gives
    // a=1, "-n+2" gives a=-1, b=2, and "2n" gives a=2, b=0.
    const QString coefficient = m.captured(1);
    *a = coefficient.isEmpty() || coefficient == u"+" ? 1 : coefficient == u"-" ? -1 : coefficient.toInt();
    *b = m.capturedLength(2) > 0 ? m.captured(2).toInt() : 0;
    return true;
}

// A recursive descent over token indexes, where each range is half open, [i, end). A method
// returning false ends the whole reading, so callers pass it on at once and partly filled results
// are not used.
class Reader {
public:
    // Only a view of the source is held, and the token offsets point into it, so the text must
    // outlive the reader.
    Reader(QStringView source, std::vector<Token> tokens) : s_(source), t_(std::move(tokens)) {}

    // The whole token range as one complex selector; rewritten, target, pseudo and bare are
    // written only when it is one.
    bool top(ComplexSelector* out, QString* rewritten, QString* target, QString* pseudo, bool* bare)
    {
        std::vector<Parsed> parts;
        if (!complex(0, qsizetype(t_.size()), false, 0, out, &parts))
            return false;
        // Leaves in target everything up to the last compound's main text. For "a:hover::before"
        // target is "a.qh-hover", pseudo is "::before" and rewritten is both joined. For
        // "p::selection" target and rewritten are both "p .qh-selection" and pseudo is empty. bare
        // is true when nothing stands before a real pseudo-element in the last compound, as in
        // "::before".
        joinParts(*out, parts, target);
        *bare = parts.back().main.isEmpty() && !parts.back().pseudo.startsWith(u' ');
        *pseudo = parts.back().pseudo.startsWith(u' ') ? QString() : parts.back().pseudo;
        if (!pseudo->isEmpty())
            *rewritten = *target + *pseudo;
        else {
            *target += parts.back().pseudo;  // the selection wrapper is an element of its own
            *target = target->trimmed();
            *rewritten = *target;
        }
        return true;
    }

    // Stays empty when the text is simply no selector, so a caller can tell that from one that
    // went past a limit.
    QString budgetNote;

private:
    QStringView s_;
    std::vector<Token> t_;

    QString text(const Token& t) const { return s_.mid(t.begin, t.end - t.begin).toString(); }
    QString value(const Token& t) const { return css::syntax::tokenValue(s_, t); }
    // The test against end is part of the helper, so callers can look one or two tokens ahead
    // without checking the range themselves.
    bool isDelim(qsizetype i, qsizetype end, char16_t c) const
    {
        return i < end && t_[i].isDelim(s_, c);
    }
    bool is(qsizetype i, qsizetype end, TokenType type) const { return i < end && t_[i].is(type); }
    qsizetype skipSpace(qsizetype i, qsizetype end) const
    {
        while (is(i, end, TokenType::Whitespace))
            ++i;
        return i;
    }
    // The index of the token that closes the block opened at i (or end).
    qsizetype closing(qsizetype i, qsizetype end) const
    {
        // The token at i opens the block and brings the depth to 1, so i must be an opening token.
        // A result equal to end means the block is never closed, which callers treat as a failure.
        int depth = 0;
        for (; i < end; ++i) {
            if (t_[i].opensBlock())
                ++depth;
            else if (t_[i].is(TokenType::RightParen) || t_[i].is(TokenType::RightBracket)
                     || t_[i].is(TokenType::RightBrace)) {
                if (--depth == 0)
                    return i;
            }
        }
        return end;
    }

    // The rewritten text of a complex selector from its parts; the last part's pseudo-element
    // is left to the caller.
    static void joinParts(const ComplexSelector& c, const std::vector<Parsed>& parts, QString* head)
    {
        head->clear();
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                const Combinator k = c.combinators[i - 1];
                *head += k == Combinator::Descendant ? QStringLiteral(" ")
                                                     : QStringLiteral(" ") + QChar(char16_t(k)) + u' ';
            }
            *head += parts[i].main;
            if (i + 1 < parts.size())
                *head += parts[i].pseudo;
        }
    }

    // A selector list in [i, end): every selector read into *all, the list rewritten.
    bool list(qsizetype i, qsizetype end, bool relative, int depth, std::vector<ComplexSelector>* all,
              QString* rewritten)
    {
        // Tested on entry, before anything is read, since every functional pseudo-class with
        // selectors inside comes through here with its depth raised by one.
        if (depth > kMaxDepth) {
            budgetNote = QStringLiteral("选择符里的伪类套得太深，样例不按它生成。");
            return false;
        }
        rewritten->clear();
        while (true) {
            // Finds the comma that ends this selector, passing over those in nested blocks: in
            // "a:is(b, c), d" the first stop is the comma before d.
            qsizetype stop = i;
            int nesting = 0;
            for (; stop < end; ++stop) {
                if (t_[stop].opensBlock())
                    ++nesting;
                else if (t_[stop].is(TokenType::RightParen) || t_[stop].is(TokenType::RightBracket))
                    --nesting;
                else if (nesting == 0 && t_[stop].is(TokenType::Comma))
                    break;
            }
            ComplexSelector c;
            std::vector<Parsed> parts;
            // One unreadable selector fails the whole list. An empty argument or a trailing comma
            // fails as well, because complex() finds no compound there. After success the list
            // therefore holds at least one selector, each with at least one compound, and pseudo()
            // relies on that when it takes front() and back().
            if (!complex(i, stop, relative, depth, &c, &parts))
                return false;
            QString head;
            joinParts(c, parts, &head);
            if (!rewritten->isEmpty())
                *rewritten += QStringLiteral(", ");
            if (relative && c.leading != Combinator::Descendant)
                *rewritten += QChar(char16_t(c.leading)) + u' ';
            *rewritten += (head + parts.back().pseudo).trimmed();
            all->push_back(std::move(c));
            if (stop >= end)
                return true;
            i = stop + 1;
        }
    }

    bool complex(qsizetype i, qsizetype end, bool relative, int depth, ComplexSelector* out,
                 std::vector<Parsed>* parts)
    {
        i = skipSpace(i, end);
        // Returns the combinator character, or 0 when there is none. The enumerators have the
        // values of these characters, so the result is cast straight to Combinator here and back
        // to text in joinParts().
        const auto combinatorAt = [&](qsizetype k) -> int {
            for (const char16_t c : {u'>', u'+', u'~'})
                if (isDelim(k, end, c))
                    return c;
            return 0;
        };
        // Only the argument of :has() may begin with a combinator, as in ":has(> img)". Elsewhere
        // compound() meets the ">" first and fails.
        if (relative && combinatorAt(i)) {
            out->leading = Combinator(char16_t(combinatorAt(i)));
            i = skipSpace(i + 1, end);
        }
        while (true) {
            if (int(parts->size()) >= kMaxCompounds) {
                budgetNote = QStringLiteral("选择符的部分太多，样例不按它生成。");
                return false;
            }
            Parsed p;
            if (!compound(&i, end, depth, &p))
                return false;
            out->compounds.push_back(p.compound);
            parts->push_back(std::move(p));
            // i stays where the compound ended, so the gap can be judged: in "a > b" a combinator
            // follows the space, in "a b" the space itself is the descendant combinator. The
            // symbol must be tested first, or the space before ">" would count as a combinator of
            // its own.
            const qsizetype afterSpace = skipSpace(i, end);
            if (afterSpace >= end)
                return true;
            if (!out->compounds.back().pseudoElement.isEmpty())
                return false;  // a pseudo-element ends the selector
            if (const int c = combinatorAt(afterSpace)) {
                out->combinators.push_back(Combinator(char16_t(c)));
                i = skipSpace(afterSpace + 1, end);
            } else if (afterSpace > i) {
                out->combinators.push_back(Combinator::Descendant);
                i = afterSpace;
            } else {
                return false;  // something that is no part of a selector
            }
            if (i >= end)
                return false;  // a combinator with nothing after it
        }
    }

    // One compound selector from *i; *i is left after it.
    bool compound(qsizetype* at, qsizetype end, int depth, Parsed* p)
    {
        qsizetype i = *at;
        Compound& c = p->compound;
        bool any = false;
        // A namespace prefix ("svg|", "*|", "|") is read past: the sample is HTML.
        if ((is(i, end, TokenType::Ident) || isDelim(i, end, u'*')) && isDelim(i + 1, end, u'|')
            && (is(i + 2, end, TokenType::Ident) || isDelim(i + 2, end, u'*'))) {
            // The prefix stays in the rewritten text but not in the tag: "svg|a" gives main
            // "svg|a" and tag "a".
            p->main += text(t_[i]) + u'|';
            i += 2;
        } else if (isDelim(i, end, u'|') && (is(i + 1, end, TokenType::Ident) || isDelim(i + 1, end, u'*'))) {
            p->main += u'|';
            i += 1;
        }
        if (is(i, end, TokenType::Ident)) {
            // Lowercased for comparisons such as the one in merge(); the rewritten text keeps the
            // case as written.
            c.tag = value(t_[i]).toLower();
            p->main += text(t_[i++]);
            any = true;
        } else if (isDelim(i, end, u'*')) {
            c.tag = QStringLiteral("*");
            p->main += u'*';
            ++i;
            any = true;
        } else if (isDelim(i, end, u'&')) {
            // A nesting selector with no rule around it stands for the root.
            c.root = true;
            p->main += QStringLiteral(":root");
            ++i;
            any = true;
        }
        while (i < end) {
            const Token& t = t_[i];
            if (t.is(TokenType::Hash)) {
                if (!t.flag || !p->pseudo.isEmpty())
                    return false;  // "#1a" is no id selector
                // The decoded value goes to the sample, the source spelling to the copy. Escapes
                // thus stay valid in the selector while the sample gets the real characters.
                c.id = value(t);
                p->main += text(t);
                ++i;
            } else if (t.isDelim(s_, u'.')) {
                if (!is(i + 1, end, TokenType::Ident) || !p->pseudo.isEmpty())
                    return false;
                c.classes.append(value(t_[i + 1]));
                p->main += u'.' + text(t_[i + 1]);
                i += 2;
            } else if (t.is(TokenType::LeftBracket)) {
                const qsizetype close = closing(i, end);
                if (close >= end || !attribute(i + 1, close, &c) || !p->pseudo.isEmpty())
                    return false;
                // Copied from the source whole, so a case flag that attribute() checks but does
                // not store still works in the copy.
                p->main += s_.mid(t.begin, t_[close].end - t.begin);
                i = close + 1;
            } else if (t.is(TokenType::Colon)) {
                if (!pseudo(&i, end, depth, p))
                    return false;
            } else {
                // Ends the compound without judging what comes next; complex() decides whether it
                // is a space, a combinator or an error.
                break;
            }
            any = true;
        }
        // Nothing was read: the range is empty, or it starts with something like the second ">" in
        // "a > > b".
        if (!any)
            return false;
        // Done after the whole compound is read, since :not([class]) may come after the state it
        // affects. "a:hover:not([class])" first becomes "a.qh-hover:not([class])" and then
        // "a[data-qh-hover]:not([class])". States merged from :is() are in the list as well, and
        // their text is already part of main.
        if (c.statesAsAttributes)
            for (const QString& state : std::as_const(c.states)) {
                const QString name = cssIdentifier(stateClass(state));
                // The lookahead keeps a short name from matching the start of a longer one:
                // without it "qh-focus" would also hit ".qh-focus-within".
                const QRegularExpression written(QStringLiteral("\\.") + QRegularExpression::escape(name)
                                                 + QStringLiteral("(?![-\\w])"));
                p->main.replace(written, QStringLiteral("[data-") + name + u']');
            }
        if (p->main.isEmpty() && p->pseudo.isEmpty())
            p->main = QStringLiteral("*");  // all it said was :has(…), which the copy leaves out
        *at = i;
        return true;
    }

    bool attribute(qsizetype i, qsizetype end, Compound* c)
    {
        i = skipSpace(i, end);
        // "|=" arrives as a DashMatch token, not as a "|" delimiter, so "[lang|=en]" is not
        // mistaken for a namespace.
        if ((is(i, end, TokenType::Ident) || isDelim(i, end, u'*')) && isDelim(i + 1, end, u'|'))
            i += 2;  // a namespace
        else if (isDelim(i, end, u'|'))
            i += 1;
        if (!is(i, end, TokenType::Ident))
            return false;
        AttributeCondition a;
        a.name = value(t_[i]);
        i = skipSpace(i + 1, end);
        if (i < end) {
            const Token& op = t_[i];
            if (op.isDelim(s_, u'='))
                a.op = u'=';
            else if (op.is(TokenType::IncludeMatch))
                a.op = u'~';
            else if (op.is(TokenType::DashMatch))
                a.op = u'|';
            else if (op.is(TokenType::PrefixMatch))
                a.op = u'^';
            else if (op.is(TokenType::SuffixMatch))
                a.op = u'$';
            else if (op.is(TokenType::SubstringMatch))
                a.op = u'*';
            else
                return false;
            i = skipSpace(i + 1, end);
            // An unquoted value must be an identifier, so "[x=1]" is refused while "[x='1']" is
            // read.
            if (!is(i, end, TokenType::Ident) && !is(i, end, TokenType::String))
                return false;
            a.value = value(t_[i]);
            i = skipSpace(i + 1, end);
            if (is(i, end, TokenType::Ident)) {  // the case flag
                const QString flag = value(t_[i]).toLower();
                if (flag != u"i" && flag != u"s")
                    return false;
                i = skipSpace(i + 1, end);
            }
            if (i < end)
                return false;
        }
        c->attributes.push_back(a);
        return true;
    }

    // A pseudo-class or pseudo-element from the colon at *at.
    bool pseudo(qsizetype* at, qsizetype end, int depth, Parsed* p)
    {
        const qsizetype start = *at;
        qsizetype i = start + 1;
        Compound& c = p->compound;
        // A double colon comes as two Colon tokens. The name has to follow directly, so "a: hover"
        // fails on the whitespace.
        const bool element = is(i, end, TokenType::Colon);
        if (element)
            ++i;
        if (i >= end || !(t_[i].is(TokenType::Ident) || t_[i].is(TokenType::Function)))
            return false;
        const Token& nameToken = t_[i];
        const QString name = value(nameToken).toLower();
        const bool function = nameToken.is(TokenType::Function);
        const qsizetype close = function ? closing(i, end) : i;
        if (function && close >= end)
            return false;
        // Without a function close is the name token itself, so the next position and the copied
        // text come out right in both cases. The position is moved before the name is looked at,
        // and every accepted branch relies on that.
        const qsizetype argBegin = i + 1, argEnd = close;
        *at = close + 1;
        const QString written = s_.mid(t_[start].begin, t_[close].end - t_[start].begin).toString();

        // Pseudo-elements, also the old one-colon spellings and the vendor placeholder classes.
        const bool legacy = !element && !function && isLegacyPseudoElement(name);
        const bool placeholderClass = !element && !function
            && (name == u"-ms-input-placeholder" || name == u"-moz-placeholder");
        if (element || legacy || placeholderClass) {
            if (!c.pseudoElement.isEmpty())
                return false;
            // Selected text is shown by a wrapper element inside the target, hence the descendant
            // class for ::selection. The leading space of that text is what top() tests to tell
            // the wrapper from a real pseudo-element.
            c.pseudoElement = standardPseudoElement(name);
            if (c.pseudoElement == u"selection")
                p->pseudo = QStringLiteral(" .") + stateClass(QStringLiteral("selection"));
            else if (c.pseudoElement != name)
                p->pseudo = QStringLiteral("::") + c.pseudoElement;
            else
                p->pseudo = written;
            return true;
        }
        // After a pseudo-element only states follow (::-webkit-scrollbar-thumb:hover); the
        // sample's element carries them.
        if (!p->pseudo.isEmpty() && (function || !isState(name)))
            return false;

        if (!function) {
            if (name == u"root" || name == u"scope") {
                c.root = true;
                p->main += written;
            } else if (name == u"empty") {
                c.empty = true;
                p->main += written;
            } else if (const int kind = structural(name); kind >= 0) {
                // Kind 7, :only-of-type, has all three bits set and pushes two positions of type,
                // one from each end. The pair is what negate() looks for.
                const bool ofType = kind & 1;
                if (kind & 2)
                    c.positions.push_back(Position{ofType, false, 0, 1, false});
                if (kind & 4)
                    c.positions.push_back(Position{ofType, true, 0, 1, false});
                p->main += written;
            } else {
                // Every name not handled above becomes a state, known or not: ":hover" adds
                // "hover" to the sample's states and ".qh-hover" to the copy. Both sides go
                // through stateClass(), which keeps them in step.
                c.states.append(name);
                p->main += u'.' + cssIdentifier(stateClass(name));
            }
            return true;
        }

        if (name == u"not") {
            std::vector<ComplexSelector> arguments;
            QString inner;
            if (!list(argBegin, argEnd, false, depth + 1, &arguments, &inner))
                return false;
            // None of the arguments may match, so each of them is negated, unlike :is(), where
            // satisfying the first is enough. Arguments with combinators add no condition but
            // still stand in the rewritten text.
            for (const ComplexSelector& a : arguments)
                if (a.compounds.size() == 1)
                    negate(c, a.compounds.front());
            p->main += QStringLiteral(":not(") + inner + u')';
        } else if (name == u"is" || name == u"where" || name == u"matches" || name == u"-webkit-any"
                   || name == u"-moz-any") {
            std::vector<ComplexSelector> arguments;
            QString inner;
            if (!list(argBegin, argEnd, false, depth + 1, &arguments, &inner))
                return false;
            // One matching argument is enough, so the sample follows the first. Its last compound
            // is the one that describes this same element.
            merge(c, arguments.front().compounds.back());
            const bool known = name == u"is" || name == u"where" || name == u"-webkit-any";
            // The text of a Function token includes its parenthesis, which is why only the closing
            // one is added. Names outside the known three are written as :is().
            p->main += u':' + (known ? text(nameToken) : QStringLiteral("is(")) + inner + u')';
        } else if (name == u"has") {
            std::vector<ComplexSelector> arguments;
            QString inner;
            if (!list(argBegin, argEnd, true, depth + 1, &arguments, &inner))
                return false;
            c.has.push_back(arguments.front());  // the sample has it; the copy does not ask
        } else if (name == u"nth-child" || name == u"nth-last-child" || name == u"nth-of-type"
                   || name == u"nth-last-of-type") {
            qsizetype ofAt = argEnd;
            for (qsizetype k = argBegin; k < argEnd; ++k)
                if (t_[k].is(TokenType::Ident) && value(t_[k]).toLower() == u"of")
                    ofAt = k;
            Position pos;
            pos.ofType = name.endsWith(u"of-type");
            pos.fromEnd = name.startsWith(u"nth-last");
            // An+B is cut from the source text because tokens divide it in many ways. With no
            // argument both ends are the closing parenthesis, and parseAnPlusB() refuses the empty
            // text.
            const qsizetype anBegin = argBegin < argEnd ? t_[argBegin].begin : t_[close].begin;
            const qsizetype anEnd = ofAt < argEnd ? t_[ofAt].begin : t_[close].begin;
            const QString an = s_.mid(anBegin, anEnd - anBegin).toString();
            if (!parseAnPlusB(an, &pos.a, &pos.b))
                return false;
            if (ofAt < argEnd) {
                // "of S": the sample is S as well; the copy counts all siblings.
                std::vector<ComplexSelector> arguments;
                QString inner;
                if (pos.ofType || !list(ofAt + 1, argEnd, false, depth + 1, &arguments, &inner))
                    return false;
                merge(c, arguments.front().compounds.back());
            }
            c.positions.push_back(pos);
            p->main += u':' + text(nameToken) + an.trimmed() + u')';
        } else if (name == u"lang") {
            const qsizetype k = skipSpace(argBegin, argEnd);
            if (!is(k, argEnd, TokenType::Ident) && !is(k, argEnd, TokenType::String))
                return false;
            // The first language is enough for the sample; the copy keeps the full argument list.
            c.lang = value(t_[k]);
            p->main += written;
        } else if (name == u"dir") {
            const qsizetype k = skipSpace(argBegin, argEnd);
            if (!is(k, argEnd, TokenType::Ident))
                return false;
            c.dir = value(t_[k]).toLower();
            if (c.dir != u"ltr" && c.dir != u"rtl")
                return false;
            p->main += QStringLiteral("[dir=") + c.dir + u']';  // the engine has no :dir() yet
        } else {
            // Any other function (:host(), :state(), …) is a state of the sample as well.
            c.states.append(name);
            p->main += u'.' + cssIdentifier(stateClass(name));
        }
        return true;
    }

    // Must agree with the branches of pseudo(): a name handled there as a structure or a flag is
    // no state, so it may not follow a pseudo-element.
    static bool isState(const QString& name)
    {
        return structural(name) < 0 && name != u"root" && name != u"scope" && name != u"empty";
    }

    // first/last/only child or of type: bit 0 of type, bit 1 first, bit 2 last; -1 otherwise.
    static int structural(const QString& name)
    {
        static const QStringList names = {
            QStringLiteral("first-child"),   QStringLiteral("first-of-type"),
            QStringLiteral("last-child"),    QStringLiteral("last-of-type"),
            QStringLiteral("only-child"),    QStringLiteral("only-of-type"),
        };
        // Runs parallel to the names above, entry by entry, so both lists have to change together.
        static const int kinds[] = {2, 3, 4, 5, 6, 7};
        const qsizetype k = names.indexOf(name);
        return k < 0 ? -1 : kinds[k];
    }
};

}  // namespace

bool Position::holdsAt(int index) const
{
    // index counts from 1. The wider type keeps the subtraction from overflowing for extreme
    // values of b.
    const qint64 n = qint64(index) - b;
    if (a == 0)
        return n == 0;
    // The index must be b plus a whole, non-negative number of steps. For "-n+2", a=-1 and b=2:
    // index 1 gives n=-1 and quotient 1, which holds, while index 3 gives n=1 and quotient -1,
    // which does not.
    return n % a == 0 && n / a >= 0;
}

QString stateClass(const QString& state)
{
    // Returns the plain class name, as a class attribute would hold it. In a selector it still has
    // to pass through cssIdentifier(), because a state's name can contain escaped characters.
    return QStringLiteral("qh-") + state;
}

QString cssIdentifier(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80
            || c == u'-' || digit;
        // An identifier may not start with a digit, nor with a hyphen and a digit, so that digit
        // is escaped: "1a" becomes "\31 a" and "-1" becomes "-\31 ". A lone "-" is no identifier
        // either and is escaped too.
        const bool leadingDigit = digit && (i == 0 || (i == 1 && name[0] == u'-'));
        if (plain && !leadingDigit && !(c == u'-' && i == 0 && name.size() == 1))
            out += QChar(c);
        else
            out += u'\\' + QString::number(c == 0 ? 0xFFFD : c, 16) + u' ';
    }
    return out;
}

SelectorReading readSelector(QStringView text)
{
    SelectorReading reading;
    // The tokens of the first selector of the list.
    std::vector<Token> tokens;
    css::syntax::Tokenizer tokenizer(text);
    int nesting = 0;
    while (true) {
        // Tokens are drawn one at a time, so text after the comma that ends the first selector is
        // never tokenized.
        const Token t = tokenizer.next();
        if (t.is(TokenType::EndOfInput))
            break;
        if (t.opensBlock())
            ++nesting;
        else if (t.is(TokenType::RightParen) || t.is(TokenType::RightBracket) || t.is(TokenType::RightBrace))
            --nesting;
        else if (nesting == 0 && t.is(TokenType::Comma))
            break;
        // None of these can occur in a selector. Refusing braces here also means that Reader only
        // has to deal with parentheses and brackets.
        if (t.is(TokenType::BadString) || t.is(TokenType::BadUrl) || t.is(TokenType::LeftBrace)
            || t.is(TokenType::RightBrace) || t.is(TokenType::Semicolon))
            return reading;
        if (qsizetype(tokens.size()) >= kMaxTokens || t.end > kMaxLength) {
            reading.budgetNote = QStringLiteral("选择符太长，样例不按它生成。");
            return reading;
        }
        tokens.push_back(t);
    }
    // Leaves nothing of a blank first selector, as in " , a", so the test below catches it.
    while (!tokens.empty() && tokens.back().is(TokenType::Whitespace))
        tokens.pop_back();
    if (tokens.empty())
        return reading;
    Reader reader(text, std::move(tokens));
    reading.ok = reader.top(&reading.selector, &reading.rewritten, &reading.target, &reading.pseudoElement,
                            &reading.bareSubject);
    reading.budgetNote = reader.budgetNote;
    return reading;
}

}  // namespace preview

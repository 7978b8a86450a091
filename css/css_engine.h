#pragma once
// The CSS engine: a tokenizer and parser after CSS Syntax Level 3 that keep the author's text.
//
// parseStyleSheet gives a compact sheet: the source text, and records that point into it, one
// per rule, declaration, grouping context and at-rule. Texts are built only when a caller asks
// (Sheet::text); a view (Sheet::view) costs nothing.
//
// Rules: one per block of declarations, in source order: style rules, the style rules inside
// grouping at-rules (@media, @supports, @layer, @container, @document, @scope ...), nested
// style rules with their selector resolved, and the at-rules that carry declarations
// themselves, with a selector saying where the block stands ("@font-face", "@page :first",
// "@keyframes spin 50%", "@property --x", "@counter-style thumbs"). Statements such as @import,
// @charset and @namespace yield no rule (they are listed among the at-rules).
//
// Nesting: a nested rule's selector is resolved against its parent's ("&" stands for the
// parent, a selector without "&" is a descendant of it, lists on both sides are crossed:
// ".a, .b { & .c {} }" gives ".a .c, .b .c"). A style rule is listed even when it holds only
// nested rules; declarations that follow a nested rule form a further rule with the same
// selector (a continuation). Margin rules and the like add to the selector of the at-rule
// around them ("@page :first @top-left"); the frames of @keyframes are the rules of that
// at-rule. Declarations directly inside a top-level grouping rule belong to no rule and are
// dropped.
//
// Budgets: crossing selector lists doubles the text at every level, so resolved selectors and
// at-rule labels are bounded. One longer than Limits::maxSelector, or one that would take the
// sheet's built texts past Limits::builtMultiple times its own size, is not expanded: that rule
// and everything nested in it are left out, the rest stays, and the sheet carries the warning
// kExpansionTruncated once. Blocks nested deeper than Limits::maxDepth are not taken apart
// (kNestingTooDeep). Nothing recurses without a bound.
//
// Bad input is recovered from as CSS Syntax Level 3 says: unclosed blocks, strings and comments
// end with the input, a piece that is no declaration is dropped up to its ";", a stray "}" at
// the top level becomes part of the next rule's selector.
//
// Selectors, values and preludes are the source text with comments removed and every run of
// white space folded to one space, trimmed; "!important" stays with the value. A comment that
// stands between two tokens becomes one space where removing it would join them ("1px/**/2px"
// stays "1px 2px"); in values and at-rule preludes, where a space changes nothing, it also
// becomes a space between any two tokens unless one of them is punctuation ("url(a)/**/url(b)"
// gives "url(a) url(b)", "a/**/,b" gives "a,b"). In selectors, where a space is a combinator, it
// only does so where the tokens would join ("a/**/.b" stays "a.b"). Unknown properties, vendor
// prefixes and old hacks (*zoom:1, _height:1px, filter:progid:...) are kept.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>

namespace css {

// A piece of text of a parsed sheet: a stretch of the sheet's source that already is its
// folded text, or a stretch of the sheet's own buffer of texts built while parsing (folded
// texts that held comments or odd white space, resolved nested selectors, at-rule labels).
struct TextRef {
    quint32 begin = 0;
    quint32 size : 31 = 0;
    quint32 built : 1 = 0;  // in Sheet::built, not in Sheet::source
};

enum class RuleKind : quint8 {
    Style,        // a style rule, nested ones included
    AtRuleBlock,  // an at-rule carrying declarations: @font-face, @page :first, @property --x ...
    Keyframe,     // a frame of @keyframes
};

struct RuleRecord {
    TextRef selector;           // resolved selector, or the at-rule label ("@keyframes spin 50%")
    quint32 firstDeclaration = 0;  // index into Sheet::declarations; a rule's are contiguous
    quint32 preludeBegin = 0;   // where the prelude of the rule's block begins (its selector or "@")
    quint32 blockBegin = 0;     // just after the block's "{"
    quint32 end = 0;            // just after its "}" (or the end of input for an unclosed block)
    // index into Sheet::contexts; 0 = top level (the kind and the flag share its word: a record
    // is 28 bytes, 45 MB less for eleven million rules)
    quint32 context : 29 = 0;
    RuleKind kind : 2 = RuleKind::Style;
    // The rule has no block of its own: its declarations follow a nested rule, or stand in a
    // grouping rule nested in a style rule. Its span is that of the block it continues.
    bool continuation : 1 = false;
};
static_assert(sizeof(RuleRecord) == 28);

struct DeclarationRecord {
    quint32 begin = 0;            // where the name begins, hack prefix ("*zoom") included
    quint32 nameSize : 31 = 0;    // the name as written runs from begin
    quint32 important : 1 = 0;    // the value ends with !important (kept in the value)
    TextRef value;                // folded
    quint32 end = 0;              // just after its ";", or where the value ends

    TextRef name() const { return TextRef{begin, nameSize, 0}; }
};

// A grouping at-rule occurrence (@media, @supports, @layer, @container, @scope,
// @starting-style, @document ...) that rules stand inside. Contexts form a tree through parent;
// contexts[0] is the top level.
struct ContextRecord {
    quint32 parent = 0;
    TextRef keyword;  // "@media" as written
    TextRef prelude;  // folded
    quint32 begin = 0;
    quint32 end = 0;
};

// Every at-rule met, statements included (@import, @charset, @namespace, @layer a, b;), with
// the grouping context it stands in.
struct AtRuleRecord {
    TextRef keyword;
    TextRef prelude;
    quint32 context = 0;
    quint32 begin = 0;
    quint32 end = 0;  // after its ";" or "}", or where it ends without one
    bool hasBlock = false;
};

// The warnings a sheet may carry (each at most once). The reader adds the sheet's name.
inline const QString kExpansionTruncated = QStringLiteral("样式表嵌套展开过大，已截断");
inline const QString kNestingTooDeep = QStringLiteral("样式表嵌套层数过多，更深的规则没有分解");
inline const QString kSheetTooLong = QStringLiteral("样式表太长，只分解了前面的部分");

struct Limits {
    qsizetype maxSelector = 64 * 1024;  // characters of one resolved selector or label
    qsizetype builtMultiple = 8;        // built texts at most this many times the source ...
    qsizetype builtFloor = 1 << 20;     // ... or this many characters, whichever is more
    int maxDepth = 128;                 // blocks nested deeper are skipped
};

struct Sheet {
    QString source;  // the text parsed (shared with the caller's QString)
    QString built;   // the texts that are not a plain stretch of source
    // Deques grow block by block: no relocation, no moment with two copies.
    std::deque<RuleRecord> rules;
    std::deque<DeclarationRecord> declarations;
    std::deque<ContextRecord> contexts;  // [0] is the top level
    std::deque<AtRuleRecord> atRules;
    QStringList warnings;

    QStringView view(TextRef t) const
    {
        return QStringView(t.built ? built : source).sliced(t.begin, t.size);
    }
    QString text(TextRef t) const { return view(t).toString(); }

    qsizetype ruleCount() const { return qsizetype(rules.size()); }
    QStringView selector(qsizetype rule) const { return view(rules[rule].selector); }
    qsizetype declarationCount(qsizetype rule) const
    {
        const quint32 next = std::size_t(rule + 1) < rules.size() ? rules[rule + 1].firstDeclaration
                                                                  : quint32(declarations.size());
        return qsizetype(next - rules[rule].firstDeclaration);
    }
    // Declaration j (from 0) of a rule.
    const DeclarationRecord& declaration(qsizetype rule, qsizetype j) const
    {
        return declarations[rules[rule].firstDeclaration + j];
    }
    QStringView name(const DeclarationRecord& d) const { return view(d.name()); }
    QStringView value(const DeclarationRecord& d) const { return view(d.value); }
};

// text is kept in the sheet (shared, not copied). A byte-order mark left at its start is
// skipped.
Sheet parseStyleSheet(QString text, const Limits& limits = {});

// How a long text is parsed in pieces.
struct Pieces {
    int threads = 0;                  // at most this many at once; 0: one per core (at most 16)
    qsizetype minPiece = 256 * 1024;  // characters; a text shorter than two pieces is one piece
};

// The sheet parseStyleSheet gives, record for record, read in pieces on several threads at
// once: the text is cut between top-level rules, each piece is parsed on its own, and their
// records are joined in order. A cut is only a guess that the piece before it confirms: that
// piece must stop exactly there, after a whole item, else the text from where it stopped is
// read again in order. A sheet whose built texts would not fit their budget is parsed again in
// one piece, so that the budget ends where it ends for one parse.
Sheet parseStyleSheetInPieces(QString text, const Pieces& pieces = {}, const Limits& limits = {});

// The decoded text of a stylesheet file and the encoding it was read in (used again to save).
struct DecodedText {
    QString text;
    QByteArray encoding;  // "UTF-8", "UTF-16LE", "UTF-16BE", "GB18030", ...
};

// Decoding of stylesheet bytes: a byte-order mark, else an @charset at the very start, else
// valid UTF-8, else GB18030. protocolEncoding (an HTTP charset) wins over @charset when given;
// environmentEncoding (the encoding of the referring page) is used when neither names one.
// Labels are encoding labels as the web knows them ("utf-8", "gb2312", "latin1", ...); an
// unknown label is ignored.
DecodedText decodeStyleSheet(const QByteArray& bytes, const QByteArray& protocolEncoding = {},
                             const QByteArray& environmentEncoding = {});

// The name of the encoding an encoding label stands for ("latin1" -> "windows-1252",
// "gb2312" -> "GB18030"), empty for an unknown label.
QByteArray encodingForLabel(QByteArrayView label);

}  // namespace css

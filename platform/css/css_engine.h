#pragma once
// The CSS engine: a tokenizer and parser after CSS Syntax Level 3 that keep the author's text.
//
// parseStyleSheet gives a flat list of rules, one per block of declarations, in source order:
// style rules, the style rules inside grouping at-rules (@media, @supports, @layer, @container,
// @document, @scope), nested style rules with their selector resolved, and the at-rules that
// carry declarations themselves, with a selector saying where the block stands ("@font-face",
// "@page :first", "@keyframes spin 50%", "@property --x", "@counter-style thumbs").
// Statements such as @import, @charset and @namespace yield no rule.
//
// Nesting: a nested rule's selector is resolved against its parent's ("&" stands for the
// parent, a selector without "&" is a descendant of it, lists on both sides are crossed:
// ".a, .b { & .c {} }" gives ".a .c, .b .c"). A style rule is listed even when it holds only
// nested rules; declarations that follow a nested rule form a further rule with the same
// selector. Margin rules and the like add to the selector of the at-rule around them
// ("@page :first @top-left"); the frames of @keyframes are the rules of that at-rule.
// Declarations directly inside a top-level grouping rule belong to no rule and are dropped.
//
// Bad input is recovered from as CSS Syntax Level 3 says: unclosed blocks, strings and comments
// end with the input, a piece that is no declaration is dropped up to its ";", a stray "}" at
// the top level becomes part of the next rule's selector. Blocks nested more than 128 deep are
// not taken apart; nothing recurses without a bound.
//
// Selector, names and values are the source text with comments removed and every run of white
// space folded to one space, trimmed; "!important" stays with the value. Unknown properties,
// vendor prefixes and old hacks (*zoom:1, _height:1px, filter:progid:...) are kept.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace css {

struct Declaration {
    QString name;
    QString value;
};

struct Rule {
    QString selector;
    QList<Declaration> declarations;
};

struct Sheet {
    QList<Rule> rules;
};

Sheet parseStyleSheet(QStringView text);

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

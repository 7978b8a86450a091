// The flat rule list of the CSS engine (what the rule table is built from) and the decoding of
// stylesheet bytes.
#include "css/css_engine.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// One line per rule: selector{name:value;name:value} (the first `count` rules, or all).
QString render(const css::Sheet& sheet, qsizetype count = -1)
{
    // A count above the number of rules is cut down to it, so asking for one rule of an empty
    // sheet gives an empty text instead of a bad index.
    QStringList lines;
    const qsizetype n = count < 0 ? sheet.ruleCount() : std::min(count, sheet.ruleCount());
    for (qsizetype i = 0; i < n; ++i) {
        QStringList declarations;
        for (qsizetype j = 0; j < sheet.declarationCount(i); ++j) {
            const css::DeclarationRecord& d = sheet.declaration(i, j);
            declarations.append(sheet.name(d).toString() + u':' + sheet.value(d).toString());
        }
        // A rule without declarations still gets its line, as "a{}". The semicolons and the last
        // brace are added here, so they show up in the expected texts even where the source never
        // closed its block.
        lines.append(sheet.selector(i).toString() + u'{' + declarations.join(u';') + u'}');
    }
    return lines.join(u'\n');
}

// The process's resident-memory high-water mark in bytes, since the last reset.
qint64 peakRss()
{
    // The line reads like "VmHWM:   2048 kB". Dropping the six characters of the label, trimming
    // and splitting at the space leaves "2048", which becomes 2097152 bytes.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;  // kB
        }
    }
    // Reached when the status file cannot be opened or has no such line.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// Lowers the high-water mark to what the process holds now, so that each row of a table is
// measured on its own.
void resetPeakRss()
{
    malloc_trim(0);  // what an earlier row freed is given back first
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to this file makes Linux set the peak back to the current resident size. It
    // follows the trim so that memory just given back is not part of the new mark.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// "a{&&{&&{...{x:y}}}}" and the like: the same opening `levels` times around an innermost block.
QString nested(const QString& top, const QString& open, int levels, const QString& inner)
{
    // One more closing brace than levels, for the block of top itself: "a", "&&", 2 and "x:y" give
    // "a{&&{&&{x:y}}}".
    return top + u'{' + (open + u'{').repeated(levels) + inner + QString(levels + 1, u'}');
}

// GB18030 encodes the Chinese characters used here with the same bytes as GBK and GB2312, so one
// helper serves the rows with any of these labels.
QByteArray gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

}  // namespace

class TestCssRules : public QObject {
    Q_OBJECT

private slots:
    void flatList_data()
    {
        // The expected column is what render() prints, one line per rule in the order of the
        // sheet, not a piece of the source.
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("rules");

        // Text as written: comments removed, white space folded and trimmed.
        QTest::newRow("plain") << "a{color:red}" << "a{color:red}";
        QTest::newRow("letter case and colours kept") << "H1 , P{COLOR:#FFF;Margin:0}"
                                                      << "H1 , P{COLOR:#FFF;Margin:0}";
        QTest::newRow("white space folded") << "  a ,\n\tb  >  c\r\n{\n  color :\t red \n  blue ; }"
                                            << "a , b > c{color:red blue}";
        QTest::newRow("comments removed") << "/* head */ a /* x */ > b/**/{/*c*/color/**/: /* v */ red /* w */;}"
                                          << "a > b{color:red}";
        // The double spaces in the string and the blanks inside url( ) must survive, though the
        // same blanks elsewhere in a value would be folded or trimmed.
        QTest::newRow("strings and urls as written")
            << "a{content:\"a  /* b */  c\";background:url( x.png );b:url(\"y z.png\")}"
            << "a{content:\"a  /* b */  c\";background:url( x.png );b:url(\"y z.png\")}";
        QTest::newRow("escapes as written") << ".a\\:b\\31 {font-family:\\5FAE\\8F6F}"
                                            << ".a\\:b\\31 {font-family:\\5FAE\\8F6F}";
        // The value keeps the spelling of the source, blanks included. That a declaration is
        // important is also recorded as a flag, which compactRecords() checks.
        QTest::newRow("important kept in the value")
            << "a{color:red !important;b:c!IMPORTANT;d:e ! important}"
            << "a{color:red !important;b:c!IMPORTANT;d:e ! important}";
        // A name and a colon are enough: "c:" and "d: " are kept as declarations with an empty
        // value.
        QTest::newRow("empty rule and empty value") << "a{}b{c:;d: }" << "a{}\nb{c:;d:}";
        QTest::newRow("CDO and CDC at top level") << "<!-- a{b:c} -->" << "a{b:c}";

        // Unknown properties, vendor prefixes and old hacks stay.
        QTest::newRow("hacks")
            << "a{*zoom:1;_height:1px;#zoom:1;+width:1px;-webkit-box-shadow:0 0 1px #000;foo-bar:baz;color:red\\9;"
               "filter:progid:DXImageTransform.Microsoft.gradient(startColorstr='#80000000', endColorstr='#80000000');"
               "width:expression(document.body.clientWidth > 800 ? \"800px\" : \"auto\")}"
            << "a{*zoom:1;_height:1px;#zoom:1;+width:1px;-webkit-box-shadow:0 0 1px #000;foo-bar:baz;color:red\\9;"
               "filter:progid:DXImageTransform.Microsoft.gradient(startColorstr='#80000000', endColorstr='#80000000');"
               "width:expression(document.body.clientWidth > 800 ? \"800px\" : \"auto\")}";
        // The braces after --block: belong to the value, so "a:b" in them does not become a
        // declaration or a nested rule.
        QTest::newRow("custom properties") << ":root{--main:  #06c ;--empty:;--block:{a:b}}"
                                           << ":root{--main:#06c;--empty:;--block:{a:b}}";

        // Grouping rules are flattened; their own preludes do not show.
        QTest::newRow("grouping rules")
            << "@media screen and (max-width:600px){a{b:c}@supports (display:grid){d:hover{e:f}}}"
               "@layer base{g{h:i}}@container card (min-width: 4em){j{k:l}}@scope (.x){m{n:o}}"
               "@-moz-document url-prefix(){p{q:r}}@starting-style{s{t:u}}"
            << "a{b:c}\nd:hover{e:f}\ng{h:i}\nj{k:l}\nm{n:o}\np{q:r}\ns{t:u}";
        // The loose declaration has no selector to hang on and is dropped. Inside a style rule it
        // does have one; see the nested grouping rule below.
        QTest::newRow("declarations directly in a top-level grouping rule have no owner")
            << "@media print{color:red;a{b:c}}" << "a{b:c}";
        QTest::newRow("statements yield no rule")
            << "@charset \"utf-8\";@import url(a.css) screen;@namespace svg url(http://www.w3.org/2000/svg);"
               "@layer a, b;a{b:c}"
            << "a{b:c}";

        // Nesting: "&" is the parent, no "&" means a descendant, lists are crossed.
        QTest::newRow("nested rules")
            << ".p, .q{color:blue;&:hover{c:d}.r &{e:f}> .s{g:h}& + &{i:j}z:w}"
            << ".p, .q{color:blue}\n.p:hover, .q:hover{c:d}\n.r .p, .r .q{e:f}\n.p > .s, .q > .s{g:h}\n"
               ".p + .p, .q + .q{i:j}\n.p, .q{z:w}";
        // The parent varies slowest: .a with both children, then .b with both. The parent keeps
        // its source text ".a,.b", while the combined list is newly built and joined with a comma
        // and a space.
        QTest::newRow("nested lists crossed") << ".a,.b{.c,&.d{x:y}}" << ".a,.b{}\n.a .c, .a.d, .b .c, .b.d{x:y}";
        // Each level gives a rule of its own even without declarations, and an outer rule comes
        // before the ones nested in it.
        QTest::newRow("nesting two deep") << "a{b{c{d:e}}}" << "a{}\na b{}\na b c{d:e}";
        // An ampersand in quotes does not count as a reference to the parent, so the selector is
        // treated as having none and becomes a descendant of a.
        QTest::newRow("ampersand in a string or attribute stays")
            << "a{[title=\"&\"]{x:y}}" << "a{}\na [title=\"&\"]{x:y}";
        // The declarations directly in the @media take the selector of the enclosing rule, so
        // color:blue comes out as a second rule for a.
        QTest::newRow("nested grouping rule") << "a{color:red;@media print{color:blue;b{c:d}}}"
                                              << "a{color:red}\na{color:blue}\na b{c:d}";
        // "b:" could start a declaration; the block after it makes it a nested rule. The
        // declaration e:f after that goes into a second rule for a, which keeps the source order.
        QTest::newRow("nested rule that looks like a declaration") << "a{b:hover{c:d}e:f}"
                                                                     << "a{}\na b:hover{c:d}\na{e:f}";

        // At-rules that carry declarations say where they stand.
        QTest::newRow("font-face") << "@font-face{font-family:\"微软雅黑\";src:url(a.woff2) format(\"woff2\")}"
                                   << "@font-face{font-family:\"微软雅黑\";src:url(a.woff2) format(\"woff2\")}";
        // A margin box carries the text of its page in front, so it can be told from the same box
        // on another page.
        QTest::newRow("page and its margins")
            << "@page :first{margin:1in;@top-left{content:\"x\"}}@page{size:A4}"
            << "@page :first{margin:1in}\n@page :first @top-left{content:\"x\"}\n@page{size:A4}";
        // The name of the animation comes before each frame selector, with the vendor prefix kept
        // and the double blank after the keyword folded.
        QTest::newRow("keyframes: one rule per frame")
            << "@keyframes spin{from{a:b}50%{c:d}to{e:f}}@-webkit-keyframes  fade {0%,100%{opacity:1}}"
            << "@keyframes spin from{a:b}\n@keyframes spin 50%{c:d}\n@keyframes spin to{e:f}\n"
               "@-webkit-keyframes fade 0%,100%{opacity:1}";
        QTest::newRow("property and counter-style")
            << "@property --x{syntax:'<length>';inherits:false}@counter-style thumbs{system:cyclic;symbols:\"👍\"}"
            << "@property --x{syntax:'<length>';inherits:false}\n@counter-style thumbs{system:cyclic;symbols:\"👍\"}";
        QTest::newRow("font-feature-values, font-palette-values, viewport")
            << "@font-feature-values Font One{font-display:swap;@swash{fancy:1}}"
               "@font-palette-values --p{font-family:X}@-ms-viewport{width:device-width}"
            << "@font-feature-values Font One{font-display:swap}\n@font-feature-values Font One @swash{fancy:1}\n"
               "@font-palette-values --p{font-family:X}\n@-ms-viewport{width:device-width}";

        // Recovery from bad input, as CSS Syntax does it.
        QTest::newRow("unclosed block at the end") << "a{color:red" << "a{color:red}";
        QTest::newRow("unclosed blocks at the end, nested") << "@media print{a{b:c;d{e:f" << "a{b:c}\na d{e:f}";
        // The string runs to the end of the input. The brace in the expected text comes from
        // render(), not from the source.
        QTest::newRow("unclosed string at the end") << "a{content:\"abc" << "a{content:\"abc}";
        QTest::newRow("unclosed comment at the end") << "a{color:red/* never closed" << "a{color:red}";
        // The string stops at the line break, so the semicolon after it separates again. The sheet
        // has two declarations here, content with the value "abc and color with red.
        QTest::newRow("line break ends a string") << "a{content:\"abc\n;color:red}" << "a{content:\"abc;color:red}";
        // A blank or an opening parenthesis spoils an unquoted url, which is then skipped up to
        // the first closing parenthesis. The second one of url(g(h)) is left over and stays in the
        // value; c:d and i:j must still be found.
        QTest::newRow("bad url") << "a{b:url(x y);c:d}e{f:url(g(h));i:j}" << "a{b:url(x y);c:d}\ne{f:url(g(h));i:j}";
        QTest::newRow("stray semicolons") << "a{;;color:red;;;b:c;}" << "a{color:red;b:c}";
        // The extra brace closes nothing and joins the prelude of the next rule, which gets the
        // selector "}d".
        QTest::newRow("stray closing brace at top level") << "a{b:c}}d{e:f}" << "a{b:c}\n}d{e:f}";
        // What has no valid name and colon is dropped up to its semicolon, and the declarations
        // around it stay.
        QTest::newRow("not a declaration") << "a{color red;b:c;!d;e:f}" << "a{b:c;e:f}";
        // Between matched brackets neither ";" nor "}" ends anything, so both values reach their
        // closing bracket and d:e is still part of a.
        QTest::newRow("brackets inside a value are matched") << "a{b:(;});c:[;}];d:e}" << "a{b:(;});c:[;}];d:e}";
        QTest::newRow("rule without a block at the end") << "a{b:c}d e" << "a{b:c}";
        // The at-rule has neither a semicolon nor a block. The brace of a ends both, so b stays a
        // rule of its own.
        QTest::newRow("at-rule block cut by the enclosing block") << "a{@foo bar}b{c:d}" << "a{}\nb{c:d}";
        QTest::newRow("empty input") << "" << "";
        // The mark at the front must not become part of the first selector, where it would read as
        // a letter of the name.
        QTest::newRow("byte-order mark left in the text") << QString(QChar(0xFEFF)) + "a{b:c}" << "a{b:c}";
    }

    void flatList()
    {
        QFETCH(QString, css);
        QFETCH(QString, rules);
        QCOMPARE(render(css::parseStyleSheet(css)), rules);
    }

    // Pathological nesting costs memory, not stack, and the rules around it stay.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("firstRule");
        // Far more levels than a parser with one call per level could take on an ordinary stack.
        const int n = 100000;
        // The closing brace at the end stands inside the open parentheses, so it does not close x.
        // Only the first rule is compared, since what becomes of the rest is not the point.
        QTest::newRow("parentheses in a value")
            << "a{b:c}x{y:" + QString(n, u'(') + "}" << "a{b:c}";
        // The brackets never close and no block follows, so they add no rule after the first.
        QTest::newRow("brackets in a selector") << "a{b:c}" + QString(n, u'[') << "a{b:c}";
        QTest::newRow("nested rules") << "a{b:c;" + QString(n, u'{') << "a{b:c}";
        QTest::newRow("nested rules with selectors") << "a{b:c;" + QString("d{").repeated(n) << "a{b:c}";
        QTest::newRow("nested media rules") << "a{b:c}" + QString("@media x{").repeated(n) << "a{b:c}";
    }

    void deepNesting()
    {
        QFETCH(QString, css);
        QFETCH(QString, firstRule);
        const css::Sheet sheet = css::parseStyleSheet(css);
        QVERIFY(sheet.ruleCount() > 0);
        QCOMPARE(render(sheet, 1), firstRule);
        // Blocks nested past the limit are not taken apart, and the sheet says so.
        const bool deepBlocks = QTest::currentDataTag() == QLatin1String("nested rules")
                                || QTest::currentDataTag() == QLatin1String("nested rules with selectors")
                                || QTest::currentDataTag() == QLatin1String("nested media rules");
        // The whole list is compared, so the warning must appear exactly once however many blocks
        // lie past the limit. Deep parentheses and brackets must give none.
        QCOMPARE(sheet.warnings, deepBlocks ? QStringList{css::kNestingTooDeep} : QStringList{});
    }

    // A comment between two tokens stands for a space where removing it would join them; in
    // values and at-rule preludes also between any two tokens that are not punctuation; never
    // inside a string, never at the start or the end.
    void commentsSeparateTokens_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("rules");
        // Values.
        QTest::newRow("a/**/b") << "x{v:a/**/b}" << "x{v:a b}";
        // Joined, "1px2px" would read as one number with the unit "px2px".
        QTest::newRow("1px/**/2px") << "x{margin:1px/**/2px}" << "x{margin:1px 2px}";
        QTest::newRow("12px/*c*/Arial") << "x{font:12px/*c*/Arial}" << "x{font:12px Arial}";
        // These two would not run together without a space. They get one all the same because this
        // is a value; the selector rows below show the stricter rule.
        QTest::newRow("url(a)/**/url(b)") << "x{background:url(a)/**/url(b)}" << "x{background:url(a) url(b)}";
        QTest::newRow("comment in a string") << "x{content:\"a/*b*/c\"}" << "x{content:\"a/*b*/c\"}";
        // The blanks on both sides and the comment between them fold into a single space.
        QTest::newRow("a /**/ b") << "x{v:a /**/ b}" << "x{v:a b}";
        QTest::newRow("at the start and the end") << "x{color:/*s*/red/*e*/;margin:/**/ 0 /**/}"
                                                  << "x{color:red;margin:0}";
        QTest::newRow("--x:/**/") << "x{--x:/**/}" << "x{--x:}";
        // No space appears next to a comma or just inside the parentheses, because one of the two
        // neighbours is punctuation.
        QTest::newRow("punctuation around it") << "x{font-family:a/**/,/**/b;v:f(/**/a/**/)}"
                                               << "x{font-family:a,b;v:f(a)}";
        // Joined, "50%" would be a percentage, which the source did not write.
        QTest::newRow("number and percent") << "x{v:50/**/%}" << "x{v:50 %}";
        QTest::newRow("several comments in a row") << "x{v:a/*1*//*2*/b}" << "x{v:a b}";
        // Selectors: a space is a combinator there, so only tokens that would join are parted.
        QTest::newRow("selector a/**/b") << "a/**/b{}" << "a b{}";
        // A space here would turn "a with class b" into "b somewhere inside a", so the comment has
        // to vanish. The rows for :hover and [x] guard the same point.
        QTest::newRow("selector a/**/.b") << "a/**/.b{}" << "a.b{}";
        QTest::newRow("selector a/**/:hover") << "a/**/:hover{}" << "a:hover{}";
        QTest::newRow("selector around a combinator") << "a/**/>/**/b{}" << "a>b{}";
        QTest::newRow("selector list") << ".a/**/,/**/.b{}" << ".a,.b{}";
        QTest::newRow("selector a/**/[x]") << "a/**/[x]{}" << "a[x]{}";
        // The comment is resolved before the parent is put in front: "a b" first, then "p a b".
        QTest::newRow("nested selector") << "p{a/**/b{c:d}}" << "p{}\np a b{c:d}";
        // At-rule preludes read as values.
        QTest::newRow("at-rule prelude") << "@page/**/:first/**/{margin:0}@counter-style a/**/b{system:x}"
                                         << "@page :first{margin:0}\n@counter-style a b{system:x}";
    }

    void commentsSeparateTokens()
    {
        QFETCH(QString, css);
        QFETCH(QString, rules);
        QCOMPARE(render(css::parseStyleSheet(css)), rules);
    }

    // The exponential nesting bombs stop expanding: the rules already made stay, the sheet
    // carries the warning once, and the memory the parse takes stays small.
    void nestingBombs_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("firstRule");
        // Every level doubles the selector: a, aa, aaaa. Forty levels in full would need 2 to the
        // power of 40 copies of the name, about a million million.
        QTest::newRow("a{&&{&&{...}}}, 40 levels") << nested(QStringLiteral("a"), QStringLiteral("&&"), 40, QStringLiteral("x:y"))
                                                 << "a{}";
        // Here the list doubles instead of the single selector: two entries at the top, four one
        // level down, 2 to the power of 41 at the innermost.
        QTest::newRow("a,b{a,b{...}}, 40 levels") << nested(QStringLiteral("a,b"), QStringLiteral("a,b"), 40, QStringLiteral("x:y"))
                                                << "a,b{}";
        // Ten entries at the top and a factor of ten for each of the 12 levels would make 10 to
        // the power of 13 selectors.
        QTest::newRow("lists of ten, 12 levels")
            << nested(QStringLiteral(".a0,.a1,.a2,.a3,.a4,.a5,.a6,.a7,.a8,.a9"),
                      QStringLiteral("& .b0,& .b1,& .b2,& .b3,& .b4,& .b5,& .b6,& .b7,& .b8,& .b9"), 12,
                      QStringLiteral("x:y"))
            << ".a0,.a1,.a2,.a3,.a4,.a5,.a6,.a7,.a8,.a9{}";
        // A parent with a long selector list and thousands of children: each child alone fits,
        // together they would be hundreds of megabytes.
        QString parent;
        // Builds ".p0,.p1" up to ".p999", 5889 characters. Only the first entry goes without a
        // comma, as a list must not start with one.
        for (int i = 0; i < 1000; ++i)
            parent += (i ? QStringLiteral(",.p") : QStringLiteral(".p")) + QString::number(i);
        // One child of this list resolves to 8888 characters. All 20000 together would take about
        // 178 million, or 355 MB at two bytes each, so a limit on the single selector alone would
        // not be enough.
        QTest::newRow("many children of a long list") << parent + u'{' + QStringLiteral("c{d:e}").repeated(20000) + u'}'
                                                      << parent + QStringLiteral("{}");
    }

    void nestingBombs()
    {
        QFETCH(QString, css);
        QFETCH(QString, firstRule);
        // The mark is lowered first, so that the growth measured below belongs to this parse and
        // is not hidden by the peak of an earlier row.
        resetPeakRss();
        const qint64 before = peakRss();
        // The plain rule added at the end shows that the parser goes on after it stops expanding;
        // it must come out as the last rule.
        const css::Sheet sheet = css::parseStyleSheet(css + QStringLiteral("after{kept:1}"));
        const qint64 grown = peakRss() - before;
        QVERIFY2(grown < qint64(200) * 1024 * 1024, qPrintable(QString::number(grown)));
        QCOMPARE(sheet.warnings, QStringList{css::kExpansionTruncated});
        // The outermost rule is taken from the source without any expansion, so it is there in
        // full whatever was cut below it.
        QCOMPARE(render(sheet, 1), firstRule);
        QCOMPARE(sheet.selector(sheet.ruleCount() - 1).toString(), QStringLiteral("after"));
        // No resolved selector is longer than the limit, the built texts stay in their budget.
        const css::Limits limits;
        // Walks over all rules, those made before the limit was reached and those after it.
        for (qsizetype i = 0; i < sheet.ruleCount(); ++i)
            QVERIFY(sheet.selector(i).size() <= limits.maxSelector);
        // The budget is the larger of a fixed floor and a multiple of the source size, so a short
        // text still has room for ordinary nesting.
        QVERIFY(sheet.built.size() <= std::max<qsizetype>(limits.builtFloor, limits.builtMultiple * css.size()));
    }

    // Nesting as real sheets write it is expanded in full.
    void realisticNestingUntouched()
    {
        // arg() replaces every %1 of the text, so .card and .panel of one round carry the same
        // number.
        QString css;
        for (int i = 0; i < 200; ++i)
            css += QStringLiteral(".card%1, .panel%1 { color: red; &:hover { color: blue; .icon, .label { "
                                  "margin: 0; & + & { padding: 1px; } } } @media (min-width: 40em) { "
                                  "& .body, & .foot { display: flex; > p { margin: 0 } } } }\n")
                       .arg(i);
        const css::Sheet sheet = css::parseStyleSheet(css);
        QVERIFY(sheet.warnings.isEmpty());
        // Six rules a round: the card, :hover, .icon with .label, "& + &", .body with .foot, and
        // "> p". The @media has no declarations of its own and adds none.
        QCOMPARE(sheet.ruleCount(), 200 * 6);
        // Index 3 is "& + &". Both ampersands stand for the same parent entry, so the four parent
        // selectors give four results and not sixteen.
        QCOMPARE(sheet.selector(3).toString(),
                 QStringLiteral(".card0:hover .icon + .card0:hover .icon, .card0:hover .label + .card0:hover .label, "
                                ".panel0:hover .icon + .panel0:hover .icon, .panel0:hover .label + .panel0:hover .label"));
        // Index 5 starts with a combinator and has no ampersand. The parent goes in front of it,
        // which gives ".card0 .body > p".
        QCOMPARE(sheet.selector(5).toString(),
                 QStringLiteral(".card0 .body > p, .card0 .foot > p, .panel0 .body > p, .panel0 .foot > p"));
    }

    // What the compact sheet records besides the rules: where each rule, declaration, grouping
    // context and at-rule stands in the source, and of which kind it is.
    void compactRecords()
    {
        // The lines below check offsets into this text, so changing it means going through the
        // expected stretches and indexes as well.
        const QString css = QStringLiteral(
            "@import url(x.css);\n"
            "@media screen{a{b:c;d{e:f}g:h !important}}\n"
            "@keyframes k{from{o:0}}@font-face{src:x}@supports (x:y){@layer l{q{r:s}}}");
        const css::Sheet sheet = css::parseStyleSheet(css);
        // constData() does not detach a QString, so equal pointers mean that both share one
        // buffer.
        QCOMPARE(sheet.source.constData(), css.constData());  // the text is shared, not copied
        // Offsets are half open: begin is the first character and end is one past the last.
        const auto at = [&](quint32 begin, quint32 end) { return css.mid(begin, end - begin); };
        QCOMPARE(render(sheet), QStringLiteral("a{b:c}\na d{e:f}\na{g:h !important}\n@keyframes k from{o:0}\n"
                                               "@font-face{src:x}\nq{r:s}"));
        // a, its nested rule and the continuation after it, inside @media.
        const css::RuleRecord& a = sheet.rules[0];
        // The range of a rule goes from its prelude through its closing brace. blockBegin, checked
        // next, is the first character after the opening brace.
        QCOMPARE(at(a.preludeBegin, a.end), QStringLiteral("a{b:c;d{e:f}g:h !important}"));
        QCOMPARE(at(a.blockBegin, a.end), QStringLiteral("b:c;d{e:f}g:h !important}"));
        QCOMPARE(a.kind, css::RuleKind::Style);
        QVERIFY(!a.continuation);
        QCOMPARE(at(sheet.rules[1].preludeBegin, sheet.rules[1].end), QStringLiteral("d{e:f}"));
        // The declarations after a nested rule form a record of their own. It repeats the prelude
        // and the end of a, so its range is that of the whole written rule, not of the part after
        // d.
        QVERIFY(sheet.rules[2].continuation);
        QCOMPARE(sheet.rules[2].preludeBegin, a.preludeBegin);
        QCOMPARE(sheet.rules[2].end, a.end);
        const css::DeclarationRecord& b = sheet.declaration(0, 0);
        // The semicolon belongs to the range of a declaration if there is one. The range of g
        // below ends before the brace, because the block closes without a semicolon.
        QCOMPARE(at(b.begin, b.end), QStringLiteral("b:c;"));
        const css::DeclarationRecord& g = sheet.declaration(2, 0);
        QCOMPARE(at(g.begin, g.end), QStringLiteral("g:h !important"));
        QVERIFY(g.important);
        QCOMPARE(sheet.rules[3].kind, css::RuleKind::Keyframe);
        QCOMPARE(sheet.rules[4].kind, css::RuleKind::AtRuleBlock);
        // Grouping contexts form a tree: @supports holds @layer holds q.
        QCOMPARE(sheet.contexts.size(), std::size_t(4));
        QCOMPARE(sheet.view(sheet.contexts[1].keyword).toString(), QStringLiteral("@media"));
        QCOMPARE(sheet.view(sheet.contexts[1].prelude).toString(), QStringLiteral("screen"));
        // Rules and contexts point to the innermost context around them by index: a to @media,
        // @layer to @supports, and q to @layer.
        QCOMPARE(a.context, 1u);
        QCOMPARE(sheet.contexts[3].parent, 2u);
        QCOMPARE(sheet.rules[5].context, 3u);
        QCOMPARE(at(sheet.contexts[2].begin, sheet.contexts[2].end), QStringLiteral("@supports (x:y){@layer l{q{r:s}}}"));
        // Every at-rule, statements too, with its context.
        QStringList atRules;
        // Each entry is keyword, prelude and context, then "{" or ";" for hasBlock, then the last
        // character of the range. So "0;;" means a statement at top level whose range includes its
        // semicolon.
        for (const css::AtRuleRecord& r : sheet.atRules)
            atRules << sheet.text(r.keyword) + u'|' + sheet.text(r.prelude) + u'|' + QString::number(r.context)
                           + (r.hasBlock ? u'{' : u';') + at(r.begin, r.end).right(1);
        // The context is the one around the at-rule, not the one it opens: @layer has 2, for
        // @supports, though its own context is 3. @font-face has an empty prelude.
        QCOMPARE(atRules, (QStringList{QStringLiteral("@import|url(x.css)|0;;"), QStringLiteral("@media|screen|0{}"),
                                       QStringLiteral("@keyframes|k|0{}"), QStringLiteral("@font-face||0{}"),
                                       QStringLiteral("@supports|(x:y)|0{}"), QStringLiteral("@layer|l|2{}")}));
    }

    // Dense sheets take memory in proportion to their size: the source and small records.
    void denseSheetMemory_data()
    {
        QTest::addColumn<bool>("inPieces");
        QTest::newRow("one parse") << false;
        // Pieces parsed side by side are joined without holding their records twice.
        QTest::newRow("in pieces") << true;
    }
    void denseSheetMemory()
    {
        QFETCH(bool, inPieces);
        // The text has 2796202 rules of six characters. It is built before the mark is reset, so
        // its roughly 32 MB count in the baseline and not in the growth.
        const QString css = QStringLiteral("a{b:c}").repeated(16 * 1024 * 1024 / 6);
        resetPeakRss();
        const qint64 before = peakRss();
        // Four threads and pieces of at least 1048576 characters; the text has 16777212, enough
        // for each thread to get a large share.
        const css::Sheet sheet = inPieces ? css::parseStyleSheetInPieces(css, css::Pieces{4, 1 << 20})
                                          : css::parseStyleSheet(css);
        const qint64 grown = peakRss() - before;
        QCOMPARE(sheet.ruleCount(), css.size() / 6);
        // Any selector or value copied into the built texts would add memory for each of the
        // millions of rules.
        QCOMPARE(sheet.built.size(), 0);  // every text is a stretch of the source
        // About 52 bytes of records a rule: 2.8 million rules hold about 145 MB, and never twice.
        QVERIFY2(grown < qint64(200) * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    void decoding_data()
    {
        // The protocol column is the charset label that came with the bytes from outside, empty
        // for none. The encoding column is the name reported back, which can differ from the
        // label.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("protocol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoding");

        const QString chinese = QStringLiteral("a{font-family:\"宋体\"}");
        const QByteArray utf8 = chinese.toUtf8();
        QTest::newRow("UTF-8") << utf8 << QByteArray() << chinese << QByteArray("UTF-8");
        // The mark decides the encoding and is not part of the decoded text.
        QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + utf8 << QByteArray() << chinese << QByteArray("UTF-8");
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        // Writes each UTF-16 unit in both byte orders: U+5B8B becomes 8B 5B in le and 5B 8B in be,
        // matching the marks FF FE and FE FF set above.
        for (const QChar c : chinese) {
            le += char(c.unicode() & 0xFF);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16LE with BOM") << le << QByteArray() << chinese << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16BE with BOM") << be << QByteArray() << chinese << QByteArray("UTF-16BE");
        // The label says gbk, but the mark in the bytes has the last word.
        QTest::newRow("BOM wins over the protocol") << "\xEF\xBB\xBF" + utf8 << QByteArray("gbk") << chinese
                                                    << QByteArray("UTF-8");
        const QString withCharset = QStringLiteral("@charset \"gb2312\";") + chinese;
        // The @charset rule stays in the text. The reported name is GB18030, not the gb2312 of the
        // label.
        QTest::newRow("GB18030 bytes with @charset gb2312") << gb18030(withCharset) << QByteArray() << withCharset
                                                            << QByteArray("GB18030");
        // With no mark and no label the bytes themselves decide. These are not valid UTF-8, while
        // the unlabelled UTF-8 row above keeps that encoding.
        QTest::newRow("GB18030 bytes without any label") << gb18030(chinese) << QByteArray() << chinese
                                                         << QByteArray("GB18030");
        // Blanks around the label and its letter case do not matter, and GBK is reported as
        // GB18030.
        QTest::newRow("protocol charset") << gb18030(chinese) << QByteArray(" GBK ") << chinese << QByteArray("GB18030");
        // The bytes are not UTF-8, so the expected text is garbled on purpose: it is what a plain
        // UTF-8 decoding of them gives.
        QTest::newRow("protocol wins over @charset") << gb18030(withCharset) << QByteArray("utf-8")
                                                     << QString::fromUtf8(gb18030(withCharset)) << QByteArray("UTF-8");
        // An unknown label counts as none, so the search goes on to the @charset rule instead of
        // ending in a default.
        QTest::newRow("unknown protocol label is ignored") << gb18030(withCharset) << QByteArray("no-such-code")
                                                           << withCharset << QByteArray("GB18030");
        // A rule that can be read byte by byte as ASCII cannot stand in UTF-16 text, so the label
        // is taken to mean UTF-8.
        const QString utf16Label = QStringLiteral("@charset \"utf-16\";") + chinese;
        QTest::newRow("@charset utf-16 means UTF-8") << utf16Label.toUtf8() << QByteArray() << utf16Label
                                                     << QByteArray("UTF-8");
        const QString unknownLabel = QStringLiteral("@charset \"klingon\";") + chinese;
        QTest::newRow("unknown @charset label is ignored") << unknownLabel.toUtf8() << QByteArray() << unknownLabel
                                                           << QByteArray("UTF-8");
        // Byte 80 tells the two apart: it is the euro sign in windows-1252 and a control character
        // in true Latin-1. E9 is the same letter in both.
        QTest::newRow("latin1 label means windows-1252") << QByteArray("a{content:\"\x80\xE9\"}") << QByteArray("latin1")
                                                         << QStringLiteral("a{content:\"€é\"}")
                                                         << QByteArray("windows-1252");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QString() << QByteArray("UTF-8");
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, protocol);
        QFETCH(QString, text);
        QFETCH(QByteArray, encoding);
        const css::DecodedText decoded = css::decodeStyleSheet(bytes, protocol);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding, encoding);
        // The encoding name is good for writing the text back.
        QStringEncoder encoder(decoded.encoding.constData());
        QVERIFY(encoder.isValid());
    }
};

QTEST_GUILESS_MAIN(TestCssRules)
#include "test_css_rules.moc"

// Parsing a sheet in pieces gives the very records one parse gives: on text whose cuts are
// guessed right, on text that misleads the guesses (cuts inside comments, blocks and bad
// input), near the budgets, and on random text.
#include "css/css_engine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

namespace {

// A text as position, size and a mark for built ones: begin 4 and size 3 give "4+3", or "4+3b"
// when the built flag is set, so equal numbers with different flags still differ.
QString refText(const css::TextRef& t)
{
    return QStringLiteral("%1+%2%3").arg(t.begin).arg(t.size).arg(t.built ? QStringLiteral("b") : QString());
}

// The first difference between two sheets, or an empty text.
QString difference(const css::Sheet& a, const css::Sheet& b)
{
    // Compared as lists, so the order of the warnings and how often each one appears count too.
    if (a.warnings != b.warnings)
        return QStringLiteral("warnings: ") + a.warnings.join(u'|') + QStringLiteral(" / ") + b.warnings.join(u'|');
    if (a.built != b.built)
        return QStringLiteral("built texts differ");
    // The loops below walk the sizes of a and index b with the same i, so unequal counts have to
    // return here or they would read past the end of b.
    if (a.rules.size() != b.rules.size() || a.declarations.size() != b.declarations.size()
        || a.contexts.size() != b.contexts.size() || a.atRules.size() != b.atRules.size())
        return QStringLiteral("counts: %1/%2 rules, %3/%4 declarations, %5/%6 contexts, %7/%8 at-rules")
            .arg(a.rules.size()).arg(b.rules.size()).arg(a.declarations.size()).arg(b.declarations.size())
            .arg(a.contexts.size()).arg(b.contexts.size()).arg(a.atRules.size()).arg(b.atRules.size());
    for (std::size_t i = 0; i < a.rules.size(); ++i) {
        const css::RuleRecord& x = a.rules[i];
        const css::RuleRecord& y = b.rules[i];
        // All fields are checked, not just the selector, so the two selectors in the message can
        // look alike when the difference is in an offset, the context or the kind.
        if (refText(x.selector) != refText(y.selector) || x.firstDeclaration != y.firstDeclaration
            || x.preludeBegin != y.preludeBegin || x.blockBegin != y.blockBegin || x.end != y.end
            || x.context != y.context || x.kind != y.kind || x.continuation != y.continuation)
            return QStringLiteral("rule %1: %2 / %3").arg(i).arg(a.selector(qsizetype(i)), b.selector(qsizetype(i)));
    }
    for (std::size_t i = 0; i < a.declarations.size(); ++i) {
        const css::DeclarationRecord& x = a.declarations[i];
        const css::DeclarationRecord& y = b.declarations[i];
        if (x.begin != y.begin || x.nameSize != y.nameSize || x.important != y.important
            || refText(x.value) != refText(y.value) || x.end != y.end)
            return QStringLiteral("declaration %1").arg(i);
    }
    for (std::size_t i = 0; i < a.contexts.size(); ++i) {
        const css::ContextRecord& x = a.contexts[i];
        const css::ContextRecord& y = b.contexts[i];
        if (x.parent != y.parent || refText(x.keyword) != refText(y.keyword) || refText(x.prelude) != refText(y.prelude)
            || x.begin != y.begin || x.end != y.end)
            return QStringLiteral("context %1").arg(i);
    }
    for (std::size_t i = 0; i < a.atRules.size(); ++i) {
        const css::AtRuleRecord& x = a.atRules[i];
        const css::AtRuleRecord& y = b.atRules[i];
        if (refText(x.keyword) != refText(y.keyword) || refText(x.prelude) != refText(y.prelude)
            || x.context != y.context || x.begin != y.begin || x.end != y.end || x.hasBlock != y.hasBlock)
            return QStringLiteral("at-rule %1").arg(i);
    }
    // The null text stands for "equal"; both tests ask isEmpty() on it.
    return {};
}

// Every vector's stylesheet of the conformance suite, one after the other.
QString conformanceSoup()
{
    QString soup;
    for (const char* name : {"stylesheet.json", "rule_list.json", "one_rule.json", "declaration_list.json"}) {
        QFile f(QStringLiteral(QH_SOURCE_DIR "/tests/css/data/css-parsing-tests/") + QLatin1StringView(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};  // the row then fails: every vector file is part of the soup
        const QJsonArray vectors = QJsonDocument::fromJson(f.readAll()).array();
        // The arrays alternate an input and its expected result, so steps of two pick the inputs
        // only. The i + 1 bound leaves out a last entry without a partner: five entries give 0 and
        // 2.
        for (qsizetype i = 0; i + 1 < vectors.size(); i += 2)
            soup += vectors.at(i).toString() + u'\n';
    }
    return soup;
}

}  // namespace

class TestCssPieces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs samePieces() once for each row added here. A row holds the text, the nesting
    // limit and the multiple that sets the budget of built texts.
    void samePieces_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<qsizetype>("builtMultiple");
        // Most rows keep the defaults. A multiple below 8 has a second effect: samePieces() then
        // also sets the floor of the budget to 0.
        const auto row = [](const char* name, const QString& css, int maxDepth = 128, qsizetype builtMultiple = 8) {
            QTest::newRow(name) << css << maxDepth << builtMultiple;
        };
        row("lines", QStringLiteral(".a { color: red }\n#b:hover { margin: 0 1px }\n").repeated(300));
        // Without a single line break, nothing at the start or end of a line can hint at a good
        // cut.
        row("one line", QStringLiteral(".a{color:red}#b:hover{margin:0 1px}@media print{c{d:e}}").repeated(300));
        row("CR LF and a byte-order mark",
            QChar(0xFEFF) + QStringLiteral("a {\r\n  x: 1;\r\n}\r\n\r\nb { y: 2 }\r\n").repeated(200));
        // Lines that look like the end of a top-level rule where they are not.
        row("rules at the first column inside @media",
            QStringLiteral("@media print {\na { x: 1 }\nb { y: 2 }\n}\n").repeated(150));
        // The line "c { z: 3 }" looks like a complete rule but belongs to the comment that opened
        // a line earlier.
        row("inside comments", QStringLiteral("a { x: 1 }\n/* b { y: 2 }\nc { z: 3 }\n*/\n").repeated(150));
        // The backslash before the line break continues the string, so a line ends in "}" and the
        // next starts with ".b {" while both are still string text. The url and the quoted '}'
        // hold braces that close nothing.
        row("inside strings and urls",
            QStringLiteral("a { content: \"}\\\n.b {\"; background: url(x}y) }\nq { r: '}' }\n").repeated(150));
        row("inside brackets", QStringLiteral("a { b: ( }\nc { d: 1 } ) }\n[x=\"}\"] { e: [ }\n ] }\n").repeated(150));
        // A closing brace with no open block does not end anything at top level; it becomes part
        // of the prelude of the rule that follows.
        row("stray braces", QStringLiteral("a{}}\nb{}\n}}\n{c:d}\n").repeated(200));
        row("nested rules", QStringLiteral(".a, .b {\n  color: red;\n  & .c { x: 1 }\n  margin: 0;\n}\n").repeated(150));
        // The block of b never closes, so the hundred rules of c are nested in it. Parsed from a
        // cut in that half, they would look like top-level rules.
        row("unclosed block", QStringLiteral("a { x: 1 }\n").repeated(100) + QStringLiteral("b { y: 2\n")
                                  + QStringLiteral("c { z: 3 }\n").repeated(100));
        row("unclosed comment", QStringLiteral("a { x: 1 }\n").repeated(100) + QStringLiteral("/* b {}\n")
                                    + QStringLiteral("c { z: 3 }\n").repeated(100));
        // Forty open blocks against a limit of 8, followed by ordinary rules that have to come out
        // the same as well.
        row("too deep", QStringLiteral("a {\n").repeated(40) + QStringLiteral("}\n").repeated(40)
                            + QStringLiteral("b { c: d }\n").repeated(100), 8);
        // Each piece alone stays within the budget of the built texts; all of them do not.
        row("over the budget", QStringLiteral(".a, .b, .c { .d, .e, .f { .g, .h { x: 1 } } }\n").repeated(200), 128, 1);
        row("conformance vectors", conformanceSoup());
    }

    void samePieces()
    {
        QFETCH(QString, css);
        QFETCH(int, maxDepth);
        QFETCH(qsizetype, builtMultiple);
        // conformanceSoup() returns an empty text when a file cannot be opened. Two empty sheets
        // would compare equal, so the row has to fail before any parsing.
        QVERIFY2(!css.isEmpty(), "the conformance vectors are missing");
        css::Limits limits;
        limits.maxDepth = maxDepth;
        limits.builtMultiple = builtMultiple;
        // With the floor at 0 only the multiple counts. The "over the budget" row has 200 lines of
        // 46 characters, so its budget is 9200, while the 18 innermost selectors of one line
        // already take 178.
        limits.builtFloor = builtMultiple < 8 ? 0 : limits.builtFloor;
        const css::Sheet whole = css::parseStyleSheet(css, limits);
        for (const int threads : {2, 3, 8}) {
            // The piece size goes from one character to an even share for the thread count: the
            // 13500 characters of the "lines" row give 6750 for two threads and 1687 for eight.
            for (const qsizetype minPiece : {qsizetype(1), qsizetype(64), css.size() / threads}) {
                const css::Sheet pieces = css::parseStyleSheetInPieces(css, css::Pieces{threads, minPiece}, limits);
                const QString diff = difference(whole, pieces);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 threads, pieces of %2: %3").arg(threads).arg(minPiece).arg(diff)));
            }
        }
    }

    // Random text of CSS's punctuation and a few words: whatever the cuts hit, the records stay.
    void randomText()
    {
        static const QStringList kPieces = {
            QStringLiteral("a"),  QStringLiteral(".b"), QStringLiteral("{"),  QStringLiteral("}"),
            QStringLiteral("}\n"), QStringLiteral("\n"), QStringLiteral(";"),  QStringLiteral(":"),
            QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("\""), QStringLiteral("'"),
            QStringLiteral("\\"), QStringLiteral("("),  QStringLiteral(")"),  QStringLiteral("["),
            QStringLiteral("]"),  QStringLiteral("@media x"), QStringLiteral("@import y;"), QStringLiteral(" "),
            QStringLiteral("&"),  QStringLiteral(","),  QStringLiteral("url("), QStringLiteral("x: 1"),
        };
        // The fixed seed gives the same texts on every run, so a failing round can be repeated.
        QRandomGenerator random(20240615);
        for (int round = 0; round < 400; ++round) {
            QString css;
            // bounded() excludes its upper end, so a text has 50 to 449 fragments.
            const int n = 50 + int(random.bounded(400));
            for (int i = 0; i < n; ++i)
                css += kPieces.at(random.bounded(int(kPieces.size())));
            const css::Sheet whole = css::parseStyleSheet(css);
            // One to six threads, so the case of a single thread is compared as well.
            const css::Sheet pieces = css::parseStyleSheetInPieces(css, css::Pieces{1 + int(random.bounded(6)), 8});
            const QString diff = difference(whole, pieces);
            QVERIFY2(diff.isEmpty(), qPrintable(diff + QStringLiteral(" in: ") + css));
        }
    }
};

QTEST_GUILESS_MAIN(TestCssPieces)
#include "test_css_pieces.moc"

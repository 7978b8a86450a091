// Specificity of selectors (Selectors Level 4), alone and as the statistics see them after
// nesting is resolved.
#include "analysis/sheet_reader.h"
#include "analysis/specificity.h"

#include <QTest>

// QTest stores the values of a data column by their meta type, which this declares for the struct.
Q_DECLARE_METATYPE(analysis::Specificity)

namespace {

analysis::Specificity abc(quint32 a, quint32 b, quint32 c)
{
    return analysis::Specificity{a, b, c};
}

// Results are compared in this text form, so a failed check prints both triples, such as (0,1,1)
// against (0,2,1).
QString show(const analysis::Specificity& s)
{
    return QStringLiteral("(%1,%2,%3)").arg(s.a).arg(s.b).arg(s.c);
}

}  // namespace

class TestSpecificity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selector_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<analysis::Specificity>("expected");
        // The selector also serves as the name of its row, so a failure names the input at once.
        const auto row = [](const char* selector, analysis::Specificity expected) {
            QTest::newRow(selector) << QString::fromUtf8(selector) << expected;
        };
        // Simple selectors.
        row("div", abc(0, 0, 1));
        row(".a", abc(0, 1, 0));
        row("#a", abc(1, 0, 0));
        row("[href]", abc(0, 1, 0));
        row("a[href^='http'][target=_blank i]", abc(0, 2, 1));
        row(":hover", abc(0, 1, 0));
        row("a:hover", abc(0, 1, 1));
        row(":lang(en)", abc(0, 1, 0));
        row("li:nth-of-type(2n+1)", abc(0, 1, 1));
        row("*", abc(0, 0, 0));
        row("*.a", abc(0, 1, 0));
        row("svg|rect", abc(0, 0, 1));
        row("*|*", abc(0, 0, 0));
        // Two ids, two classes and the two types e and f give (2,2,2); the spaces add nothing.
        row("#a#b.c.d e f", abc(2, 2, 2));
        row(".a.b:hover::after", abc(0, 3, 1));
        // Pseudo-elements count as type selectors, the legacy single-colon ones too.
        row("::before", abc(0, 0, 1));
        row(":before", abc(0, 0, 1));
        row("p:after", abc(0, 0, 2));
        row("p::first-line", abc(0, 0, 2));
        row("p:first-letter", abc(0, 0, 2));
        row("input::-webkit-input-placeholder", abc(0, 0, 2));
        // With a single colon only the legacy pseudo-elements count as types. This name is not one
        // of them and counts as a pseudo-class, unlike the double-colon form above.
        row("input:-ms-input-placeholder", abc(0, 1, 1));
        row("::part(label)", abc(0, 0, 1));
        // The pseudo-element counts as a type and its argument .a is added. The argument of ::part
        // is a plain name and adds nothing.
        row("::slotted(.a)", abc(0, 1, 1));
        // Combinators count nothing.
        row("ul > li + li ~ p", abc(0, 0, 4));
        row("a  b", abc(0, 0, 2));
        // Functional pseudo-classes.
        row(":is(#a, .b, c)", abc(1, 0, 0));
        row(":matches(.a, b)", abc(0, 1, 0));
        // :where counts zero whatever its arguments are, so only .c is left.
        row(":where(#a, .b) .c", abc(0, 1, 0));
        row(":not(.a, #b)", abc(1, 0, 0));
        row("a:not(.b)", abc(0, 1, 1));
        row(":has(> img, .x)", abc(0, 1, 0));
        row(":nth-child(2n of .a)", abc(0, 2, 0));
        row(":nth-child(2n+1)", abc(0, 1, 0));
        // The pseudo-class itself gives (0,1,0), and the most specific entry of its list is added:
        // #y with (1,0,0) beats li.x with (0,1,1), which makes (1,1,0).
        row(":nth-last-child(odd of li.x, #y)", abc(1, 1, 0));
        row(":is(:not(#a), .b)", abc(1, 0, 0));
        row(":where(:is(#a))", abc(0, 0, 0));
        row(":is(:where(#a), .b)", abc(0, 1, 0));
        row(":host(.dark)", abc(0, 2, 0));
        // The prefixed form counts as an ordinary pseudo-class; its arguments, even the id, are
        // left out.
        row(":-webkit-any(#a, .b)", abc(0, 1, 0));
        // Bad or unfinished input still gives a figure.
        row(":is(.a", abc(0, 1, 0));
        // A colon with no name after it adds nothing to the type before it.
        row("a:", abc(0, 0, 1));
        row("", abc(0, 0, 0));
    }
    void selector()
    {
        QFETCH(QString, selector);
        QFETCH(analysis::Specificity, expected);
        QCOMPARE(show(analysis::specificityOf(selector)), show(expected));
    }

    void list_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("parts");
        QTest::newRow("commas") << "a, .b ,#c" << "a=(0,0,1)|.b=(0,1,0)|#c=(1,0,0)";
        QTest::newRow("commas inside arguments do not split") << ":is(a, b) , :not(.x, #y) p"
                                                              << ":is(a, b)=(0,0,1)|:not(.x, #y) p=(1,0,1)";
        // The parts also come back without the spaces around them, as the first row shows for
        // ".b".
        QTest::newRow("empty parts left out") << "a,,b," << "a=(0,0,1)|b=(0,0,1)";
        QTest::newRow("attribute values") << "[title='a,b'] , a" << "[title='a,b']=(0,1,0)|a=(0,0,1)";
    }
    void list()
    {
        QFETCH(QString, list);
        QFETCH(QString, parts);
        std::vector<analysis::SelectorPart> out;
        analysis::readSelectorList(list, out);
        QStringList shown;
        for (const analysis::SelectorPart& part : out)
            shown.append(part.text.toString() + u'=' + show(part.specificity));
        QCOMPARE(shown.join(u'|'), parts);
    }

    // Nesting is resolved before specificity is worked out: "&" stands for the parent.
    void nested_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("sequence");
        // The parent rule comes first in the sequence although it has no declarations of its own;
        // the nested rule follows as ".a .b".
        QTest::newRow("descendant") << ".a { .b { x: 1 } }" << "(0,1,0) (0,2,0)";
        QTest::newRow("& compound") << ".a { &:hover { x: 1 } }" << "(0,1,0) (0,2,0)";
        QTest::newRow("& after") << "#x { .y & { x: 1 } }" << "(1,0,0) (1,1,0)";
        // Each parent is paired with the nested selector separately: "a > .c" gives (0,1,1) and
        // "#b > .c" gives (1,1,0). Taking "&" as one list with the specificity of its strongest
        // entry would give (1,1,0) alone.
        QTest::newRow("lists crossed") << "a, #b { & > .c { x: 1 } }" << "(0,0,1) (1,0,0) (0,1,1) (1,1,0)";
    }
    void nested()
    {
        QFETCH(QString, css);
        QFETCH(QString, sequence);
        const analysis::Statistics s = analysis::analyzeStyleSheets({css});
        QStringList shown;
        for (const analysis::Specificity& sp : s.specificity.sequence)
            shown.append(show(sp));
        QCOMPARE(shown.join(u' '), sequence);
    }

    // Deeply nested arguments cost memory, not stack.
    void nestingBomb()
    {
        // One call frame per level would exhaust the stack at this depth. The first selector is
        // about a million characters long, and its innermost "#a.b" has to come through all levels
        // unchanged.
        const qsizetype depth = 200000;
        const QString selector = QString(QStringLiteral(":is(")).repeated(depth) + QStringLiteral("#a.b")
            + QString(u')').repeated(depth);
        QCOMPARE(show(analysis::specificityOf(selector)), QStringLiteral("(1,1,0)"));
        // Here no parenthesis is ever closed and the innermost argument is empty, yet a result is
        // still due.
        QCOMPARE(show(analysis::specificityOf(QString(QStringLiteral(":where(")).repeated(depth))), QStringLiteral("(0,0,0)"));
    }
};

// Nothing here needs widgets or a screen, so the test runs on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestSpecificity)
#include "test_specificity.moc"

// The parts of 合并相同 that decide without a window: which properties are one family, which
// selectors are the same, and which declarations the merged rule keeps.
#include "editing/property_families.h"
#include "editing/rule_merge.h"
#include "tests/support/test_main.h"

#include <QTest>

// Checks the decisions behind a merge as plain functions, on strings: 同族 for two property names,
// 选择符相同 for two selectors, 是重要值 for a value and 合并声明 for the declarations of several rules. 声明()
// turns text such as "a:1;b:2" into lists, for the input and the expected result alike. The family
// rows lean towards true where two names might affect each other, and the merge rows show
// declarations strung together in order with none removed.
Q_DECLARE_METATYPE(QList<声明内容>)

namespace {

// Splits the text at each semicolon and then at the first colon. Nothing is trimmed and strings
// are not recognised, so test text needs a colon in each piece, no stray spaces and no semicolon
// inside a value. "color:" gives an empty value.
QList<声明内容> 声明(const QString& text)
{
    QList<声明内容> out;
    for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = piece.indexOf(u':');
        out.append({piece.left(colon), piece.mid(colon + 1)});
    }
    return out;
}

}  // namespace

class TestRuleMerge : public QObject {
    Q_OBJECT
private slots:
    void families_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const auto row = [](const char* a, const char* b, bool same) {
            QTest::addRow("%s / %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b) << same;
        };
        row("margin", "margin-top", true);
        // Which side a logical name means depends on the writing mode, so it has to count as
        // related to the physical ones.
        row("margin-inline-start", "margin-left", true);
        row("padding", "margin", false);
        row("border", "border-top-color", true);
        row("border-radius", "border-left-width", true);
        row("background", "background-color", true);
        row("font", "line-height", true);
        // Neither sets the other, but both are set by font, which puts them in one family.
        row("font-size", "font-family", true);
        row("list-style", "list-style-type", true);
        row("outline", "outline-offset", true);
        row("flex", "flex-grow", true);
        row("grid", "grid-template-areas", true);
        row("grid-gap", "column-gap", true);
        row("transition", "transition-duration", true);
        row("animation", "animation-name", true);
        row("transition", "animation", false);
        row("inset", "top", true);
        row("left", "right", true);
        row("place-items", "justify-items", true);
        row("width", "inline-size", true);
        row("max-height", "block-size", true);
        row("word-wrap", "overflow-wrap", true);
        row("page-break-before", "break-before", true);
        row("-webkit-transition", "transition-property", true);
        row("-moz-border-radius", "border-radius", true);
        row("*zoom", "zoom", true);
        row("_height", "HEIGHT", true);
        // In CSS, all resets ordinary properties but leaves custom ones alone, hence the false in
        // the next row.
        row("all", "color", true);
        row("all", "--x", false);
        row("--x", "--x", true);
        // Custom property names keep their case, unlike "_height" and "HEIGHT" above.
        row("--x", "--X", false);
        row("color", "background-color", false);
        row("display", "visibility", false);
        row("text-decoration-line", "text-decoration", true);
        row("white-space", "text-wrap-mode", true);
        // Aliases and newer shorthands.
        row("-webkit-logical-width", "width", true);
        row("-webkit-logical-width", "inline-size", true);
        row("-webkit-max-logical-height", "max-block-size", true);
        row("position-try", "position-try-fallbacks", true);
        row("position-try", "position-try-order", true);
        row("text-spacing", "text-autospace", true);
        row("color-adjust", "print-color-adjust", true);
        row("-webkit-line-clamp", "max-lines", true);
        row("inset-area", "top", true);
        // A property the table does not know may be an alias or a shorthand of anything.
        row("-x-paint", "color", true);
        row("frobnicate", "margin", true);
        row("frobnicate", "--x", false);
        row("color", "opacity", false);
        // Escapes resolved, as a browser reads the name.
        row("c\\olor", "color", true);
        // "\63" is the hex code of c and the space after it only ends the escape, so this reads as
        // color.
        row("\\63 olor", "COLOR", true);
        // Proves the escape is resolved before the lookup: taken as it stands, the name would be
        // unknown and so match margin.
        row("c\\olor", "margin", false);
        row("--a\\62", "--ab", true);
        row("--a\\62", "--aB", false);
    }
    void families()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(property_families::同族(a, b), same);
        // The answer must not depend on the order of the two names.
        QCOMPARE(property_families::同族(b, a), same);
    }

    void selectors_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "a.b > c" << "a.b > c" << true;
        // Case is ignored for element and pseudo-class names, but the rows below keep it for
        // classes, ids and attribute values, where folding could merge rules that match different
        // elements.
        QTest::newRow("type selectors") << "H1 A:HOVER" << "h1 a:hover" << true;
        QTest::newRow("pseudo-class functions") << "li:NTH-CHILD(2N+1)" << "li:nth-child(2n+1)" << true;
        QTest::newRow("class names") << ".Btn" << ".btn" << false;
        QTest::newRow("ids") << "#Nav" << "#nav" << false;
        QTest::newRow("attribute names") << "[HREF]" << "[href]" << true;
        QTest::newRow("attribute values") << "[type=Text]" << "[type=text]" << false;
        QTest::newRow("quoted values") << "[title='A']" << "[title='a']" << false;
        // Ignoring case in a function's name and An+B argument must not spread to selectors
        // written inside :not().
        QTest::newRow("classes inside :not()") << "p:not(.A)" << "p:not(.a)" << false;
        QTest::newRow("different") << "a b" << "a  c" << false;
    }
    void selectors()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(选择符相同(a, b), same);
    }

    void importance()
    {
        QVERIFY(是重要值(u"red !important"));
        QVERIFY(是重要值(u"red!IMPORTANT "));
        QVERIFY(是重要值(u"red ! important"));
        QVERIFY(!是重要值(u"red"));
        QVERIFY(!是重要值(u"important"));
    }

    void mergedDeclarations_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("merged");
        // Nothing is dropped: a later value a browser throws away leaves the earlier one in force.
        QTest::newRow("a later value of the same property") << QStringList{"color:red;margin:0", "color:blue"}
                                                            << "color:red;margin:0;color:blue";
        QTest::newRow("display:-ms-grid after display:grid") << QStringList{"display:grid", "display:-ms-grid"}
                                                             << "display:grid;display:-ms-grid";
        QTest::newRow("an IE hack value") << QStringList{"width:50px", "width:90px\\9"} << "width:50px;width:90px\\9";
        QTest::newRow("color:red !ie") << QStringList{"color:blue", "color:red !ie"} << "color:blue;color:red !ie";
        QTest::newRow("an empty value") << QStringList{"color:blue", "color:"} << "color:blue;color:";
        // The order alone would favour blue, but the cascade puts !important first, so red still
        // wins after the merge.
        QTest::newRow("!important stays") << QStringList{"color:red !important", "color:blue"}
                                          << "color:red !important;color:blue";
        QTest::newRow("a member's own fallback stays")
            << QStringList{"display:-webkit-box;display:flex", "x:1"} << "display:-webkit-box;display:flex;x:1";
        // a:3 stays at its own place after b:2; it neither replaces a:1 nor moves up to it.
        QTest::newRow("three members") << QStringList{"a:1", "b:2", "a:3;b:4"} << "a:1;b:2;a:3;b:4";
    }
    void mergedDeclarations()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, merged);
        QList<QList<声明内容>> input;
        for (const QString& m : members)
            input.append(声明(m));
        // Both sides are lists of name and value pairs, so the order and any repeats must match
        // too.
        QCOMPARE(合并声明(input), 声明(merged));
    }
};

QH_TEST_MAIN(TestRuleMerge)
#include "test_rule_merge.moc"

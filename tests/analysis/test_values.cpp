// What values hold: colours in every notation and place, and the other parts the statistics
// read (units, prefixes, var(), hacks, the font shorthand, !important).
#include "analysis/values.h"

#include <QTest>

namespace {

// Joins with "|" because colours such as "rgb(0, 0, 0)" hold commas and spaces themselves. Order
// and repeats stay visible, and no finds give an empty string.
QString joined(const std::vector<QStringView>& views)
{
    QStringList out;
    for (const QStringView v : views)
        out.append(v.toString());
    return out.join(u'|');
}

}  // namespace

class TestValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this table with colors() by name and runs that once for each row. The columns
    // are fetched there by the names given here, so both must change together.
    void colors_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("keywordColors");
        QTest::addColumn<QString>("colors");
        // keywordColors defaults to true, so the rows that turn it off stand out. An empty colors
        // text means that nothing may be found.
        const auto row = [](const char* name, const char* value, const char* colors, bool keywordColors = true) {
            QTest::newRow(name) << QString::fromUtf8(value) << keywordColors << QString::fromUtf8(colors);
        };
        // Hex in all lengths, and what is no hex colour.
        row("hex 3", "#fff", "#fff");
        // Lengths 3, 4, 6 and 8 are CSS hex colours, 4 and 8 carrying alpha; 5 is not, and must
        // not be cut down to a shorter match.
        row("hex 4", "#ffff", "#ffff");
        row("hex 6", "#A0b1C2", "#A0b1C2");
        row("hex 8", "#ffffff80", "#ffffff80");
        row("hex 5 is none", "#fffff", "");
        row("not hex digits", "#ggg", "");
        // Keywords in any letter case.
        row("named", "red", "red");
        row("named capitals", "RebeccaPurple", "RebeccaPurple");
        row("transparent", "Transparent", "Transparent");
        row("currentcolor", "currentColor", "currentColor");
        row("system", "Canvas", "Canvas");
        row("deprecated system", "ThreeDFace", "ThreeDFace");
        row("other keywords", "inherit", "");
        // Functions, each taken whole.
        row("rgb", "rgb(0, 0, 0)", "rgb(0, 0, 0)");
        row("rgba", "rgba(0,0,0,.5)", "rgba(0,0,0,.5)");
        row("rgb slash", "rgb(0 0 0 / 50%)", "rgb(0 0 0 / 50%)");
        row("hsl", "hsl(120deg 100% 50%)", "hsl(120deg 100% 50%)");
        row("hsla", "HSLA(120,100%,50%,.3)", "HSLA(120,100%,50%,.3)");
        row("hwb", "hwb(194 0% 0%)", "hwb(194 0% 0%)");
        row("lab", "lab(52.2% 40.1 59.9)", "lab(52.2% 40.1 59.9)");
        row("lch", "lch(52.2% 72.2 50)", "lch(52.2% 72.2 50)");
        row("oklab", "oklab(59% 0.1 0.1)", "oklab(59% 0.1 0.1)");
        row("oklch", "oklch(60% 0.15 50)", "oklch(60% 0.15 50)");
        row("color()", "color(display-p3 1 0 0)", "color(display-p3 1 0 0)");
        row("color-mix() whole, its arguments not again", "color-mix(in srgb, red 50%, #00f)",
            "color-mix(in srgb, red 50%, #00f)");
        // Inside other functions and shorthands.
        row("var() fallback", "var(--x, #fff)", "#fff");
        // The search goes through nested var() calls to the innermost fallback.
        row("nested fallbacks", "var(--x, var(--y, red))", "red");
        row("variable name is no colour", "var(--red)", "");
        row("border shorthand", "1px solid #ccc", "#ccc");
        row("background shorthand", "#fff url(a.png) no-repeat", "#fff");
        // Stops yield their colours in order, and rgba() is taken whole although it has commas of
        // its own.
        row("gradient", "linear-gradient(to right, #fff 0%, rgba(0,0,0,.5) 100%)", "#fff|rgba(0,0,0,.5)");
        row("prefixed gradient", "-webkit-linear-gradient(top, white, black)", "white|black");
        row("shadows", "0 0 0 1px red, inset 0 1px blue", "red|blue");
        // Never inside url(), strings, IE filters or expressions.
        row("url", "url(#fff)", "");
        row("url with a colour name", "url(red.png)", "");
        row("quoted url", "url(\"#fff\") red", "red");
        row("string", "'red' \"#fff\"", "");
        row("IE filter", "progid:DXImageTransform.Microsoft.gradient(startColorstr='#80000000', endColorstr=#80000000)", "");
        row("expression", "expression(document.body.style.color = 'red', red)", "");
        // The old IE "\9" is no part of the colour.
        row("hack suffix", "red\\9", "red");
        // 9 is a hex digit too: reading on past the backslash could turn this into the four-digit
        // #fff9.
        row("hack suffix on hex", "#fff\\9", "#fff");
        // Where keywords are names, "red" is a name.
        row("names", "red", "", false);
        row("names keep hex", "#fff", "#fff", false);
    }
    void colors()
    {
        QFETCH(QString, value);
        QFETCH(bool, keywordColors);
        QFETCH(QString, colors);
        analysis::ValueScan scan;
        // The finds are QStringViews, which own no text; value stays alive in this function until
        // they have been joined and compared.
        analysis::scanValue(value, keywordColors, scan);
        QCOMPARE(joined(scan.colors), colors);
    }

    void parts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("prefixed");
        QTest::addColumn<QString>("variables");
        QTest::addColumn<QString>("hacks");
        // The percent sign and the bare 0 give no unit, calc() is searched inside, and EM keeps
        // its letter case.
        QTest::newRow("units") << "1px 2EM 50% calc(1rem + 2vh) 0" << "px|EM|rem|vh" << "" << "" << "";
        // A repeated unit is listed each time, so callers can count. "--x" begins with a hyphen
        // too but is a custom property name, not a vendor prefix.
        QTest::newRow("prefixed keywords and functions") << "-webkit-box -moz-calc(1px + 2px) --x" << "px|px"
                                                         << "-webkit-box|-moz-calc" << "" << "";
        // Each var() name is listed from the outside in, and the 1px in the innermost fallback
        // still counts as a unit.
        QTest::newRow("variables and their fallbacks") << "var(--a) var(--b, var(--c, 1px))" << "px" << ""
                                                       << "--a|--b|--c" << "";
        QTest::newRow("IE filter") << "progid:DXImageTransform.Microsoft.Alpha(Opacity=80)" << "" << "" << ""
                                   << "progid";
        QTest::newRow("expression") << "expression(1 + 1)" << "" << "" << "" << "expression";
        // The suffix must come off before the unit is read, or the unit would not be plain "px".
        QTest::newRow("IE suffix") << "10px\\9" << "px" << "" << "" << "\\9";
    }
    void parts()
    {
        QFETCH(QString, value);
        QFETCH(QString, units);
        QFETCH(QString, prefixed);
        QFETCH(QString, variables);
        QFETCH(QString, hacks);
        analysis::ValueScan scan;
        analysis::scanValue(value, true, scan);
        QCOMPARE(joined(scan.units), units);
        QCOMPARE(joined(scan.prefixed), prefixed);
        QCOMPARE(joined(scan.variables), variables);
        // The flags are joined in this fixed order, whatever their order in the value; a row that
        // expects several must list them the same way.
        QStringList found;
        if (scan.progid)
            found.append(QStringLiteral("progid"));
        if (scan.expression)
            found.append(QStringLiteral("expression"));
        if (scan.ieSuffix)
            found.append(QStringLiteral("\\9"));
        QCOMPARE(found.join(u'|'), hacks);
    }

    // The parts column reads size|line height|families. A part that is not given stays empty, so
    // "||" means that nothing could be read from the shorthand.
    void fontShorthand_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("parts");
        QTest::newRow("full") << "italic bold 12px/1.5 \"Helvetica Neue\", Arial, sans-serif"
                              << "12px|1.5|\"Helvetica Neue\", Arial, sans-serif";
        // 400 is a number ahead of the size and must be passed over as the weight; the size is the
        // 1rem after it.
        QTest::newRow("no line height") << "400 1rem system-ui" << "1rem||system-ui";
        QTest::newRow("keyword size") << "small-caps x-large/normal serif" << "x-large|normal|serif";
        // A bare number counts as the size when a slash follows, which is what tells this 0 from a
        // weight like the 400 above.
        QTest::newRow("number size before slash") << "0/0 a" << "0|0|a";
        // The commas inside clamp() neither end the size nor start the family list.
        QTest::newRow("math size") << "clamp(1rem, 2vw, 2rem) Georgia" << "clamp(1rem, 2vw, 2rem)||Georgia";
        QTest::newRow("system font") << "menu" << "||";
        QTest::newRow("css-wide keyword") << "inherit" << "||";
        // What the variable holds is unknown here, so no part is guessed from it.
        QTest::newRow("lone var") << "var(--font)" << "||";
    }
    void fontShorthand()
    {
        QFETCH(QString, value);
        QFETCH(QString, parts);
        const analysis::FontShorthand f = analysis::readFontShorthand(value);
        QCOMPARE(f.size.toString() + u'|' + f.lineHeight.toString() + u'|' + f.families.toString(), parts);
    }

    // Each row checks two functions that must agree: withoutImportant() gives the value without
    // the mark and isImportant() says whether there was one.
    void important_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bare");
        QTest::addColumn<bool>("important");
        QTest::newRow("plain") << "red" << "red" << false;
        QTest::newRow("important") << "red !important" << "red" << true;
        // The space before the mark is optional and the word matches in any letter case.
        QTest::newRow("capitals, no space") << "red!IMPORTANT" << "red" << true;
        QTest::newRow("space after !") << "red ! important" << "red" << true;
        QTest::newRow("word alone") << "important" << "important" << false;
        // The value ends in the letters "important", but without the "!" it is an ordinary word
        // and must stay whole.
        QTest::newRow("part of a word") << "red unimportant" << "red unimportant" << false;
    }
    void important()
    {
        QFETCH(QString, value);
        QFETCH(QString, bare);
        QFETCH(bool, important);
        QCOMPARE(analysis::withoutImportant(value).toString(), bare);
        QCOMPARE(analysis::isImportant(value), important);
    }
};

// This macro defines main(), as the one in the statistics test does, so the two tests have to be
// built as separate programs.
QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"

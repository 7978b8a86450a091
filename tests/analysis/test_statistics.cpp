// The figures of whole sheets: counts, at-rules, contexts, values and duplicates on a small
// fixture, the JSON object and the report written from them, and hostile input.
#include "analysis/sheet_reader.h"
#include "analysis/statistics_figures.h"
#include "analysis/statistics_json.h"
#include "analysis/statistics_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <malloc.h>

namespace {

// Rule numbers in comments.
const QString kFixture = QStringLiteral(R"css(@charset "utf-8";
@import url(base.css) screen;
@layer base, theme;
:root { --brand: #06c; --Brand: red; }                                  /* 1 */
a { color: var(--brand); }                                              /* 2 */
a { margin: 0 }                                                         /* 3 */
.btn, .btn-primary { color: #FFF; background: #fff url(x.png); *zoom: 1; _height: 1px; }   /* 4 */
.x { color: red; color: blue; margin: 0 !important; margin: 1px; }      /* 5 */
.y {}                                                                   /* 6 */
.z { color: red; color: blue; }                                         /* 7 */
.w { COLOR: red; color: blue; }                                         /* 8 */
@media (max-width: 600px) { a { color: red } .y { } }                   /* 9, 10 */
@media (max-width: 600px) { a { margin: 0 } }                           /* 11 */
@media print { a { color: red } }                                       /* 12 */
@supports (display: grid) { .g { display: grid } }                      /* 13 */
@font-face { font-family: "Foo"; src: url(foo.woff) }                   /* 14 */
@-webkit-keyframes spin { from { opacity: 0 } to { opacity: 1 } }       /* 15, 16 */
@keyframes spin { 0% { opacity: 0 } 100% { opacity: 1 } }               /* 17, 18 */
.n { color: green; .m { color: black } z-index: 10; }                   /* 19, 20, 21 */
#id::before { font: italic bold 12px/1.5 "Helvetica Neue", Arial, sans-serif; }   /* 22 */
)css");

// Joins rule numbers as "6,10", so one QCOMPARE checks both membership and order, and a failure
// prints the whole list. An empty list gives an empty string, which compares equal to the null
// QString() that contexts() expects.
QString numbers(const QList<qsizetype>& list)
{
    QStringList out;
    for (const qsizetype n : list)
        out.append(QString::number(n));
    return out.join(u',');
}

// The bytes the heap holds for the program right now.
qint64 heapInUse()
{
    // mallinfo2 reports in size_t. The older mallinfo uses int fields, which wrap on a large heap.
    const struct mallinfo2 info = mallinfo2();
    // glibc counts blocks served by mmap, as big allocations usually are, in hblkhd and not in
    // uordblks; without the second term a long list could go unseen. The signed result lets a
    // caller subtract two readings even when the heap has shrunk in between.
    return qint64(info.uordblks + info.hblkhd);
}

// Writes "text=count" pairs in the order of the list, so the expected strings pin down the ranking
// as well as the numbers: higher counts first, and on a tie the text that appeared earlier in the
// sheet.
QString counts(const QList<analysis::Count>& list)
{
    QStringList out;
    for (const analysis::Count& c : list)
        out.append(c.text + u'=' + QString::number(c.count));
    return out.join(u' ');
}

// Comparing the text form, such as "(1,0,1)", lets a failed QCOMPARE print both specificities.
QString abcText(const analysis::Specificity& s)
{
    return analysis::specificityText(s);
}

// Collects the whole JSON object in memory, piece by piece as the sink passes it on.
QByteArray json(const analysis::Statistics& s)
{
    QByteArray out;
    {
        // The inner scope ends the sink's life before out is returned, so anything it hands over
        // on destruction is in the result too. The report tests use the same pattern.
        output::Utf8Sink sink([&](QByteArrayView piece) { out.append(piece); return true; });
        analysis::writeStatisticsJson(s, sink);
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots one after another. Those that use kFixture analyse it afresh, so
// no figures carry over between them. The expected values do hang together, though: a rule added
// near the top of the fixture shifts the numbers of the rows below it, and with them the lists in
// several tests.
class TestStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totals()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        QCOMPARE(s.sheets, 1);
        // Rows are more than style rules: @font-face takes row 14, the keyframe frames take 15 to
        // 18, and the declaration after the nested .m takes row 21.
        QCOMPARE(s.ruleRows, 22);
        // 22 rows less the @font-face block, the four frames and the continuation leave 16.
        QCOMPARE(s.rules, 16);  // the continuation of .n is no rule of its own
        QCOMPARE(s.atRuleBlocks, 1);
        QCOMPARE(s.keyframeFrames, 4);
        // One for each of the 16 style rules, plus one more because rule 4 lists two selectors.
        QCOMPARE(s.selectors, 17);
        // "a" stands in rules 2, 3, 9, 11 and 12 and ".y" in 6 and 10, so 17 less 4 less 1 leaves
        // 12. Uniqueness here ignores the context.
        QCOMPARE(s.uniqueSelectors, 12);
        // Descriptors in @font-face (2) and declarations in keyframe frames (4) are included, as
        // is the z-index of the continuation row.
        QCOMPARE(s.declarations, 30);
        QCOMPARE(s.uniqueDeclarations, 21);  // "COLOR: red" is "color: red"
        QCOMPARE(s.importants, 1);
        // "--brand" and "--Brand" are two properties, since custom property names keep their
        // letter case, while "COLOR" falls together with "color".
        QCOMPARE(s.properties.size(), 13);
        QCOMPARE(s.properties.first().text, QStringLiteral("color"));
        QCOMPARE(s.properties.first().count, 12);
        QCOMPARE(s.customPropertiesDeclared, QStringList({"--brand", "--Brand"}));
        QCOMPARE(s.customPropertiesUsed, QStringList({"--brand"}));
        // Rule 10 is the .y inside @media: an empty rule is found within a group as well as at the
        // top level.
        QCOMPARE(numbers(s.emptyRules), QStringLiteral("6,10"));
        QCOMPARE(counts(s.importantProperties), QStringLiteral("margin=1"));
    }

    void atRules()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        const analysis::AtRuleFigures& a = s.atRules;
        // 1 @charset, 1 @import, 1 @layer, 3 @media, 1 @supports, 1 @font-face and 2 @keyframes.
        // The prefixed keyframes are already among the 2, so prefixedKeyframes must not be added
        // again.
        QCOMPARE(a.total, 10);
        QCOMPARE(a.charset, 1);
        QCOMPARE(a.import, 1);
        QCOMPARE(a.layer, 1);
        QCOMPARE(a.media, 3);
        QCOMPARE(a.supports, 1);
        QCOMPARE(a.fontFace, 1);
        QCOMPARE(a.keyframes, 2);
        QCOMPARE(a.prefixedKeyframes, 1);
        // Two separate blocks with the same query share one entry, with the query as its key.
        QCOMPARE(counts(a.mediaQueries), QStringLiteral("(max-width: 600px)=2 print=1"));
        QCOMPARE(counts(a.supportsConditions), QStringLiteral("(display: grid)=1"));
        QCOMPARE(counts(s.prefixedAtRules), QStringLiteral("@-webkit-keyframes=1"));
    }

    void specificity()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        const analysis::SpecificityFigures& f = s.specificity;
        // From "#id::before": one ID and one pseudo-element.
        QCOMPARE(abcText(f.max), QStringLiteral("(1,0,1)"));
        // Ten of the 17 selectors are (0,1,0), against five "a" at (0,0,1).
        QCOMPARE(abcText(f.mode), QStringLiteral("(0,1,0)"));
        // Each mean is a column sum over the 17 selectors. The ID column has 1. The class column
        // has 12: ten selectors with one each and ".n .m" with two. The type column has 6: five
        // times "a" and one ::before.
        QCOMPARE(f.mean[0], 1.0 / 17);
        QCOMPARE(f.mean[1], 12.0 / 17);
        QCOMPARE(f.mean[2], 6.0 / 17);
        QCOMPARE(f.sequence.size(), size_t(17));
        // One entry per selector, so rule 4 appears twice. Rows 14 to 18 have no selector to
        // weigh, and row 21 only continues rule 19, so those numbers are absent.
        QCOMPARE(numbers(QList<qsizetype>(f.sequenceRules.begin(), f.sequenceRules.end())),
                 QStringLiteral("1,2,3,4,4,5,6,7,8,9,10,11,12,13,19,20,22"));
        // Most specific first, the earlier first on a tie; ten at most.
        QStringList top;
        for (const analysis::RankedSelector& r : f.top)
            top.append(r.selector + u'@' + QString::number(r.rule));
        // After the two strongest, eight places remain for ten selectors of (0,1,0), so .g@13 and
        // .n@19 drop out. Entries are occurrences, not distinct selectors, which is why .y appears
        // for rule 6 and again for rule 10.
        QCOMPARE(top.join(u' '), QStringLiteral("#id::before@22 .n .m@20 :root@1 .btn@4 .btn-primary@4 .x@5 .y@6 .z@7 "
                                                ".w@8 .y@10"));
    }

    void values()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        QStringList colors;
        for (const analysis::ColorCount& c : s.colors)
            colors.append(c.value + u'=' + QString::number(c.count) + u'[' + c.properties.join(u',') + u']');
        // "#FFF" and "#fff" are one colour under the spelling met first. The properties of a
        // colour follow first appearance, not the alphabet: color comes before background because
        // rule 4 writes it first.
        QCOMPARE(colors.join(u' '), QStringLiteral("red=6[--Brand,color] blue=3[color] #FFF=2[color,background] "
                                                   "#06c=1[--brand] green=1[color] black=1[color]"));
        // The family @font-face names is no family in use.
        QCOMPARE(counts(s.fontFamilies), QStringLiteral("\"Helvetica Neue\"=1 Arial=1 sans-serif=1"));
        // Size and line height come out of the font shorthand in rule 22; the fixture has no
        // font-size or line-height declaration.
        QCOMPARE(counts(s.fontSizes), QStringLiteral("12px=1"));
        QCOMPARE(counts(s.lineHeights), QStringLiteral("1.5=1"));
        QCOMPARE(counts(s.zIndexes), QStringLiteral("10=1"));
        // From "_height: 1px", "margin: 1px" and the 12px in the shorthand. The two 600px in the
        // media queries are not counted.
        QCOMPARE(counts(s.units), QStringLiteral("px=3"));
        QStringList hacks;
        for (const analysis::RuleCount& h : s.hacks)
            hacks.append(h.text + u'=' + QString::number(h.count) + u'@' + numbers(h.rules));
        QCOMPARE(hacks.join(u' '), QStringLiteral("*zoom=1@4 _height=1@4"));
    }

    void hacksAndPrefixes()
    {
        // Rule numbers here run a=1, b=2, the scrollbar rule 3, the selector list 4 and c=5.
        const analysis::Statistics s = analysis::analyzeStyleSheets({QStringLiteral(
            "a{filter:progid:DXImageTransform.Microsoft.Alpha(opacity=50);width:expression(1);color:red\\9;*zoom:1}"
            "b{*ZOOM:1;-webkit-transition:-webkit-transform 1s;-MOZ-transition:-moz-transform 1s}"
            "::-webkit-scrollbar{x:1} input:-ms-input-placeholder, ::-Webkit-Scrollbar{x:1}"
            "@-moz-document url-prefix(){c{x:1}}")});
        QStringList hacks;
        for (const analysis::RuleCount& h : s.hacks)
            hacks.append(h.text + u'=' + QString::number(h.count) + u'@' + numbers(h.rules));
        // "*ZOOM" in rule 2 joins "*zoom" from rule 1, which gives it the highest count and the
        // first place. The other three appear once each and keep their order in the sheet.
        QCOMPARE(hacks.join(u' '), QStringLiteral("*zoom=2@1,2 filter: progid:=1@1 width: expression()=1@1 color: \\9=1@1"));
        // The sheet writes "-MOZ-transition"; the figure carries the name in lower case.
        QCOMPARE(counts(s.prefixedProperties), QStringLiteral("-webkit-transition=1 -moz-transition=1"));
        QCOMPARE(counts(s.prefixedValues), QStringLiteral("-webkit-transform=1 -moz-transform=1"));
        QCOMPARE(counts(s.prefixedSelectors), QStringLiteral("::-webkit-scrollbar=2 :-ms-input-placeholder=1"));
        QCOMPARE(counts(s.prefixedAtRules), QStringLiteral("@-moz-document=1"));
        // The red before "\9" is a colour; the IE filter holds none.
        QCOMPARE(s.colors.size(), 1);
    }

    // Duplicates are sought within one context, and two @media blocks with the same query count as
    // the same one. So "a" gives one entry for the top level and another for the max-width query,
    // while the single "a" under print gives none.
    void duplicates()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        QStringList selectors;
        for (const analysis::DuplicateSelector& d : s.duplicateSelectors)
            selectors.append(d.selector + u'[' + d.context + QStringLiteral("]@") + numbers(d.rules.toList()));
        // The same selector in another context, or continuing its rule, is no duplicate.
        QCOMPARE(selectors.join(u' '), QStringLiteral("a[]@2,3 a[@media (max-width: 600px)]@9,11"));
        QStringList blocks;
        for (const analysis::DuplicateBlock& d : s.duplicateBlocks)
            blocks.append(u'[' + d.context + QStringLiteral("]@") + numbers(d.rules.toList()));
        // Rule 8 writes COLOR and rule 7 color, yet the blocks match because property names are
        // compared without letter case. Rules 9 and 12 hold equal blocks too, but under different
        // queries.
        QCOMPARE(blocks.join(u' '), QStringLiteral("[]@7,8"));
        QStringList overridden;
        // Declarations are numbered from 1 within their rule. In rule 5, "margin: 1px" is the
        // fourth and loses to the !important third; "color: red" is the first and loses to the
        // blue after it. The property keeps its spelling, hence 8.1:COLOR.
        for (const analysis::OverriddenDeclaration& o : s.overridden)
            overridden.append(QStringLiteral("%1.%2:%3").arg(o.rule).arg(o.declaration).arg(o.property));
        // An earlier !important declaration wins over a later plain one.
        QCOMPARE(overridden.join(u' '), QStringLiteral("5.1:color 5.4:margin 7.1:color 8.1:COLOR"));
    }

    // Grouping contexts nest and are told apart by their chains; rule numbers run on across
    // sheets; at-rules met inside style rules count.
    void contexts()
    {
        // The .q inside @supports is rule 1 and the one directly under @media is rule 2. They
        // match in selector and block but not in chain.
        const QString first = QStringLiteral("@supports (display:grid) { @media print { .q { a: 1 } } }"
                                             "@media print { .q { a: 1 } }");
        const QString second = QStringLiteral("@SUPPORTS (display:grid) { @media print { .q { b: 2 } } }"
                                              ".r { @media print { color: red } } .s { @layer x; }");
        const analysis::Statistics s = analysis::analyzeStyleSheets({first, second});
        QCOMPARE(s.sheets, 2);
        // Two rows from the first sheet and four from the second: .q is 3, .r is 4, the
        // declarations inside its @media are 5 and .s is 6.
        QCOMPARE(s.ruleRows, 6);
        QStringList selectors;
        for (const analysis::DuplicateSelector& d : s.duplicateSelectors)
            selectors.append(d.selector + u'[' + d.context + QStringLiteral("]@") + numbers(d.rules.toList()));
        // The pair lies in two different sheets, and "@SUPPORTS" matches "@supports". The context
        // is shown as a chain from the outside in.
        QCOMPARE(selectors.join(u' '), QStringLiteral(".q[@supports (display:grid) > @media print]@1,3"));
        QCOMPARE(s.atRules.media, 4);
        QCOMPARE(s.atRules.supports, 2);
        QCOMPARE(s.atRules.layer, 1);
        // ".r { @media print { color: red } }" lists ".r" twice, itself, then the declarations
        // inside @media, which continue it (as CSSOM's nested declarations do): one style rule,
        // one selector, and not empty.
        QCOMPARE(s.rules, 5);
        QCOMPARE(s.selectors, 5);
        // .s holds no declaration, only the @layer statement, and that is enough for it not to be
        // empty.
        QCOMPARE(numbers(s.emptyRules), QString());
    }

    // Rules with an empty selector are not in the rule list and take no number.
    void ruleNumbers()
    {
        // The first sheet has a rule with no selector at the top level and another inside @media.
        // The second starts with a byte order mark, which must not keep b from being read.
        const analysis::Statistics s = analysis::analyzeStyleSheets(
            {QStringLiteral("{x:1} a{y:2} @media print{ {z:3} }"), QStringLiteral("\uFEFFb{z:3}")});
        // Rules without a selector lose their declarations as well: only y:2 and b's z:3 are
        // counted.
        QCOMPARE(s.ruleRows, 2);
        QCOMPARE(s.declarations, 2);
        QCOMPARE(numbers(QList<qsizetype>(s.specificity.sequenceRules.begin(), s.specificity.sequenceRules.end())),
                 QStringLiteral("1,2"));
    }

    // Builders over stretches of the rules, joined, give the figures of one builder: the
    // same duplicates, first appearances, top selectors and contexts across the joins.
    void sameFiguresWhateverTheBuilders()
    {
        QString css = kFixture;
        // The three widths, four class numbers and five colours repeat at different intervals, so
        // contexts, selectors and blocks recur at varying distances. With the fixture before and
        // after, that makes 36 + 22 + 22 = 80 rows for the builders to divide.
        for (int i = 0; i < 12; ++i)
            css += QStringLiteral("@media (min-width: %1px) { .k%2, a { color: #%3; z-index: %2 } }\n"
                                  "#i%2 .c { margin: 0 } .z { color: red; color: blue; }\n")
                       .arg(100 * (i % 3)).arg(i % 4).arg(i % 5, 3, 10, QLatin1Char('0'));
        // The JSON serves as the fingerprint: comparing bytes catches a changed order as well as a
        // changed number. One builder has no joins, which makes it the reference.
        const QByteArray one = json(analysis::analyzeStyleSheets({css, kFixture}, analysis::ReadOptions{1}));
        for (const int builders : {2, 3, 5, 8, 16}) {
            const QByteArray joined = json(analysis::analyzeStyleSheets({css, kFixture}, analysis::ReadOptions{builders}));
            QVERIFY2(joined == one, qPrintable(QStringLiteral("%1 builders").arg(builders)));
        }
    }

    void jsonObject()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json(s), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject o = document.object();
        for (const char* key : {"sheets", "rules", "selectors", "uniqueSelectors", "declarations", "uniqueDeclarations",
                                "importants", "properties", "atrules", "specificity", "colors", "fontFamilies",
                                "fontSizes", "zIndexes", "prefixes", "duplicates"})
            QVERIFY2(o.contains(QLatin1StringView(key)), key);
        QCOMPARE(o.value("rules").toInt(), 16);
        QCOMPARE(o.value("properties").toObject().value("unique").toInt(), 13);
        const QJsonObject atrules = o.value("atrules").toObject();
        QCOMPARE(atrules.value("media").toInt(), 3);
        QCOMPARE(atrules.value("mediaQueries").toArray().first().toObject().value("query").toString(),
                 QStringLiteral("(max-width: 600px)"));
        const QJsonObject specificity = o.value("specificity").toObject();
        QCOMPARE(specificity.value("max").toArray(), QJsonArray({1, 0, 1}));
        // 12/17 is 0.70588; the JSON carries it to three decimals.
        QCOMPARE(specificity.value("mean").toArray().at(1).toDouble(), 0.706);
        QCOMPARE(specificity.value("sequence").toArray().size(), 17);
        QCOMPARE(specificity.value("top").toArray().first().toObject().value("rule").toInt(), 22);
        const QJsonObject color = o.value("colors").toArray().first().toObject();
        QCOMPARE(color.value("value").toString(), QStringLiteral("red"));
        QCOMPARE(color.value("properties").toArray(), QJsonArray({"--Brand", "color"}));
        const QJsonObject duplicates = o.value("duplicates").toObject();
        // Entry 0 is the top-level pair 2 and 3; entry 1 is the pair under the max-width query.
        QCOMPARE(duplicates.value("selectors").toArray().at(1).toObject().value("rules").toArray(), QJsonArray({9, 11}));
        QCOMPARE(duplicates.value("overridden").toArray().first().toObject().value("property").toString(),
                 QStringLiteral("color"));
    }

    // Whatever a sheet holds, the JSON stays valid UTF-8 JSON and says it as written.
    void jsonStrings()
    {
        // The C++ escapes leave two backslashes and a real tab inside the quoted attribute value,
        // and JSON must escape both kinds of character.
        QString odd = QStringLiteral("[title=\"a\\\\b\tc\"] ");
        odd += QChar(0xD800);  // a lone surrogate
        odd += QStringLiteral(" 样式");
        // The selector is written twice so that it shows up under duplicates.selectors, where the
        // test can read it back.
        const analysis::Statistics s = analysis::analyzeStyleSheets({odd + QStringLiteral("{x:1} ") + odd + QStringLiteral("{y:2}")});
        const QByteArray text = json(s);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QString selector = document.object().value("duplicates").toObject().value("selectors").toArray().first()
                                     .toObject().value("selector").toString();
        QString expected = odd;
        // UTF-8 cannot encode a lone surrogate, so U+FFFD is expected in its place. This is the
        // one character that does not come back as written.
        expected.replace(QChar(0xD800), QChar(0xFFFD));
        QCOMPARE(selector, expected.trimmed());
    }

    // Every figure of the table is in the JSON object where its key says, with its value, and
    // in the report under its caption: the three cannot drift apart.
    void figuresFeedJsonAndReport()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        const QJsonObject object = QJsonDocument::fromJson(json(s)).object();
        QByteArray out;
        {
            output::Utf8Sink sink([&](QByteArrayView piece) { out.append(piece); return true; });
            analysis::writeStatisticsReport(s, sink);
        }
        const QString report = QString::fromUtf8(out);
        const QList<analysis::Figure> figures = analysis::statisticsFigures(s);
        QVERIFY(figures.size() > 20);
        for (const analysis::Figure& f : figures) {
            // A figure without a key has no place in the JSON and is looked for in the report
            // only. An empty object name puts the key at the top level instead of in a nested
            // object.
            if (!f.key.empty()) {
                const QJsonObject holder = f.object.empty() ? object
                                                            : object.value(QLatin1StringView(f.object.data(), f.object.size())).toObject();
                const QJsonValue value = holder.value(QLatin1StringView(f.key.data(), f.key.size()));
                QVERIFY2(value.isDouble(), f.key.data());
                QCOMPARE(qint64(value.toDouble()), f.number);
            }
            // Details are printed as caption, space, text; main figures with a full-width colon
            // between the two. A change to either form in the report has to be made here as well.
            const QString shown = f.detail ? f.caption + u' ' + f.text : f.caption + QStringLiteral("：") + f.text;
            // Figures of "atrules" that are not details are let through unchecked here; the checks
            // after the loop look for two at-rule counts in the form "@charset 1", with a space
            // and no colon.
            QVERIFY2(report.contains(shown) || (f.object == "atrules" && !f.detail), qPrintable(shown));
        }
        // The report once left these two out.
        QVERIFY(s.atRules.charset > 0);
        QVERIFY(report.contains(QStringLiteral("@charset %1").arg(s.atRules.charset)));
        // The fixture has no @namespace, so this also demands that a zero count is printed.
        QVERIFY(report.contains(QStringLiteral("@namespace %1").arg(s.atRules.nameSpace)));
    }

    void report()
    {
        const analysis::Statistics s = analysis::analyzeStyleSheets({kFixture});
        QByteArray out;
        {
            output::Utf8Sink sink([&](QByteArrayView piece) { out.append(piece); return true; });
            analysis::writeStatisticsReport(s, sink);
        }
        const QString text = QString::fromUtf8(out);
        QVERIFY(text.startsWith(QStringLiteral("样式表统计\n")));
        QVERIFY(text.contains(QStringLiteral("选择符：17（不同的选择符 12）")));
        QVERIFY(text.contains(QStringLiteral("最高：(1,0,1)")));
        QVERIFY(text.contains(QStringLiteral("a（在 @media (max-width: 600px) 中）  规则：9、11")));
        // Matches the entry "5.4:margin" in duplicates(): rule and declaration are numbered from 1
        // in the report as well.
        QVERIFY(text.contains(QStringLiteral("规则 5 的第 4 条声明：margin")));
    }

    // Long lists in the report stop after 100 entries and say how many more there are.
    void reportListsEnd()
    {
        QString css;
        // The numbers 0x100 to 0x195 written in base 16 give 150 different three-digit colours, so
        // none merge and 150 - 100 = 50 are left over.
        for (int i = 0; i < 150; ++i)
            css += QStringLiteral(".c%1{color:#%2}").arg(i).arg(i + 0x100, 3, 16);
        const analysis::Statistics s = analysis::analyzeStyleSheets({css});
        QCOMPARE(s.colors.size(), 150);
        QByteArray out;
        {
            output::Utf8Sink sink([&](QByteArrayView piece) { out.append(piece); return true; });
            analysis::writeStatisticsReport(s, sink);
        }
        QVERIFY(QString::fromUtf8(out).contains(QStringLiteral("……另有 50 项（完整列表见 --json 的输出）")));
    }

    // The long lists (the rules of a duplicate, every selector's specificity and rule) read
    // back what was written, across chunks and joins, with numbers of every size.
    void packedLists()
    {
        analysis::RuleNumbers rules;
        std::vector<qsizetype> written;
        qsizetype rule = 0;
        for (int i = 0; i < 100000; ++i) {
            // The numbers never fall: steps are 0 at multiples of 7, 2^40 at the other multiples
            // of 1000, and otherwise 0 to 299. Repeats, small steps and huge jumps thus mix within
            // one long list.
            rule += (i % 7 == 0) ? 0 : (i % 1000 == 0 ? qsizetype(1) << 40 : i % 300);
            rules.append(rule);
            written.push_back(rule);
        }
        // The list to be joined starts with the very number the first one ends on, so the step
        // across the join is 0; after it come steps small and large.
        analysis::RuleNumbers later{rule, rule + 1, rule + 128, rule + (qsizetype(1) << 33)};
        written.insert(written.end(), {rule, rule + 1, rule + 128, rule + (qsizetype(1) << 33)});
        rules.append(std::move(later));
        // Appending after a join checks that the list goes on from the last joined number and not
        // from its own old end.
        rules.append(rule + (qsizetype(1) << 34));
        written.push_back(rule + (qsizetype(1) << 34));
        // The language leaves a moved-from object's content open; here append() is held to leaving
        // the source empty.
        QVERIFY(later.isEmpty());
        QCOMPARE(rules.size(), qsizetype(written.size()));
        QVERIFY(rules.toVector() == written);
        QCOMPARE(rules.toList(), QList<qsizetype>(written.begin(), written.end()));
        // An empty list has no first number and answers 0, which is no rule's number since rules
        // count from 1.
        QCOMPARE(analysis::RuleNumbers{}.first(), qsizetype(0));
        QVERIFY(analysis::RuleNumbers{}.begin() == analysis::RuleNumbers{}.end());
        QVERIFY((analysis::RuleNumbers{3, 5}) == (analysis::RuleNumbers{3, 5}));
        QVERIFY(!((analysis::RuleNumbers{3, 5}) == (analysis::RuleNumbers{3, 6})));

        analysis::SpecificitySequence sequence;
        std::vector<analysis::Specificity> values;
        // The three parts cover tiny, large and extreme values: i * 7919 reaches 475,132,081,
        // still within 32 bits, and the last entry has the greatest quint32 as its third part.
        for (quint32 i = 0; i < 60000; ++i)
            values.push_back({i % 3, i * 7919u, i == 59999 ? 0xFFFFFFFFu : i % 200});
        for (std::size_t i = 0; i < 30000; ++i)
            sequence.push_back(values[i]);
        analysis::SpecificitySequence second;
        for (std::size_t i = 30000; i < values.size(); ++i)
            second.push_back(values[i]);
        // The join falls in the middle, at entry 30000, so the order is checked on both sides of
        // it.
        sequence.append(std::move(second));
        QCOMPARE(sequence.size(), values.size());
        QVERIFY(sequence.toVector() == values);
    }

    // A sheet of many rules that share one selector and one block: the figures that list
    // every selector and every duplicate take a few bytes a rule, not dozens.
    void manyRulesTakeLittleMemory()
    {
        constexpr qsizetype kRules = 200000;
        const QString css = QStringLiteral("a{b:c}").repeated(kRules);
        // The sheet's text is allocated before this reading and lives past the next one, so it
        // cancels out and held covers what the analysis leaves behind, chiefly s.
        const qint64 before = heapInUse();
        const analysis::Statistics s = analysis::analyzeStyleSheets({css});
        const qint64 held = heapInUse() - before;
        QCOMPARE(s.specificity.sequence.size(), std::size_t(kRules));
        QCOMPARE(s.duplicateSelectors.size(), 1);
        QCOMPARE(s.duplicateSelectors.first().rules.size(), kRules);
        QCOMPARE(s.duplicateBlocks.first().rules.size(), kRules);
        // The limit is 2,400,000 bytes for 200,000 rules. One 8-byte number per rule in each of
        // the selector sequence, the duplicate selector and the duplicate block would already take
        // 24 bytes a rule.
        QVERIFY2(held < 12 * kRules, qPrintable(QStringLiteral("%1 bytes a rule").arg(double(held) / kRules)));
    }

    // Nesting bombs and empty input are bounded and still give figures.
    void hostileInput()
    {
        const QString bomb = QString(QStringLiteral("a{")).repeated(100000);
        const analysis::Statistics nested = analysis::analyzeStyleSheets({bomb});
        QVERIFY(nested.rules > 0);
        // 100,000 levels are opened and none closed. The bound shows that nesting is cut off at
        // some depth, yet the outer rules still count.
        QVERIFY(nested.rules <= 200);
        const analysis::Statistics media =
            analysis::analyzeStyleSheets({QString(QStringLiteral("@media print{")).repeated(100000) + QStringLiteral("b{c:d}")});
        QVERIFY(media.atRules.media >= 1);
        // A selector of thousands of classes, twice, is the mode of b.
        const QString classes = QString(QStringLiteral(".k")).repeated(3000);
        // Two selectors of 3000 classes against one .c. A count of 3000 does not fit in a byte, so
        // a part stored too narrowly would show here.
        const analysis::Statistics wide = analysis::analyzeStyleSheets({classes + QStringLiteral("{x:1} .c{x:1} ") + classes + QStringLiteral("{y:2}")});
        QCOMPARE(abcText(wide.specificity.mode), QStringLiteral("(0,3000,0)"));
        QCOMPARE(abcText(wide.specificity.max), QStringLiteral("(0,3000,0)"));
        const analysis::Statistics empty = analysis::analyzeStyleSheets({QString()});
        // With no selectors there is nothing to average or rank; the maximum falls back to (0,0,0)
        // and the JSON is still written.
        QCOMPARE(empty.rules, 0);
        QCOMPARE(abcText(empty.specificity.max), QStringLiteral("(0,0,0)"));
        QVERIFY(!json(empty).isEmpty());
    }
};

// Supplies main() with a QCoreApplication and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"

// The matched-rule view against the engine itself: for each element of a page, the winning
// declaration of every property the view names is the one whose value getComputedStyle reports
// (set as the element's own !important style, it changes nothing; an inherited value is what
// the ancestor computes). The pages cover the cases where the cascade is easy to get wrong.
#include "tests/support/inspected_site.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QMap>

namespace {

// One sheet "name.css" per entry "name.css\n<text>".
void serve(LoopbackHttpServer& server, const QString& html, const QStringList& sheets)
{
    server.route(QStringLiteral("/page.html"), 200, html.toUtf8(), {{"Content-Type", "text/html; charset=utf-8"}});
    for (const QString& entry : sheets) {
        // The first newline ends the name and later ones stay in the sheet: "a.css\n.a {}" is
        // served at /a.css with the text ".a {}".
        const qsizetype newline = entry.indexOf(u'\n');
        server.route(u'/' + entry.left(newline), 200, entry.mid(newline + 1).toUtf8(), {{"Content-Type", "text/css"}});
    }
}

// The two-argument arg() fills both places in one pass, so a percent sign in head or body is not
// taken for a place. The doctype keeps the page out of quirks mode, where some invalid lengths
// would be accepted.
QString page(const QString& head, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">%1</head><body>%2</body></html>").arg(head, body);
}

}  // namespace

// agrees() runs once per row of agrees_data(), and each row supplies a page, its sheets and some
// winners by id. Every run has its own server and its own InspectedSite, so rows can be added or
// reordered without affecting one another. pseudoElements() serves one fixed page in the same way
// and reads the inspection's sections instead of its winners.
class TestInspectorEngine : public QObject {
    Q_OBJECT
private slots:
    void agrees_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("sheets");
        // "id property value-of-winner-declaration": what the view must name (besides agreeing
        // with the engine everywhere), so that no case passes by naming nothing.
        QTest::addColumn<QStringList>("expected");
        const QString link = QStringLiteral("<link rel=\"stylesheet\" href=\"a.css\">");

        // .a and .b weigh the same, so the later rule wins whatever the order in the class
        // attribute. Two classes (.a.a) beat a class with a type (p.a), hence 2px. .a#v and #v.a
        // tie above #v, and the later gives 5px.
        QTest::newRow("specificity ties")
            << page(link, "<p id=t class=\"a b\">x</p><p id=u class=\"b a\">y</p><p id=v class=a>z</p>")
            << QStringList{"a.css\n.a { color: rgb(1, 0, 0) } .b { color: rgb(2, 0, 0) }\n"
                           "p.a { margin-top: 1px } .a.a { margin-top: 2px }\n"
                           "#v { padding-top: 3px } .a#v { padding-top: 4px } #v.a { padding-top: 5px }"}
            << QStringList{"t color rgb(2, 0, 0)", "u color rgb(2, 0, 0)", "t margin-top 2px", "v padding-top 5px"};

        // An important sheet rule beats a normal style attribute (t color), while an important
        // style attribute beats both (t margin-top 7px). Between important rules specificity
        // decides again: #t with 9px over .a with 4px.
        QTest::newRow("!important and the style attribute")
            << page(link, "<p id=t class=a style=\"color: rgb(2, 0, 0); margin-top: 7px !important\">x</p>"
                          "<p id=u class=a style=\"color: rgb(3, 0, 0) !important\">y</p>")
            << QStringList{"a.css\n.a { color: rgb(1, 0, 0) !important; margin-top: 1px !important; padding-top: 2px }\n"
                           "#t { padding-top: 3px } #t { padding-top: 9px !important } .a { padding-top: 4px !important }"}
            << QStringList{"t color rgb(1, 0, 0)", "t margin-top 7px", "u color rgb(3, 0, 0)", "t padding-top 9px", "u padding-top 4px"};

        // Unlayered rules beat layered ones even against an id, so t gets rgb(3, 0, 0). Importance
        // reverses the layer order: base, declared first, wins margin-top with 2px. Rules directly
        // in theme beat those in theme.inner, and each anonymous layer is a new one, so the later
        // gives 4px.
        QTest::newRow("layers, unlayered included")
            << page(link, "<div id=t class=x><p id=u class=y>x</p></div>")
            << QStringList{"a.css\n@layer base, theme;\n"
                           "@layer theme { .x { color: rgb(1, 0, 0); margin-top: 1px !important } }\n"
                           "@layer base { #t { color: rgb(2, 0, 0); margin-top: 2px !important } }\n"
                           ".x { color: rgb(3, 0, 0) }\n"
                           "@layer theme.inner { .y { padding-top: 1px } }\n"
                           "@layer theme { .y { padding-top: 2px } }\n"
                           "@layer { .y { margin-left: 3px } } @layer { .y { margin-left: 4px } }\n"
                           "@layer base { #u { border-top-width: 5px; border-top-style: solid } } .y { border-top-width: 6px }"}
            << QStringList{"t color rgb(3, 0, 0)", "t margin-top 2px", "u padding-top 2px", "u margin-left 4px",
                           "u border-top-width 6px"};

        // Declarations written after a nested rule still belong to the outer element:
        // padding-bottom on t, and margin-bottom on w even after the stray semicolon. The values
        // set inside the nested rules are not named here, so they are checked against the engine
        // alone.
        QTest::newRow("nesting")
            << page(link, "<div id=t class=card><span id=u class=t>x</span></div><div id=w class=w>y</div>")
            << QStringList{"a.css\n.card { color: rgb(1, 0, 0); & .t { color: rgb(2, 0, 0) }\n"
                                       "  .t { margin-top: 3px } padding-top: 4px; padding-bottom: 5px;\n"
                                       "  @media (min-width: 1px) { margin-left: 6px } margin-right: 7px }\n"
                                       ".t { padding-left: 1px }\n"
                                       ".w { .x { color: rgb(9, 9, 9) }; margin-bottom: 2px }"}
            << QStringList{"u padding-left 1px", "t padding-bottom 5px", "w margin-bottom 2px"};

        // :where() weighs nothing, so the plain p rule keeps the color. :is() takes the weight of
        // its heaviest argument, here #t, and beats three classes. :is() also drops the bad
        // selector and keeps .a, whereas a bad selector in an ordinary list voids the whole rule.
        QTest::newRow(":where() and :is()")
            << page(link, "<p id=t class=a>x</p>")
            << QStringList{"a.css\np { color: rgb(1, 0, 0) } :where(#t, .a) { color: rgb(2, 0, 0) }\n"
                           ":is(#t, .nothing) { margin-top: 1px } .a.a.a { margin-top: 2px }\n"
                           ":is(.a, :::bad) { padding-top: 3px } .a, :::bad { padding-top: 4px }"}
            << QStringList{"t color rgb(1, 0, 0)", "t margin-top 1px", "t padding-top 3px"};

        // A longhand won by a shorthand is reported with the shorthand's whole text: margin-top on
        // t reads "1px 2px". A shorthand also resets what it does not mention, so the later font
        // wins line-height over the explicit 3, and background: none wins background-color.
        QTest::newRow("shorthands against longhands")
            << page(link, "<p id=t class=a>x</p><p id=u class=b>y</p>")
            << QStringList{"a.css\n.a { margin: 1px 2px } .a { margin-left: 5px }\n"
                           ".b { margin-left: 5px } .b { margin: 1px }\n"
                           ".a { font-size: 20px; line-height: 3; font: italic 12px serif }\n"
                           ".b { background-color: rgb(1, 2, 3) } p.b { background: none }\n"
                           ".a { border: 1px solid rgb(0, 0, 9); border-top-color: rgb(9, 0, 0) }"}
            << QStringList{"t margin-left 5px", "t margin-top 1px 2px", "u margin-left 1px", "t line-height italic 12px serif",
                           "u background-color none", "t border-top-color rgb(9, 0, 0)"};

        // Winners keep var() as written; substitution shows up in the comparison with the engine.
        // The --c that t inherits comes from .c, nearer than :root. v sets its own --m, so its
        // margin computes as 9px 1px although :root says 3px.
        QTest::newRow("custom properties and var() fallbacks")
            << page(link, "<div id=r class=c><p id=t class=a>x</p><p id=u class=b>y</p><p id=v class=d>z</p></div>")
            << QStringList{"a.css\n:root { --c: rgb(1, 2, 3); --m: 3px }\n"
                           ".a { color: var(--c) } .b { color: var(--none, rgb(4, 5, 6)) }\n"
                           ".c { --c: rgb(7, 8, 9) } .d { margin: var(--m) 1px; padding-top: var(--none, var(--m)) }\n"
                           ".d { --m: 9px }"}
            << QStringList{"t color var(--c)", "u color var(--none, rgb(4, 5, 6))", "v margin-left var(--m) 1px",
                           "v --m 9px", "t --c rgb(7, 8, 9)"};

        // The nearest ancestor that sets a property supplies it: color comes from .mid, font-size
        // from .outer, line-height from body. A declaration on the span itself beats them all
        // (letter-spacing 3px). border-top does not inherit, so it must not turn up on the inner
        // elements.
        QTest::newRow("inheritance")
            << page(link, "<div id=o class=outer><div id=m class=mid><span id=s>x</span></div></div>")
            << QStringList{"a.css\n.outer { color: rgb(1, 0, 0); font-size: 20px; border-top: 2px solid; letter-spacing: 1px }\n"
                           ".mid { font-family: serif; color: rgb(2, 0, 0) } span { letter-spacing: 3px }\n"
                           "body { line-height: 1.5 }"}
            << QStringList{"s color rgb(2, 0, 0)", "s font-size 20px", "s letter-spacing 3px", "s line-height 1.5",
                           "s font-family serif"};

        // Inherited values reach an element where neither the page nor the browser's sheet sets
        // the property, as for l and p. The button has browser rules of its own; no winner is
        // named for it, so it is checked against the engine alone.
        QTest::newRow("the browser's own sheet")
            << page(link, "<div class=c><button id=b>x</button><ul><li id=l>y</li></ul><p id=p>z</p></div>")
            << QStringList{"a.css\n.c { text-align: right; color: rgb(1, 0, 0); font-style: italic }"}
            << QStringList{"l color rgb(1, 0, 0)", "p text-align right", "p font-style italic"};

        // The important padding-top in the imported layer beats the normal unlayered 5px. The
        // print sheet and the max-width rule do not apply, so padding-right stays 3px and color
        // stays rgb(1, 0, 0).
        QTest::newRow("media, supports and imports")
            << page("<link rel=\"stylesheet\" href=\"a.css\"><link rel=\"stylesheet\" href=\"p.css\" media=\"print\">"
                    "<style>.inline { margin-top: 8px }</style>",
                    "<p id=t class=\"a inline\">x</p>")
            << QStringList{"a.css\n@import url(b.css) layer(base);\n@import url(c.css) (min-width: 1px);\n"
                           "@media (min-width: 1px) { .a { color: rgb(1, 0, 0) } }\n"
                           "@media (max-width: 1px) { .a { color: rgb(2, 0, 0) } }\n"
                           "@supports (display: grid) { .a { margin-left: 1px } }\n"
                           "@supports not (display: grid) { .a { margin-left: 2px } }\n"
                           ".a { padding-top: 5px }",
                           "b.css\n.a { padding-top: 6px !important; padding-left: 1px }",
                           "c.css\n.a { padding-right: 3px }",
                           "p.css\n.a { padding-right: 9px }"}
            << QStringList{"t color rgb(1, 0, 0)", "t margin-left 1px", "t padding-top 6px", "t padding-right 3px",
                           "t margin-top 8px"};

        // A refused declaration must not hide an earlier valid one: color: bogus leaves rgb(1, 0,
        // 0) in force, and margin-top: 2, a length without a unit, leaves 1px.
        QTest::newRow("declarations the engine refuses")
            << page(link, "<p id=t class=a>x</p>")
            << QStringList{"a.css\n.a { color: rgb(1, 0, 0); color: bogus; *zoom: 1; _height: 3px; margin-top: 1px }\n"
                           ".a { margin-top: 2 } .a { width: expression(1) }"}
            << QStringList{"t color rgb(1, 0, 0)", "t margin-top 1px"};
    }

    void agrees()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, expected);
        LoopbackHttpServer server;
        serve(server, html, sheets);
        InspectedSite site;
        QVERIFY(site.open(server.url(QStringLiteral("/page.html"))));

        const int count = site.elementCount();
        // The skeleton from page() already holds html, head, meta and body, so a count of three or
        // less cannot be the page that was served.
        QVERIFY(count > 3);
        QStringList disagreements;
        QStringList found;
        int checked = 0;
        for (int n = 0; n < count; ++n) {
            const std::optional<web::InspectedPage::Inspected> r = site.inspectNth(n);
            QVERIFY(r && r->ok);
            const cascade::ElementFacts& element = r->answer.chain.front();
            // Entry i answers winner i, and an empty text means that the two agree.
            const QStringList answers = site.disagreementsOfWinners(n, r->inspection.winners);
            for (std::size_t i = 0; i < r->inspection.winners.size(); ++i) {
                const cascade::Winner& w = r->inspection.winners[i];
                const QString why = answers.value(qsizetype(i));
                ++checked;
                if (!why.isEmpty())
                    disagreements << QStringLiteral("%1 (%2 %3: %4): %5").arg(cascade::elementLabel(element), w.name, w.value,
                                                                            QString::number(w.depth), why);
                // Expected lines start with an id, so elements without one are compared with the
                // engine but not recorded here.
                if (!element.id.isEmpty())
                    found << QStringLiteral("%1 %2 %3").arg(element.id, w.property, w.value);
            }
        }
        // Mismatches are gathered over the whole page first, so that one failure lists them all.
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(u'\n')));
        QVERIFY(checked > 0);
        // Each expected line must be present, but further winners are allowed, so a row names just
        // the properties it is about.
        for (const QString& e : expected)
            QVERIFY2(found.contains(e), qPrintable(e + QStringLiteral(" not among:\n") + found.join(u'\n')));
    }

    // The pseudo-elements an element has, with what the engine computes for them; none that it
    // cannot have (no content, or a part of another kind of element).
    void pseudoElements()
    {
        LoopbackHttpServer server;
        // Both spellings, ::before and :before, mean the same pseudo-element and must share one
        // section. ::after has no content and so is not generated; the scrollbar and selection
        // rules match q but must not be listed either.
        serve(server, page("<link rel=\"stylesheet\" href=\"a.css\">", "<p id=q class=q>x</p>"),
              {"a.css\n.q::before { content: 'x'; color: rgb(1, 0, 0) } .q:before { margin-left: 2px }\n"
               ".q::after { color: rgb(2, 0, 0) } ::-webkit-scrollbar { width: 1px } *::selection { color: rgb(3, 0, 0) }"});
        InspectedSite site;
        QVERIFY(site.open(server.url(QStringLiteral("/page.html"))));
        // The position of q among all elements in document order is the number inspectNth() is
        // given.
        const QString index = site.run(QStringLiteral("String(Array.prototype.indexOf.call(document.getElementsByTagName('*'), document.getElementById('q')))"));
        const std::optional<web::InspectedPage::Inspected> r = site.inspectNth(index.toInt());
        QVERIFY(r && r->ok);
        QStringList pseudo;
        QString color;
        for (const cascade::Section& s : r->inspection.sections) {
            if (s.kind != cascade::Section::Kind::PseudoElement)
                continue;
            pseudo << s.pseudoElement;
            for (const cascade::RuleState& rule : s.rules)
                for (const cascade::DeclarationState& d : rule.declarations)
                    if (s.pseudoElement == u"::before" && d.name == u"color")
                        color = d.computed;
        }
        // The whole list is compared, so a second ::before section or any additional
        // pseudo-element fails too.
        QCOMPARE(pseudo, QStringList{"::before"});
        // If no color declaration was met in the loop, color is still empty and cannot equal the
        // engine's answer.
        QCOMPARE(color, site.run(QStringLiteral("getComputedStyle(document.getElementById('q'), '::before').color")));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here.
QH_TEST_MAIN(TestInspectorEngine)
#include "test_inspector_engine.moc"

// The normaliser checked against the browser engine: a sheet and its normalised text, each put
// into a page of Qt WebEngine, give the same rules (every rule's text as the engine serialises
// it, nested rules included; white space beside ";", "{" and "}" aside, which the engine keeps
// as written in values that hold var()). The shapes are those that broke rules when the normaliser still
// replaced characters: "and (", calc() with "- (" and "+ (", ";" "{" "}" in strings and data
// addresses, "not (", a comment between two compound selectors.
#include "texttools/normaliser.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

// The serialised rules of the sheet as the engine reads it, one a line, nested ones indented.
QString engineRules(const QString& css)
{
    QWebEnginePage page;
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    QString escaped = css;
    escaped.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    page.setHtml(QStringLiteral("<!doctype html><html><head><style id=\"s\">%1</style></head><body></body></html>")
                     .arg(escaped));
    for (int waited = 0; waited < 20000 && !loaded; waited += 20)
        QTest::qWait(20);
    QString rules;
    bool answered = false;
    page.runJavaScript(QStringLiteral(R"js(
        (() => {
            const out = [];
            const walk = (list, depth) => {
                for (const rule of list) {
                    out.push(' '.repeat(depth) + rule.cssText);
                    if (rule.cssRules) walk(rule.cssRules, depth + 2);
                }
            };
            walk(document.getElementById('s').sheet.cssRules, 0);
            return out.join('\n');
        })())js"),
                       QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                           rules = value.toString();
                           answered = true;
                       });
    for (int waited = 0; waited < 20000 && !answered; waited += 20)
        QTest::qWait(20);
    return answered ? rules : QStringLiteral("<no answer from the engine>");
}

// The rules with the white space beside ";", "{" and "}" taken out.
QString withoutLayoutSpace(QString rules)
{
    static const QRegularExpression layoutSpace(QStringLiteral("[ \\t\\n]*([;{}])[ \\t]*"));
    return rules.replace(layoutSpace, QStringLiteral("\\1"));
}

}  // namespace

class TestNormaliserEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRulesInTheEngine_data()
    {
        QTest::addColumn<QString>("css");
        QTest::newRow("media query with and (")
            << "@media screen and (min-width: 600px) { .a { color: red } }";
        QTest::newRow("calc with - ( and + (")
            << ".b { width: calc(100% - (2 * 10px)); top: calc(100% + (var(--x, 1px))); }";
        QTest::newRow("string with ; { }") << ".c::after { content: \"a;b{c}\"; }";
        QTest::newRow("data address") << ".d { background: url(data:image/svg+xml;charset=utf8,%3Csvg%3E%3C/svg%3E); }";
        QTest::newRow("quoted url with ; { }") << ".e { background: url( \"x;y{}.png\" ) }";
        QTest::newRow("supports not (") << "@supports not (display: grid) { .f { float: left } }";
        QTest::newRow("comment between compound selectors") << ".g/**/.h { color: blue }";
        QTest::newRow("media list") << "@media (min-width: 1px), print { .i { margin: 0 } }";
        QTest::newRow("comment with layout characters") << "/* a; b { c } */ .j { color: red; /* } */ margin: 0 }";
    }
    void sameRulesInTheEngine()
    {
        QFETCH(QString, css);
        const QString original = engineRules(css);
        QVERIFY2(!original.isEmpty() && !original.startsWith(u'<'), qPrintable(original));
        QCOMPARE(withoutLayoutSpace(engineRules(规范化文本(css))), withoutLayoutSpace(original));
    }

    // bootstrap.css from the benchmark corpus, when it is on this machine.
    void corpusSheetInTheEngine()
    {
        QFile file(QStringLiteral(QH_DEFAULT_CORPUS_DIR "/bootstrap.css"));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("no corpus on this machine (bench/fetch-corpus fetches it)");
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString css = utf8.decode(file.readAll());
        const QString original = engineRules(css);
        QVERIFY(original.count(u'\n') > 1000);
        QVERIFY(withoutLayoutSpace(engineRules(规范化文本(css))) == withoutLayoutSpace(original));
    }
};

QH_TEST_MAIN(TestNormaliserEngine)
#include "test_normaliser_engine.moc"

// The preview page built from a selector: the sample element of each case and the escaping;
// pages for every kind of selector and at-rule, rendered in the preview engine itself, where
// the engine's own querySelector finds the target and its computed style shows the rule.
#include "preview/preview.h"
#include "platform/data_folder.h"
#include "rules/html_document.h"
#include "document/preview_browser.h"
#include "web/browser.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace {

// "a: b; c: d" as declarations (the test values hold no ";").
QList<预览声明> 声明表(const QString& text)
{
    QList<预览声明> out;
    for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = piece.indexOf(u':');
        out.append({piece.left(colon).trimmed(), piece.mid(colon + 1).trimmed()});
    }
    return out;
}

// temp.css as the row click writes it.
QByteArray 规则文本(const QString& selector, const QList<预览声明>& declarations)
{
    QString text = selector + QStringLiteral("\r\n{\r\n");
    for (const 预览声明& d : declarations)
        text += d.属性名 + u':' + d.属性值 + QStringLiteral(";\r\n");
    return (text + QStringLiteral("}\r\n")).toUtf8();
}

QString jsString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("v"), text}}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(5, json.size() - 6));  // {"v":"…"} -> "…"
}

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<html::PreviewBrowser> preview_;

    QWebEnginePage* page() const
    {
        auto* view = preview_->findChild<QWebEngineView*>();
        return view ? view->page() : nullptr;
    }

    // Shows the rule's page as the document window does and waits until it is shown.
    预览页面 show(const QString& selector, const QList<预览声明>& declarations)
    {
        const QString tempCss = platform::dataFilePath(QStringLiteral("temp.css"));
        QFile file(tempCss);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("temp.css");
        file.write(规则文本(selector, declarations));
        file.close();
        const 预览页面 built = 生成预览页面(selector, declarations);
        QSignalSpy shown(preview_.get(), &html::PreviewBrowser::pageShown);
        html::Document* document = preview_->document();
        preview_->navigate(QStringLiteral("about:blank"));
        document->open(QStringLiteral("text/html"));
        document->write(built.开头);
        document->write(built.元素);
        document->write(built.结尾);
        document->createStyleSheet(tempCss);
        document->close();
        preview_->refresh();
        if (!shown.wait(20000))
            qWarning("the preview page was not shown");
        return built;
    }

    // Runs a script in the application's own world (the page itself runs none).
    QJsonObject evaluate(const QString& script)
    {
        QString result;
        bool answered = false;
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            result = value.toString();
            answered = true;
        });
        for (int waited = 0; waited < 10000 && !answered; waited += 10)
            QTest::qWait(10);
        return QJsonDocument::fromJson(result.toUtf8()).object();
    }

    // What the engine makes of the shown page: the target, one computed property of it, the
    // copy of the rule and whether anything could run.
    QJsonObject inspect(const 预览页面& built, const QString& property)
    {
        return evaluate(QStringLiteral(R"((function (target, pseudo, property) {
            var out = { scripts: document.scripts.length, title: document.title,
                        markup: document.documentElement.outerHTML.slice(0, 4000),
                        text: (document.body ? document.body.innerText : '')
                              + (document.body ? getComputedStyle(document.body, '::after').content : '') };
            var style = document.querySelector('head style');
            out.copyRules = style ? style.sheet.cssRules.length : -1;
            if (!target) return JSON.stringify(out);
            var element = null;
            try { element = document.querySelector(target); } catch (e) { out.error = String(e); }
            out.found = !!element;
            if (element && property)
                out.value = getComputedStyle(element, pseudo || null).getPropertyValue(property).trim();
            return JSON.stringify(out);
        })(%1, %2, %3))")
                            .arg(jsString(built.目标选择符), jsString(built.伪元素), jsString(property)));
    }

private slots:
    void initTestCase()
    {
        preview_ = std::make_unique<html::PreviewBrowser>();
        preview_->resize(500, 400);
        preview_->show();
    }
    void cleanupTestCase() { preview_.reset(); }

    void sampleElement_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("element");
        // Case D: no "." and no leading "#": the selector itself is the tag.
        QTest::newRow("h1") << "h1" << "<h1>CSS效果</h1>";
        QTest::newRow("div#main") << "div#main" << "<div#main>CSS效果</div#main>";
        QTest::newRow("a:hover") << "a:hover" << "<a:hover>CSS效果</a:hover>";
        // Case B: a class without a ":" after it; the default tag is lower-case p.
        QTest::newRow(".title") << ".title" << "<p class=\"title\">CSS效果</p>";
        QTest::newRow("div.box p") << "div.box p" << "<div class=\"box p\">CSS效果</div>";
        // Case A: a ":" after the class name; the default tag is upper-case P.
        QTest::newRow(".nav:hover") << ".nav:hover" << "<P class=\"nav\">CSS效果</P>";
        QTest::newRow("a.nav:hover") << "a.nav:hover" << "<a class=\"nav\">CSS效果</a>";
        // Case C: an id.
        QTest::newRow("#top") << "#top" << "<p ID=\"top\">CSS效果</p>";
        // A "#" selector with a class goes by the "." first: the text before it is the tag.
        QTest::newRow("#nav.item") << "#nav.item" << "<#nav class=\"item\">CSS效果</#nav>";
        QTest::newRow("#nav.item:hover") << "#nav.item:hover" << "<#nav class=\"item\">CSS效果</#nav>";
        // The ":" must follow the first "."; one before it does not count.
        QTest::newRow("a:hover.x") << "a:hover.x" << "<a:hover class=\"x\">CSS效果</a:hover>";
        // Not trimmed.
        QTest::newRow(" h1") << " h1" << "< h1>CSS效果</ h1>";
        // Markup characters in a selector never open a tag or end an attribute.
        QTest::newRow("attribute selector") << "a[title=\"x\"]>b"
                                            << "<a[title=&quot;x&quot;]&gt;b>CSS效果</a[title=&quot;x&quot;]&gt;b>";
        QTest::newRow("class with markup") << ".a\"><script>&"
                                           << "<p class=\"a&quot;&gt;&lt;script&gt;&amp;\">CSS效果</p>";
        QTest::newRow("id with quote") << "#x\"y" << "<p ID=\"x&quot;y\">CSS效果</p>";
    }
    void sampleElement()
    {
        QFETCH(QString, selector);
        QFETCH(QString, element);
        QCOMPARE(预览样例元素(selector), element);
    }

    void pagePieces()
    {
        // No selector: the title escaped, a plain sample, and a note on why it shows nothing.
        const 预览页面 page = 生成预览页面(QStringLiteral("a<b>&\"c\""));
        QVERIFY2(page.开头.startsWith(QStringLiteral(
                     "<html><head><title>预览效果：a&lt;b&gt;&amp;&quot;c&quot;</title><style>body::after{")),
                 qPrintable(page.开头));
        QVERIFY(page.开头.endsWith(QStringLiteral("</style></head><body>")));
        QCOMPARE(page.元素, QStringLiteral("<p>CSS效果</p>"));
        QCOMPARE(page.结尾, QStringLiteral("</body></html>"));
        QCOMPARE(HTML转义(QStringLiteral("'plain' 文本")), QStringLiteral("'plain' 文本"));
    }

    // The page of each selector in the preview engine: the target exists where the rewritten
    // selector says, and the rule's declarations apply to it.
    void rendered_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("declarations");
        QTest::addColumn<QString>("property");  // empty: only that the target exists
        QTest::addColumn<QString>("expected");
        const QString c = QStringLiteral("color: rgb(1, 2, 3)");
        const QString rgb = QStringLiteral("rgb(1, 2, 3)");
        const auto row = [&](const char* name, const QString& selector, const QString& declarations,
                             const QString& property, const QString& expected) {
            QTest::newRow(name) << selector << declarations << property << expected;
        };
        const auto colour = [&](const char* selector) {
            row(selector, QString::fromUtf8(selector), c, QStringLiteral("color"), rgb);
        };
        colour("div.box > p a");
        colour("a:hover");
        row("checked + label", QStringLiteral("input[type=\"checkbox\"]:checked + label"),
            QStringLiteral("font-weight: 700"), QStringLiteral("font-weight"), QStringLiteral("700"));
        colour("ul li:nth-child(2)");
        row(".btn::before", QStringLiteral(".btn::before"), QStringLiteral("content: \"→\"; ") + c,
            QStringLiteral("color"), rgb);
        colour(":root");
        row("*", QStringLiteral("*"), QStringLiteral("box-sizing: border-box"),
            QStringLiteral("box-sizing"), QStringLiteral("border-box"));
        colour("h1, .h1");
        colour("#nav.item");
        row("@font-face", QStringLiteral("@font-face"),
            QStringLiteral("font-family: \"QH Sample\"; src: local(\"DejaVu Sans\"); font-weight: 700"),
            QStringLiteral("font-family"), QStringLiteral("\"QH Sample\""));
        row("@keyframes spin 50%", QStringLiteral("@keyframes spin 50%"),
            QStringLiteral("opacity: 0.5; color: rgb(4, 5, 6) !important"), QStringLiteral("opacity"),
            QStringLiteral("0.5"));
        row("@-webkit-keyframes from", QStringLiteral("@-webkit-keyframes fade from"),
            QStringLiteral("opacity: 0.25"), QStringLiteral("opacity"), QStringLiteral("0.25"));
        row("@counter-style", QStringLiteral("@counter-style thumbs"),
            QStringLiteral("system: cyclic; symbols: \"*\"; suffix: \" \""), QStringLiteral("list-style-type"),
            QStringLiteral("thumbs"));

        // A class with a state after it (today's P of that class, now in the state).
        colour(".nav:hover");
        colour("a[href^=http]");
        colour("a[href^=http][href$=\".pdf\"]");
        colour("[class^=col-].x");
        colour("[data-bs-theme=dark] .card");
        colour("label:lang(zh)");
        colour("div:dir(rtl)");
        // Structure: siblings for positions, wrappers that elements need around them.
        row("table children", QStringLiteral(".table > :not(caption) > * > *"),
            QStringLiteral("padding-top: 7px"), QStringLiteral("padding-top"), QStringLiteral("7px"));
        colour(".table-striped > tbody > tr:nth-of-type(odd) > *");
        colour("table tr:nth-child(even) td");
        colour(".table td");
        colour("table span.badge");
        colour("a.thumbnail image");
        colour("tr:hover > td");
        row(":not(:first-child)", QStringLiteral(".btn-group > .btn:not(:first-child)"),
            QStringLiteral("margin-left: -1px"), QStringLiteral("margin-left"), QStringLiteral("-1px"));
        colour(".list-group-item:last-child:not(:only-child)");
        // A note (here: variables from elsewhere) stands beside no sample element.
        row("note and :last-child", QStringLiteral(".card-footer:last-child"),
            QStringLiteral("border-radius: var(--r); color: rgb(1, 2, 3)"), QStringLiteral("color"), rgb);
        colour("li:nth-last-child(2)");
        colour("li:nth-child(2n+3)");
        colour("p:first-of-type:not(:last-of-type)");
        colour("li:nth-child(2 of .x)");
        colour(".a + .b ~ .c");
        row(":empty", QStringLiteral("p:empty"), QStringLiteral("height: 10px"), QStringLiteral("height"),
            QStringLiteral("10px"));
        colour(".menu li");
        colour("select option");
        row("svg shape", QStringLiteral(".icon path"), QStringLiteral("fill: rgb(1, 2, 3)"),
            QStringLiteral("fill"), rgb);
        // States and the form controls they belong to.
        row("checkbox checked", QStringLiteral(".form-check-input:checked[type=checkbox]"),
            QStringLiteral("background-color: rgb(1, 2, 3)"), QStringLiteral("background-color"), rgb);
        colour(".btn-check:focus-visible + .btn");
        colour(".dropdown:focus-within > .menu");
        colour("button:not(:disabled):hover");
        colour(".alert a:hover:not([class])");
        colour("select:disabled");
        colour("a:visited");
        colour("input:focus::-webkit-input-placeholder");
        colour(".nav-link:-moz-focusring");
        row("escaped class", QStringLiteral(".sm\\:flex:hover"), QStringLiteral("display: flex"),
            QStringLiteral("display"), QStringLiteral("flex"));
        colour(":is(h1, h2).x");
        colour(":where(.a) b");
        colour(".card:has(> img)");
        colour("html[dir=rtl] .x");
        colour("body.modal-open .modal");
        colour(":root.dark body");
        colour("form .btn");
        // Form controls and table parts named alone: elements that can show the sample.
        colour("select");
        colour("td.x");
        colour("input.form-control");
        row("textarea", QStringLiteral("textarea"), QStringLiteral("resize: none"), QStringLiteral("resize"),
            QStringLiteral("none"));
        colour("input[type=checkbox]");
        colour("button.btn");
        // Pseudo-elements on the elements they belong to.
        colour("ol li::marker");
        colour(".x::selection");
        colour("::-moz-selection");
        colour(".form-control::placeholder");  // checked as existing: the engine computes no ::placeholder
        colour(".form-control::-moz-placeholder");
        colour(".form-control:-ms-input-placeholder");
        colour("p::first-letter");
        colour(".clearfix:after");
        row("range thumb", QStringLiteral("input[type=range]::-webkit-slider-thumb"),
            QStringLiteral("width: 9px"), QString(), QString());
        // Escaping: a selector's text never opens an element or ends the copy of the rule.
        colour("a[title=\"\\\"><script>document.title='ran'</script>\"]");
        colour("a[title=\"</style><script>document.title='ran'</script>\"]:hover");
        colour(".x[data-a=\"<b>&amp;\"]:focus");
    }
    void rendered()
    {
        QFETCH(QString, selector);
        QFETCH(QString, declarations);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        const 预览页面 built = show(selector, 声明表(declarations));
        const QString pseudo = built.伪元素;
        // The engine computes no style for ::placeholder: there the target's existence counts.
        const QString checked = pseudo.contains(u"placeholder") ? QString() : property;
        const QJsonObject result = inspect(built, checked);
        const QByteArray markup = result.value(QStringLiteral("markup")).toString().toUtf8();
        QCOMPARE(result.value(QStringLiteral("scripts")).toInt(), 0);
        QCOMPARE(result.value(QStringLiteral("title")).toString(), QStringLiteral("预览效果：") + selector);
        QVERIFY2(!built.目标选择符.isEmpty(), markup.constData());
        QVERIFY2(result.value(QStringLiteral("found")).toBool(), markup.constData());
        if (!built.改写样式.isEmpty())  // the engine takes the copy of the rule as it is written
            QVERIFY2(result.value(QStringLiteral("copyRules")).toInt() == 1, markup.constData());
        if (!checked.isEmpty())
            QVERIFY2(result.value(QStringLiteral("value")).toString() == expected,
                     qPrintable(result.value(QStringLiteral("value")).toString() + u'\n'
                                + QString::fromUtf8(markup)));
    }

    // Pages that cannot show an effect say why; the page still shows.
    void atRuleNotes_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("declarations");
        QTest::addColumn<QString>("note");
        QTest::newRow("@page") << "@page :first" << "margin: 1in" << "只作用于打印";
        QTest::newRow("@page margin box") << "@page :first @top-left" << "content: \"x\"" << "只作用于打印";
        QTest::newRow("@property") << "@property --x" << "syntax: \"<length>\"; inherits: false"
                                   << "“@property”规则块不作用于页面上的元素";
        QTest::newRow("@font-face without family") << "@font-face" << "src: local(x)" << "没有 font-family";
        QTest::newRow("unknown pseudo-element") << "input::-moz-range-thumb" << "width: 9px"
                                                << "预览引擎不认识伪元素“::-moz-range-thumb”";
        QTest::newRow("custom properties only") << "a:hover" << "--link: var(--hover)"
                                                << "只设置自定义属性（--link）";
        QTest::newRow("variables for a simple selector") << ".btn" << "color: var(--bs-btn-color)"
                                                         << "变量 --bs-btn-color 在别的规则里定义";
        QTest::newRow("variables for a lone tag") << "h1" << "--own: 1px; margin: var(--own) var(--gap)"
                                                  << "变量 --gap 在别的规则里定义";
        QTest::newRow("variables from elsewhere")
            << ".btn:hover" << "--own: red; color: var(--own); background: var(--bs-a); border-color: var(--bs-b, red)"
            << "变量 --bs-a、--bs-b 在别的规则里定义";
    }
    void atRuleNotes()
    {
        QFETCH(QString, selector);
        QFETCH(QString, declarations);
        QFETCH(QString, note);
        const 预览页面 built = show(selector, 声明表(declarations));
        const QJsonObject result = inspect(built, QString());
        QVERIFY2(result.value(QStringLiteral("text")).toString().contains(note),
                 qPrintable(result.value(QStringLiteral("markup")).toString()));
        QCOMPARE(result.value(QStringLiteral("title")).toString(), QStringLiteral("预览效果：") + selector);
    }

    // A rule a browser drops shows no effect: the page says why, and nothing of the selector
    // becomes markup.
    void droppedRulesShowNoEffect_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("note");
        QTest::newRow("h1,") << "h1," << "选择符在第 3 个字符处不完整";
        QTest::newRow("h1 >") << "h1 >" << "选择符在第 4 个字符处不完整";
        QTest::newRow("..x") << "..x" << "第 2 个字符处";
        QTest::newRow("#") << "#" << "第 1 个字符处";
        QTest::newRow("a:::b") << "a:::b" << "第 4 个字符处";
        QTest::newRow("*zoom: 1; .hack") << "*zoom: 1; .hack" << "第 2 个字符处";
        QTest::newRow(".tip:after .header") << ".tip:after .header" << "不能跟在伪元素“:after”后面";
        QTest::newRow("unknown pseudo-class") << "p:hovre" << "伪类“:hovre”浏览器不认识";
    }
    void droppedRulesShowNoEffect()
    {
        QFETCH(QString, selector);
        QFETCH(QString, note);
        const 预览页面 built = show(selector, 声明表(QStringLiteral("color: rgb(1, 2, 3)")));
        QVERIFY(built.改写样式.isEmpty());
        const QJsonObject result = evaluate(QStringLiteral(R"((function () {
            var coloured = 0;
            document.querySelectorAll('body *').forEach(function (e) {
                if (getComputedStyle(e).color === 'rgb(1, 2, 3)') ++coloured;
            });
            return JSON.stringify({ coloured: coloured, body: document.body.innerHTML,
                                    note: getComputedStyle(document.body, '::after').content });
        })())"));
        QCOMPARE(result.value(QStringLiteral("coloured")).toInt(), 0);
        QCOMPARE(result.value(QStringLiteral("body")).toString(), QStringLiteral("<p>CSS效果</p>"));
        const QString shown = result.value(QStringLiteral("note")).toString();
        QVERIFY2(shown.contains(QStringLiteral("浏览器会丢弃这条规则")) && shown.contains(note), qPrintable(shown));
    }

    // The elements for a few selectors, exactly: what a user sees in the preview's structure.
    void sampleStructure_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("element");
        QTest::newRow("nested") << "div.box > p a" << "<div class=\"box\"><p><a>CSS效果</a></p></div>";
        QTest::newRow("sibling") << "input[type=\"checkbox\"]:checked + label"
                                 << "<input class=\"qh-checked\" type=\"checkbox\" checked><label>CSS效果</label>";
        QTest::newRow("nth-child") << "ul li:nth-child(2)" << "<ul><li></li><li>CSS效果</li></ul>";
        QTest::newRow("table cell") << ".table td"
                                    << "<table class=\"table\"><tbody><tr><td>CSS效果</td></tr></tbody></table>";
        QTest::newRow("first of a list") << "h1, .h1" << "<h1>CSS效果</h1>";
        QTest::newRow("id and class") << "#nav.item" << "<p id=\"nav\" class=\"item\">CSS效果</p>";
        QTest::newRow("placeholder") << ".form-control::placeholder"
                                     << "<input class=\"form-control\" placeholder=\"CSS效果\">";
        QTest::newRow("attribute value") << "a[href^=http]" << "<a href=\"http\">CSS效果</a>";
        // Nothing that could run or reload: no event handler, no meta element (a p stands in).
        QTest::newRow("event handler") << "button[onclick=\"go()\"]:hover" << "<button class=\"qh-hover\">CSS效果</button>";
        QTest::newRow("meta refresh") << "meta[http-equiv=refresh] + p" << "<p http-equiv=\"refresh\"></p><p>CSS效果</p>";
        // No selector a browser keeps: a plain sample, nothing of the text as markup.
        QTest::newRow("a pseudo-element before a combinator") << ".tip:after .header" << "<p>CSS效果</p>";
        QTest::newRow("an old hack that is no selector") << "*zoom: 1; .hack" << "<p>CSS效果</p>";
        QTest::newRow("markup that is no selector") << "img src=x onerror=alert(1)" << "<p>CSS效果</p>";
        // A selector the sample reader does not take apart: an element only where it is a tag.
        QTest::newRow("two pseudo-elements") << "::part(x)::before" << "<p>CSS效果</p>";
        QTest::newRow("select") << "select" << "<select><option>CSS效果</option></select>";
        QTest::newRow("input with a class") << "input.form-control"
                                            << "<input class=\"form-control\" value=\"CSS效果\">";
    }
    void sampleStructure()
    {
        QFETCH(QString, selector);
        QFETCH(QString, element);
        QCOMPARE(生成预览页面(selector).元素, element);
    }

    // The plain cases keep today's page: no copy of the rule, the same three pieces.
    void plainCasesKeepTheirPage_data()
    {
        QTest::addColumn<QString>("selector");
        for (const char* s : {"h1", ".title", "#top", "a.nav", "html", "body"})
            QTest::newRow(s) << QString::fromUtf8(s);
    }
    void plainCasesKeepTheirPage()
    {
        QFETCH(QString, selector);
        const 预览页面 page = 生成预览页面(selector, 声明表(QStringLiteral("color: red")));
        QCOMPARE(page.开头, QStringLiteral("<html><head><title>预览效果：") + selector
                                + QStringLiteral("</title></head><body>"));
        QCOMPARE(page.元素, 预览样例元素(selector));
        QCOMPARE(page.结尾, QStringLiteral("</body></html>"));
        QVERIFY(page.改写样式.isEmpty());
    }

    // Hostile selectors stay within their budget: a bounded page with a note.
    void budgets_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("declarations");
        QTest::addColumn<QString>("note");
        const QString red = QStringLiteral("color: red");
        QTest::newRow("deep nesting") << QStringLiteral(":not(").repeated(200) + u'a' + QStringLiteral(")").repeated(200)
                                      << red << "套得太深";
        QTest::newRow("many compounds") << QStringLiteral("div ").repeated(100) + u'p' << red << "太多";
        QTest::newRow("many tokens") << QStringLiteral("div ").repeated(5000) + u'p' << red << "太长";
        QTest::newRow("huge nth-child") << "li:nth-child(100000)" << red << "位置条件";
        QTest::newRow("huge selector") << QStringLiteral("a").repeated(3'000'000) << red << "太长";
        QTest::newRow("huge class") << QStringLiteral(".a:hover").repeated(10) + QStringLiteral("b").repeated(1'000'000)
                                    << red << "太长";
        QTest::newRow("huge declaration") << ".x:hover"
                                          << QStringLiteral("background: url(data:image/png,%1); color: red")
                                                 .arg(QStringLiteral("A").repeated(150'000))
                                          << "省略了 1 条";
        QTest::newRow("no at-keyword") << "@ x" << red << "“@”规则块";
    }
    void budgets()
    {
        QFETCH(QString, selector);
        QFETCH(QString, declarations);
        QFETCH(QString, note);
        const 预览页面 page = 生成预览页面(selector, 声明表(declarations));
        const QString whole = page.开头 + page.元素 + page.结尾;
        QVERIFY2(whole.size() < 200 * 1024, qPrintable(QString::number(whole.size())));
        QVERIFY2(whole.contains(note), qPrintable(whole.left(2000)));
    }

    // The page stays the page it was given: a click on a link or a button of the sample goes
    // nowhere, and nothing is asked of any server.
    void previewDoesNotNavigate()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        const QString address = server.url(QStringLiteral("/away")).toString();
        const QString selector = QStringLiteral("form[action=\"%1\"] a[href=\"%1\"]").arg(address);
        const 预览页面 built = show(selector, 声明表(QStringLiteral("color: rgb(1, 2, 3)")));
        const QUrl shownUrl = page()->url();
        evaluate(QStringLiteral("document.querySelector('a').click(); document.querySelector('form').submit(); '{}'"));
        QTest::qWait(1500);
        QCOMPARE(page()->url(), shownUrl);
        QCOMPARE(page()->title(), QStringLiteral("预览效果：") + selector);
        QVERIFY2(server.requests().isEmpty(), qPrintable(server.requests().join(u' ')));
        QVERIFY(inspect(built, QString()).value(QStringLiteral("found")).toBool());
    }
};

QH_TEST_MAIN(TestPreview)
#include "test_preview.moc"

// The link resolver: relative links, queries, redirect links, script calls and the clean-up.
#include "links/link_resolver.h"
#include "tests/support/test_main.h"

namespace {
const QString kPage = QStringLiteral("http://example.org/dir/page.html");
const QString kOpenWinScript =
    QStringLiteral("function openWin(url, name) { window.open('pages/' + url, name); }");
}  // namespace

class TestLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { 重置链接缓存(); }

    void resolve_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& link, const QString& base,
                            const QString& expected) {
            QTest::newRow(name) << link << base << expected;
        };
        const auto same = [&](const char* name, const QString& link, const QString& base) {
            row(name, link, base, link);
        };

        // Worked examples.
        row("relative", "css/a.css", kPage, "http://example.org/dir/css/a.css");
        row("dot slash", "./a.css", kPage, "http://example.org/dir/a.css");
        row("dot dot", "../a.css", kPage, "http://example.org/a.css");
        row("dot dot twice: one level only", "../../a.css", kPage, "http://example.org/../a.css");
        row("root", "/a.css", kPage, "http://example.org/a.css");
        row("space removed", "a b.css", kPage, "http://example.org/dir/ab.css");
        row("query", "?v=2", kPage, "http://example.org/dir/page.html?v=2");
        row("query replaces query", "?v=2", "http://example.org/dir/page.php?id=7",
            "http://example.org/dir/page.php?v=2");
        same("capitals", "HTTP://EXAMPLE.NET/A.CSS", kPage);
        row("quoted", "'http://example.net/a.css'", kPage, "http://example.net/a.css");
        row("redirect http", "http://example.org/go.php?u=http://example.net/a.css&n=1", kPage,
            "http://example.net/a.css");
        row("redirect ftp", "http://example.org/go?u=ftp://example.net/a.css&n=1", kPage,
            "ftp://example.net/a.css");
        row("single address not cut", "go.php?u=http://example.net/a.css&n=1", kPage,
            "http://example.net/a.css&n=1");
        same("mailto", "mailto:someone", kPage);
        row("window.open first argument", "javascript:window.open('pop.html','w','width=200')",
            kPage, "http://example.org/dir/pop.html");
        row("window.open absolute", "javascript:window.open('http://example.net/a.html');", kPage,
            "http://example.net/a.html");
        row("script function, no page script", "javascript:openWin('pop.html')", kPage,
            "http://example.org/dir/pop.html");
        same("script without argument", "javascript:f()", kPage);
        same("local path", "C:\\css\\a.css", "about:blank");
        row("backslash base", "a.css", "C:\\web\\page.html", "C:/web/a.css");

        // Edge cases.
        same("empty base keeps quotes and spaces", " 'a b'.css ", "");
        same("about:blank in capitals", "x y/'a'.css", "ABOUT:BLANK");
        row("query without clean-up", "?a='b c'", kPage, "http://example.org/dir/page.html?a='b c'");
        same("mailto without clean-up", "MailTo:'Some One'", kPage);
        // A data: address is the sheet itself: never resolved, cleaned up or cut at an
        // address it holds.
        same("data address", "data:text/css,a%7Bcolor:red%7D", kPage);
        same("data address with spaces, quotes and an address inside",
             "DATA:text/css,a { background: url('http://example.net/x.png?a=1&b=2') }", kPage);
        row("empty link gives the directory", "", kPage, "http://example.org/dir/");
        row("two addresses, no ampersand", "http://example.org/go?u=http://example.net/a.css",
            kPage, "http://example.net/a.css");
        row("two addresses, ampersand but no =", "http://a.org/x&http://b.net/a&b", kPage,
            "http://b.net/a&b");
        row("only http and ftp are cut", "http://a.org/?u=mms://b.net/s&x=1", kPage,
            "mms://b.net/s&x=1");
        row("redirect in capitals", "Http://example.org/go?u=HTTP://example.net/a.css&n=1", kPage,
            "HTTP://example.net/a.css");
        row("scheme at the start, clean-up only", "FTP://X.ORG/A B.CSS", kPage,
            "FTP://X.ORG/AB.CSS");
        same("javascript without parenthesis", "javascript:void", kPage);
        row("dot dot with a base without slash", "../a.css", "page.html", "a.css");
        row("root of a local directory", "/a.css", "C:\\web\\page.html", "C:/a.css");
        row("clean-up removes );", "x.css);", kPage, "http://example.org/dir/x.css");

        // Decided here, where the rules leave the result open:
        // https and any other scheme name before "://" start the address at that name.
        row("https at the start", "https://example.net/a b.css", kPage,
            "https://example.net/ab.css");
        // a redirect to such a scheme is cut at "&" like the http and ftp ones.
        row("redirect https", "http://example.org/go?u=https://example.net/a.css&n=1", kPage,
            "https://example.net/a.css");
        // no scheme name at all in front of "://": the link stays as it is, cleaned up.
        row("no scheme name", "see  ://x", kPage, "see://x");
        // "../" at the top of a site stays at the top, as a browser does.
        row("dot dot at the site top", "../a.css", "http://example.org/page.html",
            "http://example.org/a.css");
        // a base with nothing after its host has the site's top as its directory.
        row("base without path, relative", "a.css", "http://example.org",
            "http://example.org/a.css");
        row("base without path, dot dot", "../a.css", "http://example.org?x=1",
            "http://example.org/a.css");
        row("base without path, root", "/a.css", "http://example.org", "http://example.org/a.css");
        // a network-path link keeps the page's scheme instead of being glued to its host.
        row("network path", "//cdn.example.com/a.css", kPage, "http://cdn.example.com/a.css");
    }
    void resolve()
    {
        QFETCH(QString, link);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const QString linkBefore = link;
        QCOMPARE(解析网址(link, base), expected);
        QCOMPARE(link, linkBefore);
    }

    void functionPrefix_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("expected");
        QTest::newRow("found") << kOpenWinScript << "openWin" << "pages/";
        QTest::newRow("any letter case") << kOpenWinScript << "OPENWIN" << "pages/";
        QTest::newRow("no such function") << kOpenWinScript << "other" << "";
        QTest::newRow("empty script") << QString() << "openWin" << "";
        QTest::newRow("no window.open")
            << QStringLiteral("function openWin(url) { location = url; }") << "openWin" << "";
    }
    void functionPrefix()
    {
        QFETCH(QString, script);
        QFETCH(QString, function);
        QFETCH(QString, expected);
        QCOMPARE(查找函数前缀(script, function), expected);
    }

    // A script function's prefix is looked up once and kept for the next call of that name
    // (in any letter case); window.open leaves the cache alone.
    void scriptCallsUseTheOneEntryCache()
    {
        设置页面脚本(kOpenWinScript);
        QCOMPARE(解析网址("javascript:openWin('a.html')", kPage),
                 QStringLiteral("http://example.org/dir/pages/a.html"));
        设置页面脚本(QString());
        QCOMPARE(解析网址("javascript:window.open('w.html')", kPage),
                 QStringLiteral("http://example.org/dir/w.html"));
        QCOMPARE(解析网址("javascript:OPENWIN('b.html', 'x')", kPage),
                 QStringLiteral("http://example.org/dir/pages/b.html"));
        QCOMPARE(解析网址("javascript:other('c.html')", kPage),
                 QStringLiteral("http://example.org/dir/c.html"));
        QCOMPARE(解析网址("javascript:openWin('d.html')", kPage),
                 QStringLiteral("http://example.org/dir/d.html"));
    }

    // The first parameter's last use lying before the text after "window.open(" cannot be
    // cut out: the link resolves to an empty text instead of stopping the caller.
    void failedLookupGivesEmptyResult()
    {
        const QString script = QStringLiteral("function f(u) { window.open('x.html') }");
        设置页面脚本(script);
        QCOMPARE(解析网址("javascript:f('a.html')", kPage), QString());
        重置链接缓存();
        设置页面脚本(script);
        QCOMPARE(解析脚本链接("javascript:f('a.html')", "http://example.org/dir/"), QString());
    }

    // A page script whose prefix is itself a script call of the same function must not
    // resolve for ever.
    void selfReferringScriptEnds()
    {
        设置页面脚本(QStringLiteral("function g(u){ window.open('javascript:g(1)' + u) }"));
        QCOMPARE(查找函数前缀(QStringLiteral("function g(u){ window.open('javascript:g(1)' + u) }"),
                              "g"),
                 QStringLiteral("javascript:g(1)"));
        QCOMPARE(解析网址("javascript:g('x')", kPage), QStringLiteral("javascript:g(1)1"));
    }
};

QH_TEST_MAIN(TestLinks)
#include "test_links.moc"

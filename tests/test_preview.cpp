// The preview page built from a selector: the sample element of each case and the escaping.
#include "document/preview.h"
#include "tests/support/test_main.h"

#include <QTest>

class TestPreview : public QObject {
    Q_OBJECT
private slots:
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
        const 预览页面 page = 生成预览页面(QStringLiteral("a<b>&\"c\""));
        QCOMPARE(page.开头, QStringLiteral(
                               "<html><head><title>预览效果：a&lt;b&gt;&amp;&quot;c&quot;</title></head><body>"));
        QCOMPARE(page.元素, 预览样例元素(QStringLiteral("a<b>&\"c\"")));
        QCOMPARE(page.结尾, QStringLiteral("</body></html>"));
        QCOMPARE(HTML转义(QStringLiteral("'plain' 文本")), QStringLiteral("'plain' 文本"));
    }
};

QH_TEST_MAIN(TestPreview)
#include "test_preview.moc"

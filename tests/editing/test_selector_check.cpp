// The edit dialog's selector check on a table of selectors (and its check of "!important" on a
// table of values), and the same tables in the browser engines: what the check accepts is what a
// browser keeps, what it refuses a browser drops, and the message names the place. Where the engines differ the row says which way it goes:
//   newer   current Chromium keeps it, the older engine of Qt WebEngine drops it;
//   older   Qt WebEngine keeps it, current Chromium no longer does (the check follows Chromium);
//   vendor  another engine's prefix: the check keeps it for that engine, Chromium drops it.
#include "css/css_selectors.h"
#include "editing/rule_check.h"
#include "tests/support/engine_page.h"
#include "tests/support/engine_scripts.h"
#include "tests/support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

struct Row {
    const char* selector;
    bool kept;
    const char* engines;  // "", "newer", "older" or "vendor"
    const char* message;  // refused: a part of the message
};

// clang-format off
const Row kRows[] = {
    // The faults a user met: each a place the message names.
    {"h1,", false, "", "选择符在第 3 个字符处不完整：“,”后面缺少选择符"},
    {"h1 >", false, "", "选择符在第 4 个字符处不完整：“>”后面缺少选择符"},
    {"..x", false, "", "选择符在第 2 个字符处有不合语法的“.”"},
    {"#", false, "", "选择符在第 1 个字符处不完整：“#”后面缺少 id"},
    {"a:::b", false, "", "选择符在第 4 个字符处有不合语法的“:”"},
    // Lists, compounds and combinators.
    {"h1", true, "", ""},
    {"h1, h2 ,h3", true, "", ""},
    {"a > b + c ~ d e", true, "", ""},
    {"a>b+c~d", true, "", ""},
    {"*", true, "", ""},
    {"*.a#b[c]:hover", true, "", ""},
    {"#a#b.c.d", true, "", ""},
    {".-a, .--b, ._c", true, "", ""},
    {"tag\\:x.a\\:b", true, "", ""},
    {".\\31 a", true, "", ""},
    {"a/**/.b", true, "", ""},
    {"a,,b", false, "", "第 3 个字符处有不合语法的“,”"},
    {",a", false, "", "第 1 个字符处"},
    {"a > > b", false, "", "第 5 个字符处有不合语法的“>”"},
    {"> a", false, "", "选择符不能以组合符开头"},
    {"a || b", false, "", "第 4 个字符处"},
    {"#1a", false, "", "id 不能以数字开头"},
    {".1a", false, "", "第 1 个字符处有不合语法的“.1a”"},
    {"a.", false, "", "“.”后面缺少类名"},
    {"**", false, "", "第 2 个字符处"},
    {"*a", false, "", "元素名只能写在最前面"},
    {"a/**/b", false, "", "第 6 个字符处有不合语法的“b”"},
    {"1px", false, "", "第 1 个字符处"},
    {"a \"b\"", false, "", "第 3 个字符处"},
    {"标题 >", false, "", "第 4 个字符处不完整"},
    // Forgiving and strict lists.
    {":is(h1, ..x)", true, "", ""},
    {":where()", true, "", ""},
    {":is(a,)", true, "", ""},
    {":is(::before)", true, "", ""},
    {":not(a b, c)", true, "", ""},
    {":not(..x)", false, "", "第 7 个字符处有不合语法的“.”"},
    {":not()", false, "", "第 1 个字符处不完整：“:not(”后面缺少选择符"},
    {":not(::before)", false, "", "“::before”不能写在“:not()”里"},
    // Nesting.
    {"&", true, "newer", ""},
    {"& .a", true, "newer", ""},
    {"div&.x", true, "newer", ""},
    {"&div", false, "", "元素名只能写在最前面"},
    // Namespaces: only "*" and none without @namespace.
    {"*|a, |b", true, "", ""},
    {"[*|href], [|title]", true, "", ""},
    {"svg|rect", false, "", "命名空间前缀“svg”没有用 @namespace 声明"},
    {"[xlink|href]", false, "", "命名空间前缀“xlink”"},
    {"a|", false, "", "命名空间前缀“a”"},
    {"*|", false, "", "第 2 个字符处不完整：“|”后面缺少元素名"},
    // Attribute selectors and their flags.
    {"[href]", true, "", ""},
    {"[href=x i]", true, "", ""},
    {"[href=\"x\" I]", true, "", ""},
    {"[a='b'i][ c ~= d ]", true, "", ""},
    {"[lang|=zh][href^=http][href$='.pdf'][class*=col-]", true, "", ""},
    {"[href=x s]", false, "", "第 9 个字符处有不合语法的“s”（属性值后面只能跟大小写标记 i）"},
    {"[a=1px]", false, "", "属性值应是一个名称或带引号的字符串"},
    {"[]", false, "", "缺少属性名"},
    {"[x=]", false, "", "缺少属性值"},
    {"[a b]", false, "", "第 4 个字符处"},
    // An+B and "of S".
    {":nth-child(2n+1)", true, "", ""},
    {":nth-child( odd )", true, "", ""},
    {":nth-child(-n+3):nth-last-child(3n- 2)", true, "", ""},
    {":nth-child(+n):nth-of-type(2N -1)", true, "", ""},
    {":nth-child(2n+1 of .x)", true, "newer", ""},
    {":nth-child(even of .x, :not(.y))", true, "newer", ""},
    {":nth-child(+ 2n)", false, "", "“:nth-child()”的参数不合语法"},
    {":nth-child(n-1-1)", false, "", "参数不合语法"},
    {":nth-child(1.5)", false, "", "参数不合语法"},
    {":nth-child(x)", false, "", "参数不合语法"},
    {":nth-of-type(2n of .x)", false, "", "“:nth-of-type()”的参数不合语法"},
    {":nth-child(2n+1 of)", false, "", "“of”后面缺少选择符"},
    {":nth-child(2n+1 of ..x)", false, "", "有不合语法的“.”"},
    // :has(): relative selectors, none inside another.
    {":has(> img)", true, "newer", ""},
    {"a:has(+ b, ~ c d)", true, "newer", ""},
    {":has(:is(:has(a)))", true, "newer", ""},
    {":has(:has(a))", false, "", "“:has()”不能写在“:has()”里"},
    {":has(::before)", false, "", "不能写在“:has()”里"},
    {":has()", false, "", "缺少选择符"},
    // Pseudo-elements with an argument, and :host().
    {"::part(label)", true, "", ""},
    {"::part(a b)", true, "", ""},
    {"::slotted(span.x)", true, "", ""},
    {"::slotted(*)", true, "", ""},
    {":host, :host(.dark), :host-context(body)", true, "", ""},
    {"::highlight(found)", true, "newer", ""},
    {"::view-transition-old(*)", true, "newer", ""},
    {"::part()", false, "", "应是一个或几个用空格分开的名称"},
    {"::part(a, b)", false, "", "参数不合语法"},
    {"::slotted(a b)", false, "", "只能写一个不带组合符的选择符"},
    {"::slotted(..x)", false, "", "有不合语法的“.”"},
    {":host(a b)", false, "", "只能写一个不带组合符的选择符"},
    {"::highlight(\"x\")", false, "", "应是一个名称"},
    // Pseudo-classes and pseudo-elements nobody knows are dropped.
    {":foo", false, "", "伪类“:foo”浏览器不认识"},
    {"::foo", false, "", "伪元素“::foo”浏览器不认识"},
    {":hover(x)", false, "", "它不带括号和参数"},
    {":matches(a, b)", false, "", "伪类“:matches()”浏览器不认识"},
    {":--state", false, "older", "伪类“:--state”浏览器不认识"},
    {":HOVER, ::BEFORE, :NTH-CHILD(2N+1)", true, "", ""},
    {":focus-visible, :focus-within, :placeholder-shown, :any-link", true, "", ""},
    {":lang(zh-CN)", true, "", ""},
    {":dir(rtl)", true, "newer", ""},
    {":lang(\"en\")", false, "", "应是一个语言代码"},
    // Vendor pseudo-elements: Chromium keeps its own, the check keeps every engine's.
    {"::-webkit-scrollbar", true, "", ""},
    {"::-webkit-scrollbar-thumb:hover:window-inactive", true, "", ""},
    {"::-webkit-scrollbar-button:horizontal:decrement", true, "", ""},
    {"input::-webkit-input-placeholder", true, "", ""},
    {":-webkit-any(a, .b:hover)", true, "", ""},
    {"::-moz-selection", true, "vendor", ""},
    {"input::-moz-placeholder, a:-moz-focusring", true, "vendor", ""},
    {"::-ms-clear, :-ms-input-placeholder", true, "vendor", ""},
    {":-webkit-any(a b)", false, "", "只能写一个不带组合符的选择符"},
    // What may follow a pseudo-element.
    {":before, a:after", true, "", ""},
    {"::before:where(.a)", true, "", ""},
    {"::part(x):hover", true, "", ""},
    {"::selection:window-inactive", true, "", ""},
    {"::file-selector-button:hover", true, "", ""},
    {"::after::marker", true, "newer", ""},
    {"::before:hover", false, "", "“:hover”不能跟在伪元素“::before”后面"},
    {":before:hover", false, "", "不能跟在伪元素“:before”后面"},
    {"a::before.b", false, "", "“.”不能跟在伪元素“::before”后面"},
    {"::before .a", false, "", "不能跟在伪元素“::before”后面"},
    {"::before::after", false, "", "“::after”不能跟在伪元素“::before”后面"},
    {"::part(x):first-child", false, "", "不能跟在伪元素“::part()”后面"},
    {"::placeholder:hover", false, "", "不能跟在伪元素“::placeholder”后面"},
    {"::-webkit-scrollbar:focus", false, "", "不能跟在伪元素“::-webkit-scrollbar”后面"},
};
// clang-format on

struct ValueRow {
    const char* name;
    const char* value;
    bool kept;
    const char* message;
};

// clang-format off
const ValueRow kValues[] = {
    {"color", "red !important", true, ""},
    {"color", "red ! IMPORTANT", true, ""},
    {"color", "red !important !important", false, "“!important”只能写一次，而且要写在最后"},
    {"margin", "0 !important auto", false, "只能写一次，而且要写在最后"},
    {"color", "!important", false, "只有“!important”，缺少值"},
    {"--x", "a !important !important", false, "只能写一次，而且要写在最后"},
    {"--x", "a !important b", false, "只能写一次，而且要写在最后"},
    {"--x", "!important", true, ""},  // a custom property may be empty
    {"--x", "{a !important} b", true, ""},
};
// clang-format on

// For each declaration: whether the engine keeps it (a rule "a{name:value}").
const QString kDeclarationKept = QStringLiteral(R"((function (list) {
    return JSON.stringify(list.map(function (d) {
        var style = document.createElement('style');
        style.textContent = 'a{' + d + '}';
        document.head.appendChild(style);
        var kept = style.sheet.cssRules[0].style.length === 1;
        style.remove();
        return kept;
    }));
})(%1))");

QString valuesJson()
{
    QJsonArray list;
    for (const ValueRow& v : kValues)
        list.append(QString::fromUtf8(v.name) + u':' + QString::fromUtf8(v.value));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QStringList valueDisagreements(const QJsonArray& kept)
{
    if (kept.size() != qsizetype(std::size(kValues)))
        return {QStringLiteral("the engine gave no answer")};
    QStringList out;
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept[i].toBool() != kValues[i].kept)
            out.append(QString::fromUtf8(kValues[i].name) + u':' + QString::fromUtf8(kValues[i].value));
    return out;
}

QString selectorsJson()
{
    QJsonArray list;
    for (const Row& r : kRows)
        list.append(QString::fromUtf8(r.selector));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Where the engine (newer: a current one) and the table disagree.
QStringList disagreements(const QJsonArray& kept, bool newer)
{
    QStringList out;
    if (kept.size() != qsizetype(std::size(kRows)))
        return {QStringLiteral("the engine gave no answer")};
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Row& r = kRows[i];
        const QByteArray engines(r.engines);
        bool expected = r.kept;
        if (engines == "vendor")
            expected = false;
        else if (engines == "newer" && !newer)
            expected = !r.kept;
        else if (engines == "older" && !newer)
            expected = !r.kept;
        if (kept[i].toBool() != expected)
            out.append(QString::fromUtf8(r.selector) + (kept[i].toBool() ? QStringLiteral(" (kept)") : QStringLiteral(" (dropped)")));
    }
    return out;
}

}  // namespace

class TestSelectorCheck : public QObject {
    Q_OBJECT
private slots:
    // The dialog's check of each selector.
    void check_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message");
        for (const Row& r : kRows)
            QTest::newRow(r.selector) << QString::fromUtf8(r.selector) << r.kept << QString::fromUtf8(r.message);
    }
    void check()
    {
        QFETCH(QString, selector);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        规则内容 typed;
        typed.选择符 = selector;
        typed.声明 = {{QStringLiteral("color"), QStringLiteral("red")}};
        const 规则检查结果 result = 检查规则内容(typed, {});
        if (kept) {
            QVERIFY2(result.ok(), qPrintable(result.原因));
        } else {
            QVERIFY2(!result.ok() && result.原因.contains(message), qPrintable(result.原因));
            QVERIFY2(result.原因.contains(QStringLiteral("浏览器会丢弃")), qPrintable(result.原因));
        }
    }

    // The dialog's check of each value.
    void values_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message");
        for (const ValueRow& v : kValues)
            QTest::addRow("%s: %s", v.name, v.value) << QString::fromUtf8(v.name) << QString::fromUtf8(v.value) << v.kept
                                                      << QString::fromUtf8(v.message);
    }
    void values()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        规则内容 typed;
        typed.选择符 = QStringLiteral("a");
        typed.声明 = {{name, value}};
        const 规则检查结果 result = 检查规则内容(typed, {});
        if (kept)
            QVERIFY2(result.ok(), qPrintable(result.原因));
        else
            QVERIFY2(!result.ok() && result.原因.contains(message), qPrintable(result.原因));
        // What the rule already held passes as the author wrote it.
        规则内容 original = typed;
        QVERIFY(检查规则内容(typed, original).ok());
    }

    // The preview engine (Qt WebEngine) keeps and drops the same, apart from newer syntax.
    void againstTheEngine()
    {
        EnginePage engine;
        QVERIFY(engine.load(QStringLiteral("<!DOCTYPE html><html><head></head><body></body></html>")));
        const QJsonArray kept = QJsonDocument::fromJson(engine.run(kKeptScript.arg(selectorsJson())).toUtf8()).array();
        const QStringList wrong = disagreements(kept, false);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
        const QJsonArray values = QJsonDocument::fromJson(engine.run(kDeclarationKept.arg(valuesJson())).toUtf8()).array();
        const QStringList wrongValues = valueDisagreements(values);
        QVERIFY2(wrongValues.isEmpty(), qPrintable(wrongValues.join(QStringLiteral(" | "))));
    }

    // Debian's chromium, a current engine, keeps and drops the same, apart from other vendors'.
    void againstChromium()
    {
        QString error;
        const QString answer = runInChromium(QStringLiteral("return JSON.stringify([") + kKeptScript.arg(selectorsJson())
                                                 + u',' + kDeclarationKept.arg(valuesJson()) + QStringLiteral("]);"),
                                             &error);
        if (answer.isNull())
            QSKIP(qPrintable(error));
        const QJsonArray both = QJsonDocument::fromJson(answer.toUtf8()).array();
        const QStringList wrong = disagreements(QJsonDocument::fromJson(both[0].toString().toUtf8()).array(), true)
                                  + valueDisagreements(QJsonDocument::fromJson(both[1].toString().toUtf8()).array());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
    }

    // Where the rule stands: declared namespaces, @scope; and what the rule held already.
    void contexts()
    {
        规则内容 typed;
        typed.声明 = {{QStringLiteral("fill"), QStringLiteral("red")}};
        typed.选择符 = QStringLiteral("svg|rect, [xlink|href]");
        QVERIFY(!检查规则内容(typed, {}).ok());
        选择符语境 declared;
        declared.命名空间 = {QStringLiteral("svg"), QStringLiteral("xlink")};
        const 规则检查结果 withNamespaces = 检查规则内容(typed, {}, {}, declared);
        QVERIFY2(withNamespaces.ok(), qPrintable(withNamespaces.原因));
        declared.命名空间 = {QStringLiteral("SVG"), QStringLiteral("xlink")};  // prefixes compare exactly
        QVERIFY(!检查规则内容(typed, {}, {}, declared).ok());

        typed.选择符 = QStringLiteral("> .a");
        QVERIFY(!检查规则内容(typed, {}).ok());
        选择符语境 scope;
        scope.相对 = true;
        const 规则检查结果 relative = 检查规则内容(typed, {}, {}, scope);
        QVERIFY2(relative.ok(), qPrintable(relative.原因));

        // A selector the author wrote passes as it is when only a declaration changes.
        规则内容 original;
        original.选择符 = QStringLiteral("h1,");
        original.声明 = {{QStringLiteral("color"), QStringLiteral("red")}};
        typed = original;
        typed.声明.first().属性值 = QStringLiteral("blue");
        const 规则检查结果 unchanged = 检查规则内容(typed, original);
        QVERIFY2(unchanged.ok(), qPrintable(unchanged.原因));
        typed.选择符 = QStringLiteral("h1, ");
        QVERIFY(检查规则内容(typed, original).ok());  // the same selector, white space apart
        typed.选择符 = QStringLiteral("h2,");
        QVERIFY(!检查规则内容(typed, original).ok());
    }

    // Functional pseudo-classes inside one another past the budget are refused, not recursed.
    void budget()
    {
        规则内容 typed;
        typed.选择符 = QStringLiteral(":not(").repeated(100000) + u'a' + QStringLiteral(")").repeated(100000);
        const 规则检查结果 deep = 检查规则内容(typed, {});
        QVERIFY2(deep.原因.contains(QStringLiteral("套得太深")), qPrintable(deep.原因.left(200)));
        typed.选择符 = QStringLiteral(":is(").repeated(100000) + u'a' + QStringLiteral(")").repeated(100000);
        QVERIFY(检查规则内容(typed, {}).ok());  // a forgiving list is not read into
        QCOMPARE(css::selectors::checkSelectorList(QStringLiteral("a, ").repeated(200000) + u'b').fault,
                 css::selectors::Fault::None);
    }
};

QH_TEST_MAIN(TestSelectorCheck)
#include "test_selector_check.moc"

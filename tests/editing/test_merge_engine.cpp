// 合并相同 against the browser engine itself: a merge the program makes leaves every computed
// style of a small page as it was; a merge it refuses would have changed one; and the property
// families agree with the engine's own shorthands and aliases.
#include "editing/property_families.h"
#include "editing/rule_check.h"
#include "editing/rule_editor.h"
#include "tests/support/editor_merge.h"
#include "tests/support/engine_page.h"
#include "tests/support/engine_scripts.h"
#include "tests/support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// What the engine knows: every property with the longhands that setting it sets.
const QString kProperties = QStringLiteral(R"((function () {
    var names = {};
    var style = document.body.style;
    for (var key in style) {
        if (typeof style[key] !== 'string' || key === 'cssText' || key === 'cssFloat' || /^[0-9]/.test(key))
            continue;
        var name = key.replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); });
        if (name.indexOf('webkit-') === 0)
            name = '-' + name;
        names[name] = true;
    }
    var computed = getComputedStyle(document.body);
    for (var i = 0; i < computed.length; i++)
        names[computed[i]] = true;
    var out = {};
    Object.keys(names).forEach(function (name) {
        var d = document.createElement('div');
        d.style.setProperty(name, 'initial');
        var set = [];
        for (var i = 0; i < d.style.length; i++)
            set.push(d.style[i]);
        if (set.length)
            out[name] = set;
    });
    return JSON.stringify(out);
})())");

// A sheet's text with the rules of one selector merged as given (merged: the members'
// declarations as the merged rule keeps them), ignoring what the program would refuse.
QString 强行合并(const QString& sheetText, const QString& selector,
                 const std::function<QList<声明内容>(const QList<QList<声明内容>>&)>& merged)
{
    const css::Sheet sheet = css::parseStyleSheet(sheetText);
    QList<qsizetype> members;
    QList<QList<声明内容>> declarations;
    for (qsizetype r = 0; r < sheet.ruleCount(); ++r) {
        if (sheet.selector(r) != selector)
            continue;
        members.append(r);
        QList<声明内容> d;
        for (qsizetype j = 0; j < sheet.declarationCount(r); ++j)
            d.append({sheet.name(sheet.declaration(r, j)).toString(), sheet.value(sheet.declaration(r, j)).toString()});
        declarations.append(d);
    }
    QString text = sheetText;
    for (qsizetype m = members.size() - 1; m >= 0; --m) {
        const css::RuleRecord& rule = sheet.rules[std::size_t(members[m])];
        text.replace(rule.preludeBegin, rule.end - rule.preludeBegin,
                     m == 0 ? 单条规则文本(selector, merged(declarations), u"\n") : QString());
    }
    return text;
}

// How merges once went: an earlier declaration that a later member sets again was dropped.
QList<声明内容> 丢掉被覆盖的(const QList<QList<声明内容>>& members)
{
    QList<声明内容> out;
    for (qsizetype m = 0; m < members.size(); ++m) {
        for (const 声明内容& d : members[m]) {
            bool overridden = false;
            for (qsizetype later = m + 1; later < members.size() && !overridden; ++later)
                for (const 声明内容& e : members[later])
                    overridden = overridden
                                 || (e.属性名.compare(d.属性名, Qt::CaseInsensitive) == 0
                                     && !d.属性值.contains(u"important") && !e.属性值.contains(u"important"));
            if (!overridden)
                out.append(d);
        }
    }
    return out;
}

QList<声明内容> 全部保留(const QList<QList<声明内容>>& members)
{
    QList<声明内容> out;
    for (const QList<声明内容>& m : members)
        out += m;
    return out;
}

QString json(const QJsonArray& a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

class TestMergeEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<EnginePage> engine_;

    // For each pair of sheets, what differs in the engine (empty: nothing).
    QStringList compare(const QList<std::pair<QString, QString>>& pairs)
    {
        QJsonArray list;
        for (const auto& [a, b] : pairs)
            list.append(QJsonArray{a, b});
        const QJsonArray answer = QJsonDocument::fromJson(engine_->run(kCompareScript.arg(json(list))).toUtf8()).array();
        QStringList out;
        for (const QJsonValue& v : answer)
            out.append(v.toString());
        if (out.size() != pairs.size())
            qFatal("the engine did not compare the sheets");
        return out;
    }

private slots:
    void initTestCase()
    {
        engine_ = std::make_unique<EnginePage>();
        QVERIFY(engine_->load(kEnginePage));
    }
    void cleanupTestCase() { engine_.reset(); }

    // Each shape as a row: what the program does with the merge of a rule, and what the engine
    // computes. A merge that is made keeps every computed style; one that is refused would have
    // changed one (where the engine knows the property: position-try is newer than Qt's).
    void merges_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("refused");     // a part of the message; empty: merged
        QTest::addColumn<bool>("wouldChange");    // refused: the merge changes the page; merged: dropping did
        const auto row = [](const char* name, const char* sheet, int r, const char* refused, bool changes) {
            QTest::newRow(name) << QString::fromUtf8(sheet) << r << QString::fromUtf8(refused) << changes;
        };
        // A later member's value that a browser throws away: the earlier one is the fallback.
        row("display:-ms-grid after display:grid", ".a{display:grid}\n.c{color:red}\n.a{display:-ms-grid}", 1, "", true);
        row("an IE hack value", ".a{width:50px}\n.a{width:90px\\9}", 1, "", true);
        row("color:red !ie", ".a{color:blue}\n.b{margin:1px}\n.a{color:red !ie}", 1, "", true);
        row("an empty value", ".a{color:blue}\n.a{color:}", 1, "", true);
        row("a later value that is good", ".a{color:blue}\n.a{color:green}", 1, "", false);
        row("another family in between", ".a{color:red}\n.b{margin:1px}\n.a{padding:2px}", 1, "", false);
        // Aliases and shorthands of the family, and properties the table does not know.
        row("an alias in between", ".a{width:10px}\n.b{-webkit-logical-width:20px}\n.a{width:30px}", 1,
            "-webkit-logical-width", true);
        row("a shorthand in between", ".a{margin-top:1px}\n.b{margin:0}\n.a{margin-top:2px}", 1, "“margin”", true);
        row("a newer shorthand in between", ".a{position-try-fallbacks:flip-block}\n.b{position-try:none}\n"
                                            ".a{position-try-fallbacks:flip-inline}", 1, "position-try", false);
        row("a property nobody knows in between", ".a{color:red}\n.b{-x-paint:blue}\n.a{color:green}", 1,
            "程序不认识“-x-paint”", false);
        // Names with escapes are the names a browser reads.
        row("an escaped name in between", ".a{color:red}\n.b{c\\olor:blue}\n.a{color:green}", 1, "c\\olor", true);
        row("a hex escape in between", ".a{color:red}\n.b{\\63 olor:blue}\n.a{color:green}", 1, "\\63 olor", true);
        row("an escaped name moved up", ".a{color:red}\n.b{color:blue}\n.a{c\\6flor:green}", 1,
            "第 3 条规则也设置了它", true);
        row("an escaped name of another family", ".a{color:red}\n.b{margin:1px}\n.a{c\\olor:green}", 1, "", false);
    }
    void merges()
    {
        QFETCH(QString, sheet);
        QFETCH(int, row);
        QFETCH(QString, refused);
        QFETCH(bool, wouldChange);
        QString after;
        const 规则编辑器::结果 r = mergeThroughEditor(sheet, row, &after);
        const QString selector = css::parseStyleSheet(sheet).selector(row - 1).toString();
        if (refused.isEmpty()) {
            QVERIFY2(r.成功, qPrintable(r.说明));
            QVERIFY(after != sheet);
            const QString dropping = 强行合并(sheet, selector, 丢掉被覆盖的);
            const QStringList diff = compare({{sheet, after}, {sheet, dropping}});
            QVERIFY2(diff[0].isEmpty(), qPrintable(diff[0] + u'\n' + after));
            QCOMPARE(!diff[1].isEmpty(), wouldChange);
        } else {
            QVERIFY2(!r.成功 && r.说明.contains(refused), qPrintable(r.说明));
            QCOMPARE(after, sheet);
            const QStringList diff = compare({{sheet, 强行合并(sheet, selector, 全部保留)}});
            QCOMPARE(!diff[0].isEmpty(), wouldChange);
        }
    }

    // Every property the engine knows is known to the families, of one family with each
    // longhand it sets (aliases set their standard property: -webkit-logical-width sets width).
    void familiesAgreeWithTheEngine()
    {
        checkFamilies(QJsonDocument::fromJson(engine_->run(kProperties).toUtf8()).object());
    }

    // The same against Debian's chromium, which knows newer properties (where installed).
    void familiesAgreeWithChromium()
    {
        QString error;
        const QString answer = runInChromium(QStringLiteral("return ") + kProperties + u';', &error);
        if (answer.isNull())
            QSKIP(qPrintable(error));
        checkFamilies(QJsonDocument::fromJson(answer.toUtf8()).object());
    }

private:
    static void checkFamilies(const QJsonObject& properties)
    {
        QVERIFY(properties.size() > 300);
        QStringList unknown, apart;
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const QString name = it.key();
            if (property_families::族位(property_families::规范名(name)) == property_families::k每一族)
                unknown.append(name);
            for (const QJsonValue& longhand : it.value().toArray())
                if (!property_families::同族(name, longhand.toString()))
                    apart.append(name + QStringLiteral(" -> ") + longhand.toString());
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u' ')));
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(u' ')));
    }
};

QH_TEST_MAIN(TestMergeEngine)
#include "test_merge_engine.moc"

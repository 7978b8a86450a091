// preview_coverage RULES.json [LIMIT] [--missed]
//
// How many rules of a stylesheet the effect preview shows with their effect. RULES.json is what
// "qinghe-css decompose --json --no-store sheet.css" writes. For every rule (or the first LIMIT),
// the preview page is shown in the preview browser offscreen, with temp.css written as the row
// click writes it, once as the page of the plain cases alone (the sample element chosen from
// the selector's first "." or "#") and once as the page built from the whole selector. Two
// counts per page: rules that the engine takes and whose selector matches the page's target
// element (the plain page's one element; the built page's target), and rules of which one
// declared property has, on the target (with its pseudo-element), another computed value than
// with the page's style sheets switched off. The second count is lower than what a user sees
// changed: a value that equals the default, or a var() of a custom property that another rule
// defines, changes nothing; the engine computes nothing for ::placeholder.
//
// Prints the counts, and the time the page builder takes and the time until a page is shown;
// with --missed also the selectors whose built page's target the rule does not match.
#include "preview/preview.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "rules/html_document.h"
#include "document/preview_browser.h"
#include "web/browser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

namespace {

struct Rule {
    QString selector;
    QList<预览声明> declarations;
};

QString jsValue(const QJsonValue& value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

class Runner {
public:
    Runner()
    {
        preview_.resize(600, 400);
        preview_.show();
    }

    struct Seen {
        bool matched = false;  // the engine took the rule and its selector matches the target
        bool changed = false;  // a declared property of the target has another computed value
    };

    // Shows a page and looks at its target.
    Seen look(const Rule& rule, const 预览页面& page, bool plainPage, qint64* shownNs)
    {
        const QString tempCss = platform::dataFilePath(QStringLiteral("temp.css"));
        QString text = rule.selector + QStringLiteral("\r\n{\r\n");
        for (const 预览声明& d : rule.declarations)
            text += d.属性名 + u':' + d.属性值 + QStringLiteral(";\r\n");
        text += QStringLiteral("}\r\n");
        QFile file(tempCss);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("temp.css cannot be written");
        file.write(text.toUtf8());
        file.close();

        QElapsedTimer timer;
        timer.start();
        QSignalSpy shown(&preview_, &html::PreviewBrowser::pageShown);
        html::Document* document = preview_.document();
        preview_.navigate(QStringLiteral("about:blank"));
        document->open(QStringLiteral("text/html"));
        document->write(page.开头);
        document->write(page.元素);
        document->write(page.结尾);
        document->createStyleSheet(tempCss);
        document->close();
        preview_.refresh();
        if (!shown.wait(20000))
            return {};
        *shownNs = timer.nsecsElapsed();

        QJsonArray properties;
        for (const 预览声明& d : rule.declarations)
            properties.append(d.属性名.trimmed().toLower());
        // The plain page's target is its one element; its selector is the rule's own list, each
        // selector without its pseudo-element.
        // The copy of the rule, when there is one, is the head's first style element.
        const QString script = QStringLiteral(R"((function (target, pseudo, plain, selector, properties, hasCopy) {
            var link = document.querySelector('link[rel=stylesheet]');
            var copy = hasCopy ? document.querySelector('head style') : null;
            var taken = copy ? copy.sheet.cssRules.length === 1 : !!(link && link.sheet && link.sheet.cssRules.length);
            var element = null, matched = false;
            if (plain) {
                element = document.body ? (document.body.firstElementChild || document.body) : null;
                var depth = 0, piece = '', pieces = [];
                for (var i = 0; i < selector.length; ++i) {
                    var c = selector[i];
                    if (c === '(' || c === '[') ++depth;
                    if (c === ')' || c === ']') --depth;
                    if (c === ',' && depth === 0) { pieces.push(piece); piece = ''; } else piece += c;
                }
                pieces.push(piece);
                for (var k = 0; k < pieces.length && element; ++k) {
                    var p = pieces[k].trim();
                    var at = p.indexOf('::');
                    if (at >= 0) p = p.slice(0, at);
                    p = p.replace(/:(before|after|first-line|first-letter)$/i, '');
                    try { if (element.matches(p || '*')) matched = true; } catch (e) {}
                }
            } else if (target) {
                try { element = document.querySelector(target); } catch (e) {}
                matched = !!element;
            }
            if (!element) return { matched: false, changed: false };
            var read = function () {
                var style = getComputedStyle(element, pseudo || null);
                return properties.map(function (p) { return style.getPropertyValue(p); });
            };
            var on = read();
            for (var s = 0; s < document.styleSheets.length; ++s) document.styleSheets[s].disabled = true;
            var off = read(), changed = false;
            for (var n = 0; n < on.length; ++n) if (on[n] !== off[n]) changed = true;
            return { matched: matched && taken, changed: changed };
        })(%1, %2, %3, %4, %5, %6))")
                                   .arg(jsValue(page.目标选择符), jsValue(plainPage ? QString() : page.伪元素),
                                        plainPage ? QStringLiteral("true") : QStringLiteral("false"),
                                        jsValue(rule.selector),
                                        QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact)),
                                        page.改写样式.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
        bool answered = false;
        Seen seen;
        view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            const QVariantMap result = value.toMap();
            seen.matched = result.value(QStringLiteral("matched")).toBool();
            seen.changed = result.value(QStringLiteral("changed")).toBool();
            answered = true;
        });
        for (int waited = 0; waited < 10000 && !answered; waited += 1)
            QTest::qWait(1);
        return seen;
    }

private:
    html::PreviewBrowser preview_;
    QWebEngineView* view() { return preview_.findChild<QWebEngineView*>(); }
};

double median(std::vector<qint64> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "用法：preview_coverage 规则.json [条数]\n");
        return 2;
    }
    QTemporaryDir dataFolder;
    platform::setDataFolder(dataFolder.path());

    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "无法读取：%s\n", argv[1]);
        return 1;
    }
    const QJsonArray rulesJson = QJsonDocument::fromJson(input.readAll()).object().value(QStringLiteral("rules")).toArray();
    std::vector<Rule> rules;
    for (const QJsonValue& r : rulesJson) {
        Rule rule;
        rule.selector = r.toObject().value(QStringLiteral("selector")).toString();
        for (const QJsonValue& d : r.toObject().value(QStringLiteral("declarations")).toArray())
            rule.declarations.append({d.toObject().value(QStringLiteral("name")).toString(),
                                      d.toObject().value(QStringLiteral("value")).toString()});
        rules.push_back(std::move(rule));
    }
    bool listMissed = false;
    for (int i = 2; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--missed")
            listMissed = true;
        else
            rules.resize(std::min(rules.size(), size_t(QByteArray(argv[i]).toULong())));
    }

    Runner runner;
    int matchedBefore = 0, matchedAfter = 0, changedBefore = 0, changedAfter = 0;
    std::vector<qint64> buildNs, shownNs;
    QElapsedTimer buildTimer;
    for (const Rule& rule : rules) {
        预览页面 plain;
        plain.开头 = QStringLiteral("<html><head><title>预览效果：") + HTML转义(rule.selector)
            + QStringLiteral("</title></head><body>");
        plain.元素 = 预览样例元素(rule.selector);
        plain.结尾 = QStringLiteral("</body></html>");
        buildTimer.start();
        const 预览页面 built = 生成预览页面(rule.selector, rule.declarations);
        buildNs.push_back(buildTimer.nsecsElapsed());
        qint64 ns = 0;
        const Runner::Seen old = runner.look(rule, plain, true, &ns);
        const Runner::Seen now = runner.look(rule, built, false, &ns);
        matchedBefore += old.matched;
        changedBefore += old.changed;
        matchedAfter += now.matched;
        changedAfter += now.changed;
        if (!now.matched && listMissed)
            std::printf("样例不符合选择符：%s\n", qPrintable(rule.selector.left(200)));
        shownNs.push_back(ns);
    }
    const double n = rules.empty() ? 1 : double(rules.size());
    std::printf("规则数：%zu\n", rules.size());
    const auto line = [&](const char* page, int matched, int changed) {
        std::printf("%s：规则作用于样例 %d（%.1f%%），样例的计算值改变 %d（%.1f%%）\n", page, matched,
                    100.0 * matched / n, changed, 100.0 * changed / n);
    };
    line("只按 . 和 # 选样例（原来的页面）", matchedBefore, changedBefore);
    line("按整个选择符生成样例", matchedAfter, changedAfter);
    std::printf("生成一页的时间（中位数）：%.3f ms；到页面显示的时间（中位数）：%.1f ms\n", median(buildNs),
                median(shownNs));
    return 0;
}

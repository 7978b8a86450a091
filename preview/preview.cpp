#include "preview/preview.h"

#include "preview/preview_sample.h"
#include "preview/preview_selector.h"
#include "css/css_selectors.h"
#include "css/css_syntax.h"

#include <QRegularExpression>

QString HTML转义(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

namespace {

// Budgets of one page: the setHtml road of the preview engine takes no page above 2 MB.
constexpr qsizetype kMaxTitle = 16 * 1024;         // characters of the selector in the title
constexpr qsizetype kMaxDeclarations = 64 * 1024;  // characters of declarations in the copy
constexpr qsizetype kMaxChecked = 64 * 1024;       // characters of a selector checked as a browser reads it

const QString kText = QString::fromUtf16(preview::kSampleText);

QString 带类元素(const QString& T, const QString& K)
{
    const QString t = HTML转义(T);
    return u'<' + t + QStringLiteral(" class=\"") + HTML转义(K) + QStringLiteral("\">CSS效果</") + t
           + u'>';
}

// A lone tag, class or id, or tag.class, without escapes: the plain cases show these rightly.
bool 是简单选择符(const QString& S)
{
    static const QRegularExpression simple(QStringLiteral(
        "^(?:[A-Za-z][A-Za-z0-9-]*)?(?:[.#](?:--|-?[A-Za-z_\\x{80}-\\x{FFFF}])[A-Za-z0-9_\\x{80}-\\x{FFFF}-]*)?$"));
    if (S.isEmpty() || S.size() > 100 || !simple.match(S).hasMatch())
        return false;
    if (S.contains(u'#') && S.front() != u'#')
        return false;  // div#main is none of them
    // <td>CSS效果</td> or <input …>CSS效果 alone are no such element holding the text.
    const qsizetype end = S.indexOf(u'.');
    const QString tag = end < 0 ? S : S.left(end);
    return tag.isEmpty() || tag.front() == u'#' || preview::holdsTextAlone(tag);
}

// Text for the inside of a <style> element: nothing in it may end the element, so every "<"
// is written as the CSS escape "\3c " (also inside strings, where it reads back the same).
QString 样式转义(const QString& css)
{
    QString out;
    out.reserve(css.size());
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (c == u'\\' && i + 1 < css.size()) {
            out += c;
            ++i;
            out += css[i] == u'<' ? QStringLiteral("3c ") : QString(css[i]);
        } else if (c == u'<') {
            out += QStringLiteral("\\3c ");
        } else {
            out += c;
        }
    }
    return out;
}

QString 说明(const QString& text)
{
    return QStringLiteral("<div style=\"color:#666;font-size:small;margin-top:8px\">") + HTML转义(text)
        + QStringLiteral("</div>");
}

// A CSS string of the text: quotes and backslashes escaped, line breaks as "\A ".
QString CSS字符串(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\A ");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += u'\\' + QString::number(c.unicode(), 16) + u' ';
        else
            out += c;
    }
    return out + u'"';
}

// The notes, shown after the sample as generated content of the body: no element of theirs
// stands beside the sample, so :last-child and its kin still hold.
QString 说明样式(const QStringList& notes)
{
    return QStringLiteral("body::after{content:") + CSS字符串(notes.join(u'\n'))
        + QStringLiteral(";display:block;margin-top:8px;color:#666;font-size:small;white-space:pre-line;"
                         "font-family:sans-serif;font-style:normal;font-weight:normal}");
}

bool 是重要声明(const QString& value)
{
    static const QRegularExpression important(QStringLiteral("!\\s*important\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return important.match(value).hasMatch();
}

// "name:value;" for each declaration, up to the budget; *omitted counts what did not fit.
QString 声明文本(const QList<预览声明>& 声明, bool 去掉重要, int* omitted)
{
    QString out;
    for (const 预览声明& d : 声明) {
        if (去掉重要 && 是重要声明(d.属性值))
            continue;  // a keyframe ignores such declarations
        if (out.size() + d.属性名.size() + d.属性值.size() + 2 > kMaxDeclarations) {
            ++*omitted;
            continue;
        }
        out += d.属性名 + u':' + d.属性值 + u';';
    }
    return out;
}

// A property's name as a browser reads it: escapes resolved ("font-f\amily" is font-family).
QString 属性名称(const 预览声明& d)
{
    return css::syntax::resolveEscapes(d.属性名.trimmed());
}

QString 最后的值(const QList<预览声明>& 声明, QLatin1StringView name)
{
    QString value;
    for (const 预览声明& d : 声明)
        if (属性名称(d).compare(name, Qt::CaseInsensitive) == 0)
            value = d.属性值.trimmed();
    return value;
}

// What the declarations need from elsewhere: a rule that only sets custom properties shows
// nothing on its own, and var() of a variable that another rule defines has no value here.
QString 变量说明(const QList<预览声明>& 声明)
{
    QStringList own, used;
    bool onlyCustom = !声明.isEmpty();
    for (const 预览声明& d : 声明) {
        const QString name = 属性名称(d);
        if (name.startsWith(QLatin1String("--")))
            own.append(name);
        else
            onlyCustom = false;
    }
    static const QRegularExpression reference(QStringLiteral("var\\(\\s*(--[^\\s,)]+)"));
    for (const 预览声明& d : 声明)
        for (const QRegularExpressionMatch& m : reference.globalMatch(d.属性值))
            if (!own.contains(m.captured(1)) && !used.contains(m.captured(1)))
                used.append(m.captured(1));
    const auto some = [](const QStringList& names) {
        return names.size() <= 3 ? names.join(QStringLiteral("、"))
                                 : names.mid(0, 3).join(QStringLiteral("、")) + QStringLiteral(" 等");
    };
    if (onlyCustom)
        return QStringLiteral("这条规则只设置自定义属性（%1），样例上看不出效果。").arg(some(own));
    if (!used.isEmpty())
        return QStringLiteral("规则用到的变量 %1 在别的规则里定义，预览里没有它们的值。").arg(some(used));
    return QString();
}

struct 页面内容 {
    QString html属性, body属性, 元素, 改写样式, 目标, 伪元素;
    QStringList 说明;
};

// The at-rule blocks: a font sample, a keyframe applied, a counter style on a list, and notes
// for the rest.
页面内容 at规则内容(const QString& S, const QList<预览声明>& 声明)
{
    using namespace css::syntax;
    页面内容 page;
    std::vector<Token> tokens;
    Tokenizer tokenizer(S);
    for (Token t = tokenizer.next(); !t.is(TokenType::EndOfInput) && tokens.size() < 8; t = tokenizer.next())
        if (!t.is(TokenType::Whitespace))
            tokens.push_back(t);
    const QString written = !tokens.empty() && tokens.front().is(TokenType::AtKeyword)
        ? tokenValue(S, tokens.front())
        : S.section(u' ', 0, 0).mid(1, 100);
    QString keyword = written.toLower();
    if (keyword.startsWith(u'-') && keyword.indexOf(u'-', 1) > 0)
        keyword.remove(0, keyword.indexOf(u'-', 1) + 1);  // -webkit-keyframes
    const auto nameAfterKeyword = [&] {
        return tokens.size() > 1 && (tokens[1].is(TokenType::Ident) || tokens[1].is(TokenType::String))
            ? tokenValue(S, tokens[1])
            : QString();
    };
    int omitted = 0;
    if (keyword == u"font-face") {
        const QString family = 最后的值(声明, QLatin1StringView("font-family"));
        if (family.isEmpty()) {
            page.说明.append(QStringLiteral("这条 @font-face 规则没有 font-family，无法显示字体样例。"));
            return page;
        }
        QString face = QStringLiteral("font-family:") + family + u';';
        for (const char* descriptor : {"font-weight", "font-style", "font-stretch"}) {
            const QString value = 最后的值(声明, QLatin1StringView(descriptor));
            if (!value.isEmpty())
                face += QLatin1StringView(descriptor) + u':' + value + u';';
        }
        page.改写样式 = QStringLiteral(".qh-font-sample{") + face + u'}';
        page.元素 = QStringLiteral("<p class=\"qh-font-sample\">") + kText
            + QStringLiteral(" AaBbCcXxYyZz 0123456789</p>");
        page.目标 = QStringLiteral(".qh-font-sample");
    } else if (keyword == u"keyframes") {
        const QString name = nameAfterKeyword();
        const qsizetype frameAt = tokens.size() > 2 ? tokens[2].begin : S.size();
        const QString frame = S.mid(frameAt).trimmed();
        page.元素 = 说明(QStringLiteral("关键帧“%1”中“%2”一帧的样式：").arg(name, frame))
            + QStringLiteral("<p class=\"qh-keyframe\">") + kText + QStringLiteral("</p>");
        page.改写样式 = QStringLiteral(".qh-keyframe{") + 声明文本(声明, true, &omitted) + u'}';
        page.目标 = QStringLiteral(".qh-keyframe");
    } else if (keyword == u"page") {
        page.说明.append(QStringLiteral("页面规则（@page）只作用于打印的页面，屏幕上的样例不受它影响。"));
    } else if (keyword == u"counter-style" && !nameAfterKeyword().isEmpty()) {
        page.元素 = QStringLiteral("<ol class=\"qh-counter\">");
        for (int i = 0; i < 3; ++i)
            page.元素 += QStringLiteral("<li>") + kText + QStringLiteral("</li>");
        page.元素 += QStringLiteral("</ol>");
        page.改写样式 = QStringLiteral(".qh-counter{list-style-type:")
            + preview::cssIdentifier(nameAfterKeyword()) + u'}';
        page.目标 = QStringLiteral(".qh-counter");
    } else {
        page.说明.append(QStringLiteral("“@%1”规则块不作用于页面上的元素，没有可以预览的效果。").arg(written));
    }
    if (omitted > 0)
        page.说明.append(QStringLiteral("规则的声明太长，预览里省略了 %1 条。").arg(omitted));
    return page;
}

// The element of the plain cases where it is one element of an HTML tag; else a plain p. Text
// that is no selector never becomes markup ("*zoom: 1; .hack" is no tag).
QString 纯样例元素(const QString& S)
{
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z][A-Za-z0-9-]{0,99}$"));
    const qsizetype dot = S.indexOf(u'.');
    const QString name = dot >= 0 ? S.left(dot) : S.startsWith(u'#') ? QString() : S;
    if (S.size() <= kMaxTitle && (name.isEmpty() || tag.match(name).hasMatch()))
        return 预览样例元素(S);
    return QStringLiteral("<p>") + kText + QStringLiteral("</p>");
}

页面内容 选择符内容(const QString& S, const QList<预览声明>& 声明)
{
    页面内容 page;
    if (是简单选择符(S)) {
        page.元素 = 预览样例元素(S);
        page.目标 = S;
        if (const QString note = 变量说明(声明); !note.isEmpty())
            page.说明.append(note);
        return page;
    }
    // A rule whose selector a browser drops shows no effect: a plain sample and why.
    if (S.size() <= kMaxChecked) {
        css::selectors::Options options;
        options.anyNamespace = true;  // the page cannot tell which prefixes the sheet declares
        const css::selectors::Result checked = css::selectors::checkSelectorList(S, options);
        if (!checked.ok() && checked.fault != css::selectors::Fault::TooDeep) {
            page.元素 = QStringLiteral("<p>") + kText + QStringLiteral("</p>");
            page.说明.append(QStringLiteral("浏览器会丢弃这条规则：%1。样例上看不到它的效果。")
                               .arg(css::selectors::describe(checked, S)));
            return page;
        }
    }
    const preview::SelectorReading reading = preview::readSelector(S);
    if (!reading.ok) {
        page.元素 = 纯样例元素(S);
        if (!reading.budgetNote.isEmpty())
            page.说明.append(reading.budgetNote);
        return page;
    }
    const preview::Sample sample = preview::buildSample(reading.selector);
    page.html属性 = sample.htmlAttributes;
    page.body属性 = sample.bodyAttributes;
    page.元素 = sample.markup;
    page.说明 = sample.notes;
    page.目标 = reading.bareSubject ? reading.target + sample.targetTag : reading.target;
    page.伪元素 = reading.pseudoElement;
    if (reading.rewritten != S) {
        int omitted = 0;
        page.改写样式 = reading.rewritten + u'{' + 声明文本(声明, false, &omitted) + u'}';
        if (omitted > 0)
            page.说明.append(QStringLiteral("规则的声明太长，预览里省略了 %1 条。").arg(omitted));
    }
    if (const QString note = 变量说明(声明); !note.isEmpty())
        page.说明.append(note);
    const QString pseudo = reading.selector.compounds.back().pseudoElement;
    if (pseudo.startsWith(u"-moz-") || pseudo.startsWith(u"-ms-") || pseudo.startsWith(u"-o-"))
        page.说明.append(QStringLiteral("预览引擎不认识伪元素“::%1”，它只在别的浏览器里起作用。").arg(pseudo));
    return page;
}

}  // namespace

QString 预览样例元素(const QString& S)
{
    const qsizetype dot = S.indexOf(u'.');
    if (dot >= 0) {
        const QString before = S.left(dot);
        const QString after = S.mid(dot + 1);
        const qsizetype colon = after.indexOf(u':');
        if (colon >= 0)  // a pseudo-class follows the class name: the default tag is "P"
            return 带类元素(before.isEmpty() ? QStringLiteral("P") : before, after.left(colon));
        return 带类元素(before.isEmpty() ? QStringLiteral("p") : before, after);
    }
    if (S.startsWith(u'#'))
        return QStringLiteral("<p ID=\"") + HTML转义(S.mid(1)) + QStringLiteral("\">CSS效果</p>");
    const QString s = HTML转义(S);
    return u'<' + s + QStringLiteral(">CSS效果</") + s + u'>';
}

预览页面 生成预览页面(const QString& 规则名, const QList<预览声明>& 声明)
{
    const QString& S = 规则名;
    const 页面内容 content = S.startsWith(u'@') ? at规则内容(S, 声明) : 选择符内容(S, 声明);
    const QString title = S.size() > kMaxTitle ? S.left(kMaxTitle) + QStringLiteral("…") : S;
    预览页面 page;
    page.开头 = QStringLiteral("<html") + content.html属性 + QStringLiteral("><head><title>预览效果：")
        + HTML转义(title) + QStringLiteral("</title>");
    if (!content.改写样式.isEmpty())
        page.开头 += QStringLiteral("<style>") + 样式转义(content.改写样式) + QStringLiteral("</style>");
    if (!content.说明.isEmpty())
        page.开头 += QStringLiteral("<style>") + 样式转义(说明样式(content.说明)) + QStringLiteral("</style>");
    page.开头 += QStringLiteral("</head><body") + content.body属性 + u'>';
    page.元素 = content.元素;
    page.结尾 = QStringLiteral("</body></html>");
    page.改写样式 = content.改写样式;
    page.目标选择符 = content.目标;
    page.伪元素 = content.伪元素;
    return page;
}

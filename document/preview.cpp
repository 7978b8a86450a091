/*
 * Builds a three-part HTML page around one sample element derived from a selector, escaping the
 * selector text wherever it enters the title, a tag name or an attribute, so that a child
 * combinator's ">" arrives as "&gt;" instead of ending a tag.
 */
#include "document/preview.h"

QString HTML转义(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source, so the "&" of a reference just written is not escaped again: "<"
    // gives "&lt;", not "&amp;lt;".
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

QString 带类元素(const QString& T, const QString& K)
{
    const QString t = HTML转义(T);
    return u'<' + t + QStringLiteral(" class=\"") + HTML转义(K) + QStringLiteral("\">CSS效果</") + t
           + u'>';
}

}  // namespace

QString 预览样例元素(const QString& S)
{
    // The first dot splits the selector: "a.btn:hover" gives tag "a" and rest "btn:hover", cut at
    // the colon to class "btn".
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

预览页面 生成预览页面(const QString& 规则名)
{
    return {QStringLiteral("<html><head><title>预览效果：") + HTML转义(规则名)
                + QStringLiteral("</title></head><body>"),
            预览样例元素(规则名), QStringLiteral("</body></html>")};
}

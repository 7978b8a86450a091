#include "editing/property_families.h"

#include <QStringList>

#include <iterator>

namespace property_families {
namespace {

// The table: each line one family, its members separated by spaces; "x-*" stands for every
// property whose name begins with "x-".
constexpr const char16_t* k属性族[] = {
    u"margin margin-*",
    u"padding padding-*",
    u"border border-*",
    u"outline outline-*",
    u"background background-*",
    u"font font-* line-height",
    u"list-style list-style-*",
    u"flex flex-*",
    u"grid grid-* gap row-gap column-gap",
    u"columns column-*",
    u"place-* align-* justify-*",
    u"inset inset-* top right bottom left",
    u"width height inline-size block-size min-width min-height min-inline-size min-block-size "
    u"max-width max-height max-inline-size max-block-size",
    u"transition transition-*",
    u"animation animation-*",
    u"text-decoration text-decoration-*",
    u"text-emphasis text-emphasis-*",
    u"text-align text-align-*",
    u"text-stroke text-stroke-*",
    u"mask mask-*",
    u"overflow overflow-*",
    u"overflow-wrap word-wrap",
    u"white-space white-space-* text-wrap text-wrap-*",
    u"overscroll-behavior overscroll-behavior-*",
    u"scroll-margin scroll-margin-*",
    u"scroll-padding scroll-padding-*",
    u"scroll-timeline scroll-timeline-*",
    u"view-timeline view-timeline-*",
    u"container container-*",
    u"offset offset-*",
    u"contain-intrinsic-size contain-intrinsic-*",
    u"marker marker-*",
    u"break-* page-break-* column-break-*",
    u"caret caret-*",
    u"vertical-align alignment-baseline baseline-shift baseline-source",
    u"text-box text-box-*",
};

struct 成员 {
    QString 名称;   // the name, or the prefix with its "-" for "x-*"
    bool 前缀 = false;
};

// The table parsed once: per family its members.
const QList<QList<成员>>& 族表()
{
    static const QList<QList<成员>> table = [] {
        QList<QList<成员>> out;
        for (const char16_t* line : k属性族) {
            QList<成员> family;
            for (const QString& word : QString::fromUtf16(line).split(u' ', Qt::SkipEmptyParts)) {
                if (word.endsWith(u'*'))
                    family.append({word.chopped(1), true});
                else
                    family.append({word, false});
            }
            out.append(family);
        }
        return out;
    }();
    return table;
}

bool 属于(const QList<成员>& family, const QString& name)
{
    for (const 成员& m : family) {
        if (m.前缀 ? name.startsWith(m.名称) : name == m.名称)
            return true;
    }
    return false;
}

bool 是自定义属性(QStringView name)
{
    return name.startsWith(u"--");
}

}  // namespace

QString 规范名(QStringView name)
{
    if (是自定义属性(name))
        return name.toString();
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        out.append(u >= 'A' && u <= 'Z' ? QChar(char16_t(u + ('a' - 'A'))) : c);
    }
    if (!out.isEmpty() && (out[0] == u'*' || out[0] == u'_' || out[0] == u'+' || out[0] == u'#'))
        out.remove(0, 1);
    if (out.startsWith(u'-') && !out.startsWith(u"--")) {
        const qsizetype dash = out.indexOf(u'-', 1);
        if (dash > 1)
            out.remove(0, dash + 1);
    }
    return out;
}

quint64 族位(const QString& name)
{
    static_assert(std::size(k属性族) <= 64, "one bit per family");
    const QList<QList<成员>>& table = 族表();
    quint64 bits = 0;
    for (qsizetype f = 0; f < table.size(); ++f) {
        if (属于(table[f], name))
            bits |= quint64(1) << f;
    }
    return bits;
}

bool 规范名同族(const QString& a, quint64 族a, const QString& b, quint64 族b)
{
    if (是自定义属性(a) || 是自定义属性(b))
        return a == b;
    return a == b || a == u"all" || b == u"all" || (族a & 族b) != 0;
}

bool 规范名同族(const QString& a, const QString& b)
{
    return 规范名同族(a, 族位(a), b, 族位(b));
}

bool 同族(QStringView a, QStringView b)
{
    return 规范名同族(规范名(a), 规范名(b));
}

}  // namespace property_families

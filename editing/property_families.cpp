/*
 * Decides whether two CSS property names are related, so that a shorthand such as margin is
 * matched with margin-top. 规范名 first reduces a written name to a plain one, 族位 turns that into a
 * mask with one bit per line of the family table, and 规范名同族 compares names and masks. 同族 runs the
 * whole path from names as written; the other comparisons and 族位 expect names already reduced. An
 * unknown name is treated as related to every name except custom properties, so a gap in the
 * tables gives a match too many rather than one too few.
 */
#include "editing/property_families.h"

#include "css/css_syntax.h"

#include <QStringList>

#include <algorithm>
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
    u"inset inset-* top right bottom left position-area",
    u"width height inline-size block-size min-width min-height min-inline-size min-block-size "
    u"max-width max-height max-inline-size max-block-size logical-width logical-height "
    u"min-logical-width min-logical-height max-logical-width max-logical-height",
    u"transition transition-*",
    u"animation animation-*",
    u"text-decoration text-decoration-* text-decorations-in-effect",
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
    u"offset offset-* motion motion-*",
    u"contain-intrinsic-size contain-intrinsic-*",
    u"marker marker-*",
    u"break-* page-break-* column-break-*",
    u"caret caret-*",
    u"vertical-align alignment-baseline baseline-shift baseline-source",
    u"text-box text-box-*",
    u"position-try position-try-*",
    u"line-clamp max-lines block-ellipsis continue",
    u"text-spacing text-spacing-* text-autospace",
    u"interest-delay interest-delay-*",
    u"corner-shape corner-*",
    u"rule rule-* row-rule row-rule-* column-rule column-rule-*",
    u"print-color-adjust color-adjust",
    u"text-combine text-combine-*",
    u"perspective-origin perspective-origin-*",
    u"transform-origin transform-origin-*",
    u"box-align box-direction box-flex box-flex-group box-lines box-ordinal-group box-orient box-pack",
    u"fill fill-*",
    u"stroke stroke-*",
    u"scrollbar-*",
    u"scroll-snap-*",
    u"pause pause-* rest rest-* cue cue-*",
    u"timeline-trigger timeline-trigger-*",
};

// The properties that stand alone: in no family of the table, and the alias of none (sorted).
// A name neither here nor in the table is one the table does not know.
constexpr const char16_t* k独立属性[] = {
    u"accelerator", u"accent-color", u"additive-symbols", u"anchor-name", u"anchor-scope", u"app-region",
    u"appearance", u"ascent-override", u"aspect-ratio", u"backdrop-filter", u"backface-visibility",
    u"base-palette", u"binding", u"box-decoration-break", u"box-reflect", u"box-shadow", u"box-sizing",
    u"buffered-rendering", u"caption-side", u"clear", u"clip", u"clip-path", u"clip-rule", u"color",
    u"color-interpolation", u"color-interpolation-filters", u"color-rendering", u"color-scheme",
    u"contain", u"content", u"content-visibility", u"content-zooming", u"context-properties",
    u"counter-increment", u"counter-reset", u"counter-set", u"cursor", u"cx", u"cy", u"d",
    u"dashboard-region", u"descent-override", u"direction", u"display", u"dominant-baseline",
    u"dynamic-range-limit", u"empty-cells", u"fallback", u"field-sizing", u"filter", u"float",
    u"float-edge", u"flood-color", u"flood-opacity", u"force-broken-image-icon", u"forced-color-adjust",
    u"frame-sizing", u"high-contrast-adjust", u"highlight", u"hyphenate-character",
    u"hyphenate-limit-chars", u"hyphens", u"image-orientation", u"image-region", u"image-rendering",
    u"ime-mode", u"inherits", u"initial-letter", u"initial-value", u"interactivity", u"interpolate-size",
    u"interpolation-mode", u"isolation", u"letter-spacing", u"lighting-color", u"line-break",
    u"line-gap-override", u"line-grid", u"line-snap", u"locale", u"math-depth", u"math-shift",
    u"math-style", u"mix-blend-mode", u"navigation", u"nbsp-mode", u"negative", u"object-fit",
    u"object-position", u"object-view-box", u"opacity", u"order", u"orient", u"orphans",
    u"osx-font-smoothing", u"overlay", u"override-colors", u"pad", u"page", u"page-margin-safety",
    u"page-orientation", u"paint-order", u"perspective", u"pointer-events", u"position",
    u"position-anchor", u"position-visibility", u"prefix", u"quotes", u"r", u"range", u"reading-flow",
    u"reading-order", u"resize", u"result", u"rotate", u"rtl-ordering", u"ruby-align", u"ruby-overhang",
    u"ruby-position", u"rx", u"ry", u"scale", u"scroll-axis-lock", u"scroll-behavior",
    u"scroll-initial-target", u"scroll-marker-group", u"scroll-target-group", u"shape-image-threshold",
    u"shape-margin", u"shape-outside", u"shape-rendering", u"size", u"size-adjust", u"speak", u"speak-as",
    u"src", u"stack-sizing", u"stop-color", u"stop-opacity", u"suffix", u"symbols", u"syntax", u"system",
    u"tab-size", u"table-layout", u"tap-highlight-color", u"text-anchor", u"text-fill-color", u"text-fit",
    u"text-indent", u"text-justify", u"text-kashida", u"text-kashida-space", u"text-orientation",
    u"text-overflow", u"text-rendering", u"text-security", u"text-shadow", u"text-size-adjust",
    u"text-transform", u"text-underline-offset", u"text-underline-position", u"timeline-scope",
    u"touch-action", u"touch-select", u"transform", u"transform-box", u"transform-style", u"translate",
    u"trigger-scope", u"types", u"unicode-bidi", u"unicode-range", u"user-drag", u"user-focus",
    u"user-input", u"user-modify", u"user-select", u"vector-effect", u"view-transition-class",
    u"view-transition-group", u"view-transition-name", u"view-transition-scope", u"visibility", u"widows",
    u"will-change", u"window-drag", u"window-dragging", u"window-shadow", u"word-break", u"word-spacing",
    u"writing-mode", u"x", u"y", u"z-index", u"zoom", u"zoombehavior",
};

// One word of a table line, in the form 属于 tests it.
struct 成员 {
    QString 名称;   // the name, or the prefix with its "-" for "x-*"
    bool 前缀 = false;
};

// The table parsed once: per family its members.
const QList<QList<成员>>& 族表()
{
    // Built on first use and then shared. A family's index here is its line's index in k属性族, and
    // 族位 uses it as the bit number: margin is 0, padding 1, grid 8.
    static const QList<QList<成员>> table = [] {
        QList<QList<成员>> out;
        for (const char16_t* line : k属性族) {
            QList<成员> family;
            for (const QString& word : QString::fromUtf16(line).split(u' ', Qt::SkipEmptyParts)) {
                // Only the star is cut off, so "margin-*" is kept as "margin-". The hyphen that
                // stays keeps the prefix from matching a longer word that merely starts with the
                // same letters.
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

// A prefix such as "margin-" matches margin-top but not margin itself, which is why the table
// lists the bare name beside the pattern where both belong to the family.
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

// Reduces a property name as written to the form the tables use. For example, "*Zoom" becomes
// "zoom" and "-webkit-box-shadow" becomes "box-shadow".
QString 规范名(QStringView written)
{
    // Escapes are resolved first, because the tests below look at the leading characters and the
    // letters themselves.
    const QString name = css::syntax::resolveEscapes(written);
    // Custom properties are case-sensitive in CSS, so they leave before the lowercasing: --Gap and
    // --gap stay two names.
    if (是自定义属性(name))
        return name;
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII letters are folded, as CSS does for property names; other characters pass
        // unchanged, whatever the locale.
        out.append(u >= 'A' && u <= 'Z' ? QChar(char16_t(u + ('a' - 'A'))) : c);
    }
    // Drops one leading mark, and does so before the vendor prefix is looked for, so that
    // "_-moz-x" loses both. With two marks the second stays, and the name then counts as unknown.
    if (!out.isEmpty() && (out[0] == u'*' || out[0] == u'_' || out[0] == u'+' || out[0] == u'#'))
        out.remove(0, 1);
    if (out.startsWith(u'-') && !out.startsWith(u"--")) {
        const qsizetype dash = out.indexOf(u'-', 1);
        // In "-webkit-box-shadow" the second hyphen is at index 7, so 8 characters go. Without a
        // second hyphen indexOf gives -1 and the name is kept whole.
        if (dash > 1)
            out.remove(0, dash + 1);
    }
    return out;
}

namespace {

// Looks the name up by binary search, so k独立属性 must stay sorted by UTF-16 code unit, where the
// hyphen comes before the letters. An entry out of order may be missed, and its property would
// then count as unknown.
bool 独立(const QString& name)
{
    // At most 63 families fit, which keeps every shift in 族位 within the 64 bits of the mask.
    static_assert(std::size(k属性族) < 64, "one bit per family, k每一族 apart");
    return std::binary_search(std::begin(k独立属性), std::end(k独立属性), name,
                              [](const auto& x, const auto& y) { return QStringView(x) < QStringView(y); });
}

}  // namespace

// Gives the families of a reduced name as a bit mask. A name may be in several: column-gap is in
// the grid line (bit 8) and matches "column-*" (bit 9), so its mask is 256 + 512 = 768. A mask of
// 0 means the name stands alone, is custom, or is "all".
quint64 族位(const QString& name)
{
    const QList<QList<成员>>& table = 族表();
    quint64 bits = 0;
    for (qsizetype f = 0; f < table.size(); ++f) {
        if (属于(table[f], name))
            bits |= quint64(1) << f;
    }
    // Three kinds of name rightly have no family and keep 0; any other name without one, the empty
    // name included, is unknown. A new standalone property therefore belongs in k独立属性, or it will
    // be related to nearly everything.
    if (bits == 0 && !是自定义属性(name) && name != u"all" && !独立(name))
        return k每一族;
    return bits;
}

// Takes masks worked out beforehand, so that a caller comparing many names need not search the
// table for each pair. Each mask must come from 族位 for the name beside it. The relation is not
// transitive: column-gap is related to both row-gap and column-width, which are not related to
// each other.
bool 规范名同族(const QString& a, quint64 族a, const QString& b, quint64 族b)
{
    // This test has to come first: a custom property is related only to itself, and neither "all"
    // nor an unknown name reaches it.
    if (是自定义属性(a) || 是自定义属性(b))
        return a == b;
    // The names are compared as well as the masks because two equal standalone names both have
    // mask 0, whose AND is 0.
    return a == b || a == u"all" || b == u"all" || 族a == k每一族 || 族b == k每一族 || (族a & 族b) != 0;
}

bool 规范名同族(const QString& a, const QString& b)
{
    return 规范名同族(a, 族位(a), b, 族位(b));
}

// Accepts names as written: "MARGIN-TOP" and "*margin" become margin-top and margin, share bit 0
// and are therefore related.
bool 同族(QStringView a, QStringView b)
{
    return 规范名同族(规范名(a), 规范名(b));
}

}  // namespace property_families

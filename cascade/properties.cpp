/*
 * Answers questions about property names from fixed tables and the "--" prefix, without asking the
 * engine. One set of names serves both the single lookup and the full listing, so a name added
 * there reaches both. Shorthands are matched against a separate short list, and the reach of "all"
 * is decided by exclusion. Names are compared exactly, so callers pass them in lower case.
 */
#include "cascade/properties.h"

#include <QSet>
#include <QString>

namespace cascade {

namespace {

// The inherited longhands of Chromium (prefixed aliases are reported by the engine under their
// standard names, so only the names the engine itself reports are listed).
const QSet<QString>& inheritedLonghands()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and later calls cost only a lookup. C++ makes the initialization of a local static run
    // once even when threads race to it.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char* name : {
                 "accent-color", "border-collapse", "border-spacing", "caption-side", "caret-color",
                 "clip-rule", "color", "color-interpolation", "color-interpolation-filters",
                 "color-rendering", "color-scheme", "cursor", "direction", "dominant-baseline",
                 "empty-cells", "fill", "fill-opacity", "fill-rule", "font-family",
                 "font-feature-settings", "font-kerning", "font-language-override",
                 "font-optical-sizing", "font-palette", "font-size", "font-size-adjust",
                 "font-stretch", "font-style", "font-synthesis-small-caps", "font-synthesis-style",
                 "font-synthesis-weight", "font-synthesis-position", "font-variant-alternates",
                 "font-variant-caps", "font-variant-east-asian", "font-variant-emoji",
                 "font-variant-ligatures", "font-variant-numeric", "font-variant-position",
                 "font-variation-settings", "font-weight", "forced-color-adjust",
                 "hanging-punctuation", "hyphenate-character", "hyphenate-limit-chars", "hyphens",
                 "image-orientation", "image-rendering", "letter-spacing", "line-break",
                 "line-height", "list-style-image", "list-style-position", "list-style-type",
                 "marker-end", "marker-mid", "marker-start", "math-depth", "math-shift",
                 "math-style", "orphans", "overflow-wrap", "paint-order", "pointer-events",
                 "print-color-adjust", "quotes", "ruby-align", "ruby-position", "shape-rendering",
                 "speak", "stroke", "stroke-dasharray", "stroke-dashoffset", "stroke-linecap",
                 "stroke-linejoin", "stroke-miterlimit", "stroke-opacity", "stroke-width",
                 "tab-size", "text-align", "text-align-last", "text-anchor", "text-autospace",
                 "text-box-trim", "text-combine-upright", "text-decoration-skip-ink",
                 "text-emphasis-color", "text-emphasis-position", "text-emphasis-style",
                 "text-indent", "text-justify", "text-orientation", "text-rendering",
                 "text-shadow", "text-size-adjust", "text-spacing-trim", "text-transform",
                 "text-underline-offset", "text-underline-position", "text-wrap",
                 "text-wrap-mode", "text-wrap-style", "user-select", "visibility", "white-space",
                 "white-space-collapse", "widows", "word-break", "word-spacing", "writing-mode",
                 "-webkit-border-horizontal-spacing", "-webkit-border-vertical-spacing",
                 "-webkit-box-direction", "-webkit-font-smoothing", "-webkit-highlight",
                 "-webkit-hyphenate-character", "-webkit-line-break", "-webkit-locale",
                 "-webkit-print-color-adjust", "-webkit-rtl-ordering",
                 "-webkit-tap-highlight-color", "-webkit-text-combine",
                 "-webkit-text-emphasis-color", "-webkit-text-emphasis-position",
                 "-webkit-text-emphasis-style", "-webkit-text-fill-color",
                 "-webkit-text-orientation", "-webkit-text-security", "-webkit-text-stroke-color",
                 "-webkit-text-stroke-width", "-webkit-user-modify", "-webkit-user-select",
                 "-webkit-writing-mode"})
            s.insert(QString::fromLatin1(name));
        return s;
    }();
    return names;
}

}  // namespace

// The prefix test comes first because custom properties have no entries in the set: "--gap" is
// inherited by its prefix, "color" by the set, and "margin-top" by neither. A bare "--" is too
// short to count as custom and is not in the set, so it gives false.
bool isInherited(QStringView longhand)
{
    return isCustomProperty(longhand) || inheritedLonghands().contains(longhand.toString());
}

// Copies the set into a new list. QSet keeps no order, so a caller that shows or compares the
// names has to sort them. Custom properties are open-ended and do not appear here, although
// isInherited accepts them.
QStringList inheritedProperties()
{
    return inheritedLonghands().values();
}

// The whole name has to match, so "font" gives true but "font-size" gives false. "text-wrap" and
// "white-space" are also in the inherited set, so for these two isInherited is true as well.
bool isInheritedShorthand(QStringView name)
{
    for (const char* shorthand : {"font", "font-variant", "font-synthesis", "list-style", "text-emphasis", "marker",
                                  "-webkit-text-stroke", "-webkit-text-emphasis", "text-wrap", "white-space"})
        if (name == QLatin1StringView(shorthand))
            return true;
    return false;
}

// Works by exclusion and does not check that the name exists: "color" gives true, "direction" and
// "--x" give false, and an unknown name gives true.
bool setByAll(QStringView longhand)
{
    return !isCustomProperty(longhand) && longhand != u"direction" && longhand != u"unicode-bidi";
}

}  // namespace cascade

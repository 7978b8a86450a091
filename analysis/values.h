#pragma once
// What declaration values hold, read with the CSS tokenizer: colours, units, vendor-prefixed
// keywords, custom properties read through var(), old hacks, and the parts of the font
// shorthand. Everything found is a view into the value, as the author wrote it.
//
// Colours are:
//   hex colours of 3, 4, 6 or 8 digits (#fff, #ffff, #ffffff, #ffffff80);
//   the named colours of CSS Color 4, transparent, currentcolor and the system colours
//   (Canvas, ButtonText, ... and the deprecated ones such as ThreeDFace), in any letter case;
//   the functions rgb(), rgba(), hsl(), hsla(), hwb(), lab(), lch(), oklab(), oklch(), color()
//   and color-mix(), each taken whole ("rgb(0 0 0 / 50%)") and not looked into.
// They are found anywhere in a value, also inside other functions (var() fallbacks, gradients,
// shadows, shorthands), but never inside strings, url(), expression() or an old IE filter
// (progid:...). In the values of properties whose keywords are names (font-family,
// animation-name, grid-area, ...) a keyword such as "red" is a name, not a colour. An old IE
// suffix "\9" ("#fff\9", "red\9") is not part of the colour.
#include <QStringView>

#include <vector>

namespace analysis {

struct ValueScan {
    std::vector<QStringView> colors;     // every colour, in order
    std::vector<QStringView> units;      // the unit of every dimension ("px", "rem")
    std::vector<QStringView> prefixed;   // vendor-prefixed keywords and function names
    std::vector<QStringView> variables;  // the custom properties var() reads ("--gap")
    bool progid = false;                 // an old IE filter: progid:DXImageTransform...
    bool expression = false;             // an old IE expression(...)
    bool ieSuffix = false;               // the old IE "\9" after a value

    void clear();
};

// Reads one value (out is cleared first; its capacity is reused). keywordColors is false for
// properties whose keywords are names (see keywordsAreNames).
void scanValue(QStringView value, bool keywordColors, ValueScan& out);

// Whether a property's keywords are names rather than colours. name is in lower case.
bool keywordsAreNames(QStringView name);

// A keyword that is a colour (named, system, transparent, currentcolor), any letter case.
bool isColorKeyword(QStringView ident);

// The value without a trailing "!important" (and the white space before it).
QStringView withoutImportant(QStringView value);
bool isImportant(QStringView value);

// "-webkit-box", "-moz-calc", "-ms-filter": a "-", a vendor name and a "-"; not "--x".
bool hasVendorPrefix(QStringView name);
// The name after its vendor prefix ("-webkit-box" gives "box"); name has one (hasVendorPrefix).
QStringView withoutVendorPrefix(QStringView name);

// An old property hack: a name that starts with a character no property starts with
// ("*zoom", "_height", "+width", "#zoom").
bool isPropertyHack(QStringView name);

// The size, line height and family list of the font shorthand ("bold 12px/1.5 Arial, serif"
// gives "12px", "1.5", "Arial, serif"). Empty parts when the value has none (system fonts,
// "inherit", a lone var()). value is without !important.
struct FontShorthand {
    QStringView size;
    QStringView lineHeight;
    QStringView families;
};
FontShorthand readFontShorthand(QStringView value);

// The items of a comma-separated list at its top level (commas inside functions and strings do
// not split), each trimmed of white space, empty ones left out. out is cleared first.
void splitTopLevelCommas(QStringView list, std::vector<QStringView>& out);

}  // namespace analysis

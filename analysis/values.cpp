/*
 * Reads CSS values token by token and picks out what the statistics count: colours, units, vendor
 * prefixes, variables and old IE notations. scanValue clears the result and lets a ValueReader
 * make one pass over the value; keyword lookups go through sorted tables. Next to it stand helpers
 * that work on the text of one value or name: they strip !important, recognise prefixes and hacks,
 * take a font shorthand apart and split a list at its commas. Views returned by these helpers
 * point into the text passed in, so that text must outlive them.
 */
#include "analysis/values.h"

#include "css/css_syntax.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace analysis {

namespace {

using css::syntax::Token;
using css::syntax::TokenType;
using css::syntax::Tokenizer;
using css::syntax::nameEquals;

// Sorted, lower case: the named colours of CSS Color 4, transparent, currentcolor and the
// system colours (current and deprecated).
constexpr std::array<std::string_view, 192> kColorKeywords = {
    "accentcolor", "accentcolortext", "activeborder", "activecaption", "activetext", "aliceblue",
    "antiquewhite", "appworkspace", "aqua", "aquamarine", "azure", "background", "beige", "bisque",
    "black", "blanchedalmond", "blue", "blueviolet", "brown", "burlywood", "buttonborder",
    "buttonface", "buttonhighlight", "buttonshadow", "buttontext", "cadetblue", "canvas",
    "canvastext", "captiontext", "chartreuse", "chocolate", "coral", "cornflowerblue", "cornsilk",
    "crimson", "currentcolor", "cyan", "darkblue", "darkcyan", "darkgoldenrod", "darkgray",
    "darkgreen", "darkgrey", "darkkhaki", "darkmagenta", "darkolivegreen", "darkorange",
    "darkorchid", "darkred", "darksalmon", "darkseagreen", "darkslateblue", "darkslategray",
    "darkslategrey", "darkturquoise", "darkviolet", "deeppink", "deepskyblue", "dimgray",
    "dimgrey", "dodgerblue", "field", "fieldtext", "firebrick", "floralwhite", "forestgreen",
    "fuchsia", "gainsboro", "ghostwhite", "gold", "goldenrod", "gray", "graytext", "green",
    "greenyellow", "grey", "highlight", "highlighttext", "honeydew", "hotpink", "inactiveborder",
    "inactivecaption", "inactivecaptiontext", "indianred", "indigo", "infobackground", "infotext",
    "ivory", "khaki", "lavender", "lavenderblush", "lawngreen", "lemonchiffon", "lightblue",
    "lightcoral", "lightcyan", "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey",
    "lightpink", "lightsalmon", "lightseagreen", "lightskyblue", "lightslategray",
    "lightslategrey", "lightsteelblue", "lightyellow", "lime", "limegreen", "linen", "linktext",
    "magenta", "mark", "marktext", "maroon", "mediumaquamarine", "mediumblue", "mediumorchid",
    "mediumpurple", "mediumseagreen", "mediumslateblue", "mediumspringgreen", "mediumturquoise",
    "mediumvioletred", "menu", "menutext", "midnightblue", "mintcream", "mistyrose", "moccasin",
    "navajowhite", "navy", "oldlace", "olive", "olivedrab", "orange", "orangered", "orchid",
    "palegoldenrod", "palegreen", "paleturquoise", "palevioletred", "papayawhip", "peachpuff",
    "peru", "pink", "plum", "powderblue", "purple", "rebeccapurple", "red", "rosybrown",
    "royalblue", "saddlebrown", "salmon", "sandybrown", "scrollbar", "seagreen", "seashell",
    "selecteditem", "selecteditemtext", "sienna", "silver", "skyblue", "slateblue", "slategray",
    "slategrey", "snow", "springgreen", "steelblue", "tan", "teal", "thistle", "threeddarkshadow",
    "threedface", "threedhighlight", "threedlightshadow", "threedshadow", "tomato", "transparent",
    "turquoise", "violet", "visitedtext", "wheat", "white", "whitesmoke", "window", "windowframe",
    "windowtext", "yellow", "yellowgreen",
};

// Must stay sorted, because containsLower does a binary search. The size must equal the number of
// entries: a larger one would leave empty views at the end, out of order.
constexpr std::array<std::string_view, 11> kColorFunctions = {
    "color", "color-mix", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch", "rgb", "rgba",
};

// Sorted, lower case: properties whose keywords are names of things (fonts, animations, grid
// areas, counters, containers ...), never colours.
constexpr std::array<std::string_view, 28> kNameProperties = {
    "anchor-name", "animation", "animation-name", "container", "container-name", "counter-increment",
    "counter-reset", "counter-set", "font", "font-family", "grid", "grid-area", "grid-column",
    "grid-column-end", "grid-column-start", "grid-row", "grid-row-end", "grid-row-start",
    "grid-template", "grid-template-areas", "list-style-type", "position-anchor",
    "scroll-timeline-name", "src", "transition", "transition-property", "view-transition-name",
    "will-change",
};

// Looks the text up without regard to ASCII letter case and without allocating: it is lower-cased
// into a buffer on the stack and then searched for. The table must be sorted by bytes, which puts
// "-" before the letters and a shorter name before its extensions, as in "color", "color-mix".
template <size_t N>
bool containsLower(const std::array<std::string_view, N>& sorted, QStringView text)
{
    std::array<char, 32> buffer{};
    // Longer texts cannot match, as the longest table entries have 20 characters. An entry of more
    // than 32 would never be found unless the buffer grows with it.
    if (text.size() > qsizetype(buffer.size()))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        // The tables are pure ASCII, so such a text cannot match. Leaving here also keeps the cast
        // to char below from cutting a wide character down to an ASCII one.
        if (c >= 128)
            return false;
        if (c >= 'A' && c <= 'Z')
            c |= 0x20;
        buffer[size_t(i)] = char(c);
    }
    const std::string_view key(buffer.data(), size_t(text.size()));
    return std::binary_search(sorted.begin(), sorted.end(), key);
}

// The old IE "\9" after a token ("#fff\9", "red\9", "10px\9").
bool endsWithIeSuffix(QStringView text)
{
    return text.size() >= 2 && text[text.size() - 2] == u'\\' && text[text.size() - 1] == u'9';
}

bool isHexColor(QStringView hash)
{
    // The text starts with "#", which is not counted: "#fff" has 3 digits, "#ffcc0080" has 8, and
    // "#12345" with 5 is refused.
    const qsizetype digits = hash.size() - 1;
    if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
        return false;
    for (qsizetype i = 1; i < hash.size(); ++i) {
        const char16_t c = hash[i].unicode();
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}


QStringView functionName(QStringView source, const Token& t)
{
    // A function token ends just after its "(", so one more character is dropped: "rgb(" gives
    // "rgb".
    return source.sliced(t.begin, t.end - 1 - t.begin);
}

// Makes one pass over a value and adds what it finds to the ValueScan, without clearing it first.
// The source and the tokenizer are set up on the same view, so token offsets can be used directly
// to slice the source.
class ValueReader {
public:
    ValueReader(QStringView value, bool keywordColors, ValueScan& out)
        : m_source(value), m_tokens(value), m_keywordColors(keywordColors), m_out(out)
    {
    }

    void read()
    {
        for (;;) {
            const Token t = m_tokens.next();
            if (t.type == TokenType::EndOfInput)
                return;
            if (t.type == TokenType::Whitespace)
                continue;
            // The flag is taken and reset before the token is handled, because function() may set
            // it anew. It thus holds for just one token after "var(", with whitespace skipped: in
            // "var( --gap, red)" it covers --gap, and red is read as an ordinary identifier.
            const bool readsVariable = m_afterVar;
            m_afterVar = false;
            if (!token(t, readsVariable))
                return;
        }
    }

private:
    QStringView text(const Token& t) const { return m_source.sliced(t.begin, t.end - t.begin); }

    // A token or the start of a function; false where the rest of the value is not CSS.
    bool token(const Token& t, bool readsVariable)
    {
        switch (t.type) {
        // The suffix is cut off before the digits are checked, so "#fff\9" gives the colour
        // "#fff". A hash that is not a hex colour adds no colour but does not end the reading.
        case TokenType::Hash: {
            QStringView hash = text(t);
            if (endsWithIeSuffix(hash)) {
                m_out.ieSuffix = true;
                hash.chop(2);
            }
            if (isHexColor(hash))
                m_out.colors.push_back(hash);
            return true;
        }
        case TokenType::Ident:
            return ident(t, readsVariable);
        case TokenType::Dimension: {
            // The unit includes the suffix, as in "px\9" from "10px\9". Where the unit was nothing
            // but the suffix, it is empty after the cut and is not counted.
            QStringView unit = m_source.sliced(t.unitBegin, t.end - t.unitBegin);
            if (endsWithIeSuffix(unit)) {
                m_out.ieSuffix = true;
                unit.chop(2);
            }
            if (!unit.isEmpty())
                m_out.units.push_back(unit);
            return true;
        }
        case TokenType::Function:
            function(t);
            return true;
        case TokenType::Delim:
            // Covers a backslash that comes as a token of its own. The bounds test is needed
            // because it may be the last character of the value.
            if (m_source[t.begin] == u'\\' && t.end < m_source.size() && m_source[t.end] == u'9')
                m_out.ieSuffix = true;
            return true;
        default:
            return true;
        }
    }

    bool ident(const Token& t, bool readsVariable)
    {
        QStringView name = text(t);
        // Tested first, so a variable name is taken as it stands. A "--" name elsewhere falls
        // through and is not recorded: it is neither a vendor prefix nor a colour keyword.
        if (readsVariable && name.startsWith(u"--")) {
            m_out.variables.push_back(name);
            return true;
        }
        // The colon must follow directly. Returning false makes read() stop, so the parts of the
        // filter are not counted as colours or units.
        if (t.end < m_source.size() && m_source[t.end] == u':' && nameEquals(m_source, t, QLatin1StringView("progid"))) {
            m_out.progid = true;  // an IE filter up to the end: not CSS
            return false;
        }
        if (endsWithIeSuffix(name)) {
            m_out.ieSuffix = true;
            name.chop(2);
        }
        // Prefixed identifiers are recorded even when keywordColors is false; that switch holds
        // back just the colour keywords, not hex colours or colour functions.
        if (hasVendorPrefix(name))
            m_out.prefixed.push_back(name);
        else if (m_keywordColors && isColorKeyword(name))
            m_out.colors.push_back(name);
        return true;
    }

    void function(const Token& t)
    {
        const QStringView name = functionName(m_source, t);
        if (containsLower(kColorFunctions, name)) {
            // Once the block is skipped, position() lies behind it, so the slice is the whole
            // call, such as "hsl(120deg 50% 50%)". Its inside is not read, so the "deg" is not
            // counted as a unit.
            m_tokens.skipBlock(t.type);
            m_out.colors.push_back(m_source.sliced(t.begin, m_tokens.position() - t.begin));
            return;
        }
        if (nameEquals(m_source, t, QLatin1StringView("url"))) {
            // The address is skipped unread, so nothing in it is taken for a colour or a unit.
            m_tokens.skipBlock(t.type);
            return;
        }
        if (nameEquals(m_source, t, QLatin1StringView("expression"))) {
            m_out.expression = true;
            // The inside is script, not CSS, but the value after the closing bracket is read on,
            // unlike after progid.
            m_tokens.skipBlock(t.type);
            return;
        }
        // Recorded, then read into as well: "-webkit-linear-gradient(red, blue)" gives one
        // prefixed name and, with keywordColors, two colours.
        if (hasVendorPrefix(name))
            m_out.prefixed.push_back(name);
        // Other functions are read into: their tokens follow, the ")" is passed over.
        m_afterVar = nameEquals(m_source, t, QLatin1StringView("var"));
    }

    QStringView m_source;
    Tokenizer m_tokens;
    bool m_keywordColors;
    ValueScan& m_out;
    bool m_afterVar = false;
};

bool isSizeKeyword(QStringView source, const Token& t)
{
    for (const char* k : {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large",
                          "larger", "smaller", "math"}) {
        if (nameEquals(source, t, QLatin1StringView(k)))
            return true;
    }
    return false;
}

// The functions whose result can be a font size. var() is left out because it may stand for
// something else; readFontShorthand takes it as the size just when a "/" follows.
bool isMathFunction(QStringView source, const Token& t)
{
    for (const char* k : {"calc", "clamp", "min", "max", "-webkit-calc", "-moz-calc"}) {
        if (nameEquals(source, t, QLatin1StringView(k)))
            return true;
    }
    return false;
}

}  // namespace

// Lets one ValueScan serve for value after value. A field added to the struct must be reset here
// too, or it would carry over into the next scan.
void ValueScan::clear()
{
    colors.clear();
    units.clear();
    prefixed.clear();
    variables.clear();
    progid = false;
    expression = false;
    ieSuffix = false;
}

// Whatever out held is lost; results do not add up over several calls.
void scanValue(QStringView value, bool keywordColors, ValueScan& out)
{
    out.clear();
    ValueReader reader(value, keywordColors, out);
    reader.read();
}

// In these properties a word such as "red" can be the name of an animation or an area. The table
// holds bare names, so "-webkit-animation" gives false.
bool keywordsAreNames(QStringView name)
{
    return containsLower(kNameProperties, name);
}

bool isColorKeyword(QStringView ident)
{
    return containsLower(kColorKeywords, ident);
}

// The result is trimmed whether or not a mark was found. Spaces around the "!" are allowed: "red !
// important" loses the word, then the space, then the "!", and gives "red". A bare "!important"
// gives an empty view.
QStringView withoutImportant(QStringView value)
{
    QStringView v = css::syntax::trimmedWhitespace(value);
    constexpr QLatin1StringView important("important");
    // One more character than the word is required, for the "!".
    if (v.size() < important.size() + 1 || !v.endsWith(important, Qt::CaseInsensitive))
        return v;
    QStringView rest = css::syntax::trimmedWhitespace(v.chopped(important.size()));
    // Without the "!" the word belongs to the value, so the trimmed value is returned whole.
    if (!rest.endsWith(u'!'))
        return v;
    return css::syntax::trimmedWhitespace(rest.chopped(1));
}

bool isImportant(QStringView value)
{
    // Both sides are trimmed, so their lengths differ just when a mark was removed, not because of
    // outer whitespace.
    return withoutImportant(value).size() != css::syntax::trimmedWhitespace(value).size();
}

bool hasVendorPrefix(QStringView name)
{
    // A second "-" at the start means a custom property such as "--main-color", which has no
    // vendor prefix.
    if (name.size() < 3 || name[0] != u'-' || name[1] == u'-')
        return false;
    const qsizetype dash = name.indexOf(u'-', 2);
    // Something must stand on both sides of the second dash. In "-webkit-box" it is at 7 and "box"
    // follows; "-webkit-" has nothing after it, and "-foo" has no second dash, so both give false.
    return dash > 1 && dash + 1 < name.size();
}

QStringView withoutVendorPrefix(QStringView name)
{
    // Meant for names that pass hasVendorPrefix: "-webkit-box" is cut after the dash at 7 and
    // gives "box". Other names are not checked for, and "font-size" would give "size".
    return name.sliced(name.indexOf(u'-', 1) + 1);
}

bool isPropertyHack(QStringView name)
{
    // Needed before name[0] is read.
    if (name.isEmpty())
        return false;
    // Looks at the first character alone, as in "*zoom" or "_height"; the rest of the name is not
    // checked.
    const char16_t c = name[0].unicode();
    return c == u'*' || c == u'_' || c == u'+' || c == u'#' || c == u'$' || c == u'!' || c == u'.' || c == u'/'
        || c == u'%' || c == u'&';
}

// Walks through the shorthand with a small state machine. In "italic 700 12px/1.5 Arial, serif"
// italic is passed over, 700 is remembered but dropped, 12px is the size, 1.5 the line height, and
// everything from Arial on the families. Parts that are not reached stay as FontShorthand
// initialises them.
FontShorthand readFontShorthand(QStringView value)
{
    FontShorthand font;
    Tokenizer tokens(value);
    enum class State { Size, Slash, LineHeight, Families } state = State::Size;
    QStringView numberLike;  // a number or var() that is the size when a "/" follows
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            break;
        if (t.type == TokenType::Whitespace)
            continue;
        QStringView whole = value.sliced(t.begin, t.end - t.begin);
        // Takes a function or bracket as one unit before the state is looked at, so a "/" inside
        // "calc(1em / 2)" is not taken for the one before the line height.
        if (t.opensBlock()) {
            tokens.skipBlock(t.type);
            whole = value.sliced(t.begin, tokens.position() - t.begin);
        }
        switch (state) {
        case State::Size:
            // The first token with a unit, a percentage, a size keyword or a math function is the
            // size. A plain number is not, since it may be a weight such as 700.
            if (t.type == TokenType::Dimension || t.type == TokenType::Percentage
                || (t.type == TokenType::Ident && isSizeKeyword(value, t))
                || (t.type == TokenType::Function && isMathFunction(value, t))) {
                font.size = whole;
                state = State::Slash;
            } else if (t.isDelim(value, u'/') && !numberLike.isEmpty()) {
                font.size = numberLike;
                state = State::LineHeight;
            } else if (t.type == TokenType::Number
                       || (t.type == TokenType::Function && nameEquals(value, t, QLatin1StringView("var")))) {
                numberLike = whole;
            } else {
                // Any other token separates the number from a later "/", so it must not be kept:
                // the candidate has to stand directly before the slash, apart from whitespace.
                numberLike = QStringView();
            }
            break;
        case State::Slash:
            if (t.isDelim(value, u'/')) {
                state = State::LineHeight;
                break;
            }
            // No "/" after the size means there is no line height, and this token already begins
            // the families. The slice runs to the end of the value, so commas and later names are
            // kept.
            font.families = css::syntax::trimmedWhitespace(value.sliced(t.begin));
            return font;
        case State::LineHeight:
            // Whatever follows the "/" is taken unchecked, be it a number, a length, a keyword or
            // a whole function.
            font.lineHeight = whole;
            state = State::Families;
            break;
        case State::Families:
            font.families = css::syntax::trimmedWhitespace(value.sliced(t.begin));
            return font;
        }
    }
    // Reached when the value ends before any family: "12px/1.5" has a size and a line height,
    // while "inherit" leaves all three parts unset.
    return font;
}

// Commas inside brackets or functions do not split: "a, rgb(1, 2, 3), b" gives three items. Items
// are trimmed, and empty ones are dropped, so "a,,b" gives two. The views point into list.
void splitTopLevelCommas(QStringView list, std::vector<QStringView>& out)
{
    out.clear();
    Tokenizer tokens(list);
    qsizetype itemBegin = 0;
    const auto finish = [&](qsizetype end) {
        const QStringView item = css::syntax::trimmedWhitespace(list.sliced(itemBegin, end - itemBegin));
        if (!item.isEmpty())
            out.push_back(item);
    };
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            break;
        if (t.opensBlock()) {
            // Jumps over the whole block, so its commas are never seen by the test below.
            tokens.skipBlock(t.type);
        } else if (t.type == TokenType::Comma) {
            finish(t.begin);
            itemBegin = t.end;
        }
    }
    // The last item has no comma after it, so it is closed here; for an empty list this adds
    // nothing.
    finish(list.size());
}

}  // namespace analysis

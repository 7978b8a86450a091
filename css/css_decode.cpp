/*
 * Turns the raw bytes of a stylesheet into text and reports the encoding used. decodeStyleSheet
 * works down a chain of hints, and the first one that yields a working decoder settles the result.
 * Labels from outside go through encodingForLabel, which maps them to names QStringDecoder knows,
 * and decodeWith then does the conversion. An empty encoding name stands for "no usable hint", so
 * an unknown label drops to the next step instead of being an error. When no hint works, the bytes
 * themselves decide, and the last fallback accepts any input. Nothing is kept between calls.
 */
#include "css/css_engine.h"

#include <QStringDecoder>

namespace css {

namespace {

struct LabelEntry {
    // Must be lower case without surrounding white space: encodingForLabel compares it byte for
    // byte with a trimmed, lower-cased key, so an entry with a capital letter would never match.
    const char* label;
    const char* encoding;  // a name QStringDecoder knows
};

// The labels in use on the web for the encodings a stylesheet may come in.
constexpr LabelEntry kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"}, {"unicode11utf8", "UTF-8"}, {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"}, {"utf8", "UTF-8"}, {"x-unicode20utf8", "UTF-8"},
    {"csunicode", "UTF-16LE"}, {"iso-10646-ucs-2", "UTF-16LE"}, {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"}, {"unicodefeff", "UTF-16LE"}, {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"}, {"unicodefffe", "UTF-16BE"}, {"utf-16be", "UTF-16BE"},
    // The GB family: GB18030 reads GB2312 and GBK text alike.
    {"chinese", "GB18030"}, {"csgb2312", "GB18030"}, {"csiso58gb231280", "GB18030"},
    {"gb2312", "GB18030"}, {"gb_2312", "GB18030"}, {"gb_2312-80", "GB18030"}, {"gbk", "GB18030"},
    {"iso-ir-58", "GB18030"}, {"x-gbk", "GB18030"}, {"gb18030", "GB18030"},
    {"big5", "Big5"}, {"big5-hkscs", "Big5"}, {"cn-big5", "Big5"}, {"csbig5", "Big5"}, {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"}, {"euc-jp", "EUC-JP"}, {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"}, {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"}, {"ms932", "Shift_JIS"}, {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"}, {"shift_jis", "Shift_JIS"}, {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"}, {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"}, {"csksc56011987", "EUC-KR"}, {"euc-kr", "EUC-KR"}, {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"}, {"ks_c_5601-1987", "EUC-KR"}, {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"}, {"ksc_5601", "EUC-KR"}, {"windows-949", "EUC-KR"},
    {"866", "IBM866"}, {"cp866", "IBM866"}, {"csibm866", "IBM866"}, {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"}, {"iso-8859-2", "ISO-8859-2"}, {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"}, {"iso88592", "ISO-8859-2"}, {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"}, {"l2", "ISO-8859-2"}, {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"}, {"iso-8859-3", "ISO-8859-3"}, {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"}, {"iso88593", "ISO-8859-3"}, {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"}, {"l3", "ISO-8859-3"}, {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"}, {"iso-8859-4", "ISO-8859-4"}, {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"}, {"iso88594", "ISO-8859-4"}, {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"}, {"l4", "ISO-8859-4"}, {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"}, {"cyrillic", "ISO-8859-5"}, {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"}, {"iso8859-5", "ISO-8859-5"}, {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"}, {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"}, {"iso-8859-6", "ISO-8859-6"}, {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"}, {"iso_8859-6", "ISO-8859-6"},
    {"greek", "ISO-8859-7"}, {"iso-8859-7", "ISO-8859-7"}, {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"}, {"iso_8859-7", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"}, {"iso-8859-8", "ISO-8859-8"}, {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"}, {"iso_8859-8", "ISO-8859-8"},
    {"iso-8859-10", "ISO-8859-10"}, {"latin6", "ISO-8859-10"}, {"l6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"}, {"iso-8859-14", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"}, {"iso8859-15", "ISO-8859-15"}, {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"}, {"latin9", "ISO-8859-15"}, {"iso-8859-16", "ISO-8859-16"},
    {"koi8-r", "KOI8-R"}, {"koi8", "KOI8-R"}, {"koi", "KOI8-R"}, {"cskoi8r", "KOI8-R"}, {"koi8_r", "KOI8-R"},
    {"koi8-u", "KOI8-U"}, {"koi8-ru", "KOI8-U"},
    {"csmacintosh", "macintosh"}, {"mac", "macintosh"}, {"macintosh", "macintosh"}, {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"}, {"iso-8859-11", "windows-874"}, {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"}, {"windows-1250", "windows-1250"}, {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"}, {"windows-1251", "windows-1251"}, {"x-cp1251", "windows-1251"},
    // Latin-1 labels mean windows-1252 on the web.
    {"ansi_x3.4-1968", "windows-1252"}, {"ascii", "windows-1252"}, {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"}, {"csisolatin1", "windows-1252"}, {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"}, {"iso-ir-100", "windows-1252"}, {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"}, {"iso_8859-1", "windows-1252"}, {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"}, {"latin1", "windows-1252"}, {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"}, {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"}, {"windows-1253", "windows-1253"},
    {"cp1254", "windows-1254"}, {"windows-1254", "windows-1254"}, {"latin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"}, {"l5", "windows-1254"},
    {"cp1255", "windows-1255"}, {"windows-1255", "windows-1255"},
    {"cp1256", "windows-1256"}, {"windows-1256", "windows-1256"},
    {"cp1257", "windows-1257"}, {"windows-1257", "windows-1257"},
    {"cp1258", "windows-1258"}, {"windows-1258", "windows-1258"},
};

// A decoder sizes its result for the worst case (as many characters as bytes); text of
// several bytes a character gives the rest back.
QString fitted(QString text)
{
    // Squeezing reallocates and copies, so it is done only when more than an eighth of the text
    // plus 1024 characters lie spare. 300000 bytes at two bytes a character give 150000 characters
    // and as many spare, over the bound of 19774, so they are squeezed; plain ASCII fills its
    // buffer and is left alone.
    if (text.capacity() - text.size() > text.size() / 8 + 1024)
        text.squeeze();
    return text;
}

// Takes form feed but not vertical tab, and unlike std::isspace does not depend on the locale.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The result means something only when ok is set; a failed decode leaves it empty.
struct Decoded {
    bool ok = false;
    DecodedText result;
};

// Decodes with the encoding for a label; fails for an unknown label or one this system
// cannot decode.
Decoded decodeWith(const QByteArray& encoding, QByteArrayView bytes)
{
    Decoded d;
    // encodingForLabel returns an empty name for an unknown label, so callers can pass its result
    // straight in and test ok alone.
    if (encoding.isEmpty())
        return d;
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    // A name from kLabels can still fail here, because which encodings exist beyond the Unicode
    // ones depends on how Qt was built and on the system.
    if (!decoder.isValid())
        return d;
    d.result.text = fitted(decoder.decode(bytes));
    // The name from the table is reported, not the label that was given: "latin1" comes back as
    // "windows-1252".
    d.result.encoding = encoding;
    // Says that a decoder was found, not that the bytes suited it. Malformed input still counts as
    // decoded, so a wrong but known label is not passed over for the next hint.
    d.ok = true;
    return d;
}

// The label of an "@charset "label";" that stands at the very start, exactly in this form.
QByteArray charsetLabel(const QByteArray& bytes)
{
    static constexpr char kPrefix[] = "@charset \"";
    // sizeof counts the closing NUL, hence the minus one; the prefix is 10 bytes long.
    constexpr qsizetype prefixLength = sizeof(kPrefix) - 1;
    if (!bytes.startsWith(kPrefix))
        return {};
    // The label ends at the first '"'; it must be followed by ';'. A label is short.
    const qsizetype limit = std::min<qsizetype>(bytes.size(), prefixLength + 1024);
    // For "@charset "gbk";" the closing quote is met at index 13, and the 3 bytes from index 10
    // are the label. The limit bounds the search when no quote follows, so a label has at most
    // 1023 bytes.
    for (qsizetype i = prefixLength; i < limit; ++i) {
        const char c = bytes[i];
        if (c == '"') {
            // The bounds test comes first because the quote may be the last byte of the input.
            if (i + 1 < bytes.size() && bytes[i + 1] == ';')
                return bytes.mid(prefixLength, i - prefixLength);
            return {};
        }
        // The cast is needed where char is signed: bytes above 0x7F would be negative there and
        // pass the test.
        if (uchar(c) > 0x7F)
            return {};
    }
    return {};
}

}  // namespace

// Trims and lower-cases the label, then searches the table from the top: " UTF8 " becomes "utf8"
// and gives "UTF-8". An empty or blank label matches no entry and gives an empty result.
QByteArray encodingForLabel(QByteArrayView label)
{
    qsizetype b = 0;
    qsizetype e = label.size();
    while (b < e && isAsciiSpace(label[b]))
        ++b;
    while (e > b && isAsciiSpace(label[e - 1]))
        --e;
    const QByteArray key = label.sliced(b, e - b).toByteArray().toLower();
    for (const LabelEntry& entry : kLabels) {
        if (key == entry.label)
            return QByteArray(entry.encoding);
    }
    return {};
}

// The order of the steps is the order of precedence: a byte-order mark beats the protocol's
// charset, which beats @charset, which beats the referring page. Moving a step changes how sheets
// with conflicting hints are read.
DecodedText decodeStyleSheet(const QByteArray& bytes, const QByteArray& protocolEncoding,
                             const QByteArray& environmentEncoding)
{
    // 1. A byte-order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith("UTF-8", QByteArrayView(bytes).sliced(3)).result;
    // The mark is sliced off before decoding, so the slice length must match the mark's size. The
    // ok flag is not consulted because Qt has the UTF-8 and UTF-16 decoders built in.
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith("UTF-16BE", QByteArrayView(bytes).sliced(2)).result;
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith("UTF-16LE", QByteArrayView(bytes).sliced(2)).result;
    // 2. The protocol's charset.
    if (!protocolEncoding.isEmpty()) {
        Decoded d = decodeWith(encodingForLabel(protocolEncoding), bytes);
        if (d.ok)
            return std::move(d.result);
    }
    // 3. @charset at the very start; UTF-16 labels there mean UTF-8 (the rule itself was
    //    readable as ASCII, so the file cannot be UTF-16).
    const QByteArray label = charsetLabel(bytes);
    if (!label.isEmpty()) {
        QByteArray encoding = encodingForLabel(label);
        // Comparing after the lookup catches every label of the UTF-16 family, such as "ucs-2" and
        // "unicode", not just those spelled "utf-16".
        if (encoding == "UTF-16LE" || encoding == "UTF-16BE")
            encoding = "UTF-8";
        Decoded d = decodeWith(encoding, bytes);
        if (d.ok)
            return std::move(d.result);
    }
    // 4. The referring page's encoding.
    if (!environmentEncoding.isEmpty()) {
        Decoded d = decodeWith(encodingForLabel(environmentEncoding), bytes);
        if (d.ok)
            return std::move(d.result);
    }
    // 5. UTF-8 when the bytes are valid UTF-8, else the Chinese code page.
    {
        // Stateless makes a sequence cut off at the end of the input an error; otherwise the
        // decoder would hold it back for a further call and the bytes would pass as valid.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        DecodedText text;
        // decode() returns a lazy object, and the conversion runs when it becomes the QString that
        // fitted takes. hasError() therefore has to be asked after this line.
        text.text = fitted(utf8.decode(bytes));
        if (!utf8.hasError()) {
            text.encoding = "UTF-8";
            return text;
        }
    }
    // Reached only when the bytes are not valid UTF-8. The bytes D6 D0, for example, fail above
    // because D0 cannot continue a sequence, and are read here as one Chinese character.
    Decoded gb = decodeWith("GB18030", bytes);
    if (gb.ok)
        return std::move(gb.result);
    // Without a GB18030 decoder: UTF-8 with replacement characters.
    DecodedText text;
    // Does not fail on bad bytes, so the caller gets a text in every case, reported as UTF-8
    // although the bytes were not valid UTF-8.
    text.text = QString::fromUtf8(bytes);
    text.encoding = "UTF-8";
    return text;
}

}  // namespace css

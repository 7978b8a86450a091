/*
 * Turns a finished Statistics into one JSON object, sent piece by piece to a text sink in the
 * order of the calls. A small writer keeps the JSON well formed: each key, value or opening
 * bracket first settles whether a comma is due, so the functions that walk the figures never deal
 * with punctuation. Those functions must close what they open and must follow a key with a value.
 * The helpers for at-rules, specificity and duplicates write a key with its object, so they need
 * the root object to be open. Lists keep the order they have in Statistics; nothing is sorted or
 * cut here.
 */
#include "analysis/statistics_json.h"

#include <vector>

namespace analysis {

namespace {

// Commas and nesting of a JSON text written straight to the sink.
class JsonWriter {
public:
    explicit JsonWriter(SinkWriter& out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The name goes out unescaped, so it must hold no quote, backslash or control character; the
    // callers pass plain literals.
    void key(const char* name)
    {
        separate();
        m_out.write('"');
        m_out.write(QByteArrayView(name));
        m_out.write("\":");
        // Set after separate() has dealt with the comma before the key, so that the next value,
        // object or array follows the colon directly.
        m_afterKey = true;
    }
    void value(qint64 n)
    {
        separate();
        m_out.writeNumber(n);
    }
    void value(double d)
    {
        separate();
        // Gives three decimals and a '.' whatever the locale, as JSON requires.
        QByteArray text = QByteArray::number(d, 'f', 3);
        // Because a decimal point is present, the loop can't eat zeros of the integer part:
        // "10.000" shrinks to "10." and then to "10", "2.500" to "2.5", and "0.000" to "0".
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
        m_out.write(text);
    }
    void value(QStringView text)
    {
        separate();
        string(text);
    }
    // The argument's type picks the value() overload. Callers cast integers to qint64 because
    // another integer type could match the qint64 and double overloads equally well and fail to
    // compile.
    template <typename... Fields>
    void field(const char* name, const Fields&... v)
    {
        key(name);
        (value(v), ...);
    }
    void specificity(const Specificity& s)
    {
        beginArray();
        value(qint64(s.a));
        value(qint64(s.b));
        value(qint64(s.c));
        endArray();
    }
    // A template because the rule numbers come both as QList and as std::vector.
    template <typename List>
    void numbers(const List& list)
    {
        beginArray();
        for (const auto n : list)
            value(qint64(n));
        endArray();
    }
    void strings(const QStringList& list)
    {
        beginArray();
        for (const QString& s : list)
            value(QStringView(s));
        endArray();
    }
    // [{"<textKey>": text, "count": n}, ...]
    void counts(const QList<Count>& list, const char* textKey)
    {
        // An empty list still gives "[]", so its key is present in the output with an array.
        beginArray();
        for (const Count& c : list) {
            beginObject();
            field(textKey, QStringView(c.text));
            field("count", qint64(c.count));
            endObject();
        }
        endArray();
    }

private:
    void open(char c)
    {
        // Must run before the push: the new container is itself an element of its parent, so the
        // comma and the parent's flag are settled first. The flag pushed next belongs to the
        // container's own contents.
        separate();
        m_out.write(c);
        m_first.push_back(true);
    }
    void close(char c)
    {
        // The parent's flag needs no change, since open() already marked the parent as having an
        // element. Each close must match an open, as popping an empty stack is undefined.
        m_first.pop_back();
        m_out.write(c);
    }
    void separate()
    {
        // A value right after its key takes no comma, and the flag holds for that one value only.
        // In {"a":1,"b":2} the comma is written by the key "b", not by the value 2.
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        // The stack is empty only outside the root, where there is nothing to separate.
        if (!m_first.empty()) {
            if (!m_first.back())
                m_out.write(',');
            m_first.back() = false;
        }
    }
    // Copies runs of plain characters in one piece and breaks them only at a quote, a backslash or
    // a control character. Surrogate pairs are never split, since the breaks fall only on ASCII
    // characters. A value such as \9 comes out as "\\9".
    void string(QStringView text)
    {
        m_out.write('"');
        qsizetype plainFrom = 0;
        const auto flushPlain = [&](qsizetype upTo) {
            if (upTo > plainFrom)
                m_out.writeText(text.sliced(plainFrom, upTo - plainFrom));
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x20 && c != u'"' && c != u'\\')
                continue;
            flushPlain(i);
            // The next run starts after the escaped character; if two such characters are
            // adjacent, the run between them is empty and flushPlain writes nothing.
            plainFrom = i + 1;
            switch (c) {
            case u'"': m_out.write("\\\""); break;
            case u'\\': m_out.write("\\\\"); break;
            case u'\n': m_out.write("\\n"); break;
            case u'\r': m_out.write("\\r"); break;
            case u'\t': m_out.write("\\t"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
                // The length is given because the array has no terminating zero.
                m_out.write(QByteArrayView(escape, 6));
            }
            }
        }
        // Writes the tail after the last escape, or the whole text if nothing needed escaping.
        flushPlain(text.size());
        m_out.write('"');
    }

    // Held by reference, so the SinkWriter must outlive this object.
    SinkWriter& m_out;
    // One flag for each open container, innermost last: true until its first element is written.
    std::vector<bool> m_first;
    bool m_afterKey = false;
};

void writeAtRules(JsonWriter& j, const AtRuleFigures& a)
{
    j.key("atrules");
    j.beginObject();
    j.field("total", qint64(a.total));
    j.field("media", qint64(a.media));
    j.field("supports", qint64(a.supports));
    j.field("fontFace", qint64(a.fontFace));
    j.field("keyframes", qint64(a.keyframes));
    j.field("prefixedKeyframes", qint64(a.prefixedKeyframes));
    j.field("import", qint64(a.import));
    j.field("layer", qint64(a.layer));
    j.field("container", qint64(a.container));
    j.field("page", qint64(a.page));
    j.field("property", qint64(a.property));
    j.field("counterStyle", qint64(a.counterStyle));
    j.field("charset", qint64(a.charset));
    // The field is spelled nameSpace because namespace is a C++ keyword; the JSON key has no such
    // limit.
    j.field("namespace", qint64(a.nameSpace));
    j.key("kinds");
    j.counts(a.kinds, "kind");
    j.key("mediaQueries");
    j.counts(a.mediaQueries, "query");
    j.key("supportsConditions");
    j.counts(a.supportsConditions, "condition");
    j.endObject();
}

void writeSpecificity(JsonWriter& j, const SpecificityFigures& s)
{
    j.key("specificity");
    j.beginObject();
    j.key("max");
    j.specificity(s.max);
    j.key("mean");
    // The same a, b, c order as a specificity, but with fractions, so the numbers go through the
    // double overload instead of specificity().
    j.beginArray();
    for (const double m : s.mean)
        j.value(m);
    j.endArray();
    j.key("mode");
    j.specificity(s.mode);
    j.key("top");
    j.beginArray();
    for (const RankedSelector& r : s.top) {
        j.beginObject();
        j.field("selector", QStringView(r.selector));
        j.key("specificity");
        j.specificity(r.specificity);
        j.field("rule", qint64(r.rule));
        j.endObject();
    }
    j.endArray();
    // This array and "sequenceRules" run in parallel: entry i of one belongs to entry i of the
    // other. If rule 1 is "a, b", both sequences start with two entries for it, and
    // "sequenceRules" starts 1, 1.
    j.key("sequence");
    j.beginArray();
    for (const Specificity& sp : s.sequence)
        j.specificity(sp);
    j.endArray();
    j.key("sequenceRules");
    j.numbers(s.sequenceRules);
    j.endObject();
}

void writeDuplicates(JsonWriter& j, const Statistics& s)
{
    j.key("duplicates");
    j.beginObject();
    j.key("selectors");
    j.beginArray();
    for (const DuplicateSelector& d : s.duplicateSelectors) {
        j.beginObject();
        j.field("selector", QStringView(d.selector));
        // Written at the top level too, as an empty string, so every entry has the same keys.
        j.field("context", QStringView(d.context));
        j.key("rules");
        j.numbers(d.rules);
        j.endObject();
    }
    j.endArray();
    j.key("blocks");
    j.beginArray();
    for (const DuplicateBlock& d : s.duplicateBlocks) {
        j.beginObject();
        j.field("context", QStringView(d.context));
        j.key("rules");
        j.numbers(d.rules);
        j.endObject();
    }
    j.endArray();
    j.key("overridden");
    j.beginArray();
    for (const OverriddenDeclaration& o : s.overridden) {
        j.beginObject();
        j.field("rule", qint64(o.rule));
        j.field("declaration", qint64(o.declaration));
        j.field("property", QStringView(o.property));
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

}  // namespace

void writeStatisticsJson(const Statistics& s, const TextSink& sink)
{
    SinkWriter out(sink);
    JsonWriter j(out);
    j.beginObject();
    j.field("sheets", qint64(s.sheets));
    j.field("ruleRows", qint64(s.ruleRows));
    j.field("rules", qint64(s.rules));
    j.field("atRuleBlocks", qint64(s.atRuleBlocks));
    j.field("keyframeFrames", qint64(s.keyframeFrames));
    j.field("selectors", qint64(s.selectors));
    j.field("uniqueSelectors", qint64(s.uniqueSelectors));
    j.field("declarations", qint64(s.declarations));
    j.field("uniqueDeclarations", qint64(s.uniqueDeclarations));
    j.field("importants", qint64(s.importants));

    j.key("properties");
    j.beginObject();
    // The number of distinct names is the length of the list, so "top" must hold every property
    // for this figure to be right.
    j.field("unique", qint64(s.properties.size()));
    j.key("top");
    j.counts(s.properties, "name");
    j.endObject();

    j.key("customProperties");
    j.beginObject();
    j.field("declared", qint64(s.customPropertiesDeclared.size()));
    j.field("used", qint64(s.customPropertiesUsed.size()));
    j.key("declaredNames");
    j.strings(s.customPropertiesDeclared);
    j.key("usedNames");
    j.strings(s.customPropertiesUsed);
    j.endObject();

    j.key("emptyRules");
    j.beginObject();
    j.field("count", qint64(s.emptyRules.size()));
    j.key("rules");
    j.numbers(s.emptyRules);
    j.endObject();

    writeAtRules(j, s.atRules);
    writeSpecificity(j, s.specificity);

    j.key("colors");
    j.beginArray();
    for (const ColorCount& c : s.colors) {
        j.beginObject();
        j.field("value", QStringView(c.value));
        j.field("count", qint64(c.count));
        j.key("properties");
        j.strings(c.properties);
        j.endObject();
    }
    j.endArray();
    j.key("fontFamilies");
    j.counts(s.fontFamilies, "value");
    j.key("fontSizes");
    j.counts(s.fontSizes, "value");
    j.key("lineHeights");
    j.counts(s.lineHeights, "value");
    j.key("zIndexes");
    j.counts(s.zIndexes, "value");
    j.key("units");
    j.counts(s.units, "unit");
    j.key("importantProperties");
    j.counts(s.importantProperties, "name");

    j.key("prefixes");
    j.beginObject();
    j.key("properties");
    j.counts(s.prefixedProperties, "name");
    j.key("values");
    j.counts(s.prefixedValues, "name");
    j.key("selectors");
    j.counts(s.prefixedSelectors, "name");
    // Here "atrules" is an array of prefixed names with counts; the key of the same name in the
    // root holds the object of at-rule figures.
    j.key("atrules");
    j.counts(s.prefixedAtRules, "name");
    j.endObject();

    j.key("hacks");
    j.beginArray();
    for (const RuleCount& h : s.hacks) {
        j.beginObject();
        j.field("hack", QStringView(h.text));
        j.field("count", qint64(h.count));
        j.key("rules");
        j.numbers(h.rules);
        j.endObject();
    }
    j.endArray();

    writeDuplicates(j, s);
    j.endObject();
    // Goes to the sink directly, past the JsonWriter, because the root object is already closed.
    out.write('\n');
}

}  // namespace analysis

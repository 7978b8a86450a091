/*
 * Writes the statistics as one JSON object, straight to the sink through a JsonWriter. Single
 * numbers come from the table of figures, picked out by the name of the object they belong in,
 * while lists and specificities are taken from the Statistics itself. Small helpers write the
 * shapes that recur, and each expects the caller to have written the key already, unless it writes
 * its own. The order of the calls is the order of the keys in the output.
 */
#include "analysis/statistics_json.h"

#include "analysis/statistics_figures.h"
#include "output/json_writer.h"

namespace analysis {

namespace {

using output::JsonWriter;

// The figures of the table that the object holds (object: empty for the top level).
void writeFigures(JsonWriter& j, const QList<Figure>& figures, std::string_view object)
{
    // The whole table is scanned on each call, so the fields keep the order of the table within
    // their object.
    for (const Figure& f : figures) {
        // The key test matters at the top level: figures such as the number of colours have both
        // object and key empty, and would otherwise be written as fields without a name.
        if (f.object == object && !f.key.empty())
            j.field(f.key, f.number);
    }
}

// Written as an array of three numbers, not as the "(1,0,1)" text of the report, so that a reader
// can compare the parts.
void specificity(JsonWriter& j, const Specificity& s)
{
    j.beginArray();
    j.value(s.a);
    j.value(s.b);
    j.value(s.c);
    j.endArray();
}

// [{"<textKey>": text, "count": n}, ...]
void counts(JsonWriter& j, const QList<Count>& list, std::string_view textKey)
{
    // An empty list still gives an array, so its key is present whatever the style sheets hold.
    j.beginArray();
    for (const Count& c : list) {
        j.beginObject();
        j.field(textKey, c.text);
        j.field("count", c.count);
        j.endObject();
    }
    j.endArray();
}

// The figures and the three lists share one object, so the figures go in after beginObject and
// before the first list key.
void writeAtRules(JsonWriter& j, const QList<Figure>& figures, const AtRuleFigures& a)
{
    j.key("atrules");
    j.beginObject();
    writeFigures(j, figures, "atrules");
    j.key("kinds");
    counts(j, a.kinds, "kind");
    j.key("mediaQueries");
    counts(j, a.mediaQueries, "query");
    j.key("supportsConditions");
    counts(j, a.supportsConditions, "condition");
    j.endObject();
}

// The greatest specificity is written from s.max here, because its entry in the table of figures
// has no key.
void writeSpecificity(JsonWriter& j, const SpecificityFigures& s)
{
    j.key("specificity");
    j.beginObject();
    j.key("max");
    specificity(j, s.max);
    j.key("mean");
    j.beginArray();
    // The means are written as doubles, unlike the other specificities, which is why they do not
    // go through specificity().
    for (const double m : s.mean)
        j.value(m);
    j.endArray();
    j.key("mode");
    specificity(j, s.mode);
    j.key("top");
    j.beginArray();
    for (const RankedSelector& r : s.top) {
        j.beginObject();
        j.field("selector", r.selector);
        j.key("specificity");
        specificity(j, r.specificity);
        j.field("rule", r.rule);
        j.endObject();
    }
    j.endArray();
    j.key("sequence");
    j.beginArray();
    for (const Specificity& sp : s.sequence)
        specificity(j, sp);
    j.endArray();
    j.key("sequenceRules");
    j.array(s.sequenceRules);
    j.endObject();
}

// An entry of "blocks" names just the context and the rules, not the declarations they share; a
// reader finds those through the rule numbers.
void writeDuplicates(JsonWriter& j, const Statistics& s)
{
    j.key("duplicates");
    j.beginObject();
    j.key("selectors");
    j.beginArray();
    for (const DuplicateSelector& d : s.duplicateSelectors) {
        j.beginObject();
        j.field("selector", d.selector);
        j.field("context", d.context);
        j.key("rules");
        j.array(d.rules);
        j.endObject();
    }
    j.endArray();
    j.key("blocks");
    j.beginArray();
    for (const DuplicateBlock& d : s.duplicateBlocks) {
        j.beginObject();
        j.field("context", d.context);
        j.key("rules");
        j.array(d.rules);
        j.endObject();
    }
    j.endArray();
    j.key("overridden");
    j.beginArray();
    for (const OverriddenDeclaration& o : s.overridden) {
        j.beginObject();
        j.field("rule", o.rule);
        j.field("declaration", o.declaration);
        j.field("property", o.property);
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

}  // namespace

void writeStatisticsJson(const Statistics& s, output::Utf8Sink& out)
{
    // The table is built once and scanned for each object that holds figures. A figure with a new
    // object name would appear nowhere until a writeFigures call with that name is added.
    const QList<Figure> figures = statisticsFigures(s);
    JsonWriter j(out);
    j.beginObject();
    writeFigures(j, figures, {});

    j.key("properties");
    j.beginObject();
    writeFigures(j, figures, "properties");
    j.key("top");
    // The list is written whole, although its key is "top". "unique" is the size of this same
    // list, so the two agree.
    counts(j, s.properties, "name");
    j.endObject();

    j.key("customProperties");
    j.beginObject();
    writeFigures(j, figures, "customProperties");
    j.key("declaredNames");
    j.array(s.customPropertiesDeclared);
    j.key("usedNames");
    j.array(s.customPropertiesUsed);
    j.endObject();

    j.key("emptyRules");
    j.beginObject();
    writeFigures(j, figures, "emptyRules");
    j.key("rules");
    j.array(s.emptyRules);
    j.endObject();

    writeAtRules(j, figures, s.atRules);
    writeSpecificity(j, s.specificity);

    j.key("colors");
    j.beginArray();
    // Colours also carry the properties they are used for, so counts() does not fit them; the
    // hacks, with their rules, are written out by hand for the same reason.
    for (const ColorCount& c : s.colors) {
        j.beginObject();
        j.field("value", c.value);
        j.field("count", c.count);
        j.key("properties");
        j.array(c.properties);
        j.endObject();
    }
    j.endArray();
    j.key("fontFamilies");
    counts(j, s.fontFamilies, "value");
    j.key("fontSizes");
    counts(j, s.fontSizes, "value");
    j.key("lineHeights");
    counts(j, s.lineHeights, "value");
    j.key("zIndexes");
    counts(j, s.zIndexes, "value");
    j.key("units");
    counts(j, s.units, "unit");
    j.key("importantProperties");
    counts(j, s.importantProperties, "name");

    j.key("prefixes");
    j.beginObject();
    j.key("properties");
    counts(j, s.prefixedProperties, "name");
    j.key("values");
    counts(j, s.prefixedValues, "name");
    j.key("selectors");
    counts(j, s.prefixedSelectors, "name");
    j.key("atrules");
    counts(j, s.prefixedAtRules, "name");
    j.endObject();

    j.key("hacks");
    j.beginArray();
    for (const RuleCount& h : s.hacks) {
        j.beginObject();
        j.field("hack", h.text);
        j.field("count", h.count);
        j.key("rules");
        j.array(h.rules);
        j.endObject();
    }
    j.endArray();

    writeDuplicates(j, s);
    j.endObject();
    // Ends the output with a line feed, once the object is closed.
    out.write('\n');
}

}  // namespace analysis

#pragma once
// JSON written straight to a UTF-8 sink as it goes, with its commas and nesting: what
// "qinghe-css decompose --json", "stats --json" and "store list" print. No white space between
// tokens.
//
// Strings: the quotation mark, the backslash and the control characters are escaped (\n, \r, \t,
// \b and \f by their short forms, the others as \u00XX), and so are U+2028 and U+2029, which
// end a line in JavaScript; everything else is written as it is, in UTF-8 (a lone surrogate
// becomes U+FFFD). Numbers: whole numbers as they are; other numbers with at most three
// decimals, without trailing zeros. true, false and null as JSON has them.
#include "output/utf8_sink.h"

#include <QStringList>

#include <concepts>
#include <string_view>
#include <vector>

namespace output {

// The JSON string literal for text, quotation marks included.
void writeJsonString(Utf8Sink& out, QStringView text);

class JsonWriter {
public:
    explicit JsonWriter(Utf8Sink& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The name of the next member of the object (ASCII).
    void key(std::string_view name);

    template <std::integral Number>
        requires(!std::same_as<Number, bool>)
    void value(Number n)
    {
        separate();
        out_.writeNumber(qint64(n));
    }
    void value(double d);
    void value(bool b);
    // A literal would otherwise be taken for a bool: strings are QString or QStringView.
    void value(const char*) = delete;
    void null();
    void value(QStringView text)
    {
        separate();
        writeJsonString(out_, text);
    }
    void value(const QString& text) { value(QStringView(text)); }

    // key(name) followed by value(v).
    template <typename Value>
    void field(std::string_view name, const Value& v)
    {
        key(name);
        value(v);
    }
    // An array of numbers or strings.
    template <typename List>
    void array(const List& list)
    {
        beginArray();
        for (const auto& v : list)
            value(v);
        endArray();
    }

private:
    void open(char c);
    void close(char c);
    void separate();

    Utf8Sink& out_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace output

/*
 * Streams JSON tokens into a Utf8Sink, holding only the nesting state in memory. Keys, values and
 * opening brackets first pass through separate(), which decides on a comma from afterKey_ and the
 * stack first_. Callers pair each open with its close and follow each key with one value.
 */
#include "output/json_writer.h"

namespace output {

void writeJsonString(Utf8Sink& out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.write('"');
    qsizetype run = 0;  // where the stretch that needs no escape began
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0x2028 && c != 0x2029)
            continue;
        // The plain stretch goes out in one piece, before the escape that ends it.
        if (i > run)
            out.write(text.sliced(run, i - run));
        run = i + 1;
        switch (c) {
        case u'"': out.write(QLatin1StringView("\\\"")); break;
        case u'\\': out.write(QLatin1StringView("\\\\")); break;
        case u'\n': out.write(QLatin1StringView("\\n")); break;
        case u'\r': out.write(QLatin1StringView("\\r")); break;
        case u'\t': out.write(QLatin1StringView("\\t")); break;
        case u'\b': out.write(QLatin1StringView("\\b")); break;
        case u'\f': out.write(QLatin1StringView("\\f")); break;
        default: {
            const char escape[] = {'\\', 'u', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF],
                                   kHex[c & 0xF]};
            out.write(QLatin1StringView(escape, 6));
        }
        }
    }
    if (text.size() > run)
        out.write(text.sliced(run));
    out.write('"');
}

void JsonWriter::key(std::string_view name)
{
    separate();
    out_.write('"');
    out_.write(QLatin1StringView(name.data(), qsizetype(name.size())));
    out_.write(QLatin1StringView("\":"));
    afterKey_ = true;
}

void JsonWriter::value(double d)
{
    separate();
    QByteArray text = QByteArray::number(d, 'f', 3);
    // 2.500 becomes 2.5; 10.000 stops at "10.", as the point shields the zero before it.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    out_.writeUtf8(text);
}

void JsonWriter::value(bool b)
{
    separate();
    out_.write(b ? QLatin1StringView("true") : QLatin1StringView("false"));
}

void JsonWriter::null()
{
    separate();
    out_.write(QLatin1StringView("null"));
}

void JsonWriter::open(char c)
{
    separate();
    out_.write(c);
    // Pushed after separate(), which must settle the comma in the enclosing container first.
    first_.push_back(true);
}

void JsonWriter::close(char c)
{
    first_.pop_back();
    out_.write(c);
}

void JsonWriter::separate()
{
    if (afterKey_) {
        // key() has already cleared the container's flag, so its value only uses up this one.
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back())
            out_.write(',');
        first_.back() = false;
    }
}

}  // namespace output

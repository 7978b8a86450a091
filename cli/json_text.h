#pragma once
// JSON string literals as the batch command writes them: quotes, backslash and the control
// characters escaped, U+2028 and U+2029 too (they end lines in JavaScript); everything else as
// it is.
#include <QStringView>

namespace cli {

// Calls out with the pieces of the literal for text, quotes included.
template <typename Out>
void 写JSON字符串(QStringView text, Out&& out)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out(QStringView(u"\""));
    qsizetype run = 0;  // where the stretch that needs no escape began
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QStringView escape;
        char16_t unicode[6] = {u'\\', u'u', u'0', u'0', u'0', u'0'};
        switch (c) {
        case '"': escape = u"\\\""; break;
        case '\\': escape = u"\\\\"; break;
        case '\n': escape = u"\\n"; break;
        case '\r': escape = u"\\r"; break;
        case '\t': escape = u"\\t"; break;
        case '\b': escape = u"\\b"; break;
        case '\f': escape = u"\\f"; break;
        default:
            if (c >= 0x20 && c != 0x2028 && c != 0x2029)
                continue;
            for (int k = 0; k < 4; ++k)
                unicode[2 + k] = kHex[(c >> (12 - 4 * k)) & 0xF];
            escape = QStringView(unicode, 6);
        }
        if (i > run)
            out(text.sliced(run, i - run));
        out(escape);
        run = i + 1;
    }
    if (text.size() > run)
        out(text.sliced(run));
    out(QStringView(u"\""));
}

}  // namespace cli

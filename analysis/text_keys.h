#pragma once
// The ASCII lower-casing that names compared without letter case go through, without a copy
// unless the name has a capital letter.
#include <QStringView>
#include <QVarLengthArray>

namespace analysis {

// A buffer for a lower-cased name; it lives on the stack unless the name is long.
using KeyBuffer = QVarLengthArray<QChar, 128>;

inline bool hasAsciiUpper(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            return true;
    }
    return false;
}

// The text with ASCII letters in lower case: the text itself when it has no capital letter,
// else its lower-cased copy in buffer (the view stays valid while the buffer does).
inline QStringView asciiLower(QStringView text, KeyBuffer& buffer)
{
    if (!hasAsciiUpper(text))
        return text;
    buffer.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        buffer[i] = QChar(c >= 'A' && c <= 'Z' ? char16_t(c | 0x20) : c);
    }
    return QStringView(buffer.constData(), buffer.size());
}

}  // namespace analysis

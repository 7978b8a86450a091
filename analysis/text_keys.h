#pragma once
// Hash maps keyed by text that are looked up with a view (no copy of the key unless it is new),
// and the ASCII lower-casing that keys compared without letter case go through.
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <unordered_map>

namespace analysis {

struct TextHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept { return qHash(text); }
};

struct TextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

template <typename T>
using TextMap = std::unordered_map<QString, T, TextHash, TextEqual>;

// A buffer for a key built from pieces; it lives on the stack unless the key is long.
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

inline void appendTo(KeyBuffer& buffer, QStringView text)
{
    buffer.append(text.data(), text.size());
}

inline QStringView viewOf(const KeyBuffer& buffer)
{
    return QStringView(buffer.constData(), buffer.size());
}

// Inserts key (copied only when it is new) and returns its entry.
template <typename T>
std::pair<T*, bool> findOrInsert(TextMap<T>& map, QStringView key)
{
    const auto it = map.find(key);
    if (it != map.end())
        return {&it->second, false};
    return {&map.emplace(key.toString(), T{}).first->second, true};
}

}  // namespace analysis

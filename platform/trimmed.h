#pragma once
// "Trimmed" throughout the program: leading and trailing space characters (U+0020) removed;
// tabs and line breaks stay.
#include <QString>
#include <QStringView>

namespace platform {

inline QStringView 去空格视图(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

inline QString 去空格(QStringView text)
{
    return 去空格视图(text).toString();
}

// A text with nothing to trim is returned shared, not copied.
inline QString 去空格(const QString& text)
{
    const QStringView trimmed = 去空格视图(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

}  // namespace platform

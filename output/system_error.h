#pragma once
// The texts of system errors inside the programs' Chinese messages ("写出结果失败：设备上没有空间"):
// in Chinese wherever the C library's Chinese translations (/usr/share/locale/zh_CN, Debian's
// libc-l10n) or Qt's (qtbase_zh_CN, once the program has loaded it) have the text, whatever
// the user's locale; else the English text as the system gives it.
#include <QString>

namespace output {

// The text of errno value errorNumber.
QString systemErrorText(int errorNumber);

// A system error text as Qt or the C library gave it (QFile::errorString(), strerror), in
// Chinese where a translation has it; else as it is.
QString chineseSystemError(const QString& text);

}  // namespace output

#pragma once
// Find in a text pane, and writing a pane's text to a file.
#include <QByteArray>
#include <QString>

// The index of the next occurrence of what in text, ignoring letter case, searching from
// selStart + what.size(); -1 when there is none or what is empty. The search never wraps.
qsizetype 查找下一处(const QString& text, const QString& what, qsizetype selStart);

// The message shown when the search text does not occur behind the start point.
QString 未找到提示(const QString& what);

// Writes text to path in encoding (a name as css::DecodedText gives it; empty = UTF-8). The
// text goes to a temporary file beside the target, which is then renamed into place, so a
// failed write never destroys the old file. On failure returns false and, when error is given,
// sets it to a message in Chinese.
bool 写入文本文件(const QString& path, const QString& text, const QByteArray& encoding,
                  QString* error);

// Turns the pane's line breaks ("\n", and "\r\n" should one be there) into lineBreak.
QString 换行转换(const QString& text, const QString& lineBreak);

// The line-break convention of a file's first line break: "\r\n", "\n" or "\r"; "\r\n" when
// the file has none.
QString 探测换行(const QByteArray& bytes);

// The path "另存为" writes to: a file name typed without an extension receives ".CSS".
QString 另存为路径(const QString& chosen);

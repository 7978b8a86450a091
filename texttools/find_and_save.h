#pragma once
// Find in a text, and writing a pane's text to a file.
#include <QByteArray>
#include <QString>
#include <optional>

// The index of the next occurrence of what in text, ignoring letter case, searching from
// selStart + what.size(); -1 when there is none or what is empty. The search never wraps.
qsizetype 查找下一处(const QString& text, const QString& what, qsizetype selStart);

// The message shown when the search text does not occur behind the start point.
QString 未找到提示(const QString& what);

// Writes text to path in encoding (a name as css::DecodedText gives it; empty = UTF-8; UTF-16
// and UTF-32 with their byte-order mark). The text goes to a temporary file beside the target,
// which is then renamed into place, so a failed write never destroys the old file. On failure
// returns false and, when error is given, sets it to a message in Chinese.
bool 写入文本文件(const QString& path, const QString& text, const QByteArray& encoding,
                  QString* error);

// Writes bytes to path the same way. A file that is there keeps its permissions and, as far as
// the system lets the program, its owner and group (the new file takes the old one's place).
// A file without write permission is never replaced (for root neither: a file that nobody may
// write is one its owner made read-only on purpose), nor, unless 可改变所有者, one whose owner
// the program could not keep.
bool 写入字节文件(const QString& path, const QByteArray& bytes, QString* error, bool 可改变所有者 = false);

// What writing path would replace.
struct 替换目标 {
    bool 存在 = false;          // a file is there (a symbolic link counts as its target)
    bool 只读 = false;          // without write permission for this program
    bool 能保持所有者 = true;   // the new file can be given the old one's owner and group
    QString 所有者;             // the old file's owner (user:group), for messages
    QString 本程序用户;         // the user:group a new file would get instead
};
替换目标 查看替换目标(const QString& path);
// The message for a file that 写入字节文件 will not replace because it is read-only.
QString 只读说明(const QString& path);

// How a source file was written: its encoding (empty = UTF-8), whether it began with a
// byte-order mark, and its line-break convention (its first line break; CR LF when none).
struct 源格式 {
    QByteArray 编码;
    bool 有BOM = false;
    QString 换行 = QStringLiteral("\r\n");
};
// The format of a file's bytes that were decoded as encoding.
源格式 识别源格式(const QByteArray& bytes, const QByteArray& encoding);
// The format of the file at path, read in encoding, from its first bytes (CR LF and no
// byte-order mark when they cannot be read).
源格式 读取源格式(const QString& path, const QByteArray& encoding);

// text in encoding (empty = UTF-8), with the byte-order mark when bom; nothing when the encoding
// is unknown or cannot hold every character of the text (it would turn into "?").
std::optional<QByteArray> 编码文本(const QString& text, const QByteArray& encoding, bool bom);

// The name of an encoding for messages ("UTF-8" for empty).
QString 编码名称(const QByteArray& encoding);

// The text for writing as UTF-8: an "@charset" at its very start that names another encoding
// would make the file read back in that encoding, so it names UTF-8 instead. changed tells
// whether it did.
QString 声明为UTF8(const QString& text, bool* changed = nullptr);

// Turns the pane's line breaks ("\n", and "\r\n" should one be there) into lineBreak.
QString 换行转换(const QString& text, const QString& lineBreak);

// The line-break convention of a file's first line break: "\r\n", "\n" or "\r"; "\r\n" when
// the file has none.
QString 探测换行(const QByteArray& bytes);

// The path "另存为" writes to: a file name typed without an extension receives ".CSS".
QString 另存为路径(const QString& chosen);

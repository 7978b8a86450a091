/*
 * Finds text in a pane's string, turns strings into encoded bytes, and replaces files through a
 * temporary file and a rename. A text save runs through 写入文本文件, which has 编码文本 prove that the
 * encoding holds the text before 写入字节文件 opens anything. That function copies owner and permissions
 * to the new file before the rename, so a failure on the way leaves the old file in place. Reading
 * goes the other way: 识别源格式 and 探测换行 take byte-order mark and line break from the raw bytes, and
 * 换行转换 can apply such a break to a text.
 */
#include "texttools/find_and_save.h"

#include "output/system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

qsizetype 查找下一处(const QString& text, const QString& what, qsizetype selStart)
{
    // An empty search text would match at every position.
    if (what.isEmpty())
        return -1;
    // The search begins behind the previous match: at the selection start plus the length of
    // the search text, so an occurrence at the caret itself is not found again.
    const qsizetype from = selStart + what.size();
    // indexOf counts a negative start from the end of the text, so it must not get one. A selStart
    // of minus the search length gives 0 and searches from the very beginning.
    if (from < 0 || from > text.size())
        return -1;
    return text.indexOf(what, from, Qt::CaseInsensitive);
}

QString 未找到提示(const QString& what)
{
    return QStringLiteral("不存在：") + what + QStringLiteral("\r\n或者已经到了文本尾部。");
}

namespace {

bool isWideUnicode(const QByteArray& encoding)
{
    // Prefixes are compared, so names that carry a byte order, such as UTF-16LE, count as well.
    return encoding.startsWith("UTF-16") || encoding.startsWith("UTF-32") ||
           encoding.startsWith("utf-16") || encoding.startsWith("utf-32");
}

// Works out a reason from the file system after the open has failed. The specific cases come
// first; the last text covers whatever they do not explain.
QString openFailureReason(const QString& path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("目标是一个文件夹。");
    if (!target.absoluteDir().exists())
        return QStringLiteral("所在的文件夹不存在。");
    return QStringLiteral("无法在所在的文件夹中创建临时文件（没有写入权限、文件名过长或磁盘已满）。");
}

}  // namespace

namespace {

QString 失败说明(const QString& path, const QString& reason, const QString& detail = {})
{
    QString message = QStringLiteral("保存失败：") + path + QStringLiteral("\r\n") + reason;
    // "Unknown error" is Qt's text for a device that has no error set, so it would tell the user
    // nothing.
    if (!detail.isEmpty() && detail != QLatin1StringView("Unknown error"))
        message += QStringLiteral("（") + detail + QStringLiteral("）");
    // Callers build the message while the target is still untouched, so a file found here is the
    // old one.
    if (QFileInfo::exists(path))
        message += QStringLiteral("\r\n原文件没有改动。");
    return message;
}

}  // namespace

std::optional<QByteArray> 编码文本(const QString& text, const QByteArray& encoding, bool bom)
{
    const QByteArray name = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
    QStringEncoder encoder(name.constData(),
                           bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // Characters the encoding cannot hold would silently turn into "?": read the bytes back.
    QStringDecoder decoder(name.constData(), bom ? QStringConverter::Flag::Default
                                                 : QStringConverter::Flag::ConvertInitialBom);
    // With a mark requested, the decoder drops the one the encoder added. Without it, an initial
    // U+FEFF belongs to the text and is kept, or the comparison would fail for a text that starts
    // with it.
    const QString readBack = decoder.decode(bytes);
    if (decoder.hasError() || readBack != text)
        return std::nullopt;
    return bytes;
}

QString 编码名称(const QByteArray& encoding)
{
    return encoding.isEmpty() ? QStringLiteral("UTF-8") : QString::fromLatin1(encoding);
}

bool 写入文本文件(const QString& path, const QString& text, const QByteArray& encoding,
                  QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = 失败说明(path, QStringLiteral("没有指定要保存的文件。"));
        return false;
    }
    const QByteArray name = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
    // Tested apart from the encoding step, because 编码文本 returns nullopt both for an unknown
    // encoding and for characters it cannot hold, and the user gets a different message for each.
    if (!QStringEncoder(name.constData()).isValid()) {
        if (error)
            *error = 失败说明(path, QStringLiteral("不支持的文字编码 ") + 编码名称(name) + QStringLiteral("。"));
        return false;
    }
    // UTF-16 and UTF-32 are recognised again on reading only by their byte-order mark.
    const std::optional<QByteArray> bytes = 编码文本(text, name, isWideUnicode(name));
    if (!bytes) {
        if (error)
            *error = 失败说明(path, QStringLiteral("文本中有 ") + 编码名称(name)
                                        + QStringLiteral(" 编码无法表示的字符，请另存为 UTF-8 编码的文件。"));
        return false;
    }
    return 写入字节文件(path, *bytes, error);
}

namespace {

QString 用户名(uid_t uid)
{
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    // An id without an account entry is shown as its number.
    return QString::number(uid);
}

QString 组名(gid_t gid)
{
    if (const group* entry = ::getgrgid(gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

bool 是本程序的组(gid_t gid)
{
    // Whether getgroups lists the effective group is left to the system, so it is compared
    // separately.
    if (gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // A failed second call returns -1; raised to 0, it leaves an empty range and the group counts
    // as not found.
    const int got = std::max(::getgroups(count, groups.data()), 0);
    return std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The file a write to path replaces: stat follows a symbolic link, as the save does.
bool 现有文件(const QString& path, struct stat* st)
{
    // Folders and devices do not count as a file to replace.
    return ::stat(QFile::encodeName(path).constData(), st) == 0 && S_ISREG(st->st_mode);
}

bool 不可写(const QString& path, const struct stat& st)
{
    // For root, access grants writing even to a 0444 file, so the mode bits are tested first.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
           || ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

}  // namespace

替换目标 查看替换目标(const QString& path)
{
    替换目标 target;
    struct stat st {};
    // With no regular file at path, the target goes back with its default values.
    if (path.isEmpty() || !现有文件(path, &st))
        return target;
    target.存在 = true;
    target.只读 = 不可写(path, st);
    // Root may give a file to anyone; others only to themselves and to a group they are in.
    target.能保持所有者 = ::geteuid() == 0 || (st.st_uid == ::geteuid() && 是本程序的组(st.st_gid));
    target.所有者 = 用户名(st.st_uid) + u':' + 组名(st.st_gid);
    target.本程序用户 = 用户名(::geteuid()) + u':' + 组名(::getegid());
    return target;
}

QString 只读说明(const QString& path)
{
    return QStringLiteral("文件“%1”是只读的（没有写入权限），不能覆盖它。\r\n"
                          "请用“另存为”保存到其他文件，或先去掉这个文件的只读属性。")
        .arg(QDir::toNativeSeparators(path));
}

bool 写入字节文件(const QString& path, const QByteArray& bytes, QString* error, bool 可改变所有者)
{
    const auto fail = [&](const QString& reason, const QString& detail = {}) {
        if (error)
            *error = 失败说明(path, reason, detail);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("没有指定要保存的文件。"));
    struct stat old {};
    const bool replaces = 现有文件(path, &old);
    // A rename needs write access to the folder, not to the file, so the file's own protection is
    // checked here.
    if (replaces && 不可写(path, old)) {
        if (error)
            *error = 只读说明(path);
        return false;
    }
    QSaveFile file(path);
    // Writing directly into the target would destroy the old content before the new is complete.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(openFailureReason(path), output::chineseSystemError(file.errorString()));
    if (replaces) {
        // The new file takes the old one's owner first (a change of owner clears the set-id
        // bits), then its permissions.
        const int fd = file.handle();
        // fchown is tried whenever user or group differ, even if 可改变所有者 is set; the flag just lets
        // its failure pass.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0
            && !可改变所有者) {
            file.cancelWriting();
            return fail(QStringLiteral("无法让新文件保持原来的所有者 %1。").arg(用户名(old.st_uid) + u':' + 组名(old.st_gid)));
        }
        // The mask drops the file type and keeps the set-id and sticky bits: 0100644 becomes 0644.
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            // The error text is taken before cancelWriting, whose own system calls could change
            // errno.
            const QString detail = output::chineseSystemError(QString::fromLocal8Bit(std::strerror(errno)));
            file.cancelWriting();
            return fail(QStringLiteral("无法让新文件保持原来的权限。"), detail);
        }
    }
    if (file.write(bytes) != bytes.size()) {
        const QString detail = output::chineseSystemError(file.errorString());
        file.cancelWriting();
        return fail(QStringLiteral("写入失败（磁盘已满或设备出错）。"), detail);
    }
    // commit flushes buffered data before renaming, so a full disk may show up here rather than in
    // write.
    if (!file.commit())
        return fail(QStringLiteral("无法用新内容替换原文件。"), output::chineseSystemError(file.errorString()));
    return true;
}

源格式 识别源格式(const QByteArray& bytes, const QByteArray& encoding)
{
    源格式 format;
    // The encoding is taken over as given; the bytes decide just the mark and the line break.
    format.编码 = encoding;
    format.有BOM = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
                  || bytes.startsWith("\xFE\xFF");
    format.换行 = 探测换行(bytes);
    return format;
}

源格式 读取源格式(const QString& path, const QByteArray& encoding)
{
    // A byte-order mark is at the very start, and a first line break is rarely further away.
    QFile file(path);
    // A file that cannot be opened gives empty bytes, hence no mark and CR LF.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
    return 识别源格式(head, encoding);
}

QString 声明为UTF8(const QString& text, bool* changed)
{
    // Cleared first, so that each early return reports no change.
    if (changed)
        *changed = false;
    static const QString prefix = QStringLiteral("@charset \"");
    if (!text.startsWith(prefix))
        return text;
    const qsizetype close = text.indexOf(u'"', prefix.size());
    // The label must close within 1024 characters and be followed directly by a semicolon;
    // otherwise the text stays as it is.
    if (close < 0 || close > prefix.size() + 1024 || close + 1 >= text.size() || text.at(close + 1) != u';')
        return text;
    const QString label = text.mid(prefix.size(), close - prefix.size()).trimmed().toLower();
    if (label == QLatin1String("utf-8") || label == QLatin1String("utf8"))
        return text;
    if (changed)
        *changed = true;
    // The tail starts at the closing quote: for @charset "gbk";a{} close is 13, and the result is
    // @charset "UTF-8";a{}.
    return prefix + QStringLiteral("UTF-8") + text.mid(close);
}

// Replaces CR LF and single LF; a CR on its own stays. With LF as lineBreak, a CR LF b CR c
// becomes a LF b CR c.
QString 换行转换(const QString& text, const QString& lineBreak)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            out.append(lineBreak);
            // Skips the LF of the pair, which would otherwise give a second break.
            ++i;
        } else if (c == u'\n') {
            out.append(lineBreak);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString 探测换行(const QByteArray& bytes)
{
    // In UTF-16 every character takes two bytes; the byte-order mark says which holds the
    // character code. Every other encoding read here keeps CR and LF as single bytes.
    qsizetype step = 1;
    qsizetype offset = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        step = 2;
        offset = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        step = 2;
        // Big-endian units hold the low byte second: unit 0 has it at byte 3 and its high byte at
        // 2. In little-endian they are at 2 and 3.
        offset = 3;
    }
    const auto at = [&](qsizetype unit) -> char {
        const qsizetype byte = offset + unit * step;
        if (byte >= bytes.size())
            return 0;
        if (step == 2) {
            const qsizetype other = byte + (offset == 2 ? 1 : -1);
            // The high byte must be zero, or U+010A, whose low byte is 0A, would pass for a line
            // feed.
            if (other >= bytes.size() || bytes.at(other) != 0)
                return 0;
        }
        return bytes.at(byte);
    };
    // The two bytes of the UTF-16 mark are not units, and an odd last byte is dropped by the
    // division.
    const qsizetype units = (bytes.size() - (step == 2 ? 2 : 0)) / step;
    for (qsizetype i = 0; i < units; ++i) {
        const char c = at(i);
        if (c == '\n')
            return QStringLiteral("\n");
        // The first break decides for the whole file. Past the end, at gives 0, so a CR as the
        // last unit counts as a single CR.
        if (c == '\r')
            return at(i + 1) == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    // Bytes without a break, empty ones included, get CR LF.
    return QStringLiteral("\r\n");
}

QString 另存为路径(const QString& chosen)
{
    const QString fileName = chosen.mid(chosen.lastIndexOf(u'/') + 1);
    // Just the part behind the last slash is looked at: /a.b/site becomes /a.b/site.CSS, while
    // site.txt and a path ending in a slash stay unchanged.
    if (fileName.isEmpty() || fileName.contains(u'.'))
        return chosen;
    // The dialog's default extension is "CSS组"; only its first three characters are appended.
    return chosen + QStringLiteral(".CSS");
}

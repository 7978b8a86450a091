#include "texttools/find_and_save.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

qsizetype 查找下一处(const QString& text, const QString& what, qsizetype selStart)
{
    if (what.isEmpty())
        return -1;
    // The search begins behind the previous match: at the selection start plus the length of
    // the search text, so an occurrence at the caret itself is not found again.
    const qsizetype from = selStart + what.size();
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
    return encoding.startsWith("UTF-16") || encoding.startsWith("UTF-32") ||
           encoding.startsWith("utf-16") || encoding.startsWith("utf-32");
}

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

bool 写入文本文件(const QString& path, const QString& text, const QByteArray& encoding,
                  QString* error)
{
    const auto fail = [&](const QString& reason, const QString& detail = {}) {
        if (error) {
            QString message = QStringLiteral("保存失败：") + path + QStringLiteral("\r\n") + reason;
            if (!detail.isEmpty() && detail != QLatin1StringView("Unknown error"))
                message += QStringLiteral("（") + detail + QStringLiteral("）");
            if (QFileInfo::exists(path))
                message += QStringLiteral("\r\n原文件没有改动。");
            *error = message;
        }
        return false;
    };

    if (path.isEmpty())
        return fail(QStringLiteral("没有指定要保存的文件。"));

    const QByteArray name = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
    // UTF-16 and UTF-32 are recognised again on reading only by their byte-order mark.
    const QStringConverter::Flags flags =
        isWideUnicode(name) ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default;
    QStringEncoder encoder(name.constData(), flags);
    if (!encoder.isValid())
        return fail(QStringLiteral("不支持的文字编码 ") + QString::fromLatin1(name) +
                    QStringLiteral("。"));
    const QByteArray bytes = encoder.encode(text);

    // Characters the encoding cannot hold would silently turn into "?": refuse instead.
    QStringDecoder decoder(name.constData());
    const QString readBack = decoder.decode(bytes);
    if (encoder.hasError() || decoder.hasError() || readBack != text)
        return fail(QStringLiteral("文本中有 ") + QString::fromLatin1(name) +
                    QStringLiteral(" 编码无法表示的字符，请另存为 UTF-8 编码的文件。"));

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(openFailureReason(path), file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString detail = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("写入失败（磁盘已满或设备出错）。"), detail);
    }
    if (!file.commit())
        return fail(QStringLiteral("无法用新内容替换原文件。"), file.errorString());
    return true;
}

QString 换行转换(const QString& text, const QString& lineBreak)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            out.append(lineBreak);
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
        offset = 3;
    }
    const auto at = [&](qsizetype unit) -> char {
        const qsizetype byte = offset + unit * step;
        if (byte >= bytes.size())
            return 0;
        if (step == 2) {
            const qsizetype other = byte + (offset == 2 ? 1 : -1);
            if (other >= bytes.size() || bytes.at(other) != 0)
                return 0;
        }
        return bytes.at(byte);
    };
    const qsizetype units = (bytes.size() - (step == 2 ? 2 : 0)) / step;
    for (qsizetype i = 0; i < units; ++i) {
        const char c = at(i);
        if (c == '\n')
            return QStringLiteral("\n");
        if (c == '\r')
            return at(i + 1) == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\r\n");
}

QString 另存为路径(const QString& chosen)
{
    const QString fileName = chosen.mid(chosen.lastIndexOf(u'/') + 1);
    if (fileName.isEmpty() || fileName.contains(u'.'))
        return chosen;
    // The dialog's default extension is "CSS组"; only its first three characters are appended.
    return chosen + QStringLiteral(".CSS");
}

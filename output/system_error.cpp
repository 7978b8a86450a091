#include "output/system_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <clocale>
#include <cstring>
#include <locale.h>

namespace output {

namespace {

// A message catalogue in the GNU .mo format, read whole: a table of original strings sorted by
// their bytes, and beside it the table of their translations.
class MessageCatalogue {
public:
    explicit MessageCatalogue(const QString& path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxBytes)
            data_ = file.readAll();
        if (!readHeader())
            data_.clear();
    }

    // The translation of text, or a null string.
    QString translate(const QByteArray& text) const
    {
        quint32 low = 0;
        quint32 high = count_;
        while (low < high) {
            const quint32 middle = low + (high - low) / 2;
            const QByteArray original = entry(originals_, middle);
            const int order = std::strcmp(original.constData(), text.constData());
            if (order == 0) {
                const QByteArray translation = entry(translations_, middle);
                if (translation.isEmpty())
                    return {};
                QStringDecoder decoder(charset_.isEmpty() ? "UTF-8" : charset_.constData());
                if (!decoder.isValid())
                    return {};
                return decoder.decode(translation);
            }
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return {};
    }

private:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    bool readHeader()
    {
        if (data_.size() < 28)
            return false;
        const quint32 magic = word(0);
        if (magic == 0xde120495)
            swapped_ = true;
        else if (magic != 0x950412de)
            return false;
        count_ = word(8);
        originals_ = word(12);
        translations_ = word(16);
        if (!tableFits(originals_) || !tableFits(translations_)) {
            count_ = 0;
            return false;
        }
        // The header (the translation of "") names the encoding of the translations.
        const QByteArray header = count_ > 0 && entry(originals_, 0).isEmpty() ? entry(translations_, 0) : QByteArray();
        const qsizetype at = header.indexOf("charset=");
        if (at >= 0) {
            const qsizetype end = header.indexOf('\n', at);
            charset_ = header.mid(at + 8, end < 0 ? -1 : end - at - 8).trimmed();
        }
        return true;
    }
    quint32 word(qsizetype at) const
    {
        quint32 w = 0;
        std::memcpy(&w, data_.constData() + at, 4);
        return swapped_ ? qbswap(w) : w;
    }
    bool tableFits(quint32 table) const
    {
        return quint64(table) + quint64(count_) * 8 <= quint64(data_.size());
    }
    // String i of a table, without its ending NUL; empty when it does not lie inside the file.
    QByteArray entry(quint32 table, quint32 i) const
    {
        const quint32 length = word(qsizetype(table) + qsizetype(i) * 8);
        const quint32 offset = word(qsizetype(table) + qsizetype(i) * 8 + 4);
        if (quint64(offset) + length + 1 > quint64(data_.size()))
            return {};
        return QByteArray(data_.constData() + offset, qsizetype(length));
    }

    QByteArray data_;
    QByteArray charset_;
    bool swapped_ = false;
    quint32 count_ = 0;
    quint32 originals_ = 0;
    quint32 translations_ = 0;
};

const MessageCatalogue& cLibraryCatalogue()
{
    static const MessageCatalogue catalogue(QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo"));
    return catalogue;
}

// strerror in the C locale: the text the translations are keyed by.
QString englishText(int errorNumber)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const char* text = c != locale_t(nullptr) ? strerror_l(errorNumber, c) : std::strerror(errorNumber);
    return QString::fromLocal8Bit(text);
}

}  // namespace

QString chineseSystemError(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    const QString c = cLibraryCatalogue().translate(trimmed.toUtf8());
    if (!c.isEmpty())
        return c;
    // Qt's own texts for the commonest errors (QIODevice) come with its translations.
    for (const QChar c : trimmed) {
        if (c.unicode() >= 0x80)
            return text;  // not an English text
    }
    const QByteArray ascii = trimmed.toLatin1();
    const QString qt = QCoreApplication::translate("QIODevice", ascii.constData());
    return qt != trimmed ? qt : text;
}

QString systemErrorText(int errorNumber)
{
    return chineseSystemError(englishText(errorNumber));
}

}  // namespace output

#include "platform/whole_file.h"

#include <QFile>
#include <limits>

namespace platform {

QByteArray readWholeFile(QFile& file, qint64 limit)
{
    const qint64 most = limit < 0 ? std::numeric_limits<qint64>::max() : limit;
    QByteArray bytes;
    const qint64 size = file.size() - file.pos();
    if (size > 0 && size <= most) {
        bytes = QByteArray(size, Qt::Uninitialized);
        const qint64 got = file.read(bytes.data(), size);
        if (got < 0)
            return {};
        if (got < size)
            bytes.truncate(got);
    }
    // What comes beyond the size it had (a file that grows, or one without a size).
    constexpr qint64 kPiece = 1 << 20;
    while (bytes.size() < most) {
        const QByteArray piece = file.read(std::min(kPiece, most - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}

}  // namespace platform

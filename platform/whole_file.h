#pragma once
// Reading a whole file into memory in a buffer of its size: a read that does not know the size
// grows its buffer to the next power of two, which for a 64 MB file holds 128 MB for as long as
// the bytes are kept.
#include <QByteArray>

class QFile;

namespace platform {

// The bytes of file (open for reading) from where it stands to its end, but never more than
// limit (files that report no size, such as devices and /proc entries, are read in pieces).
// file.error() tells whether the read failed.
QByteArray readWholeFile(QFile& file, qint64 limit = -1);

}  // namespace platform

#pragma once
// What identifies a declaration in the template table ignoring letter case: the digest of its
// key (the cleaned texts joined by "|") with every character case-folded. Two keys get the same
// digest exactly when QString::compare(Qt::CaseInsensitive) calls them equal (simple Unicode case
// folding, character by character); the digest is the first 16 bytes of the SHA-256 of the folded
// key's UTF-8, so that the table's key is short, compared byte by byte, and needs no collation of
// the program's own to be read.
#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>

namespace db {

inline constexpr int kDigestBytes = 16;
using KeyDigest = std::array<unsigned char, kDigestBytes>;

// Appends utf8 with every character simply case-folded (ASCII letters lowered, the rest through
// QChar::toCaseFolded) to out.
void appendCaseFolded(QByteArrayView utf8, QByteArray& out);

// The digest of a key given as UTF-8. scratch is a buffer the caller keeps between calls (the
// folded text of a key that has capitals or other scripts is built there).
KeyDigest keyDigest(QByteArrayView key, QByteArray& scratch);
// The digest of a key that is case-folded already.
KeyDigest digestOfFolded(QByteArrayView folded);
inline KeyDigest keyDigest(QByteArrayView key)
{
    QByteArray scratch;
    return keyDigest(key, scratch);
}

// The order of digests as the table's key sorts them (bytes compared as unsigned).
inline bool digestLess(const KeyDigest& a, const KeyDigest& b)
{
    // Two big-endian halves compare as the bytes do.
    for (int half = 0; half < kDigestBytes; half += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + half, 8);
        std::memcpy(&y, b.data() + half, 8);
        x = qFromBigEndian(x);
        y = qFromBigEndian(y);
        if (x != y)
            return x < y;
    }
    return false;
}

inline QByteArrayView digestBytes(const KeyDigest& digest)
{
    return QByteArrayView(reinterpret_cast<const char*>(digest.data()), kDigestBytes);
}

}  // namespace db

// The case-folded digest of a template key.
#include "store/template_key.h"

#include <QChar>
#include <QString>

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace db {
namespace {

bool isFolded(QByteArrayView utf8)
{
    return std::none_of(utf8.begin(), utf8.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (static_cast<unsigned char>(c) & 0x80) != 0;
    });
}

}  // namespace

void appendCaseFolded(QByteArrayView utf8, QByteArray& out)
{
    qsizetype i = 0;
    while (i < utf8.size()) {
        const qsizetype start = i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0x80) == 0)
            ++i;
        for (qsizetype k = start; k < i; ++k) {
            const char c = utf8[k];
            out.append(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
        }
        if (i == utf8.size())
            break;
        // A run of other characters: decoded, folded one code point at a time (simple folding,
        // as the case-insensitive comparison does it), encoded again.
        const qsizetype runStart = i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0x80) != 0)
            ++i;
        const QString run = QString::fromUtf8(utf8.sliced(runStart, i - runStart));
        QString folded;
        folded.reserve(run.size());
        for (qsizetype k = 0; k < run.size(); ++k) {
            char32_t c = run.at(k).unicode();
            if (QChar::isHighSurrogate(c) && k + 1 < run.size() && run.at(k + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), run.at(k + 1).unicode());
                ++k;
            }
            const char32_t f = QChar::toCaseFolded(c);
            if (QChar::requiresSurrogates(f)) {
                folded.append(QChar(QChar::highSurrogate(f)));
                folded.append(QChar(QChar::lowSurrogate(f)));
            } else {
                folded.append(QChar(char16_t(f)));
            }
        }
        out.append(folded.toUtf8());
    }
}

KeyDigest keyDigest(QByteArrayView key, QByteArray& scratch)
{
    QByteArrayView folded = key;
    if (!isFolded(key)) {
        scratch.clear();
        appendCaseFolded(key, scratch);
        folded = scratch;
    }
    unsigned char full[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(folded.data()), size_t(folded.size()), full);
    KeyDigest digest;
    std::memcpy(digest.data(), full, kDigestBytes);
    return digest;
}

}  // namespace db

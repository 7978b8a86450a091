// The case-folded digest of a template key.
#include "store/template_key.h"

#include <QChar>
#include <QString>

// The plain SHA-256 functions are deprecated in OpenSSL 3 in favour of EVP, which looks the
// algorithm up (under a lock) at every call: for millions of short keys on several threads that
// costs more than the hashing itself.
#define OPENSSL_SUPPRESS_DEPRECATED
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
    if (isFolded(key))
        return digestOfFolded(key);
    scratch.clear();
    appendCaseFolded(key, scratch);
    return digestOfFolded(scratch);
}

KeyDigest digestOfFolded(QByteArrayView folded)
{
    unsigned char full[SHA256_DIGEST_LENGTH];
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, folded.data(), size_t(folded.size()));
    SHA256_Final(full, &ctx);
    KeyDigest digest;
    std::memcpy(digest.data(), full, kDigestBytes);
    return digest;
}

}  // namespace db

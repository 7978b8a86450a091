// The page key: PBKDF2-HMAC-SHA1 with the hash state kept between rounds, and the keys of this
// run kept by salt and password digest.
#include "store/page_key.h"

#include "store/store_format.h"

#include <QCryptographicHash>
#include <QList>

// The plain SHA-1 functions are deprecated in OpenSSL 3 in favour of EVP, whose per-call set-up
// is what makes its PBKDF2 slow; the derivation below needs the hash state itself.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace db {

namespace {

// SQLCipher 3 makes the key of a store's pages from the password with PBKDF2-HMAC-SHA1, 64 000
// rounds, over the 16 bytes at the start of the file (its salt): some 90 ms with OpenSSL 3's own
// PBKDF2 each time a store is opened (pbkdf2HmacSha1 takes a fraction of that). This program does the same derivation once per store and password and hands SQLCipher
// the key itself ("x'<key><salt>'"), so that every later connection of the run, and the
// compaction's copy, opens at once. The file and the password are the same either way; a key
// that does not fit is never kept, and the password itself is tried instead.
struct KnownKey {
    QByteArray salt;
    QByteArray passwordDigest;
    QByteArray keyText;
};

// The keys of this run, and the salt kept for the next new store; connections are opened on
// several threads (the batch command's recording, the window's background compaction).
std::mutex& keysLock()
{
    static std::mutex lock;
    return lock;
}

QList<KnownKey>& knownKeys()
{
    static QList<KnownKey> keys;
    return keys;
}

struct ReservedSalt {
    QByteArray salt;
    QByteArray passwordDigest;
};

ReservedSalt& reservedSalt()
{
    static ReservedSalt reserved;
    return reserved;
}

QByteArray passwordDigest(const QByteArray& passphrase)
{
    return QCryptographicHash::hash(passphrase, QCryptographicHash::Sha256);
}

// The key kept for this salt and password (digest: passwordDigest of it); null when there is none.
const KnownKey* knownKey(const QByteArray& salt, const QByteArray& digest)
{
    for (const KnownKey& known : std::as_const(knownKeys()))
        if (known.salt == salt && known.passwordDigest == digest)
            return &known;
    return nullptr;
}

QByteArray rawKeyText(const QByteArray& key, const QByteArray& salt)
{
    return QByteArrayLiteral("x'") + key.toHex() + salt.toHex() + QByteArrayLiteral("'");
}

}  // namespace

QByteArray pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int rounds, int bytes)
{
    // HMAC-SHA1 with the key's inner and outer pads absorbed once: every round then costs two
    // compressions of one block each.
    unsigned char key[SHA_CBLOCK] = {};
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()), key);
    else
        std::memcpy(key, password.constData(), size_t(password.size()));
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner;
    SHA_CTX outer;
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, SHA_CBLOCK);
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, SHA_CBLOCK);
    const auto hmac = [&](const unsigned char* data, size_t size, unsigned char* out) {
        SHA_CTX ctx = inner;
        SHA1_Update(&ctx, data, size);
        SHA1_Final(out, &ctx);
        ctx = outer;
        SHA1_Update(&ctx, out, SHA_DIGEST_LENGTH);
        SHA1_Final(out, &ctx);
    };

    // Each block of the key is a chain of its own: the blocks are worked out side by side, the
    // first on this thread (a store's key has two).
    const int blocks = (bytes + SHA_DIGEST_LENGTH - 1) / SHA_DIGEST_LENGTH;
    std::vector<std::array<unsigned char, SHA_DIGEST_LENGTH>> results(std::size_t(std::max(blocks, 0)));
    const auto chain = [&](int block) {
        QByteArray first = salt;
        const quint32 n = quint32(block + 1);
        const char index[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        first.append(index, 4);
        unsigned char u[SHA_DIGEST_LENGTH];
        unsigned char* t = results[std::size_t(block)].data();
        hmac(reinterpret_cast<const unsigned char*>(first.constData()), size_t(first.size()), u);
        std::memcpy(t, u, SHA_DIGEST_LENGTH);
        for (int round = 1; round < rounds; ++round) {
            hmac(u, sizeof u, u);
            for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
                t[i] ^= u[i];
        }
        OPENSSL_cleanse(u, sizeof u);
    };
    {
        std::vector<std::jthread> others;
        for (int block = 1; block < blocks; ++block)
            others.emplace_back(chain, block);
        if (blocks > 0)
            chain(0);
    }
    QByteArray derived;
    derived.reserve(bytes);
    for (auto& t : results) {
        derived.append(reinterpret_cast<const char*>(t.data()), int(std::min<qsizetype>(SHA_DIGEST_LENGTH, bytes - derived.size())));
        OPENSSL_cleanse(t.data(), t.size());
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    return derived;
}

QByteArray derivedKeyText(const QByteArray& passphrase, const QByteArray& salt)
{
    {
        const std::lock_guard held(keysLock());
        if (const KnownKey* known = knownKey(salt, passwordDigest(passphrase)))
            return known->keyText;
    }
    QByteArray key = pbkdf2HmacSha1(passphrase, salt, kKdfRounds, kKeyBytes);
    const QByteArray keyText = rawKeyText(key, salt);
    key.fill('\0');
    return keyText;
}

void reserveNewStoreKey(const QByteArray& passphrase)
{
    const QByteArray salt = newSalt();
    if (salt.isEmpty())
        return;
    const QByteArray keyText = derivedKeyText(passphrase, salt);
    rememberKeyText(passphrase, salt, keyText);
    const std::lock_guard held(keysLock());
    reservedSalt() = {salt, passwordDigest(passphrase)};
}

QByteArray saltForNewStore(const QByteArray& passphrase)
{
    {
        const std::lock_guard held(keysLock());
        ReservedSalt& reserved = reservedSalt();
        if (!reserved.salt.isEmpty() && reserved.passwordDigest == passwordDigest(passphrase)) {
            const QByteArray salt = reserved.salt;
            reserved = {};
            return salt;
        }
    }
    return newSalt();
}

QByteArray newSalt()
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        return {};
    return salt;
}

void rememberKeyText(const QByteArray& passphrase, const QByteArray& salt, const QByteArray& keyText)
{
    const QByteArray digest = passwordDigest(passphrase);
    const std::lock_guard held(keysLock());
    if (!knownKey(salt, digest))
        knownKeys().append({salt, digest, keyText});
}

}  // namespace db

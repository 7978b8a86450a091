#pragma once
// The page key of a store: PBKDF2 of the password over the file's salt, as SQLCipher 3 derives it,
// done once per store and password in a run and handed to SQLCipher as a raw key, so that every
// later connection (and the compaction copy) opens at once.
#include <QByteArray>

namespace db {

// PBKDF2-HMAC-SHA1 (RFC 8018) of password and salt: a key of the given number of bytes. It makes
// the page key of a store, as SQLCipher 3 makes it from the password.
QByteArray pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int rounds, int bytes);

// The raw key text ("x'<key><salt>'") for this password and salt: the one kept for them in this
// run, else derived now (it is kept once a connection has opened with it: rememberKeyText).
QByteArray derivedKeyText(const QByteArray& passphrase, const QByteArray& salt);
// Keeps a key text that opened a store, for later connections of the run.
void rememberKeyText(const QByteArray& passphrase, const QByteArray& salt, const QByteArray& keyText);
// The salt of a new store, from the system's secure source as SQLCipher takes its own; empty
// when there is none (the store is then made by SQLCipher from the password).
QByteArray newSalt();
// Chooses the salt of the next new store and derives its key now (for a run that may make the
// first store, while it reads its sources), so that making the store later costs no derivation.
void reserveNewStoreKey(const QByteArray& passphrase);
// The salt for a new store: the one reserved for this password, once, else a new one.
QByteArray saltForNewStore(const QByteArray& passphrase);

}  // namespace db

#include "store/database_engine.h"

#include "output/system_error.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <QCryptographicHash>

// The plain SHA-1 functions are deprecated in OpenSSL 3 in favour of EVP, whose per-call set-up
// is what makes its PBKDF2 slow; the derivation below needs the hash state itself.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace db {
namespace {

// The collation of the key column: letter case ignored. Equal bytes are skipped, differing ASCII
// letters are compared folded; from the first differing non-ASCII character on, the rest of
// both texts is compared with Unicode (simple) case folding. Lengths are explicit, so texts
// that differ only after a NUL character differ.
const char kCollation[] = "QHNOCASE";

int asciiLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

int foldedCompare(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    int i = 0;
    while (i < n) {
        // Keys often share long prefixes (one selector, many properties): skip equal bytes fast.
        while (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0)
            i += 8;
        while (i < n && a[i] == b[i])
            ++i;
        if (i == n)
            break;
        const int ca = a[i];
        const int cb = b[i];
        if (((ca | cb) & 0x80) == 0) {
            const int la = asciiLower(ca);
            const int lb = asciiLower(cb);
            if (la != lb)
                return la < lb ? -1 : 1;
            ++i;
            continue;
        }
        // A difference inside or at a non-ASCII character: back to its first byte (the bytes
        // before i are equal, so both texts are at the same character boundary), then compare
        // the rest with Unicode case folding.
        int start = i;
        while (start > 0 && (a[start] & 0xC0) == 0x80)
            --start;
        const QString restA = QString::fromUtf8(reinterpret_cast<const char*>(a + start), n1 - start);
        const QString restB = QString::fromUtf8(reinterpret_cast<const char*>(b + start), n2 - start);
        const int r = restA.compare(restB, Qt::CaseInsensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// The engine's own description, after a short Chinese explanation for the failures a user
// meets: "磁盘已满（database or disk is full）".
QString explained(int rc, QString text)
{
    if (text.isEmpty() || text == QLatin1String("not an error"))
        text = QString::fromUtf8(sqlite3_errstr(rc));
    const char* explanation = nullptr;
    switch (rc & 0xff) {
    case SQLITE_NOTADB: explanation = "数据库文件已损坏，或者不是用这个密码加密的"; break;
    case SQLITE_CORRUPT: explanation = "数据库文件已损坏"; break;
    case SQLITE_FULL: explanation = "磁盘已满"; break;
    case SQLITE_READONLY: explanation = "数据库文件不能写入"; break;
    case SQLITE_CANTOPEN: explanation = "无法打开数据库文件或者它的日志文件"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: explanation = "数据库正被其他连接使用"; break;
    case SQLITE_IOERR: explanation = "读写数据库文件出错"; break;
    case SQLITE_PERM: explanation = "没有访问数据库文件的权限"; break;
    default: break;
    }
    if (!explanation)
        return text;
    return QString::fromUtf8(explanation) + QStringLiteral("（") + text + QStringLiteral("）");
}

// A write that failed because the disk (or the user's quota, or the file size limit) is full
// is an I/O error to the engine; the user is told what it is.
int withCause(sqlite3* db, int rc)
{
    if (db && (rc & 0xff) == SQLITE_IOERR) {
        const int cause = sqlite3_system_errno(db);
        if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG)
            return SQLITE_FULL;
    }
    return rc;
}

QString engineMessage(sqlite3* db, int rc)
{
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return explained(withCause(db, rc), message ? QString::fromUtf8(message) : QString());
}

// Open connections of this program, by canonical file path.
QHash<QString, int>& openRegistry()
{
    static QHash<QString, int> registry;
    return registry;
}

QString canonicalKey(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const QString& filePath)
{
    syncFile(QFileInfo(filePath).absolutePath());
}

enum CacheSlot { kLookupSlot = 0, kInsertSlot = 1, kRecordSlot = 2 };

// Every store file is written in pages of 8 KiB (each page is encrypted and authenticated on
// its own; larger pages mean fewer of them). Every connection, and the compaction copy, must
// use the same size to read the file.
const char kPageSizePragma[] = "PRAGMA cipher_page_size = 8192";
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kKdfRounds = 64000;
const char kCopyPageSizePragma[] = "PRAGMA qhcopy.cipher_page_size = 8192";

}  // namespace

// ---------------------------------------------------------------- StoreLock

// One lock of this program on one file: the descriptor that holds the flock, closed (and the
// lock with it) when the last holder lets go.
struct LockEntry {
    int fd = -1;
    StoreLock::Mode mode = StoreLock::Mode::Shared;
    pid_t owner = ::getpid();  // a process forked from this one takes locks of its own
    ~LockEntry()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

using FileId = std::pair<dev_t, ino_t>;

std::map<FileId, std::weak_ptr<LockEntry>>& lockRegistry()
{
    static std::map<FileId, std::weak_ptr<LockEntry>> registry;
    return registry;
}

bool fileIdOf(const QByteArray& path, FileId* id)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    *id = {st.st_dev, st.st_ino};
    return true;
}

std::shared_ptr<LockEntry> liveEntry(const FileId& id)
{
    auto& registry = lockRegistry();
    const auto it = registry.find(id);
    if (it == registry.end())
        return nullptr;
    std::shared_ptr<LockEntry> entry = it->second.lock();
    if (!entry || entry->owner != ::getpid()) {
        registry.erase(it);
        return nullptr;
    }
    return entry;
}

const char kInUseExclusive[] = "数据库正被其他程序压缩或清空，请稍后再试。";
const char kInUseShared[] = "数据库正被其他程序使用。";

}  // namespace

StoreLock::StoreLock() = default;

StoreLock::~StoreLock()
{
    release();
}

void StoreLock::release()
{
    entry_.reset();
}

QByteArray StoreLock::header(int bytes) const
{
    if (!entry_ || bytes <= 0)
        return {};
    QByteArray head(bytes, Qt::Uninitialized);
    const ssize_t got = ::pread(entry_->fd, head.data(), size_t(bytes), 0);
    head.resize(got > 0 ? qsizetype(got) : 0);
    return head;
}

StoreLock::Result StoreLock::acquire(const QString& path, Mode mode, int waitMs, bool create,
                                     QString* error)
{
    release();
    auto fail = [error](Result result, const QString& text) {
        if (error)
            *error = text;
        return result;
    };
    const QByteArray file = QFile::encodeName(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    // A file replaced while we waited for it (a compaction that finished) is let go and the
    // new one is locked instead; a few rounds are plenty.
    for (int round = 0; round < 20; ++round) {
        FileId id;
        if (fileIdOf(file, &id)) {
            // This program holds the file already: share its lock. Nothing is opened, so no
            // descriptor of the file is ever closed under a connection of this program.
            if (std::shared_ptr<LockEntry> entry = liveEntry(id)) {
                if (mode == Mode::Exclusive && entry->mode != Mode::Exclusive)
                    return fail(Result::InUse, QString::fromUtf8(kInUseShared));
                entry_ = std::move(entry);
                return Result::Held;
            }
        }
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
        if (fd < 0)
            return fail(Result::Failed, explained(SQLITE_CANTOPEN, output::systemErrorText(errno)));
        auto entry = std::make_shared<LockEntry>();
        entry->fd = fd;
        entry->mode = mode;
        const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
        while (::flock(fd, operation) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return fail(Result::Failed, explained(SQLITE_IOERR, output::systemErrorText(errno)));
            if (std::chrono::steady_clock::now() >= deadline)
                return fail(Result::InUse, QString::fromUtf8(mode == Mode::Shared ? kInUseExclusive : kInUseShared));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        struct stat held {};
        FileId now;
        if (::fstat(fd, &held) == 0 && fileIdOf(file, &now) && now == FileId{held.st_dev, held.st_ino}) {
            lockRegistry()[now] = entry;
            entry_ = std::move(entry);
            return Result::Held;
        }
    }
    return fail(Result::Failed, QStringLiteral("数据库文件一再被替换，无法锁定。"));
}

// ---------------------------------------------------------------- KeySet

qsizetype KeySet::find(QByteArrayView key, size_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.offset < 0)
            return qsizetype(i);
        if (slot.hash == hash && slot.size == key.size()
            && std::memcmp(bytes_.data() + slot.offset, key.data(), size_t(key.size())) == 0)
            return qsizetype(i);
    }
}

bool KeySet::contains(QByteArrayView key) const
{
    if (count_ == 0)
        return false;
    return slots_[size_t(find(key, qHash(key)))].offset >= 0;
}

void KeySet::grow()
{
    std::vector<Slot> old(std::max<size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.offset < 0)
            continue;
        size_t i = slot.hash & mask;
        while (slots_[i].offset >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void KeySet::insert(QByteArrayView key)
{
    if (size_t(count_ + 1) * 2 > slots_.size())
        grow();
    const size_t hash = qHash(key);
    Slot& slot = slots_[size_t(find(key, hash))];
    if (slot.offset >= 0)
        return;
    slot = {hash, qsizetype(bytes_.size()), key.size()};
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    ++count_;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& cnn, const QString& sql) : db_(cnn.db_)
{
    if (!db_) {
        error_ = QStringLiteral("数据库连接没有打开。");
        return;
    }
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    } else if (!stmt_) {
        error_ = QStringLiteral("空语句。");
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::fail(int rc)
{
    error_ = engineMessage(db_, rc);
}

bool Statement::bindText(int index, const QString& value)
{
    if (!stmt_)
        return false;
    // The text is converted once and bound without a further copy; the bytes stay alive in
    // bound_ until the statement is reset. An explicit length keeps NUL characters, and a
    // null QString is bound as empty text, not as SQL NULL.
    if (index < 1 || index > 32) {
        fail(SQLITE_RANGE);
        return false;
    }
    if (bound_.size() < qsizetype(index))
        bound_.resize(index);
    QByteArray& bytes = bound_[index - 1];
    bytes = value.toUtf8();
    return bindUtf8(index, bytes);
}

bool Statement::bindUtf8(int index, QByteArrayView bytes)
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_bind_text(stmt_, index, bytes.isNull() ? "" : bytes.data(), int(bytes.size()),
                                     SQLITE_STATIC);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    return true;
}

bool Statement::bindInt64(int index, qint64 value)
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    return true;
}

Statement::Step Statement::step()
{
    if (!stmt_)
        return Step::Error;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::Done;
    fail(rc);
    return Step::Error;
}

QByteArrayView Statement::columnUtf8(int column) const
{
    if (!stmt_)
        return {};
    const unsigned char* data = sqlite3_column_text(stmt_, column);
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return data ? QByteArrayView(reinterpret_cast<const char*>(data), bytes) : QByteArrayView();
}

QString Statement::columnText(int column) const
{
    if (!stmt_)
        return {};
    const void* data = sqlite3_column_text16(stmt_, column);
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    if (!data)
        return {};
    return QString(reinterpret_cast<const QChar*>(data), bytes / int(sizeof(char16_t)));
}

qint64 Statement::columnInt64(int column) const
{
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

void Statement::reset()
{
    if (!stmt_)
        return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (QByteArray& bytes : bound_)
        bytes.clear();
}

// ---------------------------------------------------------------- The page key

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

QList<KnownKey>& knownKeys()
{
    static QList<KnownKey> keys;
    return keys;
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

    QByteArray derived;
    derived.reserve(bytes);
    for (quint32 block = 1; derived.size() < bytes; ++block) {
        QByteArray first = salt;
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        first.append(index, 4);
        unsigned char u[SHA_DIGEST_LENGTH];
        unsigned char t[SHA_DIGEST_LENGTH];
        hmac(reinterpret_cast<const unsigned char*>(first.constData()), size_t(first.size()), u);
        std::memcpy(t, u, sizeof t);
        for (int round = 1; round < rounds; ++round) {
            hmac(u, sizeof u, u);
            for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
                t[i] ^= u[i];
        }
        derived.append(reinterpret_cast<const char*>(t), int(std::min<qsizetype>(sizeof t, bytes - derived.size())));
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    return derived;
}

namespace {

QByteArray derivedKeyText(const QByteArray& passphrase, const QByteArray& salt)
{
    if (const KnownKey* known = knownKey(salt, passwordDigest(passphrase)))
        return known->keyText;
    QByteArray key = pbkdf2HmacSha1(passphrase, salt, kKdfRounds, kKeyBytes);
    const QByteArray keyText = rawKeyText(key, salt);
    key.fill('\0');
    return keyText;
}

// The salt of a new store, from the system's secure source as SQLCipher takes its own; empty
// when there is none (the store is then made by SQLCipher from the password).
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
    if (!knownKey(salt, digest))
        knownKeys().append({salt, digest, keyText});
}

// Opens the file, keys it, sets the page size and the collation, and reads the schema once:
// SQLCipher checks the key only when it first reads a page, so a key that does not fit (a wrong
// password) or a damaged file is found here.
int openHandle(const QByteArray& file, int flags, const QByteArray& key, int busyTimeoutMs,
               sqlite3** out, QString* error)
{
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &handle, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(handle, 0);
        rc = sqlite3_key(handle, key.constData(), int(key.size()));
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, kPageSizePragma, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, foldedCompare, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, busyTimeoutMs);
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(handle, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(probe);
            if (rc == SQLITE_ROW)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            *error = engineMessage(handle, rc);
        sqlite3_finalize(probe);
    } else {
        *error = engineMessage(handle, rc);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return rc;
    }
    *out = handle;
    return SQLITE_OK;
}

}  // namespace

// ---------------------------------------------------------------- Connection

Connection::Connection() = default;

Connection::~Connection()
{
    Close();
}

bool Connection::Open(const QString& path, const QString& password, OpenMode mode, int busyTimeoutMs,
                      int lockWaitMs)
{
    Close();
    error_.clear();
    failure_.clear();
    failed_ = false;
    if (password.isEmpty()) {
        error_ = QStringLiteral("没有数据库密码。");
        return false;
    }
    if (mode == OpenMode::ExistingFile && !QFileInfo(path).isFile()) {
        error_ = explained(SQLITE_CANTOPEN, QString());
        return false;
    }
    // The shared lock comes first and is let go last: while it is held, no compaction
    // replaces the file under this connection.
    if (lock_.acquire(path, StoreLock::Mode::Shared, lockWaitMs, mode == OpenMode::CreateIfMissing, &error_)
        != StoreLock::Result::Held)
        return false;
    if (!QFileInfo(path).isFile()) {
        lock_.release();
        error_ = explained(SQLITE_CANTOPEN, QString());
        return false;
    }

    int flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray passphrase = password.toUtf8();
    // A store that is there is opened with its page key, derived once per run, and so is a new
    // one, with a salt chosen here; one the key does not fit with the password itself.
    const QByteArray salt = lock_.header(kSaltBytes);
    sqlite3* handle = nullptr;
    int rc = SQLITE_NOTADB;
    QByteArray keySpec;
    QByteArray keySalt = salt;
    if (salt.size() != kSaltBytes && mode == OpenMode::CreateIfMissing && QFileInfo(path).size() == 0)
        keySalt = newSalt();  // a new store: SQLCipher takes the salt of a raw key for a new file
    if (keySalt.size() == kSaltBytes) {
        keySpec = derivedKeyText(passphrase, keySalt);
        if (!keySpec.isEmpty())
            rc = openHandle(file, flags, keySpec, busyTimeoutMs, &handle, &error_);
    }
    if (rc == SQLITE_OK) {
        rememberKeyText(passphrase, keySalt, keySpec);
    } else if ((rc & 0xff) == SQLITE_NOTADB) {
        keySpec.clear();
        rc = openHandle(file, flags, passphrase, busyTimeoutMs, &handle, &error_);
    }
    if (rc != SQLITE_OK) {
        lock_.release();
        return false;
    }
    keySpec_ = keySpec.isEmpty() ? passphrase : keySpec;

    // Enough page cache for one extraction's lookups to stay in memory (pages are decrypted
    // once, not at every probe).
    sqlite3_exec(handle, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);

    db_ = handle;
    path_ = canonicalKey(path);
    ++openRegistry()[path_];
    return true;
}

bool Connection::Execute(const QString& sql)
{
    if (!db_) {
        error_ = QStringLiteral("数据库连接没有打开。");
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error_ = explained(withCause(db_, rc), message ? QString::fromUtf8(message) : QString());
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Connection::Close()
{
    if (!db_)
        return true;
    bool ok = true;
    if (inTransaction() && !commit()) {
        ok = false;
        rollback();
    }
    for (auto& cached : cache_)
        cached.reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    lock_.release();
    keySpec_.fill('\0');
    keySpec_.clear();
    recording_ = RecordingState();
    auto& registry = openRegistry();
    if (--registry[path_] <= 0)
        registry.remove(path_);
    return ok;
}

int Connection::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

bool Connection::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool Connection::beginWrite()
{
    if (inTransaction())
        return true;
    return Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Connection::commit()
{
    if (!inTransaction())
        return true;
    return Execute(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (inTransaction()) {
        const QString kept = error_;
        Execute(QStringLiteral("ROLLBACK"));
        error_ = kept;
    }
}

void Connection::noteFailure(const QString& description)
{
    if (failed_)
        return;
    failed_ = true;
    failure_ = description;
}

Statement* Connection::cachedStatement(int slot, const QString& sql)
{
    if (!db_ || slot < 0 || slot >= int(std::size(cache_)))
        return nullptr;
    auto& cached = cache_[slot];
    if (!cached || !cached->ok()) {
        cached = std::make_unique<Statement>(*this, sql);
        if (!cached->ok()) {
            error_ = cached->lastError();
            cached.reset();
            return nullptr;
        }
    }
    return cached.get();
}

int openConnectionsTo(const QString& path)
{
    return openRegistry().value(canonicalKey(path), 0);
}

// ---------------------------------------------------------------- The template table

bool createTemplateTable(Connection& cnn)
{
    // The key is the table's primary key: the rows are stored in key order, so the key is held
    // once and the lookup of a recording is one probe of that tree.
    return cnn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS CSS (TI TEXT, PR TEXT, VA TEXT, "
                                      "ABC TEXT COLLATE %1 PRIMARY KEY) WITHOUT ROWID")
                           .arg(QLatin1String(kCollation)));
}

bool hasTable(Connection& cnn, const QString& table)
{
    Statement query(cnn, QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    if (!query.bindText(1, table)) {
        cnn.setError(query.lastError());
        return false;
    }
    const Statement::Step step = query.step();
    if (step == Statement::Step::Error)
        cnn.setError(query.lastError());
    return step == Statement::Step::Row;
}

Lookup findTemplateKey(Connection& cnn, const QString& key)
{
    Statement* lookup = cnn.cachedStatement(
        kLookupSlot,
        QStringLiteral("SELECT 1 FROM CSS WHERE ABC = ?1 COLLATE %1 LIMIT 1").arg(QLatin1String(kCollation)));
    if (!lookup)
        return Lookup::Failed;
    Lookup result = Lookup::Failed;
    if (lookup->bindText(1, key)) {
        switch (lookup->step()) {
        case Statement::Step::Row: result = Lookup::Found; break;
        case Statement::Step::Done: result = Lookup::Missing; break;
        case Statement::Step::Error: break;
        }
    }
    if (result == Lookup::Failed)
        cnn.setError(lookup->lastError());
    lookup->reset();
    return result;
}

namespace {
// Binds one row's four texts to ?1..?4 and runs the statement once.
bool stepWithRow(Statement& statement, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                 QByteArrayView ABC)
{
    return statement.bindUtf8(1, TI) && statement.bindUtf8(2, PR) && statement.bindUtf8(3, VA)
           && statement.bindUtf8(4, ABC) && statement.step() == Statement::Step::Done;
}
}  // namespace

bool insertTemplate(Connection& cnn, const QString& TI, const QString& PR, const QString& VA,
                    const QString& ABC)
{
    Statement* insert = cnn.cachedStatement(
        kInsertSlot, QStringLiteral("INSERT INTO CSS (TI, PR, VA, ABC) VALUES (?1, ?2, ?3, ?4)"));
    if (!insert)
        return false;
    const bool ok = stepWithRow(*insert, TI.toUtf8(), PR.toUtf8(), VA.toUtf8(), ABC.toUtf8());
    if (!ok)
        cnn.setError(insert->lastError());
    insert->reset();
    return ok;
}

bool loadTemplateKeys(Connection& cnn, KeySet& keys)
{
    Statement query(cnn, QStringLiteral("SELECT ABC FROM CSS"));
    Statement::Step step = query.step();
    while (step == Statement::Step::Row) {
        keys.insert(query.columnUtf8(0));
        step = query.step();
    }
    if (step != Statement::Step::Done) {
        cnn.setError(query.lastError());
        return false;
    }
    return true;
}

Recorded recordTemplateUtf8(Connection& cnn, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                            QByteArrayView ABC)
{
    Statement* record = cnn.cachedStatement(
        kRecordSlot, QStringLiteral("INSERT OR IGNORE INTO CSS (TI, PR, VA, ABC) VALUES (?1, ?2, ?3, ?4)"));
    if (!record)
        return Recorded::Failed;
    const bool ok = stepWithRow(*record, TI, PR, VA, ABC);
    Recorded result = Recorded::Failed;
    if (ok)
        result = cnn.changes() > 0 ? Recorded::Inserted : Recorded::Known;
    else
        cnn.setError(record->lastError());
    record->reset();
    return result;
}

namespace {
QString quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
}  // namespace

qint64 countRows(Connection& cnn, const QString& table)
{
    Statement query(cnn, QStringLiteral("SELECT count(*) FROM ") + quotedName(table));
    if (query.step() != Statement::Step::Row) {
        cnn.setError(query.lastError());
        return -1;
    }
    return query.columnInt64(0);
}

QList<TemplateRow> listTemplates(Connection& cnn, bool* ok)
{
    QList<TemplateRow> rows;
    Statement query(cnn, QStringLiteral("SELECT TI, PR, VA FROM CSS ORDER BY TI COLLATE %1 ASC, ABC ASC")
                             .arg(QLatin1String(kCollation)));
    Statement::Step step = query.step();
    while (step == Statement::Step::Row) {
        rows.append({query.columnText(0), query.columnText(1), query.columnText(2)});
        step = query.step();
    }
    if (step == Statement::Step::Error)
        cnn.setError(query.lastError());
    if (ok)
        *ok = step == Statement::Step::Done;
    return rows;
}

bool deleteAllRows(Connection& cnn, const QString& table)
{
    return cnn.Execute(QStringLiteral("DELETE FROM ") + quotedName(table));
}

// ---------------------------------------------------------------- Compaction

namespace {

qint64 dataVersion(Connection& cnn)
{
    Statement query(cnn, QStringLiteral("PRAGMA main.data_version"));
    return query.step() == Statement::Step::Row ? query.columnInt64(0) : -1;
}

// Every table of the store has as many rows in the copy.
bool copyHoldsEveryRow(Connection& cnn)
{
    QStringList tables;
    {
        Statement query(cnn, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'"));
        Statement::Step step = query.step();
        while (step == Statement::Step::Row) {
            tables << query.columnText(0);
            step = query.step();
        }
        if (step != Statement::Step::Done)
            return false;
    }
    for (const QString& table : std::as_const(tables)) {
        const QString name = quotedName(table);
        Statement counts(cnn, QStringLiteral("SELECT (SELECT count(*) FROM main.%1), (SELECT count(*) FROM qhcopy.%1)").arg(name));
        if (counts.step() != Statement::Step::Row || counts.columnInt64(0) != counts.columnInt64(1))
            return false;
    }
    return true;
}

}  // namespace

QString storeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

namespace {

bool removeLeftoverCopy(const QString& destination)
{
    for (const QString& file : {destination, destination + QStringLiteral("-journal")}) {
        const QFileInfo info(file);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(file))
            return false;
    }
    return true;
}

}  // namespace

bool compactDatabase(const QString& source, const QString& destination, const QString& password,
                     QString* error, bool* inUse)
{
    auto failWith = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (inUse)
        *inUse = false;
    if (!QFileInfo(source).isFile())
        return failWith(explained(SQLITE_CANTOPEN, QString()));
    // The file itself is replaced, never a link to it; the copy must lie beside it so that the
    // rename is one step on one file system.
    const QString file = storeFile(source);
    if (QFileInfo(destination).absolutePath() != QFileInfo(file).absolutePath())
        return failWith(QStringLiteral("压缩副本必须和数据库文件在同一个文件夹里：") + QFileInfo(file).absolutePath());
    if (openConnectionsTo(file) > 0) {
        if (inUse)
            *inUse = true;
        return failWith(QStringLiteral("数据库正被本程序的其他连接使用。"));
    }
    // No waiting: anyone else holding the store makes the compaction give up at once, before
    // anything is written.
    StoreLock lock;
    QString lockError;
    switch (lock.acquire(file, StoreLock::Mode::Exclusive, 0, false, &lockError)) {
    case StoreLock::Result::Held: break;
    case StoreLock::Result::InUse:
        if (inUse)
            *inUse = true;
        return failWith(lockError);
    case StoreLock::Result::Failed: return failWith(lockError);
    }
    // Only now, with the store held, is a copy left by an interrupted compaction removed: it
    // may not belong to a compaction that another program is running.
    if (!removeLeftoverCopy(destination))
        return failWith(QStringLiteral("无法删除上次留下的压缩副本：") + destination);

    bool renamed = false;
    QString failure;
    {
        Connection cnn;
        // No waiting: a lock held by anyone else makes the compaction fail at once. The
        // connection may create files, so that the attached copy can be made.
        if (!cnn.Open(file, password, Connection::OpenMode::CreateIfMissing, 0, 0))
            return failWith(cnn.lastError());

        // The copy is keyed as the store is: the same salt and key, so it opens with the same
        // password, and without a second derivation.
        Statement attach(cnn, QStringLiteral("ATTACH DATABASE ?1 AS qhcopy KEY ?2"));
        if (!attach.bindText(1, destination) || !attach.bindUtf8(2, cnn.keySpec_)
            || attach.step() != Statement::Step::Done) {
            failure = attach.lastError();
        } else if (!cnn.Execute(QString::fromLatin1(kCopyPageSizePragma))
                   || !cnn.Execute(QStringLiteral("BEGIN EXCLUSIVE"))) {
            failure = cnn.lastError();
        } else {
            const qint64 before = dataVersion(cnn);
            Statement exporter(cnn, QStringLiteral("SELECT sqlcipher_export('qhcopy')"));
            if (exporter.step() != Statement::Step::Row) {
                failure = exporter.lastError();
                cnn.rollback();
            } else if (exporter.reset(), !cnn.commit()) {
                failure = cnn.lastError();
                cnn.rollback();
            } else if (!cnn.Execute(QStringLiteral("BEGIN EXCLUSIVE"))) {
                // Someone took the store between the export and now.
                failure = cnn.lastError();
            } else if (dataVersion(cnn) != before) {
                failure = QStringLiteral("数据库在压缩期间被改动。");
                cnn.rollback();
            } else {
                // The store stays locked while the copy takes its place.
                if (!copyHoldsEveryRow(cnn)) {
                    failure = QStringLiteral("压缩副本不完整。");
                } else if (!syncFile(destination)) {
                    failure = QStringLiteral("无法把压缩副本写入磁盘。");
                } else if (std::rename(QFile::encodeName(destination).constData(),
                                       QFile::encodeName(file).constData())
                           != 0) {
                    failure = QStringLiteral("无法用压缩副本替换数据库文件。");
                } else {
                    renamed = true;
                    syncFolder(file);
                }
                cnn.rollback();
            }
        }
    }
    if (renamed)
        return true;
    removeLeftoverCopy(destination);
    return failWith(failure);
}

}  // namespace db

// Opening a store with its page key and lock, transactions, and the statements kept prepared.
#include "store/connection.h"

#include "store/case_folding.h"
#include "store/engine_errors.h"
#include "store/page_key.h"
#include "store/sqlcipher.h"
#include "store/store_format.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <iterator>
#include <mutex>

namespace db {
namespace {

// Open connections of this program, by canonical file path (connections open on several
// threads: the lock guards the count).
std::mutex& openRegistryLock()
{
    static std::mutex lock;
    return lock;
}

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
    publishPath_.clear();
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
    // An empty file is not a store, even though the engine would take it for an empty
    // database: it is never made into one here (a new store is made with OpenMode::CreateIfMissing
    // on a file of its own, see beginNewStore).
    if (mode == OpenMode::ExistingFile && QFileInfo(path).size() == 0) {
        lock_.release();
        error_ = QStringLiteral("数据库文件是空的（0 字节），不是一个模板库");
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
        keySalt = saltForNewStore(passphrase);  // a new store: SQLCipher takes the salt of a raw key for a new file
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
    busyTimeoutMs_ = busyTimeoutMs;
    path_ = canonicalKey(path);
    {
        const std::lock_guard held(openRegistryLock());
        ++openRegistry()[path_];
    }
    return true;
}

bool Connection::OpenAlongside(const Connection& other)
{
    Close();
    error_.clear();
    failure_.clear();
    failed_ = false;
    publishPath_.clear();
    if (!other.db_) {
        error_ = QStringLiteral("数据库连接没有打开。");
        return false;
    }
    // The other connection holds the file: its lock is shared, and its key fits.
    if (lock_.acquire(other.path_, StoreLock::Mode::Shared, 0, false, &error_) != StoreLock::Result::Held)
        return false;
    sqlite3* handle = nullptr;
    if (openHandle(QFile::encodeName(other.path_), SQLITE_OPEN_READONLY, other.keySpec_, other.busyTimeoutMs_, &handle,
                   &error_)
        != SQLITE_OK) {
        lock_.release();
        return false;
    }
    keySpec_ = other.keySpec_;
    db_ = handle;
    busyTimeoutMs_ = other.busyTimeoutMs_;
    path_ = other.path_;
    const std::lock_guard held(openRegistryLock());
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
    busy_ = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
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
    const std::lock_guard held(openRegistryLock());
    auto& registry = openRegistry();
    if (--registry[path_] <= 0)
        registry.remove(path_);
    return ok;
}

void Connection::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = ms;
    if (db_)
        sqlite3_busy_timeout(db_, ms);
}

int Connection::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

bool Connection::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool Connection::beginWrite(int waitMs)
{
    if (inTransaction())
        return true;
    if (waitMs < 0)
        return Execute(QStringLiteral("BEGIN IMMEDIATE"));
    sqlite3_busy_timeout(db_, waitMs);
    const bool begun = Execute(QStringLiteral("BEGIN IMMEDIATE"));
    // The commit waits as long: it needs the readers of other connections to finish.
    if (!begun)
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
    return begun;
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
    const QString key = canonicalKey(path);
    const std::lock_guard held(openRegistryLock());
    return openRegistry().value(key, 0);
}

}  // namespace db

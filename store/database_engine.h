#pragma once
// The database engine: RAII C++ over SQLCipher, an encrypted SQLite. Only this part of the
// program talks to SQLCipher; everything above it uses these classes.
//
// - A Connection opens one store file with its password. The password is handed to the engine
//   as a key, never spliced into a statement. A wrong password or a damaged, random or foreign
//   file is found at open, not at the first read.
// - Every statement is prepared and takes its values through bound parameters.
// - Text compared by the template table ignores letter case: ASCII and the rest of Unicode
//   (simple case folding), also across embedded NUL characters.
// - Every connection holds a shared advisory lock (flock) on the store file for its lifetime;
//   compaction holds it exclusively, so it never replaces a store that another program (or
//   another connection of this one) has open.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection;
struct LockEntry;

// An advisory lock (flock) on a file, held while the object lives. It is taken on the file a
// path names (through symbolic links) and checked against the path once held, so a file that
// was replaced meanwhile is never the one locked. All holders in this program of one file
// share one lock: a program's own connections never shut each other out, and the descriptor
// is closed only when the last holder lets go.
class StoreLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Result { Held, InUse, Failed };

    StoreLock();
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Shared: waits up to waitMs while another program holds the file exclusively.
    // Exclusive: never waits; InUse while anyone else holds the file (another program, or a
    // shared holder in this one). With create, a missing file is created empty.
    Result acquire(const QString& path, Mode mode, int waitMs = 0, bool create = false,
                   QString* error = nullptr);
    void release();
    bool held() const { return entry_ != nullptr; }
    // The first bytes of the file held (read through the lock's own descriptor: no other one is
    // opened and closed, which would drop the engine's own locks on the file).
    QByteArray header(int bytes) const;

private:
    std::shared_ptr<LockEntry> entry_;
};

// One prepared statement; finalised when destroyed.
class Statement {
public:
    enum class Step { Row, Done, Error };

    Statement(Connection& cnn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters are numbered from 1. Text is bound with its full length (NUL characters stay).
    bool bindText(int index, const QString& value);
    // UTF-8 bytes bound without a copy: they must stay unchanged until reset().
    bool bindUtf8(int index, QByteArrayView bytes);
    bool bindInt64(int index, qint64 value);
    // Row: a row is ready to be read; Done: no more rows; Error: see lastError().
    Step step();
    QString columnText(int column) const;
    // The column's text as UTF-8, valid until the next step or reset.
    QByteArrayView columnUtf8(int column) const;
    qint64 columnInt64(int column) const;
    // Back to the start, bindings cleared. A statement that is reset holds no lock.
    void reset();
    QString lastError() const { return error_; }

private:
    void fail(int rc);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString error_;
    QList<QByteArray> bound_;
};

// A set of byte strings kept end to end in one buffer, with an open-addressing table over them:
// no allocation per key, and all of it freed in two pieces. Its memory is that of the distinct
// keys put into it, so bounded by the input that produced them.
class KeySet {
public:
    bool contains(QByteArrayView key) const;
    // Adds a key; a key already in the set is left as it is.
    void insert(QByteArrayView key);
    qsizetype size() const { return count_; }

private:
    struct Slot {
        size_t hash = 0;
        qsizetype offset = -1;  // -1: empty
        qsizetype size = 0;
    };
    qsizetype find(QByteArrayView key, size_t hash) const;  // the slot holding key, or the empty one where it would go
    void grow();

    std::vector<Slot> slots_;
    std::vector<char> bytes_;
    qsizetype count_ = 0;
};

// What one connection has recorded so far, and the buffers of the declaration at hand: a
// declaration met again in the same run costs no statement at all.
struct RecordingState {
    KeySet seenKeys;   // exact keys recorded or found through this connection
    QByteArray text;   // the declaration's trimmed texts as UTF-8
    QByteArray key;    // its cleaned key as UTF-8, when that differs from text
};

class Connection {
public:
    enum class OpenMode { ExistingFile, CreateIfMissing };

    Connection();
    ~Connection();  // Close()
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file with the password and reads its schema once. False, with lastError(), when
    // the file is missing (ExistingFile), unreadable, not a database or keyed with another
    // password, or when another program is compacting it for longer than lockWaitMs.
    // busyTimeoutMs: how long a statement waits for a lock another connection holds.
    bool Open(const QString& path, const QString& password,
              OpenMode mode = OpenMode::ExistingFile, int busyTimeoutMs = 2000,
              int lockWaitMs = 10000);
    // 1 when open, 0 when not.
    int State() const { return db_ ? 1 : 0; }
    // Rows changed by the last statement.
    int changes() const;
    // Runs statements that take no parameters (several may be separated by ";").
    bool Execute(const QString& sql);
    // Commits the open transaction, if any, and closes. False when the commit failed; the
    // transaction is then rolled back. Closing a closed connection does nothing.
    bool Close();
    // The engine's description of the last error of this connection.
    QString lastError() const { return error_; }
    void setError(const QString& description) { error_ = description; }
    // The store's file as opened, its links resolved.
    QString path() const { return path_; }

    // Transactions. beginWrite starts a write transaction unless one is open already (it then
    // holds the write lock until commit; readers on other connections go on reading).
    bool inTransaction() const;
    bool beginWrite();
    bool commit();
    void rollback();

    // A failure that the caller reports later, once (the first one is kept).
    void noteFailure(const QString& description);
    bool hasFailure() const { return failed_; }
    QString failureDescription() const { return failure_; }

    // Statements kept prepared for the life of the connection (for the per-declaration work).
    Statement* cachedStatement(int slot, const QString& sql);

    RecordingState& recording() { return recording_; }

private:
    friend class Statement;
    friend bool compactDatabase(const QString&, const QString&, const QString&, QString*, bool*);

    StoreLock lock_;
    QByteArray keySpec_;  // what the file was keyed with: the page key, or the password
    RecordingState recording_;
    sqlite3* db_ = nullptr;
    QString path_;
    QString error_;
    QString failure_;
    bool failed_ = false;
    std::unique_ptr<Statement> cache_[4];
};

// PBKDF2-HMAC-SHA1 (RFC 8018) of password and salt: a key of the given number of bytes. It makes
// the page key of a store, as SQLCipher 3 makes it from the password.
QByteArray pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int rounds, int bytes);

// The number of open connections of this program to the file (its canonical path).
int openConnectionsTo(const QString& path);

// ---- The template table CSS (TI, PR, VA, ABC; primary key ABC, letter case ignored) ----

struct TemplateRow {
    QString TI;
    QString PR;
    QString VA;
};

enum class Lookup { Found, Missing, Failed };

// Adds every key (ABC) of the table to keys, exactly as stored: a key found there needs no
// statement when it is recorded. False (lastError()) when the table could not be read to the end.
bool loadTemplateKeys(Connection& cnn, KeySet& keys);

// Creates the table and its key index unless they exist.
bool createTemplateTable(Connection& cnn);
bool hasTable(Connection& cnn, const QString& table);
// The keyed lookup: one probe of the key index.
Lookup findTemplateKey(Connection& cnn, const QString& key);
// Inserts one row. False (lastError) when the insert fails, e.g. the key is there already.
bool insertTemplate(Connection& cnn, const QString& TI, const QString& PR, const QString& VA,
                    const QString& ABC);
// The recording of one declaration, its texts in UTF-8: inserts the row unless its key is there
// already (one probe of the key index, then the insert); the first row with a key stays.
enum class Recorded { Inserted, Known, Failed };
Recorded recordTemplateUtf8(Connection& cnn, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                            QByteArrayView ABC);
// The number of rows of the table; -1 when the query fails.
qint64 countRows(Connection& cnn, const QString& table);
// Every row, ordered by TI ignoring letter case (ties by key). ok is false when
// the query failed; the rows read so far are returned.
QList<TemplateRow> listTemplates(Connection& cnn, bool* ok = nullptr);
// Deletes every row of a table; the name is quoted as an identifier.
bool deleteAllRows(Connection& cnn, const QString& table);

// ---- Compaction ----

// Writes a compacted copy of the store at source, encrypted with the same password, to
// destination, and then renames it over source in one step. source may be a symbolic link: the
// file it points to is replaced and the link stays; destination must then lie in that file's
// folder. The store is held exclusively (see StoreLock) from before the copy is begun until it
// has taken the store's place; a leftover destination is removed once the store is held.
// Fails (false, *error) without changing source when source cannot be opened, when it is in
// use (another program or another connection of this one has it open: *inUse is then true),
// or when the copy cannot be written or put in place; a copy written by a failed attempt is
// removed again.
bool compactDatabase(const QString& source, const QString& destination, const QString& password,
                     QString* error = nullptr, bool* inUse = nullptr);

// The file a store path names: the target of a symbolic link (followed to the end), else the
// path itself.
QString storeFile(const QString& path);

}  // namespace db

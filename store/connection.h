#pragma once
// A connection to one store file: opened with the password (the page key derived once per store
// and run), holding the store's shared lock for its lifetime, one write transaction committed
// when it closes, and the statements kept prepared for the recording.
#include "store/key_set.h"
#include "store/statement.h"
#include "store/store_lock.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

struct sqlite3;

namespace db {

// What the template table's work through one connection keeps: the form of its table, what has
// been recorded so far, and the buffers of the declaration at hand. A declaration met again in
// the same run costs no statement at all.
struct RecordingState {
    int layout = -1;     // the table's layout (TableLayout), -1 until read
    DigestSet seen;      // digests of the keys recorded or found through this connection
    bool checked = false;  // every page of the table has been read since the connection opened
    QByteArray text;     // the declaration's trimmed texts as UTF-8
    QByteArray key;      // its cleaned key as UTF-8, when that differs from text
    QByteArray scratch;  // the folded key, for its digest
};

class Connection {
public:
    enum class OpenMode { ExistingFile, CreateIfMissing };

    Connection();
    ~Connection();  // Close()
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file with the password and reads its schema once. False, with lastError(), when
    // the file is missing or empty (ExistingFile), unreadable, not a database or keyed with
    // another password, or when another program is compacting it for longer than lockWaitMs.
    // busyTimeoutMs: how long a statement waits for a lock another connection holds.
    // CreateIfMissing makes a new store of a missing or empty file: only for a file that is this
    // program's own (beginNewStore, the compaction's copy).
    bool Open(const QString& path, const QString& password,
              OpenMode mode = OpenMode::ExistingFile, int busyTimeoutMs = 2000,
              int lockWaitMs = 10000);
    // A second connection, for reading only, to the file another open connection of this
    // program has open (its lock shared, its key reused): for reading a store on several
    // threads at once. False, with lastError(), when other is not open.
    bool OpenAlongside(const Connection& other);
    // 1 when open, 0 when not.
    int State() const { return db_ ? 1 : 0; }
    // How long a statement waits from now on for a lock another connection holds.
    void setBusyTimeout(int ms);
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
    // For a new store under a temporary name (new_store.h): where it goes once filled.
    void setPublishPath(const QString& path) { publishPath_ = path; }
    QString publishPath() const { return publishPath_; }
    bool isNewStore() const { return !publishPath_.isEmpty(); }

    // Transactions. beginWrite starts a write transaction unless one is open already (it then
    // holds the write lock until commit; readers on other connections go on reading).
    bool inTransaction() const;
    // waitMs: how long to wait for another connection's write lock (and, once begun, for the
    // commit); -1: the connection's usual wait. False with busy() when the wait ran out.
    bool beginWrite(int waitMs = -1);
    // The last statement run with Execute failed because another connection held the store.
    bool busy() const { return busy_; }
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
    friend bool compactDatabase(const QString&, const QString&, const QString&, QString*, bool*,
                                const std::atomic<bool>*);
    friend bool writeCopy(Connection&, QString*);

    StoreLock lock_;
    QByteArray keySpec_;  // what the file was keyed with: the page key, or the password
    RecordingState recording_;
    sqlite3* db_ = nullptr;
    QString path_;
    QString publishPath_;
    QString error_;
    int busyTimeoutMs_ = 0;
    bool busy_ = false;
    QString failure_;
    bool failed_ = false;
    std::unique_ptr<Statement> cache_[4];
};

// The number of open connections of this program to the file (its canonical path).
int openConnectionsTo(const QString& path);

}  // namespace db

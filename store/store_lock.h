#pragma once
// The store file's advisory lock (flock). Every connection holds it shared for its lifetime;
// compaction and emptying hold it exclusively, so that they never replace or empty a store that
// another program (or another connection of this one) has open.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace db {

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
    // True when a holder in this program holds the file path names.
    static bool heldHere(const QString& path);
    // For a holder whose work may stop at any moment (the start-up compaction): from now on,
    // another thread of this program that asks for the file sets *flag and waits until this
    // holder has let go, instead of sharing the lock or being refused. *flag must outlive the
    // hold; the holder's own thread shares the lock as usual.
    void giveWayWhenAsked(std::atomic<bool>* flag);
    // The first bytes of the file held (read through the lock's own descriptor: no other one is
    // opened and closed, which would drop the engine's own locks on the file).
    QByteArray header(int bytes) const;

private:
    std::shared_ptr<LockEntry> entry_;
};

}  // namespace db

// The store file's advisory lock, shared by all holders of one file in this program.
#include "store/store_lock.h"

#include "output/system_error.h"

#include "store/engine_errors.h"
#include "store/sqlcipher.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace db {

// One lock of this program on one file: the descriptor that holds the flock, closed (and the
// lock with it) when the last holder lets go.
struct LockEntry {
    int fd = -1;
    StoreLock::Mode mode = StoreLock::Mode::Shared;
    pid_t owner = ::getpid();  // a process forked from this one takes locks of its own
    // A holder that gives way (the start-up compaction): any other thread that asks for the file
    // sets the flag and waits until the holder has let go.
    std::atomic<bool>* giveWay = nullptr;
    std::thread::id holder;
    ~LockEntry()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

using FileId = std::pair<dev_t, ino_t>;

// Locks are taken on several threads (the window's start-up compaction runs on one of its own).
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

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

// With registryLock() held.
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

bool entryGone(const FileId& id)
{
    const std::lock_guard held(registryLock());
    return liveEntry(id) == nullptr;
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

bool StoreLock::heldHere(const QString& path)
{
    FileId id;
    return fileIdOf(QFile::encodeName(path), &id) && !entryGone(id);
}

void StoreLock::giveWayWhenAsked(std::atomic<bool>* flag)
{
    if (!entry_)
        return;
    const std::lock_guard held(registryLock());
    entry_->giveWay = flag;
    entry_->holder = std::this_thread::get_id();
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
    const auto waitOrGiveUp = [&] {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(mode == Mode::Shared ? 2 : 10));
        return true;
    };
    // A file replaced while we waited for it (a compaction that finished) is let go and the
    // new one is locked instead.
    int replaced = 0;
    while (replaced < 20) {
        FileId id;
        const bool exists = fileIdOf(file, &id);
        std::unique_lock held(registryLock());
        if (exists) {
            if (std::shared_ptr<LockEntry> entry = liveEntry(id)) {
                // A holder on another thread that gives way is asked to, and waited for: its
                // work never makes anyone else's wait (it ends within milliseconds).
                if (entry->giveWay && entry->holder != std::this_thread::get_id()) {
                    entry->giveWay->store(true);
                    entry.reset();
                    held.unlock();
                    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 5000));
                    while (!entryGone(id)) {
                        if (std::chrono::steady_clock::now() >= givenUp)
                            return fail(Result::InUse, QString::fromUtf8(kInUseExclusive));
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    continue;
                }
                // This program holds the file already: share its lock. Nothing is opened, so no
                // descriptor of the file is ever closed under a connection of this program.
                if (mode == Mode::Exclusive && entry->mode != Mode::Exclusive)
                    return fail(Result::InUse, QString::fromUtf8(kInUseShared));
                entry_ = std::move(entry);
                return Result::Held;
            }
        }
        // Nobody in this program holds the file: no connection of this program has it open, so
        // the descriptor opened here may be closed again without dropping anyone's locks.
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
        if (fd < 0)
            return fail(Result::Failed, explained(SQLITE_CANTOPEN, output::systemErrorText(errno)));
        auto entry = std::make_shared<LockEntry>();
        entry->fd = fd;
        entry->mode = mode;
        int locked = -1;
        do {
            locked = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            if (errno != EWOULDBLOCK)
                return fail(Result::Failed, explained(SQLITE_IOERR, output::systemErrorText(errno)));
            entry.reset();
            held.unlock();
            if (!waitOrGiveUp())
                return fail(Result::InUse, QString::fromUtf8(mode == Mode::Shared ? kInUseExclusive : kInUseShared));
            continue;
        }
        struct stat now {};
        FileId current;
        if (::fstat(fd, &now) == 0 && fileIdOf(file, &current) && current == FileId{now.st_dev, now.st_ino}) {
            lockRegistry()[current] = entry;
            entry_ = std::move(entry);
            return Result::Held;
        }
        ++replaced;
    }
    return fail(Result::Failed, QStringLiteral("数据库文件一再被替换，无法锁定。"));
}

}  // namespace db

// The store file's advisory lock, shared by all holders of one file in this program.
#include "store/store_lock.h"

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
#include <map>
#include <thread>

namespace db {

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
            return fail(Result::Failed, explained(SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(errno))));
        auto entry = std::make_shared<LockEntry>();
        entry->fd = fd;
        entry->mode = mode;
        const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
        while (::flock(fd, operation) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return fail(Result::Failed, explained(SQLITE_IOERR, QString::fromLocal8Bit(std::strerror(errno))));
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

}  // namespace db

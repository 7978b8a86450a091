// A new store made under a temporary name and moved into place without replacing anything.
#include "store/new_store.h"

#include "store/template_table.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {
namespace {

bool syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

int moveIntoPlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 1;
    if (errno == EEXIST)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    // A file system without the flag: a hard link is made only where no name is, then the
    // temporary name goes.
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EEXIST ? 0 : -1;
    ::unlink(source.constData());
    return 1;
}

NewStore::~NewStore()
{
    discard();
}

void NewStore::discard()
{
    cnn_.Close();
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
        temporary_.clear();
    }
}

bool NewStore::begin(const QString& path, const QString& password, QString* error)
{
    discard();
    path_ = path;
    // A name nobody has, made with O_EXCL (the mode as the user's umask makes it, like any file
    // the program writes).
    int fd = -1;
    QString name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = path + QStringLiteral(".new-") + QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFull, 36);
        fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("无法在数据文件夹里新建数据库文件：%1（%2）")
                         .arg(QFileInfo(path).absolutePath(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    temporary_ = name;
    // Nobody else knows the file: it needs no rollback journal (a failure leaves it unpublished,
    // and it is removed), and it is synced once, before it is published.
    if (!cnn_.Open(temporary_, password, Connection::OpenMode::CreateIfMissing, 0, 0)
        || !cnn_.Execute(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"))
        || !createTemplateTable(cnn_)) {
        if (error)
            *error = cnn_.lastError();
        discard();
        return false;
    }
    return true;
}

NewStore::Published NewStore::publish(QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        discard();
        return Published::Failed;
    };
    if (temporary_.isEmpty())
        return fail(QStringLiteral("没有新建的数据库。"));
    if (cnn_.hasFailure())
        return fail(cnn_.failureDescription());
    if (!cnn_.Close())
        return fail(cnn_.lastError());
    if (!syncPath(QFile::encodeName(temporary_), O_RDONLY))
        return fail(QStringLiteral("无法把新建的数据库写入磁盘。"));
    switch (moveIntoPlace(temporary_, path_)) {
    case 1:
        temporary_.clear();
        syncPath(QFile::encodeName(QFileInfo(path_).absolutePath()), O_RDONLY | O_DIRECTORY);
        return Published::InPlace;
    case 0:
        discard();
        return Published::StoreThere;
    default:
        return fail(QStringLiteral("无法把新建的数据库放到位：%1（%2）").arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

}  // namespace db

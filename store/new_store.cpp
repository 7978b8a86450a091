// A new store made under a temporary name and moved into place without replacing anything.
#include "store/new_store.h"

#include "output/system_error.h"

#include "store/connection.h"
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

bool beginNewStore(Connection& cnn, const QString& path, const QString& password, QString* error)
{
    cnn.Close();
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
                         .arg(QFileInfo(path).absolutePath(), output::systemErrorText(errno));
        return false;
    }
    ::close(fd);
    // Nobody else knows the file: it needs no rollback journal (a failure leaves it unpublished,
    // and it is removed), and it is synced once, before it is published.
    if (!cnn.Open(name, password, Connection::OpenMode::CreateIfMissing, 0, 0)
        || !cnn.Execute(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"))
        || !createTemplateTable(cnn)) {
        if (error)
            *error = cnn.lastError();
        removeNewStore(cnn, name);
        return false;
    }
    cnn.setPublishPath(path);
    return true;
}

void removeNewStore(Connection& cnn, const QString& temporary)
{
    cnn.Close();
    cnn.setPublishPath(QString());
    if (!temporary.isEmpty())
        QFile::remove(temporary);
}

bool copyRowsOfNewStore(Connection& cnn, const QString& temporary, const QString& password)
{
    Connection fresh;
    if (!fresh.Open(temporary, password, Connection::OpenMode::ExistingFile, 0, 0)) {
        cnn.setError(fresh.lastError());
        return false;
    }
    Statement rows(fresh, QStringLiteral("SELECT TI, PR, VA, ABC, ABC_DIGEST FROM CSS"));
    Statement::Step step = rows.step();
    while (step == Statement::Step::Row) {
        KeyDigest digest{};
        const QByteArrayView stored = rows.columnBlob(4);
        if (stored.size() == kDigestBytes)
            std::memcpy(digest.data(), stored.data(), kDigestBytes);
        else
            digest = keyDigest(rows.columnUtf8(3));
        if (!cnn.recording().seen.contains(digest)
            && recordTemplateUtf8(cnn, rows.columnUtf8(0), rows.columnUtf8(1), rows.columnUtf8(2), rows.columnUtf8(3), digest)
            == Recorded::Failed)
            return false;
        step = rows.step();
    }
    if (step != Statement::Step::Done) {
        cnn.setError(rows.lastError());
        return false;
    }
    return true;
}

Published publishNewStore(Connection& cnn, QString* temporary, QString* error)
{
    const QString target = cnn.publishPath();
    const QString file = cnn.path();
    if (temporary)
        *temporary = file;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        removeNewStore(cnn, file);
        return Published::Failed;
    };
    if (target.isEmpty())
        return fail(QStringLiteral("没有新建的数据库。"));
    if (cnn.hasFailure())
        return fail(cnn.failureDescription());
    if (!cnn.Close())
        return fail(cnn.lastError());
    if (!syncPath(QFile::encodeName(file), O_RDONLY))
        return fail(QStringLiteral("无法把新建的数据库写入磁盘。"));
    switch (moveIntoPlace(file, target)) {
    case 1:
        cnn.setPublishPath(QString());
        syncPath(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY);
        return Published::InPlace;
    case 0:
        cnn.setPublishPath(QString());
        return Published::StoreThere;
    default:
        return fail(QStringLiteral("无法把新建的数据库放到位：%1（%2）").arg(target, output::systemErrorText(errno)));
    }
}

}  // namespace db

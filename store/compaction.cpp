// Compaction through sqlcipher_export into an attached copy, checked and synced before the rename.
#include "store/compaction.h"

#include "store/connection.h"
#include "store/engine_errors.h"
#include "store/sqlcipher.h"
#include "store/store_format.h"
#include "store/template_table.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace db {
namespace {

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


// The key digest of a text, as an SQL function for the rewrite of a table of earlier versions.
void abcDigest(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const KeyDigest digest = keyDigest(QByteArrayView(text ? text : "", sqlite3_value_bytes(values[0])));
    sqlite3_result_blob(context, digest.data(), kDigestBytes, SQLITE_TRANSIENT);
}

// True when the store holds the one table CSS of an earlier version and nothing else: it is then
// written into the copy in the current form (rows and texts as they are, each key with its
// digest). Any other store is copied as it is.
bool rewritesTable(Connection& cnn)
{
    if (templateLayout(cnn) != TableLayout::Collated)
        return false;
    Statement others(cnn, QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE name <> 'CSS' COLLATE NOCASE "
                                         "AND name NOT LIKE 'sqlite_autoindex_CSS_%'"));
    return others.step() == Statement::Step::Row && others.columnInt64(0) == 0;
}

int stopRequested(void* flag)
{
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

// Writes every table of the store into the attached copy (in one transaction, begun by the
// caller); false with *failure.
bool writeCopy(Connection& cnn, QString* failure)
{
    if (!rewritesTable(cnn)) {
        Statement exporter(cnn, QStringLiteral("SELECT sqlcipher_export('qhcopy')"));
        if (exporter.step() == Statement::Step::Row)
            return true;
        *failure = exporter.lastError();
        return false;
    }
    if (sqlite3_create_function_v2(cnn.db_, "qh_abc_digest", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   abcDigest, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !cnn.Execute(templateTableDefinition(QStringLiteral("qhcopy")))
        // In key order the copy's pages are filled one after the other.
        || !cnn.Execute(QStringLiteral("INSERT INTO qhcopy.CSS (TI, PR, VA, ABC, ABC_DIGEST) "
                                       "SELECT TI, PR, VA, ABC, qh_abc_digest(ABC) FROM main.CSS ORDER BY 5"))) {
        *failure = cnn.lastError();
        return false;
    }
    return true;
}

QString storeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

bool removeLeftoverCopy(const QString& destination)
{
    for (const QString& file : {destination, destination + QStringLiteral("-journal")}) {
        const QFileInfo info(file);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(file))
            return false;
    }
    return true;
}

bool compactDatabase(const QString& source, const QString& destination, const QString& password,
                     QString* error, bool* inUse, const std::atomic<bool>* stop)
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
    // An empty file is not a store: it is not made into one here.
    if (QFileInfo(file).size() == 0)
        return failWith(QStringLiteral("数据库文件是空的（0 字节），不是一个模板库"));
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
            // Asked to stop: the copy's statements are interrupted within a moment.
            if (stop)
                sqlite3_progress_handler(cnn.db_, 1000, stopRequested, const_cast<std::atomic<bool>*>(stop));
            const qint64 before = dataVersion(cnn);
            if (!writeCopy(cnn, &failure)) {
                cnn.rollback();
            } else if (!cnn.commit()) {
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
                if (stop && stop->load()) {
                    failure = QStringLiteral("压缩被本程序的其他工作打断。");
                } else if (!copyHoldsEveryRow(cnn)) {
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

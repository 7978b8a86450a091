#pragma once
// The template store as a whole: opening a connection, compaction, emptying a table, and the
// recording of declarations. The store is the SQLCipher file qhd.dll in the data folder, keyed
// with the configured store password.
#include "store/recording.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <memory>

namespace db {
class Connection;
}

// Full path of the store file; set at start-up (the batch command sets it from --data-dir).
extern QString 数据库路径;

// The store password: the setting "数据库密码" (group "设置"), with its built-in default.
// Never shown or logged.
QString 数据库密码();

// Opens cnn on the store. Empty path/password arguments are replaced by 数据库路径 and
// 数据库密码, and the caller sees the replacement. On failure: the message box, cnn released,
// false. A wrong password or a damaged file is found here, not at the first recording.
// One connection is one transaction; it is committed when closed with 关闭连接.
bool 连接数据库(std::unique_ptr<db::Connection>& cnn, QString& 路径, QString& 密码);

// Commits and closes the connection opened by 连接数据库 and releases it. A recording that
// failed through this connection, or a commit that failed, is reported here, once, and the
// result is false; true when everything recorded is in the store (or there was nothing).
bool 关闭连接(std::unique_ptr<db::Connection>& cnn);

// For a recording that may make the first store (the batch command): opens the store as
// 连接数据库 does, or, when there is no store at all, begins a new one under a temporary name
// beside it, filled through cnn and put in place by 结束记录连接. Shows nothing: false with the
// message 连接数据库 would show in *说明.
bool 打开记录连接(std::unique_ptr<db::Connection>& cnn, QString* 说明);

// 关闭连接 without its message box: commits and closes cnn; a new store begun by 打开记录连接 is
// put in place, or, when another program has made the store meanwhile, its rows are recorded
// into that one. False with the message in *说明.
bool 结束记录连接(std::unique_ptr<db::Connection>& cnn, QString* 说明);

// For a recording that follows (the batch command's, while it reads and parses its sources of
// 来源字节数 bytes in all): the store at 路径 opened, its page key derived (a fixed 15 ms of a
// first connection) and, when it is small beside the sources, its keys read ahead; null when
// there is no store (the key of the one the recording will make is derived then) or it cannot be
// opened (the recording opens it again and says why). Shows nothing.
std::unique_ptr<db::Connection> 预备记录连接(const QString& 路径, qint64 来源字节数);

// Why a compaction did not happen.
struct 压缩说明 {
    bool 正被使用 = false;  // another program (or another connection of this one) has the store open
    QString 原因;           // the description, in Chinese
};

// Replaces the store with a compacted encrypted copy (the store file's path + "DDD"),
// atomically; a store reached through a symbolic link is replaced where the link points. False
// on any failure, with no message (the reason in *说明); the store is then unchanged.
bool 压缩数据库(QString& 路径, QString& 密码, 压缩说明* 说明 = nullptr);

// Deletes every row of the table; the failure to open shows the message of 连接数据库.
// False when the rows could not be deleted (the message has been shown).
bool 清空数据表(const QString& 表名);

// 清空库存: deletes every row of the store and compacts it, holding the store for itself
// throughout. When another program has the store open, nothing is changed and the message
// says the store is in use. Every failure is shown; true when the store is empty and compacted.
bool 清空并压缩数据库();

// The message shown when the store cannot be emptied or compacted because it is in use.
QString 数据库正被使用的说明();

// Records one declaration unless its cleaned key is there already (letter case ignored).
// cnn may be null or not open: then nothing is recorded. A declaration recorded through the
// same connection before costs no statement.
void 加入数据库(db::Connection* cnn, const QString& TI, const QString& PR, const QString& VA);
void 加入数据库(db::Connection* cnn, QStringView TI, QStringView PR, QStringView VA);

// Start-up: a store that is missing while the compaction copy exists is restored from the copy;
// a store still missing is created empty with its table, under a temporary name moved into place
// only if no store is there yet. Whatever is at the path (a store, an empty or damaged file, a
// symbolic link even to nothing) is never changed or removed: the first connection checks it.
// False when there is no store file to use.
bool 准备数据库文件(const QString& 路径);

struct 模板记录 {
    QString TI;
    QString PR;
    QString VA;
};

// The listing of the template browser: every row, ordered by TI ignoring letter case. *ok is
// false when the store could not be read to the end (a damaged store): the rows are then not
// the store's rows, and cnn.lastError() says why.
QList<模板记录> 读取模板(db::Connection& cnn, bool* ok = nullptr);
// The number of rows; -1 when the query fails.
qint64 模板总数(db::Connection& cnn);

#pragma once
// The template store as a whole: opening a connection, compaction, emptying a table, and the
// recording of declarations. The store is the SQLCipher file qhd.dll in the data folder, keyed
// with the configured store password.
#include <QList>
#include <QString>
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
// failed through this connection is reported here, once.
void 关闭连接(std::unique_ptr<db::Connection>& cnn);

// Replaces the store with a compacted encrypted copy (path + "DDD"), atomically. False on any
// failure, with no message; the store is then unchanged.
bool 压缩数据库(QString& 路径, QString& 密码);

// Deletes every row of the table; the failure to open shows the message of 连接数据库.
void 清空数据表(const QString& 表名);

// Records one declaration unless its cleaned key is there already (letter case ignored).
// cnn may be null or not open: then nothing is recorded.
void 加入数据库(db::Connection* cnn, const QString& TI, const QString& PR, const QString& VA);

// Start-up: a store that is missing while the compaction copy exists is restored from the copy;
// a store still missing is created empty with its table. False when neither worked.
bool 准备数据库文件(const QString& 路径);

struct 模板记录 {
    QString TI;
    QString PR;
    QString VA;
};

// The listing of the template browser: every row, ordered by TI ignoring letter case.
QList<模板记录> 读取模板(db::Connection& cnn);
// The number of rows; -1 when the query fails.
qint64 模板总数(db::Connection& cnn);

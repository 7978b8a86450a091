// The engine's error descriptions, with a short Chinese explanation in front.
#include "store/engine_errors.h"

#include "store/sqlcipher.h"

#include <cerrno>

namespace db {

QString explained(int rc, QString text)
{
    if (text.isEmpty() || text == QLatin1String("not an error"))
        text = QString::fromUtf8(sqlite3_errstr(rc));
    const char* explanation = nullptr;
    switch (rc & 0xff) {
    case SQLITE_NOTADB: explanation = "数据库文件已损坏，或者不是用这个密码加密的"; break;
    case SQLITE_CORRUPT: explanation = "数据库文件已损坏"; break;
    case SQLITE_FULL: explanation = "磁盘已满"; break;
    case SQLITE_READONLY: explanation = "数据库文件不能写入"; break;
    case SQLITE_CANTOPEN: explanation = "无法打开数据库文件或者它的日志文件"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: explanation = "数据库正被其他连接使用"; break;
    case SQLITE_IOERR: explanation = "读写数据库文件出错"; break;
    case SQLITE_PERM: explanation = "没有访问数据库文件的权限"; break;
    default: break;
    }
    if (!explanation)
        return text;
    return QString::fromUtf8(explanation) + QStringLiteral("（") + text + QStringLiteral("）");
}

// A write that failed because the disk (or the user's quota, or the file size limit) is full
// is an I/O error to the engine; the user is told what it is.
int withCause(sqlite3* db, int rc)
{
    if (db && (rc & 0xff) == SQLITE_IOERR) {
        const int cause = sqlite3_system_errno(db);
        if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG)
            return SQLITE_FULL;
    }
    return rc;
}

QString engineMessage(sqlite3* db, int rc)
{
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return explained(withCause(db, rc), message ? QString::fromUtf8(message) : QString());
}

}  // namespace db

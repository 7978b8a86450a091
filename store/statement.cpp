// Prepared statements: binding, stepping, reading columns.
#include "store/statement.h"

#include "store/connection.h"
#include "store/engine_errors.h"
#include "store/sqlcipher.h"

namespace db {

// Never throws: a failed prepare leaves stmt_ null with the reason in error_, and every later
// bind, step or column read tests stmt_ first, giving false, Error or an empty value.
Statement::Statement(Connection& cnn, const QString& sql) : db_(cnn.db_)
{
    if (!db_) {
        error_ = QStringLiteral("数据库连接没有打开。");
        return;
    }
    const QByteArray text = sql.toUtf8();
    // The null last argument discards the tail, so only the first statement in sql is compiled.
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    } else if (!stmt_) {
        // SQLite reports success with no statement when the text is empty or holds only comments.
        error_ = QStringLiteral("空语句。");
    }
}

Statement::~Statement()
{
    // Runs before bound_ is destroyed, so the engine lets go of the bound text while its bytes
    // still exist; a null stmt_ is a harmless no-op.
    sqlite3_finalize(stmt_);
}

void Statement::fail(int rc)
{
    // Success never clears error_, so lastError() is meaningful only right after a failure.
    error_ = engineMessage(db_, rc);
}

bool Statement::bindText(int index, const QString& value)
{
    if (!stmt_)
        return false;
    // The text is converted once and bound without a further copy; the bytes stay alive in
    // bound_ until the statement is reset. An explicit length keeps NUL characters, and a
    // null QString is bound as empty text, not as SQL NULL.
    if (index < 1 || index > 32) {
        fail(SQLITE_RANGE);
        return false;
    }
    // Parameter 3 bound first makes three slots and uses slot 2. Growing moves the QByteArray
    // objects but not their heap bytes, so pointers bound earlier stay valid.
    if (bound_.size() < qsizetype(index))
        bound_.resize(index);
    QByteArray& bytes = bound_[index - 1];
    bytes = value.toUtf8();
    return bindUtf8(index, bytes);
}

bool Statement::bindUtf8(int index, QByteArrayView bytes)
{
    if (!stmt_)
        return false;
    // A null pointer would bind SQL NULL, hence the "" for a null view. SQLITE_STATIC makes the
    // engine keep the caller's pointer.
    const int rc = sqlite3_bind_text(stmt_, index, bytes.isNull() ? "" : bytes.data(), int(bytes.size()),
                                     SQLITE_STATIC);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    return true;
}

bool Statement::bindBlob(int index, QByteArrayView bytes)
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_bind_blob(stmt_, index, bytes.isNull() ? "" : bytes.data(), int(bytes.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    return true;
}

bool Statement::bindInt64(int index, qint64 value)
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) {
        fail(rc);
        return false;
    }
    return true;
}

Statement::Step Statement::step()
{
    if (!stmt_)
        return Step::Error;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::Done;
    fail(rc);
    return Step::Error;
}

QByteArrayView Statement::columnUtf8(int column) const
{
    if (!stmt_)
        return {};
    const unsigned char* data = sqlite3_column_text(stmt_, column);
    // Asked after the text, because fetching it may convert the value and change its length.
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return data ? QByteArrayView(reinterpret_cast<const char*>(data), bytes) : QByteArrayView();
}

QString Statement::columnText(int column) const
{
    if (!stmt_)
        return {};
    const void* data = sqlite3_column_text16(stmt_, column);
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    if (!data)
        return {};
    // The length is in bytes: 6 bytes make 3 UTF-16 units. The QString is a copy and outlives the
    // next step.
    return QString(reinterpret_cast<const QChar*>(data), bytes / int(sizeof(char16_t)));
}

QByteArrayView Statement::columnBlob(int column) const
{
    if (!stmt_)
        return {};
    const void* data = sqlite3_column_blob(stmt_, column);
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return data ? QByteArrayView(static_cast<const char*>(data), bytes) : QByteArrayView();
}

qint64 Statement::columnInt64(int column) const
{
    // SQL NULL also reads as 0.
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

void Statement::reset()
{
    if (!stmt_)
        return;
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps bindings, so they are cleared before the buffers they point into are
    // freed.
    sqlite3_clear_bindings(stmt_);
    for (QByteArray& bytes : bound_)
        bytes.clear();
}

QString quotedName(const QString& name)
{
    QString quoted = name;
    // Inner quotes are doubled before the outer pair is added, which must stay single.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace db

#pragma once
// One prepared SQLCipher statement, finalised when destroyed. Every value reaches the engine
// through a bound parameter; no text is ever spliced into SQL (a table name is quoted as an
// identifier with quotedName).
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection;

// One prepared statement; finalised when destroyed.
class Statement {
public:
    enum class Step { Row, Done, Error };

    Statement(Connection& cnn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters are numbered from 1. Text is bound with its full length (NUL characters stay).
    bool bindText(int index, const QString& value);
    // UTF-8 bytes bound without a copy: they must stay unchanged until reset().
    bool bindUtf8(int index, QByteArrayView bytes);
    // Bytes bound as a BLOB without a copy: they must stay unchanged until reset().
    bool bindBlob(int index, QByteArrayView bytes);
    bool bindInt64(int index, qint64 value);
    // Row: a row is ready to be read; Done: no more rows; Error: see lastError().
    Step step();
    QString columnText(int column) const;
    // The column's text as UTF-8, valid until the next step or reset.
    QByteArrayView columnUtf8(int column) const;
    // The column's bytes as a BLOB, valid until the next step or reset.
    QByteArrayView columnBlob(int column) const;
    qint64 columnInt64(int column) const;
    // Back to the start, bindings cleared. A statement that is reset holds no lock.
    void reset();
    QString lastError() const { return error_; }

private:
    void fail(int rc);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString error_;
    QList<QByteArray> bound_;
};

// A name quoted as an SQL identifier ("a""b" for a"b).
QString quotedName(const QString& name);

}  // namespace db

#pragma once
// The engine's error descriptions as the user reads them: SQLite's own text after a short
// Chinese explanation of the failures a user meets, a full disk told apart from other I/O errors.
// For the database engine's own files.
#include <QString>

struct sqlite3;

namespace db {

// The engine's own description, after a short Chinese explanation for the failures a user
// meets: "磁盘已满（database or disk is full）".
QString explained(int rc, QString text);
// A write that failed because the disk (or the user's quota, or the file size limit) is full
// is an I/O error to the engine; the user is told what it is.
int withCause(sqlite3* db, int rc);
// The description of the last error of db (rc when it has none of its own).
QString engineMessage(sqlite3* db, int rc);

}  // namespace db

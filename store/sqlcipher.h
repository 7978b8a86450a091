#pragma once
// The SQLCipher API with its key functions declared. Only the database engine's own files include
// it: nothing above the store sees SQLite.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

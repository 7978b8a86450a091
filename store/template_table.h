#pragma once
// The template table CSS: its creation and every query the program runs on it.
//
// A store made by this version holds
//     CSS (TI TEXT, PR TEXT, VA TEXT, ABC TEXT, ABC_DIGEST BLOB PRIMARY KEY) WITHOUT ROWID
// where ABC_DIGEST is the case-folded digest of ABC (template_key.h): the key ignores letter case
// through its digest, and the table needs nothing but SQLite itself to be read (the sqlcipher
// shell reads it with the password and the page size). Stores made by earlier versions hold
//     CSS (TI TEXT, PR TEXT, VA TEXT, ABC TEXT COLLATE QHNOCASE PRIMARY KEY) WITHOUT ROWID
// and keep working as they are; compaction rewrites them in the new form.
#include "store/connection.h"
#include "store/template_key.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

namespace db {

struct TemplateRow {
    QString TI;
    QString PR;
    QString VA;
};

enum class TableLayout {
    Missing,   // no table CSS (or not one this program knows)
    Collated,  // earlier versions: the key ABC under the collation QHNOCASE
    Digest,    // the key is ABC_DIGEST
};
// The layout of the store's table (read once per connection).
TableLayout templateLayout(Connection& cnn);

enum class Lookup { Found, Missing, Failed };

// Adds the digest of every key of the table to digests: a key found there needs no statement
// when it is recorded. False (lastError()) when the table could not be read to the end: every
// page of the table has then been read and checked.
bool loadTemplateDigests(Connection& cnn, DigestSet& digests);
// The same for the keys whose digests begin with a byte in [first, last) (last 256: to the end),
// in a table of the current form: the parts of a read on several threads.
bool loadTemplateDigests(Connection& cnn, std::vector<KeyDigest>& digests, int first, int last);

// Creates the table unless it exists.
bool createTemplateTable(Connection& cnn);
bool hasTable(Connection& cnn, const QString& table);
// The keyed lookup: one probe of the key.
Lookup findTemplateKey(Connection& cnn, const QString& key);
// Inserts one row. False (lastError) when the insert fails, e.g. the key is there already.
bool insertTemplate(Connection& cnn, const QString& TI, const QString& PR, const QString& VA,
                    const QString& ABC);
// The recording of one declaration, its texts in UTF-8 and its key's digest: inserts the row
// unless its key is there already (one probe, then the insert); the first row with a key stays.
enum class Recorded { Inserted, Known, Failed };
Recorded recordTemplateUtf8(Connection& cnn, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                            QByteArrayView ABC, const KeyDigest& digest);
// Many declarations at once, as recordTemplateUtf8 records each (several rows to a statement).
struct TemplateRowUtf8 {
    QByteArrayView TI;
    QByteArrayView PR;
    QByteArrayView VA;
    QByteArrayView ABC;
    const KeyDigest* digest = nullptr;
};
bool recordTemplatesUtf8(Connection& cnn, const TemplateRowUtf8* rows, qsizetype count);
// The number of rows of the table; -1 when the query fails.
qint64 countRows(Connection& cnn, const QString& table);
// Every row, ordered by TI ignoring letter case (ties by key, ignoring letter case). ok is false
// when the query failed; the rows read so far are returned.
QList<TemplateRow> listTemplates(Connection& cnn, bool* ok = nullptr);
// Deletes every row of a table; the name is quoted as an identifier.
bool deleteAllRows(Connection& cnn, const QString& table);

// The statement that creates the table in its current form, for a schema named schema ("main",
// or an attached copy).
QString templateTableDefinition(const QString& schema);

}  // namespace db

#pragma once
// The template table CSS (TI, PR, VA, ABC; primary key ABC, letter case ignored): its creation
// and every query the program runs on it.
#include "store/connection.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace db {

struct TemplateRow {
    QString TI;
    QString PR;
    QString VA;
};

enum class Lookup { Found, Missing, Failed };

// Adds every key (ABC) of the table to keys, exactly as stored: a key found there needs no
// statement when it is recorded. False (lastError()) when the table could not be read to the end.
bool loadTemplateKeys(Connection& cnn, KeySet& keys);

// Creates the table and its key index unless they exist.
bool createTemplateTable(Connection& cnn);
bool hasTable(Connection& cnn, const QString& table);
// The keyed lookup: one probe of the key index.
Lookup findTemplateKey(Connection& cnn, const QString& key);
// Inserts one row. False (lastError) when the insert fails, e.g. the key is there already.
bool insertTemplate(Connection& cnn, const QString& TI, const QString& PR, const QString& VA,
                    const QString& ABC);
// The recording of one declaration, its texts in UTF-8: inserts the row unless its key is there
// already (one probe of the key index, then the insert); the first row with a key stays.
enum class Recorded { Inserted, Known, Failed };
Recorded recordTemplateUtf8(Connection& cnn, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                            QByteArrayView ABC);
// The number of rows of the table; -1 when the query fails.
qint64 countRows(Connection& cnn, const QString& table);
// Every row, ordered by TI ignoring letter case (ties by key). ok is false when
// the query failed; the rows read so far are returned.
QList<TemplateRow> listTemplates(Connection& cnn, bool* ok = nullptr);
// Deletes every row of a table; the name is quoted as an identifier.
bool deleteAllRows(Connection& cnn, const QString& table);

}  // namespace db

// The template table's statements, each prepared with bound parameters.
#include "store/template_table.h"

#include "store/case_folding.h"

namespace db {
namespace {

enum CacheSlot { kLookupSlot = 0, kInsertSlot = 1, kRecordSlot = 2 };

}  // namespace

bool createTemplateTable(Connection& cnn)
{
    // The key is the table's primary key: the rows are stored in key order, so the key is held
    // once and the lookup of a recording is one probe of that tree.
    return cnn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS CSS (TI TEXT, PR TEXT, VA TEXT, "
                                      "ABC TEXT COLLATE %1 PRIMARY KEY) WITHOUT ROWID")
                           .arg(QLatin1String(kCollation)));
}

bool hasTable(Connection& cnn, const QString& table)
{
    Statement query(cnn, QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    if (!query.bindText(1, table)) {
        cnn.setError(query.lastError());
        return false;
    }
    const Statement::Step step = query.step();
    if (step == Statement::Step::Error)
        cnn.setError(query.lastError());
    return step == Statement::Step::Row;
}

Lookup findTemplateKey(Connection& cnn, const QString& key)
{
    Statement* lookup = cnn.cachedStatement(
        kLookupSlot,
        QStringLiteral("SELECT 1 FROM CSS WHERE ABC = ?1 COLLATE %1 LIMIT 1").arg(QLatin1String(kCollation)));
    if (!lookup)
        return Lookup::Failed;
    Lookup result = Lookup::Failed;
    if (lookup->bindText(1, key)) {
        switch (lookup->step()) {
        case Statement::Step::Row: result = Lookup::Found; break;
        case Statement::Step::Done: result = Lookup::Missing; break;
        case Statement::Step::Error: break;
        }
    }
    if (result == Lookup::Failed)
        cnn.setError(lookup->lastError());
    lookup->reset();
    return result;
}

namespace {
// Binds one row's four texts to ?1..?4 and runs the statement once.
bool stepWithRow(Statement& statement, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                 QByteArrayView ABC)
{
    return statement.bindUtf8(1, TI) && statement.bindUtf8(2, PR) && statement.bindUtf8(3, VA)
           && statement.bindUtf8(4, ABC) && statement.step() == Statement::Step::Done;
}
}  // namespace

bool insertTemplate(Connection& cnn, const QString& TI, const QString& PR, const QString& VA,
                    const QString& ABC)
{
    Statement* insert = cnn.cachedStatement(
        kInsertSlot, QStringLiteral("INSERT INTO CSS (TI, PR, VA, ABC) VALUES (?1, ?2, ?3, ?4)"));
    if (!insert)
        return false;
    const bool ok = stepWithRow(*insert, TI.toUtf8(), PR.toUtf8(), VA.toUtf8(), ABC.toUtf8());
    if (!ok)
        cnn.setError(insert->lastError());
    insert->reset();
    return ok;
}

bool loadTemplateKeys(Connection& cnn, KeySet& keys)
{
    Statement query(cnn, QStringLiteral("SELECT ABC FROM CSS"));
    Statement::Step step = query.step();
    while (step == Statement::Step::Row) {
        keys.insert(query.columnUtf8(0));
        step = query.step();
    }
    if (step != Statement::Step::Done) {
        cnn.setError(query.lastError());
        return false;
    }
    return true;
}

Recorded recordTemplateUtf8(Connection& cnn, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                            QByteArrayView ABC)
{
    Statement* record = cnn.cachedStatement(
        kRecordSlot, QStringLiteral("INSERT OR IGNORE INTO CSS (TI, PR, VA, ABC) VALUES (?1, ?2, ?3, ?4)"));
    if (!record)
        return Recorded::Failed;
    const bool ok = stepWithRow(*record, TI, PR, VA, ABC);
    Recorded result = Recorded::Failed;
    if (ok)
        result = cnn.changes() > 0 ? Recorded::Inserted : Recorded::Known;
    else
        cnn.setError(record->lastError());
    record->reset();
    return result;
}


qint64 countRows(Connection& cnn, const QString& table)
{
    Statement query(cnn, QStringLiteral("SELECT count(*) FROM ") + quotedName(table));
    if (query.step() != Statement::Step::Row) {
        cnn.setError(query.lastError());
        return -1;
    }
    return query.columnInt64(0);
}

QList<TemplateRow> listTemplates(Connection& cnn, bool* ok)
{
    QList<TemplateRow> rows;
    Statement query(cnn, QStringLiteral("SELECT TI, PR, VA FROM CSS ORDER BY TI COLLATE %1 ASC, ABC ASC")
                             .arg(QLatin1String(kCollation)));
    Statement::Step step = query.step();
    while (step == Statement::Step::Row) {
        rows.append({query.columnText(0), query.columnText(1), query.columnText(2)});
        step = query.step();
    }
    if (step == Statement::Step::Error)
        cnn.setError(query.lastError());
    if (ok)
        *ok = step == Statement::Step::Done;
    return rows;
}

bool deleteAllRows(Connection& cnn, const QString& table)
{
    return cnn.Execute(QStringLiteral("DELETE FROM ") + quotedName(table));
}

}  // namespace db

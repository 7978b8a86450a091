// The template table's statements, each prepared with bound parameters, in the form the store's
// table has.
#include "store/template_table.h"

#include "store/case_folding.h"

#include <algorithm>

namespace db {
namespace {

// Each slot belongs to one kind of statement. The SQL passed for a slot depends only on the
// table's layout, which is remembered for the connection.
enum CacheSlot { kLookupSlot = 0, kInsertSlot = 1, kRecordSlot = 2, kRecordManySlot = 3 };

// Rows to one statement of recordTemplatesUtf8 (5 parameters each, well within the engine's 999).
constexpr int kRowsPerStatement = 64;

// The table's definition and the layout check share this name, but the INSERT and SELECT texts
// below spell it out themselves, so a change has to reach them too.
const char kDigestColumn[] = "ABC_DIGEST";

// Binds one row's four texts to ?1..?4 (and the digest to ?5 when the table has it) and runs the
// statement once.
bool stepWithRow(Statement& statement, TableLayout layout, QByteArrayView TI, QByteArrayView PR,
                 QByteArrayView VA, QByteArrayView ABC, const KeyDigest& digest)
{
    // The chain stops at the first call that fails, and the caller then reads the error and resets
    // the statement. Parameter 5 exists only in the Digest text of insertStatement, hence the
    // layout test before it is bound.
    return statement.bindUtf8(1, TI) && statement.bindUtf8(2, PR) && statement.bindUtf8(3, VA)
           && statement.bindUtf8(4, ABC) && (layout != TableLayout::Digest || statement.bindBlob(5, digestBytes(digest)))
           && statement.step() == Statement::Step::Done;
}

// With orIgnore a row whose key is present is skipped without an error; without it the statement
// fails. recordTemplatesUtf8 cuts this text after " VALUES " to append its own rows, so that
// phrase has to stay as it is.
QString insertStatement(TableLayout layout, bool orIgnore)
{
    const QString verb = orIgnore ? QStringLiteral("INSERT OR IGNORE") : QStringLiteral("INSERT");
    return layout == TableLayout::Digest
               ? verb + QStringLiteral(" INTO CSS (TI, PR, VA, ABC, ABC_DIGEST) VALUES (?1, ?2, ?3, ?4, ?5)")
               : verb + QStringLiteral(" INTO CSS (TI, PR, VA, ABC) VALUES (?1, ?2, ?3, ?4)");
}

}  // namespace

QString templateTableDefinition(const QString& schema)
{
    // The digest is the table's primary key: the rows are stored in its order, and the lookup of
    // a recording is one probe of that tree, comparing 16 bytes.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.CSS (TI TEXT, PR TEXT, VA TEXT, ABC TEXT, "
                          "%2 BLOB PRIMARY KEY) WITHOUT ROWID")
        .arg(schema, QLatin1String(kDigestColumn));
}

bool createTemplateTable(Connection& cnn)
{
    return cnn.Execute(templateTableDefinition(QStringLiteral("main")));
}

TableLayout templateLayout(Connection& cnn)
{
    // A reference into the connection's own state: the assignment further down is what makes later
    // calls return early. A negative value means the layout has not been read yet.
    int& known = cnn.recording().layout;
    if (known >= 0)
        return TableLayout(known);
    bool hasKey = false;
    bool hasDigest = false;
    Statement columns(cnn, QStringLiteral("PRAGMA main.table_info(CSS)"));
    Statement::Step step = columns.step();
    while (step == Statement::Step::Row) {
        const QString name = columns.columnText(1);
        hasKey = hasKey || name.compare(QLatin1String("ABC"), Qt::CaseInsensitive) == 0;
        hasDigest = hasDigest || name.compare(QLatin1String(kDigestColumn), Qt::CaseInsensitive) == 0;
        step = columns.step();
    }
    // A failed read sets the error and is not remembered, so the next call asks again. A table
    // that is simply absent sets no error, a difference the recording functions use to choose
    // their message.
    if (step != Statement::Step::Done) {
        cnn.setError(columns.lastError());
        return TableLayout::Missing;
    }
    // The digest column is tested first because a table of the current form has the column ABC as
    // well.
    const TableLayout layout = hasDigest ? TableLayout::Digest : hasKey ? TableLayout::Collated : TableLayout::Missing;
    known = int(layout);
    return layout;
}

bool hasTable(Connection& cnn, const QString& table)
{
    // NOCASE folds only the ASCII letters, as SQLite itself does when it matches table names.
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
    const TableLayout layout = templateLayout(cnn);
    if (layout == TableLayout::Missing)
        return Lookup::Failed;
    // The older form is searched on ABC under the collation its key was declared with; under
    // another collation SQLite could not use the key and would scan the table.
    Statement* lookup = cnn.cachedStatement(
        kLookupSlot, layout == TableLayout::Digest
                         ? QStringLiteral("SELECT 1 FROM CSS WHERE ABC_DIGEST = ?1 LIMIT 1")
                         : QStringLiteral("SELECT 1 FROM CSS WHERE ABC = ?1 COLLATE %1 LIMIT 1").arg(QLatin1String(kCollation)));
    if (!lookup)
        return Lookup::Failed;
    // The text and the digest are locals that outlive the step, so the bound bytes stay valid
    // while the statement runs.
    const QByteArray utf8 = key.toUtf8();
    const KeyDigest digest = keyDigest(utf8);
    Lookup result = Lookup::Failed;
    if (layout == TableLayout::Digest ? lookup->bindBlob(1, digestBytes(digest)) : lookup->bindUtf8(1, utf8)) {
        switch (lookup->step()) {
        case Statement::Step::Row: result = Lookup::Found; break;
        case Statement::Step::Done: result = Lookup::Missing; break;
        case Statement::Step::Error: break;
        }
    }
    if (result == Lookup::Failed)
        cnn.setError(lookup->lastError());
    // After a Row the statement still stands on its result. Resetting it ends the read and lets
    // the next call bind again; the error text is fetched before that.
    lookup->reset();
    return result;
}

bool insertTemplate(Connection& cnn, const QString& TI, const QString& PR, const QString& VA,
                    const QString& ABC)
{
    const TableLayout layout = templateLayout(cnn);
    if (layout == TableLayout::Missing)
        return false;
    Statement* insert = cnn.cachedStatement(kInsertSlot, insertStatement(layout, false));
    if (!insert)
        return false;
    const QByteArray key = ABC.toUtf8();
    // The temporaries made by toUtf8() live until the end of this full expression, which covers
    // the step inside stepWithRow. A duplicate key ends here as false, since this is the plain
    // INSERT.
    const bool ok = stepWithRow(*insert, layout, TI.toUtf8(), PR.toUtf8(), VA.toUtf8(), key, keyDigest(key));
    if (!ok)
        cnn.setError(insert->lastError());
    insert->reset();
    return ok;
}

// A Digest table gives its digests ready-made, while a Collated one gives the key texts, which are
// folded and hashed here. Digests are added as they are read, so after a failure the set already
// holds part of them.
bool loadTemplateDigests(Connection& cnn, DigestSet& digests)
{
    const TableLayout layout = templateLayout(cnn);
    if (layout == TableLayout::Missing)
        return false;
    Statement query(cnn, layout == TableLayout::Digest ? QStringLiteral("SELECT ABC_DIGEST FROM CSS")
                                                       : QStringLiteral("SELECT ABC FROM CSS"));
    QByteArray scratch;
    Statement::Step step = query.step();
    while (step == Statement::Step::Row) {
        const QByteArrayView value = query.columnBlob(0);
        if (layout == TableLayout::Collated) {
            digests.insert(keyDigest(value, scratch));
        } else if (value.size() == kDigestBytes) {
            // The bytes are copied out before the next step, because SQLite's column memory is
            // valid only until then. A value of any other length is passed over.
            KeyDigest digest;
            std::copy(value.begin(), value.end(), reinterpret_cast<char*>(digest.data()));
            digests.insert(digest);
        }
        step = query.step();
    }
    if (step != Statement::Step::Done) {
        cnn.setError(query.lastError());
        return false;
    }
    return true;
}

// Adjoining ranges neither overlap nor leave a gap. For [64, 128) the bounds are the one-byte
// blobs 40 and 80 in hexadecimal: a digest starting with 40 is longer than the lower bound and so
// sorts after it, and one starting with 80 is left to the next range.
bool loadTemplateDigests(Connection& cnn, std::vector<KeyDigest>& digests, int first, int last)
{
    if (templateLayout(cnn) != TableLayout::Digest)
        return false;
    const char low = char(first);
    const char high = char(last);
    // 256 does not fit in a byte, so the last range has no upper bound and its statement has no
    // second parameter to bind.
    Statement query(cnn, last >= 256 ? QStringLiteral("SELECT ABC_DIGEST FROM CSS WHERE ABC_DIGEST >= ?1")
                                     : QStringLiteral("SELECT ABC_DIGEST FROM CSS WHERE ABC_DIGEST >= ?1 AND ABC_DIGEST < ?2"));
    // For first 0 the lower bound is an empty blob, which sorts before every digest. From 128 up
    // the char may be negative, but its bits are the wanted byte and SQLite compares blobs as
    // unsigned bytes.
    if (!query.bindBlob(1, QByteArrayView(&low, first > 0 ? 1 : 0)) || (last < 256 && !query.bindBlob(2, QByteArrayView(&high, 1)))) {
        cnn.setError(query.lastError());
        return false;
    }
    Statement::Step step = query.step();
    while (step == Statement::Step::Row) {
        const QByteArrayView value = query.columnBlob(0);
        if (value.size() == kDigestBytes) {
            KeyDigest digest;
            std::copy(value.begin(), value.end(), reinterpret_cast<char*>(digest.data()));
            digests.push_back(digest);
        }
        step = query.step();
    }
    if (step != Statement::Step::Done) {
        cnn.setError(query.lastError());
        return false;
    }
    return true;
}

Recorded recordTemplateUtf8(Connection& cnn, QByteArrayView TI, QByteArrayView PR, QByteArrayView VA,
                            QByteArrayView ABC, const KeyDigest& digest)
{
    const TableLayout layout = templateLayout(cnn);
    if (layout == TableLayout::Missing) {
        // An error left by reading the layout says more than this message, so it is kept when
        // there is one.
        if (cnn.lastError().isEmpty())
            cnn.setError(QStringLiteral("数据库里没有数据表 CSS。"));
        return Recorded::Failed;
    }
    Statement* record = cnn.cachedStatement(kRecordSlot, insertStatement(layout, true));
    if (!record)
        return Recorded::Failed;
    const bool ok = stepWithRow(*record, layout, TI, PR, VA, ABC, digest);
    Recorded result = Recorded::Failed;
    // The statement finishes normally whether the row went in or was ignored; only the number of
    // changed rows tells the two apart.
    if (ok)
        result = cnn.changes() > 0 ? Recorded::Inserted : Recorded::Known;
    else
        cnn.setError(record->lastError());
    record->reset();
    return result;
}

bool recordTemplatesUtf8(Connection& cnn, const TemplateRowUtf8* rows, qsizetype count)
{
    const TableLayout layout = templateLayout(cnn);
    if (layout == TableLayout::Missing) {
        if (cnn.lastError().isEmpty())
            cnn.setError(QStringLiteral("数据库里没有数据表 CSS。"));
        return false;
    }
    const int columns = layout == TableLayout::Digest ? 5 : 4;
    qsizetype done = 0;
    // Full groups go through one long statement and the rest row by row: 150 rows make two
    // statements of 64 and 22 single ones.
    if (count >= kRowsPerStatement) {
        QString sql = insertStatement(layout, true);
        const qsizetype values = sql.indexOf(QLatin1String(" VALUES "));
        // " VALUES " is 8 characters long, so the text is cut just before its own first
        // parenthesis and the groups are appended there.
        sql.truncate(values + 8);
        for (int r = 0; r < kRowsPerStatement; ++r) {
            sql += r > 0 ? QStringLiteral(", (") : QStringLiteral("(");
            // Parameters are numbered on through the rows. With 5 columns the second row starts at
            // 1 * 5 + 0 + 1 = 6, and the last row ends at 63 * 5 + 4 + 1 = 320.
            for (int c = 0; c < columns; ++c)
                sql += (c > 0 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(r * columns + c + 1);
            sql += u')';
        }
        Statement* many = cnn.cachedStatement(kRecordManySlot, sql);
        if (!many)
            return false;
        // A key that occurs twice within one group is settled by OR IGNORE as well: the earlier
        // row stays. When a group fails, the groups before it are not undone here.
        for (; done + kRowsPerStatement <= count; done += kRowsPerStatement) {
            bool ok = true;
            for (int r = 0; r < kRowsPerStatement && ok; ++r) {
                const TemplateRowUtf8& row = rows[done + r];
                const int at = r * columns;
                ok = many->bindUtf8(at + 1, row.TI) && many->bindUtf8(at + 2, row.PR) && many->bindUtf8(at + 3, row.VA)
                     && many->bindUtf8(at + 4, row.ABC) && (columns == 4 || many->bindBlob(at + 5, digestBytes(*row.digest)));
            }
            ok = ok && many->step() == Statement::Step::Done;
            if (!ok)
                cnn.setError(many->lastError());
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this comes before the next group as well as before the return.
            many->reset();
            if (!ok)
                return false;
        }
    }
    for (; done < count; ++done) {
        const TemplateRowUtf8& row = rows[done];
        // The digest is dereferenced here in either layout, so every row needs its pointer set,
        // even for a table that stores no digest.
        if (recordTemplateUtf8(cnn, row.TI, row.PR, row.VA, row.ABC, *row.digest) == Recorded::Failed)
            return false;
    }
    return true;
}

qint64 countRows(Connection& cnn, const QString& table)
{
    // A table name cannot be a bound parameter, so it is put into the text as a quoted identifier.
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
    // The single arg() fills both places marked %1, so both sort terms use the same collation.
    Statement query(cnn, QStringLiteral("SELECT TI, PR, VA FROM CSS ORDER BY TI COLLATE %1 ASC, ABC COLLATE %1 ASC")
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
    // Only rows go; the table and its columns stay, so the remembered layout still holds.
    return cnn.Execute(QStringLiteral("DELETE FROM ") + quotedName(table));
}

}  // namespace db

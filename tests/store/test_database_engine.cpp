// The database engine over SQLCipher: opening, statements with bound parameters, the key
// comparison of the template table, and compaction.
#include "store/database_engine.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include "tests/support/test_main.h"

#include <QFile>
#include <openssl/evp.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kPassword = QStringLiteral("testpassword");
}

namespace {

// The rows of CSS, read by SQLCipher itself with the password and the page size alone (no key
// known to this program, no function or collation of its own); -1 when they cannot be read.
int rowsReadWithThePasswordAlone(const QString& path, const QString& password)
{
    sqlite3* handle = nullptr;
    int rows = -1;
    const QByteArray key = password.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_key(handle, key.constData(), int(key.size())) == SQLITE_OK
        && sqlite3_exec(handle, "PRAGMA cipher_page_size = 8192", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM CSS", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close_v2(handle);
    return rows;
}

}  // namespace

class TestDatabaseEngine : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString path_;

private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        path_ = folder_->filePath(QStringLiteral("store.db"));
    }

    // The page key's derivation: the vectors of RFC 6070, and OpenSSL's own PBKDF2 for the
    // store's parameters (a 12-letter password, a 16-byte salt, 64 000 rounds, 32 bytes) and for
    // a password longer than a SHA-1 block.
    void pageKeyDerivation_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QByteArray>("expected");  // hex; empty: as OpenSSL derives it
        QTest::newRow("RFC 6070, 1 round") << QByteArray("password") << QByteArray("salt") << 1 << 20
                                           << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
        QTest::newRow("RFC 6070, 2 rounds") << QByteArray("password") << QByteArray("salt") << 2 << 20
                                            << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
        QTest::newRow("RFC 6070, 4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096 << 20
                                               << QByteArray("4b007901b765489abead49d926f721d065a429c1");
        QTest::newRow("RFC 6070, 25 bytes") << QByteArray("passwordPASSWORDpassword")
                                            << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 25
                                            << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
        QTest::newRow("the store's parameters") << QByteArray("abcdefghijkl")
                                                << QByteArray::fromHex("00112233445566778899aabbccddeeff") << 64000
                                                << 32 << QByteArray();
        QTest::newRow("a password longer than a block") << QByteArray(100, 'p') << QByteArray("salt") << 3 << 32
                                                        << QByteArray();
    }
    void pageKeyDerivation()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, rounds);
        QFETCH(int, bytes);
        QFETCH(QByteArray, expected);
        if (expected.isEmpty()) {
            QByteArray key(bytes, Qt::Uninitialized);
            QVERIFY(PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                           reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                           rounds, bytes, reinterpret_cast<unsigned char*>(key.data()))
                    == 1);
            expected = key.toHex();
        }
        QCOMPARE(db::pbkdf2HmacSha1(password, salt, rounds, bytes).toHex(), expected);
    }

    void openRefusals()
    {
        db::Connection cnn;
        QVERIFY(!cnn.Open(path_, kPassword));  // missing file, not created
        QCOMPARE(cnn.State(), 0);
        QVERIFY(!cnn.lastError().isEmpty());
        QVERIFY(!QFile::exists(path_));
        QVERIFY(!cnn.Open(path_, QString(), db::Connection::OpenMode::CreateIfMissing));  // no password, no store
        QVERIFY(!QFile::exists(path_));
        QVERIFY(cnn.Open(path_, kPassword, db::Connection::OpenMode::CreateIfMissing));
        QCOMPARE(cnn.State(), 1);
        QCOMPARE(db::openConnectionsTo(path_), 1);
        QVERIFY(cnn.Close());
        QCOMPARE(cnn.State(), 0);
        QCOMPARE(db::openConnectionsTo(path_), 0);
        QVERIFY(cnn.Close());  // closing twice does nothing
    }

    void statementRoundTrip()
    {
        db::Connection cnn;
        QVERIFY(cnn.Open(path_, kPassword, db::Connection::OpenMode::CreateIfMissing));
        QVERIFY(cnn.Execute(QStringLiteral("CREATE TABLE t (a TEXT, b INTEGER)")));
        const QString tricky = QStringLiteral("it's \"quoted\"; --") + QChar(0) + QStringLiteral("after NUL 汉字 \U0001F600");
        {
            db::Statement insert(cnn, QStringLiteral("INSERT INTO t VALUES (?1, ?2)"));
            QVERIFY(insert.ok());
            QVERIFY(insert.bindText(1, tricky));
            QVERIFY(insert.bindInt64(2, 1LL << 40));
            QCOMPARE(insert.step(), db::Statement::Step::Done);
            insert.reset();
            QVERIFY(insert.bindText(1, QString()));  // a null string is stored as empty text
            QVERIFY(insert.bindInt64(2, -1));
            QCOMPARE(insert.step(), db::Statement::Step::Done);
        }
        db::Statement query(cnn, QStringLiteral("SELECT a, b, typeof(a) FROM t ORDER BY rowid"));
        QCOMPARE(query.step(), db::Statement::Step::Row);
        QCOMPARE(query.columnText(0), tricky);
        QCOMPARE(query.columnInt64(1), 1LL << 40);
        QCOMPARE(query.step(), db::Statement::Step::Row);
        QCOMPARE(query.columnText(0), QString());
        QCOMPARE(query.columnText(2), QStringLiteral("text"));
        QCOMPARE(query.step(), db::Statement::Step::Done);

        db::Statement broken(cnn, QStringLiteral("SELECT FROM nowhere"));
        QVERIFY(!broken.ok());
        QVERIFY(!broken.lastError().isEmpty());
        QCOMPARE(broken.step(), db::Statement::Step::Error);
        QVERIFY(!cnn.Execute(QStringLiteral("INSERT INTO missing VALUES (1)")));
        QVERIFY(cnn.lastError().contains(QStringLiteral("missing")));
    }

    // Work left in an open transaction is committed when the connection closes or is destroyed.
    void closeCommits()
    {
        {
            db::Connection cnn;
            QVERIFY(cnn.Open(path_, kPassword, db::Connection::OpenMode::CreateIfMissing));
            QVERIFY(db::createTemplateTable(cnn));
            QVERIFY(cnn.beginWrite());
            QVERIFY(cnn.inTransaction());
            QVERIFY(db::insertTemplate(cnn, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a|b|c")));
        }
        db::Connection cnn;
        QVERIFY(cnn.Open(path_, kPassword));
        QCOMPARE(db::countRows(cnn, QStringLiteral("CSS")), qint64(1));
        QCOMPARE(db::findTemplateKey(cnn, QStringLiteral("A|B|C")), db::Lookup::Found);
        QCOMPARE(db::findTemplateKey(cnn, QStringLiteral("a|b|d")), db::Lookup::Missing);
        // The unique key refuses a second row that differs only in letter case.
        QVERIFY(!db::insertTemplate(cnn, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A|B|C")));
        QCOMPARE(db::countRows(cnn, QStringLiteral("CSS")), qint64(1));
        QCOMPARE(db::countRows(cnn, QStringLiteral("nosuchtable")), qint64(-1));
    }

    // The key comparison must be a consistent order, or the key index breaks: many keys mixing
    // ASCII, other scripts, letter case and NUL characters, then the engine's own check.
    void keyOrderIsConsistent()
    {
        db::Connection cnn;
        QVERIFY(cnn.Open(path_, kPassword, db::Connection::OpenMode::CreateIfMissing));
        QVERIFY(db::createTemplateTable(cnn));
        QVERIFY(cnn.beginWrite());
        const QString alphabet = QStringLiteral("aAbBzZ09|-_ ÄäÖöß\u1E9EΣσςЖж汉字\u212AkK") + QChar(0);
        QRandomGenerator rng(42);
        QSet<QString> folded;
        int inserted = 0;
        for (int i = 0; i < 4000; ++i) {
            QString key;
            const int length = 1 + rng.bounded(8);
            for (int j = 0; j < length; ++j)
                key += alphabet.at(rng.bounded(int(alphabet.size())));
            const db::Lookup found = db::findTemplateKey(cnn, key);
            QVERIFY(found != db::Lookup::Failed);
            if (found == db::Lookup::Missing) {
                QVERIFY(db::insertTemplate(cnn, key, key, key, key));
                ++inserted;
            }
            folded.insert(key.toCaseFolded());
        }
        QVERIFY(cnn.commit());
        db::Statement check(cnn, QStringLiteral("PRAGMA integrity_check"));
        QCOMPARE(check.step(), db::Statement::Step::Row);
        QCOMPARE(check.columnText(0), QStringLiteral("ok"));
        // Every key that Unicode case folding calls equal was refused, and no other.
        QCOMPARE(inserted, int(folded.size()));

        bool ok = false;
        const QList<db::TemplateRow> rows = db::listTemplates(cnn, &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), inserted);
        for (qsizetype i = 1; i < rows.size(); ++i)
            QVERIFY(rows.at(i - 1).TI.compare(rows.at(i).TI, Qt::CaseInsensitive) <= 0);
    }

    // This program's holders of one file share one lock: connections never shut each other
    // out, an exclusive hold is refused while a connection is open, and the holders inside an
    // exclusive hold (the compaction's own connection) share it.
    void lockSharing()
    {
        {
            db::Connection cnn;
            QVERIFY(cnn.Open(path_, kPassword, db::Connection::OpenMode::CreateIfMissing));
            QVERIFY(db::createTemplateTable(cnn));
        }
        QString error;
        db::StoreLock exclusive;
        {
            db::Connection first;
            db::Connection second;
            QVERIFY(first.Open(path_, kPassword));
            QVERIFY(second.Open(path_, kPassword));
            QCOMPARE(exclusive.acquire(path_, db::StoreLock::Mode::Exclusive, 0, false, &error),
                     db::StoreLock::Result::InUse);
            QVERIFY(!error.isEmpty());
            QVERIFY(!exclusive.held());
            first.Close();
            QCOMPARE(exclusive.acquire(path_, db::StoreLock::Mode::Exclusive), db::StoreLock::Result::InUse);
        }
        QCOMPARE(exclusive.acquire(path_, db::StoreLock::Mode::Exclusive), db::StoreLock::Result::Held);
        db::Connection inside;
        QVERIFY(inside.Open(path_, kPassword, db::Connection::OpenMode::ExistingFile, 0, 0));
        inside.Close();
        exclusive.release();

        // A missing file is created only when asked.
        const QString missing = path_ + QStringLiteral(".other");
        db::StoreLock lock;
        QCOMPARE(lock.acquire(missing, db::StoreLock::Mode::Shared), db::StoreLock::Result::Failed);
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(lock.acquire(missing, db::StoreLock::Mode::Shared, 0, true), db::StoreLock::Result::Held);
        QVERIFY(QFile::exists(missing));
    }

    // The recording's set of keys already seen, by their case-folded digests: every key put in
    // is found, through many growths, in any letter case, and nothing else is (a false "seen"
    // would lose a row of the store). Keys that differ after a NUL character differ.
    void digestSet()
    {
        db::DigestSet set;
        QVERIFY(!set.contains(db::keyDigest("a|b|c")));
        for (int i = 0; i < 100000; ++i) {
            const db::KeyDigest digest = db::keyDigest(".r" + QByteArray::number(i) + "|color|red");
            QVERIFY(!set.contains(digest));
            QVERIFY(set.insert(digest));
        }
        QCOMPARE(set.size(), qsizetype(100000));
        QVERIFY(!set.insert(db::keyDigest(".r7|color|red")));  // already there
        QCOMPARE(set.size(), qsizetype(100000));
        for (int i = 0; i < 100000; ++i) {
            QVERIFY(set.contains(db::keyDigest(".r" + QByteArray::number(i) + "|color|red")));
            QVERIFY(set.contains(db::keyDigest(".R" + QByteArray::number(i) + "|COLOR|Red")));
            QVERIFY(!set.contains(db::keyDigest(".r" + QByteArray::number(i) + "|color|re")));
        }
        QVERIFY(!set.contains(db::keyDigest(QByteArray("a\0b", 3))));
        set.insert(db::keyDigest(QByteArray("a\0b", 3)));
        QVERIFY(set.contains(db::keyDigest(QByteArray("A\0B", 3))));
        QVERIFY(!set.contains(db::keyDigest(QByteArray("a\0c", 3))));
    }

    // The digest ignores letter case exactly as the case-insensitive comparison of text does:
    // ASCII, other scripts, characters that fold into ASCII, beyond the BMP.
    void digestFoldsCase_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ASCII") << "A|Color|RED" << "a|color|red" << true;
        QTest::newRow("Latin-1") << ".ÄRGER|content|Ü" << ".ärger|content|ü" << true;
        QTest::newRow("Greek final sigma") << "ΣΟΦΊΑΣ" << "σοφίας" << true;
        QTest::newRow("Greek") << "ΣΟΦΊΑ" << "σοφία" << true;
        QTest::newRow("Kelvin sign") << "\u212A" << "k" << true;
        QTest::newRow("sharp s is not ss") << "ß" << "ss" << false;
        QTest::newRow("beyond the BMP") << "\U00010400" << "\U00010428" << true;
        QTest::newRow("Chinese") << "标题" << "标题" << true;
        QTest::newRow("different") << "a|b|c" << "a|b|d" << false;
    }
    void digestFoldsCase()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(a.compare(b, Qt::CaseInsensitive) == 0, same);
        QCOMPARE(db::keyDigest(a.toUtf8()) == db::keyDigest(b.toUtf8()), same);
    }

    // A new store is keyed with a salt of its own and the page key this program derives from
    // the password: SQLCipher alone, given nothing but the password, reads it, and two new
    // stores never share a salt.
    void newStoreIsKeyedAsByThePassword()
    {
        const QString other = folder_->filePath(QStringLiteral("other.db"));
        for (const QString& path : {path_, other}) {
            db::Connection cnn;
            QVERIFY(cnn.Open(path, kPassword, db::Connection::OpenMode::CreateIfMissing));
            QVERIFY(db::createTemplateTable(cnn));
            QVERIFY(db::insertTemplate(cnn, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a|b|c")));
            QVERIFY(cnn.Close());
            QCOMPARE(rowsReadWithThePasswordAlone(path, kPassword), 1);
            QCOMPARE(rowsReadWithThePasswordAlone(path, QStringLiteral("wrongpasswrd")), -1);
        }
        QFile a(path_);
        QFile b(other);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY(a.read(16) != b.read(16));
    }

    void compaction()
    {
        {
            db::Connection cnn;
            QVERIFY(cnn.Open(path_, kPassword, db::Connection::OpenMode::CreateIfMissing));
            QVERIFY(db::createTemplateTable(cnn));
            QVERIFY(db::insertTemplate(cnn, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a|b|c")));
        }
        const QString copy = path_ + QStringLiteral("DDD");
        QString error;
        QVERIFY(!db::compactDatabase(path_, copy, QStringLiteral("wrongpasswrd"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(copy));
        // The copy must lie beside the store: the rename is then one step on one file system.
        QVERIFY(!db::compactDatabase(path_, QDir::tempPath() + QStringLiteral("/elsewhereDDD"), kPassword, &error));

        // A copy left over by an interrupted compaction is removed once the store is held.
        QVERIFY(QFile(copy).open(QIODevice::WriteOnly));

        QVERIFY2(db::compactDatabase(path_, copy, kPassword, &error), qPrintable(error));
        QVERIFY(!QFile::exists(copy));
        // The compacted store is keyed with the key this program derived once: SQLCipher
        // alone, given nothing but the password, reads it.
        QCOMPARE(rowsReadWithThePasswordAlone(path_, kPassword), 1);
        QCOMPARE(rowsReadWithThePasswordAlone(path_, QStringLiteral("wrongpasswrd")), -1);
        db::Connection cnn;
        QVERIFY(cnn.Open(path_, kPassword));
        QCOMPARE(db::findTemplateKey(cnn, QStringLiteral("A|b|C")), db::Lookup::Found);
        db::Statement check(cnn, QStringLiteral("PRAGMA integrity_check"));
        QCOMPARE(check.step(), db::Statement::Step::Row);
        QCOMPARE(check.columnText(0), QStringLiteral("ok"));
    }
};

QH_TEST_MAIN(TestDatabaseEngine)
#include "test_database_engine.moc"

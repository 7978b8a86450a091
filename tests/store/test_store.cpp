// The template store as a whole: connecting, the start-up preparation, compaction, emptying,
// and the recording of declarations with its key rules.
#include "store/database_engine.h"
#include "platform/settings.h"
#include "store/module_database.h"
#include "tests/support/damaged_store.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

using Triple = QList<QStringList>;  // each entry: TI, PR, VA
Q_DECLARE_METATYPE(Triple)

namespace {

const QString kConnectFailed = QStringLiteral("连接数据库失败！");
const QString kNoStore = QStringLiteral("找不到合法的数据库文件或者数据库文件格式不对！\n");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::unique_ptr<db::Connection> openStore()
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    return 连接数据库(cnn, path, password) ? std::move(cnn) : nullptr;
}

void record(const Triple& declarations)
{
    std::unique_ptr<db::Connection> cnn = openStore();
    QVERIFY(cnn);
    for (const QStringList& d : declarations)
        加入数据库(cnn.get(), d.at(0), d.at(1), d.at(2));
    关闭连接(cnn);
    QVERIFY(!cnn);
}

Triple stored()
{
    Triple rows;
    std::unique_ptr<db::Connection> cnn = openStore();
    if (!cnn)
        return rows;
    for (const 模板记录& r : 读取模板(*cnn))
        rows.append({r.TI, r.PR, r.VA});
    关闭连接(cnn);
    return rows;
}

qint64 storedCount()
{
    std::unique_ptr<db::Connection> cnn = openStore();
    if (!cnn)
        return -2;
    const qint64 n = 模板总数(*cnn);
    关闭连接(cnn);
    return n;
}

// A store as earlier versions wrote it: the key ABC under the program's own collation, no digest.
void writeStoreOfAnEarlierVersion(const QString& path, const Triple& rows)
{
    db::Connection cnn;
    QVERIFY(cnn.Open(path, 数据库密码(), db::Connection::OpenMode::CreateIfMissing));
    QVERIFY(cnn.Execute(QStringLiteral("CREATE TABLE CSS (TI TEXT, PR TEXT, VA TEXT, ABC TEXT COLLATE QHNOCASE PRIMARY KEY) WITHOUT ROWID")));
    for (const QStringList& r : rows) {
        db::Statement insert(cnn, QStringLiteral("INSERT INTO CSS VALUES (?1, ?2, ?3, ?4)"));
        QString key = r.at(0) + u'|' + r.at(1) + u'|' + r.at(2);
        key.remove(u'\'').remove(u'%');
        QVERIFY(insert.bindText(1, r.at(0)) && insert.bindText(2, r.at(1)) && insert.bindText(3, r.at(2)) && insert.bindText(4, key));
        QCOMPARE(insert.step(), db::Statement::Step::Done);
    }
    QVERIFY(cnn.Close());
}

// A child process that runs its steps one by one, each when the parent says go, and tells the
// parent whether it succeeded; it exits with 0 when every step succeeded. (Forked before the
// parent takes any lock of its own, so that it holds none of the parent's.)
class ChildProcess {
public:
    explicit ChildProcess(const QList<std::function<bool()>>& steps)
    {
        if (pipe(done_) != 0 || pipe(go_) != 0)
            return;
        pid_ = fork();
        // Each side keeps only its own ends, so that either sees the other one end.
        if (pid_ == 0) {
            closeEnd(done_[0]);
            closeEnd(go_[1]);
        } else {
            closeEnd(done_[1]);
            closeEnd(go_[0]);
        }
        if (pid_ == 0) {
            bool all = true;
            for (const auto& step : steps) {
                char go = 0;
                if (read(go_[0], &go, 1) != 1)
                    _exit(2);
                const bool ok = step();
                all = all && ok;
                const char flag = ok ? '1' : '0';
                (void)!write(done_[1], &flag, 1);
            }
            _exit(all ? 0 : 1);
        }
    }
    ~ChildProcess()
    {
        finish();
        for (int* fd : {&done_[0], &done_[1], &go_[0], &go_[1]})
            closeEnd(*fd);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Lets the next step begin.
    void go() { (void)!write(go_[1], "x", 1); }
    // Waits until that step has run; true when it succeeded.
    bool done()
    {
        char flag = 0;
        return pid_ > 0 && read(done_[0], &flag, 1) == 1 && flag == '1';
    }
    bool step()
    {
        go();
        return done();
    }
    // Waits for the child to end: its exit status, -1 when it did not exit normally.
    int finish()
    {
        if (pid_ <= 0)
            return -1;
        closeEnd(go_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static void closeEnd(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    int done_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
};

}  // namespace

class TestStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<FakeDialogs> dialogs_;
    QString copyPath() const { return 数据库路径 + QStringLiteral("DDD"); }

private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        数据库路径 = folder_->filePath(QStringLiteral("qhd.dll"));
        dialogs_ = std::make_unique<FakeDialogs>();
    }
    void cleanup()
    {
        dialogs_.reset();
        folder_.reset();
        platform::writeSetting(QStringLiteral("数据库密码"), QString());
    }

    // ---- password and connection

    void passwordDefaultAndSetting()
    {
        const QString builtIn = 数据库密码();
        QCOMPARE(builtIn.size(), 12);
        for (const QChar c : builtIn)
            QVERIFY(c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        platform::writeSetting(QStringLiteral("数据库密码"), QStringLiteral("anotherwordx"));
        QCOMPARE(数据库密码(), QStringLiteral("anotherwordx"));
        platform::writeSetting(QStringLiteral("数据库密码"), QString());
        QCOMPARE(数据库密码(), builtIn);  // an empty setting never means "no password"
    }

    void connectReplacesEmptyArguments()
    {
        QVERIFY(准备数据库文件(数据库路径));
        std::unique_ptr<db::Connection> cnn;
        QString path;
        QString password;
        QVERIFY(连接数据库(cnn, path, password));
        QCOMPARE(path, 数据库路径);
        QCOMPARE(password, 数据库密码());
        QVERIFY(cnn && cnn->State() == 1);
        关闭连接(cnn);
        QVERIFY(dialogs_->messages.isEmpty());
    }

    void connectWithoutStoreFile()
    {
        std::unique_ptr<db::Connection> cnn;
        QString path;
        QString password;
        QVERIFY(!连接数据库(cnn, path, password));
        QVERIFY(!cnn);
        QCOMPARE(dialogs_->texts(), QStringList{kNoStore});
        QCOMPARE(dialogs_->messages.first().icon, platform::MessageIcon::Critical);
        QVERIFY(!QFile::exists(数据库路径));  // connecting never creates the store
    }

    void connectToBadFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("other password") << "password";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("unencrypted SQLite file") << "plain";
        QTest::newRow("text file") << "text";
    }
    void connectToBadFile()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("password")) {
            platform::writeSetting(QStringLiteral("数据库密码"), QStringLiteral("otherpasswrd"));
            QVERIFY(准备数据库文件(数据库路径));
            record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
            platform::writeSetting(QStringLiteral("数据库密码"), QString());
        } else if (kind == QLatin1String("random")) {
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            QRandomGenerator rng(7);
            for (char& b : bytes)
                b = char(rng.bounded(256));
            QVERIFY(writeBytes(数据库路径, bytes));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(writeBytes(数据库路径, {}));
        } else if (kind == QLatin1String("plain")) {
            // An SQLite file without encryption: its header, then a zeroed page.
            QByteArray bytes("SQLite format 3\0", 16);
            bytes.append(QByteArray(4096 - 16, '\0'));
            QVERIFY(writeBytes(数据库路径, bytes));
        } else {
            QVERIFY(writeBytes(数据库路径, QByteArrayLiteral("body { color: red }\n")));
        }
        const QByteArray before = fileBytes(数据库路径);
        dialogs_->messages.clear();

        std::unique_ptr<db::Connection> cnn = std::make_unique<db::Connection>();
        QString path;
        QString password;
        QVERIFY(!连接数据库(cnn, path, password));
        QVERIFY(!cnn);  // released
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY2(dialogs_->messages.first().text.startsWith(kConnectFailed), qPrintable(dialogs_->messages.first().text));
        QVERIFY(dialogs_->messages.first().text.size() > kConnectFailed.size());  // the description follows
        QCOMPARE(dialogs_->messages.first().icon, platform::MessageIcon::Critical);
        QCOMPARE(fileBytes(数据库路径), before);  // a bad store is never rewritten

        // Recording through the released connection does nothing and does not crash.
        加入数据库(cnn.get(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        关闭连接(cnn);
        QCOMPARE(dialogs_->messages.size(), 1);
    }

    void storeFileIsEncrypted()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("body"), QStringLiteral("font-family"), QStringLiteral("SecretSans")}});
        for (const bool compacted : {false, true}) {
            if (compacted) {
                QString path = 数据库路径;
                QString password = 数据库密码();
                QVERIFY(压缩数据库(path, password));
            }
            const QByteArray bytes = fileBytes(数据库路径);
            QVERIFY(bytes.size() > 0);
            QVERIFY(!bytes.startsWith("SQLite format 3"));
            QVERIFY(!bytes.contains("SecretSans"));
            QVERIFY(!bytes.contains("font-family"));
        }
        db::Connection wrong;
        QVERIFY(!wrong.Open(数据库路径, QStringLiteral("notthepasswd")));
    }

    // ---- start-up preparation

    void prepareCreatesMissingStore()
    {
        QVERIFY(准备数据库文件(数据库路径));
        QVERIFY(QFile::exists(数据库路径));
        QCOMPARE(storedCount(), qint64(0));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    void prepareKeepsExistingStore()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        QVERIFY(准备数据库文件(数据库路径));
        QCOMPARE(storedCount(), qint64(1));
    }

    void prepareRestoresStoreFromCopy()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        QVERIFY(QFile::rename(数据库路径, copyPath()));  // a rename that never happened
        QVERIFY(准备数据库文件(数据库路径));
        QVERIFY(!QFile::exists(copyPath()));
        QCOMPARE(stored(), (Triple{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}));
    }

    // An empty file is not a missing store: the start-up leaves it as it is (another program
    // may be about to fill it), and connecting says it is empty, changing nothing.
    void emptyFileIsNeverTakenForMissing()
    {
        QVERIFY(writeBytes(数据库路径, {}));
        QVERIFY(准备数据库文件(数据库路径));
        QCOMPARE(QFileInfo(数据库路径).size(), qint64(0));
        std::unique_ptr<db::Connection> cnn;
        QString path;
        QString password;
        QVERIFY(!连接数据库(cnn, path, password));
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY2(dialogs_->messages.first().text.startsWith(kConnectFailed), qPrintable(dialogs_->messages.first().text));
        QVERIFY2(dialogs_->messages.first().text.contains(QStringLiteral("0 字节")), qPrintable(dialogs_->messages.first().text));
        QString compactPath;
        QVERIFY(!压缩数据库(compactPath, password));
        QVERIFY(QFileInfo::exists(数据库路径));
        QCOMPARE(QFileInfo(数据库路径).size(), qint64(0));
        QVERIFY(!QFile::exists(copyPath()));
    }

    void prepareLeavesDamagedStoreAlone()
    {
        const QByteArray junk(5000, 'x');
        QVERIFY(writeBytes(数据库路径, junk));
        QVERIFY(准备数据库文件(数据库路径));
        QCOMPARE(fileBytes(数据库路径), junk);
        QVERIFY(dialogs_->messages.isEmpty());
    }

    void prepareFailsWhereNoFileCanBe()
    {
        // The data folder is a file: nothing can be created below it.
        const QString blocker = folder_->filePath(QStringLiteral("notafolder"));
        QVERIFY(writeBytes(blocker, "x"));
        QVERIFY(!准备数据库文件(blocker + QStringLiteral("/qhd.dll")));
    }

    // ---- compaction

    void compactionKeepsRows()
    {
        QVERIFY(准备数据库文件(数据库路径));
        Triple many;
        for (int i = 0; i < 500; ++i)
            many.append({QStringLiteral(".c%1").arg(i), QStringLiteral("width"), QStringLiteral("%1px").arg(i)});
        record(many);
        清空数据表(QStringLiteral("CSS"));
        record(many.mid(0, 3));
        const qint64 sizeBefore = QFileInfo(数据库路径).size();
        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));
        QCOMPARE(path, 数据库路径);
        QCOMPARE(password, 数据库密码());
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(QFileInfo(数据库路径).size() < sizeBefore);
        QCOMPARE(storedCount(), qint64(3));

        // The compacted store still ignores letter case in its key.
        record({{QStringLiteral(".C0"), QStringLiteral("WIDTH"), QStringLiteral("0PX")},
                {QStringLiteral(".c9"), QStringLiteral("width"), QStringLiteral("9px")}});
        QCOMPARE(storedCount(), qint64(4));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    void compactionWithoutStoreFails()
    {
        QString path;
        QString password;
        QVERIFY(!压缩数据库(path, password));
        QVERIFY(!QFile::exists(数据库路径));
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    void compactionDeletesLeftoverCopy()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        QVERIFY(writeBytes(copyPath(), QByteArray(3000, 'h')));  // a half-written copy
        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));
        QVERIFY(!QFile::exists(copyPath()));
        QCOMPARE(storedCount(), qint64(1));
    }

    void compactionOfDamagedStoreFails()
    {
        const QByteArray junk(8192, 'z');
        QVERIFY(writeBytes(数据库路径, junk));
        QString path;
        QString password;
        QVERIFY(!压缩数据库(path, password));
        QCOMPARE(fileBytes(数据库路径), junk);
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // Another connection with the store open, idle or in the middle of recording, in this
    // program or in another process: compaction and emptying give up at once, say the store is
    // in use and change nothing; the other connection goes on recording and loses nothing.
    void storeInUse_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::addColumn<bool>("anotherProcess");
        QTest::newRow("idle connection in this program") << false << false;
        QTest::newRow("recording connection in this program") << true << false;
        QTest::newRow("idle connection in another process") << false << true;
        QTest::newRow("recording connection in another process") << true << true;
    }
    void storeInUse()
    {
        QFETCH(bool, writing);
        QFETCH(bool, anotherProcess);
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        const QByteArray before = fileBytes(数据库路径);

        std::unique_ptr<db::Connection> cnn;
        const auto open = [&] {
            cnn = openStore();
            if (cnn && writing)
                加入数据库(cnn.get(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
            return cnn != nullptr;
        };
        const auto recordAndClose = [&] {
            加入数据库(cnn.get(), QStringLiteral("late"), QStringLiteral("p"), QStringLiteral("1"));
            return 关闭连接(cnn);
        };
        std::unique_ptr<ChildProcess> child;
        if (anotherProcess) {
            child = std::make_unique<ChildProcess>(QList<std::function<bool()>>{open, recordAndClose});
            QVERIFY(child->step());
        } else {
            QVERIFY(open());
        }

        QString path;
        QString password;
        压缩说明 why;
        QVERIFY(!压缩数据库(path, password, &why));
        QVERIFY(why.正被使用);
        QVERIFY(!why.原因.isEmpty());
        QVERIFY(!清空并压缩数据库());
        QCOMPARE(dialogs_->texts(), QStringList{数据库正被使用的说明()});
        QCOMPARE(fileBytes(数据库路径), before);
        QVERIFY(!QFile::exists(copyPath()));

        if (anotherProcess) {
            QVERIFY(child->step());
            QCOMPARE(child->finish(), 0);
        } else {
            QVERIFY(recordAndClose());
        }
        Triple expected{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                        {QStringLiteral("late"), QStringLiteral("p"), QStringLiteral("1")}};
        if (writing)
            expected.append({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        QCOMPARE(stored(), expected);
        QVERIFY(压缩数据库(path, password));
        QCOMPARE(stored(), expected);
    }

    // A process that opens the store while another compacts it waits, and then works on the
    // compacted store, never on the file that was replaced: its records are kept, and while it
    // holds the store no compaction replaces it.
    void openingWaitsForACompaction()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        std::unique_ptr<db::Connection> cnn;
        ChildProcess child({[&] {
                                cnn = openStore();  // waits for the compaction
                                加入数据库(cnn.get(), QStringLiteral("after"), QStringLiteral("p"), QStringLiteral("1"));
                                return cnn != nullptr;
                            },
                            [&] { return 关闭连接(cnn); }});
        db::StoreLock compacting;  // as the compaction holds it, from before the copy to the rename
        QCOMPARE(compacting.acquire(数据库路径, db::StoreLock::Mode::Exclusive), db::StoreLock::Result::Held);
        child.go();
        QTest::qWait(300);  // lets the child reach the lock; the test holds either way
        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));
        compacting.release();

        QVERIFY(child.done());
        压缩说明 why;
        QVERIFY(!压缩数据库(path, password, &why));
        QVERIFY(why.正被使用);
        QVERIFY(child.step());
        QCOMPARE(child.finish(), 0);
        QCOMPARE(stored(), (Triple{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                   {QStringLiteral("after"), QStringLiteral("p"), QStringLiteral("1")}}));
    }

    // Another program is writing to the store (its transaction stays open for longer than a
    // statement's usual wait of 2 seconds): a recording waits for it and loses nothing. A wait
    // that runs out records nothing and is reported once, saying how long it waited.
    void recordingWaitsForAnotherWriter()
    {
        QVERIFY(准备数据库文件(数据库路径));
        std::unique_ptr<db::Connection> other;
        const auto holdWriting = [&] {
            other = openStore();
            加入数据库(other.get(), QStringLiteral("other"), QStringLiteral("p"), QStringLiteral("1"));
            return other != nullptr && other->inTransaction();
        };
        {
            ChildProcess child({holdWriting, [&] {
                                    QThread::msleep(3000);
                                    return 关闭连接(other);
                                }});
            QVERIFY(child.step());
            child.go();
            record({{QStringLiteral("mine"), QStringLiteral("p"), QStringLiteral("1")}});
            QVERIFY(child.done());
            QCOMPARE(child.finish(), 0);
        }
        QVERIFY(dialogs_->messages.isEmpty());
        QCOMPARE(stored(), (Triple{{QStringLiteral("mine"), QStringLiteral("p"), QStringLiteral("1")},
                                   {QStringLiteral("other"), QStringLiteral("p"), QStringLiteral("1")}}));

        ChildProcess child({holdWriting, [&] { return 关闭连接(other); }});
        QVERIFY(child.step());
        std::unique_ptr<db::Connection> cnn = openStore();
        QVERIFY(cnn);
        QVERIFY(!开始写入(*cnn, 300));
        加入数据库(cnn.get(), QStringLiteral("lost"), QStringLiteral("p"), QStringLiteral("1"));
        QVERIFY(!关闭连接(cnn));
        QCOMPARE(dialogs_->messages.size(), 1);
        const QString shown = dialogs_->messages.first().text;
        QVERIFY2(shown.startsWith(QStringLiteral("写入数据库失败！模板库正被其他程序写入，等了 1 秒")), qPrintable(shown));
        QVERIFY(child.step());
        QCOMPARE(child.finish(), 0);
        QCOMPARE(storedCount(), qint64(2));
    }

    // ---- a store reached through a symbolic link

    void symlinkedStoreIsCompactedWhereItPoints()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("real.dll"));
        QVERIFY(准备数据库文件(target));
        QVERIFY(QFile::link(target, 数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));
        QVERIFY(QFileInfo(数据库路径).isSymLink());
        QCOMPARE(QFileInfo(数据库路径).symLinkTarget(), target);
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(!QFile::exists(target + QStringLiteral("DDD")));
        // Later recordings through the link reach the compacted store itself.
        record({{QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}});
        数据库路径 = target;
        QCOMPARE(storedCount(), qint64(2));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // The copy cannot be written beside the file the link points to: the compaction refuses,
    // says why, and leaves the store and the link as they are.
    void symlinkedStoreThatCannotBeCompacted()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("real.dll"));
        QVERIFY(准备数据库文件(target));
        QVERIFY(QFile::link(target, 数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        QVERIFY(QDir().mkpath(target + QStringLiteral("DDD/inside")));  // a folder in the copy's place
        const QByteArray before = fileBytes(target);
        QString path;
        QString password;
        压缩说明 why;
        QVERIFY(!压缩数据库(path, password, &why));
        QVERIFY(!why.正被使用);
        QVERIFY(!why.原因.isEmpty());
        QCOMPARE(fileBytes(target), before);
        QVERIFY(QFileInfo(数据库路径).isSymLink());
        QCOMPARE(storedCount(), qint64(1));
    }

    // A link whose target is missing (a store on a disk that is not mounted, in a mount point
    // that is there or not): never removed, never replaced by a new store, nothing created where
    // it points; connecting says where it points and that nothing is there. Once the target is
    // back, the link is the store again.
    void danglingLinkIsNeverRemoved_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("its folder is there") << true;
        QTest::newRow("its folder is missing too") << false;
    }
    void danglingLinkIsNeverRemoved()
    {
        QFETCH(bool, folderThere);
        QTemporaryDir disk;
        const QString mountPoint = disk.filePath(QStringLiteral("mnt"));
        if (folderThere)
            QVERIFY(QDir().mkpath(mountPoint));
        const QString target = mountPoint + QStringLiteral("/qhd.dll");
        QVERIFY(QFile::link(target, 数据库路径));

        QVERIFY(!准备数据库文件(数据库路径));
        QString path;
        QString password;
        QVERIFY(!压缩数据库(path, password));
        std::unique_ptr<db::Connection> cnn;
        QVERIFY(!连接数据库(cnn, path, password));
        QCOMPARE(dialogs_->messages.size(), 1);
        const QString shown = dialogs_->messages.first().text;
        QVERIFY2(shown.startsWith(kNoStore) && shown.contains(target) && shown.contains(QStringLiteral("没有文件")), qPrintable(shown));
        清空数据表(QStringLiteral("CSS"));
        QVERIFY(!清空并压缩数据库());
        QVERIFY(QFileInfo(数据库路径).isSymLink());
        QCOMPARE(QFileInfo(数据库路径).symLinkTarget(), target);
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("qhd.dll")});

        QVERIFY(QDir().mkpath(mountPoint));
        QVERIFY(准备数据库文件(target));  // the disk is back
        dialogs_->messages.clear();
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        QCOMPARE(storedCount(), qint64(1));
        QVERIFY(dialogs_->messages.isEmpty());
        QVERIFY(QFileInfo(数据库路径).isSymLink());
    }

    // A link to something that is not a store is refused, and what it points to is never
    // touched.
    void symlinkToSomethingElse_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a text file") << false;
        QTest::newRow("a folder") << true;
    }
    void symlinkToSomethingElse()
    {
        QFETCH(bool, folder);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("other"));
        const QByteArray text("user settings, not a store\n");
        QVERIFY(folder ? QDir().mkpath(target) : writeBytes(target, text));
        QVERIFY(QFile::link(target, 数据库路径));
        QCOMPARE(准备数据库文件(数据库路径), !folder);
        QString path;
        QString password;
        QVERIFY(!压缩数据库(path, password));
        std::unique_ptr<db::Connection> cnn;
        QVERIFY(!连接数据库(cnn, path, password));
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY(dialogs_->messages.first().text.startsWith(folder ? kNoStore : kConnectFailed));
        if (!folder)
            QCOMPARE(fileBytes(target), text);
        QVERIFY(QFileInfo(数据库路径).isSymLink());
        QVERIFY(!QFile::exists(target + QStringLiteral("DDD")));
    }

    // ---- a store damaged inside

    void damagedStoreIsNeverListedAsEmpty()
    {
        QVERIFY(准备数据库文件(数据库路径));
        Triple many;
        for (int i = 0; i < 3000; ++i)
            many.append({QStringLiteral(".r%1").arg(i), QStringLiteral("background"), QString(100, QLatin1Char('a' + i % 26))});
        record(many);
        QVERIFY(damageStoreAfterFirstPage(数据库路径));
        std::unique_ptr<db::Connection> cnn = openStore();
        QVERIFY(cnn);  // its first page is sound
        bool ok = true;
        读取模板(*cnn, &ok);
        QVERIFY(!ok);
        QVERIFY(!cnn->lastError().isEmpty());
        QCOMPARE(模板总数(*cnn), qint64(-1));
        关闭连接(cnn);
    }

    // ---- stores of earlier versions and the sqlcipher shell

    // A store written by an earlier version (its key under the program's own collation QHNOCASE):
    // it opens, lists and counts its rows, and recording into it still ignores letter case (other
    // scripts too) and keeps the first row of a key, with the store's keys read ahead or asked one
    // by one. Its compaction writes it in the current form with the same rows, which behaves the
    // same.
    void storeOfAnEarlierVersion_data()
    {
        QTest::addColumn<qsizetype>("declarations");
        QTest::newRow("keys read ahead") << qsizetype(1000000);
        QTest::newRow("keys asked one by one") << qsizetype(0);
    }
    void storeOfAnEarlierVersion()
    {
        QFETCH(qsizetype, declarations);
        writeStoreOfAnEarlierVersion(数据库路径, {{QStringLiteral("h1"), QStringLiteral("color"), QStringLiteral("red")},
                                                 {QStringLiteral(".ärger"), QStringLiteral("content"), QStringLiteral("σοφία")},
                                                 {QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("'Arial'")}});
        QVERIFY(准备数据库文件(数据库路径));
        const Triple before = stored();
        QCOMPARE(before.size(), 3);
        QCOMPARE(before.first(), (QStringList{QStringLiteral(".ärger"), QStringLiteral("content"), QStringLiteral("σοφία")}));
        const Triple again{{QStringLiteral("H1"), QStringLiteral("COLOR"), QStringLiteral("RED")},
                           {QStringLiteral(".ÄRGER"), QStringLiteral("Content"), QStringLiteral("ΣΟΦΊΑ")},
                           {QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("Arial")}};
        const auto recordWithReadAhead = [&](const Triple& rows) {
            std::unique_ptr<db::Connection> cnn = openStore();
            QVERIFY(cnn);
            预读模板键(cnn.get(), declarations);
            for (const QStringList& d : rows)
                加入数据库(cnn.get(), d.at(0), d.at(1), d.at(2));
            QVERIFY(关闭连接(cnn));
        };
        recordWithReadAhead(again + Triple{{QStringLiteral("new"), QStringLiteral("a"), QStringLiteral("1")}});
        Triple expected = before;
        expected.insert(2, {QStringLiteral("new"), QStringLiteral("a"), QStringLiteral("1")});  // listed by TI
        QCOMPARE(stored(), expected);
        QCOMPARE(storedCount(), qint64(4));

        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));
        {
            db::Connection cnn;
            QVERIFY(cnn.Open(数据库路径, 数据库密码()));
            QCOMPARE(db::templateLayout(cnn), db::TableLayout::Digest);
        }
        QCOMPARE(stored(), expected);
        recordWithReadAhead(again + Triple{{QStringLiteral("NEW"), QStringLiteral("A"), QStringLiteral("1")},
                                           {QStringLiteral("newer"), QStringLiteral("a"), QStringLiteral("2")}});
        expected.insert(3, {QStringLiteral("newer"), QStringLiteral("a"), QStringLiteral("2")});
        QCOMPARE(stored(), expected);
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // Debian's own sqlcipher shell reads the store with nothing but what the README says (the
    // password and the page size): counting, selecting, comparing keys, ordering. A store of an
    // earlier version reads so once it has been compacted. Skipped where the shell is missing.
    void readableWithTheSqlcipherShell_data()
    {
        QTest::addColumn<bool>("earlierVersion");
        QTest::newRow("a store of this version") << false;
        QTest::newRow("a store of an earlier version, compacted") << true;
    }
    void readableWithTheSqlcipherShell()
    {
        QFETCH(bool, earlierVersion);
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (shell.isEmpty())
            QSKIP("Debian's sqlcipher shell is not installed (package sqlcipher).");
        const Triple rows{{QStringLiteral("h1"), QStringLiteral("color"), QStringLiteral("red")},
                          {QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("'Arial'")},
                          {QStringLiteral("a"), QStringLiteral("color"), QStringLiteral("#FFF")},
                          {QStringLiteral(".标题"), QStringLiteral("margin"), QStringLiteral("0")}};
        if (earlierVersion) {
            writeStoreOfAnEarlierVersion(数据库路径, rows);
            QString path;
            QString password;
            QVERIFY(压缩数据库(path, password));
        } else {
            QVERIFY(准备数据库文件(数据库路径));
            record(rows);
        }
        QProcess sqlcipher;
        sqlcipher.start(shell, {数据库路径});
        QVERIFY(sqlcipher.waitForStarted());
        sqlcipher.write(QStringLiteral("PRAGMA key = '%1';\n"
                                       "PRAGMA cipher_page_size = 8192;\n"
                                       "SELECT count(*) FROM CSS;\n"
                                       "SELECT TI || ' ' || VA FROM CSS WHERE PR = 'color' ORDER BY TI;\n"
                                       "SELECT VA FROM CSS WHERE ABC = 'p|font-family|Arial';\n"
                                       "SELECT TI FROM CSS WHERE TI LIKE '.%%' ORDER BY ABC;\n")
                            .arg(数据库密码())
                            .toUtf8());
        sqlcipher.closeWriteChannel();
        QVERIFY(sqlcipher.waitForFinished(60000));
        const QString err = QString::fromUtf8(sqlcipher.readAllStandardError());
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(QString::fromUtf8(sqlcipher.readAllStandardOutput()),
                 QStringLiteral("4\na #FFF\nh1 red\n'Arial'\n.标题\n"));
    }

    // One page of the table damaged a little (the store still opens): a recording, of one
    // declaration or of a walk's many, writes nothing and fails once with the damage message.
    void recordingIntoADamagedStoreFails()
    {
        QVERIFY(准备数据库文件(数据库路径));
        Triple many;
        for (int i = 0; i < 3000; ++i)
            many.append({QStringLiteral(".r%1").arg(i), QStringLiteral("background"), QString(100, QLatin1Char('a' + i % 26))});
        record(many);
        QVERIFY(damageStorePage(数据库路径, QFileInfo(数据库路径).size() / 8192 / 2, 100, 190));
        const QByteArray before = fileBytes(数据库路径);
        for (const qsizetype declarations : {qsizetype(0), qsizetype(1000000)}) {
            dialogs_->messages.clear();
            std::unique_ptr<db::Connection> cnn = openStore();
            QVERIFY(cnn);
            预读模板键(cnn.get(), declarations);
            加入数据库(cnn.get(), QStringLiteral("new"), QStringLiteral("p"), QStringLiteral("1"));
            QVERIFY(cnn->hasFailure());
            QVERIFY(!关闭连接(cnn));
            QCOMPARE(dialogs_->messages.size(), 1);
            QVERIFY2(dialogs_->messages.first().text.startsWith(QStringLiteral("写入数据库失败！"))
                         && dialogs_->messages.first().text.contains(QStringLiteral("损坏")),
                     qPrintable(dialogs_->messages.first().text));
            QCOMPARE(fileBytes(数据库路径), before);
        }
    }

    // ---- emptying

    void emptyTable()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}});
        清空数据表(QStringLiteral("CSS"));
        QCOMPARE(storedCount(), qint64(0));
        清空数据表(QStringLiteral("CSS"));  // an empty table empties again
        QCOMPARE(storedCount(), qint64(0));
        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    void emptyTableWithoutStore()
    {
        清空数据表(QStringLiteral("CSS"));
        QCOMPARE(dialogs_->texts(), QStringList{kNoStore});
    }

    void emptyTableNameIsNotSql()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        清空数据表(QStringLiteral("CSS WHERE 1 = 0; DROP TABLE CSS; --"));
        QCOMPARE(dialogs_->messages.size(), 1);  // no such table: reported, nothing deleted
        QVERIFY(dialogs_->messages.first().text.startsWith(QStringLiteral("清空数据表失败！")));
        QCOMPARE(storedCount(), qint64(1));
    }

    // ---- recording

    void recording_data()
    {
        QTest::addColumn<Triple>("offered");
        QTest::addColumn<Triple>("expected");  // in listing order (TI ignoring case, then the key)

        const QString a = QStringLiteral("a");
        QTest::newRow("letter case ignored, first kept")
            << Triple{{a, QStringLiteral("COLOR"), QStringLiteral("RED")}, {a, QStringLiteral("color"), QStringLiteral("red")},
                      {QStringLiteral("A"), QStringLiteral("Color"), QStringLiteral("Red")}}
            << Triple{{a, QStringLiteral("COLOR"), QStringLiteral("RED")}};
        QTest::newRow("non-ASCII letter case ignored")
            << Triple{{QStringLiteral(".ÄRGER"), QStringLiteral("content"), QStringLiteral("ΣΟΦΊΑ")},
                      {QStringLiteral(".ärger"), QStringLiteral("content"), QStringLiteral("σοφία")}}
            << Triple{{QStringLiteral(".ÄRGER"), QStringLiteral("content"), QStringLiteral("ΣΟΦΊΑ")}};
        QTest::newRow("quotes do not count in the key")
            << Triple{{QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("'Arial'")},
                      {QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("Arial")}}
            << Triple{{QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("'Arial'")}};
        QTest::newRow("unquoted first")
            << Triple{{QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("Arial")},
                      {QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("'Arial'")}}
            << Triple{{QStringLiteral("p"), QStringLiteral("font-family"), QStringLiteral("Arial")}};
        QTest::newRow("percent does not count in the key")
            << Triple{{QStringLiteral("div"), QStringLiteral("width"), QStringLiteral("50%")},
                      {QStringLiteral("div"), QStringLiteral("width"), QStringLiteral("50")}}
            << Triple{{QStringLiteral("div"), QStringLiteral("width"), QStringLiteral("50%")}};
        QTest::newRow("vertical bars are not escaped")
            << Triple{{QStringLiteral("a|b"), QStringLiteral("c"), QStringLiteral("v")},
                      {QStringLiteral("a"), QStringLiteral("b|c"), QStringLiteral("v")}}
            << Triple{{QStringLiteral("a|b"), QStringLiteral("c"), QStringLiteral("v")}};
        QTest::newRow("empty after cleaning")
            << Triple{{a, QStringLiteral("b"), QString()}, {a, QStringLiteral("b"), QStringLiteral("   ")},
                      {a, QStringLiteral("b"), QStringLiteral(" '%'%% ")}, {QStringLiteral("'"), QStringLiteral("b"), QStringLiteral("c")},
                      {a, QStringLiteral(" % "), QStringLiteral("c")}, {QString(), QStringLiteral("b"), QStringLiteral("c")}}
            << Triple{};
        QTest::newRow("a space between two apostrophes")
            << Triple{{QStringLiteral("q"), QStringLiteral("quotes"), QStringLiteral("' '")}}
            << Triple{{QStringLiteral("q"), QStringLiteral("quotes"), QStringLiteral("' '")}};
        QTest::newRow("only spaces are trimmed")
            << Triple{{QStringLiteral("  h1 "), QStringLiteral(" margin"), QStringLiteral("0 ")},
                      {QStringLiteral("h1"), QStringLiteral("margin"), QStringLiteral("0")},
                      {QStringLiteral("h1"), QStringLiteral("margin"), QStringLiteral("\t0\n")}}
            << Triple{{QStringLiteral("h1"), QStringLiteral("margin"), QStringLiteral("\t0\n")},
                      {QStringLiteral("h1"), QStringLiteral("margin"), QStringLiteral("0")}};
        QTest::newRow("statement text is data")
            << Triple{{QStringLiteral("x'); DROP TABLE CSS; --"), QStringLiteral("content"), QStringLiteral("'\"'; DELETE FROM CSS")},
                      {QStringLiteral("y"), QStringLiteral("content"), QStringLiteral("?1 ?2 :a @b $c")}}
            << Triple{{QStringLiteral("x'); DROP TABLE CSS; --"), QStringLiteral("content"), QStringLiteral("'\"'; DELETE FROM CSS")},
                      {QStringLiteral("y"), QStringLiteral("content"), QStringLiteral("?1 ?2 :a @b $c")}};
        QTest::newRow("Chinese text")
            << Triple{{QStringLiteral(".标题"), QStringLiteral("font-family"), QStringLiteral("\"微软雅黑\", 宋体")}}
            << Triple{{QStringLiteral(".标题"), QStringLiteral("font-family"), QStringLiteral("\"微软雅黑\", 宋体")}};
        // Beyond the BMP, and a lone surrogate (kept as UTF-8 makes it): the same bytes as ever, so
        // rows recorded before match.
        const QString astral = QStringLiteral("\"\U0001F600\" \"a\U00020000b\"");
        const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y");
        const QString loneStored = QString::fromUtf8(lone.toUtf8());
        QTest::newRow("beyond the BMP and a lone surrogate")
            << Triple{{QStringLiteral(".e"), QStringLiteral("content"), astral},
                      {QStringLiteral(".s"), QStringLiteral("content"), lone},
                      {QStringLiteral(".s"), QStringLiteral("content"), loneStored}}
            << Triple{{QStringLiteral(".e"), QStringLiteral("content"), astral},
                      {QStringLiteral(".s"), QStringLiteral("content"), loneStored}};
        const QString nulX = QStringLiteral("a") + QChar(0) + QStringLiteral("x");
        const QString nulY = QStringLiteral("a") + QChar(0) + QStringLiteral("y");
        QTest::newRow("NUL characters are kept and count")
            << Triple{{QStringLiteral("n"), QStringLiteral("content"), nulX}, {QStringLiteral("n"), QStringLiteral("content"), nulY},
                      {QStringLiteral("n"), QStringLiteral("content"), nulX.toUpper()}}
            << Triple{{QStringLiteral("n"), QStringLiteral("content"), nulX}, {QStringLiteral("n"), QStringLiteral("content"), nulY}};
        const QString big = QStringLiteral("url(data:image/png;base64,") + QString(100 * 1024, QLatin1Char('Q')) + QLatin1Char(')');
        QTest::newRow("100 KB value")
            << Triple{{QStringLiteral("i"), QStringLiteral("background"), big}, {QStringLiteral("i"), QStringLiteral("background"), big.toLower()},
                      {QStringLiteral("i"), QStringLiteral("background"), big + QLatin1Char(' ') + QLatin1Char('x')}}
            << Triple{{QStringLiteral("i"), QStringLiteral("background"), big},
                      {QStringLiteral("i"), QStringLiteral("background"), big + QLatin1Char(' ') + QLatin1Char('x')}};
        QTest::newRow("listing ignores letter case in its order")
            << Triple{{QStringLiteral("b"), QStringLiteral("p"), QStringLiteral("1")}, {QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("2")},
                      {QStringLiteral("a2"), QStringLiteral("p"), QStringLiteral("3")}}
            << Triple{{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("2")}, {QStringLiteral("a2"), QStringLiteral("p"), QStringLiteral("3")},
                      {QStringLiteral("b"), QStringLiteral("p"), QStringLiteral("1")}};
    }
    void recording()
    {
        QFETCH(Triple, offered);
        QFETCH(Triple, expected);
        QVERIFY(准备数据库文件(数据库路径));
        record(offered);
        const Triple rows = stored();
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i), expected.at(i));
        QCOMPARE(storedCount(), qint64(expected.size()));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // The digest a walk builds straight from a declaration's texts is the digest of its key as
    // recorded (ABC), or both say the declaration is not recorded.
    void digestFromTheTexts_data()
    {
        QTest::addColumn<QStringList>("declaration");
        QTest::newRow("plain") << QStringList{QStringLiteral("h1"), QStringLiteral("color"), QStringLiteral("red")};
        QTest::newRow("capitals, trimmed") << QStringList{QStringLiteral("  H1 "), QStringLiteral("COLOR "), QStringLiteral(" Red")};
        QTest::newRow("quotes and percent") << QStringList{QStringLiteral("a[href='x']"), QStringLiteral("width"), QStringLiteral("50% '")};
        QTest::newRow("tab and line break stay") << QStringList{QStringLiteral("p"), QStringLiteral("margin"), QStringLiteral("\t0\n")};
        QTest::newRow("other scripts") << QStringList{QStringLiteral(".ÄRGER"), QStringLiteral("content"), QStringLiteral("\"ΣΟΦΊΑΣ \u212A 标题\"")};
        QTest::newRow("beyond the BMP") << QStringList{QStringLiteral(".e"), QStringLiteral("content"), QStringLiteral("\"\U0001F600\U00010400\"")};
        QTest::newRow("lone surrogate") << QStringList{QStringLiteral(".s"), QStringLiteral("content"), QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")};
        QTest::newRow("NUL") << QStringList{QStringLiteral("n"), QStringLiteral("content"), QStringLiteral("a") + QChar(0) + QStringLiteral("B")};
        QTest::newRow("empty once cleaned") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" '%' ")};
        QTest::newRow("empty selector") << QStringList{QStringLiteral("   "), QStringLiteral("b"), QStringLiteral("c")};
    }
    void digestFromTheTexts()
    {
        QFETCH(QStringList, declaration);
        模板键 key;
        QByteArray scratch;
        const bool recorded = 建立模板键(declaration.at(0), declaration.at(1), declaration.at(2), key, scratch);
        db::KeyDigest digest{};
        QCOMPARE(模板键摘要(declaration.at(0), declaration.at(1), declaration.at(2), digest, scratch), recorded);
        if (recorded) {
            QVERIFY(digest == key.摘要);
            QVERIFY(digest == db::keyDigest(key.ABC()));
        }
    }

    void repeatsAcrossConnectionsAndRuns()
    {
        QVERIFY(准备数据库文件(数据库路径));
        const Triple sheet{{QStringLiteral("body"), QStringLiteral("margin"), QStringLiteral("0")},
                           {QStringLiteral("body"), QStringLiteral("margin"), QStringLiteral("0")},
                           {QStringLiteral("a:hover"), QStringLiteral("color"), QStringLiteral("#F00")}};
        record(sheet);
        QCOMPARE(storedCount(), qint64(2));
        record(sheet);  // another document
        QCOMPARE(storedCount(), qint64(2));
        QString path;
        QString password;
        QVERIFY(压缩数据库(path, password));  // a later run
        record(sheet + Triple{{QStringLiteral("BODY"), QStringLiteral("MARGIN"), QStringLiteral("0")},
                              {QStringLiteral("p"), QStringLiteral("margin"), QStringLiteral("0")}});
        QCOMPARE(storedCount(), qint64(3));
    }

    // With the store's keys read ahead (a store small beside the walk) or asked key by key (a
    // big one), the same rows come out: exact repeats, repeats in another letter case, keys
    // that are cleaned ("'" and "%"), and new declarations.
    void keysReadAhead_data()
    {
        QTest::addColumn<qsizetype>("declarations");
        QTest::newRow("read ahead") << qsizetype(1000000);
        QTest::newRow("asked key by key") << qsizetype(0);
    }
    void keysReadAhead()
    {
        QFETCH(qsizetype, declarations);
        QVERIFY(准备数据库文件(数据库路径));
        const Triple first{{QStringLiteral("body"), QStringLiteral("margin"), QStringLiteral("0")},
                           {QStringLiteral("a"), QStringLiteral("content"), QStringLiteral("'it''s'")},
                           {QStringLiteral("p"), QStringLiteral("width"), QStringLiteral("50%")}};
        record(first);
        std::unique_ptr<db::Connection> cnn = openStore();
        QVERIFY(cnn);
        预读模板键(cnn.get(), declarations);
        const Triple second = first + Triple{{QStringLiteral("BODY"), QStringLiteral("Margin"), QStringLiteral("0")},
                                             {QStringLiteral("A"), QStringLiteral("content"), QStringLiteral("'IT''S'")},
                                             {QStringLiteral("p"), QStringLiteral("width"), QStringLiteral("60%")}};
        for (const QStringList& d : second)
            加入数据库(cnn.get(), d.at(0), d.at(1), d.at(2));
        QVERIFY(关闭连接(cnn));
        QCOMPARE(stored(), (Triple{first.at(1), first.at(0), first.at(2), second.last()}));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // One connection is one transaction: others see its records once it is closed, and a
    // reader that stays open (the template browser) blocks neither the recording nor its commit.
    void recordsAppearWhenConnectionCloses()
    {
        QVERIFY(准备数据库文件(数据库路径));
        std::unique_ptr<db::Connection> browser = openStore();
        QVERIFY(browser);
        QCOMPARE(读取模板(*browser).size(), 0);

        std::unique_ptr<db::Connection> writer = openStore();
        QVERIFY(writer);
        加入数据库(writer.get(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        QCOMPARE(模板总数(*browser), qint64(0));
        QCOMPARE(读取模板(*browser).size(), 0);
        关闭连接(writer);
        QVERIFY(dialogs_->messages.isEmpty());
        QCOMPARE(模板总数(*browser), qint64(1));
        关闭连接(browser);
    }

    // A record never committed (the program ended in the middle) leaves the store as it was.
    void unfinishedRecordingLeavesStoreSound()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("kept"), QStringLiteral("p"), QStringLiteral("1")}});
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::unique_ptr<db::Connection> cnn;
            QString path;
            QString password;
            if (连接数据库(cnn, path, password)) {
                cnn->Execute(QStringLiteral("PRAGMA cache_size = 8"));  // changed pages reach the file early
                for (int i = 0; i < 2000; ++i)
                    加入数据库(cnn.get(), QStringLiteral(".lost%1").arg(i), QStringLiteral("p"), QString(300, QLatin1Char('v')));
            }
            _exit(0);  // ends without closing
        }
        int status = 0;
        waitpid(child, &status, 0);
        QCOMPARE(stored(), (Triple{{QStringLiteral("kept"), QStringLiteral("p"), QStringLiteral("1")}}));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // A full store: the recording goes on without recording, the failure is reported once, when
    // the connection closes, and the store stays sound with what it held before.
    void fullStoreReportedOnce()
    {
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("kept"), QStringLiteral("p"), QStringLiteral("1")}});
        std::unique_ptr<db::Connection> cnn = openStore();
        QVERIFY(cnn);
        QVERIFY(cnn->Execute(QStringLiteral("PRAGMA max_page_count = 40")));
        for (int i = 0; i < 400; ++i)
            加入数据库(cnn.get(), QStringLiteral(".r%1").arg(i), QStringLiteral("background"), QString(2000, QLatin1Char('a' + i % 26)) + QString::number(i));
        QVERIFY(cnn->hasFailure());
        QVERIFY(dialogs_->messages.isEmpty());  // not once per declaration
        关闭连接(cnn);
        QVERIFY(!cnn);
        QCOMPARE(dialogs_->messages.size(), 1);
        QVERIFY2(dialogs_->messages.first().text.startsWith(QStringLiteral("写入数据库失败！")), qPrintable(dialogs_->messages.first().text));
        dialogs_->messages.clear();
        const qint64 n = storedCount();
        QVERIFY2(n >= 1 && n < 401, qPrintable(QString::number(n)));
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // Recording into a store that cannot be written: the recording goes on, one message when
    // the connection closes, the store keeps its rows. The recording runs in a child process
    // that, when the tests run as root, drops to an unprivileged user (root ignores permissions).
    void readOnlyStore_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only data folder") << true;
    }
    void readOnlyStore()
    {
        QFETCH(bool, folderReadOnly);
        QVERIFY(准备数据库文件(数据库路径));
        record({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        const QFile::Permissions all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                       | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(folder_->path(), folderReadOnly ? all : all | write));
        QVERIFY(QFile::setPermissions(数据库路径, folderReadOnly ? read | write : read));

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(99);
            FakeDialogs shown;
            std::unique_ptr<db::Connection> cnn = openStore();
            if (!cnn)
                _exit(98);
            for (int i = 0; i < 50; ++i)
                加入数据库(cnn.get(), QStringLiteral("x%1").arg(i), QStringLiteral("y"), QStringLiteral("z"));
            const int beforeClose = int(shown.messages.size());
            关闭连接(cnn);
            const bool reported = shown.messages.size() == 1
                                  && shown.messages.first().text.startsWith(QStringLiteral("写入数据库失败！"));
            _exit(beforeClose == 0 && reported ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QFile::setPermissions(folder_->path(), all | QFile::WriteOwner);
        QFile::setPermissions(数据库路径, read | QFile::WriteOwner);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 99)
            QSKIP("No unprivileged user to run as.");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(stored(), (Triple{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}));
        QVERIFY(dialogs_->messages.isEmpty());
    }
};

QH_TEST_MAIN(TestStore)
#include "test_store.moc"

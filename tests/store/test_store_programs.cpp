// The template store as the two programs see it, run as processes: the window and qinghe-css
// find one store by one rule, a store that fails at commit fails the run, a damaged store is
// reported, and a store another program holds is not emptied under it.
#include "tests/support/damaged_store.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QString err;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
        const std::function<void()>& inChild = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A sheet of n rules with one distinct declaration of about 120 bytes each.
QByteArray manyRules(int n)
{
    QByteArray css;
    for (int i = 0; i < n; ++i)
        css += ".r" + QByteArray::number(i) + "{background:url(img/" + QByteArray(100, char('a' + i % 26))
               + ".png)}\n";
    return css;
}

const int kNobody = 65534;

}  // namespace

class TestStorePrograms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(QH_CLI_PATH)));
        QVERIFY(QFile::exists(QStringLiteral(QH_WINDOW_OPENER_PATH)));
        QVERIFY(root_.isValid());
        QVERIFY(QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void init()
    {
        data_ = std::make_unique<QTemporaryDir>();
        QVERIFY(data_->isValid());
        where_ = {QStringLiteral("--data-dir"), data_->path()};
    }

    // A document opened in the window, then `qinghe-css store count` from the same folder
    // counts its rows: both programs keep one store. Run from a build tree (bin/ beside
    // CMakeCache.txt) whose folder can be written, both keep it beside them; otherwise, and
    // always when installed, even where they may write (root may write into /usr/bin), both
    // keep it in the user's data folder and write nothing beside themselves.
    void bothProgramsShareTheStore_data()
    {
        QTest::addColumn<bool>("buildTree");
        QTest::addColumn<bool>("writable");
        QTest::newRow("build tree") << true << true;
        QTest::newRow("build tree, read-only") << true << false;
        QTest::newRow("installed, folder writable") << false << true;
    }
    void bothProgramsShareTheStore()
    {
        QFETCH(bool, buildTree);
        QFETCH(bool, writable);
        const QString base = root_.filePath(QStringLiteral("%1%2").arg(buildTree ? "tree" : "prefix", writable ? "-w" : "-r"));
        const QString programs = base + QStringLiteral("/bin");
        const QString home = base + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(programs) && QDir().mkpath(home));
        if (buildTree)
            QVERIFY(writeFile(base + QStringLiteral("/CMakeCache.txt"), "# a configured build folder\n"));
        const QString cli = programs + QStringLiteral("/qinghe-css");
        const QString window = programs + QStringLiteral("/qinghe-window");
        QVERIFY(QFile::copy(QStringLiteral(QH_CLI_PATH), cli));
        QVERIFY(QFile::copy(QStringLiteral(QH_WINDOW_OPENER_PATH), window));
        const QString sheet = base + QStringLiteral("/sheet.css");
        QVERIFY(writeFile(sheet, "h1 { color: red; margin: 0 }\np { color: red }\nh1 { COLOR: RED }\n"));
        const QFile::Permissions readAndRun = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(base, readAndRun | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(sheet, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        // Root may write anywhere: the read-only case then runs both programs as nobody.
        std::function<void()> asUser;
        if (!writable) {
            QVERIFY(QFile::setPermissions(programs, readAndRun));
            if (geteuid() == 0) {
                if (chown(home.toLocal8Bit().constData(), kNobody, kNobody) != 0)
                    QSKIP("No unprivileged user to run as.");
                asUser = [] {
                    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                        _exit(99);
                };
            }
        }
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        const Run opened = run(window, {sheet}, env, asUser);
        if (opened.code == 99)
            QSKIP("No unprivileged user to run as.");
        QVERIFY2(opened.code == 0, qPrintable(opened.err));
        const bool beside = buildTree && writable;
        const QString expected = beside ? programs : home + QStringLiteral("/data/青禾样式工坊");
        QCOMPARE(QString::fromUtf8(opened.out).trimmed(), expected);
        QVERIFY(QFile::exists(expected + QStringLiteral("/qhd.dll")));
        if (!beside)
            QCOMPARE(QDir(programs).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("qinghe-css"), QStringLiteral("qinghe-window")}));

        const Run counted = run(cli, {QStringLiteral("store"), QStringLiteral("count")}, env, asUser);
        QVERIFY2(counted.code == 0, qPrintable(counted.err));
        QCOMPARE(counted.out, QByteArray("3\n"));
    }

    // The store cannot take the run's records when they are committed (the file may not grow
    // past its size, as on a full disk): the message, exit status 1, the output all the same,
    // and the store as it was.
    void failedCommitFailsTheRun_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("decompose") << QStringLiteral("decompose");
        QTest::newRow("regenerate") << QStringLiteral("regenerate");
        QTest::newRow("urls") << QStringLiteral("urls");
    }
    void failedCommitFailsTheRun()
    {
        QFETCH(QString, command);
        const QString sheet = data_->filePath(QStringLiteral("many.css"));
        QVERIFY(writeFile(sheet, manyRules(3000)));
        QCOMPARE(cli(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where_).out, QByteArray("0\n"));
        const qint64 storeSize = QFileInfo(data_->filePath(QStringLiteral("qhd.dll"))).size();

        // No file of the run may grow past 64 KiB; the records stay in memory until the commit.
        // The program itself must keep the limit's signal from ending it.
        const Run r = cli(QStringList{command} + where_ + QStringList{sheet}, [] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("写入数据库失败！")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("磁盘已满")), qPrintable(r.err));
        QVERIFY(r.out.contains(".r2999") || r.out.contains("img/"));

        const Run after = cli(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where_);
        QCOMPARE(after.code, 0);
        QCOMPARE(after.out, QByteArray("0\n"));
        QCOMPARE(QFileInfo(data_->filePath(QStringLiteral("qhd.dll"))).size(), storeSize);
    }

    // The window program under the same limit: its recording fails with the full-disk message
    // and the program goes on (it is not ended by the limit's signal).
    void failedCommitInTheWindowIsReported()
    {
        const QString programs = data_->filePath(QStringLiteral("programs"));
        QVERIFY(QDir().mkpath(programs));
        const QString window = programs + QStringLiteral("/qinghe-window");
        QVERIFY(QFile::copy(QStringLiteral(QH_WINDOW_OPENER_PATH), window));
        const QString sheet = data_->filePath(QStringLiteral("many.css"));
        QVERIFY(writeFile(sheet, manyRules(3000)));
        // Not a build tree: the store goes to the user's data folder, here a folder of the test.
        const QString home = data_->filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        const Run r = run(window, {sheet}, env, [] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QVERIFY2(r.code == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.err.contains(QStringLiteral("写入数据库失败！")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("磁盘已满")), qPrintable(r.err));
    }

    // A store that opens but cannot be read to the end: list and count fail and say so; the
    // list is never printed as empty.
    void damagedStoreIsReported()
    {
        const QString sheet = data_->filePath(QStringLiteral("many.css"));
        QVERIFY(writeFile(sheet, manyRules(3000)));
        QCOMPARE(cli(QStringList{QStringLiteral("decompose")} + where_ + QStringList{sheet}).code, 0);
        QVERIFY(damageStoreAfterFirstPage(data_->filePath(QStringLiteral("qhd.dll"))));
        for (const QString& action : {QStringLiteral("list"), QStringLiteral("count")}) {
            const Run r = cli(QStringList{QStringLiteral("store"), action} + where_);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QStringLiteral("读取数据库失败！")), qPrintable(r.err));
            QVERIFY(r.out.isEmpty());
        }
    }

    // A store with one page damaged a little (bytes 100 to 190 of a page in the middle), which
    // opens: a recording into it, of a sheet it holds already (its keys read ahead) or of a new
    // one (the store checked before the first write), fails with the damage message and exit
    // status 1, the output written all the same, and leaves every byte of the file as it was.
    void recordingIntoADamagedStore_data()
    {
        QTest::addColumn<bool>("sameSheet");
        QTest::newRow("the sheet it holds") << true;
        QTest::newRow("a new sheet") << false;
    }
    void recordingIntoADamagedStore()
    {
        QFETCH(bool, sameSheet);
        const QString sheet = data_->filePath(QStringLiteral("many.css"));
        QVERIFY(writeFile(sheet, manyRules(12000)));  // a store of some 3 MB, read on several threads
        QCOMPARE(cli(QStringList{QStringLiteral("decompose")} + where_ + QStringList{sheet}).code, 0);
        const QString store = data_->filePath(QStringLiteral("qhd.dll"));
        QVERIFY(damageStorePage(store, QFileInfo(store).size() / 8192 / 2, 100, 190));
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        const QString other = data_->filePath(QStringLiteral("other.css"));
        QVERIFY(writeFile(other, "h1 { color: red }\n.new { margin: 0 }\n"));
        const Run r = cli(QStringList{QStringLiteral("decompose")} + where_ + QStringList{sameSheet ? sheet : other});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("写入数据库失败！")) && r.err.contains(QStringLiteral("损坏")), qPrintable(r.err));
        QVERIFY(r.out.contains(sameSheet ? ".r11999" : ".new"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
        QCOMPARE(QDir(data_->path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("many.css"), QStringLiteral("other.css"), QStringLiteral("qhd.dll")}));
    }

    // Another program holds the store (every connection holds a shared lock on the file):
    // `store clear` empties nothing, says the store is in use and exits 1.
    void clearWhileAnotherProgramHoldsTheStore()
    {
        const QString sheet = data_->filePath(QStringLiteral("few.css"));
        QVERIFY(writeFile(sheet, manyRules(5)));
        QCOMPARE(cli(QStringList{QStringLiteral("decompose")} + where_ + QStringList{sheet}).code, 0);
        const QByteArray store = QFile::encodeName(data_->filePath(QStringLiteral("qhd.dll")));
        const int held = ::open(store.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_SH), 0);
        const Run refused = cli(QStringList{QStringLiteral("store"), QStringLiteral("clear")} + where_);
        ::close(held);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("正被其他程序使用")), qPrintable(refused.err));
        QCOMPARE(cli(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where_).out, QByteArray("5\n"));

        QCOMPARE(cli(QStringList{QStringLiteral("store"), QStringLiteral("clear")} + where_).code, 0);
        QCOMPARE(cli(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where_).out, QByteArray("0\n"));
    }

    // A sheet big enough that its keys are built on several threads: the store holds each
    // distinct declaration once, and of two that differ only in letter case, at opposite ends of
    // the sheet, the first; into a fresh store and again into the full one.
    void bigSheetRecordsTheFirstOfEachKey()
    {
        QByteArray css = ".dup { COLOR: RED; Margin: 0 }\n";
        for (int i = 0; i < 30000; ++i)
            css += ".r" + QByteArray::number(i % 20000) + " { width: " + QByteArray::number(i % 20000 % 7) + "px }\n";
        css += ".DUP { color: red; margin: 0 }\n.last { width: 1px }\n";
        const QString sheet = data_->filePath(QStringLiteral("big.css"));
        QVERIFY(writeFile(sheet, css));
        for (int run = 0; run < 2; ++run) {
            const Run r = cli(QStringList{QStringLiteral("decompose")} + where_ + QStringList{sheet});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(cli(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where_).out, QByteArray("20003\n"));
        }
        const Run listed = cli(QStringList{QStringLiteral("store"), QStringLiteral("list")} + where_);
        QCOMPARE(listed.code, 0);
        QVERIFY(listed.out.contains(R"({"TI":".dup","PR":"COLOR","VA":"RED"})"));
        QVERIFY(listed.out.contains(R"({"TI":".dup","PR":"Margin","VA":"0"})"));
        QVERIFY(!listed.out.contains(".DUP"));
        QVERIFY(listed.out.contains(R"({"TI":".r19999","PR":"width","VA":)"));
    }

    // Sixteen first runs at once on an empty data folder, as `xargs -P 16` spreads files over
    // the cores, round after round: every run succeeds, every record of every run is in the
    // store, and nothing but the store is left in the folder.
    void parallelFirstRuns()
    {
        constexpr int kRuns = 16;
        constexpr int kRounds = 6;
        constexpr int kRules = 400;  // each with two declarations of their own
        QTemporaryDir sheets;
        QStringList files;
        for (int i = 0; i < kRuns; ++i) {
            QByteArray css;
            for (int j = 0; j < kRules; ++j)
                css += ".p" + QByteArray::number(i) + "-" + QByteArray::number(j) + "{color:#" + QByteArray::number(j, 16)
                       + ";margin:" + QByteArray::number(j) + "px}\n";
            files << sheets.filePath(QStringLiteral("s%1.css").arg(i));
            QVERIFY(writeFile(files.last(), css));
        }
        for (int round = 0; round < kRounds; ++round) {
            QTemporaryDir data;
            std::vector<std::unique_ptr<QProcess>> processes;
            for (const QString& file : std::as_const(files)) {
                processes.push_back(std::make_unique<QProcess>());
                processes.back()->setProcessEnvironment(env_);
                processes.back()->start(QStringLiteral(QH_CLI_PATH),
                                        {QStringLiteral("decompose"), QStringLiteral("--data-dir"), data.path(), file});
            }
            for (auto& process : processes) {
                QVERIFY(process->waitForFinished(120000));
                const QString err = QString::fromUtf8(process->readAllStandardError());
                QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(err)));
            }
            const Run counted = run(QStringLiteral(QH_CLI_PATH), {QStringLiteral("store"), QStringLiteral("count"), QStringLiteral("--data-dir"), data.path()}, env_);
            QCOMPARE(counted.out, QByteArray::number(kRuns * kRules * 2) + '\n');
            QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("qhd.dll")});
        }
    }

    // A store that is a symbolic link to nothing (on a disk that is not mounted): `store count`
    // and a recording fail, say where the link points and that nothing is there, and leave the
    // link as it is.
    void danglingLinkedStore()
    {
        const QString target = data_->filePath(QStringLiteral("unmounted/qhd.dll"));
        const QString store = data_->filePath(QStringLiteral("qhd.dll"));
        QVERIFY(QFile::link(target, store));
        const QString sheet = data_->filePath(QStringLiteral("few.css"));
        QVERIFY(writeFile(sheet, manyRules(5)));
        for (const QStringList& args : {QStringList{QStringLiteral("store"), QStringLiteral("count")},
                                        QStringList{QStringLiteral("decompose"), sheet}}) {
            const Run r = cli(args + where_);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(target) && r.err.contains(QStringLiteral("没有文件")), qPrintable(r.err));
            QVERIFY(QFileInfo(store).isSymLink());
            QCOMPARE(QFileInfo(store).symLinkTarget(), target);
            QVERIFY(!QFileInfo::exists(target));
        }
    }

private:
    Run cli(const QStringList& args, const std::function<void()>& inChild = {})
    {
        return run(QStringLiteral(QH_CLI_PATH), args, env_, inChild);
    }

    QTemporaryDir root_;
    std::unique_ptr<QTemporaryDir> data_;
    QStringList where_;
    QProcessEnvironment env_;
};

QH_TEST_MAIN(TestStorePrograms)
#include "test_store_programs.moc"

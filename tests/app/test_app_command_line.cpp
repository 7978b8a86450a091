// The command line's files and addresses as the documents the frame opens for them, and what
// the program answers on the console before any window exists.
#include "app/command_line.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Tests the command line at two levels. The first compares the list that 命令行文档列表 builds from raw
// arguments with the expected pairs of key and mode, inside the test process. The second starts
// the built program as a child process and judges it by exit code, standard output and standard
// error. Each test fetches its columns by the names its _data function gives them, so the two must
// change together; the metatype declared here lets lists of the document type travel through those
// columns.
Q_DECLARE_METATYPE(命令行文档)

namespace {

// The expected path is worked out from the current folder when the row is built, so the test holds
// wherever it is started: from /work, site.css becomes /work/site.css.
QString inWorkingFolder(const QString& name)
{
    return QDir::current().absoluteFilePath(name);
}

}  // namespace

class TestAppCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documents_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<命令行文档>>("expected");
        QTest::newRow("nothing") << QStringList{} << QList<命令行文档>{};
        QTest::newRow("one file: mode 1") << QStringList{"/tmp/a.css"} << QList<命令行文档>{{"/tmp/a.css", 1}};
        // Several files make one document, not two. Its key puts a bar before every path, the
        // first included, and keeps the order of the arguments, so b.css stays ahead of a.css.
        QTest::newRow("several files: mode 2 in the given order")
            << QStringList{"/tmp/b.css", "/tmp/a.css"} << QList<命令行文档>{{"|/tmp/b.css|/tmp/a.css", 2}};
        QTest::newRow("relative path from the working folder")
            << QStringList{"site.css"} << QList<命令行文档>{{inWorkingFolder("site.css"), 1}};
        // The escapes are the UTF-8 bytes of the two characters: %E6%A0%B7 is 样 and %E5%BC%8F is
        // 式. The key must hold the decoded local path, not the URL.
        QTest::newRow("file URL of a file manager")
            << QStringList{"file:///tmp/%E6%A0%B7%E5%BC%8F.css"} << QList<命令行文档>{{"/tmp/样式.css", 1}};
        QTest::newRow("a path keeps its spaces") << QStringList{"/tmp/ a b .css"} << QList<命令行文档>{{"/tmp/ a b .css", 1}};
        QTest::newRow("web address: mode 3, trimmed")
            << QStringList{"  https://example.com/page.html "} << QList<命令行文档>{{"https://example.com/page.html", 3}};
        QTest::newRow("scheme in capitals") << QStringList{"HTTP://example.com/"} << QList<命令行文档>{{"HTTP://example.com/", 3}};
        // The files are gathered across the addresses between them: four mixed arguments give
        // three documents, two of mode 3 in their given order and then one of mode 2.
        QTest::newRow("addresses each on their own, then the files")
            << QStringList{"/tmp/a.css", "http://a.example/", "/tmp/b.css", "https://b.example/"}
            << QList<命令行文档>{{"http://a.example/", 3}, {"https://b.example/", 3}, {"|/tmp/a.css|/tmp/b.css", 2}};
        QTest::newRow("no scheme: a file name")
            << QStringList{"www.example.com"} << QList<命令行文档>{{inWorkingFolder("www.example.com"), 1}};
        QTest::newRow("empty arguments are passed over")
            << QStringList{"", "   ", "/tmp/a.css"} << QList<命令行文档>{{"/tmp/a.css", 1}};
    }
    void documents()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<命令行文档>, expected);
        QCOMPARE(命令行文档列表(arguments), expected);
    }

    void withoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");  // a pattern standard output matches
        QTest::addColumn<QString>("err");  // a pattern standard error matches
        // An empty pattern in the last two columns does not mean "anything": it demands that the
        // stream stays empty, so help must leave standard error untouched.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("^用法：.*qinghe .*-v, --version.*文件或网址") << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("^用法：") << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("^qinghe " QH_VERSION "\n$") << QString();
        // Qt's options come first and name a platform that needs a display, yet the version must
        // still be printed with exit code 0.
        QTest::newRow("-v with Qt's own options") << QStringList{"-platform", "xcb", "-style", "fusion", "-v"} << 0
                                                  << QStringLiteral("^qinghe " QH_VERSION "\n$") << QString();
        QTest::newRow("a wrong option") << QStringList{"--fast", "a.css"} << 1 << QString() << QStringLiteral("^qinghe: .*fast");
        QTest::newRow("no display") << QStringList{"a.css"} << 1 << QString()
                                    << QStringLiteral("^qinghe: 没有可用的图形显示");
    }
    // --help, --version and a wrong option are answered on the console without a display; the
    // window needs one, and says so after the program's name.
    void withoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the environment of the test run, which may have a display or a
        // platform chosen through QT_QPA_PLATFORM. Without removing all three, the "no display"
        // row could open a real window.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QH_APP_PATH), arguments);
        // This is also false when the program could not be started, so a wrong QH_APP_PATH fails
        // here and not in the comparisons below.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), code);
        const QString stdoutText = QString::fromUtf8(process.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(process.readAllStandardError());
        // The empty pattern is handled apart because as a regular expression it would match every
        // text. The dot matches line breaks too, so the --help pattern can reach from the usage
        // line down to the argument's description.
        const auto matches = [](const QString& pattern, const QString& text) {
            return pattern.isEmpty() ? text.isEmpty()
                                     : QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text).hasMatch();
        };
        QVERIFY2(matches(out, stdoutText), qPrintable(stdoutText));
        QVERIFY2(matches(err, stderrText), qPrintable(stderrText));
    }
};

QH_TEST_MAIN(TestAppCommandLine)
#include "test_app_command_line.moc"

// The command line's files and addresses as the documents the frame opens for them.
#include "app/command_line.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QTest>

Q_DECLARE_METATYPE(命令行文档)

namespace {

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
        QTest::newRow("several files: mode 2 in the given order")
            << QStringList{"/tmp/b.css", "/tmp/a.css"} << QList<命令行文档>{{"|/tmp/b.css|/tmp/a.css", 2}};
        QTest::newRow("relative path from the working folder")
            << QStringList{"site.css"} << QList<命令行文档>{{inWorkingFolder("site.css"), 1}};
        QTest::newRow("file URL of a file manager")
            << QStringList{"file:///tmp/%E6%A0%B7%E5%BC%8F.css"} << QList<命令行文档>{{"/tmp/样式.css", 1}};
        QTest::newRow("a path keeps its spaces") << QStringList{"/tmp/ a b .css"} << QList<命令行文档>{{"/tmp/ a b .css", 1}};
        QTest::newRow("web address: mode 3, trimmed")
            << QStringList{"  https://example.com/page.html "} << QList<命令行文档>{{"https://example.com/page.html", 3}};
        QTest::newRow("scheme in capitals") << QStringList{"HTTP://example.com/"} << QList<命令行文档>{{"HTTP://example.com/", 3}};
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
};

QH_TEST_MAIN(TestAppCommandLine)
#include "test_app_command_line.moc"

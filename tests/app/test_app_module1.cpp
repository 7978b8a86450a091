// File names, folder levels and the start-menu entry.
#include "app/module1.h"
#include "data/program_identity.h"
#include "widgets/desktop.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Returns a marker text instead of an empty string when the file cannot be opened, so a missing
// entry shows up in a failed comparison as what it is.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Qt Test runs a slot once per row of the function with the same name plus _data. Folder,
// entry-text and installed-entry tests work in temporary folders, but the two start-menu tests
// share the real result of platform::userApplicationsFolder(), so they clear what they find there
// before they begin.
class TestAppModule1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bareFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("several dots") << "/home/u/site.main.css" << "site.main" << "css";
        // Five characters is the longest extension split off: "styles" has six, so the whole name
        // stays together and the extension is empty, while "style" in the next row is split.
        QTest::newRow("six-character extension") << "/tmp/theme.styles" << "theme.styles" << "";
        QTest::newRow("five-character extension") << "/tmp/theme.style" << "theme" << "style";
        QTest::newRow("trailing dot") << "/tmp/name." << "name" << "";
        QTest::newRow("address ending in slash") << "http://example.com/dir/" << "" << "";
        // The text after the last dot, "css?v=123456", has twelve characters and so does not count
        // as an extension. The next row's "css?1" has exactly five and does, query included.
        QTest::newRow("query after the last dot") << "http://example.com/a.css?v=123456"
                                                  << "a.css?v=123456" << "";
        QTest::newRow("short query") << "http://example.com/a.css?1" << "a" << "css?1";
        QTest::newRow("backslashes") << "C:\\css\\x.css" << "x" << "css";
        QTest::newRow("no dot") << "/tmp/README" << "README" << "";
        // Spaces are dropped around the name and the extension separately, not just at the ends of
        // the whole path.
        QTest::newRow("spaces around") << "  /tmp/ b .css  " << "b" << "css";
        // The last slash is the second one of "//", which leaves "example.com" to be split like a
        // file name.
        QTest::newRow("address without path") << "http://example.com" << "example" << "com";
    }
    void bareFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        // The extension comes back through this argument. The old value makes the rows with an
        // empty extension fail if the function leaves the argument untouched.
        QString type = QStringLiteral("stale");
        QCOMPARE(取纯文件名(path, type), name);
        QCOMPARE(type, extension);
    }

    void cleanName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("forbidden characters") << "a:b?c" << "abc";
        QTest::newRow("all forbidden") << "a/b\\c*d\"e<f>g|h" << "abcdefgh";
        QTest::newRow("dots at both ends") << "..name.." << "name";
        QTest::newRow("spaces around") << "  spaced name  " << "spaced name";
        QTest::newRow("three dots") << "..." << "";
        // Taking out the forbidden characters leaves "...", which the trimming of dots then
        // reduces to nothing.
        QTest::newRow("dots and forbidden only") << ".:.?.*" << "";
        // QChar(0) puts a real NUL into the text; the "!" behind it shows that the name goes on
        // past the NUL instead of ending there.
        QTest::newRow("line breaks and NUL") << QStringLiteral("one\r\ntwo\nthree\rfour") + QChar(0) + u'!'
                                             << "onetwothreefour!";
        // The dot becomes the first character only once "?" is gone, so dots have to be trimmed
        // after the forbidden characters are removed.
        QTest::newRow("dot after forbidden") << "?.hidden" << "hidden";
        QTest::newRow("Chinese kept") << "青禾软件" << "青禾软件";
    }
    void cleanName()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(清理文件名(name), cleaned);
    }

    void cleanNameCutsWholeCharacters()
    {
        const QString longName(100, QChar(0x9752));  // 300 bytes of UTF-8
        const QString cleaned = 清理文件名(longName);
        QVERIFY(cleaned.toUtf8().size() <= 250);
        // The limit counts UTF-8 bytes but the cut falls between characters: 83 characters of 3
        // bytes make 249, and an 84th would make 252, over the 250 allowed.
        QCOMPARE(cleaned, QString(83, QChar(0x9752)));
        const QString ascii(300, u'x');
        // With one byte per character the limit is reached exactly.
        QCOMPARE(清理文件名(ascii), QString(250, u'x'));
    }

    void folderLevels()
    {
        QTemporaryDir base;
        QVERIFY(QDir().mkpath(base.path() + QStringLiteral("/a")));
        // The marker lies in a level that exists beforehand; finding it afterwards shows that the
        // level was kept and not made anew.
        QFile marker(base.path() + QStringLiteral("/a/keep.txt"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("x");
        marker.close();

        const QString deep = base.path() + QStringLiteral("/a/b/c");
        QCOMPARE(创建多级文件夹(deep), deep);
        QVERIFY(QFileInfo(deep).isDir());
        QVERIFY(QFileInfo::exists(base.path() + QStringLiteral("/a/keep.txt")));
        // Everything exists already: nothing changes, the same path comes back.
        QCOMPARE(创建多级文件夹(deep), deep);

        // A trailing slash survives into the result, so the returned text equals the argument when
        // no level needed cleaning.
        const QString trailing = base.path() + QStringLiteral("/m/");
        QCOMPARE(创建多级文件夹(trailing), trailing);
        QVERIFY(QFileInfo(trailing).isDir());

        // Levels are cleaned before they are made: the result reports the cleaned path.
        QCOMPARE(创建多级文件夹(base.path() + QStringLiteral("/x:y/z?")), base.path() + QStringLiteral("/xy/z"));
        QVERIFY(QFileInfo(base.path() + QStringLiteral("/xy/z")).isDir());

        // An existing hidden level keeps its dot; a new one is cleaned.
        QVERIFY(QDir().mkpath(base.path() + QStringLiteral("/.hidden")));
        QCOMPARE(创建多级文件夹(base.path() + QStringLiteral("/.hidden/.new")), base.path() + QStringLiteral("/.hidden/new"));

        // A file in the way: the folder cannot be made.
        QFile blocker(base.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // An empty string is the sign of failure; "file" is a regular file, so no folder can exist
        // below it.
        QCOMPARE(创建多级文件夹(base.path() + QStringLiteral("/file/sub")), QString());
    }

    void desktopEntryContents_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/qinghe/qinghe" << "\"/opt/qinghe/qinghe\"";
        QTest::newRow("space") << "/opt/my app/qinghe" << "\"/opt/my app/qinghe\"";
        // Two layers of escaping add up. Quoting puts a backslash before each of the quote,
        // dollar, backquote and backslash, and the entry's string format then doubles every
        // backslash, so a quote gets two in front and a single backslash becomes four. A percent
        // sign is doubled because it would otherwise start a field code.
        QTest::newRow("reserved characters") << "/opt/a\"b$c`d\\e%f" << "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"";
    }
    void desktopEntryContents()
    {
        QFETCH(QString, target);
        QFETCH(QString, exec);
        QTemporaryDir base;
        QString folder = base.path() + QStringLiteral("/青禾软件");
        QVERIFY(QDir().mkpath(folder));
        创建快捷方式(QStringLiteral("青禾样式工坊"), QStringLiteral("分析CSS文件的最佳工具！"), target, folder);
        // The call changes its folder argument, adding the trailing slash. The expected text below
        // is put together after the call and relies on this for its Path line.
        QCOMPARE(folder, base.path() + QStringLiteral("/青禾软件/"));
        const QString expected = QStringLiteral("[Desktop Entry]\nType=Application\nName=青禾样式工坊\n"
                                                "Comment=分析CSS文件的最佳工具！\nExec=")
            + exec + QStringLiteral("\nPath=") + folder + QStringLiteral("\nTerminal=false\n");
        QCOMPARE(readText(folder + QStringLiteral("青禾样式工坊.desktop")), expected);
    }

    void desktopEntryRewrittenAtStart()
    {
        const QString apps = platform::userApplicationsFolder();
        QVERIFY(!apps.isEmpty());
        const QString entry = apps + QStringLiteral("/青禾软件/青禾样式工坊.desktop");
        // With the old entry gone, what is read next can only come from the call that follows.
        QFile::remove(entry);
        写开始菜单项();
        const QString first = readText(entry);
        QVERIFY(first.contains(QStringLiteral("Exec=\"") + platform::runningProgramPath() + u'"'));
        QVERIFY(first.contains(QStringLiteral("\nPath=") + apps + QStringLiteral("/青禾软件/\n")));

        // An entry that already exists but holds other text must be replaced: the second call has
        // to bring back exactly the text of the first.
        QFile stale(entry);
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("[Desktop Entry]\nName=old\n");
        stale.close();
        写开始菜单项();
        QCOMPARE(readText(entry), first);
        QVERIFY(程序文件夹.endsWith(u'/'));
    }

    void startMenuStepIsSilentWhenTheFolderCannotBeMade()
    {
        const QString apps = platform::userApplicationsFolder();
        // An earlier test may have left a real folder of this name, and a file could not be
        // created in its place.
        QDir(apps + QStringLiteral("/青禾软件")).removeRecursively();
        QDir().mkpath(apps);
        QFile blocker(apps + QStringLiteral("/青禾软件"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        写开始菜单项();  // must neither crash nor write anywhere else
        QVERIFY(QFileInfo(apps + QStringLiteral("/青禾软件")).isFile());
        // Were the empty result of the failed folder creation joined with the file name, the entry
        // would land in the root folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/青禾样式工坊.desktop")));
        // Taking the blocking file away lets the folder be made again by later calls.
        QFile::remove(apps + QStringLiteral("/青禾软件"));
    }

    // Installed, the program finds its package's menu entry beside it and writes no second
    // one; from a build folder it has none.
    void installedDesktopEntry_data()
    {
        QTest::addColumn<QString>("entryFile");   // relative to the prefix; empty: none made
        QTest::addColumn<bool>("entryAsFolder");
        QTest::addColumn<bool>("found");
        // The entry is looked for under the program's own desktop identifier, in
        // share/applications next to the bin folder that holds the program.
        const QString own = QStringLiteral("share/applications/") + 桌面标识() + QStringLiteral(".desktop");
        QTest::newRow("installed tree") << own << false << true;
        QTest::newRow("build folder") << QString() << false << false;
        QTest::newRow("another program's entry") << QStringLiteral("share/applications/other.desktop") << false << false;
        // The path exists in this row but is a folder, so mere existence must not be enough.
        QTest::newRow("a folder of that name") << own << true << false;
    }
    void installedDesktopEntry()
    {
        QFETCH(QString, entryFile);
        QFETCH(bool, entryAsFolder);
        QFETCH(bool, found);
        QTemporaryDir prefix;
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
        const QString program = prefix.filePath(QStringLiteral("bin/qinghe"));
        // Opening for writing creates an empty file, and the temporary object closes it at once;
        // the lookup needs no contents.
        QVERIFY(QFile(program).open(QIODevice::WriteOnly));
        if (!entryFile.isEmpty()) {
            const QString entry = prefix.filePath(entryFile);
            QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
            if (entryAsFolder)
                QVERIFY(QDir().mkdir(entry));
            else
                QVERIFY(QFile(entry).open(QIODevice::WriteOnly));
        }
        const QString result = 已安装的桌面项(program);
        QCOMPARE(!result.isEmpty(), found);
        // The result is a cleaned path, without steps such as "bin/..", so the expected one is
        // cleaned as well.
        if (found)
            QCOMPARE(result, QDir::cleanPath(prefix.filePath(entryFile)));
        QVERIFY(已安装的桌面项(QString()).isEmpty());
    }
};

QH_TEST_MAIN(TestAppModule1)
#include "test_app_module1.moc"

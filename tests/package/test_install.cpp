// `cmake --install` into a temporary prefix and `cpack -G DEB`: the installed tree holds the two
// programs, the web-page module, the desktop entry, the icon, the metainfo, the manual pages,
// the copyright file and the changelog, and nothing else; the validators of the desktop accept
// them; the manual pages cover every command and option the programs' help lists; the installed
// programs start; the Debian package carries the same files, names what the programs need at
// run time and passes lintian.
#include "tests/support/test_main.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The application id names the desktop entry, the metainfo and the icons, so the paths below are
// all built from this one value. QStringLiteral needs QH_APP_ID to be a string literal set by the
// build.
const QString kId = QStringLiteral(QH_APP_ID);

struct Run {
    // Stays -1 unless the program ended normally, so a test for 0 also catches a crash, a timeout
    // and a program that did not start.
    int exitCode = -1;
    QString output;  // standard output and error together
};

// Runs a program to its end and returns its exit code with everything it printed. A timeout, or a
// program that cannot be started, gives -1 and a short message in place of the output, so callers
// can show output as the reason in either case.
Run run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process really end before the QProcess object is
        // destroyed, which would otherwise happen while it is still running.
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // After a crash exitCode() has no meaning, so it is read only when the exit was normal.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Every file under the folder, relative to it, sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are included so that a stray dot file in the installed tree also shows up as a
    // difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting here and in expectedFiles() lets the two lists be
    // compared element by element.
    files.sort();
    return files;
}

// The complete list of installed files, relative to the prefix: 6 fixed names, 8 icon sizes, 4
// manual pages and 2 documents, 20 in all. installedFiles compares the tree with it exactly and
// debianPackage looks for the same names under ./usr/, so a newly installed file must be added
// here.
QStringList expectedFiles()
{
    QStringList files{QStringLiteral("bin/qinghe"), QStringLiteral("bin/qinghe-css"),
                      QStringLiteral(QH_WEB_MODULE_DIR "/libqinghe-css-web.so"),
                      QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"),
                      QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml"),
                      QStringLiteral("share/icons/hicolor/scalable/apps/") + kId + QStringLiteral(".svg")};
    // arg() replaces both %1 marks with the same number, so 48 gives
    // share/icons/hicolor/48x48/apps/.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kId + QStringLiteral(".png");
    for (const QString& folder : {QStringLiteral("share/man/man1/"), QStringLiteral("share/man/zh_CN/man1/")})
        files << folder + QStringLiteral("qinghe.1.gz") << folder + QStringLiteral("qinghe-css.1.gz");
    files << QStringLiteral("share/doc/qinghe/copyright") << QStringLiteral("share/doc/qinghe/changelog.gz");
    files.sort();
    return files;
}

// The text of a compressed file (a manual page, the changelog).
QString gunzipped(const QString& path)
{
    // A failed gzip gives an empty string rather than its error message, so a caller cannot
    // mistake that message for the file's text.
    const Run r = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return r.exitCode == 0 ? r.output : QString();
}

// An unreadable file gives an empty string; the callers then fail on the first line or tag they
// look for.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// The tests share one installed tree, made by initTestCase in prefix_, and one Debian package,
// made on demand in packages_. They only read from both, so they do not depend on each other's
// order.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir prefix_;
    // Kept apart from prefix_, because anything cpack leaves there would count as an unexpected
    // file in the installed tree.
    QTemporaryDir packages_;
    QString deb_;  // made once, by the first test that needs it

    // The Debian package of this build; empty (with the reason) when it cannot be made here.
    QString package(QString* why)
    {
        // Only a success is remembered. After a failure deb_ stays empty, so the next test that
        // asks tries again and gets its own reason.
        if (!deb_.isEmpty())
            return deb_;
        // Both callers search the reason for the words "not installed" to choose between skipping
        // and failing, so that wording must stay in the message.
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty()) {
            *why = QStringLiteral("dpkg-deb or dpkg-shlibdeps is not installed (Debian package dpkg-dev); ./test installs it");
            return {};
        }
        // -B sends the package to the temporary folder instead of the build tree, and --config
        // names the packaging settings the build generated. Packing may take five minutes, more
        // than the default limit of run().
        const Run pack = run(QStringLiteral(QH_CPACK_COMMAND),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages_.path(),
                              QStringLiteral("--config"), QStringLiteral(QH_BUILD_DIR "/CPackConfig.cmake")},
                             300000);
        // The name has to match the one cpack gives the file, version and architecture included;
        // with another name or on another architecture the file is not found and the call counts
        // as failed.
        const QString deb = packages_.filePath(QStringLiteral("qinghe_" QH_VERSION "_amd64.deb"));
        // The exit code alone is not enough: the file must also exist under the expected name, or
        // later steps would work on a path that leads nowhere.
        if (pack.exitCode != 0 || !QFileInfo::exists(deb)) {
            *why = pack.output;
            return {};
        }
        deb_ = deb;
        return deb_;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this once before the other tests and runs none of them if it fails.
        // --prefix overrides the configured install location, so nothing outside the temporary
        // folder is touched.
        const Run install = run(QStringLiteral(QH_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(QH_BUILD_DIR), QStringLiteral("--prefix"),
                                 prefix_.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void installedFiles()
    {
        // Comparing whole lists fails on a missing file as well as on an extra one.
        QCOMPARE(filesUnder(prefix_.path()), expectedFiles());
        for (const char* program : {"bin/qinghe", "bin/qinghe-css"})
            QVERIFY(QFileInfo(prefix_.filePath(QString::fromLatin1(program))).isExecutable());
        // Loading the image checks its real size, not just the folder name; a file that cannot be
        // decoded has size 0×0 and fails as well.
        QImage icon(prefix_.filePath(QStringLiteral("share/icons/hicolor/48x48/apps/") + kId + QStringLiteral(".png")));
        QCOMPARE(icon.size(), QSize(48, 48));
    }

    // "Open with" passes the files; the menu shows the Chinese name with the program's icon.
    void desktopEntry()
    {
        const QString entry = readText(prefix_.filePath(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop")));
        // Whole lines are compared, so "GenericName=" cannot pass for "Name=", nor can a longer
        // MimeType list pass for this one. %F is the desktop entry code for a list of files.
        for (const QString& line : {QStringLiteral("Exec=qinghe %F"), QStringLiteral("Name=青禾样式工坊"),
                                    QStringLiteral("Icon=") + kId, QStringLiteral("MimeType=text/css;"),
                                    QStringLiteral("Type=Application")})
            QVERIFY2(entry.split(u'\n').contains(line), qPrintable(line));
        const QString metainfo = readText(prefix_.filePath(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml")));
        // The launchable id ties the metainfo to the desktop entry, so it must be the installed
        // file's name, with its .desktop ending.
        QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kId + QStringLiteral(".desktop</launchable>")));
        QVERIFY(metainfo.contains(QStringLiteral("<name>青禾样式工坊</name>")));
        QVERIFY(metainfo.contains(QStringLiteral("<name xml:lang=\"en\">Qinghe Style Workshop</name>")));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        // Used only in the skip message, to tell the reader which Debian package brings the tool.
        QTest::addColumn<QString>("package");
        QTest::newRow("desktop-file-validate")
            << "desktop-file-validate"
            << QStringList{prefix_.filePath(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"))}
            << "desktop-file-utils";
        // --no-net keeps the check from fetching the web addresses in the metainfo, so the result
        // does not depend on a connection.
        QTest::newRow("appstreamcli validate")
            << "appstreamcli"
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           prefix_.filePath(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml"))}
            << "appstream";
        // This row gets the whole prefix instead of one file, so the metainfo is checked together
        // with the desktop entry and icons installed beside it.
        QTest::newRow("appstreamcli validate-tree")
            << "appstreamcli" << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix_.path()}
            << "appstream";
    }
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, package);
        // A missing validator skips the row instead of failing it; only a tool that ran and
        // returned an exit code other than 0 is a failure.
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian package %2); ./test installs it").arg(tool, package)));
        const Run check = run(program, arguments);
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    // The installed programs start from their new place and speak Chinese.
    void installedProgramsStart()
    {
        const Run window = run(prefix_.filePath(QStringLiteral("bin/qinghe")), {QStringLiteral("--help")});
        QVERIFY2(window.exitCode == 0, qPrintable(window.output));
        QVERIFY2(window.output.contains(QStringLiteral("用法")) && window.output.contains(QStringLiteral("显示版本信息")),
                 qPrintable(window.output));
        const Run version = run(prefix_.filePath(QStringLiteral("bin/qinghe")), {QStringLiteral("--version")});
        QVERIFY2(version.output.contains(QStringLiteral(QH_VERSION)), qPrintable(version.output));
        const Run batch = run(prefix_.filePath(QStringLiteral("bin/qinghe-css")), {QStringLiteral("--help")});
        QVERIFY2(batch.exitCode == 0 && batch.output.contains(QStringLiteral("qinghe-css decompose")), qPrintable(batch.output));
        // An address goes through the web-page module, found where it was installed.
        QTemporaryDir pages;
        QFile page(pages.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><style>h1{color:red}</style></head><body>x</body></html>");
        // Closing writes the buffered text to disk; the program started next reads the file from
        // another process and could otherwise find it empty.
        page.close();
        const Run web = run(prefix_.filePath(QStringLiteral("bin/qinghe-css")),
                            {QStringLiteral("decompose"), QStringLiteral("--no-store"), QUrl::fromLocalFile(page.fileName()).toString()});
        QVERIFY2(web.exitCode == 0 && web.output.contains(QStringLiteral("[1] h1")), qPrintable(web.output));
    }

    // An installed program never writes beside itself (as root it could, into /usr/bin): its
    // store is in the user's data folder.
    void installedProgramKeepsItsDataInTheUsersFolder()
    {
        QTemporaryDir home;
        QFile sheet(home.filePath(QStringLiteral("a.css")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("h1{color:red}");
        sheet.close();
        QProcess process;
        // HOME and both XDG folders point into a temporary folder, so the run neither reads nor
        // changes the data of whoever starts the tests.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(prefix_.filePath(QStringLiteral("bin/qinghe-css")), {QStringLiteral("decompose"), sheet.fileName()});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("data/青禾样式工坊/qhd.dll"))));
        // The test can write to its own prefix, so the absence of the file shows that the program
        // chose the user's folder, not that a write beside it was refused.
        QVERIFY(!QFileInfo::exists(prefix_.filePath(QStringLiteral("bin/qhd.dll"))));
    }

    // The manual pages, English and Chinese, name every command and option the help lists, and
    // the version.
    void manualPages_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("page");
        // Two programs times two folders give four rows, from man1/qinghe to
        // zh_CN/man1/qinghe-css; the row name shows which page is at fault.
        for (const char* program : {"qinghe", "qinghe-css"}) {
            for (const char* folder : {"man1", "zh_CN/man1"}) {
                const QString name = QString::fromLatin1(program);
                QTest::newRow(qPrintable(QString::fromLatin1(folder) + u'/' + name)) << name
                    << QStringLiteral("share/man/%1/%2.1.gz").arg(QString::fromLatin1(folder), name);
            }
        }
    }
    void manualPages()
    {
        QFETCH(QString, program);
        QFETCH(QString, page);
        // run() is not used here because the environment must change and only standard output is
        // wanted: a warning on standard error could contain something that looks like an option.
        QProcess helpRun;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With both variables gone, the help has to come out without an X display or a chosen
        // platform plugin, as on a plain console.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        helpRun.setProcessEnvironment(environment);
        helpRun.start(prefix_.filePath(QStringLiteral("bin/") + program), {QStringLiteral("--help")});
        QVERIFY(helpRun.waitForFinished(60000));
        const QString help = QString::fromUtf8(helpRun.readAllStandardOutput());
        QVERIFY2(helpRun.exitCode() == 0 && !help.isEmpty(), qPrintable(help));
        // roff writes "-" as "\-".
        const QString text = gunzipped(prefix_.filePath(page)).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        QVERIFY2(!text.isEmpty(), qPrintable(page));
        QVERIFY(text.contains(QStringLiteral(QH_VERSION)));
        QStringList names;
        // The look-behind refuses a match right after a word character or a hyphen, so
        // "qinghe-css" does not yield "-css" as an option, while "--no-store" is taken whole.
        static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
        for (auto m = option.globalMatch(help); m.hasNext();)
            names << m.next().captured();
        // Takes the command from help lines that start with two spaces and the program name: "
        // qinghe-css decompose " yields "decompose". MultilineOption lets ^ match at every line,
        // not only at the start of the text.
        static const QRegularExpression command(QStringLiteral("^  qinghe-css ([a-z]+) "), QRegularExpression::MultilineOption);
        for (auto m = command.globalMatch(help); m.hasNext();)
            names << m.next().captured(1);
        names.removeDuplicates();
        // Guards against an empty pass: if the help's layout changed and the patterns found next
        // to nothing, the loop below would have nothing to check and would succeed.
        QVERIFY(names.size() >= 3);
        for (const QString& name : std::as_const(names))
            QVERIFY2(text.contains(name), qPrintable(page + QStringLiteral(" lacks ") + name));
    }

    void debianPackage()
    {
        QString why;
        const QString deb = package(&why);
        // Missing packaging tools skip the test; any other reason, such as an error from cpack,
        // fails it below with cpack's output.
        if (deb.isEmpty() && why.contains(QStringLiteral("not installed")))
            QSKIP(qPrintable(why));
        QVERIFY2(!deb.isEmpty(), qPrintable(why));
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));

        const Run fields = run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Depends"),
                                         QStringLiteral("Version"), QStringLiteral("Description")});
        QVERIFY2(fields.exitCode == 0, qPrintable(fields.output));
        // The line end belongs to the search text, so a name such as qinghe-css would not match;
        // for the version below it likewise rules out an added suffix.
        QVERIFY(fields.output.contains(QStringLiteral("Package: qinghe\n")));
        QVERIFY(fields.output.contains(QStringLiteral("Version: " QH_VERSION "\n")));
        // The description is prose, not a list joined with ";".
        QVERIFY2(!fields.output.contains(u';'), qPrintable(fields.output));
        // From dpkg-shlibdeps, and what the programs load without linking it.
        for (const QString& needed : {QStringLiteral("libqt6webenginecore6"), QStringLiteral("libqt6widgets6"),
                                      QStringLiteral("libsqlcipher0"), QStringLiteral("qt6-qpa-plugins"),
                                      QStringLiteral("qt6-translations-l10n")})
            QVERIFY2(fields.output.contains(needed), qPrintable(needed + QStringLiteral(" missing in ") + fields.output));

        // dpkg-deb -c prints one line per entry with the path last, so searching for "./usr/", the
        // file and a line end matches complete paths only.
        const Run contents = run(dpkgDeb, {QStringLiteral("-c"), deb});
        QVERIFY2(contents.exitCode == 0, qPrintable(contents.output));
        for (const QString& file : expectedFiles())
            QVERIFY2(contents.output.contains(QStringLiteral("./usr/") + file + u'\n'), qPrintable(file));

        // The private module needs no ldconfig: the package has no maintainer scripts.
        QTemporaryDir control;
        // -e unpacks only the package's control files, which is where maintainer scripts and a
        // triggers file would be.
        const Run extracted = run(dpkgDeb, {QStringLiteral("-e"), deb, control.path()});
        QVERIFY2(extracted.exitCode == 0, qPrintable(extracted.output));
        for (const char* script : {"postinst", "postrm", "preinst", "prerm", "triggers"})
            QVERIFY2(!QFileInfo::exists(control.filePath(QString::fromLatin1(script))), script);
        // The changelog's entry is this version's.
        const QString changelog = gunzipped(prefix_.filePath(QStringLiteral("share/doc/qinghe/changelog.gz")));
        // Debian changelogs put the newest entry first, so the start of the text is the entry to
        // check. The closing bracket keeps a longer version from matching, as 1.2 would match 1.20
        // without it.
        QVERIFY2(changelog.startsWith(QStringLiteral("qinghe (" QH_VERSION ") ")), qPrintable(changelog));
    }

    // lintian finds no error and no warning in the package (informational tags may remain).
    void debianPackagePassesLintian()
    {
        const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
        if (lintian.isEmpty())
            QSKIP("lintian is not installed (Debian package lintian); ./test installs it");
        QString why;
        // Reuses the package if an earlier test already made it; when this test runs alone, it is
        // built here.
        const QString deb = package(&why);
        if (deb.isEmpty() && why.contains(QStringLiteral("not installed")))
            QSKIP(qPrintable(why));
        QVERIFY2(!deb.isEmpty(), qPrintable(why));
        // --fail-on makes lintian's exit code report errors and warnings alike. The limit is ten
        // minutes, as the package is unpacked and examined in full.
        const Run check = run(lintian, {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb}, 600000);
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        // A second check on the printed tags themselves: lintian starts an error line with "E: "
        // and a warning line with "W: ", and the pattern looks for these at the start of every
        // line.
        static const QRegularExpression tag(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
        QVERIFY2(!check.output.contains(tag), qPrintable(check.output));
    }
};

QH_TEST_MAIN(TestInstall)
#include "test_install.moc"

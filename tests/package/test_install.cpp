// `cmake --install` into a temporary prefix and `cpack -G DEB`: the installed tree holds the two
// programs, the desktop entry, the icon and the metainfo, and nothing else; the validators of
// the desktop accept them; the installed programs start; the Debian package carries the same
// files and names what the programs need at run time.
#include "tests/support/test_main.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString kId = QStringLiteral(QH_APP_ID);

struct Run {
    int exitCode = -1;
    QString output;  // standard output and error together
};

Run run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Every file under the folder, relative to it, sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList expectedFiles()
{
    QStringList files{QStringLiteral("bin/qinghe"), QStringLiteral("bin/qinghe-css"),
                      QStringLiteral(QH_WEB_MODULE_DIR "/libqinghe-css-web.so"),
                      QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"),
                      QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml"),
                      QStringLiteral("share/icons/hicolor/scalable/apps/") + kId + QStringLiteral(".svg")};
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kId + QStringLiteral(".png");
    files.sort();
    return files;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir prefix_;

private Q_SLOTS:
    void initTestCase()
    {
        const Run install = run(QStringLiteral(QH_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(QH_BUILD_DIR), QStringLiteral("--prefix"),
                                 prefix_.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void installedFiles()
    {
        QCOMPARE(filesUnder(prefix_.path()), expectedFiles());
        for (const char* program : {"bin/qinghe", "bin/qinghe-css"})
            QVERIFY(QFileInfo(prefix_.filePath(QString::fromLatin1(program))).isExecutable());
        QImage icon(prefix_.filePath(QStringLiteral("share/icons/hicolor/48x48/apps/") + kId + QStringLiteral(".png")));
        QCOMPARE(icon.size(), QSize(48, 48));
    }

    // "Open with" passes the files; the menu shows the Chinese name with the program's icon.
    void desktopEntry()
    {
        const QString entry = readText(prefix_.filePath(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop")));
        for (const QString& line : {QStringLiteral("Exec=qinghe %F"), QStringLiteral("Name=青禾样式工坊"),
                                    QStringLiteral("Icon=") + kId, QStringLiteral("MimeType=text/css;"),
                                    QStringLiteral("Type=Application")})
            QVERIFY2(entry.split(u'\n').contains(line), qPrintable(line));
        const QString metainfo = readText(prefix_.filePath(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml")));
        QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kId + QStringLiteral(".desktop</launchable>")));
        QVERIFY(metainfo.contains(QStringLiteral("<name>青禾样式工坊</name>")));
        QVERIFY(metainfo.contains(QStringLiteral("<name xml:lang=\"en\">Qinghe Style Workshop</name>")));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("package");
        QTest::newRow("desktop-file-validate")
            << "desktop-file-validate"
            << QStringList{prefix_.filePath(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"))}
            << "desktop-file-utils";
        QTest::newRow("appstreamcli validate")
            << "appstreamcli"
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           prefix_.filePath(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml"))}
            << "appstream";
        QTest::newRow("appstreamcli validate-tree")
            << "appstreamcli" << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix_.path()}
            << "appstream";
    }
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, package);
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
        QVERIFY2(version.output.contains(QStringLiteral("1.3.926")), qPrintable(version.output));
        const Run batch = run(prefix_.filePath(QStringLiteral("bin/qinghe-css")), {QStringLiteral("--help")});
        QVERIFY2(batch.exitCode == 0 && batch.output.contains(QStringLiteral("qinghe-css decompose")), qPrintable(batch.output));
        // An address goes through the web-page module, found where it was installed.
        QTemporaryDir pages;
        QFile page(pages.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><style>h1{color:red}</style></head><body>x</body></html>");
        page.close();
        const Run web = run(prefix_.filePath(QStringLiteral("bin/qinghe-css")),
                            {QStringLiteral("decompose"), QStringLiteral("--no-store"), QUrl::fromLocalFile(page.fileName()).toString()});
        QVERIFY2(web.exitCode == 0 && web.output.contains(QStringLiteral("[1] h1")), qPrintable(web.output));
    }

    void debianPackage()
    {
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        if (dpkgDeb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
            QSKIP("dpkg-deb or dpkg-shlibdeps is not installed (Debian package dpkg-dev); ./test installs it");
        QTemporaryDir out;
        const Run pack = run(QStringLiteral(QH_CPACK_COMMAND),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out.path(),
                              QStringLiteral("--config"), QStringLiteral(QH_BUILD_DIR "/CPackConfig.cmake")},
                             300000);
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
        const QString deb = out.filePath(QStringLiteral("qinghe_1.3.926_amd64.deb"));
        QVERIFY2(QFileInfo::exists(deb), qPrintable(pack.output));

        const Run fields = run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Depends")});
        QVERIFY2(fields.exitCode == 0, qPrintable(fields.output));
        QVERIFY(fields.output.contains(QStringLiteral("Package: qinghe\n")));
        // From dpkg-shlibdeps, and what the programs load without linking it.
        for (const QString& needed : {QStringLiteral("libqt6webenginecore6"), QStringLiteral("libqt6widgets6"),
                                      QStringLiteral("libsqlcipher0"), QStringLiteral("qt6-qpa-plugins"),
                                      QStringLiteral("qt6-translations-l10n")})
            QVERIFY2(fields.output.contains(needed), qPrintable(needed + QStringLiteral(" missing in ") + fields.output));

        const Run contents = run(dpkgDeb, {QStringLiteral("-c"), deb});
        QVERIFY2(contents.exitCode == 0, qPrintable(contents.output));
        for (const QString& file : expectedFiles())
            QVERIFY2(contents.output.contains(QStringLiteral("./usr/") + file + u'\n'), qPrintable(file));
    }
};

QH_TEST_MAIN(TestInstall)
#include "test_install.moc"

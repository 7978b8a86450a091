// The @import rules of local files: which ones a browser follows, the order of the sheets they
// bring in (each before the sheet that imports it), and what is named when an import is not
// read: a missing file, something that is no file, an address on the network, a cycle, too many.
#include "rules/file_loading.h"
#include "rules/html_document.h"
#include "rules/sheet_imports.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using Files = QList<QPair<QString, QByteArray>>;

// The first test works on parsed text alone. The others write real files into a temporary folder
// and load them through a document, because order, cycles and failures show only when imports are
// followed.
class TestFileImports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whichImportsCount_data();
    void whichImportsCount();
    void sheetsOfAFile_data();
    void sheetsOfAFile();
    void severalFilesKeepTheirOrder();
    void tooManyImports();
};

void TestFileImports::whichImportsCount_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("followed");  // address, or address|condition
    // Three spellings of an address: a quoted string, a bare url and a quoted url with blanks
    // inside the parentheses. The quotes and blanks are not part of the address.
    QTest::newRow("string and url()") << "@import \"a.css\";@import url(b.css);@import url( 'c.css' );a{}"
                                      << QStringList{"a.css", "b.css", "c.css"};
    // Whatever follows the address is kept as one condition text; layer, supports and the media
    // query are not taken apart.
    QTest::newRow("conditions") << "@import url(a.css) screen and (min-width: 600px);@import 'b.css' layer(x) supports(display: grid) print;"
                                << QStringList{"a.css|screen and (min-width: 600px)", "b.css|layer(x) supports(display: grid) print"};
    // In CSS \61 is the character with hexadecimal code 61, the letter a; the dot after it is no
    // hex digit and ends the escape. An escaped dot is just a dot. The at-keyword matches in any
    // letter case.
    QTest::newRow("escapes and letter case") << "@IMPORT \"\\61.css\";@Import url(b\\.css);"
                                             << QStringList{"a.css", "b.css"};
    // A @layer statement that ends in a semicolon may stand before imports. The row below with a
    // @layer block shows that the block form closes the list.
    QTest::newRow("after @charset and @layer statements") << "@charset \"utf-8\";@layer base, theme;@import \"a.css\";"
                                                          << QStringList{"a.css"};
    QTest::newRow("after a rule: ignored") << "@import \"a.css\";p{}@import \"b.css\";" << QStringList{"a.css"};
    QTest::newRow("after a grouping rule: ignored") << "@media print{p{}}@import \"a.css\";" << QStringList{};
    QTest::newRow("after @namespace: ignored") << "@namespace svg url(http://www.w3.org/2000/svg);@import \"a.css\";"
                                               << QStringList{};
    QTest::newRow("after a @layer block: ignored") << "@layer x{p{}}@import \"a.css\";" << QStringList{};
    QTest::newRow("inside a block: ignored") << "@media screen{@import \"a.css\";}" << QStringList{};
    // An import without a string or url is skipped, but it does not end the run of imports the way
    // a style rule does, so b.css is still found.
    QTest::newRow("no address: ignored, the next one counts") << "@import;@import screen;@import \"b.css\";"
                                                              << QStringList{"b.css"};
    QTest::newRow("in a comment: nothing") << "/* @import \"a.css\"; */p{}" << QStringList{};
}

void TestFileImports::whichImportsCount()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, followed);
    html::StyleSheet parsed;
    // Fills the sheet's parsed form, which the loop below dereferences, so it has to come first.
    html::fillRules(&parsed, sheet);
    QStringList found;
    for (const html::SheetImport& import : html::importsOf(*parsed.parsed))
        found << (import.condition.isEmpty() ? import.url : import.url + u'|' + import.condition);
    QCOMPARE(found, followed);
}

void TestFileImports::sheetsOfAFile_data()
{
    // The first file of a row is the one that is opened; the others are reached through imports or
    // not at all.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("sheets");  // name<importer, in the document's order
    QTest::addColumn<bool>("read");           // every file was read
    QTest::addColumn<QString>("message");     // shown: what it contains
    QTest::addColumn<QString>("note");        // noted: what it contains

    // Depth first: main asks for a, a asks for c, so c and a come before anything of b. Then b
    // brings c again, since a sheet imported twice without a cycle is read twice. The address
    // ../c.css is resolved from the folder of b, not from that of main.
    QTest::newRow("each before the sheet that imports it")
        << Files{{"main.css", "@import \"a.css\";@import url(sub/b.css);.main{}"},
                 {"a.css", "@import \"c.css\";.a{}"}, {"c.css", ".c{}"}, {"sub/b.css", "@import \"../c.css\";.b{}"}}
        << QStringList{"c<a", "a<main", "c<b", "b<main", "main"} << true << QString() << QString();
    // Here main imports a, which imports main again. The second main is not read, and this counts
    // as a note, not a failure: the result stays true and no dialog appears.
    QTest::newRow("a cycle is named and not read again")
        << Files{{"main.css", "@import \"a.css\";.main{}"}, {"a.css", "@import \"main.css\";.a{}"}}
        << QStringList{"a<main", "main"} << true << QString() << QStringLiteral("样式表循环导入，没有再次读取：");
    // A missing import makes the result false and is shown in a dialog, yet a.css after it and
    // main itself are still loaded.
    QTest::newRow("a missing import is named, the rest kept")
        << Files{{"main.css", "@import \"gone.css\";@import \"a.css\";.main{}"}, {"a.css", ".a{}"}}
        << QStringList{"a<main", "main"} << false << QStringLiteral("导入的样式表不存在：") << QString();
    // The file sub/x.css is there just so that the folder sub exists for the import to hit.
    QTest::newRow("a folder is no sheet")
        << Files{{"main.css", "@import \"sub\";.main{}"}, {"sub/x.css", ""}}
        << QStringList{"main"} << false << QStringLiteral("导入的不是普通文件") << QString();
    QTest::newRow("an address on the network is not read from a file")
        << Files{{"main.css", "@import url(https://fonts.example/a.css);.main{}"}}
        << QStringList{"main"} << true << QString() << QStringLiteral("本地文件只读取本地的导入样式表，没有读取：https://fonts.example/a.css");
    // The length is given explicitly because the data begins with a zero byte, at which a plain C
    // string would end.
    QTest::newRow("a binary import is refused")
        << Files{{"main.css", "@import \"bin.css\";.main{}"}, {"bin.css", QByteArray("\0\1\2\3", 4)}}
        << QStringList{"main"} << false << QStringLiteral("无法读取导入的样式表") << QString();
}

void TestFileImports::sheetsOfAFile()
{
    QFETCH(Files, files);
    QFETCH(QStringList, sheets);
    QFETCH(bool, read);
    QFETCH(QString, message);
    QFETCH(QString, note);
    QTemporaryDir dir;
    for (const auto& [name, bytes] : files) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        // Declared inside the loop so that each file is closed, and its bytes are on disk, before
        // the loading below.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FakeDialogs dialogs;
    html::Document document;
    QCOMPARE(读入单个文件(document, dir.filePath(files.first().first)), read);
    QStringList found;
    for (int i = 0; i < document.styleSheets().length(); ++i) {
        const html::StyleSheet* sheet = document.styleSheets().item(i);
        // Paths are cut down to the name without folder and suffix, since the temporary folder
        // differs from run to run. The importer follows after <, and the opened file has none.
        const QString name = QFileInfo(sheet->href).completeBaseName();
        found << (sheet->importedBy.isEmpty() ? name : name + u'<' + QFileInfo(sheet->importedBy).completeBaseName());
        // The sheets here that get loaded hold one style rule apiece; their @import lines must not
        // be counted as rules.
        QCOMPARE(sheet->ruleCount(), 1);
    }
    QCOMPARE(found, sheets);
    // The file's own sheet is the last, under the path as given.
    QCOMPARE(document.styleSheets().item(document.styleSheets().length() - 1)->href, dir.filePath(files.first().first));
    // Read failures go to one dialog, while notes stay in the document. The checks on both, and on
    // the empty error list at the end, make sure that a case lands in the right place and nowhere
    // else.
    QCOMPARE(dialogs.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QVERIFY2(dialogs.messages.first().text.contains(message), qPrintable(dialogs.messages.first().text));
        QCOMPARE(dialogs.messages.first().icon, platform::MessageIcon::Critical);
    }
    QCOMPARE(document.notes().size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QVERIFY2(document.notes().first().contains(note), qPrintable(document.notes().first()));
    QVERIFY(document.errors().isEmpty());
}

void TestFileImports::severalFilesKeepTheirOrder()
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        // The path is returned even if the file could not be written; the loading below would then
        // fail and show it.
        return file.fileName();
    };
    write(QStringLiteral("shared.css"), ".shared{}");
    const QString one = write(QStringLiteral("one.css"), "@import \"shared.css\";.one{}");
    const QString two = write(QStringLiteral("two.css"), "@import \"shared.css\";.two{}");
    FakeDialogs dialogs;
    html::Document document;
    // The list order decides the sheet order, and the imports of the first file come before
    // anything of the second.
    QVERIFY(读入多个文件(document, {one, two}));
    QStringList selectors;
    for (int i = 0; i < document.styleSheets().length(); ++i)
        selectors << document.styleSheets().item(i)->rule(0).selectorText;
    // Each file with the sheet it imports, as browsers apply them: the shared one twice.
    QCOMPARE(selectors, (QStringList{".shared", ".one", ".shared", ".two"}));
}

void TestFileImports::tooManyImports()
{
    // A chain of files, each importing the next: past 500 the rest is named and not read.
    QTemporaryDir dir;
    // Files s0 to s600 exist, well beyond the limit, so the chain is stopped by the count and not
    // by a missing file. The last one names s601.css, which does not exist; reaching it would be
    // reported as a missing import.
    for (int i = 0; i <= 600; ++i) {
        QFile file(dir.filePath(QStringLiteral("s%1.css").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("@import \"s%1.css\";.s%2{}").arg(i + 1).arg(i).toUtf8());
    }
    FakeDialogs dialogs;
    html::Document document;
    // Stopping at the limit is not a failure: the sheets read so far are kept and the result is
    // true.
    QVERIFY(读入单个文件(document, dir.filePath(QStringLiteral("s0.css"))));
    // The opened file does not count towards the 500: s0 and the imports s1 to s500 make 501. As
    // an import comes before its importer, the deepest one read, s500, is item 0 and s0 is the
    // last.
    QCOMPARE(document.styleSheets().length(), 501);
    QCOMPARE(document.styleSheets().item(0)->rule(0).selectorText, QStringLiteral(".s500"));
    // One note for the whole cut, not one for each file left out.
    QCOMPARE(document.notes().size(), 1);
    QVERIFY2(document.notes().first().contains(QStringLiteral("超过 500 个")), qPrintable(document.notes().first()));
}

QH_TEST_MAIN(TestFileImports)
#include "test_file_imports.moc"

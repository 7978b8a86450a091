// The HTML engine on local files: reading, decoding, parsing and every kind of bad file,
// the document object model, and the hidden browser on about:blank (no browser process).
#include "rules/html_document.h"
#include "web/browser.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Returns the full path of a new file holding exactly these bytes. The QFile is destroyed on
// return, which flushes and closes it, so a caller can load the path at once.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. QVERIFY cannot be used here, since it expands to a
    // plain return and this function returns a value; qFatal ends the run instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// GB18030 is not one of Qt's built-in encodings, so the encoder looks it up by name and needs a Qt
// that offers a converter for it.
QByteArray gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QByteArray utf16(const QString& text, bool littleEndian)
{
    // WriteBom puts the byte order mark in front: FF FE for little endian, FE FF for big endian.
    // Without the flag the bytes would carry no mark, and the "with BOM" rows would test something
    // else.
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// Child processes of this test (a started browser engine would show up here).
QStringList childProcesses()
{
    QStringList children;
    const QString self = QString::number(::getpid());
    // This lists every folder, not just the numeric process ones. Those without a status file fail
    // to open below and are skipped, as is a process that ended after the listing.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        // The newlines on both sides make the number match as a whole: with pid 12, "PPid: 123"
        // does not count. What is kept is the first line of the status text, the one with the
        // process name, so lists are compared by name and not by pid.
        if (text.contains(QStringLiteral("\nPPid:\t%1\n").arg(self)))
            children << text.section(QLatin1Char('\n'), 0, 0);
    }
    return children;
}

}  // namespace

class TestHtmlFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesLocalFiles_data();
    void decodesLocalFiles();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesUnreadableFile();
    void mapsRulesToTheObjectModel();
    void documentKeepsSheetsInOrder();
    void documentWritesPreviewPage();
    void loadsFiftyMegabytes();
    void blankBrowserNeedsNoBrowserProcess();
};

// Every row but the last carries the same rule in other bytes and expects the same selector and
// style, so only the decoding differs. An empty encoding column means that the recorded name is
// not compared.
void TestHtmlFiles::decodesLocalFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QByteArray>("encoding");

    const QString chinese = QStringLiteral(".标题 { font-family: \"微软雅黑\"; color: #FFF }");
    QTest::newRow("utf-8") << chinese.toUtf8() << QStringLiteral(".标题")
                           << QStringLiteral("font-family:\"微软雅黑\";color:#FFF") << QByteArray("UTF-8");
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + chinese.toUtf8()
                                    << QStringLiteral(".标题")
                                    << QStringLiteral("font-family:\"微软雅黑\";color:#FFF")
                                    << QByteArray("UTF-8");
    // Not valid UTF-8: read as GB18030.
    QTest::newRow("invalid utf-8 falls back to GB18030")
        << gb18030(chinese) << QStringLiteral(".标题")
        << QStringLiteral("font-family:\"微软雅黑\";color:#FFF") << QByteArray("GB18030");
    // The declared name and the one recorded may differ here, so the encoding column stays empty
    // and decodesLocalFiles only asks for a name Qt can use. The rule count of 1 also shows that
    // @charset is not counted as a rule.
    QTest::newRow("GB18030 declared as gb2312")
        << gb18030(QStringLiteral("@charset \"gb2312\";\n") + chinese) << QStringLiteral(".标题")
        << QStringLiteral("font-family:\"微软雅黑\";color:#FFF") << QByteArray();
    QTest::newRow("utf-16le with BOM") << utf16(chinese, true) << QStringLiteral(".标题")
                                       << QStringLiteral("font-family:\"微软雅黑\";color:#FFF")
                                       << QByteArray("UTF-16LE");
    QTest::newRow("utf-16be with BOM") << utf16(chinese, false) << QStringLiteral(".标题")
                                       << QStringLiteral("font-family:\"微软雅黑\";color:#FFF")
                                       << QByteArray("UTF-16BE");
    // The empty selector sends this row into the early return of decodesLocalFiles: an empty file
    // loads successfully as a sheet with no rules and no text.
    QTest::newRow("empty file") << QByteArray() << QString() << QString() << QByteArray();
}

void TestHtmlFiles::decodesLocalFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, selector);
    QFETCH(QString, style);
    QFETCH(QByteArray, encoding);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("样式.css"), bytes);

    html::Document document;
    QString error;
    QVERIFY2(document.createStyleSheet(path, &error), qPrintable(error));
    QCOMPARE(document.styleSheets().length(), 1);
    const html::StyleSheet* sheet = document.styleSheets().item(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->href, path);
    // The remaining checks read rule(0), which an empty sheet does not have, so this case must
    // return before them.
    if (selector.isEmpty()) {
        QVERIFY(sheet->ruleCount() == 0);
        QVERIFY(sheet->cssText.isEmpty());
        return;
    }
    QVERIFY2(sheet->cssText.contains(QStringLiteral("微软雅黑")), qPrintable(sheet->cssText));
    // U+FEFF is what a byte order mark decodes to. Left in the text, it would become part of the
    // first selector.
    QVERIFY(!sheet->cssText.startsWith(QChar(0xFEFF)));
    QCOMPARE(sheet->ruleCount(), 1);
    QCOMPARE(sheet->rule(0).selectorText, selector);
    QCOMPARE(sheet->rule(0).style.cssText, style);
    QVERIFY(!sheet->encoding.isEmpty());
    if (!encoding.isEmpty())
        QCOMPARE(sheet->encoding, encoding);
    // Whatever the name, the recorded encoding must give the same text back.
    QStringDecoder again(sheet->encoding.constData());
    // isValid is true only when Qt has a converter under the recorded name, which also covers the
    // row whose name is not compared above.
    QVERIFY2(again.isValid(), sheet->encoding.constData());
}

// The kind tells refusesBadFiles which fixture to build, since a folder or a huge file cannot be
// given as bytes in a column. Only a part of each message is expected, so the rest of its wording
// may change.
void TestHtmlFiles::refusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");  // a part of the message
    QTest::newRow("missing file") << "missing" << QStringLiteral("文件不存在");
    QTest::newRow("folder") << "folder" << QStringLiteral("文件夹");
    QTest::newRow("binary with NUL bytes") << "binary" << QStringLiteral("不是文本格式");
    QTest::newRow("too large") << "huge" << QStringLiteral("文件太大");
    // No branch of refusesBadFiles handles this kind, so the path stays an empty string, which is
    // the case under test.
    QTest::newRow("empty path") << "empty" << QStringLiteral("路径");
}

void TestHtmlFiles::refusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QString path;
    if (kind == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("没有.css"));
    } else if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("a.css"));
        // The folder gets a name ending in .css, so the refusal has to come from what the path is
        // and not from its suffix.
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("binary")) {
        // The explicit length of 16 is needed: without it QByteArray would stop at the first NUL,
        // after 8 bytes, and the fixture would lose the bytes it is about.
        path = writeFile(dir, QStringLiteral("image.css"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    } else if (kind == QLatin1String("huge")) {
        // A sparse file: past the limit without writing hundreds of megabytes.
        path = dir.filePath(QStringLiteral("huge.css"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize extends the file to 314,572,800 bytes without writing data, so its size alone
        // must lead to the refusal.
        QVERIFY(file.resize(qint64(300) * 1024 * 1024));
    }

    html::Document document;
    QString error;
    QVERIFY(!document.createStyleSheet(path, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // A refused file must leave no half-made sheet behind in the collection.
    QCOMPARE(document.styleSheets().length(), 0);
    // The caller may also pass no error holder.
    QVERIFY(!document.createStyleSheet(path));
}

void TestHtmlFiles::refusesUnreadableFile()
{
    QString path;
    QTemporaryDir dir;
    if (::geteuid() != 0) {
        path = writeFile(dir, QStringLiteral("locked.css"), "a{color:red}");
        // An empty permission set clears every mode bit, so even the owner cannot open the file.
        // Root ignores the mode, hence the other branch.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    } else {
        // Root reads any file whatever its mode; this one fails on read instead.
        path = QStringLiteral("/proc/self/mem");
        if (!QFile::exists(path))
            QSKIP("no file here that root cannot read");
    }
    html::Document document;
    QString error;
    QVERIFY(!document.createStyleSheet(path, &error));
    QVERIFY2(error.contains(QStringLiteral("无法读取文件")), qPrintable(error));
    QCOMPARE(document.styleSheets().length(), 0);
}

void TestHtmlFiles::mapsRulesToTheObjectModel()
{
    html::StyleSheet sheet;
    // The text packs several cases together: a leading comment, a hack property with a star, a
    // missing last semicolon, a rule inside @media, a colon inside url(), an empty rule and an
    // at-rule with declarations.
    fillRules(&sheet, QStringLiteral("/* head */ H1 , h2 { COLOR : #FFF ; *zoom: 1; margin:0 !important }\n"
                                     "@media screen { .a:hover{background:url(a:b.png)} }\n"
                                     ".empty {}\n"
                                     "@font-face { font-family: x; src: url(x.woff) }"));
    // The @media block is flattened: it has no entry of its own, and its inner rule takes index 1.
    // @font-face does count, with its at-keyword as the selector.
    QCOMPARE(sheet.ruleCount(), 4);
    QCOMPARE(sheet.rule(0).selectorText, QStringLiteral("H1 , h2"));
    // Letter case and the star survive; only the blanks around colons and semicolons and the final
    // semicolon go. The blank before !important stays.
    QCOMPARE(sheet.rule(0).style.cssText, QStringLiteral("COLOR:#FFF;*zoom:1;margin:0 !important"));
    QCOMPARE(sheet.rule(1).selectorText, QStringLiteral(".a:hover"));
    QCOMPARE(sheet.rule(1).style.cssText, QStringLiteral("background:url(a:b.png)"));
    QCOMPARE(sheet.rule(2).selectorText, QStringLiteral(".empty"));
    QCOMPARE(sheet.rule(2).style.cssText, QString());
    QCOMPARE(sheet.rule(3).selectorText, QStringLiteral("@font-face"));
    QCOMPARE(sheet.rule(3).style.cssText, QStringLiteral("font-family:x;src:url(x.woff)"));
}

void TestHtmlFiles::documentKeepsSheetsInOrder()
{
    QTemporaryDir dir;
    const QString a = writeFile(dir, QStringLiteral("a.css"), "a{color:red}");
    const QString b = writeFile(dir, QStringLiteral("b.css"), "b{color:blue}");
    html::Document document;
    QCOMPARE(document.url(), QStringLiteral("about:blank"));
    QVERIFY(document.createStyleSheet(a));
    QVERIFY(!document.createStyleSheet(dir.filePath(QStringLiteral("missing.css"))));
    // A file URL is accepted like a plain path, and href keeps the form the caller passed, as the
    // comparison with item(1) below shows.
    QVERIFY(document.createStyleSheet(QUrl::fromLocalFile(b).toString()));
    QCOMPARE(document.styleSheets().length(), 2);
    QCOMPARE(document.styleSheets().item(0)->href, a);
    QCOMPARE(document.styleSheets().item(0)->cssText, QStringLiteral("a{color:red}"));
    QCOMPARE(document.styleSheets().item(1)->href, QUrl::fromLocalFile(b).toString());
    QCOMPARE(document.styleSheets().item(1)->rule(0).selectorText, QStringLiteral("b"));
    // Indexes outside 0 to length - 1 give a null pointer, so callers can test the result.
    QVERIFY(!document.styleSheets().item(-1));
    QVERIFY(!document.styleSheets().item(2));
    // Nothing is linked outside a written page.
    QVERIFY(document.linkedFiles().isEmpty());
}

// Follows one document through open, write, close and a second open. While it is open for writing,
// createStyleSheet also records the file in linkedFiles, which is how the page's links are
// collected.
void TestHtmlFiles::documentWritesPreviewPage()
{
    QTemporaryDir dir;
    const QString css = writeFile(dir, QStringLiteral("temp.css"), "p{color:red}");
    html::Document document;
    int closed = 0;
    document.setCloseHandler([&] { ++closed; });
    QVERIFY(document.createStyleSheet(css));
    document.open(QStringLiteral("text/html"));
    QVERIFY(document.isOpenForWriting());
    QCOMPARE(document.styleSheets().length(), 0);  // open replaces the document
    document.write(QStringLiteral("<html><head><title>t</title></head><body>"));
    document.write(QStringLiteral("<p>CSS效果</p>"));
    document.write(QStringLiteral("</body></html>"));
    QVERIFY(document.createStyleSheet(css));
    // A sheet that is missing is still linked: the page links it as written.
    QVERIFY(!document.createStyleSheet(dir.filePath(QStringLiteral("gone.css"))));
    document.close();
    QCOMPARE(closed, 1);
    QVERIFY(!document.isOpenForWriting());
    QCOMPARE(document.markup(),
             QStringLiteral("<html><head><title>t</title></head><body><p>CSS效果</p></body></html>"));
    // The links keep the order of the calls. The sheet added before open is not among them, or the
    // css path would appear twice.
    QCOMPARE(document.linkedFiles(), QStringList({css, dir.filePath(QStringLiteral("gone.css"))}));
    document.close();  // closing twice shows the page once
    QCOMPARE(closed, 1);
    document.open(QStringLiteral("text/html"));
    QVERIFY(document.markup().isEmpty());
    QVERIFY(document.linkedFiles().isEmpty());
}

void TestHtmlFiles::loadsFiftyMegabytes()
{
    QTemporaryDir dir;
    const QByteArray rule = ".c { color: #fff; margin: 0 auto; background: url(x.png) no-repeat }\n";
    // The rule is 69 bytes long, so 52,428,800 / 69 gives 759,837 and the added one makes 759,838
    // rules, or 52,428,822 bytes. Without it the rounding down would leave the file just short of
    // 50 MB.
    const qsizetype count = (qsizetype(50) * 1024 * 1024) / rule.size() + 1;
    const QString path = dir.filePath(QStringLiteral("big.css"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block = rule.repeated(1024);
        qsizetype written = 0;
        // Whole blocks are written only while they fit: 742 blocks make 759,808 rules, and the
        // loop after this one adds the last 30 singly. The count must be exact, as it is compared
        // with ruleCount.
        while (written + 1024 <= count) {
            file.write(block);
            written += 1024;
        }
        for (; written < count; ++written)
            file.write(rule);
    }
    QVERIFY(QFileInfo(path).size() >= qint64(50) * 1024 * 1024);
    html::Document document;
    QString error;
    QVERIFY2(document.createStyleSheet(path, &error), qPrintable(error));
    const html::StyleSheet* sheet = document.styleSheets().item(0);
    QCOMPARE(sheet->ruleCount(), count);
    QCOMPARE(sheet->rule(sheet->ruleCount() - 1).style.cssText,
             QStringLiteral("color:#fff;margin:0 auto;background:url(x.png) no-repeat"));
}

void TestHtmlFiles::blankBrowserNeedsNoBrowserProcess()
{
    QTemporaryDir dir;
    const QString css = writeFile(dir, QStringLiteral("a.css"), "a{color:red}");
    // The test process may already have children, so the later check compares with this list
    // instead of expecting none.
    const QStringList before = childProcesses();
    html::Browser browser;
    // The spy must be connected before navigate, or a signal sent during that call would be
    // missed.
    QSignalSpy complete(&browser, &html::Browser::documentComplete);
    browser.setSilent(true);
    QVERIFY(browser.silent());
    browser.navigate(QStringLiteral("about:blank"));
    QVERIFY(!browser.busy());
    html::Document* document = browser.document();
    QVERIFY(document);
    QCOMPARE(document->url(), QStringLiteral("about:blank"));
    QVERIFY(document->createStyleSheet(css));
    QCOMPARE(document->styleSheets().item(0)->ruleCount(), 1);

    bool done = false;
    browser.snapshotDocument([&] { done = true; });
    QVERIFY(!done);  // later, on the event loop
    // Runs the event loop until the callback has set done, or fails after the time limit.
    QTRY_VERIFY(done);
    QCOMPARE(document->styleSheets().length(), 1);  // a local document stays as it was
    QCOMPARE(complete.size(), 1);
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    QCOMPARE(complete.at(0).at(1).toString(), QStringLiteral("about:blank"));

    // Navigating back empties the same document object.
    browser.navigate(QStringLiteral("about:blank"));
    // Callers may keep the pointer from document() across a navigation; only the contents are
    // replaced.
    QCOMPARE(browser.document(), document);
    QCOMPARE(document->styleSheets().length(), 0);
    browser.refresh();
    QVERIFY(!browser.busy());
    QCOMPARE(childProcesses(), before);

    // done never runs into a destroyed browser.
    bool lateDone = false;
    {
        // The block destroys this browser while its snapshot callback is still pending. lateDone
        // is declared outside it, so a callback that did run late would still write to a live
        // variable.
        html::Browser shortLived;
        shortLived.navigate(QStringLiteral("about:blank"));
        shortLived.snapshotDocument([&] { lateDone = true; });
    }
    // The pending callback would need the event loop to run, so the check means something only
    // after the loop has had this time.
    QTest::qWait(50);
    QVERIFY(!lateDone);
}

QH_TEST_MAIN(TestHtmlFiles)
#include "test_html_files.moc"

// The document window's loader, without a window: what each of the three ways of opening
// hands over, in order (the file read, the sheets with their pane texts and the sheets the
// rules come from, the rules, the end), the same whether the rules are taken apart at once or
// on the worker thread; files that cannot be read and empty entries; a web page from a
// loopback server.
#include "document/document_loader.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "rules/html_document.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "web/browser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// What a loader told, in order.
struct 记录 {
    // The signals' names in order of arrival, compared as a whole list, so a missing, extra or
    // swapped signal fails the test. sheetsRead is written in one of two ways, by whether it says
    // that the rules follow.
    QStringList events;
    QString sourceText;
    QByteArray sourceEncoding;
    bool sourceBytesAsRead = false;  // the file's bytes, as they are, came with the text
    QStringList headings, texts;
    // Positions in texts, counted from 0: {0, 1} means that the first and second sheets gave
    // rules.
    QList<qsizetype> parsed;
    QStringList rules;  // the selectors of the table handed over last

    // Starts at 1, so entry 0 of the table is left out, and a table of size 0 or 1 gives an empty
    // list. That is what the rows without a readable sheet expect.
    static QStringList 选择符(const 规则表& table)
    {
        QStringList out;
        for (qsizetype i = 1; i < table.size(); ++i)
            out << table.选择符(i);
        return out;
    }

    // Must be made before the loader is told to open anything, or early signals are lost. The
    // lambdas hold this, so the record has to stay at its address while the loader can still
    // signal. With the loader as context object, they run in the loader's thread, even for a
    // signal emitted on another one.
    explicit 记录(DocumentLoader& loader)
    {
        QObject::connect(&loader, &DocumentLoader::sourceRead, &loader,
                         [this](const QString& path, const QByteArray& encoding, const QString& text,
                                const QByteArray& bytes, const 源格式& format, bool bytesRead) {
                             events << QStringLiteral("sourceRead");
                             sourceEncoding = encoding;
                             sourceText = text;
                             QFile file(path);
                             // Reads the file again from disk while the signal is handled and
                             // compares it with the bytes handed over. If bytesRead is false the
                             // && stops before the file is opened.
                             sourceBytesAsRead = bytesRead && file.open(QIODevice::ReadOnly) && file.readAll() == bytes
                                                 && format.编码 == encoding;
                         });
        QObject::connect(&loader, &DocumentLoader::pageLoaded, &loader, [this] { events << QStringLiteral("pageLoaded"); });
        QObject::connect(&loader, &DocumentLoader::readingStarted, &loader,
                         [this] { events << QStringLiteral("readingStarted"); });
        QObject::connect(&loader, &DocumentLoader::sheetsRead, &loader,
                         [this](const 提取结果& result, const QList<样式表文本>& sheets, const QList<qsizetype>& p,
                                const std::shared_ptr<rich_text::后台文档>&, bool rulesFollow) {
                             events << (rulesFollow ? QStringLiteral("sheetsRead, rules follow") : QStringLiteral("sheetsRead"));
                             // Emptied first, so that the two lists describe one signal only and
                             // stay in step: headings[k] belongs to texts[k].
                             headings.clear();
                             texts.clear();
                             for (const 样式表文本& s : sheets) {
                                 headings << s.标题;
                                 texts << s.文本;
                             }
                             parsed = p;
                             rules = 选择符(result.规则数组);
                         });
        // Replaces what sheetsRead put in rules, so that a test looking after the end sees the
        // final table in both ways of working.
        QObject::connect(&loader, &DocumentLoader::rulesRead, &loader, [this](const 规则表& table) {
            events << QStringLiteral("rulesRead");
            rules = 选择符(table);
        });
        QObject::connect(&loader, &DocumentLoader::loadEnded, &loader, [this] { events << QStringLiteral("loadEnded"); });
    }
    // A load ends with one of two signals: loadEnded, or rulesRead when the rules came later.
    // sheetsRead alone is not enough, since the rules may still be on their way.
    bool 结束了() const
    {
        return events.contains(QStringLiteral("loadEnded")) || events.contains(QStringLiteral("rulesRead"));
    }
};

}  // namespace

// Qt Test runs initTestCase once, and init and cleanup around each data row. The folder, its files
// and the server are therefore shared by the tests, while the dialogs are new for each row.
class TestDocumentLoader : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    LoopbackHttpServer server;

    QString 写(const QString& name, const QByteArray& bytes) { return 写入文件(dir, name, bytes); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(server.isListening());
        // Set and prepared here, before the first loader is made, and left in place for the whole
        // run.
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
        写(QStringLiteral("one.css"), "m1{a:b}\r\n");
        写(QStringLiteral("two.css"), "m2{c:d}\nm3{}");
        // The length 5 is given because the literal holds a zero byte: without it the array would
        // end there and be just "a{}". This is the file that the second row expects to be refused.
        写(QStringLiteral("binary.css"), QByteArray("a{}\0b", 5));
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    // Modes 1 and 2. The events, the pane's sheets, the sheets the rules come from and the rules
    // are the same when the files are read on a worker (which is said first) and when the rules
    // are taken apart on one, apart from how they end.
    void localFiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");  // "" an empty entry
        QTest::addColumn<bool>("sourceRead");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qsizetype>>("parsed");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<int>("messages");
        QTest::newRow("one file") << 1 << QStringList{QStringLiteral("one.css")} << true
                                  << QStringList{QStringLiteral("m1{a:b}\r\n")} << QList<qsizetype>{0}
                                  << QStringList{QStringLiteral("m1")} << 0;
        QTest::newRow("a file that cannot be read") << 1 << QStringList{QStringLiteral("binary.css")} << false
                                                    << QStringList{} << QList<qsizetype>{} << QStringList{} << 1;
        // Sheets are numbered by what was read, not by entry: one.css is the fourth entry but
        // sheet 1. The empty entry is passed over silently and gone.css accounts for the one
        // message. m2 and m3 come before m1 because two.css is listed first.
        QTest::newRow("several files, an empty entry and one not there")
            << 2 << QStringList{QStringLiteral("two.css"), QString(), QStringLiteral("gone.css"), QStringLiteral("one.css")}
            << false << QStringList{QStringLiteral("m2{c:d}\nm3{}"), QStringLiteral("m1{a:b}\r\n")}
            << QList<qsizetype>{0, 1} << QStringList{QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m1")}
            << 1;
        // Nothing to read is no error: no message, yet the sheets (none) and the end are still
        // told.
        QTest::newRow("several files, all entries empty") << 2 << QStringList{QString(), QString()} << false
                                                          << QStringList{} << QList<qsizetype>{} << QStringList{} << 0;
    }
    void localFiles()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        QFETCH(bool, sourceRead);
        QFETCH(QStringList, texts);
        QFETCH(QList<qsizetype>, parsed);
        QFETCH(QStringList, rules);
        QFETCH(int, messages);
        QStringList paths;
        for (const QString& n : names)
            paths << (n.isEmpty() ? QString() : dir.filePath(n));
        // Two bits make the four combinations: 0 neither, 1 the rules on a worker, 2 the reading
        // on a worker, 3 both.
        for (const int way : {0, 1, 2, 3}) {
            const bool background = way & 1;
            const bool reading = way & 2;
            dialogs->messages.clear();
            DocumentLoader loader;
            // A starting point of 0 sends even these tiny files to the worker; without the call
            // they are expected to be handled at once.
            if (background)
                loader.设置后台起点(0);
            if (reading)
                loader.设置后台读取起点(0);
            记录 got(loader);
            loader.准备();
            if (mode == 1)
                loader.打开单个CSS文件(paths.first());
            else
                loader.打开多个CSS文件(paths);
            // Looked at before the event loop runs again: with no worker the whole load must have
            // finished inside the call, otherwise it must still be going on. The wait below then
            // lets the worker's results arrive.
            QCOMPARE(loader.正在分解(), background || reading);
            QTRY_VERIFY(got.结束了());
            QVERIFY(!loader.正在分解());

            // Built up from the way and the row. For one.css with both workers: readingStarted,
            // sourceRead, "sheetsRead, rules follow", rulesRead. For binary.css with none:
            // sheetsRead, loadEnded.
            QStringList events;
            if (reading)
                events << QStringLiteral("readingStarted");
            if (sourceRead)
                events << QStringLiteral("sourceRead");
            if (background)
                events << QStringLiteral("sheetsRead, rules follow") << QStringLiteral("rulesRead");
            else
                events << QStringLiteral("sheetsRead") << QStringLiteral("loadEnded");
            QCOMPARE(got.events, events);
            if (sourceRead) {
                QCOMPARE(got.sourceText, texts.last());
                QCOMPARE(got.sourceEncoding, QByteArray("UTF-8"));
                QVERIFY(got.sourceBytesAsRead);
            }
            QCOMPARE(got.texts, texts);
            QCOMPARE(got.headings.size(), texts.size());
            // Headings count from 0 without gaps, so the row with four entries gives 网址0： and
            // 网址1：.
            for (qsizetype k = 0; k < got.headings.size(); ++k)
                QVERIFY2(got.headings[k].startsWith(QStringLiteral("网址%1：").arg(k)), qPrintable(got.headings[k]));
            QCOMPARE(got.parsed, parsed);
            QCOMPARE(got.rules, rules);
            QCOMPARE(dialogs->messages.size(), messages);
            // Several files leave the engine on an empty page.
            if (mode == 2)
                QCOMPARE(loader.浏览器().document()->styleSheets().length(), 0);
        }
    }

    // Mode 3: the wait, then the page's sheets in document order.
    void webPage()
    {
        // The link's relative address resolves against /page.html, which makes it /a.css, the
        // second route.
        server.route(QStringLiteral("/page.html"), 200,
                     "<html><head><style>h1{color:red}</style>"
                     "<link rel=\"stylesheet\" href=\"a.css\"></head><body>x</body></html>");
        server.route(QStringLiteral("/a.css"), 200, "p{margin:0}", {{"Content-Type", "text/css"}});
        DocumentLoader loader;
        记录 got(loader);
        loader.准备();
        loader.打开网页(server.url(QStringLiteral("/page.html")).toString());
        // Opening a page only starts the load; the rest happens once the event loop runs.
        QVERIFY(loader.正在加载());
        // Allows 20 seconds where QTRY_VERIFY would give up after five.
        QTRY_VERIFY_WITH_TIMEOUT(got.结束了(), 20000);
        QVERIFY(!loader.正在加载());
        // No readingStarted or sourceRead here: a page has no single source file to hand over.
        QCOMPARE(got.events, (QStringList{QStringLiteral("pageLoaded"), QStringLiteral("sheetsRead"),
                                          QStringLiteral("loadEnded")}));
        QCOMPARE(got.texts, (QStringList{QStringLiteral("h1{color:red}"), QStringLiteral("p{margin:0}")}));
        QCOMPARE(got.parsed, (QList<qsizetype>{0, 1}));
        QCOMPARE(got.rules, (QStringList{QStringLiteral("h1"), QStringLiteral("p")}));
        QVERIFY(dialogs->messages.isEmpty());
    }
};

QH_TEST_MAIN(TestDocumentLoader)
#include "test_document_loader.moc"

// qinghe-css end to end: the built program run with QProcess against files and a store in
// temporary folders, and against web pages from a loopback server.
#include "tests/support/loopback_http_server.h"
#include "tests/support/program_run.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

using Run = ProgramRun;

// Text that is not JSON, empty output included, gives Undefined. Its toObject() and toArray() are
// empty, so a caller's comparison fails instead of reading something odd. Callers that want the
// raw output in the message test isObject() first.
QJsonValue jsonOf(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

}  // namespace

// Each test starts the built program and looks only at its status, its two outputs and the files
// it leaves. files_, site_ and a_ serve the whole class, while init() makes data_ anew for each
// test function and data row. The _data functions run before init(), so they may use files_ and a_
// but not data_.
class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void decomposeJson();
    void readableListing();
    void severalFilesInOrder();
    void exitStatus_data();
    void exitStatus();
    void answersAboutItself_data();
    void answersAboutItself();
    void standardInput_data();
    void standardInput();
    void standardInputErrors_data();
    void standardInputErrors();
    void damagedStoreStillDecomposes();
    void noStoreOpensNothing();
    void storeCountListClear();
    void regenerate_data();
    void regenerate();
    void normaliseKeepsTheEncoding_data();
    void normaliseKeepsTheEncoding();
    void urls();
    void stats();
    void webPage();
    void webPageThatNeverCompletes();
    void webPageThatFails();
    void engineDeclarationsAsParsed();
    void outputIsUtf8OfEveryCharacter();
    void truncatedNestingIsAWarning();
    void writeFailureIsAFailure_data();
    void writeFailureIsAFailure();
    void filesDoNotLoadTheBrowserEngine();
    void webEngineStartReportIsQuiet();

private:
    // env is added for the program alone, stdoutFile sends standard output to a file instead of
    // into the result, and input is what the program reads from standard input.
    Run run(const QStringList& args, const QMap<QString, QString>& env = {}, const QString& stdoutFile = {},
            const QByteArray& input = {});
    QByteArray mapsOf(const QStringList& args);
    QString write(const QString& name, const QByteArray& bytes);
    // Needs the folder made by init().
    QString dataArg() const { return data_->path(); }

    QTemporaryDir files_;
    // Held by pointer so that init() can replace it; the old folder is deleted together with its
    // store, and no test sees rows recorded by another.
    std::unique_ptr<QTemporaryDir> data_;
    LoopbackHttpServer site_;
    QString a_;  // a small sheet used by several tests
};

Run TestCli::run(const QStringList& args, const QMap<QString, QString>& env, const QString& stdoutFile,
                 const QByteArray& input)
{
    return runProgram(QStringLiteral(QH_CLI_PATH), args, env, input, stdoutFile);
}

// Gives the full path, or an empty string when the file cannot be opened. An existing file of that
// name is replaced. The QFile closes on return, so the bytes are on disk before a program run
// reads them.
QString TestCli::write(const QString& name, const QByteArray& bytes)
{
    QFile file(files_.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return file.fileName();
}

void TestCli::initTestCase()
{
    QVERIFY(files_.isValid());
    // A failure in initTestCase() keeps the other tests from running, so a missing program is told
    // once here and not by each test.
    QVERIFY(QFile::exists(QStringLiteral(QH_CLI_PATH)));
    // Counts in several tests rest on this text. It gives four rules, since the "{}" with no
    // selector gives none, and seven declarations, of which the store keeps six because COLOR
    // repeats color. The semicolons inside the string and the data address must not split a value.
    // A change here also changes the numbers in stats() and storeCountListClear().
    a_ = write(QStringLiteral("a.css"),
               "h1 { color: red; content: \"a;b\" }\n"
               "  {}\n"
               "p { margin: 0 ; color: red; COLOR : Red }\n"
               ".x { background: url(\"data:image/svg+xml;charset=utf8,<svg/>\") }\n"
               "h1 { font-family: 'Arial' }\n");
    QVERIFY(site_.isListening());
    site_.route(QStringLiteral("/a.css"), 200, "p{margin:0}", {{"Content-Type", "text/css"}});
    // Three sheets in document order: a style element, the linked sheet, another style element.
    // The link is relative, and from /dir/ it leads to /a.css, the route above.
    site_.route(QStringLiteral("/dir/page.html"), 200,
                "<html><head><style>h1{color:red}</style><link rel=stylesheet href=../a.css>"
                "<style>b{x:y}</style></head><body>x</body></html>");
    // Serves webPageThatNeverCompletes(): the answer begins but does not come to an end.
    site_.neverFinish(QStringLiteral("/slow.html"), "text/html");
}

void TestCli::init()
{
    data_ = std::make_unique<QTemporaryDir>();
    QVERIFY(data_->isValid());
}

void TestCli::decomposeJson()
{
    // The data folder is always given in this test, so the store of the person running it is not
    // touched.
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--data-dir"), dataArg(), a_});
    QCOMPARE(r.code, 0);
    const QJsonValue value = jsonOf(r.out);
    QVERIFY2(value.isObject(), r.out.constData());
    const QJsonObject json = value.toObject();
    QCOMPARE(json.value("document").toString(), QStringLiteral("about:blank"));
    const QJsonArray sheets = json.value("sheets").toArray();
    QCOMPARE(sheets.size(), 1);
    // The default of -1 matters: toInt() alone would give 0 for a missing index and the check
    // would pass.
    QCOMPARE(sheets[0].toObject().value("index").toInt(-1), 0);
    QCOMPARE(sheets[0].toObject().value("entry").toString(), a_);
    QCOMPARE(sheets[0].toObject().value("heading").toString(), QStringLiteral("网址0：") + a_);

    QStringList rules;
    for (const QJsonValue rule : json.value("rules").toArray()) {
        // Each rule is flattened to selector{name=value|name=value}, so that one list comparison
        // covers the rules, their order and the order of their declarations.
        QStringList declarations;
        for (const QJsonValue d : rule.toObject().value("declarations").toArray())
            declarations << d.toObject().value("name").toString() + QLatin1Char('=') + d.toObject().value("value").toString();
        rules << rule.toObject().value("selector").toString() + QLatin1Char('{') + declarations.join(QLatin1Char('|')) + QLatin1Char('}');
    }
    // The listing keeps what the store drops: COLOR stays beside color with its own spelling. The
    // blank before the semicolon in "margin: 0 ;" is not part of the value, and the two h1 rules
    // are not merged.
    QCOMPARE(rules, (QStringList{
                        QStringLiteral("h1{color=red|content=\"a;b\"}"),
                        QStringLiteral("p{margin=0|color=red|COLOR=Red}"),
                        QStringLiteral(".x{background=url(\"data:image/svg+xml;charset=utf8,<svg/>\")}"),
                        QStringLiteral("h1{font-family='Arial'}"),
                    }));
}

void TestCli::readableListing()
{
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--no-store"), a_});
    QCOMPARE(r.code, 0);
    const QString text = QString::fromUtf8(r.out);
    // The same four rules as in the JSON; the empty "{}" is not counted.
    QVERIFY2(text.contains(QStringLiteral("规则数：4")), r.out.constData());
    QVERIFY(text.contains(QStringLiteral("content: \"a;b\"")));
    QVERIFY(text.contains(a_));
    // content is in the first rule and margin in the second, so their positions show that the
    // listing follows the sheet.
    QVERIFY(text.indexOf(QStringLiteral("content")) < text.indexOf(QStringLiteral("margin")));
}

void TestCli::severalFilesInOrder()
{
    const QString b = write(QStringLiteral("b.css"), "b{x:1}");
    const QString c = write(QStringLiteral("c.css"), "c{x:2}");
    // c goes before b, so the order of the arguments cannot be mistaken for an alphabetical one.
    // The empty argument between them is passed over and takes no number: b still gets index 1.
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--no-store"), c, QString(), b});
    QCOMPARE(r.code, 0);
    const QJsonObject json = jsonOf(r.out).toObject();
    const QJsonArray sheets = json.value("sheets").toArray();
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets[0].toObject().value("entry").toString(), c);
    QCOMPARE(sheets[1].toObject().value("index").toInt(), 1);
    QCOMPARE(sheets[1].toObject().value("heading").toString(), QStringLiteral("网址1：") + b);
    const QJsonArray rules = json.value("rules").toArray();
    QCOMPARE(rules.size(), 2);
    QCOMPARE(rules[0].toObject().value("selector").toString(), QStringLiteral("c"));
    QCOMPARE(rules[1].toObject().value("selector").toString(), QStringLiteral("b"));
}

// Status 2 means a wrong command line, 1 that something could not be read or opened, 0 success.
// The writes column tells apart the two kinds of status 1: some source was read, or none.
void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("writes");  // something on standard output
    // Only a path; the file is not created.
    const QString missing = files_.filePath(QStringLiteral("missing.css"));
    const QString notAFolder = a_;
    // A run that fails before anything is read writes nothing at all (no empty JSON object); one
    // that read some of its sources writes what it read.
    auto row = [](const char* name, const QStringList& args, int code, bool writes = false) {
        // Rows that leave out the last argument expect an empty standard output.
        QTest::newRow(name) << args << code << writes;
    };
    row("no command", {}, 2);
    row("unknown command", {"explode"}, 2);
    row("decompose without a source", {"decompose", "--json"}, 2);
    row("unknown option", {"decompose", "--fast", a_}, 2);
    // --numbers is a real option, but of regenerate; each command accepts only its own.
    row("option of another command", {"decompose", "--numbers", a_}, 2);
    row("--data-dir without a folder", {"decompose", a_, "--data-dir"}, 2);
    // An address has to be the only source. The mix is told as wrong usage, status 2, and not as a
    // page that failed to load, which would be 1.
    row("address with another source", {"decompose", "http://127.0.0.1:1/", a_}, 2);
    row("both banner options", {"regenerate", "--numbers", "--no-numbers", a_}, 2);
    row("store without an action", {"store"}, 2);
    row("store with an unknown action", {"store", "drop"}, 2);
    row("--version with a command", {"store", "--version"}, 2);
    row("normalise with two files", {"normalise", a_, a_}, 2);
    row("missing file", {"decompose", "--no-store", missing}, 1);
    // The readable file is still listed, and the missing one shows in the status.
    row("one of several files missing", {"decompose", "--no-store", a_, missing}, 1, true);
    row("--json, one of several files missing", {"decompose", "--json", "--no-store", missing, a_}, 1, true);
    row("--json, every file missing", {"decompose", "--json", "--no-store", missing, missing}, 1);
    row("normalise a missing file", {"normalise", missing}, 1);
    // Here nothing is written although the sheet is readable. damagedStoreStillDecomposes() has
    // the other case: the folder is usable, only the store in it is not, and the rules are listed.
    row("data folder is a file", {"decompose", "--data-dir", notAFolder, a_}, 1);
    row("success", {"decompose", "--no-store", "--json", a_}, 0, true);
    row("stats without a source", {"stats", "--json"}, 2);
    row("stats with an option of another command", {"stats", "--numbers", a_}, 2);
    row("stats of a missing file", {"stats", "--no-store", "--json", missing}, 1);
    row("stats of one of several files missing", {"stats", "--no-store", a_, missing}, 1, true);
    row("stats", {"stats", "--no-store", a_}, 0, true);
    row("options after the sources", {"decompose", a_, "--json", "--no-store"}, 0, true);
    row("regenerate of a missing file", {"regenerate", "--no-store", missing}, 1);
    row("urls of a missing file", {"urls", "--no-store", missing}, 1);
    // Standard input can be read to its end only once, so a second "-" is refused as wrong usage.
    row("standard input twice", {"decompose", "--no-store", "-", "-"}, 2);
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(bool, writes);
    const Run r = run(args);
    QCOMPARE(r.code, code);
    // Compared in both directions: output where none is expected fails just as missing output
    // does.
    QCOMPARE(!r.out.isEmpty(), writes);
    if (code != 0) {
        // Told in Chinese on standard error, after the program's name; the usage text comes
        // with a wrong usage.
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith(QStringLiteral("qinghe-css: ")), r.err.constData());
        QVERIFY2(err.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), r.err.constData());
        // The usage text has to be there for status 2 and has to be absent for status 1.
        QCOMPARE(err.contains(QStringLiteral("用法：")), code == 2);
    }
}

void TestCli::answersAboutItself_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("begins");  // how standard output begins
    // The one row whose text is the whole output; for the others it is only the beginning.
    QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("qinghe-css " QH_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << QStringLiteral("用法：\n  qinghe-css decompose");
    QTest::newRow("-h") << QStringList{"-h"} << QStringLiteral("用法：\n  qinghe-css decompose");
    // The space after the command's name in the expected text makes sure that the name ends there.
    for (const char* command : {"decompose", "regenerate", "urls", "stats", "coverage", "normalise", "store"}) {
        const QString name = QString::fromLatin1(command);
        QTest::newRow(qPrintable(name + QStringLiteral(" --help")))
            << QStringList{name, QStringLiteral("--help")} << QStringLiteral("用法：qinghe-css ") + name + u' ';
    }
    // Help wins over whatever else is on the line, a wrong option included.
    QTest::newRow("help after sources and a wrong option")
        << QStringList{"stats", "--fast", "a.css", "-h"} << QStringLiteral("用法：qinghe-css stats ");
    // -h is taken as the call for help even directly after --page, and not as something that
    // belongs to that option.
    QTest::newRow("coverage help after a wrong option")
        << QStringList{"coverage", "--fast", "--page", "-h"} << QStringLiteral("用法：qinghe-css coverage ");
}

// The program says what it is and how each command is used, on standard output, status 0.
void TestCli::answersAboutItself()
{
    QFETCH(QStringList, args);
    QFETCH(QString, begins);
    const Run r = run(args);
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.isEmpty());
    const QString out = QString::fromUtf8(r.out);
    QVERIFY2(out.startsWith(begins), r.out.constData());
    // The version is compared in full. Each help text, the general one and those of the commands,
    // has to explain the exit statuses.
    if (args.constFirst() == QLatin1String("--version"))
        QCOMPARE(out, begins);
    else
        QVERIFY(out.contains(QStringLiteral("退出状态")));
}

void TestCli::standardInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");  // standard output, or a part of it
    const QByteArray css = "h1 { color: red }\n";
    QTest::newRow("decompose") << QStringList{"decompose", "--no-store", "-"} << css
                               << QStringLiteral("文档：about:blank\n样式表数：1\n  [0] 标准输入\n规则数：1\n  [1] h1\n      color: red\n");
    // The whole line is compared, so this row also fixes the order of the keys and the newline at
    // the end.
    QTest::newRow("decompose --json") << QStringList{"decompose", "--json", "--no-store", "-"} << css
                                      << QStringLiteral("{\"document\":\"about:blank\",\"sheets\":[{\"index\":0,\"entry\":\"标准输入\","
                                                        "\"heading\":\"网址0：标准输入\"}],\"rules\":[{\"selector\":\"h1\","
                                                        "\"declarations\":[{\"name\":\"color\",\"value\":\"red\"}]}]}\n");
    QTest::newRow("regenerate") << QStringList{"regenerate", "--no-numbers", "--no-store", "-"} << css
                                << QStringLiteral("h1\r\n{\r\ncolor:red;\r\n}\r\n");
    QTest::newRow("urls") << QStringList{"urls", "--no-store", "-"} << QByteArray("a{background:url(x.png)}")
                          << QStringLiteral("x.png\r\n");
    QTest::newRow("normalise") << QStringList{"normalise", "-"} << QByteArray("a{b:c}") << QStringLiteral("a{\r\nb:c}\r\n\r\n");
    // Decoded as a file is: GB18030 bytes.
    QTest::newRow("GB18030") << QStringList{"decompose", "--no-store", "-"} << QByteArray(QStringEncoder("GB18030").encode(u".标题{x:y}"))
                             << QStringLiteral("  [1] .标题\n");
    // Among files, in the order given.
    QTest::newRow("between files") << QStringList{"decompose", "--json", "--no-store", a_, "-", a_} << css
                                   << QStringLiteral("\"entry\":\"标准输入\",\"heading\":\"网址1：标准输入\"");
    // Empty input is a sheet with no rules and not an error: it is counted as one sheet, and the
    // status stays 0.
    QTest::newRow("empty") << QStringList{"decompose", "--no-store", "-"} << QByteArray()
                           << QStringLiteral("样式表数：1\n  [0] 标准输入\n规则数：0\n");
}

// "-" reads the sheet from standard input; its name is "标准输入".
void TestCli::standardInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    // The two empty arguments keep the environment and the captured output as they are; they are
    // there only to reach input.
    const Run r = run(args, {}, {}, input);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QString out = QString::fromUtf8(r.out);
    if (out != expected)
        QVERIFY2(out.contains(expected), r.out.constData());
}

void TestCli::standardInputErrors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // The length is given because the bytes contain a NUL, at which the constructor would
    // otherwise stop: six characters of "a{b:c}" and three control bytes make 9.
    QTest::newRow("binary") << QByteArray("a{b:c}\0\x01\x02", 9) << QStringLiteral("无法打开标准输入。内容含有空字符（NUL）");
}

// What is wrong with standard input is said under its name; nothing is written.
void TestCli::standardInputErrors()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--no-store"), QStringLiteral("-")},
                      {}, {}, input);
    QCOMPARE(r.code, 1);
    // Even with --json there is no empty object when the only source failed.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).startsWith(QStringLiteral("qinghe-css: ") + message), r.err.constData());
}

void TestCli::damagedStoreStillDecomposes()
{
    // qhd.dll in the data folder is the name under which the program looks for its store.
    QFile store(data_->filePath(QStringLiteral("qhd.dll")));
    QVERIFY(store.open(QIODevice::WriteOnly));
    // 8192 bytes of one repeated value: the file exists and has some size but cannot be opened as
    // a store.
    store.write(QByteArray(8192, '\x5a'));
    store.close();
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--data-dir"), dataArg(), a_});
    // The status tells of the store while the output is complete: all four rules of a.css are
    // there.
    QCOMPARE(r.code, 1);
    QCOMPARE(jsonOf(r.out).toObject().value("rules").toArray().size(), 4);
    // Four rules were to be recorded, yet the message comes once for the run and not once for each
    // rule.
    QCOMPARE(QString::fromUtf8(r.err).count(QStringLiteral("连接数据库失败！")), 1);
    // The damaged file is left as it was.
    QCOMPARE(QFileInfo(store.fileName()).size(), 8192);
}

void TestCli::noStoreOpensNothing()
{
    // Both options are given on purpose: --no-store wins, and the named folder stays without a
    // store file.
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--no-store"), QStringLiteral("--data-dir"), dataArg(), a_});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.isEmpty());
    QVERIFY(!QFile::exists(data_->filePath(QStringLiteral("qhd.dll"))));
}

void TestCli::storeCountListClear()
{
    // Put at the end of each command so that all runs in this test work on the same store.
    const QStringList where{QStringLiteral("--data-dir"), dataArg()};
    Run r = run(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where);
    QCOMPARE(r.code, 0);  // a fresh store is created empty
    QCOMPARE(r.out, QByteArray("0\n"));

    QCOMPARE(run(QStringList{QStringLiteral("decompose"), a_} + where).code, 0);
    QCOMPARE(run(QStringList{QStringLiteral("decompose"), a_} + where).code, 0);  // adds nothing
    r = run(QStringList{QStringLiteral("store"), QStringLiteral("list")} + where);
    QCOMPARE(r.code, 0);
    QStringList rows;
    // TI holds the selector, PR the property and VA the value, as the expected rows show.
    for (const QJsonValue row : jsonOf(r.out).toArray())
        rows << row["TI"].toString() + QLatin1Char('|') + row["PR"].toString() + QLatin1Char('|') + row["VA"].toString();
    // Ordered by TI ignoring letter case; COLOR (the same key as color) is not recorded; the
    // value with ";" is stored whole.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.first(), QStringLiteral(".x|background|url(\"data:image/svg+xml;charset=utf8,<svg/>\")"));
    QVERIFY(rows.contains(QStringLiteral("h1|content|\"a;b\"")));
    QVERIFY(rows.contains(QStringLiteral("h1|font-family|'Arial'")));
    QVERIFY(rows.contains(QStringLiteral("p|margin|0")));
    QVERIFY(rows.contains(QStringLiteral("p|color|red")));
    // Only the selector is compared: the order is by TI, and which of the two p rows comes last is
    // left open. The rows in between are looked up with contains() for the same reason.
    QCOMPARE(rows.last().left(2), QStringLiteral("p|"));

    r = run(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where);
    QCOMPARE(r.out, QByteArray("6\n"));
    r = run(QStringList{QStringLiteral("store"), QStringLiteral("clear")} + where);
    QCOMPARE(r.code, 0);
    // Clearing must leave no file of this name in the data folder.
    QVERIFY(!QFile::exists(data_->filePath(QStringLiteral("qhd.dllDDD"))));
    r = run(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where);
    QCOMPARE(r.out, QByteArray("0\n"));
    // An emptied store lists as an empty JSON array, not as empty output.
    r = run(QStringList{QStringLiteral("store"), QStringLiteral("list")} + where);
    QCOMPARE(r.out, QByteArray("[]\n"));
}

// The options on the command line go before the setting, and the setting before the default, which
// is to write banners. A setting that is not a number counts as not set: "yes" still gives
// banners.
void TestCli::regenerate_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("setting");  // "不显示编号"; empty: not set
    QTest::addColumn<bool>("banners");
    QTest::newRow("default with no setting") << QStringList{} << QString() << true;
    QTest::newRow("setting 1") << QStringList{} << QStringLiteral("1") << false;
    QTest::newRow("setting not a number") << QStringList{} << QStringLiteral("yes") << true;
    QTest::newRow("--numbers over the setting") << QStringList{QStringLiteral("--numbers")} << QStringLiteral("1") << true;
    QTest::newRow("--no-numbers") << QStringList{QStringLiteral("--no-numbers")} << QString() << false;
}

void TestCli::regenerate()
{
    QFETCH(QStringList, options);
    QFETCH(QString, setting);
    QFETCH(bool, banners);
    // A configuration folder of its own, handed over in XDG_CONFIG_HOME. It is used in the rows
    // with no setting too, so that the settings of the person running the test cannot change the
    // result.
    QTemporaryDir config;
    if (!setting.isEmpty()) {
        // Written through QSettings itself, so that the Chinese group and key are stored in the
        // form the INI format reads back. sync() puts the file on disk before the program starts.
        QSettings ini(config.filePath(QStringLiteral("青禾样式工坊.ini")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("设置"));
        ini.setValue(QStringLiteral("不显示编号"), setting);
        ini.endGroup();
        ini.sync();
    }
    // Three rules, the middle one without declarations, and the last one with its final semicolon
    // missing.
    const QString path = write(QStringLiteral("r.css"), "h1{color:red}\np{}\nh1{x:y;z:w}");
    const Run r = run(QStringList{QStringLiteral("regenerate"), QStringLiteral("--no-store")} + options + QStringList{path},
                      {{QStringLiteral("XDG_CONFIG_HOME"), config.path()}});
    QCOMPARE(r.code, 0);
    // Numbers start at 1. Without banners this is an empty string, so one expected text serves
    // both cases.
    auto banner = [&](int k) {
        return banners ? QStringLiteral("/*---------------%1-------------*/\r\n").arg(k) : QString();
    };
    // The empty rule still gets its number and its pair of braces, and a semicolon is written
    // after the last declaration.
    const QString expected = banner(1) + QStringLiteral("h1\r\n{\r\ncolor:red;\r\n}\r\n") + banner(2)
                             + QStringLiteral("p\r\n{\r\n}\r\n") + banner(3)
                             + QStringLiteral("h1\r\n{\r\nx:y;\r\nz:w;\r\n}\r\n");
    QCOMPARE(QString::fromUtf8(r.out), expected);
}

// normalise writes the bytes of the file it read: the same encoding, the same byte-order mark,
// so that an "@charset" still says what the bytes are.
void TestCli::normaliseKeepsTheEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bom");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("GB18030 named by @charset")
        << QByteArray("GB18030") << QByteArray() << QStringLiteral("@charset \"gb18030\";\n.标题 { color : red }")
        << QStringLiteral("@charset \"gb18030\";\r\n.标题{\r\ncolor : red}\r\n\r\n");
    // Neither a byte-order mark nor an @charset says what the bytes are, so the encoding has to be
    // found from the bytes of the two characters in the comment.
    QTest::newRow("GB18030 found by its bytes")
        << QByteArray("GB18030") << QByteArray() << QStringLiteral("h1 { color: red; margin : 0 }\r\n/* 标题 */ p{x:y}")
        << QStringLiteral("h1{\r\ncolor: red;\r\nmargin : 0}\r\n\r\n/* 标题 */\r\np{\r\nx:y}\r\n\r\n");
    // The label latin1 stands for windows-1252 in the web's encoding standard, where "é" is a
    // single byte. Output in UTF-8 would have two bytes there and fail.
    QTest::newRow("Latin-1 named by @charset")
        << QByteArray("windows-1252") << QByteArray() << QStringLiteral("@charset \"latin1\";a{content:\"café\"}")
        << QStringLiteral("@charset \"latin1\";\r\na{\r\ncontent:\"café\"}\r\n\r\n");
    QTest::newRow("UTF-8 with its byte-order mark")
        << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF") << QStringLiteral(".标题 { b : c }")
        << QStringLiteral(".标题{\r\nb : c}\r\n\r\n");
    // The mark is a column of its own because the encoder, used without its flag for it, writes
    // none.
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE") << QStringLiteral("a{b:宋体}")
                              << QStringLiteral("a{\r\nb:宋体}\r\n\r\n");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray() << QStringLiteral("a { b : \"中\" }")
                           << QStringLiteral("a{\r\nb : \"中\"}\r\n\r\n");
}

void TestCli::normaliseKeepsTheEncoding()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bom);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QStringEncoder encoder(encoding.constData());
    // Which names the encoder knows depends on how Qt was built. A row with an unknown one fails
    // here and not with a puzzling difference in bytes.
    QVERIFY(encoder.isValid());
    const QString path = write(QStringLiteral("enc.css"), bom + QByteArray(encoder.encode(text)));
    const Run r = run({QStringLiteral("normalise"), path});
    QCOMPARE(r.code, 0);
    // A second encoder, because an encoder can carry state over from the text it converted before.
    QStringEncoder again(encoding.constData());
    // Bytes are compared and not decoded text, since a decoded comparison would hide a change of
    // encoding or a lost mark.
    QCOMPARE(r.out, bom + QByteArray(again.encode(expected)));
}

void TestCli::urls()
{
    // Of the four only two are listed. "url (" with a space is not a url function and url() is
    // empty. The quotes around a.png are kept, and the semicolon in the data address does not cut
    // it short.
    const QString path = write(QStringLiteral("u.css"),
                               "a{background:url( \"a.png\" )}\n"
                               "b{background:url (b.png)}\n"
                               "c{background:url()}\n"
                               "d{background:url(data:image/png;base64,AA==)}\n");
    const Run r = run({QStringLiteral("urls"), QStringLiteral("--no-store"), path});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromUtf8(r.out),
             QStringLiteral("\"a.png\"\r\ndata:image/png;base64,AA==\r\n"));

    // No addresses at all is a success with empty output.
    const QString none = write(QStringLiteral("none.css"), "a{color:red}");
    const Run empty = run({QStringLiteral("urls"), QStringLiteral("--no-store"), none});
    QCOMPARE(empty.code, 0);
    QVERIFY(empty.out.isEmpty());
}

// The statistics of the sheets as loaded for decompose, with rule numbers of the rule list
// across the files; the store records what decompose records.
void TestCli::stats()
{
    // Numbered after the rules of a.css, the h1 inside @media is rule 5 and the rule with two
    // selectors is rule 6.
    const QString b = write(QStringLiteral("stats-b.css"), "@media print { h1 { color: #FFF } }\n.y, #z:hover { color: red !important }\n");
    const QStringList where{QStringLiteral("--data-dir"), dataArg()};
    Run r = run(QStringList{QStringLiteral("stats"), QStringLiteral("--json"), a_, b} + where);
    QCOMPARE(r.code, 0);
    const QJsonValue value = jsonOf(r.out);
    QVERIFY2(value.isObject(), r.out.constData());
    QVERIFY(r.out.endsWith("}\n"));
    const QJsonObject json = value.toObject();
    QCOMPARE(json.value("sheets").toInt(), 2);
    QCOMPARE(json.value("rules").toInt(), 6);
    // Four in a.css, one inside @media and two in the last rule: 4 + 1 + 2 = 7. Five of them
    // differ, since h1 occurs three times; the readable report below says so.
    QCOMPARE(json.value("selectors").toInt(), 7);
    QCOMPARE(json.value("importants").toInt(), 1);
    QCOMPARE(json.value("atrules").toObject().value("media").toInt(), 1);
    const QJsonObject specificity = json.value("specificity").toObject();
    // #z:hover has one id, one pseudo-class and no type. Its rule is the second of the second
    // file, so its number is 4 + 2 = 6.
    QCOMPARE(specificity.value("max").toArray(), QJsonArray({1, 1, 0}));
    QCOMPARE(specificity.value("top").toArray().first().toObject().value("rule").toInt(), 6);
    // h1 at the top level, twice; the h1 inside @media is in another context.
    const QJsonArray duplicates = json.value("duplicates").toObject().value("selectors").toArray();
    QCOMPARE(duplicates.size(), 1);
    QCOMPARE(duplicates.first().toObject().value("rules").toArray(), QJsonArray({1, 4}));
    QStringList colors;
    for (const QJsonValue c : json.value("colors").toArray())
        colors << c["value"].toString() + QLatin1Char('=') + QString::number(c["count"].toInt());
    // Letter case is ignored in the count, so "Red" in p joins the two plain red ones of a.css and
    // the one marked !important: 4.
    QCOMPARE(colors, (QStringList{QStringLiteral("red=4"), QStringLiteral("#FFF=1")}));

    r = run(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where);
    // Kept to compare with decompose: the store is cleared, the same two files are decomposed, and
    // the counts must agree.
    const QByteArray afterStats = r.out;
    QVERIFY(run(QStringList{QStringLiteral("store"), QStringLiteral("clear")} + where).code == 0);
    QCOMPARE(run(QStringList{QStringLiteral("decompose"), a_, b} + where).code, 0);
    QCOMPARE(run(QStringList{QStringLiteral("store"), QStringLiteral("count")} + where).out, afterStats);
    // Without this check two runs that both recorded nothing would also agree.
    QVERIFY(afterStats != "0\n");

    r = run({QStringLiteral("stats"), QStringLiteral("--no-store"), a_, b});
    QCOMPARE(r.code, 0);
    const QString report = QString::fromUtf8(r.out);
    QVERIFY2(report.startsWith(QStringLiteral("样式表统计\n")), r.out.constData());
    QVERIFY(report.contains(QStringLiteral("选择符：7（不同的选择符 5）")));

    // A web page: its sheets as decompose loads them.
    r = run({QStringLiteral("stats"), QStringLiteral("--json"), QStringLiteral("--no-store"),
             site_.url(QStringLiteral("/dir/page.html")).toString()});
    QCOMPARE(r.code, 0);
    QCOMPARE(jsonOf(r.out).toObject().value("sheets").toInt(), 3);
    QCOMPARE(jsonOf(r.out).toObject().value("rules").toInt(), 3);
}

void TestCli::webPage()
{
    // Expects the sheets in document order, the linked one between the two style elements.
    const QString page = site_.url(QStringLiteral("/dir/page.html")).toString();
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--data-dir"), dataArg(), page});
    QCOMPARE(r.code, 0);
    const QJsonObject json = jsonOf(r.out).toObject();
    QCOMPARE(json.value("document").toString(), page);
    const QJsonArray sheets = json.value("sheets").toArray();
    QCOMPARE(sheets.size(), 3);
    QCOMPARE(sheets[0].toObject().value("entry").toString(), QStringLiteral("[网页内CSS]0"));
    QCOMPARE(sheets[0].toObject().value("heading").toString(), QStringLiteral("网址0[网页内CSS]：") + page);
    QCOMPARE(sheets[1].toObject().value("entry").toString(), site_.url(QStringLiteral("/a.css")).toString());
    // The number is the position among all sheets of the page, so the second style element is 2
    // and not 1.
    QCOMPARE(sheets[2].toObject().value("entry").toString(), QStringLiteral("[网页内CSS]2"));
    QStringList selectors;
    for (const QJsonValue rule : json.value("rules").toArray())
        selectors << rule["selector"].toString();
    QCOMPARE(selectors, (QStringList{QStringLiteral("h1"), QStringLiteral("p"), QStringLiteral("b")}));
}

void TestCli::webPageThatNeverCompletes()
{
    const QString page = site_.url(QStringLiteral("/slow.html")).toString();
    // The limit is given in milliseconds and told in seconds: 1500 becomes the "1.5 秒" looked for
    // below. It also keeps this test short.
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--no-store"), page},
                      {{QStringLiteral("QH_WEB_WAIT_MS"), QStringLiteral("1500")}});
    // The wait ends at the limit and what the page holds by then is walked; that the page had
    // not finished is told, and the status says the source was not read whole. The page had
    // no sheet yet: nothing was read, so nothing is written.
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("网页没有在 1.5 秒内载入完毕")), r.err.constData());
}

void TestCli::webPageThatFails()
{
    // Routes can be added while the server runs; this one and the next belong to this test alone.
    site_.route(QStringLiteral("/gone.html"), 404, "<html><body>gone</body></html>");
    const QString page = site_.url(QStringLiteral("/gone.html")).toString();
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--no-store"), page});
    // The failure is told on standard error and in the status; the page gave no sheet, so
    // nothing is written. A failed page that gave sheets has them written.
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).startsWith(QStringLiteral("qinghe-css: ")), r.err.constData());
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("404")), r.err.constData());
    site_.route(QStringLiteral("/styled-gone.html"), 404, "<html><head><style>h1{color:red}</style></head><body>gone</body></html>");
    const Run styled = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--no-store"),
                            site_.url(QStringLiteral("/styled-gone.html")).toString()});
    // The status stays 1 even though the page's one rule is listed: what was read is written, and
    // the failure is still told.
    QCOMPARE(styled.code, 1);
    QCOMPARE(jsonOf(styled.out).toObject().value("rules").toArray().size(), 1);
}

// The memory map of a run, as the program writes it for tests just before it ends.
QByteArray TestCli::mapsOf(const QStringList& args)
{
    const QString maps = data_->filePath(QStringLiteral("maps.txt"));
    const Run r = run(args, {{QStringLiteral("QH_TEST_MAPS_FILE"), maps}});
    // The result is empty when the run failed or left no file. An empty map would satisfy each
    // check that a library is absent, so the caller first requires Qt Core to be in it.
    if (r.code != 0)
        return {};
    QFile file(maps);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bad string or a bad url ends where CSS says; the declarations after it are kept as such.
void TestCli::engineDeclarationsAsParsed()
{
    // In the first rule the line break ends the open string, and the semicolon after it ends the
    // declaration. In the second the apostrophe stands inside an unquoted url(), which ends at its
    // bracket. In both, color and margin have to survive as declarations of their own.
    const QString path = write(QStringLiteral("bad.css"),
                               "a{content:\"x\n;color:red;margin:0}\n"
                               "b{background:url(it's.png);color:blue;margin:0}\n");
    const Run r = run({QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--data-dir"), dataArg(), path});
    QCOMPARE(r.code, 0);
    QStringList declarations;
    for (const QJsonValue rule : jsonOf(r.out).toObject().value("rules").toArray())
        for (const QJsonValue d : rule["declarations"].toArray())
            declarations << rule["selector"].toString() + u'|' + d["name"].toString() + u'=' + d["value"].toString();
    QCOMPARE(declarations, (QStringList{QStringLiteral("a|content=\"x"), QStringLiteral("a|color=red"),
                                        QStringLiteral("a|margin=0"), QStringLiteral("b|background=url(it's.png)"),
                                        QStringLiteral("b|color=blue"), QStringLiteral("b|margin=0")}));
    // The store holds the same six rows, no merged one.
    QCOMPARE(run({QStringLiteral("store"), QStringLiteral("count"), QStringLiteral("--data-dir"), dataArg()}).out,
             QByteArray("6\n"));
}

// The output is converted in pieces of at most 174 762 UTF-16 units: a character outside the BMP
// that would straddle the end of a piece (here the emoji right after the run of "a") is kept whole.
void TestCli::outputIsUtf8OfEveryCharacter()
{
    // The opening quote and 174 760 letters make 174 761 units, so the two halves of the emoji are
    // units 174 762 and 174 763 of the value, one on each side of the limit.
    const QString value = QStringLiteral("\"") + QString(174760, u'a') + QStringLiteral("👍宋体\"");
    const QString css = QStringLiteral(".中文{content:") + value + QStringLiteral(";b:\"👍\"}");
    const QString path = write(QStringLiteral("utf8.css"), css.toUtf8());
    const Run r = run({QStringLiteral("regenerate"), QStringLiteral("--no-numbers"), QStringLiteral("--no-store"), path});
    QCOMPARE(r.code, 0);
    // The whole output is compared as bytes, so a replacement character in the place of either
    // half would show.
    QCOMPARE(r.out, (QStringLiteral(".中文\r\n{\r\ncontent:") + value + QStringLiteral(";\r\nb:\"👍\";\r\n}\r\n")).toUtf8());
}

// An exponential nesting bomb: the rules before and after it are listed, the warning is on
// standard error once, naming the file, and the status stays 0.
void TestCli::truncatedNestingIsAWarning()
{
    QByteArray bomb = "first{a:b}\nx";
    // Each "&&" names the parent selector twice, so its length doubles at each level; 40 levels
    // would come to 2 to the power of 40 copies of x.
    for (int i = 0; i < 40; ++i)
        bomb += "{&&";
    // 41 braces close the 40 levels and the innermost block, so "last" stands at the top level
    // again.
    bomb += "{y:z" + QByteArray(41, '}') + "\nlast{c:d}\n";
    const QString path = write(QStringLiteral("bomb.css"), bomb);
    for (const QString& command : {QStringLiteral("decompose"), QStringLiteral("regenerate")}) {
        const Run r = run({command, QStringLiteral("--no-store"), path});
        QCOMPARE(r.code, 0);
        const QString err = QString::fromUtf8(r.err);
        // Comparing all of standard error shows that the warning comes once and that nothing else
        // is written there.
        QCOMPARE(err, QStringLiteral("qinghe-css: 样式表嵌套展开过大，已截断：") + path + u'\n');
        const QString out = QString::fromUtf8(r.out);
        QVERIFY(out.contains(QStringLiteral("first")));
        QVERIFY(out.contains(QStringLiteral("last")));
        // The status alone would not show that the expansion was cut; the size of the output does.
        QVERIFY(r.out.size() < 4 * 1024 * 1024);
    }
}

void TestCli::writeFailureIsAFailure_data()
{
    QTest::addColumn<QStringList>("args");
    // The rows hold only the command and its options; the test adds the file at the end.
    QTest::newRow("decompose") << QStringList{QStringLiteral("decompose"), QStringLiteral("--no-store")};
    QTest::newRow("decompose --json") << QStringList{QStringLiteral("decompose"), QStringLiteral("--json"), QStringLiteral("--no-store")};
    QTest::newRow("regenerate") << QStringList{QStringLiteral("regenerate"), QStringLiteral("--no-store")};
    QTest::newRow("urls") << QStringList{QStringLiteral("urls"), QStringLiteral("--no-store")};
    QTest::newRow("normalise") << QStringList{QStringLiteral("normalise")};
}

// Standard output that cannot be written (a full disk) is a failure, said once, with the
// system's reason in Chinese where the C library's translations have it.
void TestCli::writeFailureIsAFailure()
{
    QFETCH(QStringList, args);
    // Linux offers /dev/full as a device on which each write fails as on a full disk. Where it is
    // absent there is no such output to give the program, so the row is skipped.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const QString path = write(QStringLiteral("out.css"), "h1{background:url(a.png)}\n");
    const Run r = run(args + QStringList{path}, {}, QStringLiteral("/dev/full"));
    QCOMPARE(r.code, 1);
    const QString err = QString::fromUtf8(r.err);
    QCOMPARE(err.count(QStringLiteral("写出结果失败")), 1);
    // The reason is the C library's own text, so the expected wording depends on whether its
    // Chinese translations are installed on this machine.
    const QString reason = QFileInfo::exists(QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo"))
                               ? QStringLiteral("设备上没有空间")
                               : QStringLiteral("No space left on device");
    QCOMPARE(err, QStringLiteral("qinghe-css: 写出结果失败：") + reason + u'\n');
}

// A run on files maps Qt Core and, with the store, SQLCipher, and no other part of Qt (no
// widgets, no GUI, no D-Bus, no browser engine); a run on an address loads the browser engine.
void TestCli::filesDoNotLoadTheBrowserEngine()
{
    // One run of each kind, with the store and without. In the two runs with --data-dir the store
    // is really opened, which the check for SQLCipher confirms.
    const QList<QStringList> fileRuns = {
        {QStringLiteral("decompose"), QStringLiteral("--no-store"), a_},
        {QStringLiteral("decompose"), QStringLiteral("--data-dir"), dataArg(), a_},
        {QStringLiteral("regenerate"), QStringLiteral("--data-dir"), dataArg(), a_},
        {QStringLiteral("urls"), QStringLiteral("--no-store"), a_},
        {QStringLiteral("normalise"), a_},
    };
    for (const QStringList& args : fileRuns) {
        const QByteArray files = mapsOf(args);
        const QByteArray what = args.join(u' ').toUtf8();
        QVERIFY2(files.contains("libQt6Core"), what.constData());
        // These are beginnings of names: "libQt6WebEngine" covers each library of the browser
        // engine that starts so.
        for (const char* library : {"libQt6Widgets", "libQt6Gui", "libQt6DBus", "libQt6WebEngine", "libqinghe-css-web"})
            QVERIFY2(!files.contains(library), (what + " maps " + library).constData());
        if (args.contains(QStringLiteral("--data-dir")))
            QVERIFY2(files.contains("libsqlcipher"), what.constData());
    }
    const QByteArray page = mapsOf({QStringLiteral("decompose"), QStringLiteral("--no-store"),
                                    site_.url(QStringLiteral("/dir/page.html")).toString()});
    // The counterpart to the loop above: it shows that these names do turn up in a map when the
    // engine is in use.
    QVERIFY(page.contains("libqinghe-css-web"));
    QVERIFY(page.contains("libQt6WebEngineCore"));
}

void TestCli::webEngineStartReportIsQuiet()
{
    const QString page = site_.url(QStringLiteral("/dir/page.html")).toString();
    const QStringList args{QStringLiteral("decompose"), QStringLiteral("--no-store"), page};
    // The lines the browser engine writes at its start (its context report, the sandbox note
    // as root, Chromium's own logging) stay off standard error ...
    const Run quiet = run(args, {{QStringLiteral("QT_LOGGING_RULES"), QString()}});
    // The status is checked first: a page that failed to load would say little about an engine
    // that started properly.
    QCOMPARE(quiet.code, 0);
    const QString err = QString::fromUtf8(quiet.err);
    for (const char* line : {"qt.webenginecontext", "Init Parameters", "GL Type", "Sandboxing disabled",
                             "No suitable graphics backend", ":ERROR:", ":WARNING:"})
        QVERIFY2(!err.contains(QLatin1String(line)), qPrintable(err));
    // ... unless the logging rules ask for them.
    const Run asked = run(args, {{QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.webenginecontext.info=true")}});
    QCOMPARE(asked.code, 0);
    QVERIFY2(asked.err.contains("Init Parameters"), asked.err.constData());
}

// The class with Q_OBJECT is declared in a .cpp, so the code moc generates for it has to be
// included here, after the class.
QH_TEST_MAIN(TestCli)
#include "test_cli.moc"

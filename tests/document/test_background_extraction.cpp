// A big document's rules are taken apart on a worker thread while its text is already shown:
// the rule table, the store and the messages come out as from the walk on the window's thread;
// the tab 现内容 opened meanwhile is filled once the rules are there; a window closed while its
// worker runs still commits what was recorded; two big windows at once both record.
#include "rules/extraction.h"
#include "document/form_sin_file.h"
#include "rules/regenerated_text.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "rules/html_document.h"
#include "widgets/rich_text.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/single_file_window.h"
#include "tests/support/store_rows.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// A sheet of about `bytes` bytes (big enough for the worker) whose rules differ by `tag`.
QByteArray 大样式表(int bytes, const QByteArray& tag)
{
    QByteArray css;
    for (int i = 0; css.size() < bytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        css += "." + tag + n + " > a:hover { color: #" + QByteArray::number(i % 4096, 16) + "; margin: 0 "
               + QByteArray::number(i % 13) + "px; }\n@media (min-width: " + n + "px) { #" + tag + n
               + " { content: \"" + tag + "\"; } }\n";
    }
    return css;
}

bool 等到填好(QSignalSpy& filled)
{
    return !filled.isEmpty() || filled.wait(60000);
}

// Every rule of the table as "selector{name:value;...}".
QStringList 规则文本(const 规则表& table)
{
    QStringList rules;
    for (qsizetype i = 1; i < table.size(); ++i) {
        QString rule = table.选择符(i) + u'{';
        for (qsizetype j = 1; j <= table.声明数(i); ++j)
            rule += table.属性名(i, j) + u':' + table.属性值(i, j) + u';';
        rules << rule + u'}';
    }
    return rules;
}

}  // namespace

class TestBackgroundExtraction : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

    QString 写(const QString& name, const QByteArray& bytes) { return 写入文件(dir, name, bytes); }

private slots:
    void init()
    {
        dialogs = std::make_unique<FakeDialogs>();
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QFile::remove(数据库路径);
        QVERIFY(准备数据库文件(数据库路径));
    }
    void cleanup() { dialogs.reset(); }

    // The table, the store and the text of tab 2 are those of the walk on the window's thread
    // (the batch walk of the same file into a store of its own).
    void sameResultAsTheWalkAtOnce()
    {
        const QString path = 写(QStringLiteral("big.css"), 大样式表(900 * 1024, "a"));
        html::Document doc;
        QVERIFY(doc.createStyleSheet(path));
        const 提取结果 expected = 加载DocCss到数组(doc, true);
        const qint64 rows = 模板库行数();
        QVERIFY(rows > 10000);
        QFile::remove(数据库路径);
        QVERIFY(准备数据库文件(数据库路径));

        auto w = 单文件窗口(path);
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        w->show();
        // The text follows from its worker; tab 2 opened before the rules are in waits for them.
        QVERIFY(QTest::qWaitFor([&] { return w->RtbOld->isEnabled(); }, 60000));
        QVERIFY(rich_text::面板文本(w->RtbOld).contains(QStringLiteral(".a1 > a:hover")));
        w->SSTab1->setCurrentIndex(2);
        QVERIFY(等到填好(filled));
        QCOMPARE(filled.size(), 1);
        QCOMPARE(规则文本(w->规则数组()), 规则文本(expected.规则数组));
        QCOMPARE(w->ListView1->model()->rowCount(), int(expected.规则数组.size() - 1));
        QVERIFY(QTest::qWaitFor([&] { return w->RtbNew->isEnabled(); }, 60000));
        QCOMPARE(rich_text::面板文本(w->RtbNew), 生成现内容(expected.规则数组, true).文本);
        QCOMPARE(模板库行数(), rows);
        QCOMPARE(dialogs->texts(), QStringList());
    }

    // Closing the window while its worker runs: nothing breaks, and what it recorded is in the store.
    void closedWhileTheWorkerRuns()
    {
        const QString path = 写(QStringLiteral("closed.css"), 大样式表(2 * 1024 * 1024, "c"));
        {
            auto w = 单文件窗口(path);
            w->show();
            // The file is read on a worker too; the rules are taken apart once it is in.
            QVERIFY(QTest::qWaitFor([&] { return w->Combo1->count() > 0; }, 60000));
        }
        html::Document doc;
        QVERIFY(doc.createStyleSheet(path));
        const qint64 recorded = 模板库行数();
        加载DocCss到数组(doc, true);  // records nothing new when everything is there already
        QCOMPARE(模板库行数(), recorded);
        QVERIFY(recorded > 10000);
        QCOMPARE(dialogs->texts(), QStringList());
    }

    // Two big windows opened one after the other both record; neither waits for the other's
    // transaction on the window's thread, and a small one opened meanwhile waits its turn too.
    void twoWindowsAtOnce()
    {
        const QString a = 写(QStringLiteral("one.css"), 大样式表(900 * 1024, "p"));
        const QString b = 写(QStringLiteral("two.css"), 大样式表(900 * 1024, "q"));
        const QString small = 写(QStringLiteral("small.css"), "s { color: red; }\n");
        auto first = 单文件窗口(a);
        auto second = 单文件窗口(b);
        auto third = 单文件窗口(small);
        QSignalSpy filled1(first.get(), &FormSinFile::ruleListFilled);
        QSignalSpy filled2(second.get(), &FormSinFile::ruleListFilled);
        QSignalSpy filled3(third.get(), &FormSinFile::ruleListFilled);
        first->show();
        second->show();
        third->show();
        QVERIFY(等到填好(filled1));
        QVERIFY(等到填好(filled2));
        QVERIFY(等到填好(filled3));
        QCOMPARE(dialogs->texts(), QStringList());
        QCOMPARE(third->ListView1->model()->rowCount(), 1);
        const qint64 both = 模板库行数();
        for (const QString& path : {a, b}) {
            html::Document doc;
            QVERIFY(doc.createStyleSheet(path));
            加载DocCss到数组(doc, true);
        }
        QCOMPARE(模板库行数(), both);
    }

    // A store that cannot be opened is reported as before; the rules are listed all the same.
    void damagedStoreIsReported()
    {
        QFile::remove(数据库路径);
        QFile store(数据库路径);
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(QByteArray(8192, 'x'));
        store.close();
        const QString path = 写(QStringLiteral("damaged.css"), 大样式表(900 * 1024, "d"));
        auto w = 单文件窗口(path);
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        w->show();
        QVERIFY(等到填好(filled));
        QVERIFY(w->ListView1->model()->rowCount() > 10000);
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY2(dialogs->messages.first().text.startsWith(QStringLiteral("连接数据库失败！")),
                 qPrintable(dialogs->messages.first().text));
    }
};

QH_TEST_MAIN(TestBackgroundExtraction)
#include "test_background_extraction.moc"

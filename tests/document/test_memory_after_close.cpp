// The memory a document window took goes back when it is closed: a big sheet opened with the
// window program's allocator set-up, every tab shown (the statistics counted on worker threads),
// rules clicked for the preview, an edit made and undone; after the window is gone the process
// is back within 100 MB of where it started, as it measures itself.
#include "document/form_sin_file.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "document/statistics_tab.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/resident_memory.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <memory>

namespace {

QByteArray 生成样式表(qint64 bytes)
{
    QByteArray css;
    css.reserve(bytes + 256);
    for (int i = 0; css.size() < bytes; ++i) {
        css += "/* 第" + QByteArray::number(i) + "条 */\n.c" + QByteArray::number(i) + " > a:hover, #i"
               + QByteArray::number(i % 977) + " {\n  color: #" + QByteArray::number(i % 4096, 16)
               + ";\n  margin: 0 " + QByteArray::number(i % 13) + "px;\n  font: " + QByteArray::number(10 + i % 7)
               + "px/1.5 serif;\n  background: url(\"img/" + QByteArray::number(i % 101) + ".png\") no-repeat;\n}\n";
    }
    return css;
}

}  // namespace

class TestMemoryAfterClose : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

    // Opens path, uses every tab, closes; the resident memory before, at its height and after.
    struct 测量 {
        double 之前 = 0, 打开时 = 0, 之后 = 0;
    };
    测量 走一遍(const QString& path)
    {
        测量 m;
        m.之前 = 常驻内存MB();
        {
            auto w = 单文件窗口(path);
            w->resize(1200, 800);
            w->show();
            if (!QTest::qWaitFor([&] { return w->规则数组().size() > 1; }, 120000))
                return {};
            w->SSTab1->setCurrentIndex(1);
            for (int row = 0; row < 5; ++row) {
                w->ListView1->setCurrentIndex(w->ListView1->model()->index(row * 1000, 0));
                w->显示选中规则();
                QTest::qWait(50);
            }
            dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
            w->删除选中规则();
            w->撤销编辑();
            w->SSTab1->setCurrentIndex(2);
            QTest::qWait(100);
            QSignalSpy counted(w->统计页, &StatisticsTab::statisticsShown);
            w->SSTab1->setCurrentIndex(3);
            if (!counted.wait(120000))
                return {};
            w->SSTab1->setCurrentIndex(0);
            QTest::qWait(100);
            m.打开时 = 常驻内存MB();
        }
        // Closed: the deferred release runs on the event loop.
        QTest::qWait(500);
        m.之后 = 常驻内存MB();
        return m;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
        platform::tuneMemoryAllocator();  // as the window program does
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    void memoryGoesBackAfterClosing()
    {
        const QString path = dir.filePath(QStringLiteral("big.css"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(生成样式表(32 << 20));
        }
        const 测量 first = 走一遍(path);
        QVERIFY(first.打开时 > 0);
        const 测量 second = 走一遍(path);
        QVERIFY(second.打开时 > 0);
        std::printf("32 MB sheet: RSS %.0f -> %.0f -> %.0f MB, again %.0f -> %.0f -> %.0f MB\n", first.之前,
                    first.打开时, first.之后, second.之前, second.打开时, second.之后);
        QVERIFY2(first.之后 - first.之前 < 100, qPrintable(QStringLiteral("%1 -> %2").arg(first.之前).arg(first.之后)));
        QVERIFY2(second.之后 - first.之前 < 100, qPrintable(QStringLiteral("%1 -> %2").arg(first.之前).arg(second.之后)));
    }
};

QH_TEST_MAIN(TestMemoryAfterClose)
#include "test_memory_after_close.moc"

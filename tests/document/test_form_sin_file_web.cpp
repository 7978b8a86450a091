// The document window in web-page mode, against a loopback server: the page's sheets fill the
// window; a page that never completes is extracted after the (shortened) wait; while a page
// loads the window shows its progress and can cancel it; a window closed while its page still
// loads goes away cleanly.
#include "document/form_sin_file.h"
#include "web/loading.h"
#include "document/page_progress.h"
#include "platform/data_folder.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Dialogs whose message box, like a real one, runs events while it is shown, and does what the
// test asks meanwhile.
class BusyDialogs final : public platform::Dialogs {
public:
    // Runs once, during the next message box. It is cleared before it is called, so a box opened
    // from inside it, or a later one, does not run it again.
    std::function<void()> whileShown;
    QStringList shown;
    platform::MessageResult message(QWidget*, const QString& text, const QString&,
                                    platform::MessageIcon, platform::MessageButtons) override
    {
        shown << text;
        if (whileShown)
            std::exchange(whileShown, nullptr)();
        // Keeps the event loop turning before the answer is returned, so what whileShown set off,
        // such as the events of a closed window, can be handled while the caller is still waiting
        // inside message().
        QTest::qWait(50);
        return platform::MessageResult::Ok;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFile(QWidget*, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

}  // namespace

// One server with fixed routes serves the whole run, while the dialogs are made anew for each
// test. The load limit 网页等待上限 is a global that some tests shorten, so cleanup() puts it back.
class TestFormSinFileWeb : public QObject {
    Q_OBJECT

    LoopbackHttpServer server;
    std::unique_ptr<FakeDialogs> dialogs;

    // Fills in the address, name and mode before show(), and the load is already running when this
    // returns. Callers can still attach their spy for ruleListFilled afterwards, because the
    // signal comes later, once they let the event loop run.
    std::unique_ptr<FormSinFile> 打开网页窗口(const QString& address, const QString& name)
    {
        auto w = std::make_unique<FormSinFile>();
        w->文件路径 = address;
        w->文件名 = name;
        w->处理单个文件 = 3;
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
        // One sheet inside the page and one linked, with a single rule each. The p rule has two
        // declarations but counts once, so a full load gives 2 rules.
        server.route(QStringLiteral("/page.html"), 200,
                     "<html><head><style>h1{color:red}</style>"
                     "<link rel=\"stylesheet\" href=\"a.css\"></head><body>x</body></html>");
        server.route(QStringLiteral("/a.css"), 200, "p{margin:0;padding:1px}",
                     {{"Content-Type", "text/css"}});
        // Here the page itself never ends. In stalled.html below, the page arrives whole and only
        // its linked sheet never does, so one rule can still be read.
        server.neverFinish(QStringLiteral("/slow.html"), "text/html");
        server.route(QStringLiteral("/stalled.html"), 200,
                     "<html><head><style>h1{color:red}</style>"
                     "<link rel=\"stylesheet\" href=\"never.css\"></head><body>x</body></html>");
        server.neverFinish(QStringLiteral("/never.css"));
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup()
    {
        dialogs.reset();
        // Done here and not at the end of a test, because a failed check returns from the test
        // function early while cleanup() still runs.
        网页等待上限 = 15s;
    }

    void pageFillsTheWindow()
    {
        const QString address = server.url(QStringLiteral("/page.html")).toString();
        auto w = 打开网页窗口(address, QStringLiteral("page.html"));
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        QCOMPARE(w->windowTitle(), QStringLiteral("编辑网页CSS文件:page.html"));
        QCOMPARE(w->Text1->text(), address);
        QVERIFY(!w->Command1->isEnabled());
        QVERIFY(!w->Command7->isEnabled());
        QVERIFY(w->正在加载());
        QVERIFY(filled.wait(30000));
        QVERIFY(!w->正在加载());
        // h1 comes from the page's own sheet and p from a.css, so the count and the row order
        // together show that both were read and kept in page order.
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：2"));
        QCOMPARE(w->ListView1->model()->index(0, 0).data().toString(), QStringLiteral("h1"));
        QCOMPARE(w->ListView1->model()->index(1, 0).data().toString(), QStringLiteral("p"));
        QCOMPARE(w->Combo1->count(), 2);
        QCOMPARE(w->Combo1->itemText(0), QStringLiteral("[网页内CSS]0"));
        QCOMPARE(w->Combo1->currentIndex(), 0);
    }

    void pageThatNeverCompletes()
    {
        // Set before the window opens, so that its load runs with the short limit.
        网页等待上限 = 600ms;
        auto w = 打开网页窗口(server.url(QStringLiteral("/slow.html")).toString(),
                              QStringLiteral("slow.html"));
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        QVERIFY(filled.wait(30000));
        QVERIFY(!w->正在加载());
        // Giving up still emits ruleListFilled, with an empty list; a listener cannot take the
        // signal to mean that rules were found.
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：0"));
    }

    void stalledSheetEndsWithinTheWait()
    {
        网页等待上限 = 1500ms;
        QElapsedTimer clock;
        clock.start();
        auto w = 打开网页窗口(server.url(QStringLiteral("/stalled.html")).toString(),
                              QStringLiteral("stalled.html"));
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        QVERIFY(filled.wait(30000));
        // The clock starts before the window is made. The bound leaves 4.5 seconds of slack over
        // the 1.5-second limit, yet stays far below the usual 15 seconds, so a load that ignored
        // the shortened limit would fail here.
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：1"));
        // The unread sheet keeps its entry in the box, so there are 2 sheets but only 1 rule.
        QCOMPARE(w->Combo1->count(), 2);
        QCOMPARE(dialogs->messages.size(), 1);
        // The message gives the limit in seconds: 1500 ms reads as 1.5.
        QVERIFY2(dialogs->messages[0].text.contains(QStringLiteral("没有在 1.5 秒内读完"))
                     && dialogs->messages[0].text.contains(QStringLiteral("never.css")),
                 qPrintable(dialogs->messages[0].text));
        // Polled, since the progress view may go only after the list has been filled.
        QTRY_VERIFY(w->findChild<PageProgress*>() == nullptr);
    }

    void cancelWhileLoading_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("button") << false;
    }

    void cancelWhileLoading()
    {
        QFETCH(bool, byEscape);
        const QString address = server.url(QStringLiteral("/stalled.html")).toString();
        auto w = 打开网页窗口(address, QStringLiteral("stalled.html"));
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        // The window tells what it waits for: the address and the sheets read, with a busy
        // cursor.
        PageProgress* progress = w->findChild<PageProgress*>();
        QVERIFY(progress != nullptr);
        QVERIFY(progress->isVisible());
        QVERIFY(progress->text().contains(address));
        QCOMPARE(w->cursor().shape(), Qt::BusyCursor);
        // Both sheets are known, the page's own is read, the linked one stalls.
        QTRY_VERIFY_WITH_TIMEOUT(progress->text().contains(QStringLiteral("已读取样式表 1/2")), 15000);
        // Gives a wrongly early fill time to show itself before the check that none came.
        QTest::qWait(300);
        QVERIFY(filled.isEmpty());  // the stalled sheet keeps it waiting

        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // With the focus in the rule list, the Esc row proves that the key cancels from an
        // ordinary control of the window, not just from the progress view.
        w->ListView1->setFocus();
        if (byEscape)
            QTest::keyClick(w->ListView1, Qt::Key_Escape);
        else
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        QVERIFY(filled.wait(5000));  // at once, not at the end of the 15-second wait
        // What was read is kept, with a clear message naming what was not.
        QVERIFY(!w->正在加载());
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：1"));
        QCOMPARE(w->Combo1->count(), 2);
        QVERIFY(w->RtbOld->toPlainText().contains(QStringLiteral("h1{color:red}")));
        QCOMPARE(dialogs->texts().size(), 1);
        const QString message = dialogs->texts().constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("已取消载入网页：") + address)
                     && message.contains(QStringLiteral("在取消时还没有读完"))
                     && message.contains(server.url(QStringLiteral("/never.css")).toString()),
                 qPrintable(message));
        QTRY_VERIFY(w->findChild<PageProgress*>() == nullptr);
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    }

    void closedWhileItsMessageIsShown()
    {
        BusyDialogs busy;
        platform::setDialogs(&busy);
        // A plain pointer, because WA_DeleteOnClose makes the window delete itself; a unique_ptr
        // would delete it a second time. The QPointer turns null when that happens.
        auto* w = new FormSinFile;
        w->setAttribute(Qt::WA_DeleteOnClose);
        const QPointer<FormSinFile> alive(w);
        w->文件路径 = server.url(QStringLiteral("/stalled.html")).toString();
        w->文件名 = QStringLiteral("stalled.html");
        w->处理单个文件 = 3;
        // The window is closed from within its own message box, so the code that opened the box
        // returns into a window that is closed and perhaps already destroyed.
        busy.whileShown = [w] { w->close(); };
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<PageProgress*>() != nullptr, 5000);
        QTest::qWait(300);
        w->findChild<PageProgress*>()->cancelButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        // Closing during the message must not bring up a second one.
        QCOMPARE(busy.shown.size(), 1);
        // Lets events left over from the load run after the window is gone, while busy is still
        // installed to record a message.
        QTest::qWait(200);
        // busy lives on this function's stack, so the global pointer goes back to the fixture's
        // dialogs before busy is destroyed.
        platform::setDialogs(dialogs.get());
    }

    void closedWhileLoading()
    {
        网页等待上限 = 600ms;
        auto w = 打开网页窗口(server.url(QStringLiteral("/slow.html")).toString(),
                              QStringLiteral("slow.html"));
        QVERIFY(w->正在加载());
        w->close();
        // Destroys the window at once, with its load unfinished and the 600 ms limit not yet
        // reached.
        w.reset();
        QTest::qWait(2000);  // past the wait: nothing may run into the closed window
        // A window opened afterwards still works.
        网页等待上限 = 15s;
        // A full load with both rules shows that the abandoned one left nothing behind that blocks
        // or disturbs the next window.
        auto next = 打开网页窗口(server.url(QStringLiteral("/page.html")).toString(),
                                 QStringLiteral("page.html"));
        QSignalSpy filled(next.get(), &FormSinFile::ruleListFilled);
        QVERIFY(filled.wait(30000));
        QCOMPARE(next->Label2->text(), QStringLiteral("规则数：2"));
    }
};

QH_TEST_MAIN(TestFormSinFileWeb)
#include "test_form_sin_file_web.moc"

// The frame: start-up, the options dialog, the open commands and the window commands.
#include "app/f_option.h"
#include "app/mdi_form1.h"
#include "about/frm_about.h"
#include "data/program_identity.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "widgets/desktop.h"
#include "platform/program_values.h"
#include "platform/settings.h"
#include "app/fmodel.h"
#include "store/module_database.h"
#include "store/startup_compaction.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/store_rows.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/support/user_settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The fallback tells a setting that was never written from one stored as "0" or as an empty text.
// The options test needs this to prove that closing the dialog by its box stores nothing.
QString storedSetting()
{
    return platform::readSetting(QStringLiteral("不显示编号"), QStringLiteral("<none>")).toString();
}

// Every file gets the same single rule, so tests tell the files apart by path only. The content is
// flushed when the QFile goes out of scope on return; the path is returned even if the file could
// not be opened.
QString writeCss(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.path() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("p { color: red; }\n");
    return path;
}

// Closes the modal dialog that exec() shows next, after letting the test look at it.
template <typename Dialog, typename Step>
void whenModalShows(Step step)
{
    // Must be called before the command that runs exec(), since that call blocks: the timer then
    // fires inside the dialog's own event loop. The step has to close the dialog itself, or exec()
    // does not return and the test hangs.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // The dialog may not be the active modal widget at the first look, so there is one
            // more try 10 ms later. If that fails too, the step is dropped silently, which is why
            // callers check something the step has set.
            QTimer::singleShot(10, [step] {
                if (auto* later = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
                    step(later);
            });
            return;
        }
        step(dialog);
    });
}

// Two stylesheets in a temporary folder.
struct TwoFiles {
    // The folder must stay the first member: members are initialised in order of declaration, and
    // both paths are made inside it. It also removes the files when the struct goes away, so the
    // struct has to outlive the windows' use of them.
    QTemporaryDir dir;
    const QString a = writeCss(dir, QStringLiteral("a.css"));
    const QString b = writeCss(dir, QStringLiteral("b.css"));
};

// A design size in twips as pixels on the frame's screen.
QSize twips(const QWidget& on, int width, int height)
{
    // A twip is 1/1440 of an inch. At 96 dots per inch a width of 8400 gives 8400 * 96 / 1440 =
    // 560 pixels, and a height of 6915 gives 461.
    return QSize(qRound(width * on.logicalDpiX() / 1440.0), qRound(height * on.logicalDpiY() / 1440.0));
}

// The size every child must have when it is neither maximised nor minimised (and was not
// tiled): its design size, or the frame's client area where that is smaller.
QString wrongSizes(const MDIForm1& frame, const char* step)
{
    // The limit is the viewport, not the frame: menu bar, status bar and borders are already taken
    // off.
    const QSize area = frame.mdiArea()->viewport()->size();
    QStringList wrong;
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        const bool browser = sub->widget() == frame.模板窗口();
        // The template browser has its own design size; any other child is taken for a document
        // window. boundedTo limits width and height separately, so a child may be clipped in one
        // direction and keep its design size in the other.
        const QSize expected = (browser ? twips(frame, 8400, 6915) : twips(frame, 14745, 9630)).boundedTo(area);
        // The state is checked along with the size because a maximised child in a small frame
        // could have just the expected size by chance.
        if (sub->isMinimized() || sub->isMaximized() || sub->size() != expected)
            wrong << QStringLiteral("%1: %2 %3×%4, expected %5×%6")
                         .arg(sub->windowTitle(), sub->isMinimized() ? "minimised" : sub->isMaximized() ? "maximised" : "")
                         .arg(sub->width())
                         .arg(sub->height())
                         .arg(expected.width())
                         .arg(expected.height());
    }
    // An empty result means that every child passed. Otherwise the text starts with the step's
    // name and lists each wrong child, so one failure message shows them all.
    return wrong.isEmpty() ? QString() : QString::fromLatin1(step) + QStringLiteral(": ") + wrong.join(u"; ");
}

using Triple = QList<QStringList>;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, so a test does not go on with a leftover file that lacks
    // part of its bytes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// n rules of one declaration each, recorded into the store.
void fillStore(int n)
{
    // QVERIFY returns from this helper only. A failure is recorded for the running test, but the
    // caller carries on with its next line.
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    QVERIFY(连接数据库(cnn, path, password));
    // The selectors .r0, .r1 and so on are all different, so n calls ask for n separate records.
    // The value is 120 equal letters chosen by i % 26: .r27 gets 120 times "b". That gives the
    // store enough bulk for freed space to show in the file size.
    for (int i = 0; i < n; ++i)
        加入数据库(cnn.get(), QStringLiteral(".r%1").arg(i), QStringLiteral("background"), QString(120, QLatin1Char('a' + i % 26)));
    QVERIFY(关闭连接(cnn));
}

// Copies the records into plain string lists, so that they outlive the connection and can be
// compared later. The list keeps the order in which 读取模板 delivers them, so comparing two results
// checks order as well as content. It is also empty when the store cannot be opened.
Triple storedRows()
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    Triple rows;
    if (!连接数据库(cnn, path, password))
        return rows;
    for (const 模板记录& r : 读取模板(*cnn))
        rows.append({r.TI, r.PR, r.VA});
    关闭连接(cnn);
    return rows;
}

启动时压缩* startupCompaction(MDIForm1& frame)
{
    // The compaction object is reached by its object name among the frame's direct children, so
    // renaming or reparenting it breaks the tests below. The result is null when there is none,
    // and callers verify it before use.
    return dynamic_cast<启动时压缩*>(frame.findChild<QObject*>(QStringLiteral("启动时压缩"), Qt::FindDirectChildrenOnly));
}

}  // namespace


// Drives a real MDIForm1 through its menu handlers, while FakeDialogs supplies the answers a user
// would give and records the messages shown. Constructing the frame already reads the settings,
// prepares the store and starts the compaction, so whatever a test wants to find at start-up has
// to be in place before that line. FakeDialogs is created before the frame and therefore outlives
// it. Windows are deleted through the event loop, so checks that something is gone use the QTRY
// macros.
class TestAppFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before each test and again before each data row. The stored settings
        // and the global flag outlive a single test, so without the reset a row could pass on what
        // the previous one left.
        clearSettings();
        隐藏编号分隔符 = 0;
    }

    void startupWithoutSettings()
    {
        FakeDialogs dialogs;
        // Set to the opposite of the expected value: the 0 below then proves that the constructor
        // assigned the flag, and not that it kept what init() had put there.
        隐藏编号分隔符 = 1;
        MDIForm1 frame;
        QCOMPARE(隐藏编号分隔符, qint16(0));
        QCOMPARE(frame.windowTitle(), QStringLiteral("青禾样式工坊 V%1.%2").arg(QH_VERSION_MAJOR).arg(QH_VERSION_MINOR));
        // The path is a global that the constructor fills in. The file must exist afterwards
        // although the test did nothing to create it.
        QCOMPARE(数据库路径, platform::dataFolder() + QStringLiteral("/qhd.dll"));
        QVERIFY(QFileInfo::exists(数据库路径));
        QVERIFY(dialogs.messages.isEmpty());
        // The context menu is built together with the frame but must not be showing yet.
        QVERIFY(frame.menuLV1.menu && !frame.menuLV1.menu->isVisible());
        QCOMPARE(frame.menuLV1.修改->text(), QStringLiteral("修改"));
        QCOMPARE(frame.menuLV1.合并相同->text(), QStringLiteral("合并相同"));
        QCOMPARE(frame.menuLV1.删除->text(), QStringLiteral("删除"));
        QVERIFY(QFileInfo::exists(platform::userApplicationsFolder() + QStringLiteral("/青禾软件/青禾样式工坊.desktop")));
    }

    void menusInOrder()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        QStringList bar;
        for (QAction* action : frame.menuBar()->actions())
            bar << action->text();
        QCOMPARE(bar, (QStringList{"文件(&F)", "库存CSS样板(&M)", "工具(&T)", "窗口(&W)", "帮助(&H)"}));
        // Menus are found by their object names, which are not the captions the user sees.
        // Separators are written as "-", so a missing or moved one fails the comparison too.
        auto entries = [&frame](const char* name) {
            QStringList texts;
            for (QAction* action : frame.findChild<QMenu*>(QString::fromUtf8(name))->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return texts;
        };
        QCOMPARE(entries("menu文件"), (QStringList{"打开单个CSS文件...", "打开多个CSS文件...", "打开网址...", "-", "退出"}));
        QCOMPARE(entries("menu工具"), (QStringList{"检查页面使用情况...", "删除未使用的规则", "在页面中查看...", "-", "选项"}));
        QCOMPARE(entries("menu窗口"), (QStringList{"层叠排列", "水平平铺", "垂直平铺", "重排最小化图标", "-",
                                                  "最小化所有子窗口", "关闭所有子窗口"}));
        QCOMPARE(entries("menu帮助"), (QStringList{"关于", "定制软件"}));
    }

    void storedFlag_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("flag");
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("zero") << "0" << 0;
        // Surrounding spaces are accepted, but anything that is not a whole number counts as 0, so
        // "1.5" is not cut down to 1.
        QTest::newRow("spaces") << " 1 " << 1;
        QTest::newRow("word") << "yes" << 0;
        QTest::newRow("fraction") << "1.5" << 0;
        QTest::newRow("empty") << "" << 0;
        // 99999 is above 32767, the largest value of the 16-bit flag. It must give 0 and not a
        // wrapped number.
        QTest::newRow("too large") << "99999" << 0;
    }
    void storedFlag()
    {
        QFETCH(QString, stored);
        QFETCH(int, flag);
        // Has to come before the frame is constructed, since the flag is read from the settings
        // there.
        platform::writeSetting(QStringLiteral("不显示编号"), stored);
        FakeDialogs dialogs;
        MDIForm1 frame;
        QCOMPARE(int(隐藏编号分隔符), flag);
    }

    // The start-up compaction runs behind the frame: only when it gives back a tenth of the
    // store or more (or the store's table has the form of earlier versions), never over what the
    // store holds; a copy left by an interrupted compaction goes either way.
    void startupCompactsOnlyWhenItPays_data()
    {
        // The first column only names how the store is prepared; the test turns "full", "emptied"
        // and "earlier" into tables and rows.
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("compacted");
        QTest::newRow("nothing free") << "full" << false;
        QTest::newRow("most of it free") << "emptied" << true;
        QTest::newRow("a store of an earlier version") << "earlier" << true;
    }
    void startupCompactsOnlyWhenItPays()
    {
        QFETCH(QString, store);
        QFETCH(bool, compacted);
        FakeDialogs dialogs;
        // The store is filled before there is a frame, so the path has to be set here; fillStore
        // and storedRows would otherwise work on whatever path was left behind.
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));  // as the start-up sets it
        QFile::remove(数据库路径);  // a new store, of this test's own
        QVERIFY(准备数据库文件(数据库路径));
        if (store == QLatin1String("earlier")) {
            // Replaces the freshly made table by one whose primary key is the ABC text. The
            // connection ends with this block, before fillStore opens its own.
            db::Connection cnn;
            QVERIFY(cnn.Open(数据库路径, 数据库密码()));
            if (store == QLatin1String("earlier"))
                QVERIFY(cnn.Execute(QStringLiteral("DROP TABLE CSS; CREATE TABLE CSS (TI TEXT, PR TEXT, VA TEXT, "
                                                   "ABC TEXT COLLATE QHNOCASE PRIMARY KEY) WITHOUT ROWID")));
        }
        // Comes after the table was replaced, so in the "earlier" row the records are written into
        // the older form of the table and have to survive its conversion.
        fillStore(3000);
        if (store == QLatin1String("emptied")) {
            db::Connection cnn;
            QVERIFY(cnn.Open(数据库路径, 数据库密码()));
            // Leaves one record of 3000. Nearly all of the file is then free space, far above the
            // tenth from which compacting pays.
            QVERIFY(cnn.Execute(QStringLiteral("DELETE FROM CSS WHERE TI <> '.r7'")));
        }
        // Plays the copy that an interrupted compaction leaves beside the store. It is planted in
        // every row, because it must vanish even when nothing is compacted.
        QVERIFY(writeFile(数据库路径 + QStringLiteral("DDD"), "half-written copy"));
        // Both snapshots are taken after the last change and before the frame exists. Later, the
        // compaction might already be at work on the file.
        const QByteArray before = 读文件(数据库路径);
        const Triple rows = storedRows();

        MDIForm1 frame;
        启动时压缩* compaction = startupCompaction(frame);
        QVERIFY(compaction);
        // The compaction ends some time after the constructor has returned. QTRY_VERIFY keeps the
        // event loop running while it waits; a plain check would look too early.
        QTRY_VERIFY(compaction->已结束());
        QCOMPARE(compaction->已压缩(), compacted);
        QVERIFY(!QFileInfo::exists(数据库路径 + QStringLiteral("DDD")));
        // Without compaction the file must be identical byte for byte, which is stricter than
        // equal records: even a harmless rewrite would fail.
        if (compacted)
            QVERIFY(读文件(数据库路径) != before);
        else
            QCOMPARE(读文件(数据库路径), before);
        // A changed file alone does not prove that space was given back. With one record left of
        // 3000, less than a quarter of the old size must remain.
        if (store == QLatin1String("emptied"))
            QVERIFY(QFileInfo(数据库路径).size() < before.size() / 4);
        // Whatever happened to the file, the same records must come back in the same order.
        QCOMPARE(storedRows(), rows);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Another program has the store open: the start-up leaves it as it is and says so in the
    // status line, without a message box.
    void startupLeavesAStoreInUse()
    {
        FakeDialogs dialogs;
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));  // as the start-up sets it
        QVERIFY(准备数据库文件(数据库路径));
        fillStore(3000);
        {
            db::Connection cnn;
            QVERIFY(cnn.Open(数据库路径, 数据库密码()));
            // With every record deleted the compaction would have a reason to run, so an untouched
            // file at the end can only be due to the lock.
            QVERIFY(db::deleteAllRows(cnn, QStringLiteral("CSS")));  // worth compacting
        }
        // As another program's connection holds it: its own descriptor, its own shared lock.
        const int other = ::open(QFile::encodeName(数据库路径).constData(), O_RDONLY | O_CLOEXEC);
        // A failed open gives -1, and the lock below would then hold nothing.
        QVERIFY(other >= 0);
        // A flock lock belongs to the open file description, so a descriptor opened separately
        // conflicts even within the same process. It stays held until the close below, after the
        // message has appeared.
        QCOMPARE(::flock(other, LOCK_SH), 0);
        const QByteArray before = 读文件(数据库路径);
        MDIForm1 frame;
        QTRY_VERIFY(frame.statusBar()->currentMessage().contains(QStringLiteral("正被其他程序使用")));
        ::close(other);
        // The status line is the only place for the notice: a message box would have been recorded
        // here.
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(读文件(数据库路径), before);
    }

    // What the user does with the store while the start-up compaction runs (a document's
    // recording, right after the frame appears) never waits for it: the compaction gives way,
    // and nothing the user records, nor anything the store held, is lost.
    void userWorkNeverWaitsForTheStartupCompaction()
    {
        FakeDialogs dialogs;
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));  // as the start-up sets it
        QVERIFY(准备数据库文件(数据库路径));
        fillStore(40000);
        {
            db::Connection cnn;
            QVERIFY(cnn.Open(数据库路径, 数据库密码()));
            // The pattern matches selectors ending in an even digit, such as .r0 and .r39998. That
            // removes 20000 of the 40000 and leaves the odd ones spread over the whole table.
            QVERIFY(cnn.Execute(QStringLiteral("DELETE FROM CSS WHERE TI GLOB '*[02468]'")));  // half of it free
        }
        // The count is read back from the store and not assumed, so the sums in the rounds start
        // from what is really there.
        const qint64 kept = 模板库行数();
        QVERIFY(kept > 0);
        // Every round builds a new frame and with it a new start-up compaction, while the store
        // carries over from one round to the next.
        for (int round = 0; round < 3; ++round) {
            MDIForm1 frame;
            std::unique_ptr<db::Connection> cnn;
            QString path;
            QString password;
            // Opened straight after the constructor, with no waiting for the compaction first.
            // This is the moment when a user's recording and the compaction meet, and the
            // connection must still be granted.
            QVERIFY(连接数据库(cnn, path, password));
            加入数据库(cnn.get(), QStringLiteral(".user%1").arg(round), QStringLiteral("color"), QStringLiteral("red"));
            QVERIFY(关闭连接(cnn));
            启动时压缩* compaction = startupCompaction(frame);
            QVERIFY(compaction);
            // The count below is taken only once the compaction has ended, so a late replacement
            // of the store that lost the new record would be noticed.
            QTRY_VERIFY(compaction->已结束());
            // Each round adds one record and the earlier ones must still be there: in the last
            // round, with round at 2, the store holds kept + 3.
            QCOMPARE(模板库行数(), kept + round + 1);
            QVERIFY(!QFileInfo::exists(数据库路径 + QStringLiteral("DDD")));
        }
        QVERIFY(dialogs.messages.isEmpty());
    }

    void options_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("stored");
        QTest::newRow("tick and confirm") << 0 << true << true << 1 << "1";
        QTest::newRow("untick and confirm") << 1 << false << true << 0 << "0";
        QTest::newRow("tick and close box") << 0 << true << false << 0 << "<none>";
        QTest::newRow("untick and close box") << 1 << false << false << 1 << "<none>";
    }
    void options()
    {
        QFETCH(int, before);
        QFETCH(bool, tick);
        QFETCH(bool, confirm);
        QFETCH(int, after);
        QFETCH(QString, stored);
        // The dialog takes its tick from the global flag when it is constructed, so the flag has
        // to be set first.
        隐藏编号分隔符 = qint16(before);
        fOption dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
        QCOMPARE(dialog.Check1->isChecked(), before == 1);
        // Shown with show() and not exec(), so the test keeps control and can operate the dialog
        // directly.
        dialog.show();
        dialog.Check1->setChecked(tick);
        if (confirm)
            dialog.Command1->click();
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(int(隐藏编号分隔符), after);
        QCOMPARE(storedSetting(), stored);
    }

    void optionsFromTheMenu()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        bool seen = false;
        // The step must be queued before the menu handler is called, because the handler comes
        // back only after the dialog has closed.
        whenModalShows<fOption>([&seen](fOption* dialog) {
            seen = true;
            dialog->Check1->setChecked(true);
            dialog->Command1->click();
        });
        frame.menu选项_Click();
        // Without this flag, a dialog that never came up would show only indirectly, through the
        // values below.
        QVERIFY(seen);
        QCOMPARE(隐藏编号分隔符, qint16(1));
        QCOMPARE(storedSetting(), QStringLiteral("1"));
    }

    void aboutFromTheMenu()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        QString caption;
        // The caption is copied while the dialog is open, and the click on its button is what lets
        // the handler below return.
        whenModalShows<frmAbout>([&caption](frmAbout* about) {
            caption = about->windowTitle();
            about->cmdOK->click();
        });
        frame.menu关于_Click();
        QCOMPARE(caption, QStringLiteral("关于『青禾样式工坊』 "));
    }

    void customSoftwareOpensThePage()
    {
        FakeDialogs dialogs;
        // Takes the place of the real desktop, so the address is recorded in opened and no browser
        // starts.
        FakeDesktop desktop;
        MDIForm1 frame;
        frame.menu定制软件_Click();
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.constFirst().scheme(), QStringLiteral("https"));
    }

    void fillMembers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bare");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("files");
        // The name is split at its last dot: site.main.css gives "site.main" and "css", not "site"
        // and "main.css".
        QTest::newRow("one file") << "/tmp/site.main.css" << 1 << "site.main" << "css" << "site.main.css" << QStringList();
        // With nothing after the dot there is no type, and the dot is dropped from the file name
        // as well.
        QTest::newRow("trailing dot") << "/tmp/name." << 1 << "name" << "" << "name" << QStringList();
        // An ending as long as "styles" is not taken for a type, so it stays in the bare name. The
        // address with a query behaves alike, its text after the last dot being "css?v=123456".
        QTest::newRow("long extension") << "/tmp/a.styles" << 1 << "a.styles" << "" << "a.styles" << QStringList();
        QTest::newRow("address ending in slash") << "http://example.com/" << 3 << "" << "" << "" << QStringList();
        QTest::newRow("address with query") << "http://example.com/a.css?v=123456" << 3 << "a.css?v=123456" << ""
                                            << "a.css?v=123456" << QStringList();
        // In mode 2 the three name members stay empty and the key is split at its bars. A key
        // without bars still gives a list, with that one path in it.
        QTest::newRow("several files") << "|/tmp/a.css|/tmp/b.css" << 2 << "" << "" << ""
                                       << QStringList{"/tmp/a.css", "/tmp/b.css"};
        QTest::newRow("several files, one") << "/tmp/a.css" << 2 << "" << "" << "" << QStringList{"/tmp/a.css"};
    }
    void fillMembers()
    {
        QFETCH(QString, key);
        QFETCH(int, mode);
        QFETCH(QString, bare);
        QFETCH(QString, type);
        QFETCH(QString, fileName);
        QFETCH(QStringList, files);
        FakeDialogs dialogs;
        MDIForm1 frame;
        // This window is never added to the frame's area. It only receives the members that 提取文件名
        // fills in, and nothing is loaded.
        FormSinFile window;
        frame.提取文件名(key, &window, mode);
        QCOMPARE(window.文件路径, key);
        QCOMPARE(int(window.处理单个文件), mode);
        QCOMPARE(window.纯文件名, bare);
        QCOMPARE(window.文件类型, type);
        QCOMPARE(window.文件名, fileName);
        QCOMPARE(window.多文件, files);
    }

    void openOneFileTwiceReusesTheWindow()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        const QString path = writeCss(dir, QStringLiteral("Site.css"));
        const QString other = writeCss(dir, QStringLiteral("SITE.CSS"));  // another file here
        MDIForm1 frame;
        frame.show();
        // The answers are used up in order, one per call of the command: the same path twice, then
        // the other file, then an empty text that stands for cancelling.
        dialogs.openFileAnswers << path << path << other << QString();
        frame.menu打开单个CSS文件_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* first = frame.文档窗口().constFirst();
        QCOMPARE(first->文件路径, path);
        QCOMPARE(first->处理单个文件, qint16(1));
        QCOMPARE(first->文件名, QStringLiteral("Site.css"));
        // Document windows do not own a context menu of their own; they share the one the frame
        // has built.
        QCOMPARE(first->menuLV1.menu, frame.menuLV1.menu);
        QCOMPARE(dialogs.filtersSeen.constFirst(), QStringLiteral("*.css|*.css|*.*|*.*"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(first->parentWidget())->isMaximized());

        // Taken out of the maximised state on purpose: the second opening must not only find the
        // window but also maximise it again.
        qobject_cast<QMdiSubWindow*>(first->parentWidget())->showNormal();
        frame.menu打开单个CSS文件_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        QVERIFY(qobject_cast<QMdiSubWindow*>(first->parentWidget())->isMaximized());
        QCOMPARE(frame.mdiArea()->activeSubWindow(), first->parentWidget());
        frame.menu打开单个CSS文件_Click();  // the same name in other letters names another file
        QCOMPARE(frame.文档窗口().size(), 2);
        QCOMPARE(frame.文档窗口().at(1)->文件路径, other);

        frame.menu打开单个CSS文件_Click();  // cancelled
        QCOMPARE(frame.文档窗口().size(), 2);
    }

    void openSeveralFiles()
    {
        FakeDialogs dialogs;
        const TwoFiles files;
        const QString& a = files.a;
        const QString& b = files.b;
        MDIForm1 frame;
        frame.show();
        // The same two paths are chosen twice in one order and once in the other, and the last
        // answer is a cancelled dialog.
        dialogs.openFilesAnswers << QStringList{a, b} << QStringList{a, b} << QStringList{b, a} << QStringList{};
        frame.menu打开多个CSS文件_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* first = frame.文档窗口().constFirst();
        // The joined key is what an open window is recognised by. It contains the order, so
        // choosing b before a gives another key and a second window.
        QCOMPARE(first->文件路径, u'|' + a + u'|' + b);
        QCOMPARE(first->多文件, (QStringList{a, b}));
        QCOMPARE(first->处理单个文件, qint16(2));

        frame.menu打开多个CSS文件_Click();  // same order: reused
        QCOMPARE(frame.文档窗口().size(), 1);
        frame.menu打开多个CSS文件_Click();  // other order: a new window
        QCOMPARE(frame.文档窗口().size(), 2);
        QCOMPARE(frame.文档窗口().at(1)->文件路径, u'|' + b + u'|' + a);
        frame.menu打开多个CSS文件_Click();  // cancelled
        QCOMPARE(frame.文档窗口().size(), 2);
    }

    void oneFileOfTheSeveralFilesCommandReusesTheOneFileWindow()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        const QString a = writeCss(dir, QStringLiteral("a.css"));
        MDIForm1 frame;
        frame.show();
        dialogs.openFileAnswers << a;
        // A single path chosen in the dialog for several files gives the plain path without a bar.
        // That equals the key of the first window, which is reused and keeps its mode 1.
        dialogs.openFilesAnswers << QStringList{a};
        frame.menu打开单个CSS文件_Click();
        frame.menu打开多个CSS文件_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        QCOMPARE(frame.文档窗口().constFirst()->处理单个文件, qint16(1));
    }

    void openAddressStopsOnEmptyAnswer()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        // The first answer is a cancelled box, the second one of spaces only, which is empty once
        // trimmed. Both must end the command without a window and without a message.
        dialogs.inputAnswers << std::optional<QString>() << std::optional<QString>(QStringLiteral("    "));
        frame.menu打开网址_Click();
        frame.menu打开网址_Click();
        QCOMPARE(dialogs.inputPrompts, (QStringList{"请输入网址:", "请输入网址:"}));
        QVERIFY(frame.文档窗口().isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void openAddressReusesByTrimmedKey()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        frame.show();
        // A window for the address is there already (not yet shown, so nothing loads).
        auto* existing = new FormSinFile;
        // Fills in the key and mode 3 as the command would do for this address.
        frame.提取文件名(QStringLiteral("http://127.0.0.1:9/Page/"), existing, 3);
        frame.mdiArea()->addSubWindow(existing)->setAttribute(Qt::WA_DeleteOnClose);
        // The spaces around the address must be cut off before the search; otherwise the key would
        // differ and a second window would open.
        dialogs.inputAnswers << std::optional<QString>(QStringLiteral("  http://127.0.0.1:9/Page/  "));
        FormSinFile* found = nullptr;
        // The search ignores the case of the scheme but not that of the path: HTTP with /Page/
        // finds the window, while http with /PAGE/ does not.
        QVERIFY(frame.查找Form1是打开(QStringLiteral("HTTP://127.0.0.1:9/Page/"), found));
        QCOMPARE(found, existing);
        QVERIFY(!frame.查找Form1是打开(QStringLiteral("http://127.0.0.1:9/PAGE/"), found));
        QVERIFY(!frame.查找Form1是打开(QStringLiteral("http://127.0.0.1:9/other/"), found));
        // Brings another window to the front first, so the last check proves that the address
        // command activated the existing one.
        frame.menu库存CSS样板_Click();
        frame.menu打开网址_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        QCOMPARE(frame.mdiArea()->activeSubWindow(), existing->parentWidget());
    }

    void templateBrowserIsOneWindow()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        frame.show();
        frame.menu库存CSS样板_Click();
        fModel* browser = frame.模板窗口();
        QVERIFY(browser);
        QCOMPARE(browser->windowTitle(), QStringLiteral("库存CSS模板"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(browser->parentWidget())->isMaximized());
        // A second call must bring back the same object, not a new browser with the same caption.
        frame.menu库存CSS样板_Click();
        QCOMPARE(frame.模板窗口(), browser);
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void closeAllAndMinimiseAll()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.show();
        // With no child open there is no active window to work on, and the command has to cope
        // with that.
        frame.menu最小化所有子窗口_Click();  // nothing open: nothing happens
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("a.css")) << writeCss(dir, QStringLiteral("b.css"));
        frame.menu打开单个CSS文件_Click();
        frame.menu打开单个CSS文件_Click();
        frame.menu库存CSS样板_Click();
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 3);

        frame.menu最小化所有子窗口_Click();
        for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
            QVERIFY(sub->isMinimized());
        frame.menu重排最小化图标_Click();

        // A QPointer turns null when its object is deleted, so it can be asked after the closing,
        // when a plain pointer would dangle.
        QPointer<fModel> browser = frame.模板窗口();
        frame.menu关闭所有子窗口_Click();
        QTRY_VERIFY(frame.mdiArea()->subWindowList().isEmpty());
        QTRY_VERIFY(browser.isNull());
        // Closing all children must leave the frame itself open.
        QVERIFY(frame.isVisible());
        // The frame has to forget the browser as well, or the next call of the menu command would
        // use a deleted window.
        QVERIFY(!frame.模板窗口());
        // The browser's connection is gone: the store can be compacted again.
        QString path = 数据库路径;
        QString password = 数据库密码();
        QVERIFY(压缩数据库(path, password));
    }

    // The 窗口 menu lists the open windows, numbered, the active one checked; choosing one
    // brings it forward. Minimised, a document window's caption is its file's name.
    void windowMenuListsTheWindows()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.show();
        // Which child counts as active depends on the frame having the window system's focus, so
        // the test waits for that before it opens anything.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* menu = frame.findChild<QMenu*>(QStringLiteral("menu窗口"));
        const auto listed = [&] {
            // The list is brought up to date when the menu is about to open. The test sends that
            // signal itself, so no popup has to be shown.
            emit menu->aboutToShow();
            QStringList entries;
            for (QAction* action : menu->actions()) {
                // The object name together with the check mark separates the window entries from
                // the menu's fixed commands.
                if (action->objectName().startsWith(QStringLiteral("menu窗口")) && action->isCheckable())
                    entries << action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString());
            }
            return entries;
        };
        QVERIFY(listed().isEmpty());
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("a.css")) << writeCss(dir, QStringLiteral("b.css"));
        frame.menu打开单个CSS文件_Click();
        frame.menu打开单个CSS文件_Click();
        frame.menu库存CSS样板_Click();
        QCOMPARE(listed(), (QStringList{"&1 a.css", "&2 b.css", "&3 库存CSS模板 ✓"}));
        // A second look lists them once, not twice.
        QCOMPARE(listed().size(), 3);
        // Fetched by name after the list was built, since the entry for the first window exists
        // only from then on.
        QAction* first = frame.findChild<QAction*>(QStringLiteral("menu窗口1"));
        QVERIFY(first != nullptr);
        first->trigger();
        QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), frame.文档窗口().constFirst());
        QCOMPARE(listed(), (QStringList{"&1 a.css ✓", "&2 b.css", "&3 库存CSS模板"}));

        frame.menu最小化所有子窗口_Click();
        QStringList captions;
        for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder))
            captions << sub->windowTitle();
        // The short captions apply to the minimised state; the full title of the second window is
        // checked after it has been restored.
        QCOMPARE(captions, (QStringList{"a.css", "b.css", "库存CSS模板"}));
        // Choosing an entry has to restore a minimised window as well as activate it.
        frame.findChild<QAction*>(QStringLiteral("menu窗口2"))->trigger();
        QMdiSubWindow* second = frame.mdiArea()->activeSubWindow();
        QCOMPARE(second->widget(), frame.文档窗口().at(1));
        QVERIFY(!second->isMinimized());
        QCOMPARE(second->windowTitle(), QStringLiteral("编辑单个CSS文件:b.css"));
    }

    // Closing asks about each document with unsaved edits by its name, that window in front.
    void closingAsksAboutEachDocumentByName()
    {
        // FakeDialogs answers; this notes which window is in front when a question is asked.
        struct InFront final : platform::Dialogs {
            FakeDialogs& fake;
            QMdiArea* area;
            QStringList front;
            // Puts itself in front of the fake for as long as it lives, and the destructor puts
            // the fake back. It must therefore be destroyed before the fake, which holds because
            // it is created later.
            InFront(FakeDialogs& f, QMdiArea* a) : fake(f), area(a) { platform::setDialogs(this); }
            ~InFront() override { platform::setDialogs(&fake); }
            platform::MessageResult message(QWidget* owner, const QString& text, const QString& caption,
                                            platform::MessageIcon icon, platform::MessageButtons buttons) override
            {
                // Read before the question is passed on, so it shows the window in front at the
                // moment of asking. A dash stands for no active window or one that is not a
                // document.
                const auto* form = area->activeSubWindow() ? qobject_cast<FormSinFile*>(area->activeSubWindow()->widget()) : nullptr;
                front << (form ? form->文件名 : QStringLiteral("-"));
                return fake.message(owner, text, caption, icon, buttons);
            }
            // Only message() records anything; the other calls go straight to the fake, so its
            // prepared answers keep working.
            std::optional<QString> input(QWidget* o, const QString& p, const QString& c, const QString& d) override
            {
                return fake.input(o, p, c, d);
            }
            QString openFile(QWidget* o, const QString& f) override { return fake.openFile(o, f); }
            QStringList openFiles(QWidget* o, const QString& f) override { return fake.openFiles(o, f); }
            QString saveFile(QWidget* o, const QString& f, const QString& x) override { return fake.saveFile(o, f, x); }
        };
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.show();
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("m1.css")) << writeCss(dir, QStringLiteral("m2.css"));
        frame.menu打开单个CSS文件_Click();
        frame.menu打开单个CSS文件_Click();
        const QList<FormSinFile*> windows = frame.文档窗口();
        for (FormSinFile* w : windows) {
            // The text is inserted through a cursor on the document, which marks it as modified as
            // typing would. Without an edit the closing would have nothing to ask.
            QTextCursor cursor(w->RtbOld->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("x{}"));
        }
        // m2 is in front before the closing starts. Finding m1 in front at the first question then
        // proves that the closing activated it.
        QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), windows.at(1));
        InFront recorder(dialogs, frame.mdiArea());
        // No to m1 closes it; Cancel to m2 keeps it and ends the closing.
        dialogs.questionAnswers << platform::MessageResult::No << platform::MessageResult::Cancel;
        frame.menu关闭所有子窗口_Click();
        QCOMPARE(dialogs.texts(), (QStringList{"文档“m1.css”已修改，是否保存？", "文档“m2.css”已修改，是否保存？"}));
        QCOMPARE(recorder.front, (QStringList{"m1.css", "m2.css"}));
        // The list is read afresh, because the pointer to m1 in windows is no longer valid once
        // that window has been deleted.
        QTRY_COMPARE(frame.文档窗口().size(), 1);
        QCOMPARE(frame.文档窗口().constFirst()->文件名, QStringLiteral("m2.css"));
    }

    // Ctrl+O opens a file; in a document window Ctrl+F goes to the find box, Enter in it and F3
    // find the next match, Ctrl+S saves.
    void keysOfEveryEditor()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/keys.css");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a{color:red}\nb{color:blue}\n");
        }
        MDIForm1 frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        dialogs.openFileAnswers << path;
        QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* w = frame.文档窗口().constFirst();
        // The array has one entry more than the file has rules, so 3 means that both rules have
        // been read. The search below needs the loaded text.
        QTRY_COMPARE(w->规则数组().size(), 3);
        // Starts from another tab, so that Ctrl+F has to switch back to the first one before its
        // find box can take the focus.
        w->SSTab1->setCurrentIndex(1);
        w->ListView1->setFocus();
        QTest::keyClick(w->ListView1, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w->SSTab1->currentIndex(), 0);
        // QCOMPARE needs the same type on both sides, hence the cast. The focus may arrive with a
        // later event, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Text3));
        QTest::keyClicks(w->Text3, QStringLiteral("color"));
        // The keys typed before only fill the box; Return starts the search. In the file's text
        // the word begins at 2 and again at 15.
        QTest::keyClick(w->Text3, Qt::Key_Return);
        const int first = w->RtbOld->textCursor().selectionStart();
        QCOMPARE(w->RtbOld->textCursor().selectedText(), QStringLiteral("color"));
        QTest::keyClick(w->RtbOld, Qt::Key_F3);
        // A greater start shows that F3 moved on to the second match and did not select the first
        // one again.
        QVERIFY(w->RtbOld->textCursor().selectionStart() > first);
        QCOMPARE(w->RtbOld->textCursor().selectedText(), QStringLiteral("color"));
        // Checked before the next key, so the single message counted below can only come from the
        // search that found nothing more.
        QVERIFY(dialogs.messages.isEmpty());
        QTest::keyClick(w->RtbOld, Qt::Key_F3);  // no third one
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.last().icon, platform::MessageIcon::Information);
        // Ctrl+F from "现内容" goes to its own box.
        w->SSTab1->setCurrentIndex(2);
        w->RtbNew->setFocus();
        QTest::keyClick(w->RtbNew, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Text2));
        // Ctrl+S asks before replacing the file, so an answer must be ready. The test ends at that
        // question and does not save.
        dialogs.questionAnswers << platform::MessageResult::No;
        QTest::keyClick(w->Text2, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("确认替换保存?"));
    }

    void tiling()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        frame.resize(800, 600);
        frame.show();
        QList<QMdiSubWindow*> subs;
        for (int i = 0; i < 2; ++i) {
            // Plain widgets are enough here, since only the placing of the windows matters, not
            // their content.
            subs << frame.mdiArea()->addSubWindow(new QWidget);
            subs.last()->show();
        }
        const QRect area = frame.mdiArea()->viewport()->rect();
        frame.menu水平平铺_Click();
        // Tiling horizontally gives every window the full width, one below the other. The vertical
        // command is checked the same way with width and height exchanged.
        QCOMPARE(subs[0]->width(), area.width());
        QCOMPARE(subs[1]->width(), area.width());
        QCOMPARE(subs[0]->x(), subs[1]->x());
        // At least, not exactly: a gap between the tiles would be accepted, an overlap would not.
        QVERIFY(subs[1]->y() >= subs[0]->y() + subs[0]->height());
        frame.menu垂直平铺_Click();
        QCOMPARE(subs[0]->height(), area.height());
        QCOMPARE(subs[0]->y(), subs[1]->y());
        QVERIFY(subs[1]->x() >= subs[0]->x() + subs[0]->width());
        frame.menu层叠排列_Click();
        QVERIFY(subs[1]->pos() != subs[0]->pos());
    }

    void exitClosesChildrenFirst()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        frame.show();
        frame.menu库存CSS样板_Click();
        QPointer<fModel> browser = frame.模板窗口();
        frame.menu退出_Click();
        // The frame is hidden at once, while the browser is deleted later through the event loop;
        // only the second check has to wait.
        QVERIFY(!frame.isVisible());
        QTRY_VERIFY(browser.isNull());
    }

    // Created maximised, the children still have their design size (clipped to the frame) to
    // go back to: restore, cascade, minimise and restore, and a tile are all usable windows.
    void childWindowsKeepTheirDesignSize_data()
    {
        QTest::addColumn<QSize>("frameSize");
        // At 96 dots per inch a document window measures 983 by 642 pixels, so it fits into the
        // first frame and is clipped in the second.
        QTest::newRow("frame larger than the children") << QSize(1600, 1100);
        QTest::newRow("frame smaller than the children") << QSize(640, 480);
    }
    void childWindowsKeepTheirDesignSize()
    {
        QFETCH(QSize, frameSize);
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.resize(frameSize);
        frame.show();
        // The client area has its final size only once the frame is on screen, and the expected
        // sizes are derived from it.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("a.css")) << writeCss(dir, QStringLiteral("b.css"));
        frame.menu打开单个CSS文件_Click();
        frame.menu打开单个CSS文件_Click();
        frame.menu库存CSS样板_Click();
        // Creation order makes first() the window of a.css, at(1) that of b.css and last() the
        // browser. The default order would not keep to this as windows are activated.
        const QList<QMdiSubWindow*> subs = frame.mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        QVERIFY(frame.mdiArea()->activeSubWindow()->isMaximized());

        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        QVERIFY2(wrongSizes(frame, "restore").isEmpty(), qPrintable(wrongSizes(frame, "restore")));

        // The cascade has to cope with a maximised child, which must return to its design size and
        // not keep filling the frame.
        subs.last()->showMaximized();
        frame.menu层叠排列_Click();
        QVERIFY2(wrongSizes(frame, "cascade").isEmpty(), qPrintable(wrongSizes(frame, "cascade")));
        // Qt's cascade: one step down and to the right per window.
        QList<QPoint> corners;
        for (QMdiSubWindow* sub : subs)
            corners << sub->pos();
        // Which window gets which step is left open, so the corners are sorted by height first.
        // After that every corner must lie further down and further right than the one before.
        std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        for (qsizetype i = 1; i < corners.size(); ++i) {
            QVERIFY(corners[i].x() > corners[i - 1].x());
            QVERIFY(corners[i].y() > corners[i - 1].y());
        }

        frame.menu最小化所有子窗口_Click();
        for (QMdiSubWindow* sub : subs)
            QVERIFY(sub->isMinimized());
        // Coming back from the icon must give the size held before minimising, not the size of the
        // icon's title bar.
        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        QVERIFY2(wrongSizes(frame, "minimise and restore").isEmpty(),
                 qPrintable(wrongSizes(frame, "minimise and restore")));

        // Maximised, minimised, restored: back to the normal size, not the maximised one.
        subs.first()->showMaximized();
        subs.first()->showMinimized();
        subs.first()->showNormal();
        QVERIFY2(wrongSizes(frame, "maximise, minimise, restore").isEmpty(),
                 qPrintable(wrongSizes(frame, "maximise, minimise, restore")));

        // A tiled window comes back from its icon to its tile.
        frame.menu垂直平铺_Click();
        // Remembered as position and size together, so a window that came back with the right size
        // in the wrong place would fail too.
        const QRect tile = subs.at(1)->geometry();
        QVERIFY(tile.width() > 0 && tile.height() == frame.mdiArea()->viewport()->height());
        subs.at(1)->showMinimized();
        subs.at(1)->showNormal();
        QCOMPARE(subs.at(1)->geometry(), tile);
    }

    // A child restored after the frame became smaller stays inside the frame.
    void restoredIntoASmallerFrame()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.resize(1600, 1100);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("a.css"));
        frame.menu打开单个CSS文件_Click();
        QMdiSubWindow* sub = frame.mdiArea()->subWindowList().constFirst();
        frame.resize(640, 480);
        // The new size reaches the viewport only after events have been handled. Its height must
        // end up below 480 because the menu bar and status bar take their share.
        QTRY_VERIFY(frame.mdiArea()->viewport()->width() <= 640 && frame.mdiArea()->viewport()->height() < 480);
        // The window was created in the large frame, so its design size no longer fits and has to
        // be clipped at the moment it is restored.
        sub->showNormal();
        QVERIFY2(wrongSizes(frame, "restore").isEmpty(), qPrintable(wrongSizes(frame, "restore")));
        // The right size is not enough: a window placed partly outside the viewport would still be
        // out of reach.
        QVERIFY(frame.mdiArea()->viewport()->rect().contains(sub->geometry()));
    }

    // The frame, every child and the about box show the program's own icon.
    void programIconEverywhere()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.show();
        // Icons are compared as images drawn at 32 by 32, since QIcon offers no comparison of its
        // own. The null check matters: two missing icons would otherwise count as equal.
        const QImage icon = 程序图标().pixmap(32, 32).toImage();
        QVERIFY(!icon.isNull());
        QCOMPARE(frame.windowIcon().pixmap(32, 32).toImage(), icon);
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("a.css"));
        frame.menu打开单个CSS文件_Click();
        frame.menu库存CSS样板_Click();
        for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
            QCOMPARE(sub->windowIcon().pixmap(32, 32).toImage(), icon);
        bool seen = false;
        whenModalShows<frmAbout>([&seen, &icon](frmAbout* about) {
            // The result is worked out while the box is open and kept in seen, which stays false
            // if the box never appears.
            seen = about->windowIcon().pixmap(32, 32).toImage() == icon && !about->picIcon->pixmap().isNull();
            about->cmdOK->click();
        });
        frame.menu关于_Click();
        QVERIFY(seen);
    }

    // `qinghe FILE...` opens the files as the open commands do: one file in mode 1, several in
    // mode 2, and a window already open for them is brought forward.
    void commandLineOpensAsTheMenuWould()
    {
        FakeDialogs dialogs;
        const TwoFiles files;
        MDIForm1 frame;
        frame.show();
        // An empty list must open nothing, so starting the program without arguments shows just
        // the frame.
        frame.打开命令行文档({});
        QVERIFY(frame.文档窗口().isEmpty());
        frame.打开命令行文档({files.a});
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* one = frame.文档窗口().constFirst();
        QCOMPARE(one->处理单个文件, qint16(1));
        QCOMPARE(one->文件名, QStringLiteral("a.css"));
        // Opening returns before the file has been read. Both conditions are needed, since the
        // rules may be read only when loading has begun and also ended.
        QTRY_VERIFY(one->已加载() && !one->正在加载());
        QVERIFY(one->规则数组().size() > 1);

        // a.css is already open alone, but the joined key of two files is a different one, so a
        // second window appears.
        frame.打开命令行文档({files.a, files.b});
        QCOMPARE(frame.文档窗口().size(), 2);
        FormSinFile* several = frame.文档窗口().at(1);
        QCOMPARE(several->处理单个文件, qint16(2));
        QCOMPARE(several->多文件, (QStringList{files.a, files.b}));

        // The window for a.css is behind the other one by now, so reusing it has to be visible as
        // a change of the active window.
        frame.打开命令行文档({files.a});
        QCOMPARE(frame.文档窗口().size(), 2);
        QCOMPARE(frame.mdiArea()->activeSubWindow(), one->parentWidget());
        QVERIFY(dialogs.messages.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated moc
// code has to be included after it.
QH_TEST_MAIN(TestAppFrame)
#include "test_app_frame.moc"

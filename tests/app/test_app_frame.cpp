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
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace {

class FakeDesktop final : public platform::DesktopServices {
public:
    FakeDesktop() { platform::setDesktopServices(this); }
    ~FakeDesktop() override { platform::setDesktopServices(nullptr); }
    QList<QUrl> opened;
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    bool startProgram(const QString&, const QStringList&) override { return false; }
};

void clearSettings()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("青禾样式工坊"));
    store.clear();
    store.sync();
}

QString storedSetting()
{
    return platform::readSetting(QStringLiteral("不显示编号"), QStringLiteral("<none>")).toString();
}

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
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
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
    QTemporaryDir dir;
    const QString a = writeCss(dir, QStringLiteral("a.css"));
    const QString b = writeCss(dir, QStringLiteral("b.css"));
};

// A design size in twips as pixels on the frame's screen.
QSize twips(const QWidget& on, int width, int height)
{
    return QSize(qRound(width * on.logicalDpiX() / 1440.0), qRound(height * on.logicalDpiY() / 1440.0));
}

// The size every child must have when it is neither maximised nor minimised (and was not
// tiled): its design size, or the frame's client area where that is smaller.
QString wrongSizes(const MDIForm1& frame, const char* step)
{
    const QSize area = frame.mdiArea()->viewport()->size();
    QStringList wrong;
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        const bool browser = sub->widget() == frame.模板窗口();
        const QSize expected = (browser ? twips(frame, 8400, 6915) : twips(frame, 14745, 9630)).boundedTo(area);
        if (sub->isMinimized() || sub->isMaximized() || sub->size() != expected)
            wrong << QStringLiteral("%1: %2 %3×%4, expected %5×%6")
                         .arg(sub->windowTitle(), sub->isMinimized() ? "minimised" : sub->isMaximized() ? "maximised" : "")
                         .arg(sub->width())
                         .arg(sub->height())
                         .arg(expected.width())
                         .arg(expected.height());
    }
    return wrong.isEmpty() ? QString() : QString::fromLatin1(step) + QStringLiteral(": ") + wrong.join(u"; ");
}

}  // namespace

class TestAppFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        clearSettings();
        隐藏编号分隔符 = 0;
    }

    void startupWithoutSettings()
    {
        FakeDialogs dialogs;
        隐藏编号分隔符 = 1;
        MDIForm1 frame;
        QCOMPARE(隐藏编号分隔符, qint16(0));
        QCOMPARE(frame.windowTitle(), QStringLiteral("青禾样式工坊 V%1.%2").arg(QH_VERSION_MAJOR).arg(QH_VERSION_MINOR));
        QCOMPARE(数据库路径, platform::dataFolder() + QStringLiteral("/qhd.dll"));
        QVERIFY(QFileInfo::exists(数据库路径));
        QVERIFY(dialogs.messages.isEmpty());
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
        auto entries = [&frame](const char* name) {
            QStringList texts;
            for (QAction* action : frame.findChild<QMenu*>(QString::fromUtf8(name))->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return texts;
        };
        QCOMPARE(entries("menu文件"), (QStringList{"打开单个CSS文件...", "打开多个CSS文件...", "打开网址...", "-", "退出"}));
        QCOMPARE(entries("menu工具"), (QStringList{"在页面中查看...", "选项"}));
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
        QTest::newRow("spaces") << " 1 " << 1;
        QTest::newRow("word") << "yes" << 0;
        QTest::newRow("fraction") << "1.5" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("too large") << "99999" << 0;
    }
    void storedFlag()
    {
        QFETCH(QString, stored);
        QFETCH(int, flag);
        platform::writeSetting(QStringLiteral("不显示编号"), stored);
        FakeDialogs dialogs;
        MDIForm1 frame;
        QCOMPARE(int(隐藏编号分隔符), flag);
    }

    void startupCompactsTheStore()
    {
        FakeDialogs dialogs;
        { MDIForm1 first; }
        QVERIFY(QFileInfo::exists(数据库路径));
        QFile leftover(数据库路径 + QStringLiteral("DDD"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half-written copy");
        leftover.close();
        MDIForm1 frame;
        QVERIFY(!QFileInfo::exists(数据库路径 + QStringLiteral("DDD")));
        QVERIFY(QFileInfo::exists(数据库路径));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Another program has the store open: the start-up leaves it as it is and says so in the
    // status line, without a message box.
    void startupLeavesAStoreInUse()
    {
        FakeDialogs dialogs;
        { MDIForm1 first; }
        db::StoreLock other;  // as another program's connection holds it
        QCOMPARE(other.acquire(数据库路径, db::StoreLock::Mode::Shared), db::StoreLock::Result::Held);
        QFile store(数据库路径);
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray before = store.readAll();
        store.close();
        MDIForm1 frame;
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(frame.statusBar()->currentMessage().contains(QStringLiteral("正被其他程序使用")));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), before);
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
        隐藏编号分隔符 = qint16(before);
        fOption dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
        QCOMPARE(dialog.Check1->isChecked(), before == 1);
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
        whenModalShows<fOption>([&seen](fOption* dialog) {
            seen = true;
            dialog->Check1->setChecked(true);
            dialog->Command1->click();
        });
        frame.menu选项_Click();
        QVERIFY(seen);
        QCOMPARE(隐藏编号分隔符, qint16(1));
        QCOMPARE(storedSetting(), QStringLiteral("1"));
    }

    void aboutFromTheMenu()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        QString caption;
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
        QTest::newRow("one file") << "/tmp/site.main.css" << 1 << "site.main" << "css" << "site.main.css" << QStringList();
        QTest::newRow("trailing dot") << "/tmp/name." << 1 << "name" << "" << "name" << QStringList();
        QTest::newRow("long extension") << "/tmp/a.styles" << 1 << "a.styles" << "" << "a.styles" << QStringList();
        QTest::newRow("address ending in slash") << "http://example.com/" << 3 << "" << "" << "" << QStringList();
        QTest::newRow("address with query") << "http://example.com/a.css?v=123456" << 3 << "a.css?v=123456" << ""
                                            << "a.css?v=123456" << QStringList();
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
        dialogs.openFileAnswers << path << path << other << QString();
        frame.menu打开单个CSS文件_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* first = frame.文档窗口().constFirst();
        QCOMPARE(first->文件路径, path);
        QCOMPARE(first->处理单个文件, qint16(1));
        QCOMPARE(first->文件名, QStringLiteral("Site.css"));
        QCOMPARE(first->menuLV1.menu, frame.menuLV1.menu);
        QCOMPARE(dialogs.filtersSeen.constFirst(), QStringLiteral("*.css|*.css|*.*|*.*"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(first->parentWidget())->isMaximized());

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
        dialogs.openFilesAnswers << QStringList{a, b} << QStringList{a, b} << QStringList{b, a} << QStringList{};
        frame.menu打开多个CSS文件_Click();
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* first = frame.文档窗口().constFirst();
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
        frame.提取文件名(QStringLiteral("http://127.0.0.1:9/Page/"), existing, 3);
        frame.mdiArea()->addSubWindow(existing)->setAttribute(Qt::WA_DeleteOnClose);
        dialogs.inputAnswers << std::optional<QString>(QStringLiteral("  http://127.0.0.1:9/Page/  "));
        FormSinFile* found = nullptr;
        QVERIFY(frame.查找Form1是打开(QStringLiteral("HTTP://127.0.0.1:9/Page/"), found));
        QCOMPARE(found, existing);
        QVERIFY(!frame.查找Form1是打开(QStringLiteral("http://127.0.0.1:9/PAGE/"), found));
        QVERIFY(!frame.查找Form1是打开(QStringLiteral("http://127.0.0.1:9/other/"), found));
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

        QPointer<fModel> browser = frame.模板窗口();
        frame.menu关闭所有子窗口_Click();
        QTRY_VERIFY(frame.mdiArea()->subWindowList().isEmpty());
        QTRY_VERIFY(browser.isNull());
        QVERIFY(frame.isVisible());
        QVERIFY(!frame.模板窗口());
        // The browser's connection is gone: the store can be compacted again.
        QString path = 数据库路径;
        QString password = 数据库密码();
        QVERIFY(压缩数据库(path, password));
    }

    void tiling()
    {
        FakeDialogs dialogs;
        MDIForm1 frame;
        frame.resize(800, 600);
        frame.show();
        QList<QMdiSubWindow*> subs;
        for (int i = 0; i < 2; ++i) {
            subs << frame.mdiArea()->addSubWindow(new QWidget);
            subs.last()->show();
        }
        const QRect area = frame.mdiArea()->viewport()->rect();
        frame.menu水平平铺_Click();
        QCOMPARE(subs[0]->width(), area.width());
        QCOMPARE(subs[1]->width(), area.width());
        QCOMPARE(subs[0]->x(), subs[1]->x());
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
        QVERIFY(!frame.isVisible());
        QTRY_VERIFY(browser.isNull());
    }

    // Created maximised, the children still have their design size (clipped to the frame) to
    // go back to: restore, cascade, minimise and restore, and a tile are all usable windows.
    void childWindowsKeepTheirDesignSize_data()
    {
        QTest::addColumn<QSize>("frameSize");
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
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        dialogs.openFileAnswers << writeCss(dir, QStringLiteral("a.css")) << writeCss(dir, QStringLiteral("b.css"));
        frame.menu打开单个CSS文件_Click();
        frame.menu打开单个CSS文件_Click();
        frame.menu库存CSS样板_Click();
        const QList<QMdiSubWindow*> subs = frame.mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        QVERIFY(frame.mdiArea()->activeSubWindow()->isMaximized());

        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        QVERIFY2(wrongSizes(frame, "restore").isEmpty(), qPrintable(wrongSizes(frame, "restore")));

        subs.last()->showMaximized();
        frame.menu层叠排列_Click();
        QVERIFY2(wrongSizes(frame, "cascade").isEmpty(), qPrintable(wrongSizes(frame, "cascade")));
        // Qt's cascade: one step down and to the right per window.
        QList<QPoint> corners;
        for (QMdiSubWindow* sub : subs)
            corners << sub->pos();
        std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        for (qsizetype i = 1; i < corners.size(); ++i) {
            QVERIFY(corners[i].x() > corners[i - 1].x());
            QVERIFY(corners[i].y() > corners[i - 1].y());
        }

        frame.menu最小化所有子窗口_Click();
        for (QMdiSubWindow* sub : subs)
            QVERIFY(sub->isMinimized());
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
        QTRY_VERIFY(frame.mdiArea()->viewport()->width() <= 640 && frame.mdiArea()->viewport()->height() < 480);
        sub->showNormal();
        QVERIFY2(wrongSizes(frame, "restore").isEmpty(), qPrintable(wrongSizes(frame, "restore")));
        QVERIFY(frame.mdiArea()->viewport()->rect().contains(sub->geometry()));
    }

    // The frame, every child and the about box show the program's own icon.
    void programIconEverywhere()
    {
        FakeDialogs dialogs;
        QTemporaryDir dir;
        MDIForm1 frame;
        frame.show();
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
        frame.打开命令行文档({});
        QVERIFY(frame.文档窗口().isEmpty());
        frame.打开命令行文档({files.a});
        QCOMPARE(frame.文档窗口().size(), 1);
        FormSinFile* one = frame.文档窗口().constFirst();
        QCOMPARE(one->处理单个文件, qint16(1));
        QCOMPARE(one->文件名, QStringLiteral("a.css"));
        QTRY_VERIFY(one->已加载() && !one->正在加载());
        QVERIFY(one->规则数组().size() > 1);

        frame.打开命令行文档({files.a, files.b});
        QCOMPARE(frame.文档窗口().size(), 2);
        FormSinFile* several = frame.文档窗口().at(1);
        QCOMPARE(several->处理单个文件, qint16(2));
        QCOMPARE(several->多文件, (QStringList{files.a, files.b}));

        frame.打开命令行文档({files.a});
        QCOMPARE(frame.文档窗口().size(), 2);
        QCOMPARE(frame.mdiArea()->activeSubWindow(), one->parentWidget());
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QH_TEST_MAIN(TestAppFrame)
#include "test_app_frame.moc"

// bench_window [--full-store] <file>
// bench_window --first-frame [--store <qhd.dll>]
//
// What a user of the window waits for, in a process of its own: the frame is shown as the
// program shows it, then its command "打开单个CSS文件..." is triggered with the file as the
// open-file dialog's answer. Measured from that command until the visible tab (原内容) is
// painted holding the text (the pane enabled) and the main thread has been quiet (no event
// taking more than 50 ms) for 500 ms; the longest single stall on the way; the longest from then
// on until the rule list is filled (its rules may come from a worker) and the window quiet, and
// the longest after the list is filled; then the same for switching to each tab in turn (分解规则, 现内容,
// 统计 when the window has it, and back to 原内容), Ctrl+End in the old-text pane, a find through
// the whole text that finds nothing (until its message is shown), and a click on a rule in the
// middle of the list and then on its first rule (until the window is quiet again). Prints one
// line:
//
//   qh-window file=x1.css bytes=3938428 store=fresh open_ms=... filled_ms=... open_stall_ms=...
//             stall_after_ready_ms=... stall_after_filled_ms=... tab_rules_ms=... tab_rules_stall_ms=... tab_new_ms=...
//             tab_new_stall_ms=... tab_stats_ms=... tab_stats_stall_ms=... tab_old_ms=...
//             tab_old_stall_ms=... end_ms=... end_stall_ms=... find_ms=... find_stall_ms=...
//             click_ms=... click_stall_ms=... click2_ms=... click2_stall_ms=... messages=...
//             filled_rss_kb=... peak_rss_kb=...
//
// (filled_rss_kb: the resident memory once the rule list is filled and the window quiet.)
//
// A tab the window does not have reads -1. The store is new and empty (store=fresh), or with
// --full-store already holds every declaration of the file (store=full). Settings, the data
// folder and the store live in a temporary folder. The platform is the one QT_QPA_PLATFORM
// names, offscreen when nothing is set.
//
// With --first-frame the process measures its own start: it starts itself again and measures,
// in that child, from the moment the child process was started until the frame is first
// painted, and until it is painted and the main thread quiet; the longest stall in the first
// three seconds after the frame is painted. The child starts as the program does (the same
// frame and start-up), with an empty store or a copy of the store given. Prints:
//
//   qh-first-frame store=empty|<rows> first_frame_ms=... frame_ready_ms=... stall_after_ms=...
//                  peak_rss_kb=...
#include "app/mdi_form1.h"
#include "bench/bench_dialogs.h"
#include "bench/sandbox.h"
#include "bench/window_ready.h"
#include "rules/extraction.h"
#include "document/form_sin_file.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "platform/program_values.h"
#include "platform/translations.h"
#include "store/module_database.h"
#include "tests/support/resident_memory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using window_ready::看门狗;

// The open-file dialog answers with the file; every message is counted and written to
// standard error; questions are answered No.
class 自动对话框 final : public 基准对话框 {
public:
    explicit 自动对话框(QString path) : 基准对话框(std::move(path)) {}
    int messages = 0;

    platform::MessageResult message(QWidget*, const QString& text, const QString&, platform::MessageIcon,
                                    platform::MessageButtons buttons) override
    {
        ++messages;
        complain(QStringLiteral("（消息）") + text);
        return buttons == platform::MessageButtons::YesNo ? platform::MessageResult::No : platform::MessageResult::Ok;
    }
};

// Watches the whole application: the document window as it is shown (to hear when its rule
// list is filled), and the first paint of each tab's view since its time was last set to -1 (a
// blinking caret paints again and again). A text pane counts as painted only while it is
// enabled: a pane that waits for its text is disabled.
class 窗口观察 : public QObject {
public:
    explicit 窗口观察(const 看门狗& dog) : dog_(dog) { qApp->installEventFilter(this); }

    FormSinFile* window = nullptr;
    qint64 filled = -1;
    qint64 oldPaint = -1, rulesPaint = -1, newPaint = -1, otherPaint = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && window == nullptr) {
            if (auto* w = qobject_cast<FormSinFile*>(o)) {
                window = w;
                connect(w, &FormSinFile::ruleListFilled, this, [this] {
                    if (filled < 0)
                        filled = dog_.now();
                });
            }
        } else if (e->type() == QEvent::Paint && window != nullptr) {
            note(o);
        }
        return QObject::eventFilter(o, e);
    }

private:
    void note(QObject* o)
    {
        const qint64 now = dog_.now();
        const auto first = [now](qint64& at) {
            if (at < 0)
                at = now;
        };
        if (o == window->RtbOld->viewport()) {
            if (window->RtbOld->isEnabled())
                first(oldPaint);
        } else if (o == window->ListView1->viewport()) {
            first(rulesPaint);
        } else if (o == window->RtbNew->viewport()) {
            if (window->RtbNew->isEnabled())
                first(newPaint);
        } else if (under(o, window->SSTab1) && !under(o, window->SSTab1->tabBar())) {
            first(otherPaint);
        }
    }
    static bool under(const QObject* o, const QObject* ancestor)
    {
        for (; o != nullptr; o = o->parent()) {
            if (o == ancestor)
                return true;
        }
        return false;
    }

    const 看门狗& dog_;
};

struct 结果 {
    qint64 ms = -1;
    qint64 stall = -1;
};

// Switches to the tab captioned caption (as a click on it does) and waits until it is ready.
结果 切换到(看门狗& dog, 窗口观察& seen, const QString& caption)
{
    QTabWidget* tabs = seen.window->SSTab1;
    int index = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == caption)
            index = i;
    }
    if (index < 0)
        return {};
    qint64* paint = &seen.otherPaint;
    if (caption == u"原内容")
        paint = &seen.oldPaint;
    else if (caption == u"分解规则")
        paint = &seen.rulesPaint;
    else if (caption == u"现内容")
        paint = &seen.newPaint;
    dog.重新计();
    const qint64 start = dog.now();
    *paint = -1;
    tabs->setCurrentIndex(index);
    结果 r;
    r.ms = window_ready::等到安静(dog, start, [&] { return *paint; });
    r.stall = dog.最长停顿();
    return r;
}

// Does what act does (a key, a click) and waits until the window is quiet again (and, with
// paint, until that view was painted after it).
结果 做到安静(看门狗& dog, const std::function<void()>& act, qint64* paint = nullptr)
{
    dog.重新计();
    const qint64 start = dog.now();
    if (paint != nullptr)
        *paint = -1;
    act();
    结果 r;
    r.ms = window_ready::等到安静(dog, start, [&] { return paint != nullptr ? *paint : start; });
    r.stall = dog.最长停顿();
    return r;
}

// A click of the mouse on row of the rule list, as the user clicks it (the list scrolled to it).
void 点击规则(FormSinFile& w, int row)
{
    QAbstractItemView* list = w.ListView1;
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// Puts every declaration of the file into the store (for --full-store), before the frame starts.
bool 填满模板库(const QString& path)
{
    html::Document doc;
    QString error;
    if (!doc.createStyleSheet(path, &error)) {
        complain(error);
        return false;
    }
    return !加载DocCss到数组(doc, true).库失败;
}

qint64 单调毫秒()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

constexpr char kStartVariable[] = "QH_BENCH_PROCESS_START_MS";

// --first-frame: this program once more, in a child process whose start is taken just before it
// is executed.
int 启动首帧子进程(char** argv)
{
    const pid_t child = fork();
    if (child < 0) {
        complain(QStringLiteral("无法启动子进程。"));
        return 1;
    }
    if (child == 0) {
        const std::string start = std::to_string(单调毫秒());
        setenv(kStartVariable, start.c_str(), 1);
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// In the child: the start as the program starts (the frame shown maximised), measured from the
// process's start.
int 测首帧(const QStringList& args, qint64 processStart)
{
    QTemporaryDir sandbox;
    if (!进入沙盒(sandbox))
        return 1;
    const qsizetype storeAt = args.indexOf(QStringLiteral("--store"));
    const QString store = storeAt >= 0 && storeAt + 1 < args.size() ? args.at(storeAt + 1) : QString();
    const QString data = sandbox.path() + QStringLiteral("/datafolder");
    QDir().mkpath(data);
    if (!store.isEmpty() && !QFile::copy(store, data + QStringLiteral("/qhd.dll"))) {
        complain(QStringLiteral("无法复制模板库：%1").arg(store));
        return 1;
    }
    int argc = 1;
    char name[] = "bench_window";
    char* argv[] = {name, nullptr};
    // As the program starts (app/main.cpp), up to the frame.
    platform::prepareProcessEnvironment();
    platform::tuneMemoryAllocator();
    QApplication app(argc, argv);
    platform::loadChineseTranslations();
    platform::setDataFolder(data);
    自动对话框 dialogs({});
    platform::setDialogs(&dialogs);
    看门狗 dog;
    // The watchdog's clock counts from now; the process started before.
    const qint64 offset = 单调毫秒() - processStart - dog.now();
    qint64 firstPaint = -1;
    MDIForm1* framePointer = nullptr;
    class 首次绘制 : public QObject {
    public:
        首次绘制(看门狗& d, qint64& at, MDIForm1*& frame) : dog_(d), at_(at), frame_(frame) {}
    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && at_ < 0 && frame_ != nullptr) {
                if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && w->window() == frame_)
                    at_ = dog_.now();
            }
            return QObject::eventFilter(o, e);
        }
    private:
        看门狗& dog_;
        qint64& at_;
        MDIForm1*& frame_;
    } watcher(dog, firstPaint, framePointer);
    app.installEventFilter(&watcher);
    MDIForm1 frame;
    framePointer = &frame;
    frame.showMaximized();
    const qint64 ready = window_ready::等到安静(dog, 0, [&] { return firstPaint; }, 120000);
    if (firstPaint < 0 || ready < 0) {
        complain(QStringLiteral("框架没有显示出来。"));
        return 1;
    }
    // What follows the first frame (a compaction after it, say) must not hold the window.
    dog.重新计();
    QTest::qWait(3000);
    std::printf("qh-first-frame store=%s store_bytes=%lld first_frame_ms=%lld frame_ready_ms=%lld "
                "stall_after_ms=%lld messages=%d peak_rss_kb=%ld\n",
                store.isEmpty() ? "empty" : "given", store.isEmpty() ? 0LL : qint64(QFileInfo(store).size()),
                firstPaint + offset, ready + offset, dog.最长停顿(), dialogs.messages, 峰值内存KB());
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--first-frame") == 0) {
        const char* start = std::getenv(kStartVariable);
        if (start == nullptr)
            return 启动首帧子进程(argv);
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return 测首帧(args, std::atoll(start));
    }
    platform::prepareProcessEnvironment();
    platform::tuneMemoryAllocator();  // as the window program does
    QTemporaryDir sandbox;
    if (!进入沙盒(sandbox))
        return 1;
    QApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    const bool fullStore = args.removeAll(QStringLiteral("--full-store")) > 0;
    if (args.size() != 1) {
        complain(QStringLiteral("用法：bench_window [--full-store] <CSS文件>\n      bench_window --first-frame [--store <qhd.dll>]"));
        return 2;
    }
    const QString path = QFileInfo(args.constFirst()).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        complain(QStringLiteral("找不到文件：%1").arg(path));
        return 1;
    }
    const QString data = sandbox.path() + QStringLiteral("/datafolder");
    QDir().mkpath(data);
    platform::setDataFolder(data);
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    自动对话框 dialogs(path);
    platform::setDialogs(&dialogs);
    if (fullStore && (!准备数据库文件(数据库路径) || !填满模板库(path)))
        return 1;
    dialogs.messages = 0;

    看门狗 dog;
    MDIForm1 frame;
    frame.showMaximized();
    // The frame is painted and quiet before the command.
    const qint64 shown = dog.now();
    window_ready::等到安静(dog, shown, [shown] { return shown; });

    窗口观察 seen(dog);
    auto* open = frame.findChild<QAction*>(QStringLiteral("menu打开单个CSS文件"));
    if (open == nullptr) {
        complain(QStringLiteral("框架没有“打开单个CSS文件”命令。"));
        return 1;
    }
    dog.重新计();
    const qint64 start = dog.now();
    open->trigger();
    if (seen.window == nullptr) {
        complain(QStringLiteral("命令没有打开文档窗口。"));
        return 1;
    }
    const qint64 openMs = window_ready::等到安静(dog, start, [&] { return seen.oldPaint; });
    const qint64 openStall = dog.最长停顿();
    // From then on until the rule list is filled (at once, or when the rules come from their
    // worker) and the window has been quiet for 500 ms: the longest stall, and the longest after
    // the list was filled.
    dog.重新计();
    while (seen.filled < 0 && dog.now() - start < 600000)
        QTest::qWait(20);
    dog.标记(seen.filled);
    window_ready::等到安静(dog, dog.now(), [&] { return seen.filled; });
    const qint64 afterReady = dog.最长停顿();
    const qint64 afterFilled = dog.标记后最长停顿();
    const qint64 filledMs = seen.filled < 0 ? -1 : seen.filled - start;
    const long filledRss = 常驻内存KB();

    const 结果 rules = 切换到(dog, seen, QStringLiteral("分解规则"));
    const 结果 regenerated = 切换到(dog, seen, QStringLiteral("现内容"));
    const 结果 stats = 切换到(dog, seen, QStringLiteral("统计"));
    const 结果 old = 切换到(dog, seen, QStringLiteral("原内容"));
    FormSinFile* w = seen.window;

    // Ctrl+End in the old-text pane: to the end of the text, shown.
    w->RtbOld->setFocus();
    const 结果 end = 做到安静(dog, [w] { QTest::keyClick(w->RtbOld, Qt::Key_End, Qt::ControlModifier); }, &seen.oldPaint);

    // A find through the whole text from its start (nothing found): until its message is shown.
    QTextCursor caret = w->RtbOld->textCursor();
    caret.setPosition(0);
    w->RtbOld->setTextCursor(caret);
    w->Text3->setText(QStringLiteral("no such text anywhere"));
    const int before = dialogs.messages;
    dog.重新计();
    const qint64 findStart = dog.now();
    w->Command6->click();
    while (dialogs.messages == before && dog.now() - findStart < 600000)
        QTest::qWait(5);
    const qint64 findMs = dialogs.messages > before ? dog.now() - findStart : -1;
    const qint64 findStall = dog.最长停顿();
    dialogs.messages = before;

    // A click on a rule in the middle of the list (the first click, which shows the first
    // preview), then on the first rule.
    结果 click, click2;
    if (切换到(dog, seen, QStringLiteral("分解规则")).ms >= 0 && w->ListView1->model()->rowCount() > 0) {
        const int rows = w->ListView1->model()->rowCount();
        click = 做到安静(dog, [w, rows] { 点击规则(*w, rows / 2); });
        click2 = 做到安静(dog, [w] { 点击规则(*w, 0); });
    }

    std::printf("qh-window file=%s bytes=%lld store=%s open_ms=%lld filled_ms=%lld open_stall_ms=%lld "
                "stall_after_ready_ms=%lld stall_after_filled_ms=%lld tab_rules_ms=%lld tab_rules_stall_ms=%lld tab_new_ms=%lld "
                "tab_new_stall_ms=%lld tab_stats_ms=%lld tab_stats_stall_ms=%lld tab_old_ms=%lld "
                "tab_old_stall_ms=%lld end_ms=%lld end_stall_ms=%lld find_ms=%lld find_stall_ms=%lld "
                "click_ms=%lld click_stall_ms=%lld click2_ms=%lld click2_stall_ms=%lld messages=%d "
                "filled_rss_kb=%ld peak_rss_kb=%ld\n",
                qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size(), fullStore ? "full" : "fresh",
                openMs, filledMs, openStall, afterReady, afterFilled, rules.ms, rules.stall, regenerated.ms,
                regenerated.stall, stats.ms, stats.stall, old.ms, old.stall, end.ms, end.stall, findMs, findStall,
                click.ms, click.stall, click2.ms, click2.stall, dialogs.messages, filledRss, 峰值内存KB());
    std::fflush(stdout);
    // The figures are out; the window's teardown is not part of what is measured.
    std::_Exit(openMs >= 0 && filledMs >= 0 ? 0 : 1);
}

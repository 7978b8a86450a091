// bench_window [--full-store] <file>
//
// What a user of the window waits for, in a process of its own: the frame is shown as the
// program shows it, then its command "打开单个CSS文件..." is triggered with the file as the
// open-file dialog's answer. Measured from that command until the visible tab (原内容) is
// painted and the main thread has been quiet (no event taking more than 50 ms) for 500 ms; the
// longest single stall on the way, and the longest after the rule list is filled; then the same
// for switching to each tab in turn (分解规则, 现内容, 统计 when the window has it, and back to
// 原内容), and a find through the whole text that finds nothing (until its message is shown).
// Prints one line:
//
//   qh-window file=x1.css bytes=3938428 store=fresh open_ms=... filled_ms=... open_stall_ms=...
//             stall_after_filled_ms=... tab_rules_ms=... tab_rules_stall_ms=... tab_new_ms=...
//             tab_new_stall_ms=... tab_stats_ms=... tab_stats_stall_ms=... tab_old_ms=...
//             tab_old_stall_ms=... find_ms=... find_stall_ms=... messages=... peak_rss_kb=...
//
// A tab the window does not have reads -1. The store is new and empty (store=fresh), or with
// --full-store already holds every declaration of the file (store=full). Settings, the data
// folder and the store live in a temporary folder. The platform is the one QT_QPA_PLATFORM
// names, offscreen when nothing is set.
#include "app/mdi_form1.h"
#include "bench/sandbox.h"
#include "bench/window_ready.h"
#include "rules/extraction.h"
#include "document/form_sin_file.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "platform/program_values.h"
#include "store/module_database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

namespace {

using window_ready::看门狗;

void complain(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stderr);
}

// The open-file dialog answers with the file; every message is counted and written to
// standard error; questions are answered No.
class 自动对话框 final : public platform::Dialogs {
public:
    explicit 自动对话框(QString path) : path_(std::move(path)) {}
    int messages = 0;

    platform::MessageResult message(QWidget*, const QString& text, const QString&, platform::MessageIcon,
                                    platform::MessageButtons buttons) override
    {
        ++messages;
        complain(QStringLiteral("（消息）") + text);
        return buttons == platform::MessageButtons::YesNo ? platform::MessageResult::No : platform::MessageResult::Ok;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&) override { return path_; }
    QStringList openFiles(QWidget*, const QString&) override { return {path_}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }

private:
    QString path_;
};

// Watches the whole application: the document window as it is shown (to hear when its rule
// list is filled), and the paints of each tab's view.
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
        if (o == window->RtbOld->viewport())
            oldPaint = now;
        else if (o == window->ListView1->viewport())
            rulesPaint = now;
        else if (o == window->RtbNew->viewport())
            newPaint = now;
        else if (under(o, window->SSTab1) && !under(o, window->SSTab1->tabBar()))
            otherPaint = now;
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

struct 切换结果 {
    qint64 ms = -1;
    qint64 stall = -1;
};

// Switches to the tab captioned caption (as a click on it does) and waits until it is ready.
切换结果 切换到(看门狗& dog, 窗口观察& seen, const QString& caption)
{
    QTabWidget* tabs = seen.window->SSTab1;
    int index = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == caption)
            index = i;
    }
    if (index < 0)
        return {};
    FormSinFile* w = seen.window;
    qint64* paint = &seen.otherPaint;
    QWidget* pane = nullptr;
    if (caption == u"原内容")
        paint = &seen.oldPaint;
    else if (caption == u"分解规则")
        paint = &seen.rulesPaint;
    else if (caption == u"现内容")
        paint = &seen.newPaint, pane = w->RtbNew;
    dog.重新计();
    const qint64 start = dog.now();
    *paint = -1;
    tabs->setCurrentIndex(index);
    切换结果 r;
    r.ms = window_ready::等到安静(dog, start, [&] { return pane == nullptr || pane->isEnabled() ? *paint : -1; });
    r.stall = dog.最长停顿();
    return r;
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

}  // namespace

int main(int argc, char** argv)
{
    platform::prepareProcessEnvironment();
    platform::tuneMemoryAllocator();  // as the window program does
    QTemporaryDir sandbox;
    if (!进入沙盒(sandbox))
        return 1;
    QApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    const bool fullStore = args.removeAll(QStringLiteral("--full-store")) > 0;
    if (args.size() != 1) {
        complain(QStringLiteral("用法：bench_window [--full-store] <CSS文件>"));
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
    // Once the list is filled, the stalls are also counted from then on.
    const auto markFilled = [&] {
        if (seen.filled >= 0)
            dog.标记(seen.filled);
        return seen.oldPaint;
    };
    const qint64 openMs = window_ready::等到安静(dog, start, markFilled);
    const qint64 openStall = dog.最长停顿();
    // A list filled only after the pane was ready: the stalls until then are counted too.
    while (seen.filled < 0 && dog.now() - start < 600000)
        QTest::qWait(20);
    dog.标记(seen.filled);
    QTest::qWait(int(window_ready::kQuietMs));
    const qint64 afterFilled = dog.标记后最长停顿();
    const qint64 filledMs = seen.filled < 0 ? -1 : seen.filled - start;

    const 切换结果 rules = 切换到(dog, seen, QStringLiteral("分解规则"));
    const 切换结果 regenerated = 切换到(dog, seen, QStringLiteral("现内容"));
    const 切换结果 stats = 切换到(dog, seen, QStringLiteral("统计"));
    const 切换结果 old = 切换到(dog, seen, QStringLiteral("原内容"));

    // A find through the whole text (nothing found): until its message is shown.
    seen.window->Text3->setText(QStringLiteral("no such text anywhere"));
    const int before = dialogs.messages;
    dog.重新计();
    const qint64 findStart = dog.now();
    seen.window->Command6->click();
    while (dialogs.messages == before && dog.now() - findStart < 600000)
        QTest::qWait(5);
    const qint64 findMs = dialogs.messages > before ? dog.now() - findStart : -1;
    const qint64 findStall = dog.最长停顿();
    dialogs.messages = before;

    std::printf("qh-window file=%s bytes=%lld store=%s open_ms=%lld filled_ms=%lld open_stall_ms=%lld "
                "stall_after_filled_ms=%lld tab_rules_ms=%lld tab_rules_stall_ms=%lld tab_new_ms=%lld "
                "tab_new_stall_ms=%lld tab_stats_ms=%lld tab_stats_stall_ms=%lld tab_old_ms=%lld "
                "tab_old_stall_ms=%lld find_ms=%lld find_stall_ms=%lld messages=%d peak_rss_kb=%ld\n",
                qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size(), fullStore ? "full" : "fresh",
                openMs, filledMs, openStall, afterFilled, rules.ms, rules.stall, regenerated.ms,
                regenerated.stall, stats.ms, stats.stall, old.ms, old.stall, findMs, findStall, dialogs.messages,
                峰值内存KB());
    std::fflush(stdout);
    // The figures are out; the window's teardown is not part of what is measured.
    std::_Exit(openMs >= 0 && filledMs >= 0 ? 0 : 1);
}

// bench_coverage_window <file> <page>...
//
// What a user of the window waits for when checking the pages that use a sheet's rules, in a
// process of its own: the frame opens the file as "打开单个CSS文件..." does and the tab 分解规则
// is shown; then, each measured until the rule list is painted and the main thread has been
// quiet (no event taking more than 50 ms) for 500 ms, with the longest single stall on the way:
// 工具 › "检查页面使用情况..." on the pages (until the column is filled), "只列未使用" on, then
// with it on "删除未使用的规则" answered Yes (until the figures of the table after it are shown)
// and 撤销 likewise, and "只列未使用" off.
// Prints one line:
//
//   qh-coverage-window file=... bytes=... rules=... pages=... open_ms=... check_ms=...
//       check_stall_ms=... filter_ms=... filter_stall_ms=... unfilter_ms=... unfilter_stall_ms=...
//       remove_ms=... remove_stall_ms=... removed=... undo_ms=... undo_stall_ms=... messages=...
//       peak_rss_kb=...
//
// Settings, the data folder and the store live in a temporary folder; the platform is the one
// QT_QPA_PLATFORM names, offscreen when nothing is set.
#include "app/mdi_form1.h"
#include "bench/bench_dialogs.h"
#include "bench/sandbox.h"
#include "bench/window_ready.h"
#include "document/coverage_controller.h"
#include "document/coverage_pages_dialog.h"
#include "document/form_sin_file.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "platform/program_values.h"
#include "store/module_database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

using window_ready::看门狗;

// The open-file dialog answers with the file, questions Yes; every message is counted and
// written to standard error.
class 自动对话框 final : public 基准对话框 {
public:
    explicit 自动对话框(QString path) : 基准对话框(std::move(path)) {}
    int messages = 0;

    platform::MessageResult message(QWidget*, const QString& text, const QString&, platform::MessageIcon,
                                    platform::MessageButtons buttons) override
    {
        if (buttons == platform::MessageButtons::YesNo)
            return platform::MessageResult::Yes;
        ++messages;
        complain(QStringLiteral("（消息）") + text);
        return platform::MessageResult::Ok;
    }
};

struct 结果 {
    qint64 ms = -1;
    qint64 stall = -1;
};

// Runs action, then waits until ready() holds, and the main thread has been quiet; the time is
// up to the later of that and the list's last paint. ready() is asked after every event.
结果 量(看门狗& dog, window_ready::绘制记录& paints, const std::function<void()>& action,
        const std::function<bool()>& ready)
{
    dog.重新计();
    const qint64 start = dog.now();
    paints.最后绘制 = -1;
    qint64 readyAt = -1;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (readyAt < 0 && ready())
            readyAt = dog.now();
    });
    poll.start();
    action();
    结果 r;
    r.ms = window_ready::等到安静(dog, start, [&] {
        return readyAt >= 0 ? std::max(readyAt, paints.最后绘制) : -1;
    });
    r.stall = dog.最长停顿();
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::prepareProcessEnvironment();
    platform::tuneMemoryAllocator();
    QTemporaryDir sandbox;
    if (!进入沙盒(sandbox))
        return 1;
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        complain(QStringLiteral("用法：bench_coverage_window <CSS文件> <网页>..."));
        return 2;
    }
    const QString path = QFileInfo(args.constFirst()).absoluteFilePath();
    QStringList pages;
    for (const QString& page : args.mid(1))
        pages << (page.contains(QStringLiteral("://")) ? page : QFileInfo(page).absoluteFilePath());
    const QString data = sandbox.path() + QStringLiteral("/datafolder");
    QDir().mkpath(data);
    platform::setDataFolder(data);
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    自动对话框 dialogs(path);
    platform::setDialogs(&dialogs);

    看门狗 dog;
    MDIForm1 frame;
    frame.showMaximized();
    const qint64 shown = dog.now();
    window_ready::等到安静(dog, shown, [shown] { return shown; });

    dog.重新计();
    const qint64 start = dog.now();
    frame.findChild<QAction*>(QStringLiteral("menu打开单个CSS文件"))->trigger();
    FormSinFile* w = frame.当前文档窗口();
    if (w == nullptr) {
        complain(QStringLiteral("命令没有打开文档窗口。"));
        return 1;
    }
    qint64 filled = -1;
    const qint64 openMs = window_ready::等到安静(dog, start, [&] {
        if (filled < 0 && w->已加载() && !w->正在加载() && w->规则数组().size() > 1)
            filled = dog.now();
        return filled;
    });
    w->SSTab1->setCurrentIndex(1);
    window_ready::绘制记录 paints(w->ListView1->viewport(), dog);
    window_ready::等到安静(dog, dog.now(), [&] { return paints.最后绘制; });

    // The check: until the column is there and painted.
    w->设置页面对话框运行方式([&pages](CoveragePagesDialog& d) {
        d.设置页面(pages);
        d.检查();
        return d.result() == QDialog::Accepted;
    });
    bool judged = false;
    QObject::connect(w, &FormSinFile::coverageShown, w, [&judged] { judged = true; });
    const 结果 check = 量(dog, paints, [&] { frame.findChild<QAction*>(QStringLiteral("menu检查页面使用情况"))->trigger(); },
                           [&] { return judged; });

    // The filter of unused rules on; the removal with it on, until the figures of the table
    // after it are shown; 撤销 likewise; the filter off.
    const auto filterDone = [&] { return !w->Label2->text().contains(QStringLiteral("正在筛选")); };
    const 结果 filter = 量(dog, paints, [&] { w->覆盖筛选按钮->click(); }, [&] {
        return filterDone() && w->Label2->text().contains(QStringLiteral("筛选出"));
    });
    const qsizetype before = w->规则数组().size() - 1;
    judged = false;
    const 结果 remove = 量(dog, paints, [&] { w->删除未使用按钮->click(); },
                           [&] { return judged && w->页面覆盖().判定是最新的() && filterDone(); });
    const qsizetype removed = before - (w->规则数组().size() - 1);
    judged = false;
    const 结果 undo = 量(dog, paints, [&] { w->撤销编辑(); },
                         [&] { return judged && w->页面覆盖().判定是最新的() && filterDone(); });
    const 结果 unfilter = 量(dog, paints, [&] { w->覆盖筛选按钮->click(); }, [&] {
        return filterDone() && !w->Label2->text().contains(QStringLiteral("筛选出"));
    });

    std::printf("qh-coverage-window file=%s bytes=%lld rules=%lld pages=%lld open_ms=%lld check_ms=%lld "
                "check_stall_ms=%lld filter_ms=%lld filter_stall_ms=%lld unfilter_ms=%lld unfilter_stall_ms=%lld "
                "remove_ms=%lld remove_stall_ms=%lld removed=%lld undo_ms=%lld undo_stall_ms=%lld messages=%d "
                "peak_rss_kb=%ld\n",
                qPrintable(QFileInfo(path).fileName()), qlonglong(QFileInfo(path).size()), qlonglong(before),
                qlonglong(pages.size()), qlonglong(openMs), qlonglong(check.ms), qlonglong(check.stall),
                qlonglong(filter.ms), qlonglong(filter.stall), qlonglong(unfilter.ms), qlonglong(unfilter.stall),
                qlonglong(remove.ms), qlonglong(remove.stall), qlonglong(removed), qlonglong(undo.ms),
                qlonglong(undo.stall), dialogs.messages, 峰值内存KB());
    std::fflush(stdout);
    // Ends without the question about unsaved edits.
    std::_Exit(0);
}

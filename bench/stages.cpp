// bench_stages <stage> <file> [runs]
//
// Times one of our stages on one stylesheet file and prints one machine-readable line:
//
//   qh-bench stage=parse bytes=3938428 runs=5 median_ms=31.2 min_ms=30.9 max_ms=32.0
//            items=41234 peak_rss_kb=123456
//
// Stages:
//   parse            css::parseStyleSheet of the decoded text into the flat rule list
//   decompose-fresh  the batch decomposition (load the file, walk it into the rule table and
//                    record every declaration) into an empty template store
//   decompose-full   the same into a store that already holds every declaration of the file
//   regenerate       the regenerated text of the tab "现内容" (numbered blocks, whole text)
//   normalise        规范化文本 on the text as the old-text pane holds it (CR LF)
//   urls             提取网址结果 on the same text
//   window           a document window opened in mode 1 until its rule list is filled
//
// Every run is timed with a monotonic clock inside this process; preparing the input (reading
// and decoding the file, emptying or filling the store) is not timed. One untimed warm-up run
// comes first. peak_rss_kb is the process's resident-set high-water mark (getrusage), so every
// stage is run in a process of its own. Settings, the data folder and the store live in a
// temporary folder that is removed at the end.
#include "bench/sandbox.h"
#include "rules/extraction.h"
#include "document/form_sin_file.h"
#include "web/loading.h"
#include "rules/regenerated_text.h"
#include "platform/application.h"
#include "css/css_engine.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "widgets/rich_text.h"
#include "store/module_database.h"
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "texttools/url_extraction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kDefaultRuns = 5;

// What a run produced; it is destroyed after the clock has stopped, so that freeing a big
// result does not count as the stage's time.
using Keep = std::shared_ptr<void>;

template <typename T>
T& kept(Keep& keep, T value)
{
    auto holder = std::make_shared<T>(std::move(value));
    T& ref = *holder;
    keep = std::move(holder);
    return ref;
}

// One timed piece of work: prepare (untimed) then run (timed); run returns a count of what it
// produced, printed as items= so that a stage that silently did nothing shows.
struct Stage {
    std::function<bool(QString* error)> prepare;  // before every run
    std::function<qsizetype(Keep& keep)> run;
};

std::optional<QString> readDecoded(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    return css::decodeStyleSheet(file.readAll()).text;
}

// The text with every line break as CR LF, as the old-text pane gives it to the text tools; in
// two linear passes (a replace of "\r\n" in place moves the rest of the text at every match).
QString asPaneText(const QString& text)
{
    return 换行转换(rich_text::统一换行(text), QStringLiteral("\r\n"));
}

// Empties the store: the file goes and an empty one with its table takes its place.
bool freshStore(QString* error)
{
    QFile::remove(数据库路径);
    QFile::remove(数据库路径 + QStringLiteral("DDD"));
    if (!准备数据库文件(数据库路径)) {
        *error = QStringLiteral("无法创建模板库文件 %1").arg(数据库路径);
        return false;
    }
    return true;
}

// The batch decomposition of one file: load it into the hidden engine's document, walk it into
// the rule table and record every declaration (one store connection for the walk).
qsizetype decompose(const QString& path, Keep& keep)
{
    struct Decomposition {
        html::Document doc;
        提取结果 result;
    };
    auto run = std::make_shared<Decomposition>();
    keep = run;
    if (!run->doc.createStyleSheet(path))
        return 0;
    run->result = 加载DocCss到数组(run->doc, true);
    return run->result.库失败 ? 0 : run->result.规则数组.size() - 1;
}

// Opens a document window in mode 1 on path and returns when its rule list has been filled.
qsizetype openWindow(const QString& path, Keep& keep)
{
    auto window = std::make_shared<FormSinFile>();
    keep = window;
    const QFileInfo info(path);
    window->文件路径 = path;
    window->纯文件名 = info.completeBaseName();
    window->文件类型 = info.suffix();
    window->文件名 = info.fileName();
    window->处理单个文件 = 1;
    bool filled = false;
    QObject::connect(window.get(), &FormSinFile::ruleListFilled, window.get(), [&filled] { filled = true; });
    window->show();
    while (!filled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return window->ListView1->model()->rowCount();
}

// Records the file into the store of the data folder given with --store (used by
// decompose-full to fill its store in a process of its own, so the filling's memory does not
// count towards the stage's peak).
int fillStore(const QString& path)
{
    QString error;
    if (!freshStore(&error)) {
        complain(error);
        return 1;
    }
    Keep keep;
    return decompose(path, keep) > 0 ? 0 : 1;
}

std::optional<Stage> makeStage(const QString& name, const QString& path, const QString& selfPath,
                               QString* error)
{
    if (name == u"parse") {
        auto text = readDecoded(path, error);
        if (!text)
            return std::nullopt;
        return Stage{{}, [text = *text](Keep& keep) { return kept(keep, css::parseStyleSheet(text)).ruleCount(); }};
    }
    if (name == u"decompose-fresh")
        return Stage{freshStore, [path](Keep& keep) { return decompose(path, keep); }};
    if (name == u"decompose-full") {
        QProcess filler;
        filler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filler.start(selfPath, {QStringLiteral("fill"), path, QStringLiteral("--store"), platform::dataFolder()});
        if (!filler.waitForFinished(-1) || filler.exitStatus() != QProcess::NormalExit || filler.exitCode() != 0) {
            *error = QStringLiteral("无法预先填满模板库。");
            return std::nullopt;
        }
        return Stage{{}, [path](Keep& keep) { return decompose(path, keep); }};
    }
    if (name == u"regenerate") {
        html::Document doc;
        QString readError;
        if (!doc.createStyleSheet(path, &readError)) {
            *error = readError;
            return std::nullopt;
        }
        const 规则表 rules = 加载DocCss到数组(doc, false).规则数组;
        return Stage{{}, [rules](Keep& keep) { return kept(keep, 生成现内容(rules, true)).文本.size(); }};
    }
    if (name == u"normalise" || name == u"urls") {
        auto text = readDecoded(path, error);
        if (!text)
            return std::nullopt;
        const QString pane = asPaneText(*text);
        if (name == u"normalise")
            return Stage{{}, [pane](Keep& keep) { return kept(keep, 规范化文本(pane)).size(); }};
        return Stage{{}, [pane](Keep& keep) { return kept(keep, 提取网址结果(pane)).count(u'\n'); }};
    }
    if (name == u"window")
        return Stage{freshStore, [path](Keep& keep) { return openWindow(path, keep); }};
    *error = QStringLiteral("未知的阶段：%1").arg(name);
    return std::nullopt;
}

int usage()
{
    complain(QStringLiteral("用法：bench_stages <阶段> <CSS文件> [次数]\n"
                            "阶段：parse decompose-fresh decompose-full regenerate normalise urls window"));
    return 2;
}

// The stages run with the allocator set up as the program they stand for sets it up: the window
// tunes it (platform::tuneMemoryAllocator), the batch command keeps its own behaviour. The
// environment variable QH_BENCH_MALLOC=default keeps the allocator's own behaviour for the
// window too.
void setUpAllocator(const char* stage)
{
    if (qgetenv("QH_BENCH_MALLOC") == "default" || std::strcmp(stage, "window") != 0)
        return;
    platform::tuneMemoryAllocator();
}

}  // namespace

int main(int argc, char** argv)
{
    setUpAllocator(argc > 1 ? argv[1] : "");
    platform::prepareProcessEnvironment();
    // Everything the program would keep for the user goes to a temporary folder instead.
    QTemporaryDir sandbox;
    if (!进入沙盒(sandbox))
        return 1;
    QApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    QString storeFolder = sandbox.path() + QStringLiteral("/datafolder");
    if (const qsizetype at = args.indexOf(QStringLiteral("--store")); at >= 0 && at + 1 < args.size()) {
        storeFolder = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() < 2 || args.size() > 3)
        return usage();
    const QString stageName = args.at(0);
    const QString path = args.at(1);
    int runs = kDefaultRuns;
    if (args.size() == 3) {
        bool ok = false;
        runs = args.at(2).toInt(&ok);
        if (!ok || runs < 1)
            return usage();
    }

    platform::ConsoleDialogs console;
    platform::setDialogs(&console);
    QDir().mkpath(storeFolder);
    platform::setDataFolder(storeFolder);
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));

    if (!QFileInfo(path).isFile()) {
        complain(QStringLiteral("找不到文件：%1").arg(path));
        return 1;
    }
    if (stageName == u"fill")
        return fillStore(path);

    QString error;
    const std::optional<Stage> stage = makeStage(stageName, path, app.applicationFilePath(), &error);
    if (!stage) {
        complain(error);
        return stageName.startsWith(u'-') ? usage() : 1;
    }

    std::vector<double> ms;
    qsizetype items = 0;
    for (int i = 0; i <= runs; ++i) {  // run 0 is the warm-up
        if (stage->prepare && !stage->prepare(&error)) {
            complain(error);
            return 1;
        }
        Keep keep;
        QElapsedTimer timer;  // monotonic
        timer.start();
        items = stage->run(keep);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (i > 0)
            ms.push_back(elapsed);
        keep.reset();
    }
    if (items <= 0) {
        complain(QStringLiteral("阶段 %1 没有产生任何结果。").arg(stageName));
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    say(QStringLiteral("qh-bench stage=%1 bytes=%2 runs=%3 median_ms=%4 min_ms=%5 max_ms=%6 items=%7 peak_rss_kb=%8")
            .arg(stageName)
            .arg(QFileInfo(path).size())
            .arg(runs)
            .arg(median, 0, 'f', 2)
            .arg(ms.front(), 0, 'f', 2)
            .arg(ms.back(), 0, 'f', 2)
            .arg(items)
            .arg(峰值内存KB()));
    return 0;
}

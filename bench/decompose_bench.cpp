// decompose_bench batch|window <corpus folder with all.css, or a CSS file> [runs]
//
// batch:  what `qinghe-css decompose --json` does, in this process: start-up with a fresh store
//         in a temporary data folder, loading, extraction with recording, the JSON written (to
//         /dev/null). Prints the time from start to JSON written for each run, best and median,
//         a breakdown of one more run, and the peak resident memory.
// window: a document window (offscreen) in mode 1 on the file with a fresh store: the time from
//         show until the rule list is filled, and the peak resident memory. One run per process,
//         so that the peak belongs to the window alone.
#include "cli/batch_commands.h"
#include "rules/extraction.h"
#include "document/form_sin_file.h"
#include "web/loading.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "store/module_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

FILE* report = stdout;

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), report);
    std::fflush(report);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

QString sourceFile(const QString& arg)
{
    const QFileInfo info(arg);
    return info.isDir() ? info.absoluteFilePath() + QStringLiteral("/all.css") : info.absoluteFilePath();
}

// A fresh data folder with an empty store, as a first start makes it.
void freshStore(QTemporaryDir& dir)
{
    platform::setDataFolder(dir.path());
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    准备数据库文件(数据库路径);
}

// Standard output goes to /dev/null while the JSON is written; the report keeps the real one.
struct SilencedStdout {
    SilencedStdout()
    {
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~SilencedStdout()
    {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    int saved = -1;
};

int batch(const QString& file, int runs)
{
    std::vector<double> seconds;
    int status = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        SilencedStdout quiet;
        QElapsedTimer timer;
        timer.start();
        freshStore(dir);
        cli::源选项 options;
        options.源 = {file};
        options.json = true;
        html::Document doc;
        const bool read = cli::载入文件(doc, options.源);
        提取结果 result;
        {
            output::Utf8Sink out;
            status = cli::执行来源命令(QStringLiteral("decompose"), options, doc, !read, result, out);
        }
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double peak = peakMegabytes();
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    QStringList each;
    for (double s : seconds)
        each << QString::number(s, 'f', 3);
    say(QStringLiteral("decompose --json, fresh store: best %1 s, median %2 s (runs: %3; exit status %4; target < 0.5 s)")
            .arg(sorted.front(), 0, 'f', 3)
            .arg(sorted[sorted.size() / 2], 0, 'f', 3)
            .arg(each.join(QStringLiteral(", ")))
            .arg(status));
    say(QStringLiteral("peak resident memory: %1 MB").arg(peak, 0, 'f', 1));

    // Where the time goes, one more run.
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    freshStore(dir);
    const double tStore = timer.nsecsElapsed() / 1e9;
    html::Document doc;
    cli::载入文件(doc, {file});
    const double tLoad = timer.nsecsElapsed() / 1e9;
    const 提取结果 recorded = 加载DocCss到数组(doc, true);
    const double tWalk = timer.nsecsElapsed() / 1e9;
    const 提取结果 unrecorded = 加载DocCss到数组(doc, false);
    const double tWalkNoStore = timer.nsecsElapsed() / 1e9 - tWalk;
    qsizetype declarations = 0;
    for (qsizetype i = 1; i < recorded.规则数组.size(); ++i)
        declarations += recorded.规则数组.声明数(i);
    say(QStringLiteral("breakdown: store start-up %1 s, read+parse %2 s, walk with recording %3 s "
                       "(walk alone %4 s); %5 rules, %6 declarations, %7 MB of text")
            .arg(tStore, 0, 'f', 3)
            .arg(tLoad - tStore, 0, 'f', 3)
            .arg(tWalk - tLoad, 0, 'f', 3)
            .arg(tWalkNoStore, 0, 'f', 3)
            .arg(recorded.规则数组.size() - 1)
            .arg(declarations)
            .arg(double(QFileInfo(file).size()) / (1024.0 * 1024.0), 0, 'f', 2));
    Q_UNUSED(unrecorded);
    return 0;
}

int window(const QString& file)
{
    QTemporaryDir dir;
    freshStore(dir);
    FormSinFile w;
    w.文件路径 = file;
    w.纯文件名 = QFileInfo(file).completeBaseName();
    w.文件类型 = QFileInfo(file).suffix();
    w.文件名 = QFileInfo(file).fileName();
    w.处理单个文件 = 1;
    w.resize(1200, 800);
    QElapsedTimer timer;
    double filledAfter = -1;
    QObject::connect(&w, &FormSinFile::ruleListFilled, &w, [&] {
        if (filledAfter < 0)
            filledAfter = timer.nsecsElapsed() / 1e9;
    });
    timer.start();
    w.show();
    while (filledAfter < 0 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    say(QStringLiteral("document window, mode 1: rule list filled after %1 s with %2 rows (target < 1 s)")
            .arg(filledAfter, 0, 'f', 3)
            .arg(w.ListView1->model()->rowCount()));
    say(QStringLiteral("peak resident memory: %1 MB").arg(peakMegabytes(), 0, 'f', 1));
    return filledAfter < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("用法：decompose_bench batch|window <含 all.css 的语料文件夹或 CSS 文件> [次数]\n", stderr);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    platform::ConsoleDialogs console;
    if (mode == QLatin1String("window")) {
        platform::prepareProcessEnvironment();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        platform::setDialogs(&console);
        const int rc = window(sourceFile(QString::fromLocal8Bit(argv[2])));
        platform::setDialogs(nullptr);
        return rc;
    }
    QCoreApplication app(argc, argv);
    platform::setDialogs(&console);
    const int rc = batch(sourceFile(QString::fromLocal8Bit(argv[2])), runs);
    platform::setDialogs(nullptr);
    return rc;
}

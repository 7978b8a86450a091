// qinghe-css: the batch command of 青禾样式工坊. It runs the document window's loading,
// extraction and recording without a window, and the text tools on files.
//
// Files are read and taken apart here; a web address is loaded through the module
// libqinghe-css-web.so (see cli/web_page.h), so that a run on files never maps the browser
// engine. The process ends without freeing what the system frees anyway: the store has been
// committed and closed, and standard output flushed, before.
//
// For tests only: the environment variable QH_WEB_WAIT_MS (a whole number of milliseconds)
// replaces the 15-second limit of the web-page wait; QH_TEST_MAPS_FILE names a file that
// receives the process's memory map (/proc/self/maps) just before it ends.
#include "cli/batch_commands.h"
#include "cli/console_messages.h"
#include "cli/coverage_command.h"
#include "cli/standard_input.h"
#include "cli/start_up.h"
#include "cli/usage.h"

#include "platform/application.h"
#include "platform/translations.h"
#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "store/module_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>

namespace {

struct 命令行 {
    QString 命令;
    cli::源选项 选项;
    QString 数据文件夹;
    QStringList 参数;  // positional arguments after the command (coverage: all its arguments)
    bool 帮助 = false;  // COMMAND --help
};

// The reason on standard error, then the usage of the command (or of the program).
int 用法错误(const QString& why, const QString& command = {})
{
    cli::报告用法错误(why, command);
    return int(cli::退出码::用法错误);
}

bool 写到标准输出(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size())
           && std::fflush(stdout) == 0;
}

// Parses the arguments after the program's name; nullopt with the reason on wrong usage.
std::optional<命令行> 解析(const QStringList& args, QString& why)
{
    命令行 line;
    if (args.isEmpty()) {
        why = QStringLiteral("没有给出命令。");
        return std::nullopt;
    }
    line.命令 = args.constFirst();
    const QString& c = line.命令;
    const bool 读来源 = c == QLatin1String("decompose") || c == QLatin1String("regenerate")
                        || c == QLatin1String("urls") || c == QLatin1String("stats");
    if (!cli::是命令(c)) {
        why = QStringLiteral("未知的命令：") + c;
        return std::nullopt;
    }
    // The command's help, whatever else is given.
    for (const QString& a : args.sliced(1)) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            line.帮助 = true;
            return line;
        }
    }
    // coverage reads its own options (cli/coverage_command.h).
    if (c == QLatin1String("coverage")) {
        line.参数 = args.sliced(1);
        return line;
    }
    bool optionsEnded = false;
    bool numbersSeen = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            line.参数.append(a);
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--data-dir") || a.startsWith(QLatin1String("--data-dir="))) {
            if (a.contains(QLatin1Char('='))) {
                line.数据文件夹 = a.mid(a.indexOf(QLatin1Char('=')) + 1);
            } else if (i + 1 < args.size()) {
                line.数据文件夹 = args.at(++i);
            } else {
                why = QStringLiteral("--data-dir 后面缺少文件夹。");
                return std::nullopt;
            }
            if (line.数据文件夹.isEmpty()) {
                why = QStringLiteral("--data-dir 后面缺少文件夹。");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--json") && (c == QLatin1String("decompose") || c == QLatin1String("stats"))) {
            line.选项.json = true;
        } else if (a == QLatin1String("--no-store") && 读来源) {
            line.选项.记录到库 = false;
        } else if ((a == QLatin1String("--numbers") || a == QLatin1String("--no-numbers"))
                   && c == QLatin1String("regenerate")) {
            const int wanted = a == QLatin1String("--numbers") ? 1 : 0;
            if (numbersSeen && line.选项.编号 != wanted) {
                why = QStringLiteral("--numbers 和 --no-numbers 不能同时使用。");
                return std::nullopt;
            }
            numbersSeen = true;
            line.选项.编号 = wanted;
        } else {
            why = QStringLiteral("命令 %1 不认识选项：%2").arg(c, a);
            return std::nullopt;
        }
    }

    if (读来源) {
        if (line.参数.isEmpty()) {
            why = QStringLiteral("没有给出来源（CSS文件或网址）。");
            return std::nullopt;
        }
        bool anyAddress = false;
        for (const QString& s : std::as_const(line.参数))
            anyAddress = anyAddress || cli::是网址(s);
        if (anyAddress && line.参数.size() > 1) {
            why = QStringLiteral("网址只能单独给出，不能和其他来源一起打开。");
            return std::nullopt;
        }
        if (line.参数.count(QStringLiteral("-")) > 1) {
            why = QStringLiteral("标准输入（-）只能作为一个来源给出一次。");
            return std::nullopt;
        }
        line.选项.源 = line.参数;
    } else if (c == QLatin1String("normalise")) {
        if (line.参数.size() != 1) {
            why = QStringLiteral("normalise 需要正好一个文件。");
            return std::nullopt;
        }
    } else {
        static const QStringList kStoreActions = {QStringLiteral("count"), QStringLiteral("list"),
                                                  QStringLiteral("clear")};
        if (line.参数.size() != 1 || !kStoreActions.contains(line.参数.constFirst())) {
            why = QStringLiteral("store 需要 count、list 或 clear 之一。");
            return std::nullopt;
        }
    }
    return line;
}

bool 需要网页(const 命令行& line)
{
    return line.选项.源.size() == 1 && cli::是网址(line.选项.源.constFirst());
}

bool 需要模板库(const 命令行& line)
{
    return line.命令 == QLatin1String("store") || (!line.选项.源.isEmpty() && line.选项.记录到库);
}

// What a source command keeps until the process ends.
struct 来源运行 {
    QString 命令;
    cli::源选项 选项;
    提取结果 结果;
    int 状态 = int(cli::退出码::失败);
    output::Utf8Sink out;
};

int 运行网页命令(const cli::网页模块& module, 来源运行& run, platform::Dialogs* dialogs)
{
    const auto done = [](void* context, html::Document& doc) {
        auto* r = static_cast<来源运行*>(context);
        r->状态 = cli::执行来源命令(r->命令, r->选项, doc, false, r->结果, r->out);
    };
    const int loop = module.载入(run.选项.源.constFirst(), cli::网页等待毫秒(), dialogs, done, &run);
    return loop != 0 ? int(cli::退出码::失败) : run.状态;
}

// The memory map of the process, for the test that checks what a run on files loads.
void 写出内存映射()
{
    const QString target = qEnvironmentVariable("QH_TEST_MAPS_FILE");
    if (target.isEmpty())
        return;
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile out(target);
    if (maps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(maps.readAll());
}

// The store made ready while the sources are read and parsed: opened, its page key derived (a
// fixed 15 ms of every run) and, when it is small beside the sources, its keys read ahead. A
// missing store is made by the recording itself (filled under a temporary name, then put in
// place); a store that cannot be opened is reported when recording.
std::unique_ptr<db::Connection> 准备模板库(const QStringList& 源)
{
    qint64 bytes = 0;
    for (const QString& source : 源)
        bytes += QFileInfo(source).size();
    return 预备记录连接(数据库路径, bytes);
}

// Ends the process with status once everything is written: nothing more is freed.
[[noreturn]] void 结束(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        status = int(cli::退出码::失败);
    写出内存映射();
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv)
{
    // The allocator keeps its own behaviour here: the window's tuning (big blocks kept in the
    // heap) makes a command that frees one big text before it builds the next, such as urls,
    // keep both (16x corpus: 425 MB against 846 MB) and is not faster.
    platform::ignoreFileSizeSignal();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 1 && (args.constFirst() == QLatin1String("--help") || args.constFirst() == QLatin1String("-h")))
        return 写到标准输出(cli::程序帮助()) ? int(cli::退出码::成功) : int(cli::退出码::失败);
    if (args.size() == 1 && args.constFirst() == QLatin1String("--version"))
        return 写到标准输出(cli::版本行() + u'\n') ? int(cli::退出码::成功) : int(cli::退出码::失败);
    QString why;
    const std::optional<命令行> parsed = 解析(args, why);
    if (!parsed) {
        const QString command = !args.isEmpty() && cli::是命令(args.constFirst()) ? args.constFirst() : QString();
        return 用法错误(why, command);
    }
    const 命令行& line = *parsed;
    if (line.帮助)
        return 写到标准输出(cli::命令帮助(line.命令)) ? int(cli::退出码::成功) : int(cli::退出码::失败);
    // Qt's own messages (the browser engine's among them) name the program too.
    qSetMessagePattern(QStringLiteral("qinghe-css: %{if-category}%{category}: %{endif}%{message}"));
    if (line.命令 == QLatin1String("coverage"))
        结束(cli::覆盖命令(line.参数, argc, argv));

    // A run on files needs Qt Core alone; web pages need the browser engine and a GUI
    // application, both from the module.
    const bool web = 需要网页(line);
    std::optional<cli::网页模块> module;
    std::unique_ptr<QCoreApplication> app;
    if (web) {
        platform::prepareProcessEnvironment();
        module = cli::载入网页模块(QStringLiteral("打开网址"));
        if (!module)
            return int(cli::退出码::失败);
        app.reset(module->创建(argc, argv));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    platform::loadChineseTranslations();
    cli::终端消息 console;
    platform::setDialogs(&console);

    if (!cli::设置数据文件夹(line.数据文件夹, 需要模板库(line)))
        return int(cli::退出码::失败);
    // Start-up as the program does it: the store beside the data, created when missing (a store
    // that still cannot be opened is reported when connecting). For files, see 准备模板库().
    const bool 读文件 = !web && !line.选项.源.isEmpty();
    if (需要模板库(line) && !读文件)
        准备数据库文件(数据库路径);

    if (line.命令 == QLatin1String("normalise"))
        结束(cli::规范化(line.参数.constFirst()));
    if (line.命令 == QLatin1String("store")) {
        const QString& action = line.参数.constFirst();
        if (action == QLatin1String("count"))
            结束(cli::库计数());
        if (action == QLatin1String("list"))
            结束(cli::库列表());
        结束(cli::库清空());
    }

    来源运行 run;
    run.命令 = line.命令;
    run.选项 = line.选项;
    if (web) {
        // The browser engine is shut down as usual: the module has destroyed its browser, the
        // application goes on return.
        int status = 运行网页命令(*module, run, &console);
        if (!cli::写完(run.out))
            status = int(cli::退出码::失败);
        写出内存映射();
        platform::setDialogs(nullptr);
        return status;
    }
    // The store is opened while the sources are read and parsed; the recording, which follows the
    // output on a thread of its own, waits for it.
    std::future<std::unique_ptr<db::Connection>> 记录连接;
    if (需要模板库(line))
        记录连接 = std::async(std::launch::async, 准备模板库, line.选项.源);
    html::Document doc;
    const bool read = cli::载入文件(doc, line.选项.源);
    int status = cli::执行来源命令(run.命令, run.选项, doc, !read, run.结果, run.out, std::move(记录连接));
    if (!cli::写完(run.out))
        status = int(cli::退出码::失败);
    结束(status);  // the document and the table go with the process
}

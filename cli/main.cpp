// qinghe-css: the batch command of 青禾样式工坊. It runs the document window's loading,
// extraction and recording without a window, and the text tools on files.
//
// For tests only, the environment variable QH_WEB_WAIT_MS (a whole number of milliseconds)
// replaces the 15-second limit of the web-page wait.
#include "cli/batch_commands.h"

#include "document/loading.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/html_engine.h"
#include "store/module_database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const char kUsage[] =
    "用法：\n"
    "  qinghe-css decompose [--json] [--no-store] [--data-dir 目录] 来源...\n"
    "  qinghe-css regenerate [--numbers|--no-numbers] [--no-store] [--data-dir 目录] 来源...\n"
    "  qinghe-css urls [--no-store] [--data-dir 目录] 来源...\n"
    "  qinghe-css normalise [--data-dir 目录] 文件\n"
    "  qinghe-css store count|list|clear [--data-dir 目录]\n"
    "\n"
    "来源：一个CSS文件；或者几个CSS文件，按给出的顺序放进同一个文档；\n"
    "      或者一个以 http://、https:// 或 file:// 开头的网址（网页最多等待15秒）。\n"
    "  decompose    分解样式表，列出样式表和规则；--json 输出一个 UTF-8 JSON 对象\n"
    "  regenerate   输出“现内容”的文本（CR LF 换行）；--numbers/--no-numbers 是否写编号分隔行，\n"
    "               默认按设置“不显示编号”\n"
    "  urls         输出“提取网址”列出的全部 url(...) 地址\n"
    "  normalise    输出文件规范化以后的文本\n"
    "  store        模板库：count 记录数，list 全部记录（JSON 数组），clear 清空并压缩\n"
    "  --no-store   不打开模板库，不记录声明\n"
    "  --data-dir   数据文件夹（模板库 qhd.dll 所在的文件夹），默认与程序相同\n"
    "退出状态：0 成功；1 来源或模板库出错；2 用法错误。\n";

struct 命令行 {
    QString 命令;
    cli::源选项 选项;
    QString 数据文件夹;
    bool 给出数据文件夹 = false;
    QStringList 参数;  // positional arguments after the command
};

int 用法错误(const QString& why)
{
    const QByteArray text = (why + QLatin1Char('\n')).toUtf8();
    std::fputs(text.constData(), stderr);
    std::fputs(kUsage, stderr);
    return int(cli::退出码::用法错误);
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
                        || c == QLatin1String("urls");
    if (!读来源 && c != QLatin1String("normalise") && c != QLatin1String("store")) {
        why = QStringLiteral("未知的命令：") + c;
        return std::nullopt;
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
            line.给出数据文件夹 = true;
        } else if (a == QLatin1String("--json") && c == QLatin1String("decompose")) {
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

// The data folder given with --data-dir: created when missing and the store is needed; false
// (with the message) when it is not a folder or cannot be made.
bool 设置数据文件夹(const QString& folder, bool 创建)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        platform::showMessage(nullptr, QStringLiteral("数据文件夹不是一个文件夹：") + folder);
        return false;
    }
    if (!info.exists() && 创建 && !QDir().mkpath(folder)) {
        platform::showMessage(nullptr, QStringLiteral("无法创建数据文件夹：") + folder);
        return false;
    }
    platform::setDataFolder(folder);
    return true;
}

void 读取网页等待上限()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("QH_WEB_WAIT_MS").toLongLong(&ok);
    if (ok && ms >= 0)
        网页等待上限 = std::chrono::milliseconds(ms);
}

std::unique_ptr<QCoreApplication> 创建应用程序(int& argc, char** argv, bool web)
{
    if (!web)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Web pages need the browser engine, which needs a GUI application; without a display it
    // renders offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's start-up report is of no use on a command line.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    platform::tuneMemoryAllocator();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 1 && (args.constFirst() == QLatin1String("--help") || args.constFirst() == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return int(cli::退出码::成功);
    }
    QString why;
    const std::optional<命令行> parsed = 解析(args, why);
    if (!parsed)
        return 用法错误(why);
    const 命令行& line = *parsed;

    const bool web = 需要网页(line);
    if (web)
        platform::prepareProcessEnvironment();
    const std::unique_ptr<QCoreApplication> app = 创建应用程序(argc, argv, web);
    platform::loadChineseTranslations();
    platform::ConsoleDialogs console;
    platform::setDialogs(&console);

    if (line.给出数据文件夹 && !设置数据文件夹(line.数据文件夹, 需要模板库(line)))
        return int(cli::退出码::失败);
    // Start-up as the program does it: the store beside the data, created when missing.
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    if (需要模板库(line))
        准备数据库文件(数据库路径);  // a store that still cannot be opened is reported when connecting
    读取网页等待上限();

    if (line.命令 == QLatin1String("normalise"))
        return cli::规范化(line.参数.constFirst());
    if (line.命令 == QLatin1String("store")) {
        const QString& action = line.参数.constFirst();
        if (action == QLatin1String("count"))
            return cli::库计数();
        if (action == QLatin1String("list"))
            return cli::库列表();
        return cli::库清空();
    }

    int status = int(cli::退出码::成功);
    bool finished = false;
    int result = 0;
    {
        html::Browser web1;
        auto finish = [&](int s) {
            status = s;
            finished = true;
            if (web)
                QTimer::singleShot(0, app.get(), [] { QCoreApplication::exit(0); });
        };
        if (line.命令 == QLatin1String("decompose"))
            cli::分解(web1, line.选项, finish);
        else if (line.命令 == QLatin1String("regenerate"))
            cli::重新生成(web1, line.选项, finish);
        else
            cli::提取网址(web1, line.选项, finish);
        if (!finished)
            result = app->exec();
    }
    platform::setDialogs(nullptr);
    return result != 0 ? int(cli::退出码::失败) : status;
}

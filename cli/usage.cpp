/*
 * Builds the help texts from two constant tables, one of commands and one of options, and writes
 * messages to standard error. A command names its options by key, and the help looks each key up
 * in the option table, so an option's text is written once for all commands. The same command
 * table decides which names are accepted as commands. Alignment is counted in terminal columns,
 * because Chinese characters take two. Wrong usage is reported as the reason with the program's
 * name before each line, followed by the plain help.
 */
#include "cli/usage.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>

namespace cli {

namespace {

// Holds bare pointers: the table is filled with string literals, which live as long as the
// program.
struct 命令说明 {
    const char* 名称;
    // The arguments after the command's name, one form of the command each; "\n" goes on
    // with the same form on the next line.
    QList<const char*> 概要;
    const char* 说明;  // what it does, one or more lines
    // Each key has to equal a 名称 in 全部选项() exactly, the argument word included ("--data-dir 目录");
    // a key that matches nothing adds no line to the help.
    QList<const char*> 选项;  // keys of 选项说明()
};

struct 选项说明 {
    const char* 名称;
    const char* 说明;
};

const QList<选项说明>& 全部选项()
{
    // The program's help lists the options in this order, and the widest name here sets the text
    // column for all of them.
    static const QList<选项说明> options = {
        {"--json", "输出一个 UTF-8 JSON 对象，不输出文字说明。部分来源读不出时（另一些读出了），\n"
                   "输出读出的部分，退出状态为 1；一个样式表也没有读出时不输出任何内容（没有空的 JSON 对象）"},
        {"--numbers", "在每条规则前写编号分隔行"},
        {"--no-numbers", "不写编号分隔行（默认按设置“不显示编号”）"},
        {"--no-store", "不打开模板库，不记录声明"},
        {"--data-dir 目录", "数据文件夹（模板库 qhd.dll 所在的文件夹），默认与窗口程序相同"},
        {"--page 网页", "要检查的网页：地址或者本地的 HTML 文件；可以给出多次"},
        {"--pages-from 文件", "从文件读取要检查的网页，一行一个（空行和以 # 开头的行不算）"},
        {"--jobs N", "同时载入的网页数（1 到 64），默认为处理器核数（最多 8）"},
        {"--width 像素", "网页的宽度（200 到 8000，默认 1280），媒体查询按它判断"},
        {"--output 文件", "把删除了未用到的规则的样式表写入文件，其余字节一字不改（只给出一个样式表时；\n"
                          "--merge 时与 --source 一起）"},
        {"--merge", "合并几次 coverage --json 的结果（例如几台机器各检查一部分网页）：\n"
                    "任何一部分用到的规则就算用到"},
        {"--source 样式表", "与 --merge、--output 一起：按合并的结果删除这个样式表中未用到的规则"},
        {"--help", "显示这个命令的帮助"},
    };
    return options;
}

const QList<命令说明>& 全部命令()
{
    // An entry makes 是命令() accept the name and puts it into the help; the order is the one shown.
    // The first line of 说明 also serves as the summary in the program's help, so it has to make
    // sense alone.
    static const QList<命令说明> commands = {
        {"decompose", {"[--json] [--no-store] [--data-dir 目录] 来源..."},
         "分解样式表，列出样式表和规则：每条规则的选择符和它的声明（属性和值），按作者写的原样。\n"
         "--json 时为 {\"document\", \"sheets\": [{\"index\", \"entry\", \"heading\"}],\n"
         "\"rules\": [{\"selector\", \"declarations\": [{\"name\", \"value\"}]}]}。",
         {"--json", "--no-store", "--data-dir 目录"}},
        {"regenerate", {"[--numbers|--no-numbers] [--no-store] [--data-dir 目录] 来源..."},
         "输出“现内容”的文本：全部规则按统一格式重新生成（CR LF 换行）。",
         {"--numbers", "--no-numbers", "--no-store", "--data-dir 目录"}},
        {"urls", {"[--no-store] [--data-dir 目录] 来源..."}, "输出“提取网址”列出的全部 url(...) 地址，每行一个。",
         {"--no-store", "--data-dir 目录"}},
        {"stats", {"[--json] [--no-store] [--data-dir 目录] 来源..."},
         "样式表统计：规则、选择符和特异性、颜色、字体、@规则、浏览器前缀、重复的规则。",
         {"--json", "--no-store", "--data-dir 目录"}},
        {"coverage",
         {"[--json] [--no-store] [--data-dir 目录] [--jobs N] [--width 像素]\n"
          "[--output 文件] (--page 网页 | --pages-from 文件)... [样式表...]",
          "--merge [--json] 结果.json... [--output 文件 --source 样式表]"},
         "检查网页用到了样式表中的哪些规则，写出删除了未用到的规则的样式表。\n"
         "每个网页在浏览器引擎里载入（运行网页的脚本），等到文档停止变化片刻（最多等 15 秒），再数每个选择符\n"
         "匹配的元素。伪元素和 :hover、:focus 等状态按元素本身判断；网页引擎不能解析的选择符为“未知”。\n"
         "样式表：要检查的样式表，CSS文件（- 表示标准输入，只能给出一次）或网址，可以给出几个；\n"
         "不给出时检查各网页载入的全部样式表。\n"
         "输出中文的报告；--json 时为一个 JSON 对象 {\"pages\", \"sheets\", \"rules\", \"summary\"}。\n"
         "有网页无法载入、或者有样式表读不出时，其余的结果照常输出，退出状态为 1；\n"
         "没有一个网页载入成功、或者一个样式表也没有读出时，不输出任何内容。",
         {"--page 网页", "--pages-from 文件", "--jobs N", "--width 像素", "--json", "--output 文件", "--merge",
          "--source 样式表", "--no-store", "--data-dir 目录"}},
        {"normalise", {"[--data-dir 目录] 文件"}, "输出文件规范化以后的文本（文件为 - 时读标准输入）。", {"--data-dir 目录"}},
        {"store", {"count|list|clear [--data-dir 目录]"},
         "模板库：count 输出记录数，list 输出全部记录（JSON 数组 [{\"TI\", \"PR\", \"VA\"}]），clear 清空并压缩。",
         {"--data-dir 目录"}},
    };
    return commands;
}

// The pointer leads into the static table, which never changes, so it stays valid; nullptr for an
// unknown name.
const 命令说明* 查找命令(const QString& name)
{
    for (const 命令说明& c : 全部命令()) {
        if (name == QLatin1String(c.名称))
            return &c;
    }
    return nullptr;
}

QString 文字(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The forms of the command, one a line, each after indent columns (the first form's are
// already written), ending in a line break.
QString 概要行(const 命令说明& c, int indent)
{
    const QString prefix = QStringLiteral("qinghe-css %1 ").arg(文字(c.名称));
    // Continued lines start under the form's first argument. For coverage the prefix is 20
    // characters, so with indent 6 they get 26 spaces, and with indent 2 they get 22.
    const QString goOn = QStringLiteral("\n") + QString(indent + prefix.size(), u' ');
    QString text;
    for (const char* form : c.概要) {
        if (!text.isEmpty())
            text += QString(indent, u' ');
        text += prefix + 文字(form).replace(u'\n', goOn) + u'\n';
    }
    return text;
}

// The columns a text takes on a terminal: two for a wide character (Chinese).
int 列数(QStringView text)
{
    int columns = 0;
    for (const QChar c : text)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}

// The column the options' texts begin at, after the longest name and two spaces.
int 选项列()
{
    // Computed once. The widest name is "--pages-from 文件" with 13 + 2 × 2 = 17 columns, which
    // gives 19; the two spaces before the name are not counted in it.
    static const int column = [] {
        int widest = 0;
        for (const 选项说明& o : 全部选项())
            widest = std::max(widest, 列数(文字(o.名称)));
        return widest + 2;
    }();
    return column;
}

// "  name  what", the text's further lines under its first.
QString 选项行(const QString& name, const QString& what)
{
    // With a column of 19, further lines are indented by 21, and "--json" (6 columns) is followed
    // by 13 spaces. A name passed in from outside the table, such as "--version", must not be
    // wider than the column, or the padding would be negative.
    const QString indent(2 + 选项列(), u' ');
    return QStringLiteral("  ") + name + QString(选项列() - 列数(name), u' ') + QString(what).replace(u'\n', u'\n' + indent)
           + u'\n';
}

QString 选项行(const char* name)
{
    for (const 选项说明& o : 全部选项()) {
        // Compares the characters, not the pointers: equal literals in the two tables need not
        // share an address.
        if (qstrcmp(o.名称, name) == 0)
            return 选项行(文字(o.名称), 文字(o.说明));
    }
    return {};
}

const char k来源[] =
    "来源：一个CSS文件；或者几个CSS文件，按给出的顺序放进同一个文档；- 表示从标准输入读一个样式表\n"
    "      （在标题和消息里称为“标准输入”）；或者一个以 http://、https:// 或 file:// 开头的网址\n"
    "      （网页最多等待15秒；网址只能单独给出）。\n";

const char k退出状态[] =
    "退出状态：0 成功；1 来源、模板库或输出出错；2 用法错误。\n"
    "          样式表嵌套展开过大而被截断时，其余规则照常输出，标准错误上给出警告，退出状态仍为 0。\n"
    "出错的消息写在标准错误上，以“qinghe-css: ”开头。\n";

}  // namespace

QStringList 命令列表()
{
    QStringList names;
    for (const 命令说明& c : 全部命令())
        names.append(文字(c.名称));
    return names;
}

bool 是命令(const QString& name)
{
    return 查找命令(name) != nullptr;
}

QString 程序帮助()
{
    QString text = QStringLiteral("用法：\n");
    for (const 命令说明& c : 全部命令())
        text += QStringLiteral("  ") + 概要行(c, 2);
    text += QStringLiteral("  qinghe-css 命令 --help\n  qinghe-css --help | --version\n\n");
    text += 文字(k来源);
    // The width of -13 pads the name on the right: "regenerate" (10 letters) gets three spaces.
    // Counting characters is enough here because command names are ASCII.
    for (const 命令说明& c : 全部命令())
        text += QStringLiteral("  %1%2\n").arg(文字(c.名称), -13).arg(文字(c.说明).section(u'\n', 0, 0));
    text += u'\n';
    for (const 选项说明& o : 全部选项())
        text += 选项行(o.名称);
    text += 选项行(QStringLiteral("--version"), QStringLiteral("显示版本"));
    text += u'\n';
    text += 文字(k退出状态);
    return text;
}

QString 命令帮助(const QString& command)
{
    const 命令说明* c = 查找命令(command);
    if (c == nullptr)
        return 程序帮助();
    // "用法：" takes six columns on a terminal.
    QString text = QStringLiteral("用法：") + 概要行(*c, 6) + u'\n' + 文字(c->说明) + QStringLiteral("\n\n");
    // Only the first form is searched. The explanation of sources thus appears for decompose,
    // regenerate, urls and stats, but not for coverage, whose forms speak of 样式表.
    if (QByteArray(c->概要.constFirst()).contains("来源"))
        text += 文字(k来源) + u'\n';
    for (const char* option : c->选项)
        text += 选项行(option);
    // Accepted by every command, so it is added here and not listed in the command table.
    text += 选项行("--help");
    text += u'\n';
    text += 文字(k退出状态);
    return text;
}

QString 版本行()
{
    // QH_VERSION has to be a string literal, since it is joined to the name at compile time.
    return QStringLiteral("qinghe-css " QH_VERSION);
}

QString 带程序名(const QString& message)
{
    QString text;
    const QString prefix = QLatin1String(k程序名) + QStringLiteral(": ");
    QString body = message;
    // Line breaks at the end are dropped first, or split() would yield a last empty line bearing
    // only the prefix. "a\nb\n" becomes two prefixed lines; an empty message still gives one line
    // with the prefix alone.
    while (body.endsWith(u'\n'))
        body.chop(1);
    for (const QString& line : body.split(u'\n'))
        text += prefix + line + u'\n';
    return text;
}

void 报告(const QString& message)
{
    const QByteArray bytes = 带程序名(message).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void 报告用法错误(const QString& why, const QString& command)
{
    报告(why);
    // The usage is written without the prefix, so that its aligned columns stay as built. An
    // unknown command gets the program's help through 命令帮助().
    const QByteArray usage = (command.isEmpty() ? 程序帮助() : 命令帮助(command)).toUtf8();
    std::fwrite(usage.constData(), 1, std::size_t(usage.size()), stderr);
    std::fflush(stderr);
}

}  // namespace cli

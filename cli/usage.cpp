#include "cli/usage.h"

#include <QByteArray>

#include <cstdio>

namespace cli {

namespace {

struct 命令说明 {
    const char* 名称;
    const char* 概要;  // the arguments after the command's name
    const char* 说明;  // what it does, one or more lines
    QList<const char*> 选项;  // keys of 选项说明()
};

struct 选项说明 {
    const char* 名称;
    const char* 说明;
};

const QList<选项说明>& 全部选项()
{
    static const QList<选项说明> options = {
        {"--json", "输出一个 UTF-8 JSON 对象，不输出文字说明。部分来源读不出时（另一些读出了），\n"
                   "输出读出的部分，退出状态为 1；一个样式表也没有读出时不输出任何内容（没有空的 JSON 对象）"},
        {"--numbers", "在每条规则前写编号分隔行"},
        {"--no-numbers", "不写编号分隔行（默认按设置“不显示编号”）"},
        {"--no-store", "不打开模板库，不记录声明"},
        {"--data-dir 目录", "数据文件夹（模板库 qhd.dll 所在的文件夹），默认与窗口程序相同"},
        {"--help", "显示这个命令的帮助"},
    };
    return options;
}

const QList<命令说明>& 全部命令()
{
    static const QList<命令说明> commands = {
        {"decompose", "[--json] [--no-store] [--data-dir 目录] 来源...",
         "分解样式表，列出样式表和规则：每条规则的选择符和它的声明（属性和值），按作者写的原样。\n"
         "--json 时为 {\"document\", \"sheets\": [{\"index\", \"entry\", \"heading\"}],\n"
         "\"rules\": [{\"selector\", \"declarations\": [{\"name\", \"value\"}]}]}。",
         {"--json", "--no-store", "--data-dir 目录"}},
        {"regenerate", "[--numbers|--no-numbers] [--no-store] [--data-dir 目录] 来源...",
         "输出“现内容”的文本：全部规则按统一格式重新生成（CR LF 换行）。",
         {"--numbers", "--no-numbers", "--no-store", "--data-dir 目录"}},
        {"urls", "[--no-store] [--data-dir 目录] 来源...", "输出“提取网址”列出的全部 url(...) 地址，每行一个。",
         {"--no-store", "--data-dir 目录"}},
        {"stats", "[--json] [--no-store] [--data-dir 目录] 来源...",
         "样式表统计：规则、选择符和特异性、颜色、字体、@规则、浏览器前缀、重复的规则。",
         {"--json", "--no-store", "--data-dir 目录"}},
        {"normalise", "[--data-dir 目录] 文件", "输出文件规范化以后的文本（文件为 - 时读标准输入）。", {"--data-dir 目录"}},
        {"store", "count|list|clear [--data-dir 目录]",
         "模板库：count 输出记录数，list 输出全部记录（JSON 数组 [{\"TI\", \"PR\", \"VA\"}]），clear 清空并压缩。",
         {"--data-dir 目录"}},
    };
    return commands;
}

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

QString 概要行(const 命令说明& c)
{
    return QStringLiteral("qinghe-css %1 %2").arg(文字(c.名称), 文字(c.概要));
}

QString 选项行(const char* name)
{
    for (const 选项说明& o : 全部选项()) {
        if (qstrcmp(o.名称, name) == 0)
            return QStringLiteral("  %1%2\n").arg(文字(o.名称), -15).arg(文字(o.说明).replace(u'\n', QStringLiteral("\n") + QString(17, u' ')));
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
        text += QStringLiteral("  ") + 概要行(c) + u'\n';
    text += QStringLiteral("  qinghe-css 命令 --help\n  qinghe-css --help | --version\n\n");
    text += 文字(k来源);
    for (const 命令说明& c : 全部命令())
        text += QStringLiteral("  %1%2\n").arg(文字(c.名称), -13).arg(文字(c.说明).section(u'\n', 0, 0));
    text += u'\n';
    for (const 选项说明& o : 全部选项())
        text += 选项行(o.名称);
    text += QStringLiteral("  %1%2\n").arg(QStringLiteral("--version"), -15).arg(QStringLiteral("显示版本"));
    text += u'\n';
    text += 文字(k退出状态);
    return text;
}

QString 命令帮助(const QString& command)
{
    const 命令说明* c = 查找命令(command);
    if (c == nullptr)
        return 程序帮助();
    QString text = QStringLiteral("用法：") + 概要行(*c) + QStringLiteral("\n\n") + 文字(c->说明) + QStringLiteral("\n\n");
    if (QByteArray(c->概要).contains("来源"))
        text += 文字(k来源) + u'\n';
    for (const char* option : c->选项)
        text += 选项行(option);
    text += 选项行("--help");
    text += u'\n';
    text += 文字(k退出状态);
    return text;
}

QString 版本行()
{
    return QStringLiteral("qinghe-css " QH_VERSION);
}

QString 带程序名(const QString& message)
{
    QString text;
    const QString prefix = QLatin1String(k程序名) + QStringLiteral(": ");
    QString body = message;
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

}  // namespace cli

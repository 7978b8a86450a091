#include "cli/coverage_command.h"

#include "cli/batch_commands.h"
#include "cli/output_stream.h"
#include "cli/web_page.h"

#include "coverage/removal.h"
#include "coverage/report.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "platform/program_values.h"
#include "platform/translations.h"
#include "rules/extraction.h"
#include "rules/html_document.h"
#include "store/module_database.h"
#include "texttools/find_and_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace cli {

const char k覆盖用法[] =
    "用法：\n"
    "  qinghe-css coverage [--json] [--no-store] [--data-dir 目录] [--jobs N] [--width 像素] [--output 文件]\n"
    "                      (--page 网页)... [--pages-from 文件] [来源...]\n"
    "  qinghe-css coverage --merge [--json] 结果.json... [--output 文件 --source 样式表]\n"
    "\n"
    "检查网页用到了样式表中的哪些规则。\n"
    "  --page        网页的地址，或者本地的 HTML 文件；可以给出多次\n"
    "  --pages-from  从文件读取网页，一行一个（空行和以 # 开头的行不算）\n"
    "  来源          要检查的样式表（文件或网址）；不给出时检查各网页载入的全部样式表\n"
    "  --jobs        同时载入的网页数，默认为处理器核数（最多 8）\n"
    "  --width       网页的宽度（像素，默认 1280），媒体查询按它判断\n"
    "  --json        输出一个 UTF-8 JSON 对象（pages、sheets、rules、summary）\n"
    "  --output      （只给出一个来源时）把删除了未使用的规则的样式表写入文件，其余内容一字不改\n"
    "  --merge       合并几次 --json 的结果（例如几台机器各检查一部分网页）：任何一部分用到的规则就算用到；\n"
    "                --output 与 --source 一起给出时，按合并的结果删除该样式表中未使用的规则\n"
    "  --no-store    不打开模板库，不记录声明\n"
    "  --data-dir    数据文件夹（模板库 qhd.dll 所在的文件夹），默认与程序相同\n"
    "网页载入以后等到文档停止变化片刻（最多等 15 秒），再数每个选择符匹配的元素；\n"
    "伪元素和 :hover、:focus 等状态按元素本身判断，网页引擎不能解析的选择符为“未知”。\n"
    "退出状态：0 成功；1 有网页无法载入（其他网页的结果照常给出）、来源或结果无法读取、模板库或输出出错；2 用法错误。\n";

namespace {

using coverage::覆盖报告;

struct 覆盖选项 {
    QStringList 页面;
    QString 页面文件;
    QStringList 参数;  // sources, or the results to merge
    bool json = false;
    bool 记录到库 = true;
    bool 合并 = false;
    QString 输出;
    QString 源表;  // --source
    QString 数据文件夹;
    int 并行 = 0;  // 0: the cores, at most 8
    int 宽度 = 1280;
};

int 用法错误(const QString& why)
{
    const QByteArray text = (why + QLatin1Char('\n')).toUtf8();
    std::fputs(text.constData(), stderr);
    std::fputs(k覆盖用法, stderr);
    return int(退出码::用法错误);
}

// The value of an option "--name value" or "--name=value" at args[*i].
std::optional<QString> 选项值(const QStringList& args, qsizetype* i, QString& why)
{
    const QString& a = args.at(*i);
    const qsizetype eq = a.indexOf(u'=');
    QString value;
    if (eq > 0)
        value = a.mid(eq + 1);
    else if (*i + 1 < args.size())
        value = args.at(++*i);
    if (value.isEmpty()) {
        why = QStringLiteral("%1 后面缺少值。").arg(eq > 0 ? a.left(eq) : a);
        return std::nullopt;
    }
    return value;
}

std::optional<覆盖选项> 解析(const QStringList& args, QString& why)
{
    覆盖选项 o;
    bool ended = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString name = a.section(u'=', 0, 0);
        if (ended || !a.startsWith(QLatin1String("--"))) {
            o.参数.append(a);
        } else if (a == QLatin1String("--")) {
            ended = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--no-store")) {
            o.记录到库 = false;
        } else if (a == QLatin1String("--merge")) {
            o.合并 = true;
        } else if (name == QLatin1String("--page") || name == QLatin1String("--pages-from")
                   || name == QLatin1String("--output") || name == QLatin1String("--source")
                   || name == QLatin1String("--data-dir") || name == QLatin1String("--jobs")
                   || name == QLatin1String("--width")) {
            const std::optional<QString> value = 选项值(args, &i, why);
            if (!value)
                return std::nullopt;
            if (name == QLatin1String("--page")) {
                o.页面.append(*value);
            } else if (name == QLatin1String("--pages-from")) {
                o.页面文件 = *value;
            } else if (name == QLatin1String("--output")) {
                o.输出 = *value;
            } else if (name == QLatin1String("--source")) {
                o.源表 = *value;
            } else if (name == QLatin1String("--data-dir")) {
                o.数据文件夹 = *value;
            } else if (name == QLatin1String("--width")) {
                bool ok = false;
                o.宽度 = value->toInt(&ok);
                if (!ok || o.宽度 < 200 || o.宽度 > 8000) {
                    why = QStringLiteral("--width 需要 200 到 8000 之间的整数（像素）。");
                    return std::nullopt;
                }
            } else {
                bool ok = false;
                o.并行 = value->toInt(&ok);
                if (!ok || o.并行 < 1 || o.并行 > 64) {
                    why = QStringLiteral("--jobs 需要 1 到 64 之间的整数。");
                    return std::nullopt;
                }
            }
        } else {
            why = QStringLiteral("命令 coverage 不认识选项：") + a;
            return std::nullopt;
        }
    }
    if (o.合并) {
        if (!o.页面.isEmpty() || !o.页面文件.isEmpty()) {
            why = QStringLiteral("--merge 合并已有的结果，不能再给出网页。");
            return std::nullopt;
        }
        if (o.参数.isEmpty()) {
            why = QStringLiteral("--merge 需要至少一个 --json 结果文件。");
            return std::nullopt;
        }
        if (o.输出.isEmpty() != o.源表.isEmpty()) {
            why = QStringLiteral("--merge 时 --output 和 --source 要一起给出。");
            return std::nullopt;
        }
        return o;
    }
    if (!o.源表.isEmpty()) {
        why = QStringLiteral("--source 只用于 --merge。");
        return std::nullopt;
    }
    if (o.页面.isEmpty() && o.页面文件.isEmpty()) {
        why = QStringLiteral("没有给出网页（--page 或 --pages-from）。");
        return std::nullopt;
    }
    if (!o.输出.isEmpty() && o.参数.size() != 1) {
        why = QStringLiteral("--output 需要正好一个来源（要删除未使用规则的样式表）。");
        return std::nullopt;
    }
    return o;
}

// The pages of --pages-from: one per line, blank lines and lines starting with "#" left out.
bool 读网页列表(const QString& file, QStringList* pages)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        platform::showMessage(nullptr, QStringLiteral("无法读取网页列表：%1（%2）").arg(file, f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0')) {
        platform::showMessage(nullptr, QStringLiteral("网页列表不是文本文件：") + file);
        return false;
    }
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        const QString page = line.trimmed();
        if (!page.isEmpty() && !page.startsWith(u'#'))
            pages->append(page);
    }
    return true;
}

bool 设置数据文件夹(const QString& folder, bool create)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        platform::showMessage(nullptr, QStringLiteral("数据文件夹不是一个文件夹：") + folder);
        return false;
    }
    if (!info.exists() && create && !QDir().mkpath(folder)) {
        platform::showMessage(nullptr, QStringLiteral("无法创建数据文件夹：") + folder);
        return false;
    }
    platform::setDataFolder(folder);
    return true;
}

// The web module's function for the check, looked for where the other web commands find it.
检查覆盖函数 找到检查函数(创建应用程序函数* create)
{
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QString::fromLatin1(k网页模块);
    QString why;
    for (const QString& path : {folder + u'/' + name, folder + u'/' + QStringLiteral(QH_WEB_MODULE_FROM_BIN) + u'/' + name}) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary module(path);  // stays loaded for the rest of the run
        *create = reinterpret_cast<创建应用程序函数>(module.resolve(k创建应用程序符号));
        const auto check = reinterpret_cast<检查覆盖函数>(module.resolve(k检查覆盖符号));
        if (*create != nullptr && check != nullptr)
            return check;
        why = module.errorString();
    }
    platform::showMessage(nullptr, QStringLiteral("无法加载网页组件 %1，不能检查网页。%2").arg(name, why));
    return nullptr;
}

// Whether a sheet file begins with a byte-order mark (written again with --output).
bool 有BOM(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return 识别源格式(f.read(4), {}).有BOM;
}

bool 写出样式表(const QString& path, const QString& text, const QByteArray& encoding, bool bom)
{
    const QByteArray name = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
    const bool wide = name.startsWith("UTF-16") || name.startsWith("UTF-32");
    const std::optional<QByteArray> bytes = 编码文本(text, name, bom || wide);
    QString error;
    if (!bytes) {
        platform::showMessage(nullptr, QStringLiteral("无法用 %1 编码写出：%2").arg(编码名称(name), path));
        return false;
    }
    if (!写入字节文件(path, *bytes, &error)) {
        platform::showMessage(nullptr, error);
        return false;
    }
    return true;
}

QString 状态文本(const 覆盖报告::页面项& page)
{
    if (page.状态 == u"ok")
        return QStringLiteral("已检查");
    if (page.状态 == u"unsettled")
        return QStringLiteral("已检查（") + page.说明 + QStringLiteral("）");
    return QStringLiteral("失败：") + page.说明;
}

// The report in Chinese.
void 写报告(const coverage::覆盖报告& r, 输出流& out)
{
    using coverage::结论;
    out.写(u"网页数：");
    out.写数(qint64(r.页面.size()));
    out.写('\n');
    for (std::size_t p = 0; p < r.页面.size(); ++p) {
        const 覆盖报告::页面项& page = r.页面[p];
        out.写(QLatin1StringView("  ["));
        out.写数(qint64(p + 1));
        out.写(QLatin1StringView("] "));
        out.写(page.地址);
        if (page.元素数 >= 0) {
            out.写(u"  元素 ");
            out.写数(page.元素数);
        }
        out.写(u"  ");
        out.写(状态文本(page));
        out.写('\n');
    }
    out.写(u"样式表数：");
    out.写数(qint64(r.样式表.size()));
    out.写('\n');
    for (std::size_t k = 0; k < r.样式表.size(); ++k) {
        const 覆盖报告::样式表项& sheet = r.样式表[k];
        out.写(QLatin1StringView("  ["));
        out.写数(qint64(k + 1));
        out.写(QLatin1StringView("] "));
        out.写(sheet.地址);
        out.写(u"  ");
        out.写数(sheet.字节);
        out.写(u" 字节");
        if (sheet.删除后字节 >= 0) {
            out.写(u"，删除未使用的规则后 ");
            out.写数(sheet.删除后字节);
            out.写(u" 字节");
        }
        out.写('\n');
    }
    const coverage::覆盖汇总 s = r.汇总();
    out.写(u"规则数：");
    out.写数(s.规则);
    out.写(u"；用到 ");
    out.写数(s.使用);
    if (s.媒体不符 > 0) {
        out.写(u"（其中 ");
        out.写数(s.媒体不符);
        out.写(u" 条只在与网页宽度不符的媒体查询下）");
    }
    out.写(u"；未用到 ");
    out.写数(s.未使用);
    out.写(u"；未知 ");
    out.写数(s.未知);
    out.写(u"；未判断 ");
    out.写数(s.未判定);
    out.写(u"\n未用到的规则共 ");
    out.写数(s.未使用字节);
    out.写(u" 字节（样式表共 ");
    out.写数(s.字节);
    out.写(u" 字节）\n");
    const auto list = [&](结论 which, QStringView heading) {
        bool any = false;
        for (std::size_t i = 0; i < r.规则.size(); ++i) {
            const 覆盖报告::规则项& rule = r.规则[i];
            QStringList parts;
            if (rule.判定 == 结论::使用 && which == 结论::未使用)
                for (const 覆盖报告::选择符项& sel : rule.各选择符)
                    if (sel.判定 == 结论::未使用)
                        parts << sel.文本;
            if (rule.判定 != which && parts.isEmpty())
                continue;
            if (!any) {
                out.写(heading);
                out.写('\n');
                any = true;
            }
            out.写(QLatin1StringView("  ["));
            out.写数(qint64(i + 1));
            out.写(QLatin1StringView("] "));
            out.写(rule.选择符);
            if (!parts.isEmpty()) {
                out.写(u"  （其中未用到：");
                out.写(parts.join(QStringLiteral(", ")));
                out.写(u"）");
            }
            out.写(QLatin1StringView("  ("));
            if (std::size_t(rule.样式表) < r.样式表.size())
                out.写(r.样式表[std::size_t(rule.样式表)].地址);
            out.写(':');
            out.写数(rule.行);
            out.写(QLatin1StringView(")\n"));
        }
    };
    list(结论::未使用, u"未用到的规则（及规则中未用到的选择符）：");
    list(结论::未知, u"未知的规则（网页引擎不能解析其选择符）：");
}

void 写结果(const coverage::覆盖报告& r, bool json, 输出流& out)
{
    if (json)
        coverage::写报告JSON(r, out);
    else
        写报告(r, out);
}

// What the check keeps until the process ends.
struct 检查运行 {
    覆盖选项 选项;
    std::vector<bool> 有BOM;  // per source
    int 状态 = int(退出码::成功);
    输出流 out;
};

void 检查完成(void* context, const coverage::CoverageCheck& check)
{
    auto* run = static_cast<检查运行*>(context);
    html::Document doc;
    std::vector<coverage::样式表来源> sources;
    for (const coverage::已读样式表& sheet : check.样式表()) {
        html::StyleSheet s = sheet.样式表;
        s.href = sheet.地址;
        sources.push_back({sheet.地址, s.encoding});
        doc.styleSheets().append(std::move(s));
    }
    提取结果 extracted = 加载DocCss到数组(doc, run->选项.记录到库);
    if (extracted.库失败)
        run->状态 = int(退出码::失败);
    const 规则表& table = extracted.规则数组;
    const coverage::判定输入 input = check.输入(table);
    const std::vector<coverage::规则结果> results = coverage::判定规则(input);
    QString why;
    const std::vector<QString> after = coverage::删除后文本(table, coverage::删除方案(table, results), &why);
    if (after.empty() && table.样式表数() > 0) {
        platform::showMessage(nullptr, QStringLiteral("无法删除未使用的规则：") + why);
        run->状态 = int(退出码::失败);
    }
    const coverage::覆盖报告 report =
        coverage::生成报告(table, results, check.页面(), sources, after.empty() ? nullptr : &after);
    for (const 覆盖报告::页面项& page : report.页面)
        if (page.状态 == u"failed" || page.状态 == u"unsettled")
            platform::showMessage(nullptr, page.说明.isEmpty() ? QStringLiteral("网页无法载入：") + page.地址 : page.说明);
    if (check.有失败页面())
        run->状态 = int(退出码::失败);
    写结果(report, run->选项.json, run->out);
    if (!run->选项.输出.isEmpty() && !after.empty()) {
        const bool bom = !run->有BOM.empty() && run->有BOM.front();
        if (!写出样式表(run->选项.输出, after.front(), sources.front().编码, bom))
            run->状态 = int(退出码::失败);
    }
}

int 检查(覆盖选项 options, int& argc, char** argv)
{
    platform::prepareProcessEnvironment();
    创建应用程序函数 create = nullptr;
    const 检查覆盖函数 checkPages = 找到检查函数(&create);
    if (checkPages == nullptr)
        return int(退出码::失败);
    const std::unique_ptr<QCoreApplication> app(create(argc, argv));
    platform::loadChineseTranslations();
    platform::ConsoleDialogs console;
    platform::setDialogs(&console);
    int status = int(退出码::成功);
    if (!options.数据文件夹.isEmpty() && !设置数据文件夹(options.数据文件夹, options.记录到库))
        return int(退出码::失败);
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    if (options.记录到库)
        准备数据库文件(数据库路径);
    if (!options.页面文件.isEmpty() && !读网页列表(options.页面文件, &options.页面))
        return int(退出码::失败);
    if (options.页面.isEmpty()) {
        platform::showMessage(nullptr, QStringLiteral("网页列表中没有网页：") + options.页面文件);
        return int(退出码::失败);
    }

    检查运行 run;
    run.选项 = options;
    覆盖请求 request;
    request.页面 = options.页面;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    request.并行 = options.并行 > 0 ? options.并行 : std::min(cores, 8);
    request.宽度 = options.宽度;
    bool ok = false;
    const qint64 wait = qEnvironmentVariable("QH_WEB_WAIT_MS").toLongLong(&ok);
    request.waitMs = ok && wait >= 0 ? wait : -1;
    for (const QString& source : options.参数) {
        coverage::已读样式表 sheet;
        if (是网址(source)) {
            sheet.地址 = source.trimmed();
            request.样式表.push_back(std::move(sheet));
            run.有BOM.push_back(false);
            continue;
        }
        QString error;
        if (!html::loadStyleSheetFile(source, &sheet.样式表, &error)) {
            platform::showMessage(nullptr, error);
            status = int(退出码::失败);
            continue;
        }
        sheet.地址 = source;
        request.样式表.push_back(std::move(sheet));
        run.有BOM.push_back(有BOM(source));
    }
    if (!options.参数.isEmpty() && request.样式表.empty())
        return int(退出码::失败);
    const int loop = checkPages(request, &console, 检查完成, &run);
    if (loop != 0)
        status = int(退出码::失败);
    if (run.状态 != int(退出码::成功))
        status = run.状态;
    if (!run.out.完成())
        status = int(退出码::失败);
    platform::setDialogs(nullptr);
    return status;
}

// The results of a merge applied to one sheet: each of its rules takes the result of the rule
// with its identity (offset and selector in the sheet with the same text).
std::vector<coverage::规则结果> 合并结果用于(const 规则表& table, const 覆盖报告& merged, qsizetype sheet,
                                           const QByteArray& encoding)
{
    QHash<QString, const 覆盖报告::规则项*> byIdentity;
    for (const 覆盖报告::规则项& rule : merged.规则)
        if (rule.样式表 == sheet)
            byIdentity.insert(QString::number(rule.偏移) + u'\x1f' + rule.选择符, &rule);
    std::vector<coverage::规则结果> results(std::size_t(table.size()));
    if (table.样式表数() == 0)
        return results;
    const coverage::字节位置 bytes(table.样式表(0).source, encoding);
    for (qsizetype i = 1; i < table.size(); ++i) {
        const css::RuleRecord* record = table.规则记录(i);
        if (record == nullptr)
            continue;
        const 覆盖报告::规则项* rule =
            byIdentity.value(QString::number(bytes(record->preludeBegin)) + u'\x1f' + table.选择符(i), nullptr);
        if (rule == nullptr)
            continue;
        coverage::规则结果& r = results[std::size_t(i)];
        r.判定 = rule->判定;
        for (const 覆盖报告::选择符项& s : rule->各选择符)
            r.各选择符.push_back({s.文本, s.判定, s.合计, s.各页});
    }
    return results;
}

int 合并(const 覆盖选项& options)
{
    int argc = 1;
    char name[] = "qinghe-css";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    platform::loadChineseTranslations();
    platform::ConsoleDialogs console;
    platform::setDialogs(&console);
    int status = int(退出码::成功);
    std::vector<覆盖报告> parts;
    for (const QString& file : options.参数) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            platform::showMessage(nullptr, QStringLiteral("无法读取结果文件：%1（%2）").arg(file, f.errorString()));
            status = int(退出码::失败);
            continue;
        }
        覆盖报告 part;
        QString why;
        if (!coverage::读取报告(f.readAll(), &part, &why)) {
            platform::showMessage(nullptr, QStringLiteral("结果文件 %1 无法读取：%2").arg(file, why));
            status = int(退出码::失败);
            continue;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return int(退出码::失败);
    QStringList warnings;
    覆盖报告 merged = coverage::合并报告(parts, &warnings);
    for (const QString& w : std::as_const(warnings))
        platform::showMessage(nullptr, w, platform::MessageIcon::Information);
    if (!options.输出.isEmpty()) {
        html::StyleSheet sheet;
        QString error;
        if (!html::loadStyleSheetFile(options.源表, &sheet, &error)) {
            platform::showMessage(nullptr, error);
            return int(退出码::失败);
        }
        const QString digest = coverage::文本摘要(sheet.cssText);
        qsizetype index = -1;
        for (std::size_t k = 0; k < merged.样式表.size(); ++k)
            if (merged.样式表[k].摘要 == digest)
                index = qsizetype(k);
        if (index < 0) {
            platform::showMessage(nullptr, QStringLiteral("合并的结果中没有与 %1 内容相同的样式表（它可能在检查之后被改过）。")
                                               .arg(options.源表));
            return int(退出码::失败);
        }
        规则表 table = 分解规则({sheet.parsed}, nullptr);
        const std::vector<coverage::规则结果> results = 合并结果用于(table, merged, index, sheet.encoding);
        QString why;
        const std::vector<QString> after = coverage::删除后文本(table, coverage::删除方案(table, results), &why);
        if (after.empty()) {
            platform::showMessage(nullptr, QStringLiteral("无法删除未使用的规则：") + why);
            return int(退出码::失败);
        }
        merged.样式表[std::size_t(index)].删除后字节 = coverage::字节位置(after.front(), sheet.encoding)(after.front().size());
        if (!写出样式表(options.输出, after.front(), sheet.encoding, 有BOM(options.源表)))
            status = int(退出码::失败);
    }
    输出流 out;
    写结果(merged, options.json, out);
    if (!out.完成())
        status = int(退出码::失败);
    platform::setDialogs(nullptr);
    return status;
}

}  // namespace

int 覆盖命令(const QStringList& args, int& argc, char** argv)
{
    if (args.size() == 1 && (args.constFirst() == QLatin1String("--help") || args.constFirst() == QLatin1String("-h"))) {
        std::fputs(k覆盖用法, stdout);
        return int(退出码::成功);
    }
    QString why;
    std::optional<覆盖选项> options = 解析(args, why);
    if (!options)
        return 用法错误(why);
    return options->合并 ? 合并(*options) : 检查(std::move(*options), argc, argv);
}

}  // namespace cli

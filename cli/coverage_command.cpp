/*
 * Runs the coverage command: it either loads pages and judges which style rules they use, or
 * merges JSON results of earlier checks. 覆盖命令 parses the arguments, installs the console dialogs
 * and hands the options to 检查 or 合并. 检查 fills a request and passes a 检查运行 through the page module
 * to 检查完成, which judges the rules, puts the report into the run's sink and writes the reduced
 * sheet. 检查 then joins the two statuses and finishes the sink.
 */
#include "cli/coverage_command.h"

#include "cli/batch_commands.h"
#include "cli/console_messages.h"
#include "cli/standard_input.h"
#include "cli/start_up.h"
#include "cli/usage.h"
#include "cli/web_page.h"

#include "coverage/removal.h"
#include "coverage/report.h"
#include "output/system_error.h"
#include "output/utf8_sink.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/translations.h"
#include "rules/extraction.h"
#include "rules/html_document.h"
#include "store/module_database.h"
#include "texttools/find_and_save.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

namespace cli {

namespace {

using coverage::覆盖报告;

// What 解析 accepts is consistent: with 合并 set there are no pages, and 输出 and 源表 are both given or
// both empty; without it 源表 is empty and at least one of 页面 and 页面文件 is set.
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

// What the value of an option is, in its message when missing ("--page 后面缺少网页。").
QString 值的名称(const QString& option)
{
    if (option == QLatin1String("--page"))
        return QStringLiteral("网页");
    if (option == QLatin1String("--source"))
        return QStringLiteral("样式表");
    if (option == QLatin1String("--data-dir"))
        return QStringLiteral("文件夹");
    if (option == QLatin1String("--jobs"))
        return QStringLiteral("网页数");
    if (option == QLatin1String("--width"))
        return QStringLiteral("宽度");
    return QStringLiteral("文件");
}

// The value of an option "--name value" or "--name=value" at args[*i].
std::optional<QString> 选项值(const QStringList& args, qsizetype* i, QString& why)
{
    const QString& a = args.at(*i);
    // The first "=" splits, so "--page=p?a=1" gives "p?a=1". Without one the next argument is the
    // value, and *i moves onto it so that the loop in 解析 does not read it again.
    const qsizetype eq = a.indexOf(u'=');
    QString value;
    if (eq > 0)
        value = a.mid(eq + 1);
    else if (*i + 1 < args.size())
        value = args.at(++*i);
    // "--page=" and a final "--page" both end up here: an empty value counts as a missing one.
    if (value.isEmpty()) {
        const QString name = eq > 0 ? a.left(eq) : a;
        why = QStringLiteral("%1 后面缺少%2。").arg(name, 值的名称(name));
        return std::nullopt;
    }
    return value;
}

// Reads the arguments in one pass, then checks how they combine. On nullopt, why holds the
// sentence that 覆盖命令 reports as a usage error.
std::optional<覆盖选项> 解析(const QStringList& args, QString& why)
{
    覆盖选项 o;
    bool ended = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // "--width=800" gives "--width", and an argument without "=" stays whole. The plain
        // switches are compared with the full argument instead, so "--json=1" falls through to the
        // unknown option message.
        const QString name = a.section(u'=', 0, 0);
        // A lone "-" has one dash and lands here as a source. After a bare "--" even a name such
        // as "--x.css" does.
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
                // Both ends are allowed: 200 and 8000 pass, 199 and 8001 do not.
                if (!ok || o.宽度 < 200 || o.宽度 > 8000) {
                    why = QStringLiteral("--width 需要 200 到 8000 之间的整数（像素）。");
                    return std::nullopt;
                }
            } else {
                // --jobs is the one name left at this point. An explicit 0 is refused, so 0 in 并行
                // keeps meaning that the option was not given.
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
        // True when just one of the two is given. The text to reduce comes from --source and the
        // place to write it from --output, so neither works alone.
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
    // One output file holds one sheet: "--output o.css a.css b.css" is refused, and so is --output
    // with no source.
    if (!o.输出.isEmpty() && o.参数.size() != 1) {
        why = QStringLiteral("--output 需要正好一个来源（要删除未使用规则的样式表）。");
        return std::nullopt;
    }
    if (o.参数.count(QStringLiteral("-")) > 1) {
        why = QStringLiteral("标准输入（-）只能作为一个来源给出一次。");
        return std::nullopt;
    }
    return o;
}

// The pages of --pages-from: one per line, blank lines and lines starting with "#" left out.
bool 读网页列表(const QString& file, QStringList* pages)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        platform::showMessage(nullptr, QStringLiteral("无法读取网页列表：%1（%2）")
                                           .arg(file, output::chineseSystemError(f.errorString())));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Checked on the raw bytes, before decoding. A list saved as UTF-16 has zero bytes beside its
    // ASCII characters, so it is refused here too.
    if (bytes.contains('\0')) {
        platform::showMessage(nullptr, QStringLiteral("网页列表不是文本文件：") + file);
        return false;
    }
    // Trimming comes first, so the "\r" of a Windows line end is dropped and an indented "#" line
    // still counts as a comment.
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        const QString page = line.trimmed();
        if (!page.isEmpty() && !page.startsWith(u'#'))
            pages->append(page);
    }
    return true;
}

// Whether a sheet file begins with a byte-order mark (written again with --output).
bool 有BOM(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Four bytes cover the longest mark, that of UTF-32.
    return 识别源格式(f.read(4), {}).有BOM;
}

// Encodes the whole text before the file is touched: when the encoding step fails, an existing
// file at path stays as it was. Either failure is told here, so callers just set their status.
bool 写出样式表(const QString& path, const QString& text, const QByteArray& encoding, bool bom)
{
    const QByteArray name = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
    // UTF-16 and UTF-32 ask for the mark even when bom is false, because a reader needs it to tell
    // the byte order.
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

// Fills the sink without reporting anything; a failed write shows up when the caller runs 写完.
void 写结果(const 覆盖报告& r, bool json, output::Utf8Sink& out)
{
    if (json)
        coverage::写报告JSON(r, out);
    else
        coverage::写报告(r, out);
}

// What the check keeps until the process ends.
struct 检查运行 {
    覆盖选项 选项;
    std::vector<bool> 有BOM;  // per source
    std::size_t 给出样式表数 = 0;  // the sheets given as sources and read (files) or to read (addresses)
    // 检查完成 returns nothing, so its failures travel back to 检查 through this field.
    int 状态 = int(退出码::成功);
    output::Utf8Sink out;
};

// Whether any page could be loaded (and counted): else nothing was read.
bool 有载入的网页(const std::vector<覆盖报告::页面项>& pages)
{
    // An empty list gives false as well. Any status other than "failed", "unsettled" included,
    // counts as loaded.
    return std::any_of(pages.begin(), pages.end(), [](const 覆盖报告::页面项& page) { return page.状态 != u"failed"; });
}

void 检查完成(void* context, const coverage::CoverageCheck& check)
{
    // The context must be the 检查运行 that 检查 handed over; the cast cannot verify it.
    auto* run = static_cast<检查运行*>(context);
    // A page that failed, a sheet a page links that could not be read, a sheet given by its
    // address that could not be read (all said already): the rest is reported, the status is 1.
    if (check.有失败页面() || !check.问题().isEmpty() || check.样式表().size() < run->给出样式表数)
        run->状态 = int(退出码::失败);
    const std::vector<覆盖报告::页面项> pages = check.页面();
    if (!有载入的网页(pages)) {
        // Nothing was read: no result that looks like one, no sheet written.
        for (const 覆盖报告::页面项& page : pages)
            platform::showMessage(nullptr, page.说明.isEmpty() ? QStringLiteral("网页无法载入：") + page.地址 : page.说明);
        return;
    }
    // The sheets are put into a document so that the same walk as in the other commands can
    // decompose them. sources grows in step with it, so one index names the same sheet in both.
    html::Document doc;
    std::vector<coverage::样式表来源> sources;
    for (const coverage::已读样式表& sheet : check.样式表()) {
        // A copy, because check is const while the address is set here and the sheet is then moved
        // into the document.
        html::StyleSheet s = sheet.样式表;
        s.href = sheet.地址;
        sources.push_back({sheet.地址, s.encoding});
        doc.styleSheets().append(std::move(s));
    }
    // Recording happens inside this call when asked for. A store failure changes the status, and
    // the report is still made.
    提取结果 extracted = 加载DocCss到数组(doc, run->选项.记录到库);
    if (extracted.库失败)
        run->状态 = int(退出码::失败);
    const 规则表& table = extracted.规则数组;
    const coverage::判定输入 input = check.输入(table);
    const std::vector<coverage::规则结果> results = coverage::判定规则(input);
    QString why;
    const std::vector<QString> after = coverage::删除后文本(table, coverage::删除方案(table, results), &why);
    // An empty list means a refusal just when the table has sheets; with none there was nothing to
    // reduce. After a refusal the report is still written, without the reduced texts, and no sheet
    // is saved.
    if (after.empty() && table.样式表数() > 0) {
        platform::showMessage(nullptr, QStringLiteral("无法删除未使用的规则：") + why);
        run->状态 = int(退出码::失败);
    }
    const 覆盖报告 report = coverage::生成报告(table, results, pages, sources, after.empty() ? nullptr : &after);
    for (const 覆盖报告::页面项& page : report.页面)
        if (page.状态 == u"failed" || page.状态 == u"unsettled")
            platform::showMessage(nullptr, page.说明.isEmpty() ? QStringLiteral("网页无法载入：") + page.地址 : page.说明);
    写结果(report, run->选项.json, run->out);
    // 解析 let --output through with exactly one source, so the first text, encoding and mark are
    // used. The report is already in the sink, and a failed save costs only the status.
    if (!run->选项.输出.isEmpty() && !after.empty()) {
        const bool bom = !run->有BOM.empty() && run->有BOM.front();
        if (!写出样式表(run->选项.输出, after.front(), sources.front().编码, bom))
            run->状态 = int(退出码::失败);
    }
}

// Takes the options by value because the pages of --pages-from are appended to them. argc is a
// reference since a Qt application keeps referring to it for as long as it lives.
int 检查(覆盖选项 options, platform::Dialogs* console, int& argc, char** argv)
{
    // Comes before the application object is made, since Qt reads environment settings while it
    // starts.
    platform::prepareProcessEnvironment();
    const std::optional<网页模块> module = 载入网页模块(QStringLiteral("检查网页"));
    if (!module)
        return int(退出码::失败);
    // Declared after module, so it is destroyed first, while the module that created it still
    // exists.
    const std::unique_ptr<QCoreApplication> app(module->创建(argc, argv));
    platform::loadChineseTranslations();
    // The data folder is settled before the database file below is prepared.
    if (!设置数据文件夹(options.数据文件夹, options.记录到库))
        return int(退出码::失败);
    if (options.记录到库)
        准备数据库文件(数据库路径);
    // Listed pages follow those given with --page.
    if (!options.页面文件.isEmpty() && !读网页列表(options.页面文件, &options.页面))
        return int(退出码::失败);
    // Reached with no pages only when a list was given and held none, as 解析 demands --page or
    // --pages-from; the file name in the message is therefore set.
    if (options.页面.isEmpty()) {
        platform::showMessage(nullptr, QStringLiteral("网页列表中没有网页：") + options.页面文件);
        return int(退出码::失败);
    }

    int status = int(退出码::成功);
    检查运行 run;
    run.选项 = options;
    覆盖请求 request;
    request.页面 = options.页面;
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1 here.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // The limit of 8 applies to the default alone: 16 cores give 8, while "--jobs 12" gives 12.
    request.并行 = options.并行 > 0 ? options.并行 : std::min(cores, 8);
    request.宽度 = options.宽度;
    request.waitMs = 网页等待毫秒();
    for (const QString& source : options.参数) {
        coverage::已读样式表 sheet;
        // An address is passed on without its text, to be read during the check. A false still
        // goes into 有BOM, which keeps it in step with request.样式表.
        if (是网址(source)) {
            sheet.地址 = source.trimmed();
            request.样式表.push_back(std::move(sheet));
            run.有BOM.push_back(false);
            continue;
        }
        QString error;
        bool bom = false;
        const bool input = 是标准输入(source);
        // Standard input cannot be opened a second time, so its mark is fetched during this read;
        // for a file 有BOM opens it again below.
        const bool read = input ? 读标准输入(&sheet.样式表, true, &error, &bom)
                                : html::loadStyleSheetFile(source, &sheet.样式表, &error);
        // An unreadable file is told and left out. The others are still checked, and the exit
        // status is 1.
        if (!read) {
            platform::showMessage(nullptr, error);
            status = int(退出码::失败);
            continue;
        }
        sheet.地址 = input ? k标准输入 : source;
        request.样式表.push_back(std::move(sheet));
        run.有BOM.push_back(input ? bom : 有BOM(source));
    }
    // Stops before any page is loaded when sources were given and none is left. With no source
    // given at all the check goes on.
    if (!options.参数.isEmpty() && request.样式表.empty())
        return int(退出码::失败);
    // Counts what was queued: of three files with one unreadable this is 2, the lost one having
    // set status already.
    run.给出样式表数 = request.样式表.size();
    // 检查完成 works on run through this pointer, so the lines below must come after the call.
    const int loop = module->检查(request, console, 检查完成, &run);
    if (loop != 0)
        status = int(退出码::失败);
    if (run.状态 != int(退出码::成功))
        status = run.状态;
    // Called whatever the status is, so a report made despite failures still gets out.
    if (!写完(run.out))
        status = int(退出码::失败);
    return status;
}

// The results of a merge applied to one sheet: each of its rules takes the result of the rule
// with its identity (offset and selector in the sheet with the same text).
std::vector<coverage::规则结果> 合并结果用于(const 规则表& table, const 覆盖报告& merged, qsizetype sheet,
                                           const QByteArray& encoding)
{
    // The key is the offset, a U+001F separator and the selector, so the digits cannot run into
    // the text. The values point into merged.规则, which must stay unchanged while they are in use.
    QHash<QString, const 覆盖报告::规则项*> byIdentity;
    for (const 覆盖报告::规则项& rule : merged.规则)
        if (rule.样式表 == sheet)
            byIdentity.insert(QString::number(rule.偏移) + u'\x1f' + rule.选择符, &rule);
    // Indexed by rule number like the table, whose rules start at 1, so slot 0 is a filler. A rule
    // without a record or a match keeps its default result.
    std::vector<coverage::规则结果> results(std::size_t(table.size()));
    if (table.样式表数() == 0)
        return results;
    // Records hold character positions and the results hold byte offsets. In UTF-8 a rule at
    // character 3 that follows one "é" lies at byte 4.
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

// --output with --source: the sheet written without the rules the combined result found
// unused; false (said) when it cannot be read, is not among the results, or cannot be written.
bool 写出合并后的样式表(const 覆盖选项& options, 覆盖报告& merged)
{
    html::StyleSheet sheet;
    QString error;
    if (!html::loadStyleSheetFile(options.源表, &sheet, &error)) {
        platform::showMessage(nullptr, error);
        return false;
    }
    // The sheet is found by its text, not its path: a renamed file still matches, an edited one
    // does not. When several entries share the digest, the last one is taken.
    const QString digest = coverage::文本摘要(sheet.cssText);
    qsizetype index = -1;
    for (std::size_t k = 0; k < merged.样式表.size(); ++k)
        if (merged.样式表[k].摘要 == digest)
            index = qsizetype(k);
    if (index < 0) {
        platform::showMessage(nullptr, QStringLiteral("合并的结果中没有与 %1 内容相同的样式表（它可能在检查之后被改过）。")
                                           .arg(options.源表));
        return false;
    }
    // The table holds this one sheet, as number 0, while index is its place in the merged results;
    // 合并结果用于 bridges the two.
    规则表 table = 分解规则({sheet.parsed}, nullptr);
    const std::vector<coverage::规则结果> results = 合并结果用于(table, merged, index, sheet.encoding);
    QString why;
    const std::vector<QString> after = coverage::删除后文本(table, coverage::删除方案(table, results), &why);
    if (after.empty()) {
        platform::showMessage(nullptr, QStringLiteral("无法删除未使用的规则：") + why);
        return false;
    }
    // The position of the text's end is its length in bytes. It is set before 合并 writes the
    // report, which is why merged is not const.
    merged.样式表[std::size_t(index)].删除后字节 = coverage::字节位置(after.front(), sheet.encoding)(after.front().size());
    return 写出样式表(options.输出, after.front(), sheet.encoding, 有BOM(options.源表));
}

int 合并(const 覆盖选项& options)
{
    // No page is loaded in a merge, so a plain QCoreApplication does. It keeps referring to argc
    // and argv, so they are declared before it and outlive it.
    int argc = 1;
    char name[] = "qinghe-css";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    platform::loadChineseTranslations();
    int status = int(退出码::成功);
    std::vector<覆盖报告> parts;
    // A result that cannot be opened or parsed is told and skipped; the rest are merged and the
    // status becomes 1.
    for (const QString& file : options.参数) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            platform::showMessage(nullptr, QStringLiteral("无法读取结果文件：%1（%2）")
                                               .arg(file, output::chineseSystemError(f.errorString())));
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
    // Warnings are shown as information and leave the status alone.
    for (const QString& w : std::as_const(warnings))
        platform::showMessage(nullptr, w, platform::MessageIcon::Information);
    // The sheet without the rules no part used; when it cannot be written, the combined
    // result is still given.
    if (!options.输出.isEmpty() && !写出合并后的样式表(options, merged))
        status = int(退出码::失败);
    output::Utf8Sink out;
    写结果(merged, options.json, out);
    if (!写完(out))
        status = int(退出码::失败);
    return status;
}

}  // namespace

// Bad arguments return 2 before any dialogs are installed. Otherwise the status comes from
// whichever of the two routes ran.
int 覆盖命令(const QStringList& args, int& argc, char** argv)
{
    QString why;
    std::optional<覆盖选项> options = 解析(args, why);
    if (!options) {
        报告用法错误(why, QStringLiteral("coverage"));
        return int(退出码::用法错误);
    }
    终端消息 console;
    platform::setDialogs(&console);
    const int status = options->合并 ? 合并(*options) : 检查(std::move(*options), &console, argc, argv);
    // console is a local, so the platform must let go of it before this function returns, or it
    // would keep a dangling pointer.
    platform::setDialogs(nullptr);
    return status;
}

}  // namespace cli

#include "cli/batch_commands.h"

#include "analysis/sheet_reader.h"
#include "analysis/statistics_json.h"
#include "analysis/statistics_report.h"

#include "cli/standard_input.h"
#include "cli/usage.h"
#include "rules/extraction.h"
#include "rules/file_loading.h"
#include "rules/regenerated_text.h"
#include "platform/application.h"
#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "platform/program_values.h"
#include "platform/settings.h"
#include "store/module_database.h"
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "texttools/url_extraction.h"
#include "output/json_writer.h"
#include "output/system_error.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace cli {
namespace {

// Either failure alone is enough for a failing status. It is worked out apart from the output, so
// a run can print its rules and still fail.
int 状态(const 提取结果& 结果, bool 源失败)
{
    return 源失败 || 结果.库失败 ? int(退出码::失败) : int(退出码::成功);
}

void 写分解JSON(const html::Document& doc, const 提取结果& r, output::Utf8Sink& out)
{
    output::JsonWriter j(out);
    j.beginObject();
    j.field("document", doc.url());
    j.key("sheets");
    j.beginArray();
    for (const 样式表条目& sheet : r.样式表) {
        j.beginObject();
        j.field("index", sheet.index);
        j.field("entry", sheet.entry);
        j.field("heading", sheet.heading);
        j.endObject();
    }
    j.endArray();
    j.key("rules");
    j.beginArray();
    const 规则表& rules = r.规则数组;
    for (qsizetype i = 1; i < rules.size(); ++i) {
        j.beginObject();
        j.field("selector", rules.选择符视图(i));
        j.key("declarations");
        j.beginArray();
        const qsizetype n = rules.声明数(i);
        for (qsizetype k = 1; k <= n; ++k) {
            j.beginObject();
            j.field("name", rules.属性名视图(i, k));
            j.field("value", rules.属性值视图(i, k));
            j.endObject();
        }
        j.endArray();
        j.endObject();
    }
    j.endArray();
    j.endObject();
    out.write('\n');
}

void 写分解清单(const html::Document& doc, const 提取结果& r, output::Utf8Sink& out)
{
    out.write(u"文档：");
    out.write(doc.url());
    out.write('\n');
    out.write(u"样式表数：");
    out.writeNumber(r.样式表.size());
    out.write('\n');
    for (const 样式表条目& sheet : r.样式表) {
        out.write(QLatin1StringView("  ["));
        out.writeNumber(sheet.index);
        out.write(QLatin1StringView("] "));
        out.write(sheet.entry);
        out.write('\n');
    }
    const 规则表& rules = r.规则数组;
    out.write(u"规则数：");
    out.writeNumber(rules.size() - 1);
    out.write('\n');
    for (qsizetype i = 1; i < rules.size(); ++i) {
        out.write(QLatin1StringView("  ["));
        out.writeNumber(i);
        out.write(QLatin1StringView("] "));
        out.write(rules.选择符视图(i));
        out.write('\n');
        const qsizetype n = rules.声明数(i);
        for (qsizetype j = 1; j <= n; ++j) {
            out.write(QLatin1StringView("      "));
            out.write(rules.属性名视图(i, j));
            out.write(QLatin1StringView(": "));
            out.write(rules.属性值视图(i, j));
            out.write('\n');
        }
    }
}

// The statistics of the rule table: one JSON object, or the report in Chinese.
void 写统计(const 规则表& rules, bool json, output::Utf8Sink& out)
{
    const analysis::Statistics statistics = analysis::analyzeRuleTable(rules);
    if (json)
        analysis::writeStatisticsJson(statistics, out);
    else
        analysis::writeStatisticsReport(statistics, out);
}

}  // namespace

bool 是网址(const QString& source)
{
    // Trimming affects this test only; the caller's string keeps its surrounding spaces.
    const QString s = source.trimmed();
    return s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
           || s.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

bool 写完(output::Utf8Sink& out)
{
    if (out.finish())
        return true;
    报告(QStringLiteral("写出结果失败：") + output::systemErrorText(out.errorNumber()));
    return false;
}

bool 写出(const QString& text)
{
    output::Utf8Sink out;
    out.write(text);
    return 写完(out);
}

bool 载入文件(html::Document& doc, const QStringList& 源)
{
    if (源.contains(QStringLiteral("-")))
        return 读入来源(doc, 源);
    return 源.size() == 1 ? 读入单个文件(doc, 源.first()) : 读入多个文件(doc, 源);
}

int 执行来源命令(const QString& 命令, const 源选项& options, html::Document& doc, bool 源失败,
                提取结果& 结果, output::Utf8Sink& out, std::future<std::unique_ptr<db::Connection>> 记录连接)
{
    源失败 = 源失败 || !doc.errors().isEmpty();
    // Nothing read: nothing is written (no empty result that looks like a good one); what went
    // wrong with the document is told as the walk would tell it.
    if (源失败 && doc.styleSheets().length() == 0) {
        if (!doc.errors().isEmpty())
            platform::showMessage(nullptr, doc.errors().join(QLatin1Char('\n')), platform::MessageIcon::Critical);
        return int(退出码::失败);
    }
    const bool urls = 命令 == QLatin1String("urls");
    // The output first: the rules are recorded on a thread of their own meanwhile, and the
    // status waits for their commit. (urls lets the parsed sheets go before it builds its text:
    // it waits for the recording, which reads them, first.)
    结果 = 加载DocCss到数组(doc, false);
    std::optional<后台记录> 记录;
    if (options.记录到库)
        记录.emplace(结果.规则数组, std::move(记录连接));
    if (urls && 记录 && !记录->结束())
        结果.库失败 = true;
    if (命令 == QLatin1String("decompose")) {
        if (options.json)
            写分解JSON(doc, 结果, out);
        else
            写分解清单(doc, 结果, out);
    } else if (命令 == QLatin1String("stats")) {
        写统计(结果.规则数组, options.json, out);
    } else if (urls) {
        // The list needs only the text: the parsed sheets go before it is put together, the
        // sheets' texts before it is normalised.
        结果.规则数组 = 新规则表();
        for (int i = 0; i < doc.styleSheets().length(); ++i)
            doc.styleSheets().item(i)->parsed.reset();
        const QString text = 旧文本全文(doc, 结果.样式表);
        doc.styleSheets().clear();
        platform::releaseFreeMemory();  // the records' many small blocks
        out.write(提取网址结果(text));
    } else {
        const bool 写编号 = options.编号 >= 0 ? options.编号 == 1 : 读取不显示编号() == 0;
        写出现内容(结果.规则数组, 写编号, out);
    }
    if (记录 && !urls && !记录->结束())
        结果.库失败 = true;
    return 状态(结果, 源失败);
}

int 规范化(const QString& file)
{
    html::StyleSheet sheet;
    QString error;
    const bool read = 是标准输入(file) ? 读标准输入(&sheet, false, &error) : html::readStyleSheetFile(file, &sheet, &error);
    if (!read) {
        platform::showMessage(nullptr, error);
        return int(退出码::失败);
    }
    // In the file's own encoding, as the window saves it: an "@charset" in the text still says
    // what the bytes are.
    output::Utf8Sink out;
    const QString note = 规范化文本写出(sheet.cssText, 读取源格式(file, sheet.encoding),
                                       [&out](QByteArrayView bytes) { out.writeUtf8(bytes); });
    if (!note.isEmpty())
        platform::showMessage(nullptr, note);
    return 写完(out) ? int(退出码::成功) : int(退出码::失败);
}

int 库计数()
{
    std::unique_ptr<db::Connection> cnn;
    if (!打开分解连接(cnn))
        return int(退出码::失败);
    const qint64 count = 模板总数(*cnn);
    const QString error = cnn->lastError();
    关闭连接(cnn);
    if (count < 0) {
        platform::showMessage(nullptr, QStringLiteral("读取数据库失败！") + error);
        return int(退出码::失败);
    }
    return 写出(QString::number(count) + QLatin1Char('\n')) ? int(退出码::成功) : int(退出码::失败);
}

int 库列表()
{
    std::unique_ptr<db::Connection> cnn;
    if (!打开分解连接(cnn))
        return int(退出码::失败);
    bool ok = false;
    const QList<模板记录> rows = 读取模板(*cnn, &ok);
    const QString error = cnn->lastError();
    关闭连接(cnn);
    if (!ok) {
        // A store that cannot be read to the end is damaged, never empty.
        platform::showMessage(nullptr, QStringLiteral("读取数据库失败！") + error);
        return int(退出码::失败);
    }
    output::Utf8Sink out;
    output::JsonWriter j(out);
    j.beginArray();
    for (const 模板记录& row : rows) {
        j.beginObject();
        j.field("TI", row.TI);
        j.field("PR", row.PR);
        j.field("VA", row.VA);
        j.endObject();
    }
    j.endArray();
    out.write('\n');
    return 写完(out) ? int(退出码::成功) : int(退出码::失败);
}

int 库清空()
{
    // A store that cannot be opened is reported once, before anything is tried.
    {
        // This connection only tests that the store opens. It is closed before the clearing
        // starts, which is given no connection from here.
        std::unique_ptr<db::Connection> cnn;
        if (!打开分解连接(cnn))
            return int(退出码::失败);
        关闭连接(cnn);
    }
    return 清空并压缩数据库() ? int(退出码::成功) : int(退出码::失败);
}

}  // namespace cli

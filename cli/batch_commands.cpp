#include "cli/batch_commands.h"

#include "analysis/sheet_reader.h"
#include "analysis/statistics_json.h"
#include "analysis/statistics_report.h"

#include "cli/output_stream.h"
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
#include "texttools/normaliser.h"
#include "texttools/url_extraction.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace cli {
namespace {

int 状态(const 提取结果& 结果, bool 源失败)
{
    return 源失败 || 结果.库失败 ? int(退出码::失败) : int(退出码::成功);
}

void 写分解JSON(const html::Document& doc, const 提取结果& r, 输出流& out)
{
    out.写(QLatin1StringView("{\"document\":"));
    out.写json字符串(doc.url());
    out.写(QLatin1StringView(",\"sheets\":["));
    for (qsizetype i = 0; i < r.样式表.size(); ++i) {
        const 样式表条目& sheet = r.样式表.at(i);
        if (i > 0)
            out.写(',');
        out.写(QLatin1StringView("{\"index\":"));
        out.写数(sheet.index);
        out.写(QLatin1StringView(",\"entry\":"));
        out.写json字符串(sheet.entry);
        out.写(QLatin1StringView(",\"heading\":"));
        out.写json字符串(sheet.heading);
        out.写('}');
    }
    out.写(QLatin1StringView("],\"rules\":["));
    const 规则表& rules = r.规则数组;
    for (qsizetype i = 1; i < rules.size(); ++i) {
        if (i > 1)
            out.写(',');
        out.写(QLatin1StringView("{\"selector\":"));
        out.写json字符串(rules.选择符视图(i));
        out.写(QLatin1StringView(",\"declarations\":["));
        const qsizetype n = rules.声明数(i);
        for (qsizetype j = 1; j <= n; ++j) {
            if (j > 1)
                out.写(',');
            out.写(QLatin1StringView("{\"name\":"));
            out.写json字符串(rules.属性名视图(i, j));
            out.写(QLatin1StringView(",\"value\":"));
            out.写json字符串(rules.属性值视图(i, j));
            out.写('}');
        }
        out.写(QLatin1StringView("]}"));
    }
    out.写(QLatin1StringView("]}\n"));
}

void 写分解清单(const html::Document& doc, const 提取结果& r, 输出流& out)
{
    out.写(u"文档：");
    out.写(doc.url());
    out.写('\n');
    out.写(u"样式表数：");
    out.写数(r.样式表.size());
    out.写('\n');
    for (const 样式表条目& sheet : r.样式表) {
        out.写(QLatin1StringView("  ["));
        out.写数(sheet.index);
        out.写(QLatin1StringView("] "));
        out.写(sheet.entry);
        out.写('\n');
    }
    const 规则表& rules = r.规则数组;
    out.写(u"规则数：");
    out.写数(rules.size() - 1);
    out.写('\n');
    for (qsizetype i = 1; i < rules.size(); ++i) {
        out.写(QLatin1StringView("  ["));
        out.写数(i);
        out.写(QLatin1StringView("] "));
        out.写(rules.选择符视图(i));
        out.写('\n');
        const qsizetype n = rules.声明数(i);
        for (qsizetype j = 1; j <= n; ++j) {
            out.写(QLatin1StringView("      "));
            out.写(rules.属性名视图(i, j));
            out.写(QLatin1StringView(": "));
            out.写(rules.属性值视图(i, j));
            out.写('\n');
        }
    }
}

// The statistics of the rule table: one JSON object, or the report in Chinese.
void 写统计(const 规则表& rules, bool json, 输出流& out)
{
    const analysis::Statistics statistics = analysis::analyzeRuleTable(rules);
    const analysis::TextSink sink = [&out](QByteArrayView utf8) { out.写字节(utf8); };
    if (json)
        analysis::writeStatisticsJson(statistics, sink);
    else
        analysis::writeStatisticsReport(statistics, sink);
}

}  // namespace

bool 是网址(const QString& source)
{
    const QString s = source.trimmed();
    return s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
           || s.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

void 写出(const QString& text)
{
    输出流 out;
    out.写(text);
}

bool 载入文件(html::Document& doc, const QStringList& 源)
{
    return 源.size() == 1 ? 读入单个文件(doc, 源.first()) : 读入多个文件(doc, 源);
}

int 执行来源命令(const QString& 命令, const 源选项& options, html::Document& doc, bool 源失败,
                提取结果& 结果, 输出流& out, std::future<std::unique_ptr<db::Connection>> 记录连接)
{
    源失败 = 源失败 || !doc.errors().isEmpty();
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
        out.写(提取网址结果(text));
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
    if (!html::readStyleSheetFile(file, &sheet, &error)) {
        platform::showMessage(nullptr, error);
        return int(退出码::失败);
    }
    写出(规范化文本(sheet.cssText));
    return int(退出码::成功);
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
    写出(QString::number(count) + QLatin1Char('\n'));
    return int(退出码::成功);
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
    输出流 out;
    out.写('[');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out.写(',');
        out.写(QLatin1StringView("{\"TI\":"));
        out.写json字符串(rows.at(i).TI);
        out.写(QLatin1StringView(",\"PR\":"));
        out.写json字符串(rows.at(i).PR);
        out.写(QLatin1StringView(",\"VA\":"));
        out.写json字符串(rows.at(i).VA);
        out.写('}');
    }
    out.写(QLatin1StringView("]\n"));
    return int(退出码::成功);
}

int 库清空()
{
    // A store that cannot be opened is reported once, before anything is tried.
    {
        std::unique_ptr<db::Connection> cnn;
        if (!打开分解连接(cnn))
            return int(退出码::失败);
        关闭连接(cnn);
    }
    return 清空并压缩数据库() ? int(退出码::成功) : int(退出码::失败);
}

}  // namespace cli

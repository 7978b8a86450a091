#include "cli/batch_commands.h"

#include "document/extraction.h"
#include "document/loading.h"
#include "document/regenerated_text.h"
#include "platform/database_engine.h"
#include "platform/dialogs.h"
#include "platform/html_engine.h"
#include "platform/program_values.h"
#include "platform/settings.h"
#include "store/module_database.h"
#include "texttools/normaliser.h"
#include "texttools/url_extraction.h"

#include <cstdio>
#include <memory>

namespace cli {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct 载入结果 {
    提取结果 结果;
    QString 文档网址;
    bool 源失败 = false;
};

using 载入后 = std::function<void(const 载入结果&)>;

载入结果 提取(const html::Document& doc, bool 记录到库, bool 源失败)
{
    载入结果 loaded;
    loaded.文档网址 = doc.url();
    loaded.源失败 = 源失败 || !doc.errors().isEmpty();
    loaded.结果 = 加载DocCss到数组(doc, 记录到库);
    return loaded;
}

// The same loading as the document window: one file is mode 1, several files are mode 2 (one
// document, in the order given, empty entries skipped), one address is mode 3 with the wait.
void 载入(html::Browser& web1, const 源选项& options, 载入后 then)
{
    web1.setSilent(true);
    if (options.源.size() == 1 && 是网址(options.源.constFirst())) {
        const bool 记录到库 = options.记录到库;
        载入网页(web1, options.源.constFirst().trimmed(),
                 [记录到库, then = std::move(then)](html::Document* doc) {
                     then(提取(*doc, 记录到库, false));
                 });
        return;
    }
    int wanted = 0;
    html::Document* doc = nullptr;
    if (options.源.size() == 1) {
        wanted = 1;
        doc = 载入单个文件(web1, options.源.constFirst());
    } else {
        for (const QString& path : options.源)
            wanted += path.isEmpty() ? 0 : 1;
        doc = 载入多个文件(web1, options.源);
    }
    // A file that could not be read has been reported and left out.
    const bool 源失败 = doc->styleSheets().length() < wanted;
    then(提取(*doc, options.记录到库, 源失败));
}

int 状态(const 载入结果& loaded)
{
    return loaded.源失败 || loaded.结果.库失败 ? int(退出码::失败) : int(退出码::成功);
}

// The rule-list rows: every record with a selector, tagged with its index.
QList<qint32> 行标记(const 规则表& rules)
{
    QList<qint32> tags;
    tags.reserve(rules.size());
    for (qsizetype i = 0; i < rules.size(); ++i)
        if (!rules.at(i).选择符.isEmpty())
            tags.append(qint32(i));
    return tags;
}

QString 分解JSON(const 载入结果& loaded)
{
    const 提取结果& r = loaded.结果;
    QString out;
    out.reserve(1 << 16);
    out += QStringLiteral("{\"document\":") + json字符串(loaded.文档网址) + QStringLiteral(",\"sheets\":[");
    for (qsizetype i = 0; i < r.样式表.size(); ++i) {
        const 样式表条目& sheet = r.样式表.at(i);
        if (i > 0)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"index\":") + QString::number(sheet.index) + QStringLiteral(",\"entry\":")
               + json字符串(sheet.entry) + QStringLiteral(",\"heading\":") + json字符串(sheet.heading)
               + QLatin1Char('}');
    }
    out += QStringLiteral("],\"rules\":[");
    for (qsizetype i = 1; i < r.规则数组.size(); ++i) {
        const CSS规则& rule = r.规则数组.at(i);
        if (i > 1)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"selector\":") + json字符串(rule.选择符) + QStringLiteral(",\"declarations\":[");
        for (qsizetype j = 1; j < rule.声明.size(); ++j) {
            if (j > 1)
                out += QLatin1Char(',');
            out += QStringLiteral("{\"name\":") + json字符串(rule.声明.at(j).属性名) + QStringLiteral(",\"value\":")
                   + json字符串(rule.声明.at(j).属性值) + QLatin1Char('}');
        }
        out += QStringLiteral("]}");
    }
    out += QStringLiteral("]}\n");
    return out;
}

QString 分解清单(const 载入结果& loaded)
{
    const 提取结果& r = loaded.结果;
    QString out;
    out += QStringLiteral("文档：") + loaded.文档网址 + QLatin1Char('\n');
    out += QStringLiteral("样式表数：") + QString::number(r.样式表.size()) + QLatin1Char('\n');
    for (const 样式表条目& sheet : r.样式表)
        out += QStringLiteral("  [") + QString::number(sheet.index) + QStringLiteral("] ") + sheet.entry + QLatin1Char('\n');
    out += QStringLiteral("规则数：") + QString::number(r.规则数组.size() - 1) + QLatin1Char('\n');
    for (qsizetype i = 1; i < r.规则数组.size(); ++i) {
        const CSS规则& rule = r.规则数组.at(i);
        out += QStringLiteral("  [") + QString::number(i) + QStringLiteral("] ") + rule.选择符 + QLatin1Char('\n');
        for (qsizetype j = 1; j < rule.声明.size(); ++j)
            out += QStringLiteral("      ") + rule.声明.at(j).属性名 + QStringLiteral(": ") + rule.声明.at(j).属性值
                   + QLatin1Char('\n');
    }
    return out;
}

bool 连接(std::unique_ptr<db::Connection>& cnn)
{
    QString 路径;
    QString 密码;
    return 连接数据库(cnn, 路径, 密码);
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
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString json字符串(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void 分解(html::Browser& web1, const 源选项& options, 输出函数 finish)
{
    const bool json = options.json;
    载入(web1, options, [json, finish = std::move(finish)](const 载入结果& loaded) {
        写出(json ? 分解JSON(loaded) : 分解清单(loaded));
        finish(状态(loaded));
    });
}

void 重新生成(html::Browser& web1, const 源选项& options, 输出函数 finish)
{
    const bool 写编号 = options.编号 >= 0 ? options.编号 == 1 : 读取不显示编号() == 0;
    载入(web1, options, [写编号, finish = std::move(finish)](const 载入结果& loaded) {
        const 规则表& rules = loaded.结果.规则数组;
        写出(现内容文本(生成现内容(rules, 行标记(rules), 写编号)));
        finish(状态(loaded));
    });
}

void 提取网址(html::Browser& web1, const 源选项& options, 输出函数 finish)
{
    载入(web1, options, [finish = std::move(finish)](const 载入结果& loaded) {
        写出(提取网址结果(loaded.结果.旧文本.join(QString())));
        finish(状态(loaded));
    });
}

int 规范化(const QString& file)
{
    html::StyleSheet sheet;
    QString error;
    if (!html::loadStyleSheetFile(file, &sheet, &error)) {
        platform::showMessage(nullptr, error);
        return int(退出码::失败);
    }
    写出(规范化文本(sheet.cssText));
    return int(退出码::成功);
}

int 库计数()
{
    std::unique_ptr<db::Connection> cnn;
    if (!连接(cnn))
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
    if (!连接(cnn))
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
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"TI\":") + json字符串(rows.at(i).TI) + QStringLiteral(",\"PR\":")
               + json字符串(rows.at(i).PR) + QStringLiteral(",\"VA\":") + json字符串(rows.at(i).VA)
               + QLatin1Char('}');
    }
    out += QStringLiteral("]\n");
    写出(out);
    return int(退出码::成功);
}

int 库清空()
{
    // A store that cannot be opened is reported once, before anything is tried.
    {
        std::unique_ptr<db::Connection> cnn;
        if (!连接(cnn))
            return int(退出码::失败);
        关闭连接(cnn);
    }
    return 清空并压缩数据库() ? int(退出码::成功) : int(退出码::失败);
}

}  // namespace cli

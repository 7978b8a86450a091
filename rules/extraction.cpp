#include "rules/extraction.h"

#include "links/link_resolver.h"
#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "store/module_database.h"

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The document's load errors and the sheets' warnings, shown once, together.
void 显示文档问题(const QStringList& errors, const QStringList& warnings)
{
    if (errors.isEmpty() && warnings.isEmpty())
        return;
    platform::showMessage(nullptr, (errors + warnings).join(QLatin1Char('\n')),
                          errors.isEmpty() ? platform::MessageIcon::Information
                                           : platform::MessageIcon::Critical);
}

// Hands every declaration of the table's rules from element `from` on to the store.
void 记录规则(db::Connection* cnn, const 规则表& table, qsizetype from)
{
    for (qsizetype i = from; i < table.size(); ++i) {
        const QStringView selector = table.选择符视图(i);
        const qsizetype n = table.声明数(i);
        for (qsizetype j = 1; j <= n; ++j)
            加入数据库(cnn, selector, table.属性名视图(i, j), table.属性值视图(i, j));
    }
}

}  // namespace

分解准备 准备分解(const html::Document& d)
{
    分解准备 prepared;
    prepared.问题 = d.errors();
    prepared.警告 = d.notes();
    const QString docUrl = d.url();
    const html::StyleSheetCollection& HssC = d.styleSheets();
    const int n = HssC.length();
    for (int i = 0; i < n; ++i) {
        const html::StyleSheet* Hss = HssC.item(i);
        if (Hss == nullptr) {
            platform::showMessage(
                nullptr,
                QStringLiteral("编号为 %1 的样式表无法读取，已跳过。").arg(i),
                platform::MessageIcon::Critical);
            continue;
        }

        样式表条目 entry;
        entry.index = i;
        if (Hss->href.isEmpty()) {
            entry.entry = QStringLiteral("[网页内CSS]") + QString::number(i);
            entry.heading = QStringLiteral("网址") + QString::number(i) + QStringLiteral("[网页内CSS]：") + docUrl;
        } else {
            const QString address = 解析网址(Hss->href, docUrl);
            entry.entry = address;
            entry.heading = QStringLiteral("网址") + QString::number(i) + QStringLiteral("：") + address;
        }
        // An imported sheet says which sheet imports it, and on what condition.
        if (!Hss->importedBy.isEmpty()) {
            entry.heading += QStringLiteral("（由 ") + Hss->importedBy + QStringLiteral(" 导入");
            if (!Hss->importCondition.isEmpty())
                entry.heading += QStringLiteral("，条件：") + Hss->importCondition;
            entry.heading += QStringLiteral("）");
        }
        if (Hss->parsed) {
            for (const QString& warning : Hss->parsed->warnings)
                prepared.警告.append(warning + QStringLiteral("：") + entry.entry);
            prepared.样式表内容.push_back(Hss->parsed);
        }
        prepared.样式表.append(std::move(entry));
    }
    return prepared;
}

规则表 分解规则(const std::vector<std::shared_ptr<const css::Sheet>>& sheets, db::Connection* cnn)
{
    规则表 table;
    if (cnn != nullptr) {
        qsizetype declarations = 0;
        for (const auto& sheet : sheets)
            declarations += qsizetype(sheet->declarations.size());
        预读模板键(cnn, declarations);
    }
    for (const auto& sheet : sheets) {
        const qsizetype first = table.size();
        table.加入样式表(sheet);
        if (cnn != nullptr)
            记录规则(cnn, table, first);
    }
    return table;
}

bool 结束分解(std::unique_ptr<db::Connection>& cnn, const 分解准备& prepared)
{
    const bool closed = 关闭连接(cnn);
    显示文档问题(prepared.问题, prepared.警告);
    return closed;
}

提取结果 加载DocCss到数组(const html::Document& d, bool 记录到库)
{
    提取结果 result;
    // One connection for the whole walk. When it cannot be opened, 连接数据库 has said so once
    // and cnn stays empty: the walk goes on and nothing is recorded.
    std::unique_ptr<db::Connection> cnn;
    if (记录到库)
        result.库失败 = !打开分解连接(cnn);
    const 分解准备 prepared = 准备分解(d);
    result.规则数组 = 分解规则(prepared.样式表内容, cnn.get());
    if (!结束分解(cnn, prepared))
        result.库失败 = true;
    result.样式表 = prepared.样式表;
    result.警告 = prepared.警告;
    return result;
}

bool 打开分解连接(std::unique_ptr<db::Connection>& cnn)
{
    QString 路径;
    QString 密码;
    return 连接数据库(cnn, 路径, 密码);
}

QString 旧文本全文(const html::Document& d, const QList<样式表条目>& sheets)
{
    qsizetype size = 0;
    for (const 样式表条目& entry : sheets) {
        if (const html::StyleSheet* sheet = d.styleSheets().item(entry.index))
            size += entry.heading.size() + sheet->cssText.size() + 2 * kCrLf.size();
    }
    QString text;
    text.reserve(size);
    for (const 样式表条目& entry : sheets) {
        if (const html::StyleSheet* sheet = d.styleSheets().item(entry.index)) {
            text += entry.heading;
            text += kCrLf;
            text += sheet->cssText;
            text += kCrLf;
        }
    }
    return text;
}

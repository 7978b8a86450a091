#include "document/extraction.h"

#include "links/link_resolver.h"
#include "platform/database_engine.h"
#include "platform/dialogs.h"
#include "platform/trimmed.h"
#include "store/module_database.h"

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One piece "name:value": the first ":" separates; a piece without ":" gives nothing.
void 加入声明(QStringView piece, QList<CSS声明>& out)
{
    const qsizetype colon = piece.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    out.append({platform::去空格(piece.left(colon)), platform::去空格(piece.mid(colon + 1))});
}

// The walk's own messages: the document's load errors, shown once, together.
void 显示文档错误(const html::Document& d)
{
    const QStringList errors = d.errors();
    if (errors.isEmpty())
        return;
    platform::showMessage(nullptr, errors.join(QLatin1Char('\n')), platform::MessageIcon::Critical);
}

}  // namespace

规则表 新规则表()
{
    return 规则表{CSS规则{QString(), QList<CSS声明>{CSS声明{}}}};
}

QList<CSS声明> 分解声明(const QString& styleText)
{
    QList<CSS声明> out;
    const QStringView text(styleText);
    // Depth of (), [] and {} and the open string's quote; a ";" splits only at depth 0 outside
    // strings. A string also ends at a line break (an unclosed string, as CSS syntax reads it),
    // and a stray closing bracket never makes the depth negative.
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote || c == QLatin1Char('\n'))
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            ++i;
            break;
        case '"':
        case '\'':
            quote = c;
            break;
        case '(':
        case '[':
        case '{':
            ++depth;
            break;
        case ')':
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        case ';':
            if (depth == 0) {
                加入声明(text.mid(start, i - start), out);
                start = i + 1;
            }
            break;
        default:
            break;
        }
    }
    if (start < text.size())
        加入声明(text.mid(start), out);
    return out;
}

提取结果 加载DocCss到数组(const html::Document& d, bool 记录到库)
{
    提取结果 result;
    const QString docUrl = d.url();

    // One connection for the whole walk. When it cannot be opened, 连接数据库 has said so once
    // and cnn stays empty: the walk goes on and nothing is recorded.
    std::unique_ptr<db::Connection> cnn;
    if (记录到库) {
        QString 路径;
        QString 密码;
        result.库失败 = !连接数据库(cnn, 路径, 密码);
    }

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
        result.旧文本.append(entry.heading + kCrLf);
        result.旧文本.append(Hss->cssText + kCrLf);
        result.样式表.append(std::move(entry));

        for (const html::Rule& rule : Hss->rules) {
            CSS规则 record;
            record.选择符 = platform::去空格(rule.selectorText);
            if (record.选择符.isEmpty())
                continue;
            record.声明 = QList<CSS声明>{CSS声明{}};
            const QList<CSS声明> declarations = 分解声明(rule.style.cssText);
            record.声明.reserve(declarations.size() + 1);
            for (const CSS声明& declaration : declarations) {
                record.声明.append(declaration);
                加入数据库(cnn.get(), record.选择符, declaration.属性名, declaration.属性值);
            }
            result.规则数组.append(std::move(record));
        }
    }

    if (!关闭连接(cnn))
        result.库失败 = true;
    显示文档错误(d);
    return result;
}

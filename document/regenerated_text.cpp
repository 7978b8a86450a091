/*
 * Rebuilds stylesheet text from the rule table in rule-list order, keeping banner and body apart
 * until the blocks are joined.
 */
#include "document/regenerated_text.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString 编号行(int k)
{
    return QStringLiteral("/*---------------") + QString::number(k) + QStringLiteral("-------------*/") + kCrLf;
}

}  // namespace

QList<现内容块> 生成现内容(const 规则表& 规则数组, const QList<qint32>& rowTags, bool 写编号)
{
    QList<现内容块> blocks;
    blocks.reserve(rowTags.size());
    for (qsizetype row = 0; row < rowTags.size(); ++row) {
        const qint32 tag = rowTags.at(row);
        // A tag outside the table is skipped, since at() needs a valid index.
        if (tag < 0 || tag >= 规则数组.size())
            continue;
        const CSS规则& E = 规则数组.at(tag);
        if (E.选择符.isEmpty())
            continue;
        现内容块 block;
        // Numbered by row, not by block: when the second of three rows is skipped, the banners
        // read 1 and 3.
        if (写编号)
            block.编号行 = 编号行(int(row + 1));
        QString& text = block.正文;
        text += E.选择符 + kCrLf + QLatin1Char('{') + kCrLf;
        // Element 0 is not written; with one element or none the braces stay empty.
        for (qsizetype j = 1; j < E.声明.size(); ++j) {
            const CSS声明& declaration = E.声明.at(j);
            text += declaration.属性名 + QLatin1Char(':') + declaration.属性值 + QLatin1Char(';') + kCrLf;
        }
        text += QLatin1Char('}') + kCrLf;
        blocks.append(std::move(block));
    }
    return blocks;
}

QString 现内容文本(const QList<现内容块>& 块)
{
    // Summed first so that the appends below need no regrowth.
    qsizetype size = 0;
    for (const 现内容块& block : 块)
        size += block.编号行.size() + block.正文.size();
    QString text;
    text.reserve(size);
    for (const 现内容块& block : 块)
        text += block.编号行 + block.正文;
    return text;
}

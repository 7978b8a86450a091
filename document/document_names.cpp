/*
 * Each method picks its text from the fields by 方式 alone and changes nothing; outside modes 1 to 3
 * the caption and save start are empty, while the address and short caption still fall back on the
 * path or name.
 */
#include "document/document_names.h"

#include <QDir>
#include <QFileInfo>

QString 文档名称::窗口标题() const
{
    switch (方式) {
    case 1: return QStringLiteral("编辑单个CSS文件:") + 文件名;
    case 2: return QStringLiteral("编辑多个CSS文件");
    case 3: return QStringLiteral("编辑网页CSS文件:") + 文件名;
    default: return {};
    }
}

QString 文档名称::地址() const
{
    if (方式 == 2)
        return u'[' + QString::number(多文件.size()) + QStringLiteral("个本地文件]");
    return 文件路径;
}

QString 文档名称::短标题() const
{
    switch (方式) {
    case 2: {
        // constFirst() below needs a non-empty list.
        if (多文件.isEmpty())
            return QStringLiteral("多个CSS文件");
        const QString first = QFileInfo(多文件.constFirst()).fileName();
        // The number counts the first file too: a.css and two more give "a.css 等 3 个文件".
        return 多文件.size() == 1 ? first : QStringLiteral("%1 等 %2 个文件").arg(first).arg(多文件.size());
    }
    default: return 文件名.isEmpty() ? 文件路径 : 文件名;
    }
}

QString 文档名称::另存为起点() const
{
    switch (方式) {
    case 1: return 文件路径;
    // Ends in a slash, so it names only a folder: /x/a.css as first file gives /x/.
    case 2: return 多文件.isEmpty() ? QString() : QFileInfo(多文件.constFirst()).absolutePath() + u'/';
    case 3: return 文件名.isEmpty() ? QString() : QDir::homePath() + u'/' + 文件名;
    default: return {};
    }
}

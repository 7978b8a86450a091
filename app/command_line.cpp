/*
 * Turns command line arguments into the documents to open. 命令行文档列表 tests each argument with 是网址;
 * addresses are added at once, the rest pass through 本地路径 and wait in a list until the loop ends.
 * That list then gives one document, with mode 1 or 2 by its length.
 */
#include "app/command_line.h"

#include "platform/trimmed.h"

#include <QFileInfo>
#include <QUrl>

namespace {

bool 是网址(const QString& argument)
{
    // An address that strict parsing rejects counts as a file.
    const QUrl url(argument, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString 本地路径(const QString& argument)
{
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            path = url.toLocalFile();
    }
    // absoluteFilePath does not need an existing file, so a mistyped name still gives a document.
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

QString 多文件键(const QStringList& 文件)
{
    QString key;
    for (const QString& file : 文件)
        key += u'|' + file;
    return key;
}

QList<命令行文档> 命令行文档列表(const QStringList& 参数)
{
    QList<命令行文档> documents;
    QStringList files;
    for (const QString& argument : 参数) {
        // An address is trimmed as the menu trims it; a path is taken as the shell gave it.
        const QString address = platform::去空格(argument);
        if (address.isEmpty())
            continue;
        if (是网址(address))
            documents.append({address, 3});
        else
            files.append(本地路径(argument));
    }
    if (files.size() == 1) {
        documents.append({files.constFirst(), 1});
    } else if (files.size() > 1) {
        documents.append({多文件键(files), 2});
    }
    return documents;
}

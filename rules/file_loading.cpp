#include "rules/file_loading.h"

#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "rules/html_document_p.h"
#include "rules/sheet_imports.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// At most this many sheets are imported into one document.
constexpr int kMaxImports = 500;

QString 兆字节(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0);
}

// What the imports of one document have taken so far.
struct 导入预算 {
    qint64 bytes = 0;
    int sheets = 0;
    bool 已说过太多 = false;
};

// A sheet on the import chain: its path as read and the key that tells it apart.
struct 链上样式表 {
    QString path;
    QString key;
};

QString 文件键(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString 链文本(const QList<链上样式表>& chain, const QString& last)
{
    QStringList names;
    for (const 链上样式表& link : chain)
        names << link.path;
    names << last;
    return names.join(QStringLiteral(" → "));
}

// Reads the sheets that sheet (read from the last path of chain) imports into doc, each after
// its own imports; the sheet itself is appended by the caller, after them.
void 读入导入(html::Document& doc, const html::StyleSheet& sheet, const QList<链上样式表>& chain,
              导入预算& budget, QStringList& errors)
{
    if (!sheet.parsed)
        return;
    const QString& importer = chain.constLast().path;
    const QUrl base = QUrl::fromLocalFile(QFileInfo(importer).absoluteFilePath());
    const QList<html::SheetImport> imports = html::importsOf(*sheet.parsed);
    for (const html::SheetImport& import : imports) {
        const QUrl url = base.resolved(QUrl(import.url));
        if (!url.isLocalFile()) {
            doc.addNote(QStringLiteral("本地文件只读取本地的导入样式表，没有读取：%1（由 %2 导入）")
                            .arg(url.toDisplayString(), importer));
            continue;
        }
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QString key = 文件键(path);
        bool cycle = false;
        for (const 链上样式表& link : chain)
            cycle = cycle || link.key == key;
        if (cycle) {
            doc.addNote(QStringLiteral("样式表循环导入，没有再次读取：%1").arg(链文本(chain, path)));
            continue;
        }
        if (budget.sheets >= kMaxImports) {
            if (!budget.已说过太多)
                doc.addNote(QStringLiteral("导入的样式表超过 %1 个，其余的没有读取（从 %2 起）").arg(kMaxImports).arg(path));
            budget.已说过太多 = true;
            continue;
        }
        const QFileInfo info(path);
        if (!info.exists()) {
            errors.append(QStringLiteral("导入的样式表不存在：%1（由 %2 导入）").arg(path, importer));
            continue;
        }
        // Only a file of its own: a device or a pipe could block or never end.
        if (!info.isFile()) {
            errors.append(QStringLiteral("导入的不是普通文件，没有读取：%1（由 %2 导入）").arg(path, importer));
            continue;
        }
        if (budget.bytes + info.size() > html::kMaxLocalSheetBytes) {
            errors.append(QStringLiteral("导入的样式表一共超过 %1 MB，没有读取：%2（由 %3 导入）")
                              .arg(兆字节(html::kMaxLocalSheetBytes), path, importer));
            continue;
        }
        html::StyleSheet imported;
        QString error;
        if (!html::loadStyleSheetFile(path, &imported, &error)) {
            errors.append(QStringLiteral("无法读取导入的样式表（由 %1 导入）：%2").arg(importer, error));
            continue;
        }
        ++budget.sheets;
        budget.bytes += info.size();
        imported.importedBy = importer;
        imported.importCondition = import.condition;
        QList<链上样式表> longer = chain;
        longer.append({path, key});
        读入导入(doc, imported, longer, budget, errors);
        doc.styleSheets().append(std::move(imported));
    }
}

void 加入文件(html::Document& doc, const QString& 路径, 导入预算& budget, QStringList& errors)
{
    html::StyleSheet sheet;
    QString error;
    if (!html::loadStyleSheetFile(路径, &sheet, &error)) {
        errors.append(error.isEmpty() ? QStringLiteral("无法读取CSS文件：") + 路径 : error);
        return;
    }
    QString path = 路径;
    if (const QUrl url(路径); 路径.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && url.isLocalFile())
        path = url.toLocalFile();
    读入导入(doc, sheet, {{path, 文件键(path)}}, budget, errors);
    doc.styleSheets().append(std::move(sheet));
}

// Every file that could not be read, in one message.
bool 显示读取错误(const QStringList& errors)
{
    if (errors.isEmpty())
        return true;
    platform::showMessage(nullptr, errors.join(QLatin1Char('\n')), platform::MessageIcon::Critical);
    return false;
}

}  // namespace

bool 读入单个文件(html::Document& doc, const QString& 路径)
{
    QStringList errors;
    导入预算 budget;
    加入文件(doc, 路径, budget, errors);
    return 显示读取错误(errors);
}

bool 读入多个文件(html::Document& doc, const QStringList& 多文件)
{
    QStringList errors;
    导入预算 budget;
    for (const QString& 路径 : 多文件) {
        if (!路径.isEmpty())
            加入文件(doc, 路径, budget, errors);
    }
    return 显示读取错误(errors);
}

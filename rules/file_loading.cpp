#include "rules/file_loading.h"

#include "platform/dialogs.h"
#include "rules/html_document.h"

namespace {

void 加入文件(html::Document& doc, const QString& 路径, QStringList& errors)
{
    QString error;
    if (!doc.createStyleSheet(路径, &error))
        errors.append(error.isEmpty() ? QStringLiteral("无法读取CSS文件：") + 路径 : error);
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
    加入文件(doc, 路径, errors);
    return 显示读取错误(errors);
}

bool 读入多个文件(html::Document& doc, const QStringList& 多文件)
{
    QStringList errors;
    for (const QString& 路径 : 多文件) {
        if (!路径.isEmpty())
            加入文件(doc, 路径, errors);
    }
    return 显示读取错误(errors);
}

/*
 * Supplies the program's addresses and contact texts from settings with built-in defaults, and
 * opens them. The getters keep nothing between calls, so each use asks platform::readSetting
 * again. The web path trims an address and passes it on to be opened; the mail path builds one
 * mailto link from up to three addresses, a subject and a dated body, and opens it only when it is
 * valid.
 */
#include "about/contact_links.h"

#include "platform/application.h"
#include "widgets/desktop.h"
#include "platform/settings.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>

namespace contact {
namespace {

QString contactSetting(const QString& key, const QString& defaultValue)
{
    return platform::readSetting(key, defaultValue, kGroup).toString();
}

// One query item of a mailto link: every byte outside the unreserved set is percent-encoded,
// so spaces, "&", "+", "=" and Chinese text reach the mail program as written.
QByteArray queryItem(const char* name, const QString& value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

}  // namespace

QString 主页网址() { return contactSetting(QStringLiteral("主页"), QStringLiteral("https://www.example.com/")); }
QString 定制软件网址()
{
    return contactSetting(QStringLiteral("定制软件"), QStringLiteral("https://www.example.com/custom/"));
}
QString 支持网站网址()
{
    return contactSetting(QStringLiteral("支持网站"), QStringLiteral("https://support.example.org/"));
}
QString 第二网站网址() { return contactSetting(QStringLiteral("第二网站"), QStringLiteral("https://www.example.net/")); }
QString 建议邮箱() { return contactSetting(QStringLiteral("建议邮箱"), QStringLiteral("feedback@example.com")); }
QString 抄送邮箱() { return contactSetting(QStringLiteral("抄送邮箱"), QStringLiteral("support@example.com")); }
QString 密送邮箱() { return contactSetting(QStringLiteral("密送邮箱"), QStringLiteral("archive@example.com")); }

QString 作者署名() { return contactSetting(QStringLiteral("作者署名"), QStringLiteral("作者：青禾软件")); }
QString 电话文字() { return contactSetting(QStringLiteral("电话"), QString()); }
QString 即时通讯文字() { return contactSetting(QStringLiteral("即时通讯"), QString()); }
QString 其他联系文字() { return contactSetting(QStringLiteral("其他联系"), QString()); }
QString 邮箱文字()
{
    // The default is built from 建议邮箱(), so changing only the mail address changes this line as
    // well.
    return contactSetting(QStringLiteral("邮箱文字"), QStringLiteral("邮箱：") + 建议邮箱());
}

QString 建议邮件正文()
{
    return QStringLiteral("软件名称：") + platform::应用程序标题 + QStringLiteral(" 姓名：") + QString(10, u' ')
        + QStringLiteral(" Email：") + QString(11, u' ') + QStringLiteral(" 联系地址：") + QString(11, u' ')
        + QStringLiteral(" 邮编：") + QString(14, u' ') + QStringLiteral(" 电话：") + QString(20, u' ')
        + QStringLiteral(" 日期：") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

QUrl 建议邮件链接()
{
    const QString to = 建议邮箱().trimmed();
    // Without a main address there is no link, even when cc or bcc is set; 写建议邮件 then opens
    // nothing.
    if (to.isEmpty())
        return {};
    QList<QByteArray> items;
    if (const QString cc = 抄送邮箱().trimmed(); !cc.isEmpty())
        items << queryItem("cc", cc);
    if (const QString bcc = 密送邮箱().trimmed(); !bcc.isEmpty())
        items << queryItem("bcc", bcc);
    items << queryItem("subject", QStringLiteral("我要对[") + platform::应用程序标题 + QStringLiteral("]提建议"));
    items << queryItem("body", 建议邮件正文());
    // The "@" of the main address stays readable, while queryItem encodes it: a cc of a@b becomes
    // cc=a%40b. Subject and body are always present, so something always follows the "?".
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(to, "@") + '?' + items.join('&');
    // The bytes are already encoded; strict parsing yields an invalid URL for malformed input
    // instead of repairing it.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

}  // namespace contact

void 新窗口打开网址(const QString& 网址)
{
    const QString address = 网址.trimmed();
    if (address.isEmpty())
        return;
    // fromUserInput adds a missing scheme, so a bare host name opens as a web page too.
    platform::openUrl(QUrl::fromUserInput(address));
}

void 写建议邮件(QWidget*)
{
    const QUrl link = contact::建议邮件链接();
    if (link.isValid() && !link.isEmpty())
        platform::openUrl(link);
}

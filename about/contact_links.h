#pragma once
// The maker's web pages and the feedback mail. The addresses and the contact texts of the
// about box are settings of the group "联系方式"; their defaults are placeholders.
#include <QString>
#include <QUrl>

class QWidget;

namespace contact {

inline const QString kGroup = QStringLiteral("联系方式");

QString 主页网址();      // the document window's banner picture
QString 定制软件网址();  // the frame's menu "定制软件"
QString 支持网站网址();  // the about box's "青禾软件园：" line
QString 第二网站网址();  // the about box's "青禾网：" line
QString 建议邮箱();      // the feedback mail's main address
QString 抄送邮箱();
QString 密送邮箱();

// The about box's contact texts; an empty one is not shown.
QString 作者署名();      // Label1
QString 电话文字();      // Label3
QString 即时通讯文字();  // Label5
QString 其他联系文字();  // Label6
QString 邮箱文字();      // Label4

// The text of the feedback mail for today.
QString 建议邮件正文();
// The mailto link of the feedback mail, correctly percent-encoded; empty without an address.
QUrl 建议邮件链接();

}  // namespace contact

// Opens the address in the user's browser. Every failure is ignored; an empty address does
// nothing.
void 新窗口打开网址(const QString& 网址);
// Opens the user's mail program with the prepared feedback mail. Every failure is ignored.
void 写建议邮件(QWidget* owner);

#include "document/declaration_view.h"

#include "document/preview_browser.h"
#include "document/view_style.h"
#include "editing/rule_check.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "preview/preview.h"
#include "texttools/find_and_save.h"
#include "widgets/list_view.h"
#include "widgets/rich_text.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

DeclarationView::DeclarationView(QWidget* tab)
{
    selector_ = new QLabel(QStringLiteral("0"), tab);
    selector_->setObjectName(QStringLiteral("Label3"));
    selector_->setFont(宋体(10.5, true));
    selector_->setTextFormat(Qt::PlainText);

    declarations_ = new QTreeWidget(tab);
    设置列表外观(declarations_, QStringLiteral("ListView2"));
    const QStringList headers{QStringLiteral("属性"), QStringLiteral("值")};
    declarations_->setColumnCount(int(headers.size()));
    declarations_->setHeaderLabels(headers);
    for (int c = 0; c < declarations_->columnCount(); ++c)
        declarations_->setColumnWidth(c, twips::缇转像素X(*tab, 4000));

    text_ = new QPlainTextEdit(tab);
    text_->setObjectName(QStringLiteral("Text4"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFont(宋体(10.5));

    preview_ = new html::PreviewBrowser(tab);
    preview_->setObjectName(QStringLiteral("WebBrowser1"));
}

void DeclarationView::清空()
{
    text_->clear();
    selector_->clear();
    declarations_->clear();
}

QString DeclarationView::显示(const 规则内容& rule)
{
    selector_->setText(rule.选择符);
    QList<QTreeWidgetItem*> rows;
    for (const 声明内容& d : rule.声明)
        rows.append(new QTreeWidgetItem(QStringList{d.属性名, d.属性值}));
    declarations_->addTopLevelItems(rows);
    const QString text = 单条规则文本(rule.选择符, rule.声明, kCrLf) + kCrLf;
    text_->setPlainText(rich_text::统一换行(text));
    return text;
}

void DeclarationView::预览规则(QWidget* owner, const 规则内容& rule, const QString& text)
{
    const QString cssPath = platform::dataFilePath(QStringLiteral("temp.css"));
    QString error;
    if (!写入文本文件(cssPath, text, QByteArray(), &error)) {
        platform::showMessage(owner, QStringLiteral("无法写入预览用的样式文件 temp.css，"
                                                    "本次不显示效果预览。\n")
                                         + error);
        return;
    }
    QList<预览声明> 声明;
    for (const 声明内容& d : rule.声明)
        声明.append({d.属性名, d.属性值});
    显示效果预览(*preview_, cssPath, rule.选择符, 声明);
}

void DeclarationView::适应列宽()
{
    MListView::AutoSizeColumns(declarations_, MListView::LVSCW_AUTOSIZE_USEHEADER);
}

void DeclarationView::显示效果预览(html::PreviewBrowser& web, const QString& Css路径, const QString& 规则名,
                                   const QList<预览声明>& 声明)
{
    // The page goes into the document the browser holds now, after it was sent to
    // about:blank; closing the document makes it the page the browser shows.
    const 预览页面 page = 生成预览页面(规则名, 声明);
    html::Document* doc = web.document();
    web.navigate(QStringLiteral("about:blank"));
    if (doc == nullptr)
        return;
    doc->open(QStringLiteral("text/html"));
    doc->write(page.开头);
    doc->write(page.元素);
    doc->write(page.结尾);
    doc->createStyleSheet(Css路径);
    doc->close();
    web.refresh();
}

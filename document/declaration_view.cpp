/*
 * Shows one rule: its selector, declarations and text, a browser preview, and a tree of its
 * matches on the checked pages. The widgets are children of the tab given to the constructor and
 * are filled by separate calls. 显示 fills the first three and returns the rule's text; 预览规则 writes
 * the text it is given to temp.css, which the preview page then takes as its style sheet. The page
 * tree has its own pair, 显示页面匹配 and 清空页面匹配, and is not touched by 清空.
 */
#include "document/declaration_view.h"

#include "document/coverage_controller.h"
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

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The most pages the page list names; the rest are counted in one row.
constexpr std::size_t kPagesListed = 1000;
// A list of this many pages or fewer has its selectors shown under every page.
constexpr std::size_t kPagesOpened = 20;

QString 次数(qint64 n)
{
    // A negative number stands for no count, while 0 is a real count: -1 gives a dash and 0 gives
    // "0".
    return n < 0 ? QStringLiteral("—") : QString::number(n);
}

QTreeWidgetItem* 行(QTreeWidgetItem* parent, const QString& what, const QString& count, const QString& tip = {})
{
    auto* item = new QTreeWidgetItem(parent, {what, count});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The text doubles as the tip, so an address cut off by the column can still be read in full.
    item->setToolTip(0, tip.isEmpty() ? what : tip);
    item->setToolTip(1, tip.isEmpty() ? what : tip);
    return item;
}

}  // namespace

DeclarationView::DeclarationView(QWidget* tab)
{
    selector_ = new QLabel(QStringLiteral("0"), tab);
    selector_->setObjectName(QStringLiteral("Label3"));
    selector_->setFont(宋体(10.5, true));
    // Without this QLabel guesses the format, and text that looks like markup would be rendered
    // instead of shown.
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

    pages_ = new QTreeWidget(tab);
    设置列表外观(pages_, QStringLiteral("页面匹配"));
    pages_->setAccessibleName(QStringLiteral("各网页匹配的元素"));
    pages_->setRootIsDecorated(true);
    pages_->setItemsExpandable(true);
    pages_->setHeaderLabels({QStringLiteral("网页"), QStringLiteral("匹配元素")});
    // The address takes the room the count leaves.
    pages_->header()->setStretchLastSection(false);
    pages_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    pages_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

void DeclarationView::清空页面匹配()
{
    pages_->clear();
}

void DeclarationView::显示页面匹配(const coverage::规则结果* result, const std::vector<coverage::覆盖报告::页面项>& pages)
{
    using coverage::结论;
    // Repainting stops while up to 1000 pages and their selectors are added. Every branch runs on
    // to the call at the end that turns it on again; a return in between would leave the list
    // frozen.
    pages_->setUpdatesEnabled(false);
    pages_->clear();
    QTreeWidgetItem* root = pages_->invisibleRootItem();
    if (result == nullptr) {
        行(root, QStringLiteral("未判定"), QStringLiteral("—"),
          QStringLiteral("这条规则不在检查过的样式表中，或者它的选择符是检查之后改的：再检查一次页面使用情况就会判定。"));
    } else if (result->各页.isEmpty()) {
        // @font-face and @keyframes: used when a used rule names them.
        行(root, QStringLiteral("按名称判定：") + 结论说明(result->判定), QStringLiteral("—"),
          result->判定 == 结论::使用 ? QStringLiteral("有已使用的规则用到它的名称。")
                                      : QStringLiteral("没有已使用的规则用到它的名称。"));
    } else {
        QString verdict = 结论说明(result->判定);
        if (result->只在不符媒体下)
            verdict += QStringLiteral("（只在不符合页面宽度的媒体查询下匹配）");
        const bool unknown = result->判定 == 结论::未知;
        QTreeWidgetItem* all =
            行(root, QStringLiteral("全部 %1 个网页：%2").arg(pages.size()).arg(verdict), unknown ? QStringLiteral("—") : 次数(result->合计),
              unknown ? QStringLiteral("网页的浏览器无法解析这条规则的选择符，无法判断它是否用到。") : QString());
        for (const coverage::选择符结果& s : result->各选择符)
            行(all, s.选择符, s.判定 == 结论::未知 ? QStringLiteral("—") : 次数(s.合计), s.选择符 + QStringLiteral("：") + 结论说明(s.判定));
        all->setExpanded(true);
        // With 1500 pages the first 1000 get a row each and the last row counts the other 500; the
        // row of totals still speaks of all 1500.
        const std::size_t listed = std::min(pages.size(), kPagesListed);
        for (std::size_t p = 0; p < listed; ++p) {
            const coverage::覆盖报告::页面项& page = pages[p];
            // 各页 runs parallel to pages; a page past its end is taken as -1, the same as one
            // without a count, and shows a dash.
            const qint64 n = qsizetype(p) < result->各页.size() ? result->各页[qsizetype(p)] : -1;
            QString tip = page.地址;
            if (n < 0)
                tip += QStringLiteral("\n") + (page.说明.isEmpty() ? QStringLiteral("没有在这个网页上判定。") : page.说明);
            else if (page.状态 == u"unsettled")
                tip += QStringLiteral("\n网页在等待期限内没有静止下来，按期限到时的样子计数。");
            QTreeWidgetItem* item = 行(root, page.地址, 次数(n), tip);
            for (const coverage::选择符结果& s : result->各选择符) {
                const qint64 m = qsizetype(p) < s.各页.size() ? s.各页[qsizetype(p)] : -1;
                行(item, s.选择符, 次数(m));
            }
            // 20 pages are all opened, 21 are all closed: the full number of pages decides, not
            // the position of the row.
            item->setExpanded(pages.size() <= kPagesOpened);
        }
        if (pages.size() > listed)
            行(root, QStringLiteral("……另有 %1 个网页").arg(pages.size() - listed), QString());
    }
    pages_->setUpdatesEnabled(true);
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
    // The rows are added to those already there, while the label and the text box are replaced, so
    // 清空 has to run before another rule is shown.
    declarations_->addTopLevelItems(rows);
    const QString text = 单条规则文本(rule.选择符, rule.声明, kCrLf) + kCrLf;
    // The box gets the text through 统一换行; the returned text keeps the CR LF line ends it was built
    // with.
    text_->setPlainText(rich_text::统一换行(text));
    return text;
}

void DeclarationView::预览规则(QWidget* owner, const 规则内容& rule, const QString& text)
{
    const QString cssPath = platform::dataFilePath(QStringLiteral("temp.css"));
    QString error;
    // A failed write returns before the browser is touched, so the new rule is not previewed
    // against a temp.css that does not hold it.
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
    // The navigation has been asked for by now, so without a document the preview is just sent to
    // the blank page.
    if (doc == nullptr)
        return;
    doc->open(QStringLiteral("text/html"));
    doc->write(page.开头);
    doc->write(page.元素);
    doc->write(page.结尾);
    // The sheet is attached by its path, so the file must be on disk by now; 预览规则 writes it first.
    // It goes in before close(), which ends the writing of the page.
    doc->createStyleSheet(Css路径);
    doc->close();
    web.refresh();
}

#include "document/document_opening.h"

#include "document/document_saver.h"
#include "document/header_view.h"
#include "document/old_text_pane.h"
#include "document/page_progress.h"
#include "document/page_view.h"
#include "document/rule_editing.h"
#include "document/rule_list_view.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "web/browser.h"
#include "web/loading.h"

#include <QTimer>
#include <QWidget>
#include <utility>

DocumentOpening::DocumentOpening(const 视图& views) : v_(views)
{
    v_.载入器.设置原文预建([this](const QStringList& texts) { return v_.原内容.预建(texts); });
    connect(&v_.载入器, &DocumentLoader::readingStarted, &v_.原内容, &OldTextPane::等待原文);
    connect(&v_.载入器, &DocumentLoader::loadEnded, &v_.原内容, &OldTextPane::不再等待原文);
    connect(&v_.载入器, &DocumentLoader::sourceRead, &v_.保存器,
            [this](const QString& path, const QByteArray&, const QString& text, const QByteArray& bytes,
                   const 源格式& format, bool bytesRead) { v_.保存器.记录源文件(path, text, bytes, format, bytesRead); });
    // Said once the load is over and its own messages are answered.
    connect(&v_.载入器, &DocumentLoader::sourceRead, this,
            [this] { QTimer::singleShot(0, this, [this] { v_.保存器.说明无法解读的字节(&v_.窗口); }); });
    connect(&v_.载入器, &DocumentLoader::sheetsRead, this, &DocumentOpening::填入提取结果);
    connect(&v_.载入器, &DocumentLoader::rulesRead, this, &DocumentOpening::换上规则);
}

void DocumentOpening::准备加载()
{
    v_.头部.清空样式表();
    v_.原内容.清空();
    v_.保存器.忘记源文件();
    设置规则表(新规则表());
    开始编辑({});
    emit loadBegun();
}

void DocumentOpening::设置规则表(规则表 table)
{
    v_.规则列表.显示(nullptr);  // no row reads the table while it is replaced
    v_.规则数组 = std::move(table);
    v_.规则列表.显示(&v_.规则数组);
}

void DocumentOpening::开始编辑(const QList<qsizetype>& 面板序号)
{
    v_.编辑.重新开始(面板序号);
    v_.保存器.记下基线();
}

void DocumentOpening::打开单个CSS文件(const QString& 路径)
{
    准备加载();
    v_.载入器.打开单个CSS文件(路径);
}

void DocumentOpening::打开多个CSS文件(const QStringList& 多文件)
{
    准备加载();
    v_.载入器.打开多个CSS文件(多文件);
}

void DocumentOpening::打开网页(const QString& 路径)
{
    准备加载();
    auto* 进度 = new PageProgress(&v_.窗口, 路径, 网页等待上限);
    html::Browser* web1 = &v_.载入器.浏览器();
    connect(web1, &html::Browser::sheetsProgress, 进度, &PageProgress::setProgress);
    connect(进度, &PageProgress::cancelRequested, web1, &html::Browser::cancel);
    connect(&v_.载入器, &DocumentLoader::pageLoaded, 进度, &PageProgress::finish);
    v_.载入器.打开网页(路径);
}

void DocumentOpening::填入提取结果(const 提取结果& 结果, const QList<样式表文本>& 样式表,
                                   const QList<qsizetype>& 面板序号,
                                   const std::shared_ptr<rich_text::后台文档>& 预建, bool 规则随后)
{
    设置规则表(结果.规则数组);
    v_.头部.填入样式表(结果.样式表);
    样式表名称_.clear();
    for (const 样式表条目& sheet : 结果.样式表)
        样式表名称_.append(sheet.entry);
    // The page tab keeps the sheets' addresses and imports (a document of several files is
    // emptied once it is read).
    v_.页面页.记下样式表(*v_.载入器.浏览器().document());
    // Bold from the first heading on, for everything after it.
    if (!样式表.isEmpty())
        v_.原内容.填入(样式表, 预建);
    // The table's sheets are those of the pane that were parsed; the rule list names each as
    // the sheet list does.
    面板序号_ = 面板序号;
    v_.规则列表.设置样式表名称(表样式表名称());
    载入规则表_ = v_.规则数组;
    开始编辑(面板序号_);
    if (规则随后) {
        v_.规则列表.显示说明(QStringLiteral("正在分解规则……"));
        emit noteShown();
    }
}

void DocumentOpening::换上规则(const 规则表& table)
{
    // The list shows the new table once, when it is filled.
    v_.规则列表.显示(nullptr);
    v_.规则数组 = table;
    载入规则表_ = v_.规则数组;
    // The editor learns the table's sheets now; what the pane holds stays as it is (text typed
    // meanwhile is not taken as saved).
    v_.编辑.重新开始(面板序号_);
    emit rulesArrived();
}

void DocumentOpening::重新读入文件(const QString& 路径, bool 先问)
{
    // The file's text takes the place of whatever the pane holds: changes not saved yet are not
    // thrown away without asking.
    if (先问 && v_.保存器.有未保存修改()
        && !platform::askYesNo(&v_.窗口, QStringLiteral("文档有未保存的修改，重新打开会放弃这些修改。是否继续？"), {},
                               platform::MessageResult::No))
        return;
    // The rules go back to what the load made of the file: the edits go with the text.
    设置规则表(载入规则表_);
    emit rulesReset();
    v_.原内容.清空();
    if (!判断文件存在(路径)) {
        // Nothing was read: 保存 must not write the empty pane there.
        v_.保存器.忘记源文件();
        platform::showMessage(&v_.窗口, QStringLiteral("是网址或者文件不存在！"));
        return;
    }
    html::StyleSheet sheet;
    QString error;
    if (!html::readStyleSheetFile(路径, &sheet, &error)) {
        v_.保存器.忘记源文件();
        platform::showMessage(&v_.窗口, error);
        return;
    }
    v_.原内容.填入原文(sheet.cssText);
    v_.保存器.记录源文件(路径, sheet.encoding, sheet.cssText);
    // The pane holds the file as it is now: nothing is unsaved. Its rules can be edited again
    // when the file is still the text that was taken apart.
    开始编辑(面板序号_);
    v_.保存器.说明无法解读的字节(&v_.窗口);
}

QStringList DocumentOpening::表样式表名称() const
{
    QStringList names;
    for (const qsizetype pane : std::as_const(面板序号_))
        names.append(样式表名称_.value(pane));
    return names;
}

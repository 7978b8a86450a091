#include "document/document_loader.h"

#include "document/background_extraction.h"
#include "rules/html_document.h"
#include "store/database_engine.h"
#include "web/browser.h"
#include "web/loading.h"
#include "widgets/rich_text.h"

#include <QPointer>

namespace {

// From this much sheet text on, the rules are taken apart on a worker thread while the sheets'
// texts are already shown (the 3.9 MB corpus takes a few hundred milliseconds with its store);
// a smaller document is taken apart at once.
constexpr qsizetype kBackgroundFrom = 512 * 1024;

qsizetype 文本总长(const html::Document& doc)
{
    qsizetype size = 0;
    for (int i = 0; i < doc.styleSheets().length(); ++i)
        size += doc.styleSheets().item(i)->cssText.size();
    return size;
}

QStringList 样式表文本列表(const html::Document& doc)
{
    QStringList texts;
    const auto& sheets = doc.styleSheets();
    for (int i = 0; i < sheets.length(); ++i) {
        if (const html::StyleSheet* sheet = sheets.item(i))
            texts << sheet->cssText;
    }
    return texts;
}

}  // namespace

DocumentLoader::DocumentLoader() : web1_(std::make_unique<html::Browser>()), 后台起点_(kBackgroundFrom) {}

DocumentLoader::~DocumentLoader()
{
    后台分解_.reset();
}

void DocumentLoader::设置原文预建(原文预建 prebuild)
{
    预建_ = std::move(prebuild);
}

void DocumentLoader::设置后台起点(qsizetype characters)
{
    后台起点_ = characters;
}

void DocumentLoader::准备()
{
    web1_->setSilent(true);
    web1_->navigate(QStringLiteral("about:blank"));
}

void DocumentLoader::打开单个CSS文件(const QString& 路径)
{
    html::Document* doc = 载入单个文件(*web1_, 路径);
    if (doc == nullptr) {
        emit loadEnded();
        return;
    }
    const auto& sheets = doc->styleSheets();
    if (const html::StyleSheet* sheet = sheets.item(sheets.length() - 1))
        emit sourceRead(路径, sheet->encoding, sheet->cssText);
    分解并显示(*doc);
}

void DocumentLoader::打开多个CSS文件(const QStringList& 多文件)
{
    html::Document* doc = 载入多个文件(*web1_, 多文件);
    const QPointer<DocumentLoader> self(this);
    if (doc != nullptr)
        分解并显示(*doc);
    if (self.isNull())
        return;
    web1_->navigate(QStringLiteral("about:blank"));
    if (doc == nullptr)
        emit loadEnded();
}

void DocumentLoader::打开网页(const QString& 路径)
{
    正在加载_ = true;
    const QPointer<DocumentLoader> self(this);
    载入网页(*web1_, 路径, [self](html::Document* doc) {
        // A loader gone while its page was loading (its window closed): nothing runs into it.
        if (self.isNull())
            return;
        self->正在加载_ = false;
        emit self->pageLoaded();
        if (self.isNull())
            return;
        if (doc != nullptr)
            self->分解并显示(*doc);
        else
            emit self->loadEnded();
    });
}

void DocumentLoader::分解并显示(const html::Document& doc)
{
    const std::unique_ptr<rich_text::后台文档> 预建 = 预建_ ? 预建_(样式表文本列表(doc)) : nullptr;
    const QPointer<DocumentLoader> self(this);
    if (文本总长(doc) < 后台起点_ && !后台分解::有进行中()) {
        const 提取结果 结果 = 加载DocCss到数组(doc);
        // The extraction's message box runs events of its own: the window may have been
        // closed meanwhile.
        if (self.isNull())
            return;
        交出样式表(结果, doc, 预建.get(), false);
        if (!self.isNull())
            emit loadEnded();
        return;
    }
    // The sheets' texts are handed over at once; the rules follow when the worker is done.
    std::unique_ptr<db::Connection> cnn;
    const bool 库失败 = !打开分解连接(cnn);
    分解准备 prepared = 准备分解(doc);
    if (self.isNull())
        return;
    提取结果 sheets;
    sheets.样式表 = prepared.样式表;
    交出样式表(sheets, doc, 预建.get(), true);
    if (self.isNull())
        return;
    后台分解_ = std::make_unique<后台分解>(std::move(prepared), std::move(cnn), 库失败);
    后台分解_->完成时(this, [this] { 换上分解结果(); });
}

void DocumentLoader::交出样式表(const 提取结果& result, const html::Document& doc,
                                rich_text::后台文档* prebuilt, bool rulesFollow)
{
    QList<样式表文本> sheets;
    QList<qsizetype> parsed;
    for (qsizetype p = 0; p < result.样式表.size(); ++p) {
        const html::StyleSheet* sheet = doc.styleSheets().item(result.样式表[p].index);
        sheets.append({result.样式表[p].heading, sheet != nullptr ? sheet->cssText : QString()});
        if (sheet != nullptr && sheet->parsed)
            parsed.append(p);
    }
    emit sheetsRead(result, sheets, parsed, prebuilt, rulesFollow);
}

void DocumentLoader::换上分解结果()
{
    if (后台分解_ == nullptr)
        return;
    // Ending the walk may show messages, whose event loop may close the window: the walk is
    // held here meanwhile.
    const std::unique_ptr<后台分解> job = std::move(后台分解_);
    const QPointer<DocumentLoader> self(this);
    const 提取结果 结果 = job->结束();
    if (self.isNull())
        return;
    emit rulesRead(结果.规则数组);
}

#include "document/document_loader.h"

#include "document/background_extraction.h"
#include "platform/completion.h"
#include "platform/whole_file.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "store/database_engine.h"
#include "web/browser.h"
#include "web/loading.h"
#include "widgets/rich_text.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <thread>

namespace {

// From this much sheet text on, the rules are taken apart on a worker thread while the sheets'
// texts are already shown (the 3.9 MB corpus takes a few hundred milliseconds with its store);
// a smaller document is taken apart at once.
constexpr qsizetype kBackgroundFrom = 512 * 1024;
// From this many bytes of local files on, they are read, decoded and parsed on a worker thread
// (a 64 MB file takes the better part of a second); smaller ones at once.
constexpr qint64 kBackgroundReadFrom = 1024 * 1024;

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

源文件字节 读源文件字节(const QString& path, const QByteArray& encoding)
{
    源文件字节 out;
    QFile file(path);
    out.字节 = file.open(QIODevice::ReadOnly) ? platform::readWholeFile(file) : QByteArray();
    out.读到了 = file.error() == QFileDevice::NoError;
    out.格式 = 识别源格式(out.字节, encoding);
    return out;
}

}  // namespace

// Local files read, decoded and parsed on a worker thread, in order: 已解码 once every text is
// decoded (the pane's document can be built from them while the parse goes on), 已读完 once
// every sheet is parsed. What the worker made is taken on the thread that started it.
class 后台读取 {
public:
    后台读取(QStringList paths, bool bytes) : paths_(std::move(paths)), 结果_(paths_.size())
    {
        worker_ = std::thread([this, bytes] {
            for (qsizetype i = 0; i < paths_.size(); ++i)
                结果_[i].ok = html::readStyleSheetFile(paths_.at(i), &结果_[i].sheet, &结果_[i].error);
            已解码.完成();
            if (bytes && !paths_.isEmpty() && 结果_[0].ok)
                字节_ = 读源文件字节(paths_.at(0), 结果_[0].sheet.encoding);
            for (结果& r : 结果_) {
                if (r.ok)
                    html::fillRules(&r.sheet, r.sheet.cssText);
            }
            已读完.完成();
        });
    }
    ~后台读取()
    {
        if (worker_.joinable())
            worker_.join();
    }
    后台读取(const 后台读取&) = delete;
    后台读取& operator=(const 后台读取&) = delete;

    // After 已解码: the texts decoded, in order (those of the files that could be read).
    QStringList 文本() const
    {
        QStringList texts;
        for (const 结果& r : 结果_) {
            if (r.ok)
                texts << r.sheet.cssText;
        }
        return texts;
    }
    // After 已读完: each file's sheet into doc in order, and the messages of those that could not
    // be read, as 读入多个文件 gives them.
    QStringList 放入(html::Document& doc)
    {
        worker_.join();
        QStringList errors;
        for (qsizetype i = 0; i < paths_.size(); ++i) {
            结果& r = 结果_[i];
            if (r.ok)
                doc.styleSheets().append(std::move(r.sheet));
            else
                errors.append(r.error.isEmpty() ? QStringLiteral("无法读取CSS文件：") + paths_.at(i) : r.error);
        }
        return errors;
    }

    // After 已读完: the first file's bytes.
    const 源文件字节& 字节() const { return 字节_; }

    完成通知 已解码;
    完成通知 已读完;

private:
    struct 结果 {
        bool ok = false;
        html::StyleSheet sheet;
        QString error;
    };
    const QStringList paths_;
    std::vector<结果> 结果_;
    源文件字节 字节_;
    std::thread worker_;
};

DocumentLoader::DocumentLoader()
    : web1_(std::make_unique<html::Browser>()), 后台起点_(kBackgroundFrom), 后台读取起点_(kBackgroundReadFrom)
{
}

DocumentLoader::~DocumentLoader()
{
    后台读取_.reset();
    后台分解_.reset();
}

void DocumentLoader::设置后台读取起点(qint64 bytes)
{
    后台读取起点_ = bytes;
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

namespace {

qint64 文件总大小(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            total += QFileInfo(path).size();
    }
    return total;
}

}  // namespace

void DocumentLoader::后台读入(const QStringList& paths, bool bytes, std::function<void(html::Document*)> done)
{
    QStringList entries;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            entries << path;
    }
    // Said before the worker starts: what is prepared then is prepared in a small and quiet process.
    emit readingStarted();
    后台读取_ = std::make_unique<后台读取>(entries, bytes);
    读取预建_.reset();
    后台读取* const job = 后台读取_.get();
    job->已解码.完成时(this, [this, job] {
        // The pane's document is built from the texts while they are parsed.
        if (后台读取_.get() == job && 预建_)
            读取预建_ = 预建_(job->文本());
    });
    job->已读完.完成时(this, [this, job, done = std::move(done)] {
        if (后台读取_.get() == job)
            读入完成(done);
    });
}

void DocumentLoader::读入完成(std::function<void(html::Document*)> done)
{
    const std::unique_ptr<后台读取> job = std::move(后台读取_);
    html::Document* doc = web1_->document();
    const QStringList errors = job->放入(*doc);
    读取字节_ = job->字节();
    const QPointer<DocumentLoader> self(this);
    if (!errors.isEmpty())
        platform::showMessage(nullptr, errors.join(QLatin1Char('\n')), platform::MessageIcon::Critical);
    // The message's event loop may have closed the window.
    if (self.isNull())
        return;
    done(doc);
}

void DocumentLoader::打开单个CSS文件(const QString& 路径)
{
    const auto 读完 = [this, 路径](html::Document* doc) {
        const auto& sheets = doc->styleSheets();
        const QPointer<DocumentLoader> self(this);
        if (const html::StyleSheet* sheet = sheets.item(sheets.length() - 1)) {
            const 源文件字节 bytes = std::move(读取字节_);
            emit sourceRead(路径, sheet->encoding, sheet->cssText, bytes.字节, bytes.格式, bytes.读到了);
        }
        if (!self.isNull())
            分解并显示(*doc, std::move(读取预建_));
    };
    if (文件总大小({路径}) >= 后台读取起点_) {
        后台读入({路径}, true, 读完);
        return;
    }
    html::Document* doc = 载入单个文件(*web1_, 路径);
    if (doc == nullptr) {
        emit loadEnded();
        return;
    }
    const auto& sheets = doc->styleSheets();
    if (const html::StyleSheet* sheet = sheets.item(sheets.length() - 1))
        读取字节_ = 读源文件字节(路径, sheet->encoding);
    读完(doc);
}

void DocumentLoader::打开多个CSS文件(const QStringList& 多文件)
{
    const auto 读完 = [this](html::Document* doc) {
        const QPointer<DocumentLoader> self(this);
        if (doc != nullptr)
            分解并显示(*doc, std::move(读取预建_));
        if (self.isNull())
            return;
        web1_->navigate(QStringLiteral("about:blank"));
        if (doc == nullptr)
            emit loadEnded();
    };
    if (文件总大小(多文件) >= 后台读取起点_) {
        后台读入(多文件, false, 读完);
        return;
    }
    读完(载入多个文件(*web1_, 多文件));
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

void DocumentLoader::分解并显示(const html::Document& doc, std::shared_ptr<rich_text::后台文档> prebuilt)
{
    const std::shared_ptr<rich_text::后台文档> 预建 =
        prebuilt != nullptr ? std::move(prebuilt) : 预建_ ? 预建_(样式表文本列表(doc)) : nullptr;
    const QPointer<DocumentLoader> self(this);
    if (文本总长(doc) < 后台起点_ && !后台分解::有进行中()) {
        const 提取结果 结果 = 加载DocCss到数组(doc);
        // The extraction's message box runs events of its own: the window may have been
        // closed meanwhile.
        if (self.isNull())
            return;
        交出样式表(结果, doc, 预建, false);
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
    交出样式表(sheets, doc, 预建, true);
    if (self.isNull())
        return;
    后台分解_ = std::make_unique<后台分解>(std::move(prepared), std::move(cnn), 库失败);
    后台分解_->完成时(this, [this] { 换上分解结果(); });
}

void DocumentLoader::交出样式表(const 提取结果& result, const html::Document& doc,
                                const std::shared_ptr<rich_text::后台文档>& prebuilt, bool rulesFollow)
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

#pragma once
// The loading of a document window's source, in its three ways: one stylesheet file, several
// files into one document, or a web page with the wait for it (web/loading.h reads them into
// the hidden engine Web1, which the loader owns). Big files are read, decoded and parsed on a
// worker thread (the old-text pane's document is built from their text meanwhile) while the
// window stays usable. Each way then takes the rules apart (加载DocCss到数组): at once for a
// small document; for a big one the sheets' texts are handed over first and the rules are taken
// apart on a worker thread (document/background_extraction.h).
//
// What the loader read is told through its signals, in this order: readingStarted (files read
// on a worker, as the load begins), sourceRead (one file), pageLoaded (a web page), sheetsRead,
// then loadEnded, or, when the rules follow from the worker, rulesRead; a source that gave no
// document goes straight to loadEnded. It shows messages through the dialog seam and needs no
// window.
#include "document/old_text_pane.h"
#include "rules/extraction.h"
#include "texttools/find_and_save.h"
#include "widgets/rich_text.h"  // the signals' types are complete where they are connected

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class 后台分解;
class 后台读取;

namespace html {
class Browser;
class Document;
}  // namespace html

// The names the signals carry (moc reads ASCII names only).
using ExtractionResult = 提取结果;
using RuleTable = 规则表;
using PaneSheets = QList<样式表文本>;
using PreparedText = rich_text::后台文档;
using SourceFormat = 源格式;

// A file's bytes as they are, read once more after its text: with nothing edited, 保存 writes
// exactly these, whatever the decoding made of them; whether they could be read, and their format.
struct 源文件字节 {
    QByteArray 字节;
    源格式 格式;
    bool 读到了 = false;
};

class DocumentLoader : public QObject {
    Q_OBJECT
public:
    DocumentLoader();
    // A walk still running is waited for and ended: what it recorded is committed.
    ~DocumentLoader() override;

    // The hidden engine the sources are read into (Web1).
    html::Browser& 浏览器() { return *web1_; }

    // Starts building, on a worker, the old-text pane's document from the sheets' texts; it is
    // handed over with sheetsRead. Without one nothing is prepared.
    using 原文预建 = std::function<std::shared_ptr<rich_text::后台文档>(const QStringList& texts)>;
    void 设置原文预建(原文预建 prebuild);
    // From how much sheet text on the rules are taken apart on a worker (512 KB unless changed).
    void 设置后台起点(qsizetype characters);
    // From how many bytes of local files on they are read on a worker (1 MB unless changed).
    void 设置后台读取起点(qint64 bytes);

    // The engines on an empty page, silent.
    void 准备();
    // Mode 1: the file.
    void 打开单个CSS文件(const QString& 路径);
    // Mode 2: every non-empty entry, in order, into one document; the engine is back on an
    // empty page afterwards.
    void 打开多个CSS文件(const QStringList& 多文件);
    // Mode 3: the page, within the wait (web/loading.h); returns at once.
    void 打开网页(const QString& 路径);

    // True while a web page is being waited for.
    bool 正在加载() const { return 正在加载_; }
    // True while the files are being read on the worker, or the rules taken apart there: the
    // rules follow.
    bool 正在分解() const { return 后台分解_ != nullptr || 后台读取_ != nullptr; }

Q_SIGNALS:
    // Modes 1 and 2: the files are about to be read on a worker; the other signals follow.
    void readingStarted();
    // Mode 1: the file was read as encoding into text; bytes are the file's bytes in format
    // (bytesRead: they could be read).
    void sourceRead(const QString& path, const QByteArray& encoding, const QString& text, const QByteArray& bytes,
                    const SourceFormat& format, bool bytesRead);
    // Mode 3: the wait for the page has ended; its sheets are taken apart next.
    void pageLoaded();
    // The document's sheets with their rules, or, when rulesFollow, without them
    // (result.规则数组 holds the placeholder alone): result.样式表 names them in pane order,
    // sheets holds each one's heading and text for the old-text pane, and parsed the pane
    // sheets the rules come from (the table's sheet k is pane sheet parsed[k]). prebuilt is the
    // pane's document from 原文预建, if any (it may still be being built).
    void sheetsRead(const ExtractionResult& result, const PaneSheets& sheets, const QList<qsizetype>& parsed,
                    const std::shared_ptr<PreparedText>& prebuilt, bool rulesFollow);
    // The rules taken apart on the worker, after a sheetsRead with rulesFollow.
    void rulesRead(const RuleTable& table);
    // The load is over: after sheetsRead without rulesFollow, or when there was nothing to read.
    void loadEnded();

private:
    // Reads the files on a worker (with bytes, also the first one's bytes as they are); then as
    // 读入多个文件, and done(document) once they are in.
    void 后台读入(const QStringList& paths, bool bytes, std::function<void(html::Document*)> done);
    void 读入完成(std::function<void(html::Document*)> done);
    void 分解并显示(const html::Document& doc, std::shared_ptr<rich_text::后台文档> prebuilt = nullptr);
    void 交出样式表(const 提取结果& result, const html::Document& doc,
                    const std::shared_ptr<rich_text::后台文档>& prebuilt, bool rulesFollow);
    void 换上分解结果();

    std::unique_ptr<html::Browser> web1_;
    原文预建 预建_;
    qsizetype 后台起点_;
    qint64 后台读取起点_;
    bool 正在加载_ = false;
    std::unique_ptr<后台读取> 后台读取_;  // the files being read on a worker thread
    std::shared_ptr<rich_text::后台文档> 读取预建_;  // the pane's document built from their text
    源文件字节 读取字节_;  // the single file's bytes, while they are handed over
    std::unique_ptr<后台分解> 后台分解_;  // the rules being taken apart on a worker thread
};

#pragma once
// A check of pages: each page is loaded (its scripts run), then asked how many elements each
// selector of the sheets it is judged on matches. Up to a given number of pages are under way
// at once. The sheets are given (a document's sheets, the files named on the command line:
// every page is judged on all of them), or they are the sheets the pages load: each page is
// then judged on its own sheets, each sheet read once however many pages load it (a linked one
// by its address, a sheet inside the page by its text).
//
// The pages themselves are loaded elsewhere (web/coverage_page.h): the run sees them through
// 检查页面, and the linked sheets it reads through 样式表读取器.
#include "coverage/judgement.h"
#include "coverage/matches.h"
#include "coverage/report.h"
#include "rules/html_document.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace coverage {

class 检查页面 {
public:
    struct 样式表项 {
        bool 内嵌 = false;
        QString 地址;  // a link's absolute address
        QString 文本;  // a sheet inside the page
        QString 媒体;  // its media attribute ("" or "all": none)
        QString 说明;  // why it could not be taken (too large ...); then nothing else is set
    };
    struct 载入结果 {
        QString 地址;  // where the page ended up
        QString 状态;  // "ok", "unsettled" (counted as it stood at the deadline), "failed"
        QString 说明;  // in Chinese
        std::vector<样式表项> 样式表;
    };
    virtual ~检查页面() = default;
    // Loads the address (a page or a local HTML file) and waits until its document has been
    // quiet for a moment; done runs once, on the event loop.
    virtual void 载入(const QString& address, std::function<void(载入结果)> done) = 0;
    // Once the page has loaded, before the wait for its document to settle: the page's address
    // and those of the sheets it links so far, so that they can be read meanwhile. Optional.
    std::function<void(QString page, QStringList links)> 已链接;
    // Runs the count of a request (see coverage/matches.h) on the loaded page; done gets the
    // answer, empty when there is none.
    virtual void 计数(const QByteArray& request, std::function<void(QByteArray)> done) = 0;
};

class 样式表读取器 {
public:
    virtual ~样式表读取器() = default;
    // Reads the sheet at address, linked from the page at pageAddress; done runs once, on the
    // event loop, with the filled sheet or the reason it was not read.
    virtual void 读取(const QString& address, const QString& pageAddress,
                      std::function<void(html::StyleSheet sheet, QString error)> done) = 0;
};

struct 检查设置 {
    int 并行 = 1;
    std::function<std::unique_ptr<检查页面>()> 新页面;
    样式表读取器* 读取器 = nullptr;  // for the sheets the pages load
};

struct 已读样式表 {
    QString 地址;  // a link's address; for a sheet inside a page, "<page address>#style-N"
    html::StyleSheet 样式表;
};

class CoverageCheck : public QObject {
    Q_OBJECT
public:
    // With sheets, every page is judged on all of them; without, on those it loads.
    CoverageCheck(检查设置 settings, QStringList pages, std::vector<已读样式表> sheets = {});
    ~CoverageCheck() override;

    void 开始();
    // Ends at once: the pages not yet counted are failed ("已取消").
    void 取消();
    bool 已完成() const { return finished_; }

    // Once finished: the sheets judged (given, or in the order the pages load them), what the
    // pages counted, and the pages.
    const std::vector<已读样式表>& 样式表() const { return sheets_; }
    const 匹配表& 匹配() const { return matches_; }
    std::vector<覆盖报告::页面项> 页面() const;
    // The sheets that could not be read, each named once.
    const QStringList& 问题() const { return problems_; }
    bool 有失败页面() const;
    // The judgement's input for a table whose sheets are 样式表(), in that order.
    判定输入 输入(const 规则表& table) const;

Q_SIGNALS:
    void progress(int done, int total);
    void finished();

private:
    struct 页面状态;
    struct 样式表状态;
    void 下一页();
    void 载入完(int page, 检查页面::载入结果 result);
    void 样式表就绪(int page);
    void 计数(int page);
    void 页面结束(int page);
    void 读取样式表(const QString& key, const QString& address, const QString& pageAddress);
    void 预读(const QStringList& links, const QString& pageAddress);
    void 整理样式表();
    void 结束();

    检查设置 settings_;
    QStringList addresses_;
    bool fixed_ = false;
    std::vector<std::unique_ptr<检查页面>> idle_;
    std::vector<页面状态> pages_;
    std::map<QString, 样式表状态> byKey_;  // collected sheets by key
    std::vector<已读样式表> sheets_;
    std::vector<int> sheetOfKeyOrder_;
    匹配表 matches_;
    匹配表::请求 fixedRequest_;
    QStringList problems_;
    int next_ = 0;
    int running_ = 0;
    int done_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace coverage

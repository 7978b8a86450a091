#pragma once
// The check of the pages that use a document window's rules ("检查页面使用情况..."), and its
// figures as they follow the rule table.
//
// 开始 loads each page in a view of the width chosen (html::覆盖页面组), a few at once, and
// counts the elements each selector of the document's sheets matches there once its scripts
// have run (coverage::CoverageCheck): the sheets as they were opened, and the selectors that
// edits have written since (the selectors of a large sheet are numbered on a worker thread
// first). progress() tells how many pages are done; 取消 ends the check, and the pages counted
// by then are judged.
//
// The rules are judged on what the pages counted (coverage::判定规则) when the check is over and
// again after every change of the rule table, on a worker thread over a copy of the table: the
// window never waits for it. judged() then tells that 判定() holds the figures of the table as
// it is now, with the coverage section's totals and the plan of "删除未使用的规则". A rule an
// edit made is judged when its selector is one the pages counted; a rule with a selector new
// to the check is not judged until the next check. Between an edit and its judgement, every
// rule the edit left alone keeps its figures (they are found by the rule, not by its row).
#include "coverage/judgement.h"
#include "coverage/report.h"
#include "editing/rule_editor.h"
#include "rules/rule_table.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace coverage {
class CoverageCheck;
}
namespace html {
class 覆盖页面组;
}
class QWidget;

// One judgement of a table: plain data, never changed once made, shared with the rule list's
// filter on worker threads.
struct 覆盖判定 {
    // The rule of element e of table (the table judged, or what edits have made of it since):
    // its result, nullptr when it was not judged.
    const coverage::规则结果* 查(const 规则表& table, qsizetype e) const;

    规则表 表;  // the table judged (it keeps the sheets the lookup compares with)
    std::vector<coverage::规则结果> 结果;  // by element of 表
    std::vector<coverage::覆盖报告::页面项> 页面;
    // The totals, per sheet of the table and per page.
    coverage::覆盖汇总 汇总;
    std::vector<coverage::覆盖汇总> 各样式表;
    std::vector<coverage::覆盖汇总> 各页面;
    // What "删除未使用的规则" takes out of 表: the rules and blocks, and the selectors of lists.
    规则编辑器::多处删除 删除;
    qsizetype 删除规则数 = 0;
    qsizetype 删除选择符数 = 0;

    // Where each rule of 表 stands: by its sheet and its number there, or by its edit.
    std::vector<const css::Sheet*> 样式表;
    std::vector<std::vector<qint32>> 元素;  // [sheet][rule]: the element, 0 for none
    QHash<const void*, qint32> 编辑元素;
};

class CoverageController : public QObject {
    Q_OBJECT
public:
    // table is the window's rule table (it outlives this); messages are shown on owner.
    CoverageController(const 规则表& table, QWidget* owner);
    ~CoverageController() override;  // the check's pages go, then its views; waits for a judgement

    struct 检查设置 {
        QStringList 页面;
        int 宽度 = 1280;        // of the pages' view, in pixels
        QStringList 样式表名称;  // the table's sheets, in its order (their addresses)
        QByteArray 编码;        // of the sheets' text, for the byte counts (empty: UTF-8)
        int 并行 = 0;           // pages at once; 0: by the machine's cores, at most 4
    };
    // Starts a check of the pages on the table as it is now; false (said) when there is nothing
    // to check. A check going on is ended first.
    bool 开始(检查设置 settings);
    void 取消();
    bool 正在检查() const { return preparing_ || check_ != nullptr; }

    // The last judgement (nullptr before the first), and whether it is of the table as it is.
    std::shared_ptr<const 覆盖判定> 判定() const { return judged_; }
    bool 判定是最新的() const { return judged_ != nullptr && judgedVersion_ == version_; }
    bool 正在判定() const { return running_; }
    // The table has changed (an edit, a reload): it is judged again.
    void 规则表已改();

    // The settings of the last check (the pages, the width, for the dialog).
    const 检查设置& 上次设置() const { return last_; }

Q_SIGNALS:
    void started(int pages);
    void progress(int done, int total);
    // The check is over (the pages are done or it was cancelled); its judgement follows.
    void checkFinished();
    // 判定() is of the table as it is now.
    void judged();

private:
    struct 快照;
    void 检查就绪(std::shared_ptr<coverage::CoverageCheck> check);
    void 检查完成();
    void 开始判定();
    void 判定完成(std::shared_ptr<const 覆盖判定> figures, quint64 version);
    void 等待判定();

    const 规则表& table_;
    QPointer<QWidget> owner_;
    检查设置 last_;
    规则表 checkedTable_;  // keeps the sheets the check reads
    // The views' owner goes after the check that uses them.
    std::unique_ptr<html::覆盖页面组> group_;
    std::shared_ptr<coverage::CoverageCheck> check_;
    std::thread preparer_;  // makes the check: its sheets' selectors numbered
    bool preparing_ = false;
    bool cancelled_ = false;  // while preparing
    std::shared_ptr<const 快照> snapshot_;
    std::shared_ptr<const 覆盖判定> judged_;
    quint64 version_ = 0;
    quint64 judgedVersion_ = 0;
    bool running_ = false;
    std::thread worker_;
};

// The text of a judgement, as the window shows it: "已使用", "未使用", "无法判断", "未判定".
QString 结论说明(coverage::结论 c);

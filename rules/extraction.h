#pragma once
// The walk over an engine document that fills the rule table. The same walk serves the
// document window and the batch command: it produces the rule table, the sheet-list entries and
// the old-text pieces; the window puts them into its controls.
#include "rules/rule_table.h"
#include "rules/html_document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace db {
class Connection;
}

// A table holding only the placeholder.
inline 规则表 新规则表() { return 规则表(); }

struct 样式表条目 {
    int index = 0;    // the sheet's number in the document's collection
    QString entry;    // the sheet-list (Combo1) entry
    QString heading;  // the heading line, without its line break
};

struct 提取结果 {
    规则表 规则数组;
    // The sheet-list entries and the headings of the old-text pane, in order; the pane's text is
    // heading, sheet text, heading, sheet text ... (旧文本全文).
    QList<样式表条目> 样式表;
    // The document's notes, then what the engine left out of a sheet (its nesting was cut
    // short), each naming the sheet as the sheet list does. Shown with the document's errors;
    // nothing failed.
    QStringList 警告;
    // Recording was asked for and the store could not be opened or a recording failed (the
    // message has been shown).
    bool 库失败 = false;
};

// Walks every sheet of d; records every declaration in the template store unless 记录到库 is
// false (one connection for the whole walk; a store that cannot be opened is reported once and
// the walk goes on without recording). The declarations are the engine's own, as parsed.
提取结果 加载DocCss到数组(const html::Document& d, bool 记录到库 = true);

// The walk in its three steps, for a caller that takes the rules apart on a worker thread
// (加载DocCss到数组 is these three in a row):
//  1. 准备分解, on the thread of d: the sheet-list entries and headings, the sheets' warnings and
//     the document's errors, and the parsed sheets in order;
//  2. 分解规则, on any thread: the rule table of the sheets, every declaration recorded through
//     cnn (null: nothing recorded); it shows no message (a failed recording is noted in cnn);
//  3. 结束分解, on the thread of the dialogs: commits and closes cnn (a failure is shown) and
//     shows the document's errors and the warnings once; false when the recording failed.
// The connection is opened beforehand with 打开分解连接 (a failure is shown; false then); the
// same call opens the store for any other recording or listing.
struct 分解准备 {
    QList<样式表条目> 样式表;
    QStringList 警告;
    QStringList 问题;  // the document's load errors
    std::vector<std::shared_ptr<const css::Sheet>> 样式表内容;
};
bool 打开分解连接(std::unique_ptr<db::Connection>& cnn);
分解准备 准备分解(const html::Document& d);
规则表 分解规则(const std::vector<std::shared_ptr<const css::Sheet>>& sheets, db::Connection* cnn);
bool 结束分解(std::unique_ptr<db::Connection>& cnn, const 分解准备& prepared);

// The recording of a walk's rules on a thread of its own, for a caller that goes on meanwhile (the
// batch command writes its output): the store is opened there, or a first store begun under a
// temporary name (打开记录连接), every declaration recorded, and the store committed and closed.
class 后台记录 {
public:
    // 预备: the store being opened meanwhile (预备记录连接), waited for on the recording's thread;
    // when it is not valid or gives null, the store is opened there.
    explicit 后台记录(规则表 table, std::future<std::unique_ptr<db::Connection>> 预备 = {});
    ~后台记录();  // waits for the thread
    后台记录(const 后台记录&) = delete;
    后台记录& operator=(const 后台记录&) = delete;
    // Waits for the recording; a failure (the store could not be opened, or what was recorded
    // is not in it) is shown here, once, and the result is false.
    bool 结束();

private:
    规则表 table_;
    std::future<std::unique_ptr<db::Connection>> 预备_;
    std::unique_ptr<db::Connection> cnn_;
    QString 说明_;
    bool 成功_ = true;
    bool 已结束_ = false;
    std::thread worker_;
};

// The old-text pane's whole text for the sheets of a walk: heading, CR LF, sheet text, CR LF per
// sheet, built in one piece (everything from the first heading on is bold in the pane).
QString 旧文本全文(const html::Document& d, const QList<样式表条目>& sheets);

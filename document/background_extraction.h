#pragma once
// Taking a document's rules apart on a worker thread while its window stays usable: the rule
// table is built and every declaration recorded in the store there; the connection is opened
// before and closed after on the window's thread, where its messages are shown. Recordings of
// this process run one at a time (one transaction on the store at a time), in the order their
// workers get there.
#include "rules/extraction.h"
#include "platform/completion.h"

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

class 后台分解 {
public:
    // Starts the worker on prepared's sheets, recording through cnn (null: nothing recorded).
    后台分解(分解准备 prepared, std::unique_ptr<db::Connection> cnn, bool 库失败);
    // Waits for the worker; a walk that was never ended is ended then (the store committed).
    ~后台分解();
    后台分解(const 后台分解&) = delete;
    后台分解& operator=(const 后台分解&) = delete;

    // ready runs on context's thread, from its event loop, once the table is built (at once when
    // it already is). It does not run when context is gone by then.
    void 完成时(QObject* context, std::function<void()> ready);
    // Waits for the worker, commits and closes the connection and shows the document's errors
    // and the warnings (结束分解): the result as 加载DocCss到数组 gives it. Once only.
    提取结果 结束();

    // True while some walk of this process runs on a worker: a walk on the window's thread would
    // then wait for the store.
    static bool 有进行中();

private:
    分解准备 prepared_;
    std::unique_ptr<db::Connection> cnn_;
    bool 库失败_ = false;
    bool 已结束_ = false;
    规则表 table_;
    完成通知 完成_;
    std::thread worker_;
};

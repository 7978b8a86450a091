#include "document/background_extraction.h"

#include "store/database_engine.h"

#include <atomic>
#include <mutex>

namespace {

// One recording at a time in this process: two transactions on the store would wait for each
// other. Every worker holds this while it records.
std::mutex& 记录锁()
{
    static std::mutex lock;
    return lock;
}

std::atomic<int>& 进行中数()
{
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

后台分解::后台分解(分解准备 prepared, std::unique_ptr<db::Connection> cnn, bool 库失败)
    : prepared_(std::move(prepared)), cnn_(std::move(cnn)), 库失败_(库失败)
{
    ++进行中数();
    worker_ = std::thread([this] {
        {
            const std::lock_guard recording(记录锁());
            table_ = 分解规则(prepared_.样式表内容, cnn_.get());
            // Committed here, under the lock, so that the next recording finds the store free;
            // the connection is closed, and a failure shown, on the window's thread.
            if (cnn_ && cnn_->State() == 1 && !cnn_->hasFailure() && !cnn_->commit()) {
                cnn_->noteFailure(cnn_->lastError());
                cnn_->rollback();
            }
        }
        --进行中数();
        完成_.完成();
    });
}

后台分解::~后台分解()
{
    if (!已结束_)
        结束();
}

void 后台分解::完成时(QObject* context, std::function<void()> ready)
{
    完成_.完成时(context, std::move(ready));
}

提取结果 后台分解::结束()
{
    if (worker_.joinable())
        worker_.join();
    提取结果 result;
    if (已结束_)
        return result;
    已结束_ = true;
    result.库失败 = 库失败_;
    if (!结束分解(cnn_, prepared_))
        result.库失败 = true;
    result.规则数组 = std::move(table_);
    result.样式表 = std::move(prepared_.样式表);
    result.警告 = std::move(prepared_.警告);
    return result;
}

bool 后台分解::有进行中()
{
    return 进行中数() > 0;
}

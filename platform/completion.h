#pragma once
// The end of a worker thread's job, told to the thread that waits for it: the worker calls 完成()
// once; the waiting side asks 已完成(), or gives a function to run from its own event loop once
// the job is done (at once, through the loop, when it already is).
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <mutex>

class 完成通知 {
public:
    // On the worker, once, when the job is done.
    void 完成()
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
        if (ready_)
            QMetaObject::invokeMethod(context_, std::move(ready_), Qt::QueuedConnection);
    }
    bool 已完成()
    {
        const std::lock_guard lock(mutex_);
        return done_;
    }
    // ready runs on context's thread, from its event loop; not at all when context is gone by
    // then. context must outlive this object.
    void 完成时(QObject* context, std::function<void()> ready)
    {
        const std::lock_guard lock(mutex_);
        if (done_) {
            QMetaObject::invokeMethod(context, std::move(ready), Qt::QueuedConnection);
            return;
        }
        context_ = context;
        ready_ = std::move(ready);
    }

private:
    std::mutex mutex_;  // guards the rest
    bool done_ = false;
    QObject* context_ = nullptr;
    std::function<void()> ready_;
};

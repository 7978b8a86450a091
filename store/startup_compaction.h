#pragma once
// The window program's start-up compaction, off its main thread: the frame appears at once
// whatever the store's size. The store is compacted only when that reclaims a tenth of it or more
// (from its free pages), or when its table has the form of earlier versions; a copy left by an
// interrupted compaction is removed either way. The store is held exclusively meanwhile, as every
// compaction holds it; a connection that this program opens meanwhile (a document's recording,
// the template browser) makes the compaction stop at once, leaving the store as it was, and
// never waits for it to finish.
#include "store/module_database.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// A child of the window that starts it (it dies with it); found among its children by the name
// "启动时压缩".
class 启动时压缩 : public QObject {
public:
    using 结束函数 = std::function<void(bool 已压缩, const 压缩说明& 说明)>;

    // Begins at once, on a thread of its own, with the store at 路径. 结束时 runs on the
    // parent's thread, once: whether the store was compacted, and why not (说明.正被使用 when
    // another program has the store open: nothing was done then).
    启动时压缩(const QString& 路径, const QString& 密码, QObject* parent, 结束函数 结束时 = {});
    ~启动时压缩() override;  // a compaction still running stops, and is waited for

    // True once it has ended (and 结束时 has run).
    bool 已结束() const { return 已结束_; }
    bool 已压缩() const { return 已压缩_; }

private:
    void 运行(const QString& 路径, const QString& 密码);

    结束函数 结束时_;
    std::atomic<bool> 停止_{false};
    bool 已结束_ = false;
    bool 已压缩_ = false;
    std::thread worker_;
};

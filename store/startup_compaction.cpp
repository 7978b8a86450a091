// The start-up compaction on a thread of its own.
#include "store/startup_compaction.h"

#include "store/database_engine.h"

#include <QFileInfo>
#include <QMetaObject>

namespace {

// A compaction is worth it when it gives back a tenth of the file or more.
constexpr qint64 kWorthFreeShare = 10;

qint64 pragmaValue(db::Connection& cnn, const QString& pragma)
{
    db::Statement query(cnn, QStringLiteral("PRAGMA ") + pragma);
    return query.step() == db::Statement::Step::Row ? query.columnInt64(0) : -1;
}

}  // namespace

启动时压缩::启动时压缩(const QString& 路径, const QString& 密码, QObject* parent, 结束函数 结束时)
    : QObject(parent), 结束时_(std::move(结束时))
{
    setObjectName(QStringLiteral("启动时压缩"));
    worker_ = std::thread([this, 路径, 密码] { 运行(路径, 密码); });
}

启动时压缩::~启动时压缩()
{
    停止_ = true;
    if (worker_.joinable())
        worker_.join();
}

void 启动时压缩::运行(const QString& 路径, const QString& 密码)
{
    bool 已压缩 = false;
    压缩说明 说明;
    const auto report = [&] {
        QMetaObject::invokeMethod(
            this,
            [this, 已压缩, 说明] {
                已结束_ = true;
                已压缩_ = 已压缩;
                if (结束时_)
                    结束时_(已压缩, 说明);
            },
            Qt::QueuedConnection);
    };
    const QString file = db::storeFile(路径);
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0 || 停止_) {
        说明.原因 = QStringLiteral("找不到数据库文件：") + 路径;
        report();
        return;
    }
    // Held from the first look at the store to the end, giving way to this program's own work.
    db::StoreLock hold;
    QString why;
    const db::StoreLock::Result held = hold.acquire(file, db::StoreLock::Mode::Exclusive, 0, false, &why);
    if (held != db::StoreLock::Result::Held) {
        // In use by this program itself (a document opened at once) is no news for anyone.
        说明.正被使用 = held == db::StoreLock::Result::InUse && !db::StoreLock::heldHere(file);
        说明.原因 = why;
        report();
        return;
    }
    hold.giveWayWhenAsked(&停止_);
    const QString copy = file + QStringLiteral("DDD");
    db::removeLeftoverCopy(copy);

    bool worth = false;
    {
        db::Connection cnn;
        if (!停止_ && cnn.Open(file, 密码, db::Connection::OpenMode::ExistingFile, 0, 0)) {
            const qint64 free = pragmaValue(cnn, QStringLiteral("freelist_count"));
            const qint64 pages = pragmaValue(cnn, QStringLiteral("page_count"));
            worth = (free > 0 && pages > 0 && free * kWorthFreeShare >= pages)
                    || db::templateLayout(cnn) == db::TableLayout::Collated;
        }
    }
    if (worth && !停止_)
        已压缩 = db::compactDatabase(file, copy, 密码, &说明.原因, nullptr, &停止_);
    hold.release();
    report();
}

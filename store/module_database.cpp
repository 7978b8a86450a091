// The store's operations as the program names them: connecting, compaction, emptying, the start-up
// preparation and the recording of one declaration.
#include "store/module_database.h"

#include "store/database_engine.h"
#include "store/new_store.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "platform/trimmed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

QString 数据库路径;

namespace {

// The built-in store password, used while the setting "数据库密码" is not set.
const QString kDefaultPassword = QStringLiteral("qinghecssmob");

const QString kCopySuffix = QStringLiteral("DDD");

// For a store path that is a symbolic link whose target is missing: where it points; empty
// otherwise.
QString 悬空链接说明(const QString& 路径)
{
    const QFileInfo link(路径);
    if (!link.isSymLink() || link.exists())
        return {};
    return QStringLiteral("数据库文件 %1 是一个符号链接，指向 %2，但那里没有文件（也许它所在的磁盘没有挂载）。链接保持不变。")
        .arg(路径, link.symLinkTarget());
}

void replaceEmpty(QString& 路径, QString& 密码)
{
    if (路径.isEmpty())
        路径 = 数据库路径;
    if (密码.isEmpty())
        密码 = 数据库密码();
}

}  // namespace

QString 数据库密码()
{
    const QString configured = platform::readSetting(QStringLiteral("数据库密码")).toString();
    return configured.isEmpty() ? kDefaultPassword : configured;
}

namespace {

// 连接数据库 without its message box: the message it would show in *说明.
bool 打开数据库(std::unique_ptr<db::Connection>& cnn, QString& 路径, QString& 密码, QString* 说明)
{
    replaceEmpty(路径, 密码);

    if (!QFileInfo(路径).isFile()) {
        *说明 = QStringLiteral("找不到合法的数据库文件或者数据库文件格式不对！\n") + 悬空链接说明(路径);
        return false;
    }

    if (!cnn)
        cnn = std::make_unique<db::Connection>();
    QString description;
    if (cnn->Open(路径, 密码)) {
        if (db::hasTable(*cnn, QStringLiteral("CSS")))
            return true;
        description = cnn->lastError().isEmpty() ? QStringLiteral("数据库里没有数据表 CSS。")
                                                 : cnn->lastError();
        cnn->Close();
    } else {
        description = cnn->lastError();
    }
    cnn.reset();
    *说明 = QStringLiteral("连接数据库失败！") + description;
    return false;
}

// The rows of a new store that another program's store got ahead of, recorded into that store
// as any recording is (the store checked, a writer waited for); the new store is removed then.
// The failure, if any, in *failure.
void 并入已有数据库(const QString& 临时库, const QString& 密码, QString* failure)
{
    std::unique_ptr<db::Connection> store;
    QString 路径 = 数据库路径;
    QString 库密码 = 密码;
    QString 说明;
    if (!打开数据库(store, 路径, 库密码, &说明)) {
        *failure = 说明;
        return;
    }
    // The store's keys read ahead (before its write lock is taken) when it is small beside the
    // new store: only the rows it lacks are written then. A row takes some 200 bytes of a file.
    预读模板键(store.get(), QFileInfo(临时库).size() / 200);
    if (开始写入(*store) && !db::copyRowsOfNewStore(*store, 临时库, 密码))
        store->noteFailure(store->lastError());
    if (store->hasFailure())
        *failure = store->failureDescription();
    else if (!store->Close())
        *failure = store->lastError();
}

}  // namespace

bool 连接数据库(std::unique_ptr<db::Connection>& cnn, QString& 路径, QString& 密码)
{
    QString 说明;
    if (打开数据库(cnn, 路径, 密码, &说明))
        return true;
    platform::showMessage(nullptr, 说明);
    return false;
}

bool 打开记录连接(std::unique_ptr<db::Connection>& cnn, QString* 说明)
{
    QString 路径 = 数据库路径;
    QString 密码 = 数据库密码();
    const QFileInfo store(路径);
    if (store.exists() || store.isSymLink())
        return 打开数据库(cnn, 路径, 密码, 说明);
    // No store yet (also no copy of an interrupted compaction): a new one under a temporary name,
    // filled with this recording and put in place when it is done.
    if (QFileInfo(路径 + kCopySuffix).exists())
        准备数据库文件(路径);
    if (QFileInfo(路径).exists())
        return 打开数据库(cnn, 路径, 密码, 说明);
    QDir().mkpath(store.absolutePath());
    if (!cnn)
        cnn = std::make_unique<db::Connection>();
    QString why;
    if (db::beginNewStore(*cnn, 路径, 密码, &why))
        return true;
    cnn.reset();
    *说明 = QStringLiteral("连接数据库失败！") + why;
    return false;
}

bool 结束记录连接(std::unique_ptr<db::Connection>& cnn, QString* 说明)
{
    if (!cnn)
        return true;
    QString failure;
    if (cnn->hasFailure())
        failure = cnn->failureDescription();
    if (cnn->isNewStore()) {
        QString temporary;
        if (!failure.isEmpty()) {
            db::removeNewStore(*cnn, cnn->path());  // a new store that failed is never put in place
        } else if (db::publishNewStore(*cnn, &temporary, &failure) == db::Published::StoreThere) {
            // Another program made the store meanwhile: the rows go into that one.
            并入已有数据库(temporary, 数据库密码(), &failure);
            db::removeNewStore(*cnn, temporary);
        }
    } else if (cnn->State() == 1 && !cnn->Close() && failure.isEmpty()) {
        failure = cnn->lastError();
    }
    cnn.reset();
    if (failure.isEmpty())
        return true;
    *说明 = QStringLiteral("写入数据库失败！") + failure;
    return false;
}

bool 关闭连接(std::unique_ptr<db::Connection>& cnn)
{
    QString 说明;
    if (结束记录连接(cnn, &说明))
        return true;
    platform::showMessage(nullptr, 说明);
    return false;
}

std::unique_ptr<db::Connection> 预备记录连接(const QString& 路径, qint64 来源字节数)
{
    const QFileInfo store(路径);
    if (!store.exists() && !store.isSymLink()) {
        // No store yet: the key of the one the recording will make.
        db::reserveNewStoreKey(数据库密码().toUtf8());
        return nullptr;
    }
    std::unique_ptr<db::Connection> cnn;
    QString 库路径 = 路径;
    QString 密码;
    QString 说明;
    if (!打开数据库(cnn, 库路径, 密码, &说明))
        return nullptr;  // the recording opens it again and says why it cannot
    // A stylesheet has a declaration for every 60 bytes or so.
    if (来源字节数 > 0)
        预读模板键(cnn.get(), qsizetype(来源字节数 / 60));
    return cnn;
}

QString 数据库正被使用的说明()
{
    return QStringLiteral("模板库正被其他程序使用，现在不能清空或压缩。请关闭使用它的程序（例如另一个青禾样式工坊窗口或者正在运行的 qinghe-css）后再试。");
}

bool 压缩数据库(QString& 路径, QString& 密码, 压缩说明* 说明)
{
    replaceEmpty(路径, 密码);
    压缩说明 ignored;
    压缩说明& why = 说明 ? *说明 : ignored;
    why = {};
    // A store reached through a symbolic link: the file the link points to is compacted and
    // replaced, with its copy beside it; the link stays.
    const QString file = db::storeFile(路径);
    if (!QFileInfo(file).isFile()) {
        why.原因 = QStringLiteral("找不到数据库文件：") + 路径;
        return false;
    }
    return db::compactDatabase(file, file + kCopySuffix, 密码, &why.原因, &why.正被使用);
}

bool 清空数据表(const QString& 表名)
{
    std::unique_ptr<db::Connection> cnn;
    QString 路径;
    QString 密码;
    if (!连接数据库(cnn, 路径, 密码))
        return false;
    QString failure;
    if (!db::deleteAllRows(*cnn, 表名))
        failure = cnn->lastError();
    else if (!cnn->Close())
        failure = cnn->lastError();
    cnn.reset();
    if (failure.isEmpty())
        return true;
    platform::showMessage(nullptr, QStringLiteral("清空数据表失败！") + failure);
    return false;
}

bool 清空并压缩数据库()
{
    // The store is held exclusively from before the first row is deleted until the compacted
    // copy has taken its place: no other program records into it meanwhile, and none loses
    // its rows to the emptying. (A store that is missing has nothing to hold; emptying it
    // reports that it is missing.)
    db::StoreLock hold;
    if (QFileInfo(数据库路径).isFile()) {
        QString error;
        switch (hold.acquire(数据库路径, db::StoreLock::Mode::Exclusive, 0, false, &error)) {
        case db::StoreLock::Result::Held: break;
        case db::StoreLock::Result::InUse:
            platform::showMessage(nullptr, 数据库正被使用的说明());
            return false;
        case db::StoreLock::Result::Failed:
            platform::showMessage(nullptr, QStringLiteral("清空数据表失败！") + error);
            return false;
        }
    }
    if (!清空数据表(QStringLiteral("CSS")))
        return false;
    QString 路径;
    QString 密码;
    压缩说明 why;
    if (!压缩数据库(路径, 密码, &why)) {
        platform::showMessage(nullptr, QStringLiteral("模板库已清空，但压缩数据库失败！") + why.原因);
        return false;
    }
    return true;
}

void 加入数据库(db::Connection* cnn, const QString& TI, const QString& PR, const QString& VA)
{
    加入数据库(cnn, QStringView(TI), QStringView(PR), QStringView(VA));
}

void 加入数据库(db::Connection* cnn, QStringView TI, QStringView PR, QStringView VA)
{
    if (!cnn || cnn->State() != 1 || cnn->hasFailure())
        return;
    模板键 键;
    db::RecordingState& state = cnn->recording();
    if (!建立模板键(TI, PR, VA, 键, state.scratch))
        return;
    // Met before through this connection: recorded or found then, nothing to ask now.
    if (state.seen.contains(键.摘要))
        return;
    // Everything recorded through one connection is one transaction, committed when it closes.
    if (!开始写入(*cnn))
        return;
    if (db::recordTemplateUtf8(*cnn, 键.TI(), 键.PR(), 键.VA(), 键.ABC(), 键.摘要) == db::Recorded::Failed) {
        cnn->noteFailure(cnn->lastError());
        return;
    }
    state.seen.insert(键.摘要);
}

bool 准备数据库文件(const QString& 路径)
{
    if (路径.isEmpty())
        return false;
    const QFileInfo store(路径);
    // Whatever is there is left as it is: a store (also one of 0 bytes, or a damaged one: the
    // first connection reports it), or a symbolic link, even one whose target is missing (a
    // store on a disk that is not mounted).
    if (store.exists() || store.isSymLink())
        return store.isFile();

    // A compaction whose rename did not happen: the copy holds the data. It is moved into place
    // unless another program has made a store meanwhile.
    const QString copy = 路径 + kCopySuffix;
    if (QFileInfo(copy).isFile() && db::moveIntoPlace(copy, 路径) == 1)
        return true;
    if (QFileInfo(路径).exists())
        return QFileInfo(路径).isFile();

    // No store: a new one, made under a temporary name and moved into place only if no store is
    // there yet (another program starting at the same moment may have made it first).
    QDir().mkpath(store.absolutePath());
    db::Connection created;
    if (!db::beginNewStore(created, 路径, 数据库密码()))
        return false;
    QString temporary;
    switch (db::publishNewStore(created, &temporary)) {
    case db::Published::InPlace: return true;
    case db::Published::StoreThere:
        db::removeNewStore(created, temporary);  // it was empty
        return QFileInfo(路径).isFile();
    case db::Published::Failed: return false;
    }
    return false;
}

QList<模板记录> 读取模板(db::Connection& cnn, bool* ok)
{
    QList<模板记录> rows;
    const QList<db::TemplateRow> found = db::listTemplates(cnn, ok);
    rows.reserve(found.size());
    for (const db::TemplateRow& row : found)
        rows.append({row.TI, row.PR, row.VA});
    return rows;
}

qint64 模板总数(db::Connection& cnn)
{
    return db::countRows(cnn, QStringLiteral("CSS"));
}

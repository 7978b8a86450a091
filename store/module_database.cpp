#include "store/module_database.h"

#include "platform/database_engine.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "platform/trimmed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

QString 数据库路径;

namespace {

// The built-in store password, used while the setting "数据库密码" is not set.
const QString kDefaultPassword = QStringLiteral("qinghecssmob");

const QString kCopySuffix = QStringLiteral("DDD");

// Trimmed, then every "'" removed, then every "%".
QString cleaned(const QString& trimmed)
{
    QString text = trimmed;
    if (text.contains(QLatin1Char('\'')))
        text.remove(QLatin1Char('\''));
    if (text.contains(QLatin1Char('%')))
        text.remove(QLatin1Char('%'));
    return text;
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

bool 连接数据库(std::unique_ptr<db::Connection>& cnn, QString& 路径, QString& 密码)
{
    replaceEmpty(路径, 密码);

    if (!QFileInfo(路径).isFile()) {
        platform::showMessage(nullptr, QStringLiteral("找不到合法的数据库文件或者数据库文件格式不对！\n"));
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
    platform::showMessage(nullptr, QStringLiteral("连接数据库失败！") + description);
    return false;
}

void 关闭连接(std::unique_ptr<db::Connection>& cnn)
{
    if (!cnn)
        return;
    QString failure;
    if (cnn->hasFailure())
        failure = cnn->failureDescription();
    if (cnn->State() == 1 && !cnn->Close() && failure.isEmpty())
        failure = cnn->lastError();
    cnn.reset();
    if (!failure.isEmpty())
        platform::showMessage(nullptr, QStringLiteral("写入数据库失败！") + failure);
}

bool 压缩数据库(QString& 路径, QString& 密码)
{
    replaceEmpty(路径, 密码);
    const QString copy = 路径 + kCopySuffix;
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) {
        QFile::remove(copy);
        if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
            return false;
    }
    if (!QFileInfo(路径).isFile())
        return false;
    return db::compactDatabase(路径, copy, 密码);
}

void 清空数据表(const QString& 表名)
{
    std::unique_ptr<db::Connection> cnn;
    QString 路径;
    QString 密码;
    if (!连接数据库(cnn, 路径, 密码))
        return;
    QString failure;
    if (!db::deleteAllRows(*cnn, 表名))
        failure = cnn->lastError();
    else if (!cnn->Close())
        failure = cnn->lastError();
    cnn.reset();
    if (!failure.isEmpty())
        platform::showMessage(nullptr, QStringLiteral("清空数据表失败！") + failure);
}

void 加入数据库(db::Connection* cnn, const QString& TI, const QString& PR, const QString& VA)
{
    if (!cnn || cnn->State() != 1 || cnn->hasFailure())
        return;
    const QString ti = platform::去空格(TI);
    const QString pr = platform::去空格(PR);
    const QString va = platform::去空格(VA);
    const QString cleanTI = cleaned(ti);
    const QString cleanPR = cleaned(pr);
    const QString cleanVA = cleaned(va);
    if (cleanTI.isEmpty() || cleanPR.isEmpty() || cleanVA.isEmpty())
        return;
    QString key;
    key.reserve(cleanTI.size() + cleanPR.size() + cleanVA.size() + 2);
    key.append(cleanTI).append(QLatin1Char('|')).append(cleanPR).append(QLatin1Char('|')).append(cleanVA);

    // Everything recorded through one connection is one transaction, committed when it closes.
    if (!cnn->beginWrite()) {
        cnn->noteFailure(cnn->lastError());
        return;
    }
    if (db::recordTemplate(*cnn, ti, pr, va, key) == db::Recorded::Failed)
        cnn->noteFailure(cnn->lastError());
}

bool 准备数据库文件(const QString& 路径)
{
    if (路径.isEmpty())
        return false;
    const QString copy = 路径 + kCopySuffix;
    const QFileInfo store(路径);
    if (!store.exists() && !store.isSymLink() && QFileInfo(copy).isFile()) {
        // A compaction whose rename did not happen: the copy holds the data.
        std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(路径).constData());
    }

    const QFileInfo now(路径);
    if (now.exists() && !now.isFile())
        return false;
    const bool existed = now.exists() && now.size() > 0;
    if (!existed)
        QDir().mkpath(now.absolutePath());

    db::Connection cnn;
    if (!cnn.Open(路径, 数据库密码(), db::Connection::OpenMode::CreateIfMissing)) {
        // A store that cannot be opened is left exactly as it is; connecting reports it.
        return existed;
    }
    const bool created = db::createTemplateTable(cnn) && cnn.Close();
    cnn.Close();
    if (!created && !existed) {
        QFile::remove(路径);
        return false;
    }
    return true;
}

QList<模板记录> 读取模板(db::Connection& cnn)
{
    QList<模板记录> rows;
    const QList<db::TemplateRow> found = db::listTemplates(cnn);
    rows.reserve(found.size());
    for (const db::TemplateRow& row : found)
        rows.append({row.TI, row.PR, row.VA});
    return rows;
}

qint64 模板总数(db::Connection& cnn)
{
    return db::countRows(cnn, QStringLiteral("CSS"));
}

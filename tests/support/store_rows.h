#pragma once
// The rows the template store holds, read through a connection as the program opens one; -1
// when it cannot be opened.
#include "store/database_engine.h"
#include "store/module_database.h"

#include <QString>

#include <memory>

inline qint64 模板库行数()
{
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    if (!连接数据库(cnn, path, password))
        return -1;
    const qint64 n = 模板总数(*cnn);
    关闭连接(cnn);
    return n;
}

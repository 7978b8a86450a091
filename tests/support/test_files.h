#pragma once
// Files of a test: read whole, written whole (what was there before is replaced).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The bytes of the file at path; empty when it cannot be read.
inline QByteArray 读文件(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes as the whole file at path; false when it could not be opened.
inline bool 写入文件(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(bytes);
    return true;
}

// Writes bytes as the file name in dir; its path.
inline QString 写入文件(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    写入文件(path, bytes);
    return path;
}

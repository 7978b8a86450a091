#pragma once
// The resident memory of this process now, as the system counts it (VmRSS); -1 when it cannot
// be read.
#include <QByteArray>
#include <QFile>
#include <QString>

inline long 常驻内存KB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

inline double 常驻内存MB()
{
    const long kb = 常驻内存KB();
    return kb < 0 ? -1 : double(kb) / 1024.0;
}

#pragma once
// A store damaged inside: its first page (the key check and the table list) stays sound, so it
// opens, but every later page is overwritten, so reading its rows fails.
#include <QFile>
#include <QString>

inline bool damageStoreAfterFirstPage(const QString& path)
{
    constexpr qint64 kPage = 8192;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 3 * kPage || !file.seek(kPage))
        return false;
    const qint64 rest = file.size() - kPage;
    return file.write(QByteArray(rest, '\x5a')) == rest;
}

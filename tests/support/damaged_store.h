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

// One page of a store damaged a little: bytes from..to (inclusive) of page number page (from 0,
// of 8 KiB) overwritten, the rest of the file as it was.
inline bool damageStorePage(const QString& path, qint64 page, qint64 from, qint64 to)
{
    constexpr qint64 kPage = 8192;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < (page + 1) * kPage || !file.seek(page * kPage + from))
        return false;
    const qint64 size = to - from + 1;
    return file.write(QByteArray(size, '\x5a')) == size;
}

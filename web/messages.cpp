/*
 * Turns byte counts, durations and lists of names into text for messages.
 */
#include "web/messages.h"

namespace web {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// A message that lists sheets names this many and counts the rest.
constexpr int kNamesInMessage = 20;

}  // namespace

QString sizeText(qint64 bytes)
{
    // Four significant digits: 1572864 bytes give "1.5 MB", and 1536 bytes give "1.5 KB".
    if (bytes >= kMegabyte)
        return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / double(kMegabyte), 'g', 4));
    return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / 1024.0, 'g', 4));
}

QString secondsText(std::chrono::milliseconds time)
{
    // Two significant digits: 15000 ms give "15", 250 ms "0.25".
    return QString::number(double(time.count()) / 1000.0, 'g', 2);
}

QString nameList(const QStringList& names)
{
    QString out;
    // Each name brings its own line break, so the result can follow a sentence directly; 23 names
    // give 20 lines and a count of 3.
    for (qsizetype i = 0; i < names.size() && i < kNamesInMessage; ++i)
        out += QStringLiteral("\n  ") + names.at(i);
    if (names.size() > kNamesInMessage)
        out += QStringLiteral("\n  ……另有 %1 个").arg(names.size() - kNamesInMessage);
    return out;
}

}  // namespace web

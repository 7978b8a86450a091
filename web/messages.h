#pragma once
// Pieces of the hidden page's messages: sizes, seconds and lists of sheet names.
#include <QString>
#include <QStringList>
#include <chrono>

namespace web {

// "1.5 MB", "12 KB".
QString sizeText(qint64 bytes);
// "15", "1.5": a time in seconds, as the user set it.
QString secondsText(std::chrono::milliseconds time);
// The names one per line, at most twenty, and how many more there are.
QString nameList(const QStringList& names);

}  // namespace web

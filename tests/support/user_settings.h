#pragma once
// The program's settings of the (test's own) user: cleared, so that a test starts from none.
#include <QSettings>
#include <QString>

inline void clearSettings()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("青禾样式工坊"));
    store.clear();
    store.sync();
}

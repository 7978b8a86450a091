/*
 * Each call builds its own short-lived QSettings on the same INI file, so these functions keep no
 * state between calls.
 */
#include "platform/settings.h"

#include "platform/application.h"

#include <QSettings>

namespace platform {

QVariant readSetting(const QString& key, const QVariant& defaultValue, const QString& group)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, 应用程序标题);
    store.beginGroup(group);
    return store.value(key, defaultValue);
}

void writeSetting(const QString& key, const QVariant& value, const QString& group)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, 应用程序标题);
    store.beginGroup(group);
    store.setValue(key, value);
    store.endGroup();
    // Writes the change out now and merges in what other processes changed.
    store.sync();
}

QString settingsFilePath()
{
    // Constructing the store creates no file, so the path may not exist yet.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, 应用程序标题);
    return store.fileName();
}

}  // namespace platform

#pragma once
// The per-user settings store: INI format, user scope, application "青禾样式工坊".
// Every value of the program lives in the group "设置" unless a caller names another group.
#include <QString>
#include <QVariant>

namespace platform {

inline const QString kSettingsGroup = QStringLiteral("设置");

QVariant readSetting(const QString& key, const QVariant& defaultValue = {},
                     const QString& group = kSettingsGroup);
void writeSetting(const QString& key, const QVariant& value, const QString& group = kSettingsGroup);

// Full path of the INI file (tests redirect it with QSettings::setPath).
QString settingsFilePath();

}  // namespace platform

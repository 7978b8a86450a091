#pragma once
// What the benchmark programs share: everything the program would keep for the user (home,
// configuration, data, settings) goes to a temporary folder instead, the process's peak
// resident memory, and the lines they write.
#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

// Points the user's folders and settings into sandbox, before the application object exists;
// false (said on standard error) when the folder could not be made.
inline bool 进入沙盒(const QTemporaryDir& sandbox)
{
    if (!sandbox.isValid()) {
        std::fputs("无法创建临时文件夹。\n", stderr);
        return false;
    }
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", sandbox.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (sandbox.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (sandbox.path() + QStringLiteral("/data")).toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, sandbox.path() + QStringLiteral("/settings"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

// The process's resident-set high-water mark in kilobytes (getrusage).
inline long 峰值内存KB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

// Writes line to standard output at once (a benchmark's figures).
inline void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Writes line to standard error.
inline void complain(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stderr);
}

/*
 * Supplies main() for a Qt test program. The order of its steps matters: environment variables,
 * settings path and the OpenGL attribute are set before the QApplication exists, because Qt may
 * read them while it is being built. The data folder is set and created before the test object, so
 * even its constructor finds it.
 */
#pragma once
// QH_TEST_MAIN(TestClass): like QTEST_MAIN, but prepares the process first (browser sandbox
// only off as root, no GPU) and keeps every file of the test in temporary folders: settings,
// standard paths and the data folder never touch the user's own.
#include "platform/application.h"
#include "platform/data_folder.h"

#include <QDir>
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// TestObject needs a default constructor, as tc is built without arguments. qhSandbox is declared
// before app and tc and so destroyed after them: the temporary folder is removed only when nothing
// of the test is left to write into it. The exit status is the result of qExec, which is 0 when no
// test failed.
#define QH_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv)                                                           \
    {                                                                                         \
        platform::prepareProcessEnvironment();                                                \
        QStandardPaths::setTestModeEnabled(true);                                             \
        QTemporaryDir qhSandbox;                                                              \
        qputenv("HOME", qhSandbox.path().toUtf8());                                           \
        qputenv("XDG_CONFIG_HOME", (qhSandbox.path() + QStringLiteral("/config")).toUtf8());  \
        qputenv("XDG_DATA_HOME", (qhSandbox.path() + QStringLiteral("/data")).toUtf8());      \
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,                        \
                           qhSandbox.path() + QStringLiteral("/settings"));                   \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                           \
        QApplication app(argc, argv);                                                         \
        platform::setDataFolder(qhSandbox.path() + QStringLiteral("/datafolder"));            \
        QDir().mkpath(platform::dataFolder());                                                \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

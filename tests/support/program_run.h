#pragma once
// A program of ours run as a separate process, the way a user or a script runs it, with the
// event loop turning meanwhile (a loopback server in the test must answer the child).
#include <QByteArray>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

struct ProgramRun {
    int code = -1;  // -1: it crashed, or did not end within two minutes and was killed
    QByteArray out;
    QByteArray err;
};

// Runs program with args, in the test's environment with env added. Standard input holds input
// and then ends: a program that reads it never waits. stdoutFile, when given, receives standard
// output instead.
inline ProgramRun runProgram(const QString& program, const QStringList& args, const QMap<QString, QString>& env,
                             const QByteArray& input, const QString& stdoutFile)
{
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    process.start(program, args);
    if (process.waitForStarted()) {
        process.write(input);
        process.closeWriteChannel();
    }
    loop.exec();
    ProgramRun result;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

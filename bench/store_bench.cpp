// Records every declaration of a stylesheet corpus into a fresh template store, then again into
// the full store, and prints the cost per declaration of both runs, the store's size, the time
// of one compaction, and how long the template browser takes to show the full store, to filter
// it as the user types and to sort it by another column.
//
//   store_bench <folder holding all.css | a CSS file>
#include "css/css_engine.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "platform/dialogs.h"
#include "app/fmodel.h"
#include "store/module_database.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// TI takes the rule's selector, PR the declaration's name and VA its value. The strings are held
// here because the decoded text and the sheet are local to loadCorpus and gone once it returns.
struct Declaration {
    QString TI;
    QString PR;
    QString VA;
};

// Reads, decodes and parses in one go. Failure shows only through error: an empty list with error
// still empty means the file was read but holds no declarations, and main reports the two cases
// separately.
QList<Declaration> loadCorpus(const QString& argument, QString* error)
{
    QString path = argument;
    if (QFileInfo(path).isDir())
        path += QStringLiteral("/all.css");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1：%2").arg(path, file.errorString());
        return {};
    }
    const css::DecodedText decoded = css::decodeStyleSheet(file.readAll());
    const css::Sheet sheet = css::parseStyleSheet(decoded.text);
    QList<Declaration> all;
    // Flattens the sheet in source order. A rule with three declarations gives three entries with
    // the same selector, and repeats are kept, so the list's size is the number of recordings in a
    // pass.
    for (qsizetype r = 0; r < sheet.ruleCount(); ++r) {
        const QString selector = sheet.selector(r).toString();
        for (qsizetype j = 0; j < sheet.declarationCount(r); ++j) {
            const css::DeclarationRecord& d = sheet.declaration(r, j);
            all.append({selector, sheet.name(d).toString(), sheet.value(d).toString()});
        }
    }
    return all;
}

struct RunResult {
    double openMs = 0;
    double closeMs = 0;
    double totalMs = 0;  // open + every recording + the closing commit
};

// One pass over the list through a single connection. On false the connection could not be opened,
// nothing was recorded and result keeps its zeros.
bool recordAll(const QList<Declaration>& all, RunResult& result)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<db::Connection> cnn;
    QString path;
    QString password;
    if (!连接数据库(cnn, path, password))
        return false;
    result.openMs = timer.nsecsElapsed() / 1e6;
    for (const Declaration& d : all)
        加入数据库(cnn.get(), d.TI, d.PR, d.VA);
    // Read before closing so that the closing cost can be told from the recording: 900 ms here and
    // 1000 ms afterwards gives a closeMs of 100, while totalMs covers both.
    const qint64 beforeClose = timer.nsecsElapsed();
    关闭连接(cnn);
    result.closeMs = (timer.nsecsElapsed() - beforeClose) / 1e6;
    result.totalMs = timer.nsecsElapsed() / 1e6;
    return true;
}

}  // namespace

// The template browser on the full store: shown, a filter typed letter by letter, cleared, and a
// sort by PR; each figure until the event loop has nothing left to do.
void measureBrowser(QTextStream& out)
{
    QElapsedTimer timer;
    // Handles the events pending now, then reads the time since the timer was last started. It
    // does not wait for events that arrive later.
    const auto idleMs = [&timer] {
        QCoreApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    };
    // Started before the window is constructed, so the first figure includes building it as well
    // as showing it.
    timer.start();
    fModel browser;
    browser.resize(1200, 800);
    browser.show();
    const double shown = idleMs();
    QStringList typed;
    for (const QString& text : {QStringLiteral("c"), QStringLiteral("co"), QStringLiteral("col"), QStringLiteral("colo"), QStringLiteral("color")}) {
        timer.restart();
        browser.Text1->setText(text);
        typed << QString::number(idleMs(), 'f', 1);
    }
    // Must be read before the filter is cleared, so that the count belongs to "color".
    const int matching = browser.DataGrid1->model()->rowCount();
    timer.restart();
    browser.Text1->clear();
    const double cleared = idleMs();
    timer.restart();
    browser.DataGrid1->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    const double sorted = idleMs();
    out << "browser: shown in " << QString::number(shown, 'f', 1) << " ms; filter \"c\" … \"color\" (" << matching
        << " rows): " << typed.join(QStringLiteral(", ")) << " ms; cleared " << QString::number(cleared, 'f', 1)
        << " ms; sorted by PR " << QString::number(sorted, 'f', 1) << " ms" << Qt::endl;
}

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come first. A set
    // DISPLAY or an explicit platform is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "用法：store_bench <语料文件夹或CSS文件>" << Qt::endl;
        return 2;
    }
    platform::ConsoleDialogs console;
    platform::setDialogs(&console);

    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        err << "无法创建临时文件夹。" << Qt::endl;
        return 1;
    }
    // Settings and data folder are redirected before the store's path is built and before the
    // browser exists.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, sandbox.filePath(QStringLiteral("settings")));
    platform::setDataFolder(sandbox.path());
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));

    QString error;
    QElapsedTimer parseTimer;
    parseTimer.start();
    const QList<Declaration> all = loadCorpus(QString::fromLocal8Bit(argv[1]), &error);
    if (!error.isEmpty()) {
        err << error << Qt::endl;
        return 1;
    }
    // Also keeps the division by the list's size below from dividing by zero.
    if (all.isEmpty()) {
        err << "语料里没有声明。" << Qt::endl;
        return 1;
    }
    out << "declarations: " << all.size() << " (parsed in " << parseTimer.elapsed() << " ms)" << Qt::endl;

    // Created once, untimed, and not emptied between the passes: the second pass meets what the
    // first one recorded.
    if (!准备数据库文件(数据库路径)) {
        err << "无法创建数据库文件。" << Qt::endl;
        return 1;
    }
    const char* names[] = {"fresh store", "full store"};
    for (const char* name : names) {
        RunResult r;
        if (!recordAll(all, r))
            return 1;
        // Milliseconds to microseconds, then shared out: 50 ms over 20000 declarations prints
        // 2.50.
        out << name << ": " << QString::number(r.totalMs * 1000.0 / all.size(), 'f', 2)
            << " us per declaration (" << QString::number(r.totalMs, 'f', 1) << " ms in all, of which open "
            << QString::number(r.openMs, 'f', 1) << " ms, commit and close " << QString::number(r.closeMs, 'f', 1)
            << " ms)" << Qt::endl;
    }

    {
        // A separate short connection, closed before the size is read and the browser opened. If
        // it fails, only the rows line is left out.
        std::unique_ptr<db::Connection> cnn;
        QString path;
        QString password;
        if (连接数据库(cnn, path, password)) {
            out << "rows: " << 模板总数(*cnn) << Qt::endl;
            关闭连接(cnn);
        }
    }
    out << "store size: " << QFileInfo(数据库路径).size() << " bytes" << Qt::endl;
    measureBrowser(out);

    QString path = 数据库路径;
    QString password = 数据库密码();
    // Compaction comes last, so the size and browser figures above describe the store as the two
    // passes left it.
    QElapsedTimer compactTimer;
    compactTimer.start();
    const bool compacted = 压缩数据库(path, password);
    const double compactMs = compactTimer.nsecsElapsed() / 1e6;
    out << "compaction: " << (compacted ? "ok" : "FAILED") << ", " << QString::number(compactMs, 'f', 1)
        << " ms; size after: " << QFileInfo(数据库路径).size() << " bytes" << Qt::endl;
    // A failed compaction fails the whole run, although the figures are already printed.
    return compacted ? 0 : 1;
}

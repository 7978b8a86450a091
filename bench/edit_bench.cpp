// edit_bench <corpus folder with all.css, or a CSS file> [runs]
//
// A document window (offscreen) opens the file in mode 1 with a fresh store, shows the tab
// "分解规则" and waits until the event loop is idle. Then, per run, on rules spread over the
// list: 删除 (the question answered Yes), 修改 (the dialog answered with one more declaration),
// and the undo of each; every time from the action until the visible tab is repainted and the
// event loop has nothing left to do. Prints the median and the worst of the runs per action
// (the first edit of a sheet also copies its text once, which the parsed sheet keeps as
// opened), and one line "qh-edit delete=… modify=…" in milliseconds (medians).
// QH_EDIT_BENCH_DETAIL=1 also prints, per action, how long the action itself took and how long
// the event loop then ran (mostly repainting).
#include "bench/sandbox.h"
#include "document/form_sin_file.h"
#include "document/rule_edit_dialog.h"
#include "document/rule_list_model.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "store/module_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Messages to standard error; every question answered Yes.
class YesDialogs final : public platform::Dialogs {
public:
    platform::MessageResult message(QWidget*, const QString& text, const QString&, platform::MessageIcon,
                                    platform::MessageButtons buttons) override
    {
        if (buttons == platform::MessageButtons::Ok)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        return buttons == platform::MessageButtons::Ok ? platform::MessageResult::Ok : platform::MessageResult::Yes;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

// Counts the events delivered, to tell when a turn of the event loop found nothing to do.
class EventCounter final : public QObject {
public:
    quint64 count = 0;
    bool eventFilter(QObject*, QEvent*) override
    {
        ++count;
        return false;
    }
};

// Runs the event loop until a whole turn handles nothing but its own end: every posted event,
// the repaints of the visible tab among them, has been handled and no timer is due.
void 等到空闲(EventCounter& counter)
{
    for (int turn = 0; turn < 10000; ++turn) {
        const quint64 before = counter.count;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        if (counter.count - before <= 1)
            return;
    }
}

QString sourceFile(const QString& arg)
{
    const QFileInfo info(arg);
    return info.isDir() ? info.absoluteFilePath() + QStringLiteral("/all.css") : info.absoluteFilePath();
}

// The first row from `from` on whose rule has declarations (the corpus has no nested rules, so
// every such rule can be edited).
int 可编辑行(const FormSinFile& w, int from)
{
    const auto* model = static_cast<const RuleListModel*>(w.ListView1->model());
    for (int row = from; row < model->rowCount(); ++row) {
        if (w.规则数组().声明数(model->行标签(row)) > 0)
            return row;
    }
    return -1;
}

double 毫秒(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct 统计 {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? -1 : s[s.size() / 2];
    }
    double worst() const { return ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("用法：edit_bench <含 all.css 的语料文件夹或 CSS 文件> [次数]\n", stderr);
        return 2;
    }
    platform::prepareProcessEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    YesDialogs dialogs;
    platform::setDialogs(&dialogs);
    const QString file = sourceFile(QString::fromLocal8Bit(argv[1]));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir data;
    platform::setDataFolder(data.path());
    数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
    准备数据库文件(数据库路径);

    EventCounter counter;
    app.installEventFilter(&counter);
    int rc = 0;
    {
        FormSinFile w;
        const QFileInfo info(file);
        w.文件路径 = file;
        w.纯文件名 = info.completeBaseName();
        w.文件类型 = info.suffix();
        w.文件名 = info.fileName();
        w.处理单个文件 = 1;
        w.resize(1200, 800);
        bool filled = false;
        QObject::connect(&w, &FormSinFile::ruleListFilled, &w, [&] { filled = true; });
        w.show();
        QElapsedTimer wait;
        wait.start();
        while (!filled && wait.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        w.SSTab1->setCurrentIndex(1);
        等到空闲(counter);
        const int rows = w.ListView1->model()->rowCount();

        统计 deletes, modifies, undoDeletes, undoModifies;
        w.设置编辑对话框运行方式([](RuleEditDialog& d) {
            const int row = d.声明表->rowCount();
            d.声明表->insertRow(row);
            d.设置声明(row, QStringLiteral("outline-offset"), QStringLiteral("2px"));
            d.确定();
            return d.result() == QDialog::Accepted;
        });
        const auto timed = [&](统计& into, auto&& action) {
            QElapsedTimer t;
            t.start();
            action();
            const double returned = 毫秒(t);
            等到空闲(counter);
            into.ms.push_back(毫秒(t));
            if (qEnvironmentVariableIsSet("QH_EDIT_BENCH_DETAIL"))
                std::fprintf(stderr, "action %.1f ms, then the event loop %.1f ms\n", returned, 毫秒(t) - returned);
        };
        for (int run = 0; run < runs && rc == 0; ++run) {
            // Spread over the document: what the rows around a rule hold (a long selector list
            // takes long to paint) counts as much as the document's size.
            const int step = rows / (runs + 1);
            const int deleteRow = 可编辑行(w, step * (run + 1) - step / 4);
            const int modifyRow = 可编辑行(w, step * (run + 1) + step / 4);
            if (deleteRow < 0 || modifyRow < 0) {
                rc = 1;
                break;
            }
            const qsizetype before = w.规则数组().size();
            w.ListView1->setCurrentIndex(w.ListView1->model()->index(deleteRow, 0));
            等到空闲(counter);
            timed(deletes, [&] { w.删除选中规则(); });
            timed(undoDeletes, [&] { w.撤销编辑(); });
            w.ListView1->setCurrentIndex(w.ListView1->model()->index(modifyRow, 0));
            等到空闲(counter);
            timed(modifies, [&] { w.修改选中规则(); });
            timed(undoModifies, [&] { w.撤销编辑(); });
            if (w.规则数组().size() != before || w.可撤销())
                rc = 1;
        }
        say(QStringLiteral("%1: %2 rules, %3 MB; each action until the tab is repainted and the event loop idle "
                           "(%4 runs): 删除 median %5 ms, worst %6 ms; 修改 median %7 ms, worst %8 ms; "
                           "撤销删除 median %9 ms; 撤销修改 median %10 ms")
                .arg(info.fileName())
                .arg(rows)
                .arg(double(info.size()) / 1e6, 0, 'f', 1)
                .arg(runs)
                .arg(deletes.median(), 0, 'f', 1)
                .arg(deletes.worst(), 0, 'f', 1)
                .arg(modifies.median(), 0, 'f', 1)
                .arg(modifies.worst(), 0, 'f', 1)
                .arg(undoDeletes.median(), 0, 'f', 1)
                .arg(undoModifies.median(), 0, 'f', 1));
        say(QStringLiteral("qh-edit file=%1 rules=%2 delete=%3 modify=%4 undo-delete=%5 undo-modify=%6 ok=%7")
                .arg(info.fileName())
                .arg(rows)
                .arg(deletes.median(), 0, 'f', 2)
                .arg(modifies.median(), 0, 'f', 2)
                .arg(undoDeletes.median(), 0, 'f', 2)
                .arg(undoModifies.median(), 0, 'f', 2)
                .arg(rc == 0 ? 1 : 0));
    }
    platform::setDialogs(nullptr);
    return rc;
}

// bench_first_frame DATA_FOLDER: the window program as it starts, in a process of its own: the
// frame is made and shown as the program does it, and once it has been painted the line
// "qh-firstframe" is printed and the program ends (a start-up compaction still running behind
// the frame stops then, as it does when the user quits). bench/run times the line from the
// process's start, with stores of every size: the frame never waits for the store.
//
// bench_first_frame --free-a-share DATA_FOLDER: removes about a fifth of the store's rows, so that
// the start-up compaction finds it worth compacting (and runs behind the frame).
#include "app/mdi_form1.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "store/database_engine.h"
#include "store/module_database.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

class 首次绘制 : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // After the paint has been delivered: the frame is on the screen.
            QTimer::singleShot(0, qApp, [] {
                std::puts("qh-firstframe");
                std::fflush(stdout);
                qApp->quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

int 腾出空间(const QString& folder)
{
    db::Connection cnn;
    if (!cnn.Open(folder + QStringLiteral("/qhd.dll"), 数据库密码())
        || !cnn.Execute(QStringLiteral("DELETE FROM CSS WHERE substr(TI, -1, 1) IN ('1', '2')"))
        || !cnn.Close()) {
        std::fprintf(stderr, "bench_first_frame: %s\n", qPrintable(cnn.lastError()));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool free = argc == 3 && std::strcmp(argv[1], "--free-a-share") == 0;
    if (argc != 2 && !free) {
        std::fputs("用法：bench_first_frame [--free-a-share] 数据文件夹\n", stderr);
        return 2;
    }
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    platform::setDataFolder(QString::fromLocal8Bit(argv[argc - 1]));
    if (free)
        return 腾出空间(platform::dataFolder());
    首次绘制 watch;
    MDIForm1 frame;
    frame.installEventFilter(&watch);
    frame.showMaximized();
    return app.exec();
}

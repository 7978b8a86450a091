// window_opener FILE: opens FILE in the program's window as 文件 › 打开单个CSS文件... does, with
// the data folder left to the program's own rule, waits until the document window has loaded
// (and so recorded its declarations), closes the window and prints the data folder. Every
// message the program showed goes to standard error, and the exit status is then 1.
//
// A test copies this program beside a copy of qinghe-css, so that both find the data folder by
// their own rule from the same folder.
#include "app/mdi_form1.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("用法：window_opener 文件\n", stderr);
        return 2;
    }
    platform::prepareProcessEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    dialogs.openFileAnswers << QString::fromLocal8Bit(argv[1]);

    bool loaded = false;
    {
        MDIForm1 frame;
        frame.show();
        frame.menu打开单个CSS文件_Click();
        const QList<FormSinFile*> windows = frame.文档窗口();
        const QDeadlineTimer deadline(60000);
        while (!windows.isEmpty() && !deadline.hasExpired()) {
            FormSinFile* window = windows.constFirst();
            if (window->已加载() && !window->正在加载()) {
                loaded = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        frame.menu关闭所有子窗口_Click();
        QCoreApplication::processEvents();
    }
    QTextStream(stdout) << platform::dataFolder() << Qt::endl;
    QTextStream err(stderr);
    for (const QString& text : dialogs.texts())
        err << text << Qt::endl;
    if (!loaded)
        err << "文档窗口没有载入。" << Qt::endl;
    return loaded && dialogs.messages.isEmpty() ? 0 : 1;
}

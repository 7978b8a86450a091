#include "app/mdi_form1.h"
#include "platform/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fputs("没有可用的图形显示（未设置 DISPLAY 或 WAYLAND_DISPLAY），无法启动青禾样式工坊。\n", stderr);
        return 1;
    }
    platform::prepareProcessEnvironment();
    platform::tuneMemoryAllocator();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MDIForm1 frame;
    frame.showMaximized();
    return app.exec();
}

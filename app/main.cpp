#include "app/mdi_form1.h"
#include "data/program_identity.h"
#include "platform/application.h"
#include "platform/translations.h"
#include "widgets/desktop.h"
#include "widgets/qt_dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// `qinghe [文件或网址...]`: the files and addresses to open, as a file manager's "Open with"
// passes them.
QStringList sourcesFromCommandLine(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(platform::应用程序标题 + QStringLiteral("：分析CSS文件的最佳工具！"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("文件或网址"),
                                 QStringLiteral("要打开的CSS文件：一个文件单独打开，几个文件一起打开；"
                                                "或者以 http:// 或 https:// 开头的网址。"),
                                 QStringLiteral("[文件或网址...]"));
    parser.process(app);  // --help, --version and a wrong option end the program here
    return parser.positionalArguments();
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
    platform::loadChineseTranslations();
    platform::useQtDialogs();
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(platform::kVersionMajor)
                                                .arg(platform::kVersionMinor)
                                                .arg(platform::kVersionRevision));
    QGuiApplication::setDesktopFileName(桌面标识());
    QApplication::setWindowIcon(程序图标());
    const QStringList sources = sourcesFromCommandLine(app);

    MDIForm1 frame;
    frame.showMaximized();
    // The frame is painted first; then the documents open as from the menu.
    QTimer::singleShot(0, &frame, [&frame, sources] { frame.打开命令行文档(sources); });
    return app.exec();
}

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

// One variable that is set and not empty is enough; whether the display answers is not tested
// here.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// `qinghe [选项] [文件或网址...]`: the options, and the files and addresses to open as a file
// manager's "Open with" passes them. Qt's own options (-platform, -style ...) are taken by the
// application object before this parser sees the arguments; they are known here as hidden
// options, so that the arguments can be checked before any GUI object exists.
void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(platform::应用程序标题 + QStringLiteral("：分析CSS文件的最佳工具！"));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // "-platform xcb", as Qt takes it
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("文件或网址"),
                                 QStringLiteral("要打开的CSS文件：一个文件单独打开，几个文件一起打开；"
                                                "或者以 http:// 或 https:// 开头的网址。"),
                                 QStringLiteral("[文件或网址...]"));
    static const char* const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                            "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                                            "stylesheet", "qmljsdebugger"};
    static const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void setVersion()
{
    QCoreApplication::setApplicationVersion(QStringLiteral(QH_VERSION));
}

// --help, --version and a wrong option are answered before any GUI object exists, so that they
// work without a display: by a core application, with Qt's Chinese translations. Returns only
// when the window is to start.
void answerWithoutWindow(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describeCommandLine(parser);
    const bool parsed = parser.parse(arguments);
    if (parsed && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all"))
        && !parser.isSet(QStringLiteral("version")))
        return;
    QCoreApplication core(argc, argv);
    setVersion();
    platform::loadChineseTranslations();
    QCommandLineParser answering;
    describeCommandLine(answering);
    answering.process(core);  // prints the help, the version or what is wrong, and ends the program
}

QStringList sourcesFromCommandLine(const QApplication& app)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(app);
    return parser.positionalArguments();
}

}  // namespace

int main(int argc, char** argv)
{
    answerWithoutWindow(argc, argv);
    if (!displayAvailable()) {
        std::fputs("qinghe: 没有可用的图形显示（未设置 DISPLAY 或 WAYLAND_DISPLAY），无法启动青禾样式工坊。\n", stderr);
        return 1;
    }
    // Qt's own messages on the console name the program.
    qSetMessagePattern(QStringLiteral("qinghe: %{if-category}%{category}: %{endif}%{message}"));
    platform::prepareProcessEnvironment();
    platform::tuneMemoryAllocator();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::loadChineseTranslations();
    platform::useQtDialogs();
    setVersion();
    QGuiApplication::setDesktopFileName(桌面标识());
    QApplication::setWindowIcon(程序图标());
    const QStringList sources = sourcesFromCommandLine(app);

    MDIForm1 frame;
    frame.showMaximized();
    // The frame is painted first; then the documents open as from the menu.
    QTimer::singleShot(0, &frame, [&frame, sources] { frame.打开命令行文档(sources); });
    return app.exec();
}

// The module libqinghe-css-web.so: the batch command's web-page path, with the browser engine.
#include "cli/web_page.h"

#include "web/loading.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "web/browser.h"

#include <QApplication>
#include <QTimer>

extern "C" Q_DECL_EXPORT QCoreApplication* qinghe_css_create_application(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return new QApplication(argc, argv);  // the caller owns it
}

extern "C" Q_DECL_EXPORT int qinghe_css_load_web_page(const QString& address, qint64 waitMs,
                                                      platform::Dialogs* dialogs,
                                                      cli::网页完成函数 done, void* context)
{
    // The module keeps its own copies of the program's seams: set them as the program has them.
    platform::setDialogs(dialogs);
    if (waitMs >= 0)
        网页等待上限 = std::chrono::milliseconds(waitMs);
    int result = 0;
    {
        html::Browser web1;
        web1.setSilent(true);
        bool finished = false;
        载入网页(web1, address.trimmed(), [&finished, done, context](html::Document* doc) {
            if (doc != nullptr)
                done(context, *doc);
            finished = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        });
        if (!finished)
            result = QCoreApplication::exec();
    }
    platform::setDialogs(nullptr);
    return result;
}

// The types the program resolves the symbols as.
static_assert(std::is_same_v<decltype(&qinghe_css_load_web_page), cli::载入网页函数>);
static_assert(std::is_same_v<decltype(&qinghe_css_create_application), cli::创建应用程序函数>);

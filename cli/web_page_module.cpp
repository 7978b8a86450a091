// The module libqinghe-css-web.so: the batch command's web-page path, with the browser engine.
#include "cli/web_page.h"

#include "web/loading.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "web/browser.h"
#include "web/coverage_page.h"

#include <QApplication>
#include <QWebEngineView>
#include <QTimer>

extern "C" Q_DECL_EXPORT QCoreApplication* qinghe_css_create_application(int& argc, char** argv)
{
    // Only when no display is named at all is the offscreen platform chosen; a QT_QPA_PLATFORM
    // already set is kept. It must happen before the QApplication below, which picks its platform
    // plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt honours this attribute only if it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return new QApplication(argc, argv);  // the caller owns it
}

extern "C" Q_DECL_EXPORT int qinghe_css_load_web_page(const QString& address, qint64 waitMs,
                                                      platform::Dialogs* dialogs,
                                                      cli::网页完成函数 done, void* context)
{
    // The module keeps its own copies of the program's seams: set them as the program has them.
    platform::setDialogs(dialogs);
    // A negative wait keeps the limit as it stands; 0 is taken as a limit.
    if (waitMs >= 0)
        网页等待上限 = std::chrono::milliseconds(waitMs);
    int result = 0;
    {
        html::Browser web1;
        web1.setSilent(true);
        bool finished = false;
        // done runs only for a document that loaded. On a null one the loop still ends with 0, so
        // the caller learns of the failure by done not having run.
        载入网页(web1, address.trimmed(), [&finished, done, context](html::Document* doc) {
            if (doc != nullptr)
                done(context, *doc);
            finished = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        });
        // The callback may already have run inside the call above; then the loop is not entered
        // and the result stays 0.
        if (!finished)
            result = QCoreApplication::exec();
    }
    platform::setDialogs(nullptr);
    return result;
}

extern "C" Q_DECL_EXPORT int qinghe_css_check_coverage(const cli::覆盖请求& request,
                                                       platform::Dialogs* dialogs, cli::覆盖完成函数 done,
                                                       void* context)
{
    platform::setDialogs(dialogs);
    if (request.waitMs >= 0)
        网页等待上限 = std::chrono::milliseconds(request.waitMs);
    int result = 0;
    {
        html::覆盖页面组 group;
        const int width = request.宽度;
        // The view gives the page its layout size: a width of 1280 makes it 1280 by 800. It is
        // shown with WA_DontShowOnScreen, so Qt treats it as visible without a window appearing.
        group.设置视图([width](QWebEnginePage* page) -> std::shared_ptr<void> {
            auto view = std::make_shared<QWebEngineView>();
            view->setAttribute(Qt::WA_DontShowOnScreen);
            view->resize(width, width * 5 / 8);
            view->setPage(page);
            view->show();
            return view;
        });
        const std::unique_ptr<coverage::样式表读取器> reader = group.新读取器();
        std::vector<coverage::已读样式表> sheets = request.样式表;
        std::unique_ptr<coverage::CoverageCheck> check;
        // The sheets given by address are read first, in turn; then the pages are checked.
        std::size_t next = 0;
        // Each read's callback calls readNext again, so one sheet is read at a time. The function
        // and all it captures by reference are locals that must last until exec() returns.
        std::function<void()> readNext = [&] {
            while (next < sheets.size() && sheets[next].样式表.parsed)
                ++next;
            if (next < sheets.size()) {
                // next moves on before the read starts, so a sheet that fails is reported once and
                // not tried again.
                const std::size_t k = next++;
                reader->读取(sheets[k].地址, QString(), [&, k](html::StyleSheet sheet, QString error) {
                    if (error.isEmpty())
                        sheets[k].样式表 = std::move(sheet);
                    else
                        platform::showMessage(nullptr, error);
                    readNext();
                });
                return;
            }
            // Noted before the failed sheets are dropped. If all of them failed the run ends with
            // 1, because an empty list would make CoverageCheck judge the pages on their own
            // sheets instead.
            const bool given = !sheets.empty();
            std::erase_if(sheets, [](const coverage::已读样式表& s) { return !s.样式表.parsed; });
            if (given && sheets.empty()) {
                QCoreApplication::exit(1);
                return;
            }
            coverage::检查设置 settings;
            settings.并行 = request.并行;
            settings.新页面 = [&group] { return group.新页面(); };
            settings.读取器 = reader.get();
            check = std::make_unique<coverage::CoverageCheck>(settings, request.页面, std::move(sheets));
            QObject::connect(check.get(), &coverage::CoverageCheck::finished, check.get(), [&] {
                for (const QString& problem : check->问题())
                    platform::showMessage(nullptr, problem);
                done(context, *check);
                QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            });
            check->开始();
        };
        // Started from the event loop, because the exit(1) above has no effect before exec() is
        // running.
        QTimer::singleShot(0, QCoreApplication::instance(), readNext);
        result = QCoreApplication::exec();
        check.reset();  // its pages before the group's profile
    }
    platform::setDialogs(nullptr);
    return result;
}

// The types the program resolves the symbols as.
static_assert(std::is_same_v<decltype(&qinghe_css_load_web_page), cli::载入网页函数>);
static_assert(std::is_same_v<decltype(&qinghe_css_create_application), cli::创建应用程序函数>);
static_assert(std::is_same_v<decltype(&qinghe_css_check_coverage), cli::检查覆盖函数>);

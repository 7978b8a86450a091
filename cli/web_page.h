#pragma once
// The web-page path of the batch command lives in a module of its own (libqinghe-css-web.so
// beside the program): the browser engine it needs is large and slow to map, and a run on files
// never loads it. This is what the program and the module agree on.
#include "coverage/coverage_run.h"

#include <QString>
#include <QStringList>

#include <vector>

class QCoreApplication;

namespace html {
class Document;
}
namespace platform {
class Dialogs;
}

namespace cli {

// Runs with the filled document, on the event loop.
using 网页完成函数 = void (*)(void* context, html::Document& document);

// Loads the address in a hidden browser as the document window does (mode 3, with the wait;
// waitMs < 0 keeps the usual 15 seconds), calls done with the document, and returns once the
// browser is gone: 0, or the event loop's exit status. Messages go through dialogs. Needs the
// GUI application to exist.
using 载入网页函数 = int (*)(const QString& address, qint64 waitMs, platform::Dialogs* dialogs,
                            网页完成函数 done, void* context);

// Makes the GUI application the browser engine needs (owned by the caller), before any other
// application object exists; without a display it renders offscreen. The program itself links
// no Qt Widgets.
using 创建应用程序函数 = QCoreApplication* (*)(int& argc, char** argv);

// qinghe-css coverage: the pages, and the sheets to judge (empty: those the pages load). A sheet
// whose text is empty and not parsed is an address the module reads first.
struct 覆盖请求 {
    QStringList 页面;
    std::vector<coverage::已读样式表> 样式表;
    int 并行 = 1;
    int 宽度 = 1280;     // of the pages' view, in pixels (media queries see it)
    qint64 waitMs = -1;  // < 0: the usual 15 seconds
};
// Runs with the finished check (and the sheets' problems already shown), on the event loop.
using 覆盖完成函数 = void (*)(void* context, const coverage::CoverageCheck& check);
// Runs the check and returns once it is over: 0, or the event loop's exit status; 1 when no
// sheet to judge could be read.
using 检查覆盖函数 = int (*)(const 覆盖请求& request, platform::Dialogs* dialogs, 覆盖完成函数 done,
                            void* context);

inline constexpr char k网页模块[] = "libqinghe-css-web.so";
inline constexpr char k检查覆盖符号[] = "qinghe_css_check_coverage";
inline constexpr char k载入网页符号[] = "qinghe_css_load_web_page";
inline constexpr char k创建应用程序符号[] = "qinghe_css_create_application";

}  // namespace cli

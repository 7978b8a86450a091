#pragma once
// The pages of a coverage check in Qt WebEngine: each page runs as a browser would, its scripts
// and its own stylesheets included (scripts that measure the layout see the real one), in an
// off-the-record profile with the hidden page's lock-down (no windows, dialogs, downloads,
// permissions, no local files for remote content), and with its renderer's memory bounded.
// After the load, the wait goes on until the document has not changed for a short moment, all
// within the usual page wait (15 seconds); then the page's sheets are listed (the program reads
// their texts itself) and, when asked, the elements each selector matches are counted with
// querySelectorAll (web/coverage_page.js, in an isolated world).
#include "coverage/coverage_run.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QWebEnginePage;

namespace html {

class 覆盖页面组 {
public:
    覆盖页面组();
    ~覆盖页面组();  // after every page it made
    覆盖页面组(const 覆盖页面组&) = delete;
    覆盖页面组& operator=(const 覆盖页面组&) = delete;

    std::unique_ptr<coverage::检查页面> 新页面();
    // Reads linked sheets as the hidden loader browser does (its budgets and deadline); a
    // local sheet only for a local page.
    std::unique_ptr<coverage::样式表读取器> 新读取器();

    // A page without a view has no size (its media queries see a width of 0): show each page
    // in a view of the caller's (a widget of the right width), owned by the handle returned,
    // which goes before the page does.
    using 视图函数 = std::function<std::shared_ptr<void>(QWebEnginePage* page)>;
    void 设置视图(视图函数 attach) { attach_ = std::move(attach); }

    // How long the document must stay unchanged (500 ms unless changed).
    void 设置静止时间(std::chrono::milliseconds quiet) { quiet_ = quiet; }

    struct 内部;

private:
    std::unique_ptr<内部> d;
    std::chrono::milliseconds quiet_{500};
    视图函数 attach_;
};

}  // namespace html

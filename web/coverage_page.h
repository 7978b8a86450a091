#pragma once
// The pages of a coverage check in Qt WebEngine: each page runs as a browser would, its scripts
// and its own stylesheets included (scripts that measure the layout see the real one), with the
// lock-down every page of the program shares (web/locked_page.h) in one off-the-record profile
// for the check, and with its renderer's memory capped. After the load, the wait goes on until
// the document has not changed for a short moment, all within the usual page wait (15 seconds);
// then the page's sheets are listed and, when asked, the elements each selector matches are
// counted with querySelectorAll (web/scripts/coverage_page.js, in an isolated world). The texts
// of linked sheets are the program's own fetches (web/sheet_fetcher.h), one for each address.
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
    // Reads linked sheets as the hidden loader browser does: each address fetched once, within
    // the budgets, the page wait and the rule on a sheet's Content-Type (which depends on the
    // mode of the page that links it); a local sheet only for a local page.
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

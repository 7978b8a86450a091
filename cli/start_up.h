#pragma once
// What every command of qinghe-css that needs them sets up alike before it runs: the web-page
// module (addresses, and the pages of coverage), the wait given for tests, and the data folder.
#include "cli/web_page.h"

#include <QString>

#include <optional>

namespace cli {

// The web-page module and what it offers.
struct 网页模块 {
    创建应用程序函数 创建 = nullptr;
    载入网页函数 载入 = nullptr;
    检查覆盖函数 检查 = nullptr;
};

// The web-page module: beside the program (the build folder), or where an installation puts it.
// Looked for before the application object exists (the module makes it), so the program's
// folder comes from the process itself. When it cannot be loaded, nullopt, said on standard
// error with what could not be done ("打开网址").
std::optional<网页模块> 载入网页模块(const QString& 不能做的事);

// The wait given with QH_WEB_WAIT_MS (whole milliseconds; for tests), or -1 for the usual one.
qint64 网页等待毫秒();

// The data folder given with --data-dir (empty: the usual one), created when missing and 创建;
// then 数据库路径 names the store in it. False (with the message) when it is not a folder or
// cannot be made.
bool 设置数据文件夹(const QString& folder, bool 创建);

}  // namespace cli

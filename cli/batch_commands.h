#pragma once
// The subcommands of qinghe-css. Each returns the exit status: 0 success, 1 the source or the
// store failed. Messages the window would show in a message box go to standard error.
#include <QString>
#include <QStringList>

#include <functional>

namespace html {
class Browser;
}

namespace cli {

enum class 退出码 { 成功 = 0, 失败 = 1, 用法错误 = 2 };

struct 源选项 {
    QStringList 源;          // files, or one address
    bool json = false;       // decompose --json
    bool 记录到库 = true;    // false with --no-store
    int 编号 = -1;           // regenerate: 1 --numbers, 0 --no-numbers, -1 the setting
};

// True for an address opened as a web page (opening mode 3).
bool 是网址(const QString& source);

// Load the sources into web1 (one file, several files into one document, or one address with
// the wait), walk them, print the result, then call finish with the exit status. finish runs at
// once for files and from the event loop for an address.
using 输出函数 = std::function<void(int status)>;
void 分解(html::Browser& web1, const 源选项& options, 输出函数 finish);    // decompose
void 重新生成(html::Browser& web1, const 源选项& options, 输出函数 finish);  // regenerate
void 提取网址(html::Browser& web1, const 源选项& options, 输出函数 finish);  // urls

int 规范化(const QString& file);      // normalise
int 库计数();                         // store count
int 库列表();                         // store list
int 库清空();                         // store clear

// Writes text to standard output as UTF-8, exactly (no line-break translation).
void 写出(const QString& text);

// A JSON string literal for text (quotes included).
QString json字符串(const QString& text);

}  // namespace cli

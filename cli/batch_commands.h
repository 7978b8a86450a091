#pragma once
// The subcommands of qinghe-css. Each returns the exit status: 0 success, 1 the source or the
// store failed. Messages the window would show in a message box go to standard error. A sheet
// whose nesting was cut short is a warning on standard error, not a failure: the rest of it is
// decomposed and the status stays 0.
#include "output/utf8_sink.h"
#include "rules/extraction.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>

namespace db {
class Connection;
}

namespace html {
class Document;
}

namespace cli {


enum class 退出码 { 成功 = 0, 失败 = 1, 用法错误 = 2 };

struct 源选项 {
    QStringList 源;          // files, or one address
    bool json = false;       // decompose --json, stats --json
    bool 记录到库 = true;    // false with --no-store
    int 编号 = -1;           // regenerate: 1 --numbers, 0 --no-numbers, -1 the setting
};

// True for an address opened as a web page (opening mode 3).
bool 是网址(const QString& source);

// Reads the files into doc as the document window does: one file is mode 1, several are mode 2
// (one document, in the order given, empty entries skipped); "-" is standard input. Files that
// cannot be read are reported together and left out; false then.
bool 载入文件(html::Document& doc, const QStringList& 源);

// decompose, regenerate, urls or stats on a loaded document: walks it, writes the output to out,
// and records every declaration unless --no-store (meanwhile, on a thread of its own, through the
// connection 记录连接 gives when the store is being opened beforehand). 结果 receives the walk
// and lives as long as the caller keeps it. 源失败: a source could not be read. A run that failed
// and read no sheet at all writes nothing. urls empties the document once its text is taken.
int 执行来源命令(const QString& 命令, const 源选项& options, html::Document& doc, bool 源失败,
                提取结果& 结果, output::Utf8Sink& out, std::future<std::unique_ptr<db::Connection>> 记录连接 = {});

int 规范化(const QString& file);      // normalise
int 库计数();                         // store count
int 库列表();                         // store list
int 库清空();                         // store clear

// Writes text to standard output as UTF-8, exactly (no line-break translation); false (said on
// standard error) when it could not be written.
bool 写出(const QString& text);
// Finishes the output; false when any of it could not be written, said once on standard error
// ("qinghe-css: 写出结果失败：设备上没有空间").
bool 写完(output::Utf8Sink& out);

}  // namespace cli

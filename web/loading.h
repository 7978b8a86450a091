#pragma once
// Loading a source into the hidden engine: one file, several files into one document, or a
// web page with the wait. Shared by the document window and the batch command.
#include "web/browser.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// How long the web-page wait may last at most; tests shorten it.
extern std::chrono::milliseconds 网页等待上限;  // 15 seconds

// Mode 1: creates the file's sheet in web1's document, after the sheets it imports. A file that
// cannot be read is reported through the dialog seam (in Chinese) and the document stays without
// that sheet.
html::Document* 载入单个文件(html::Browser& web1, const QString& 路径);

// Mode 2: every non-empty entry, in order, into one document.
html::Document* 载入多个文件(html::Browser& web1, const QStringList& 多文件);

// Mode 3: navigates web1 to the address and waits asynchronously, without a nested event loop,
// until the first of: the engine no longer busy, the top-level document complete, nearly
// 网页等待上限 elapsed. Then the page's sheets are collected and done(document) runs, all within
// 网页等待上限 from the start: sheets not read by then are named in one message, and the rest
// is kept; a page that was still loading gets a message of its own. web1.cancel() ends it at
// once, as the limit would: the sheets read so far are kept, the others named. done never runs
// if web1 is destroyed first.
void 载入网页(html::Browser& web1, const QString& 路径, std::function<void(html::Document*)> done);

// True when a file (not a folder) exists at the path; "file:///home/a.css" looks up "/home/a.css".
bool 判断文件存在(const QString& 路径);

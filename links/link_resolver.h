#pragma once
// The link resolver: turns a stylesheet's link, as the page states it, into the address shown
// for it in the sheet list and in the heading above the sheet's text. A pure text
// transformation: it reads no file, touches no network, never throws and never reports an error.
#include <QString>

// Resolves link against base (the document's address). Neither input is modified.
QString 解析网址(const QString& link, const QString& base);

// Resolves a "javascript:" link: its first argument, behind the prefix of the called function,
// resolved by 解析网址 against directory.
QString 解析脚本链接(const QString& link, const QString& directory);

// The text that the script function functionName puts in front of its first parameter when it
// calls window.open; empty when the script holds no such function.
QString 查找函数前缀(const QString& script, const QString& functionName);

// The page script that script-function lookups search (empty unless set).
void 设置页面脚本(const QString& script);

// Empties the one-entry lookup cache (上次函数名, 上次前缀) and the page script.
void 重置链接缓存();

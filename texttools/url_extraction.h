#pragma once
// Listing of the references written as "url(" ... ")" in a stylesheet text.
#include "texttools/normaliser.h"

#include <QString>
#include <QStringList>

// Refills list: element 0 empty, then every reference in text order (a reference that occurs
// several times is listed as often as it occurs).
void 提取网址到数组(const QString& text, QStringList& list);

// The references of the normalised pane text, each trimmed, the empty ones left out. A long
// text is normalised and read in pieces on several threads, with the same result.
QStringList 提取网址列表(const QString& paneText, const 规范化分段& pieces = {});

// What the "提取网址" click writes into the new-text pane for the old-text pane's text: the
// references of the normalised text, each trimmed non-empty one followed by CR LF.
QString 提取网址结果(const QString& paneText);

#pragma once
// The regenerated stylesheet text of the tab "现内容": one block per rule-list row.
#include "document/extraction.h"

#include <QList>
#include <QString>

struct 现内容块 {
    QString 编号行;  // the banner line with its CR LF, empty when banners are off
    QString 正文;    // selector, "{", declarations, "}", each line ended by CR LF
};

// rowTags: the tag (rule-table index) of each rule-list row, in list order; k counts rows from 1.
// Rows whose record has an empty selector give no block.
QList<现内容块> 生成现内容(const 规则表& 规则数组, const QList<qint32>& rowTags, bool 写编号);

// The whole text, blocks concatenated.
QString 现内容文本(const QList<现内容块>& 块);

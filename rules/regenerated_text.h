#pragma once
// The regenerated stylesheet text of the tab "现内容": one block per rule-list row, that is per
// element of the rule table from 1 on, in order; block k after its numbered banner line when
// banners are written. Lines end with CR LF.
#include "rules/rule_table.h"

#include <QString>
#include <QStringView>

struct 现内容文字 {
    QString 文本;
    // The first banner line with its CR LF (0 when banners are off or there is no rule): the
    // pane shows it in regular weight and everything after it in bold.
    qsizetype 首行长度 = 0;
};

// The whole text, built in one piece (its size is counted first). Reads only the table: safe
// on a worker thread with a table of its own.
现内容文字 生成现内容(const 规则表& 规则数组, bool 写编号);

namespace regenerated_text_detail {
// The banner line of block k with its CR LF, in buffer; returns its length.
qsizetype 编号行(qsizetype k, char16_t (&buffer)[64]);
}  // namespace regenerated_text_detail

// Streams the text piece by piece into out (called with QStringView pieces), without building
// it: what the batch command writes.
template <typename Out>
void 写出现内容(const 规则表& 规则数组, bool 写编号, Out&& out)
{
    static constexpr QStringView kOpen = u"\r\n{\r\n";
    static constexpr QStringView kClose = u"}\r\n";
    static constexpr QStringView kEnd = u";\r\n";
    char16_t banner[64];
    for (qsizetype i = 1; i < 规则数组.size(); ++i) {
        if (写编号)
            out(QStringView(banner, regenerated_text_detail::编号行(i, banner)));
        out(规则数组.选择符视图(i));
        out(kOpen);
        const qsizetype n = 规则数组.声明数(i);
        for (qsizetype j = 1; j <= n; ++j) {
            out(规则数组.属性名视图(i, j));
            out(QStringView(u":"));
            out(规则数组.属性值视图(i, j));
            out(kEnd);
        }
        out(kClose);
    }
}

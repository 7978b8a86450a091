#pragma once
// The rule table and the walk over an engine document that fills it. The same walk serves the
// document window and the batch command: it produces the rule table, the sheet-list entries and
// the old-text pieces; the window puts them into its controls.
#include "platform/html_engine.h"

#include <QList>
#include <QString>
#include <QStringList>

struct CSS声明 {
    QString 属性名;
    QString 属性值;
};

struct CSS规则 {
    QString 选择符;
    QList<CSS声明> 声明;  // element 0 is an empty placeholder
};

// Element 0 is an empty placeholder; the rules are elements 1..N in extraction order.
using 规则表 = QList<CSS规则>;

// A table holding only the placeholder.
规则表 新规则表();

struct 样式表条目 {
    int index = 0;    // the sheet's number in the document's collection
    QString entry;    // the sheet-list (Combo1) entry
    QString heading;  // the heading line, without its line break
};

struct 提取结果 {
    规则表 规则数组 = 新规则表();
    QList<样式表条目> 样式表;
    // The old-text pane's text in insertion order: heading + CR LF, then sheet text + CR LF,
    // per sheet. Everything from the first heading on is inserted in bold.
    QStringList 旧文本;
    // Recording was asked for and the store could not be opened or a recording failed (the
    // message has been shown).
    bool 库失败 = false;
};

// Walks every sheet of d; records every accepted declaration in the template store unless
// 记录到库 is false (one connection for the whole walk; a store that cannot be opened is
// reported once and the walk goes on without recording).
提取结果 加载DocCss到数组(const html::Document& d, bool 记录到库 = true);

// Splits a rule's style text into declarations: at ";" outside strings, parentheses and
// brackets; the first ":" of a piece separates name and value; pieces without ":" are skipped.
QList<CSS声明> 分解声明(const QString& styleText);

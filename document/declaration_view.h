#pragma once
// The declaration view of the tab "分解规则": for the rule chosen in the rule list, its
// selector in the bold label Label3, its declarations in the list ListView2 (property and
// value), the rule as CSS text in Text4, and the effect preview in WebBrowser1: a page with one
// sample element built from the selector, linking temp.css, which holds the rule's text. Once
// the pages that use the rules have been checked, the list 页面匹配 under the declarations
// tells the pages the rule was judged on and how many elements it matched on each (and, for a
// list of selectors, each selector's).
#include "coverage/judgement.h"
#include "coverage/report.h"
#include "rules/rule_table.h"

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QWidget;
struct 预览声明;

namespace html {
class PreviewBrowser;
}

class DeclarationView : public QObject {
    Q_OBJECT
public:
    // The controls are made on tab (the tab control they sit on, which owns them); the window
    // places them.
    explicit DeclarationView(QWidget* tab);

    QLabel* 选择符标签() const { return selector_; }
    QTreeWidget* 声明列表() const { return declarations_; }
    QPlainTextEdit* 规则文本框() const { return text_; }
    html::PreviewBrowser* 预览() const { return preview_; }
    QTreeWidget* 页面匹配表() const { return pages_; }

    // The label, the list and the text box emptied.
    void 清空();
    // The rule in the label, the list and the text box; returns its text with CR LF line
    // breaks, as temp.css gets it.
    QString 显示(const 规则内容& rule);
    // temp.css in the data folder rewritten with text, then the preview of the rule. When the
    // file cannot be written, a message (on owner) says so and the preview stays as it was.
    void 预览规则(QWidget* owner, const 规则内容& rule, const QString& text);
    // The declaration list's columns fitted to their content and headers.
    void 适应列宽();

    // The pages of the check and what the rule matched on each: a first row for all of them
    // with the rule's judgement, then a row per page; a list's selectors under each. Without a
    // result (result nullptr), a row that says the rule was not judged.
    void 显示页面匹配(const coverage::规则结果* result, const std::vector<coverage::覆盖报告::页面项>& pages);
    void 清空页面匹配();

    // The preview page of a rule: its selector (规则名, the row's text) and its declarations,
    // written into web's document, with the sheet at Css路径 linked.
    static void 显示效果预览(html::PreviewBrowser& web, const QString& Css路径, const QString& 规则名,
                             const QList<预览声明>& 声明);

private:
    QLabel* selector_ = nullptr;
    QTreeWidget* declarations_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    html::PreviewBrowser* preview_ = nullptr;
    QTreeWidget* pages_ = nullptr;
};

#pragma once
// The regenerated-text pane RtbNew of the tab "现内容": rebuilt from the rule table every time
// the tab is opened (数组2文本), each rule as a block of CSS text, numbered by a banner unless
// the option says otherwise, in gray and, from the first selector on, in bold. A long list is
// regenerated on a worker thread while the window stays usable, and the next regeneration is
// prepared in advance (after every filling of the list, after every opening of the tab, and
// once edits pause); the pane is disabled, with a note, until its text is there. The text is
// written straight into the pane's document, up to 80 M characters: a list whose text would be
// longer is regenerated as far as that, with a note at the end saying how many rules it lists.
#include "rules/rule_table.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

class QFont;
class QPlainTextEdit;
class QWidget;

namespace rich_text {
class 后台文档;
}

class RegeneratedTextPane : public QObject {
    Q_OBJECT
public:
    // The pane is made on tab (the tab control it sits on, which owns it); table is the
    // window's rule table, read at every regeneration (a worker reads a copy of it).
    RegeneratedTextPane(QWidget* tab, const 规则表& table);
    ~RegeneratedTextPane() override;  // waits for the workers still regenerating

    QPlainTextEdit* 面板() const { return pane_; }

    // Regenerates the pane from the table. While the rules are still being taken apart
    // (正在分解), the pane is left empty with a note; the caller regenerates once they are in.
    void 数组2文本(bool 正在分解);
    // The next regeneration of a long list, prepared on a worker from the table as it is now.
    void 预备();
    // The table has changed: a regeneration on its way is thrown away.
    void 作废();
    // The next regeneration is prepared once edits have paused for a second.
    void 稍后预备();
    // Puts text into the pane (the rule text the row click writes through it).
    void 放入文本(const QString& text);
    // How many characters of regenerated text the pane holds at most (80 M unless changed).
    void 设置字数上限(qsizetype characters);

private:
    int 行数() const;
    QFont 字体() const;
    std::unique_ptr<rich_text::后台文档> 开始生成();
    void 换上(quint64 request);

    const 规则表& table_;
    QPlainTextEdit* pane_ = nullptr;
    QTimer 计时_;                                    // prepares again once edits pause
    std::unique_ptr<rich_text::后台文档> 预建_;      // the next regeneration, prepared ahead
    qint16 预建编号标志_ = 0;                        // the option it was prepared with
    qsizetype 字数上限_;
    quint64 请求_ = 0;                               // counts the openings of the tab
    // Regenerations an edit made stale, still running on their worker threads.
    std::vector<std::unique_ptr<rich_text::后台文档>> 作废_;
};

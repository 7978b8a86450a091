#pragma once
// The old-text pane (原内容) and the sheets' texts it shows. The extraction puts, per sheet, a
// bold heading line naming the sheet, then the sheet's text, then a line break; the user may
// type into the pane. The pane keeps track of which lines are headings (an invisible mark in
// their character format that what is typed into a heading takes on), so that each sheet's
// current text is known at any time, exactly as written: a line break the user did not touch
// stays the one the file had, a no-break space stays one.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QTextDocument;

namespace rich_text {
class 后台文档;
}

// One sheet of the pane: its heading line (empty: none), its text, and whether the pane holds a
// line break of its own after the text (the extraction puts one there).
struct 样式表文本 {
    QString 标题;
    QString 文本;
    bool 加了换行 = true;
};

class OldTextPane : public QObject {
    Q_OBJECT
public:
    explicit OldTextPane(QPlainTextEdit* pane, QObject* parent = nullptr);

    // Sheet texts of this size and more are best put into a document on a worker thread.
    static constexpr qsizetype kPrebuildFrom = 64 * 1024;
    // Starts building, on a worker thread, the part of the pane that holds the sheets' texts
    // (nullptr when they are small); 填入 then only adds the headings.
    std::shared_ptr<rich_text::后台文档> 预建(const QStringList& texts) const;

    // The extraction's content: per sheet its heading on a line of its own, its text and a line
    // break, all in bold. With a document built by 预建 that is not ready yet, the pane is
    // disabled, with a note, until it is (the texts are known meanwhile; a replacement takes
    // the document at once).
    void 填入(QList<样式表文本> sheets, std::shared_ptr<rich_text::后台文档> prebuilt = nullptr);
    // Whether the pane waits for its document.
    bool 等待中() const { return 等待_ != nullptr; }
    // While the sheets are being read elsewhere: the pane is disabled, with a note, until they
    // are put in; 不再等待原文 ends that when nothing came (a document of its own still being
    // built is waited for).
    void 等待原文();
    void 不再等待原文();
    // A file's own text and nothing else (reopen): one sheet without heading or added line break;
    // a big one is put into the pane's document on a worker, the pane waiting as for 填入.
    void 填入原文(const QString& text);
    void 清空();

    qsizetype 表数() const { return 表_.size(); }
    // Sheet k's text as it is now, with what the user typed into the pane.
    QString 当前文本(qsizetype k);
    QStringList 全部文本();
    // Replaces [begin, end) of sheet k's current text by text, in the pane too; only that stretch
    // of the pane changes. False for a sheet that does not exist. One replacement after another
    // costs in proportion to the stretches, not to the text: where the sheets stand in the pane
    // and where a sheet's CR LF pairs are is kept from one to the next (typing in the pane
    // makes them be found again).
    bool 替换(qsizetype k, qsizetype begin, qsizetype end, const QString& text);
    // Normalises every sheet's text; each heading stays on a line of its own. The sheet keeps
    // its line-break convention.
    void 规范化();

private:
    struct 段位置 {  // in pane positions
        qsizetype 标题起点 = -1;  // -1: no heading found
        qsizetype 文本起点 = 0;
        qsizetype 文本终点 = 0;
    };
    struct 面板结构 {
        QString 原文;              // the pane's text, line breaks as "\n"
        QList<段位置> 段;          // per sheet
        qsizetype 前缀终点 = 0;    // text above the first heading, which belongs to sheet 0
        bool 规整 = false;         // the headings found stand as they were put there
    };
    bool 显示(qsizetype k) const;
    // Sheet k's line-break convention (文本换行 of its text as opened).
    const QString& 换行(qsizetype k);
    // The pane position of index i of sheet k's text, counted from the sheet's start.
    qsizetype 面板位置(qsizetype k, qsizetype i);
    // The CR LF pairs of sheet k's text after [begin, end) is replaced by text.
    void 更新回车换行(qsizetype k, qsizetype begin, qsizetype end, const QString& text);
    void 丢弃位置缓存();
    void 找出文本起点();
    void 渲染(std::shared_ptr<rich_text::后台文档> prebuilt, bool 粗体);
    void 换上预建();
    void 放弃等待();
    void 完成等待();
    void 连接文档();
    void 同步();
    面板结构 定位() const;

    QPlainTextEdit* pane_;
    QList<样式表文本> 表_;
    QStringList 换行_;           // per sheet: the line break typed lines get (empty: not found yet)
    bool 正文粗体_ = true;
    bool 待同步_ = false;        // the pane changed since the texts were last taken from it
    bool 需要重排_ = false;      // the pane's headings are not as they were put there
    bool 自己修改_ = false;
    QPointer<QTextDocument> 文档_;
    // Where each sheet's text starts in the pane's text (-1: the sheet has no heading), while the
    // pane changes only through 替换.
    std::vector<qsizetype> 文本起点_;
    bool 起点有效_ = false;
    bool 如同渲染_ = false;  // the pane is as 渲染 laid it out: the starts follow from the texts
    // Per sheet: the positions of its CR LF pairs (the pane holds each as one position), with
    // whether they are known.
    std::vector<std::vector<qsizetype>> 回车换行_;
    std::vector<bool> 回车换行有效_;
    // The pane's document being built on a worker, and those no longer wanted whose workers
    // still run.
    std::shared_ptr<rich_text::后台文档> 等待_;
    QList<qsizetype> 预建序号_;  // the piece of 等待_ that holds each sheet's text
    std::vector<std::shared_ptr<rich_text::后台文档>> 作废_;
};

#include "document/regenerated_text_pane.h"

#include "document/view_style.h"
#include "platform/program_values.h"
#include "rules/regenerated_text.h"
#include "widgets/rich_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// From this many rows on, the next regeneration is prepared on a worker thread in advance. Up to
// the upper bound only: for a huge list the prepared document would hold hundreds of megabytes
// and keep a core busy for many seconds that the user may never ask for; the tab then builds
// its text when opened.
constexpr int kPrepareRowsFrom = 1000;
constexpr int kPrepareRowsUpTo = 200000;

// The format the regenerated text starts from: the pane's font at 11 points.
QTextCharFormat 基本格式()
{
    QTextCharFormat base;
    base.setFontPointSize(11);
    return base;
}

// What is typed into the pane: gray and bold, as the text after the first banner.
QTextCharFormat 输入格式()
{
    QTextCharFormat typing = 基本格式();
    typing.setForeground(QColor(128, 128, 128));
    typing.setFontWeight(QFont::Bold);
    return typing;
}

// At most this many characters of regenerated text go into the pane (160 MB in memory, the
// 16-fold corpus fits): rules are written while the text is shorter, and a note at the end says
// how many were left out. The dense 64 MB sheet of "a{b:c}" regenerates into 626 million
// characters, which the window cannot hold beside everything else.
constexpr qsizetype kMaxCharacters = 80 * 1024 * 1024;

// Writes the regenerated text of table in the pane's formats: gray before every block and bold
// from the first selector on, never switched back, so only the first banner is regular and
// everything after it gray and bold.
void 写入现内容(const 规则表& table, bool 写编号, qsizetype 上限, rich_text::文本写入& writer)
{
    QTextCharFormat gray = 基本格式();
    gray.setForeground(QColor(128, 128, 128));
    gray.setFontWeight(QFont::Normal);
    QTextCharFormat grayBold = gray;
    grayBold.setFontWeight(QFont::Bold);
    bool first = 写编号;  // the first piece is the first banner
    qsizetype written = 0;
    qsizetype rules = 0;
    bool full = false;
    写出现内容(table, 写编号, [&](QStringView piece) {
        if (full)
            return;
        writer.写(piece, first ? gray : grayBold);
        first = false;
        written += piece.size();
        // A rule's block ends with its closing brace and line break.
        if (piece == u"}\r\n") {
            ++rules;
            full = written >= 上限;
        }
    });
    const qsizetype all = table.size() - 1;
    if (full && rules < all) {
        writer.写(QStringLiteral("/* 规则太多：现内容只列出了前 %1 条规则（共 %2 条）；全部规则见“分解规则”页。 */\r\n")
                      .arg(rules)
                      .arg(all),
                  grayBold);
    }
}

}  // namespace

RegeneratedTextPane::RegeneratedTextPane(QWidget* tab, const 规则表& table)
    : table_(table), pane_(新文本面板(tab, QStringLiteral("RtbNew"))), 字数上限_(kMaxCharacters)
{
    计时_.setSingleShot(true);
    计时_.setInterval(1000);
    connect(&计时_, &QTimer::timeout, this, &RegeneratedTextPane::预备);
}

RegeneratedTextPane::~RegeneratedTextPane() = default;

int RegeneratedTextPane::行数() const
{
    return int(std::min<qsizetype>(table_.size() - 1, std::numeric_limits<int>::max()));
}

QFont RegeneratedTextPane::字体() const
{
    QFont font = pane_->font();
    font.setPointSizeF(11);
    return font;
}

std::unique_ptr<rich_text::后台文档> RegeneratedTextPane::开始生成()
{
    预建编号标志_ = 隐藏编号分隔符;
    const bool 写编号 = 隐藏编号分隔符 == 0;
    // The worker reads its own copy of the table (the rows are the table's elements), and writes
    // the text straight into the document.
    return std::make_unique<rich_text::后台文档>(
        std::function<void(rich_text::文本写入&)>(
            [table = table_, 写编号, 上限 = 字数上限_](rich_text::文本写入& writer) {
                写入现内容(table, 写编号, 上限, writer);
            }),
        字体());
}

void RegeneratedTextPane::预备()
{
    预建_.reset();
    const int rows = 行数();
    if (rows < kPrepareRowsFrom || rows > kPrepareRowsUpTo)
        return;
    预建_ = 开始生成();
}

void RegeneratedTextPane::数组2文本(bool 正在分解)
{
    pane_->setCurrentCharFormat(QTextCharFormat());
    if (pane_->font() != 字体())
        pane_->setFont(字体());
    pane_->setEnabled(false);
    pane_->setPlaceholderText(QString());
    ++请求_;

    if (正在分解) {
        // The rules are still being taken apart: the tab is filled once they are there.
        rich_text::换上文档(pane_, rich_text::新文档(字体()), 0, 输入格式());
        pane_->setPlaceholderText(QStringLiteral("正在分解规则……"));
        return;
    }

    if (预建_ != nullptr && 预建编号标志_ != 隐藏编号分隔符)
        预建_.reset();
    // A long list is regenerated on a worker thread (unless it was prepared in advance) while the
    // window stays usable; the pane is disabled, with a note, until the text is there.
    if (预建_ == nullptr && 行数() >= kPrepareRowsFrom)
        预建_ = 开始生成();
    if (预建_ != nullptr) {
        if (预建_->已完成()) {
            换上(请求_);
            return;
        }
        rich_text::换上文档(pane_, rich_text::新文档(字体()), 0, 输入格式());
        pane_->setPlaceholderText(QStringLiteral("正在生成现内容……"));
        const quint64 request = 请求_;
        预建_->完成时(this, [this, request] { 换上(request); });
        return;
    }

    pane_->setUpdatesEnabled(false);
    if (行数() == 0) {
        pane_->clear();
        rich_text::设置字号(pane_, 11);
    } else {
        std::unique_ptr<QTextDocument> doc = rich_text::新文档(字体());
        doc->setUndoRedoEnabled(false);
        QTextCursor cursor(doc.get());
        cursor.beginEditBlock();
        {
            rich_text::文本写入 writer(cursor);
            写入现内容(table_, 隐藏编号分隔符 == 0, 字数上限_, writer);
        }
        cursor.endEditBlock();
        // The caret ends at offset 1, behind the first character.
        rich_text::换上文档(pane_, std::move(doc), 1, 输入格式());
    }
    pane_->setEnabled(true);
    pane_->setUpdatesEnabled(true);
}

void RegeneratedTextPane::换上(quint64 request)
{
    // Only the latest opening of the tab is answered; an earlier one's document is not shown.
    if (request != 请求_ || 预建_ == nullptr)
        return;
    std::unique_ptr<QTextDocument> doc = 预建_->取出(nullptr);
    预建_.reset();
    if (doc != nullptr) {
        // The caret ends at offset 1, behind the first character.
        rich_text::换上文档(pane_, std::move(doc), 1, 输入格式());
    }
    pane_->setPlaceholderText(QString());
    pane_->setEnabled(true);
    // The pane is rebuilt at every opening of the tab: prepare the next one.
    预备();
}

void RegeneratedTextPane::作废()
{
    // A regeneration on its way answers an opening of the tab that is past now.
    ++请求_;
    if (预建_ != nullptr && !预建_->已完成()) {
        // Its worker finishes on its own; the document it makes is thrown away.
        作废_.push_back(std::move(预建_));
        作废_.back()->完成时(this, [this] {
            std::erase_if(作废_, [](const std::unique_ptr<rich_text::后台文档>& d) { return d->已完成(); });
        });
    }
    预建_.reset();
}

void RegeneratedTextPane::稍后预备()
{
    计时_.start();
}

void RegeneratedTextPane::设置字数上限(qsizetype characters)
{
    字数上限_ = characters;
    预建_.reset();
}

void RegeneratedTextPane::放入文本(const QString& text)
{
    rich_text::设置面板文本(pane_, text);
}

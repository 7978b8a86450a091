#include "document/regenerated_text_pane.h"

#include "document/view_style.h"
#include "platform/program_values.h"
#include "rules/regenerated_text.h"
#include "widgets/rich_text.h"

#include <QPlainTextEdit>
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

// The text as pieces of the pane: gray before every block and bold from the first selector
// on, never switched back, so only the first banner is regular and everything after it gray
// and bold.
QList<rich_text::文本片段> 片段(现内容文字 text, const QTextCharFormat& base)
{
    if (text.文本.isEmpty())
        return {};
    QTextCharFormat gray = base;
    gray.setForeground(QColor(128, 128, 128));
    gray.setFontWeight(QFont::Normal);
    QTextCharFormat grayBold = gray;
    grayBold.setFontWeight(QFont::Bold);
    QString banner = text.文本.left(text.首行长度);
    text.文本.remove(0, text.首行长度);
    return {{std::move(banner), gray}, {std::move(text.文本), grayBold}};
}

}  // namespace

RegeneratedTextPane::RegeneratedTextPane(QWidget* tab, const 规则表& table)
    : table_(table), pane_(新文本面板(tab, QStringLiteral("RtbNew")))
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
    // The worker reads its own copy of the table (the rows are the table's elements).
    return std::make_unique<rich_text::后台文档>(
        [table = table_, 写编号] { return 片段(生成现内容(table, 写编号), 基本格式()); }, 字体());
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
    现内容文字 text = 生成现内容(table_, 隐藏编号分隔符 == 0);
    if (text.文本.isEmpty()) {
        pane_->clear();
        rich_text::设置字号(pane_, 11);
    } else {
        // The caret ends at offset 1, behind the first character.
        rich_text::填入文本片段(pane_, 片段(std::move(text), 基本格式()), 1);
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

void RegeneratedTextPane::放入文本(const QString& text)
{
    rich_text::设置面板文本(pane_, text);
}

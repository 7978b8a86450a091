#include "document/old_text_pane.h"

#include "widgets/rich_text.h"
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "texttools/sheet_text.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <optional>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The character property that marks a heading; its value is the sheet's number.
constexpr int kHeadingProperty = QTextFormat::UserProperty + 1;
// A replacement that puts in more than this part of the pane's text (or takes out four times
// as much) lays the pane out anew: inserting millions of characters into a shown document
// costs many times what building it afresh does (a removal of the unused rules of a large
// sheet, and its undo).
constexpr qsizetype kRenderFraction = 8;
constexpr qsizetype kRenderFrom = 256 * 1024;

QTextCharFormat 正文格式(bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

QTextCharFormat 标题格式(qsizetype k)
{
    QTextCharFormat f = 正文格式(true);
    f.setProperty(kHeadingProperty, int(k));
    return f;
}

bool 以换行结束(const QString& text)
{
    return text.endsWith(u'\n') || text.endsWith(u'\r');
}

// [pos, pos + len) of text replaced by with, the text copied at most once: a text shared with
// another (the parsed sheet keeps the text as opened) is built anew in one piece, one of its own
// is changed in place.
void 替换片段(QString& text, qsizetype pos, qsizetype len, QStringView with)
{
    if (!text.isDetached()) {
        QString out;
        out.reserve(text.size() - len + with.size());
        out.append(QStringView(text).left(pos));
        out.append(with);
        out.append(QStringView(text).mid(pos + len));
        text = std::move(out);
        return;
    }
    text.replace(pos, len, with.data(), with.size());
}

// Appends offset plus the position of every CR LF pair in text to pairs, in order.
void 加入回车换行位置(std::vector<qsizetype>& pairs, const QString& text, qsizetype offset)
{
    for (qsizetype p = text.indexOf(u'\r'); p >= 0; p = text.indexOf(u'\r', p + 1)) {
        if (p + 1 < text.size() && text.at(p + 1) == u'\n')
            pairs.push_back(offset + p);
    }
}

// The pieces of a document built on a worker for the sheets: per sheet its text and, when the pane
// adds one, its line break, all in body.
QList<rich_text::文本片段> 预建片段(const QList<样式表文本>& sheets, const QTextCharFormat& body)
{
    QList<rich_text::文本片段> pieces;
    for (const 样式表文本& sheet : sheets) {
        pieces.append({sheet.文本, body});
        if (sheet.加了换行)
            pieces.append({QStringLiteral("\n"), body});
    }
    return pieces;
}

// Whether a document built on a worker holds exactly the sheets' texts as 预建片段 gives them: the
// number of each sheet's text piece, or nothing.
std::optional<QList<qsizetype>> 预建序号(const QList<rich_text::文本片段>& built, const QList<样式表文本>& sheets,
                                        const QTextCharFormat& body)
{
    QList<qsizetype> order;
    qsizetype i = 0;
    for (const 样式表文本& sheet : sheets) {
        if (i >= built.size() || built.at(i).format != body)
            return std::nullopt;
        const QString& text = built.at(i).text;
        // The same shared text is the same text; another is compared.
        const bool same = text.constData() == sheet.文本.constData() && text.size() == sheet.文本.size();
        if (!(same || text == sheet.文本))
            return std::nullopt;
        order.append(i++);
        if (sheet.加了换行) {
            if (i >= built.size() || built.at(i).text != u"\n")
                return std::nullopt;
            ++i;
        }
    }
    if (i != built.size())
        return std::nullopt;
    return order;
}

}  // namespace

OldTextPane::OldTextPane(QPlainTextEdit* pane, QObject* parent) : QObject(parent), pane_(pane)
{
    connect(pane_, &QPlainTextEdit::textChanged, this, [this] {
        if (!自己修改_) {
            待同步_ = true;
            起点有效_ = false;
            如同渲染_ = false;
        }
    });
}

std::shared_ptr<rich_text::后台文档> OldTextPane::预建(const QStringList& texts) const
{
    qsizetype total = 0;
    QList<样式表文本> sheets;
    for (const QString& text : texts) {
        total += text.size();
        sheets.append({QString(), text, true});
    }
    if (total < kPrebuildFrom)
        return nullptr;
    return std::make_shared<rich_text::后台文档>(预建片段(sheets, 正文格式(true)), pane_->font());
}

void OldTextPane::填入(QList<样式表文本> sheets, std::shared_ptr<rich_text::后台文档> prebuilt)
{
    表_ = std::move(sheets);
    换行_ = QStringList(表_.size());  // found when first needed: a long line is read to its end
    渲染(std::move(prebuilt), true);
}

void OldTextPane::填入原文(const QString& text)
{
    表_ = {样式表文本{QString(), text, false}};
    换行_ = QStringList(1);
    // A big text is put into its document on a worker too.
    std::shared_ptr<rich_text::后台文档> prebuilt;
    if (text.size() >= kPrebuildFrom)
        prebuilt = std::make_shared<rich_text::后台文档>(预建片段(表_, 正文格式(false)), pane_->font());
    渲染(std::move(prebuilt), false);
}

void OldTextPane::清空()
{
    表_.clear();
    换行_.clear();
    渲染(nullptr, false);
}

bool OldTextPane::显示(qsizetype k) const
{
    // A sheet whose heading the user deleted and that has no text left takes no room.
    const 样式表文本& sheet = 表_.at(k);
    return !sheet.标题.isEmpty() || !sheet.文本.isEmpty() || k == 0;
}

void OldTextPane::渲染(std::shared_ptr<rich_text::后台文档> prebuilt, bool 粗体)
{
    放弃等待();
    const QScopedValueRollback guard(自己修改_, true);
    正文粗体_ = 粗体;
    const QTextCharFormat body = 正文格式(粗体);
    // A document built on a worker holds the texts, each with its line break; only the headings
    // are put in when it is there. Until then the pane waits, disabled, with a note; the texts
    // are known meanwhile.
    const std::optional<QList<qsizetype>> order =
        prebuilt != nullptr ? 预建序号(prebuilt->pieces(), 表_, body) : std::nullopt;
    if (order) {
        等待_ = std::move(prebuilt);
        预建序号_ = *order;
        if (等待_->已完成()) {
            换上预建();
            return;
        }
        rich_text::换上文档(pane_, rich_text::新文档(pane_->font()), 0, body);
        等待原文();
        连接文档();
        const rich_text::后台文档* waited = 等待_.get();
        等待_->完成时(this, [this, waited] {
            if (等待_.get() == waited)
                换上预建();
        });
        return;
    }
    // The heading's own line break is in the text's format: a line typed right below a heading
    // belongs to the sheet.
    QList<rich_text::文本片段> pieces;
    for (qsizetype k = 0; k < 表_.size(); ++k) {
        if (!显示(k))
            continue;
        const 样式表文本& sheet = 表_.at(k);
        if (!sheet.标题.isEmpty()) {
            pieces.append({sheet.标题, 标题格式(k)});
            pieces.append({QStringLiteral("\n"), body});
        }
        pieces.append({sheet.文本, body});
        if (sheet.加了换行)
            pieces.append({QStringLiteral("\n"), body});
    }
    pane_->setCurrentCharFormat(QTextCharFormat());
    rich_text::填入文本片段(pane_, pieces, 0);
    if (pieces.isEmpty())
        pane_->setCurrentCharFormat(QTextCharFormat());
    连接文档();
}

void OldTextPane::换上预建()
{
    const QScopedValueRollback guard(自己修改_, true);
    const std::shared_ptr<rich_text::后台文档> built = std::move(等待_);
    QList<int> starts;
    std::unique_ptr<QTextDocument> doc = built->取出(&starts);
    const QTextCharFormat body = 正文格式(正文粗体_);
    if (doc == nullptr || 预建序号_.size() != 表_.size()) {
        渲染(nullptr, 正文粗体_);
        return;
    }
    // The headings, from the end so that the earlier starts stay where they are.
    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    for (qsizetype k = 表_.size() - 1; k >= 0; --k) {
        if (表_.at(k).标题.isEmpty())
            continue;
        cursor.setPosition(starts.at(预建序号_.at(k)));
        rich_text::文本写入 writer(cursor);
        writer.写(表_.at(k).标题, 标题格式(k));
        writer.写(QStringLiteral("\n"), body);
    }
    cursor.endEditBlock();
    {
        // The pane shows the texts it already stood for: nothing changed.
        const QSignalBlocker quiet(pane_);
        rich_text::换上文档(pane_, std::move(doc), 0, body);
        不再等待原文();
    }
    pane_->viewport()->update();
    连接文档();
}

void OldTextPane::放弃等待()
{
    // Its worker finishes on its own; the document it makes is thrown away.
    if (等待_ != nullptr && !等待_->已完成()) {
        作废_.push_back(std::move(等待_));
        作废_.back()->完成时(this, [this] {
            std::erase_if(作废_, [](const std::shared_ptr<rich_text::后台文档>& d) { return d->已完成(); });
        });
    }
    等待_.reset();
    不再等待原文();
}

void OldTextPane::等待原文()
{
    pane_->setEnabled(false);
    pane_->setPlaceholderText(QStringLiteral("正在读取……"));
}

void OldTextPane::不再等待原文()
{
    if (等待_ != nullptr || pane_->isEnabled())
        return;
    pane_->setPlaceholderText(QString());
    pane_->setEnabled(true);
}

void OldTextPane::完成等待()
{
    if (等待_ != nullptr)
        换上预建();
}

void OldTextPane::连接文档()
{
    文档_ = pane_->document();
    待同步_ = false;
    需要重排_ = false;
    丢弃位置缓存();
    如同渲染_ = true;
}

void OldTextPane::找出文本起点()
{
    文本起点_.assign(std::size_t(表_.size()), -1);
    if (如同渲染_) {
        // As 渲染 lays the pane out: per sheet shown its heading line, its text and its own line
        // break; the last sheet's text need not be measured.
        qsizetype at = 0;
        for (qsizetype j = 0; j < 表_.size(); ++j) {
            if (!显示(j))
                continue;
            const 样式表文本& sheet = 表_.at(j);
            if (!sheet.标题.isEmpty()) {
                at += rich_text::统一换行(sheet.标题).size() + 1;
                文本起点_[std::size_t(j)] = at;
            }
            if (j + 1 < 表_.size())
                at += 面板长度(sheet.文本) + (sheet.加了换行 ? 1 : 0);
        }
    } else {
        const 面板结构 found = 定位();
        for (qsizetype j = 0; j < 表_.size(); ++j) {
            if (found.段.at(j).标题起点 >= 0)
                文本起点_[std::size_t(j)] = found.段.at(j).文本起点;
        }
    }
    起点有效_ = true;
}

const QString& OldTextPane::换行(qsizetype k)
{
    if (换行_.at(k).isEmpty())
        换行_[k] = 文本换行(表_.at(k).文本);
    return 换行_.at(k);
}

void OldTextPane::丢弃位置缓存()
{
    起点有效_ = false;
    回车换行_.assign(std::size_t(表_.size()), {});
    回车换行有效_.assign(std::size_t(表_.size()), false);
}

qsizetype OldTextPane::面板位置(qsizetype k, qsizetype i)
{
    const std::size_t sheet = std::size_t(k);
    if (!回车换行有效_[sheet]) {
        const QString& text = 表_.at(k).文本;
        std::vector<qsizetype>& pairs = 回车换行_[sheet];
        pairs.clear();
        加入回车换行位置(pairs, text, 0);
        回车换行有效_[sheet] = true;
    }
    const std::vector<qsizetype>& pairs = 回车换行_[sheet];
    return i - (std::lower_bound(pairs.begin(), pairs.end(), i) - pairs.begin());
}

void OldTextPane::更新回车换行(qsizetype k, qsizetype begin, qsizetype end, const QString& text)
{
    // The stretch never splits a pair: the pairs inside it go, those after it move.
    std::vector<qsizetype>& pairs = 回车换行_[std::size_t(k)];
    const auto first = std::lower_bound(pairs.begin(), pairs.end(), begin);
    const auto last = std::lower_bound(first, pairs.end(), end);
    const qsizetype shift = text.size() - (end - begin);
    for (auto it = last; it != pairs.end(); ++it)
        *it += shift;
    std::vector<qsizetype> added;
    加入回车换行位置(added, text, begin);
    const auto at = pairs.erase(first, last);
    pairs.insert(at, added.begin(), added.end());
}

OldTextPane::面板结构 OldTextPane::定位() const
{
    const QTextDocument* doc = pane_->document();
    面板结构 out;
    out.原文 = rich_text::文档原文(doc);
    const QString& raw = out.原文;
    // Where each sheet's heading runs, from its first marked character to its last, as indices
    // of the pane's text (its soft breaks not counted).
    const auto index = [doc](int position) { return rich_text::文本索引(doc, position); };
    QList<qsizetype> first(表_.size(), -1);
    QList<qsizetype> last(表_.size(), -1);
    QList<qsizetype> order;  // the sheets in the order their headings stand
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(kHeadingProperty))
                continue;
            const qsizetype k = format.intProperty(kHeadingProperty);
            if (k < 0 || k >= 表_.size() || 表_.at(k).标题.isEmpty())
                continue;
            if (first.at(k) < 0) {
                first[k] = index(fragment.position());
                order.append(k);
            }
            last[k] = index(fragment.position() + fragment.length());
        }
    }

    // Text above the first heading (all of it when there is none) belongs to the first sheet.
    out.前缀终点 = order.isEmpty() ? raw.size() : first.at(order.first());
    out.段 = QList<段位置>(表_.size());
    bool tidy = out.前缀终点 == 0 || 表_.isEmpty() || first.at(0) < 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const qsizetype k = order.at(i);
        段位置& p = out.段[k];
        p.标题起点 = first.at(k);
        p.文本起点 = last.at(k);
        tidy = tidy && (i == 0 || order.at(i - 1) < k)
               && QStringView(raw).mid(p.标题起点, last.at(k) - p.标题起点)
                      == rich_text::统一换行(表_.at(k).标题);
        // The heading's own line break.
        if (p.文本起点 < raw.size() && raw.at(p.文本起点) == u'\n')
            ++p.文本起点;
        else
            tidy = false;
        p.文本终点 = std::max(p.文本起点, i + 1 < order.size() ? first.at(order.at(i + 1)) : raw.size());
    }
    out.规整 = tidy;
    return out;
}

void OldTextPane::同步()
{
    if (!待同步_ && pane_->document() == 文档_)
        return;
    // Text typed into a pane that showed no sheet makes one, without a heading.
    if (表_.isEmpty() && !pane_->document()->isEmpty()) {
        表_.append(样式表文本{QString(), QString(), false});
        换行_.append(QStringLiteral("\r\n"));
    }
    const 面板结构 found = 定位();
    const QStringView raw(found.原文);
    for (qsizetype k = 0; k < 表_.size(); ++k) {
        样式表文本& sheet = 表_[k];
        const 段位置& p = found.段.at(k);
        QString derived;
        if (k == 0)
            derived = raw.left(found.前缀终点).toString();
        if (p.标题起点 >= 0)
            derived += raw.mid(p.文本起点, p.文本终点 - p.文本起点);
        else
            sheet.标题.clear();  // the user deleted it
        if (sheet.加了换行 && derived.endsWith(u'\n'))
            derived.chop(1);
        sheet.文本 = 合入面板修改(sheet.文本, derived, 换行(k));
    }
    文档_ = pane_->document();
    待同步_ = false;
    需要重排_ = !found.规整;
    丢弃位置缓存();
}

QString OldTextPane::当前文本(qsizetype k)
{
    同步();
    return k >= 0 && k < 表_.size() ? 表_.at(k).文本 : QString();
}

QStringList OldTextPane::全部文本()
{
    同步();
    QStringList texts;
    for (const 样式表文本& sheet : std::as_const(表_))
        texts << sheet.文本;
    return texts;
}

bool OldTextPane::替换(qsizetype k, qsizetype begin, qsizetype end, const QString& text)
{
    // A pane still waiting for its document gets it first: the change is made in it.
    完成等待();
    同步();
    if (k < 0 || k >= 表_.size())
        return false;
    片段替换 r = 对齐替换范围(表_.at(k).文本, begin, end, text);
    r.面板起点 = 面板位置(k, r.begin);
    r.面板终点 = r.面板起点 + 面板长度(QStringView(表_.at(k).文本).mid(r.begin, r.end - r.begin));
    const bool shown = 显示(k);
    // Where the sheets stand is found from the texts as they are before this replacement.
    if (!起点有效_ && !需要重排_)
        找出文本起点();
    换行(k);  // the convention of the text as it was before the change
    更新回车换行(k, r.begin, r.end, r.text);
    替换片段(表_[k].文本, r.begin, r.end - r.begin, r.text);
    const bool placed = !需要重排_ && shown && (文本起点_[std::size_t(k)] >= 0 || k == 0);
    const qsizetype changed = r.text.size() + (r.面板终点 - r.面板起点) / 4;
    const bool large = changed > std::max(kRenderFrom, qsizetype(pane_->document()->characterCount()) / kRenderFraction);
    if (!placed || large) {
        // Headings the user changed, a sheet that has no place in the pane, or most of the
        // pane's text changing: the pane is laid out anew from the texts.
        渲染(nullptr, 正文粗体_);
        return true;
    }
    const qsizetype start = std::max<qsizetype>(文本起点_[std::size_t(k)], 0);
    const QString paneText = 面板形式(r.text);
    {
        const QScopedValueRollback guard(自己修改_, true);
        // In one edit block, the new text written as the pane holds texts: a long line in
        // pieces, whose soft breaks are not counted in the sheets' positions. Only the pieces
        // the stretch touches are laid out again, and only when they are shown.
        const QTextDocument* doc = pane_->document();
        const int from = rich_text::文档位置(doc, start + r.面板起点, true);
        const int to = r.面板终点 > r.面板起点 ? rich_text::文档位置(doc, start + r.面板终点, false) : from;
        QTextCursor cursor(pane_->document());
        cursor.beginEditBlock();
        cursor.setPosition(from);
        cursor.setPosition(std::max(from, to), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        {
            rich_text::文本写入 writer(cursor);
            writer.写(paneText, 正文格式(正文粗体_));
        }
        cursor.endEditBlock();
    }
    // The sheets after the stretch move with it.
    const qsizetype at = start + r.面板起点;
    const qsizetype shift = paneText.size() - (r.面板终点 - r.面板起点);
    for (qsizetype& s : 文本起点_) {
        if (s > at)
            s += shift;
    }
    return true;
}

void OldTextPane::规范化()
{
    同步();
    for (qsizetype k = 0; k < 表_.size(); ++k) {
        样式表文本& sheet = 表_[k];
        sheet.文本 = 换行转换(规范化文本(sheet.文本), 换行(k));
        // A line break of the pane's own only where the next heading needs a line of its own.
        sheet.加了换行 = k + 1 < 表_.size() && !以换行结束(sheet.文本);
    }
    // The normalised text is plain; the headings stay bold.
    渲染(nullptr, false);
}

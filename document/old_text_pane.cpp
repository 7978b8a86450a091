#include "document/old_text_pane.h"

#include "platform/rich_text.h"
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "texttools/sheet_text.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The character property that marks a heading; its value is the sheet's number.
constexpr int kHeadingProperty = QTextFormat::UserProperty + 1;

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

}  // namespace

OldTextPane::OldTextPane(QPlainTextEdit* pane, QObject* parent) : QObject(parent), pane_(pane)
{
    connect(pane_, &QPlainTextEdit::textChanged, this, [this] {
        if (!自己修改_)
            待同步_ = true;
    });
}

std::unique_ptr<rich_text::后台文档> OldTextPane::预建(const QStringList& texts) const
{
    qsizetype total = 0;
    QStringList pieces;
    for (const QString& text : texts) {
        total += text.size();
        pieces << text + u'\n';
    }
    if (total < kPrebuildFrom)
        return nullptr;
    return std::make_unique<rich_text::后台文档>(pieces, 正文格式(true), pane_->font());
}

void OldTextPane::填入(QList<样式表文本> sheets, rich_text::后台文档* prebuilt)
{
    表_ = std::move(sheets);
    换行_.clear();
    for (const 样式表文本& sheet : std::as_const(表_))
        换行_ << 文本换行(sheet.文本);
    渲染(prebuilt, true);
}

void OldTextPane::填入原文(const QString& text)
{
    表_ = {样式表文本{QString(), text, false}};
    换行_ = QStringList{文本换行(text)};
    渲染(nullptr, false);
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

void OldTextPane::渲染(rich_text::后台文档* prebuilt, bool 粗体)
{
    const QScopedValueRollback guard(自己修改_, true);
    正文粗体_ = 粗体;
    const QTextCharFormat body = 正文格式(粗体);
    // A document built on a worker holds the texts, each with its line break; only the headings
    // are put in here, from the end so that the earlier starts stay where they are.
    if (prebuilt != nullptr) {
        QStringList expected;
        for (const 样式表文本& sheet : std::as_const(表_))
            expected << (sheet.加了换行 ? sheet.文本 + u'\n' : sheet.文本);
        QList<int> starts;
        std::unique_ptr<QTextDocument> doc;
        if (prebuilt->texts() == expected)
            doc = prebuilt->取出(&starts);
        if (doc != nullptr && starts.size() == 表_.size()) {
            QTextCursor cursor(doc.get());
            cursor.beginEditBlock();
            for (qsizetype k = 表_.size() - 1; k >= 0; --k) {
                if (表_.at(k).标题.isEmpty())
                    continue;
                cursor.setPosition(starts.at(k));
                cursor.insertText(rich_text::统一换行(表_.at(k).标题), 标题格式(k));
                cursor.insertText(QStringLiteral("\n"), body);
            }
            cursor.endEditBlock();
            rich_text::换上文档(pane_, std::move(doc), 0, body);
            连接文档();
            return;
        }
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
        pieces.append({sheet.加了换行 ? sheet.文本 + u'\n' : sheet.文本, body});
    }
    pane_->setCurrentCharFormat(QTextCharFormat());
    rich_text::填入文本片段(pane_, pieces, 0);
    if (pieces.isEmpty())
        pane_->setCurrentCharFormat(QTextCharFormat());
    连接文档();
}

void OldTextPane::连接文档()
{
    文档_ = pane_->document();
    待同步_ = false;
    需要重排_ = false;
}

OldTextPane::面板结构 OldTextPane::定位() const
{
    const QTextDocument* doc = pane_->document();
    面板结构 out;
    out.原文 = rich_text::文档原文(doc);
    const QString& raw = out.原文;
    // Where each sheet's heading runs, from its first marked character to its last.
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
                first[k] = fragment.position();
                order.append(k);
            }
            last[k] = fragment.position() + fragment.length();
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
        sheet.文本 = 合入面板修改(sheet.文本, derived, 换行_.at(k));
    }
    文档_ = pane_->document();
    待同步_ = false;
    需要重排_ = !found.规整;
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
    同步();
    if (k < 0 || k >= 表_.size())
        return false;
    const 片段替换 r = 对齐替换(表_.at(k).文本, begin, end, text);
    const bool shown = 显示(k);
    表_[k].文本.replace(r.begin, r.end - r.begin, r.text);
    const 面板结构 found = 需要重排_ ? 面板结构{} : 定位();
    const bool placed = !需要重排_ && shown && (found.段.at(k).标题起点 >= 0 || k == 0);
    if (!placed) {
        // Headings the user changed, or a sheet that has no place in the pane: the pane is laid
        // out anew from the texts.
        渲染(nullptr, 正文粗体_);
        return true;
    }
    const qsizetype start = found.段.at(k).标题起点 >= 0 ? found.段.at(k).文本起点 : 0;
    const QScopedValueRollback guard(自己修改_, true);
    QTextCursor cursor(pane_->document());
    cursor.setPosition(int(start + r.面板起点));
    cursor.setPosition(int(start + r.面板终点), QTextCursor::KeepAnchor);
    cursor.insertText(面板形式(r.text), 正文格式(正文粗体_));
    return true;
}

void OldTextPane::规范化()
{
    同步();
    for (qsizetype k = 0; k < 表_.size(); ++k) {
        样式表文本& sheet = 表_[k];
        sheet.文本 = 换行转换(规范化文本(sheet.文本), 换行_.at(k));
        // A line break of the pane's own only where the next heading needs a line of its own.
        sheet.加了换行 = k + 1 < 表_.size() && !以换行结束(sheet.文本);
    }
    // The normalised text is plain; the headings stay bold.
    渲染(nullptr, false);
}

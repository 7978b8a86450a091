/*
 * Turns the inspection of a picked element into a breadcrumb, notes and a tree of three columns.
 * 显示 builds the rows detached, section by section, adds the computed values and inserts everything
 * in one call; a row can span the columns only once it is in the tree, so such rows are collected
 * in spanned_ and marked afterwards. A rule row carries plain text, markup and, if it comes from a
 * sheet, an element number: the delegate paints the markup, and a click sends the number out as
 * ruleActivated. Page text is escaped before it is put into markup.
 */
#include "document/matched_rules_view.h"

#include "document/view_style.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kElementRole = Qt::UserRole;      // a rule row: its element in the rule table (-1: none)
constexpr int kHtmlRole = Qt::UserRole + 1;     // column 0 drawn from this markup when set

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A tooltip that is never read as markup: what the page names may hold "<".
QString plainTip(const QString& text)
{
    // Qt guesses from the content whether a tooltip is rich text. The explicit paragraph settles
    // that, and pre-wrap keeps the line breaks that HTML would otherwise fold into spaces.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + escaped(text) + QStringLiteral("</p>");
}

// Draws column 0 from its markup (the selector that matched in bold, the grouping rules above it).
class MarkupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString html = index.data(kHtmlRole).toString();
        // Section titles, declarations and computed values have no markup and are drawn the usual
        // way.
        if (html.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text emptied, the style paints only the background, selection and focus;
        // otherwise the plain text would show beneath the markup.
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setDocumentMargin(1);
        doc.setHtml(html);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Markup wider than the column wraps here, and the clip below cuts off what does not fit
        // into the row's height.
        doc.setTextWidth(text.width());
        painter->save();
        painter->translate(text.topLeft());
        // The painter's origin is already at the text's corner, so the clip rectangle is shifted
        // back to start at 0, 0.
        painter->setClipRect(text.translated(-text.topLeft()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        // The palette reaches only text without a colour of its own: in a selected row the gray of
        // the selectors that did not match stays gray.
        if (opt.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString html = index.data(kHtmlRole).toString();
        if (html.isEmpty())
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Laying out the markup is what costs: the same rule shows again and again.
        const QString key = opt.font.key() + u'\n' + html;
        if (const auto it = sizes_.constFind(key); it != sizes_.cend())
            return it.value();
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setDocumentMargin(1);
        doc.setHtml(html);
        // No text width has been set, so this measures the markup unwrapped, with a few pixels to
        // spare.
        const QSize size(int(doc.idealWidth()) + 8, int(doc.size().height()) + 2);
        // Bounds the memory, since the keys hold whole markup strings. Dropping everything costs
        // no more than measuring the rows again.
        if (sizes_.size() > 20000)
            sizes_.clear();
        sizes_.insert(key, size);
        return size;
    }

private:
    // Mutable because sizeHint is const and still has to remember what it measured.
    mutable QHash<QString, QSize> sizes_;
};

QString declarationText(const cascade::DeclarationState& d)
{
    // For example, color with the value var(--c), important and resolved to red, reads "color:
    // var(--c) !important  ⇒ red".
    QString text = d.name + QStringLiteral(": ") + d.value;
    if (d.important)
        text += QStringLiteral(" !important");
    if (!d.resolved.isEmpty())
        text += QStringLiteral("  ⇒ ") + d.resolved;
    return text;
}

}  // namespace

MatchedRulesView::MatchedRulesView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MatchedRulesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    crumbArea_ = new QScrollArea(this);
    crumbArea_->setObjectName(QStringLiteral("路径"));
    crumbArea_->setAccessibleName(QStringLiteral("元素路径"));
    crumbArea_->setWidgetResizable(true);
    crumbArea_->setFrameShape(QFrame::NoFrame);
    crumbArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    crumbs_ = new QWidget(crumbArea_);
    crumbLayout_ = new QHBoxLayout(crumbs_);
    crumbLayout_->setContentsMargins(0, 0, 0, 0);
    crumbLayout_->setSpacing(0);
    // This stretch remains the last item: it pushes the crumbs to the left, and 填入路径 inserts in
    // front of it and clears the row down to it.
    crumbLayout_->addStretch(1);
    crumbArea_->setWidget(crumbs_);
    crumbArea_->setFixedHeight(crumbArea_->fontMetrics().height() + 16);
    layout->addWidget(crumbArea_);

    pageNotes_ = new QLabel(this);
    pageNotes_->setObjectName(QStringLiteral("页面说明"));
    pageNotes_->setTextFormat(Qt::PlainText);
    pageNotes_->setWordWrap(true);
    pageNotes_->hide();
    layout->addWidget(pageNotes_);

    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("匹配说明"));
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    layout->addWidget(notes_);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("匹配规则"));
    tree_->setAccessibleName(QStringLiteral("匹配的规则"));
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({QStringLiteral("规则与声明"), QStringLiteral("计算值"), QStringLiteral("来源")});
    // One line a row: the rows need not be measured one by one.
    tree_->setUniformRowHeights(true);
    tree_->setWordWrap(false);
    // The view does not take ownership of a delegate; the tree as its parent is what deletes it.
    tree_->setItemDelegateForColumn(0, new MarkupDelegate(tree_));
    tree_->header()->setStretchLastSection(true);
    tree_->setFont(宋体(10.5));
    layout->addWidget(tree_, 1);

    const auto activated = [this](QTreeWidgetItem* item) {
        if (item == nullptr)
            return;
        // Section, declaration and computed rows carry no element number, nor does the row of the
        // style attribute, so a click on them emits nothing.
        const QVariant element = item->data(0, kElementRole);
        if (element.isValid() && element.toLongLong() > 0)
            emit ruleActivated(qsizetype(element.toLongLong()));
    };
    connect(tree_, &QTreeWidget::itemClicked, this, [activated](QTreeWidgetItem* item, int) { activated(item); });
    connect(tree_, &QTreeWidget::itemActivated, this, [activated](QTreeWidgetItem* item, int) { activated(item); });
    // Has to come last, as it uses the tree, the notes and the breadcrumb layout made above.
    清空(QStringLiteral("点“选取元素”（Ctrl+Shift+C），再在页面上点一个元素。"));
}

void MatchedRulesView::设置说明(const QStringList& notes)
{
    // Separate from notes_, which 清空 and 显示 overwrite: these notes stay while one element after
    // another is picked.
    pageNotes_->setText(notes.join(u'\n'));
    pageNotes_->setVisible(!notes.isEmpty());
}

void MatchedRulesView::清空(const QString& text)
{
    tree_->clear();
    notes_->setText(text);
    notes_->setVisible(!text.isEmpty());
    // The empty trail also resets path_, so 路径 returns nothing afterwards.
    填入路径({}, 0, {});
}

QStringList MatchedRulesView::路径() const
{
    return path_;
}

void MatchedRulesView::填入路径(const QStringList& trail, int at, const std::vector<bool>& gone)
{
    while (crumbLayout_->count() > 1) {
        // takeAt only detaches the item from the layout; the widget and the item each have to be
        // deleted here.
        QLayoutItem* item = crumbLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Stored in the order given, from the picked element upwards, while the buttons run the other
    // way: a, div, body is shown as body › div › a.
    path_ = trail;
    // From the root down to the element picked last; the one shown now in bold.
    for (qsizetype i = trail.size(); i-- > 0;) {
        auto* crumb = new QToolButton(crumbs_);
        crumb->setAutoRaise(true);
        crumb->setText(trail[i]);
        crumb->setToolTip(plainTip(QStringLiteral("选中 ") + trail[i]));
        // gone may be shorter than the trail; an element without an entry counts as still present
        // and keeps its button enabled.
        crumb->setEnabled(std::size_t(i) >= gone.size() || !gone[std::size_t(i)]);
        if (i == at) {
            QFont bold = crumb->font();
            bold.setBold(true);
            crumb->setFont(bold);
        }
        // The place in the trail, not in the row of buttons: the rightmost crumb sends 0.
        const int index = int(i);
        connect(crumb, &QToolButton::clicked, this, [this, index] { emit trailChosen(index); });
        crumbLayout_->insertWidget(crumbLayout_->count() - 1, crumb);
        if (i > 0) {
            auto* arrow = new QLabel(QStringLiteral("›"), crumbs_);
            arrow->setAccessibleName(QString());
            crumbLayout_->insertWidget(crumbLayout_->count() - 1, arrow);
        }
    }
}

void MatchedRulesView::显示(const cascade::Inspection& inspection, const QStringList& trail, int at,
                            const std::vector<bool>& gone)
{
    // Painting is held back until the rows are in and expanded. A return added in between would
    // leave the tree frozen.
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    填入路径(trail, at, gone);
    notes_->setText(inspection.notes.join(u'\n'));
    notes_->setVisible(!inspection.notes.isEmpty());
    // The rows are made apart from the tree and put into it at once: one change for the view.
    spanned_.clear();
    QList<QTreeWidgetItem*> top;
    for (const cascade::Section& section : inspection.sections)
        top << 加入节(section);
    if (QTreeWidgetItem* computed = 加入计算值(inspection.computed))
        top << computed;
    tree_->addTopLevelItems(top);
    for (QTreeWidgetItem* item : std::as_const(spanned_))
        item->setFirstColumnSpanned(true);
    // These are bare pointers to rows that the next clear of the tree deletes, so they are not
    // kept beyond this point.
    spanned_.clear();
    tree_->expandAll();
    // Widens a column that is too narrow, but leaves a larger width as it is from one element to
    // the next.
    if (tree_->columnWidth(0) < 200)
        tree_->setColumnWidth(0, 320);
    tree_->setUpdatesEnabled(true);
}

QTreeWidgetItem* MatchedRulesView::加入节(const cascade::Section& section)
{
    auto* item = new QTreeWidgetItem(QStringList{section.title});
    QFont bold = tree_->font();
    bold.setBold(true);
    item->setFont(0, bold);
    spanned_ << item;
    // An empty section still gets a row that says so, and that row spans the columns like the
    // title.
    if (section.rules.empty())
        spanned_ << new QTreeWidgetItem(item, QStringList{QStringLiteral("本文档中没有规则匹配这个元素")});
    for (const cascade::RuleState& rule : section.rules)
        加入规则(item, rule);
    return item;
}

void MatchedRulesView::加入规则(QTreeWidgetItem* parent, const cascade::RuleState& rule)
{
    auto* item = new QTreeWidgetItem(parent);
    QString plain;
    QString html;
    // A negative number marks the element's own style attribute, which has no selector list, sheet
    // or line; such a row gets no tooltip and no element number.
    if (rule.rule < 0) {
        plain = rule.selectorText;
        html = QStringLiteral("<b>") + escaped(rule.selectorText) + QStringLiteral("</b>");
        item->setText(2, QStringLiteral("元素自身"));
    } else {
        QStringList shown;
        QStringList marked;
        // Plain text and markup are built in step. With the selectors a and .b and the second one
        // matched, the plain text is "a, .b（匹配）", while the markup grays a and sets .b bold and
        // underlined.
        for (qsizetype s = 0; s < rule.selectors.size(); ++s) {
            const bool matched = s == rule.matched;
            shown << (matched ? rule.selectors[s] + QStringLiteral("（匹配）") : rule.selectors[s]);
            marked << (matched ? QStringLiteral("<b><u>") + escaped(rule.selectors[s]) + QStringLiteral("</u></b>")
                               : QStringLiteral("<span style='color:gray'>") + escaped(rule.selectors[s]) + QStringLiteral("</span>"));
        }
        QString context = rule.context;
        // The layer is added only if the context does not mention one: "@media print" with the
        // layer base becomes "@media print › @layer base", while "@layer base" stays as it is.
        if (!rule.layer.isEmpty() && !context.contains(QStringLiteral("@layer")))
            context = (context.isEmpty() ? QString() : context + QStringLiteral(" › ")) + QStringLiteral("@layer ") + rule.layer;
        plain = (context.isEmpty() ? QString() : context + QStringLiteral(" › ")) + shown.join(QStringLiteral(", "));
        html = (context.isEmpty() ? QString()
                                  : QStringLiteral("<span style='color:#2060a0'>") + escaped(context) + QStringLiteral(" › </span>"))
               + marked.join(QStringLiteral(", "));
        item->setText(2, QStringLiteral("%1 第 %2 行").arg(rule.sheet).arg(rule.line));
        QString tip = QStringLiteral("选择符：%1\n特指度：(%2,%3,%4)\n样式表：%5 第 %6 行")
                          .arg(rule.selectorText)
                          .arg(rule.specificity.a)
                          .arg(rule.specificity.b)
                          .arg(rule.specificity.c)
                          .arg(rule.sheet)
                          .arg(rule.line);
        if (!context.isEmpty())
            tip += QStringLiteral("\n所在：") + context;
        // The same test as in the click handler, so the tooltip offers a click only where one has
        // an effect.
        tip += rule.element > 0 ? QStringLiteral("\n点击在“分解规则”中查看这条规则")
                                : QStringLiteral("\n这条规则来自网页自己的样式表，不在本文档中");
        item->setToolTip(0, plainTip(tip));
        item->setToolTip(2, plainTip(tip));
        item->setData(0, kElementRole, qlonglong(rule.element));
    }
    // Set even though the delegate paints the markup instead: this is the text that keyboard
    // search and accessibility tools read.
    item->setText(0, plain);
    item->setData(0, kHtmlRole, html);
    for (const cascade::DeclarationState& d : rule.declarations) {
        auto* row = new QTreeWidgetItem(item);
        QString text = declarationText(d);
        QFont font = tree_->font();
        QString tip;
        // An applied declaration stays unmarked. A partly overridden one is labelled but not
        // struck out, since some of it still counts. An invalid one gets a sign, italics and the
        // disabled colour on top of the strike, to tell it from one that merely lost.
        switch (d.status) {
        case cascade::DeclarationState::Status::Applied:
            break;
        case cascade::DeclarationState::Status::Partly:
            text += QStringLiteral("（部分被覆盖）");
            tip = d.note;
            break;
        case cascade::DeclarationState::Status::Overridden:
            font.setStrikeOut(true);
            tip = d.note;
            break;
        case cascade::DeclarationState::Status::Invalid:
            font.setStrikeOut(true);
            font.setItalic(true);
            text = QStringLiteral("⚠ ") + text;
            tip = d.note;
            row->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            break;
        }
        row->setText(0, text);
        row->setFont(0, font);
        row->setText(1, d.computed);
        // Names what a shorthand sets, on a line below the note if there is one; a single longhand
        // is not listed.
        if (d.longhands.size() > 1)
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("设置：") + d.longhands.join(QStringLiteral("、"));
        if (!tip.isEmpty())
            row->setToolTip(0, plainTip(tip));
        if (!d.computed.isEmpty())
            row->setToolTip(1, plainTip(d.computed));
        // Lets users of 列表() read the outcome from the row without parsing its text or font.
        row->setData(0, MatchedRulesView::kStatusRole, int(d.status));
    }
}

QTreeWidgetItem* MatchedRulesView::加入计算值(const std::vector<cascade::ComputedEntry>& computed)
{
    // No rows means no section at all; the caller tests for the null pointer before adding it.
    if (computed.empty())
        return nullptr;
    auto* section = new QTreeWidgetItem(QStringList{QStringLiteral("计算值")});
    QFont bold = tree_->font();
    bold.setBold(true);
    section->setFont(0, bold);
    spanned_ << section;
    for (const cascade::ComputedEntry& c : computed) {
        auto* row = new QTreeWidgetItem(section, QStringList{c.property, c.value, c.source});
        row->setToolTip(1, plainTip(c.value));
        row->setToolTip(2, plainTip(c.source));
    }
    return section;
}

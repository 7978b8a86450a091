/*
 * Shows a live web page beside the rules that match the element picked in it, and keeps the page's
 * sheets in step with the edited texts. The web view is built on first need; once a load finishes,
 * the sheets are listed, planned against the document's, turned into a rule model and swapped in,
 * and after that the pick and the highlight are refreshed. Answers from the page arrive in
 * callbacks, so each captures a QPointer to the view and gives up if the view is gone. Flags such
 * as applying_ and inspecting_ allow one request of a kind at a time and fold later ones into a
 * single rerun. Picking works through an event filter on the widget that draws the page.
 */
#include "document/page_view.h"

#include "document/matched_rules_view.h"
#include "document/page_overlay.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "rules/rule_table.h"
#include "web/browser.h"
#include "web/inspected_page.h"
#include "web/loading.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <cmath>

namespace {

// The widths offered, in CSS pixels; 0 follows the tab.
constexpr int kWidths[] = {0, 360, 768, 1280, 1920};
// Item data of the entry "自定义". Being negative, it cannot equal a width, because 设置宽度 clamps
// widths to 0 or more before it searches the list.
constexpr int kCustom = -1;

constexpr auto kAfterTransitions = std::chrono::milliseconds(600);

const QString kPickHint = QStringLiteral("点“选取元素”（Ctrl+Shift+C），再在页面上点一个元素。");

QString hoverLabel(const web::HoverInfo& h)
{
    cascade::ElementFacts e;
    e.tag = h.tag;
    e.id = h.id;
    e.classes = h.classes;
    // Sizes to a tenth of a pixel, without a trailing ".0".
    const auto size = [](double v) { return QString::number(std::round(v * 10) / 10, 'g', 8); };
    // Rounding comes before formatting: 319.96 gives 3200 / 10 and prints as 320, while 12.34
    // gives 123 / 10 and prints as 12.3.
    return QStringLiteral("%1  %2 × %3").arg(cascade::elementLabel(e), size(h.rect.width()), size(h.rect.height()));
}

}  // namespace

// Builds the tools, the empty scroll area and the rules panel, and wires them together. No page is
// made here, so view_, overlay_ and page_ stay null until 建立页面 runs, and methods reachable before
// then have to test for that.
PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("页面页"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(6);
    pick_ = new QToolButton(this);
    pick_->setObjectName(QStringLiteral("选取元素"));
    pick_->setText(QStringLiteral("选取元素"));
    pick_->setCheckable(true);
    pick_->setToolTip(QStringLiteral("在页面上选取一个元素，看它匹配的规则（Ctrl+Shift+C）；Esc 结束选取"));
    tools->addWidget(pick_);

    auto* widthLabel = new QLabel(QStringLiteral("宽度"), this);
    tools->addWidget(widthLabel);
    widths_ = new QComboBox(this);
    widths_->setObjectName(QStringLiteral("页面宽度"));
    widths_->setAccessibleName(QStringLiteral("页面宽度"));
    widthLabel->setBuddy(widths_);
    for (const int w : kWidths)
        widths_->addItem(w == 0 ? QStringLiteral("适应窗口") : QStringLiteral("%1 像素").arg(w), w);
    widths_->addItem(QStringLiteral("自定义"), kCustom);
    tools->addWidget(widths_);
    widthBox_ = new QSpinBox(this);
    widthBox_->setObjectName(QStringLiteral("自定义宽度"));
    widthBox_->setAccessibleName(QStringLiteral("自定义宽度（像素）"));
    widthBox_->setRange(120, 7680);
    widthBox_->setSuffix(QStringLiteral(" 像素"));
    widthBox_->setValue(1024);
    widthBox_->setEnabled(false);
    // Without this, typing 1280 would pass through 128, which is within the range, and the page
    // would be laid out at that width on the way.
    widthBox_->setKeyboardTracking(false);
    tools->addWidget(widthBox_);

    reload_ = new QToolButton(this);
    reload_->setObjectName(QStringLiteral("重新载入页面"));
    reload_->setText(QStringLiteral("重新载入"));
    tools->addWidget(reload_);
    clearHighlight_ = new QToolButton(this);
    clearHighlight_->setObjectName(QStringLiteral("清除突出显示"));
    clearHighlight_->setText(QStringLiteral("清除突出显示"));
    clearHighlight_->hide();
    tools->addWidget(clearHighlight_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("页面状态"));
    status_->setTextFormat(Qt::PlainText);
    tools->addWidget(status_, 1);
    layout->addLayout(tools);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("页面分隔"));
    area_ = new QScrollArea(split);
    area_->setObjectName(QStringLiteral("页面区域"));
    area_->setWidgetResizable(true);
    area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A view of fixed width takes its height from this viewport, so eventFilter has to hear when
    // the viewport is resized.
    area_->viewport()->installEventFilter(this);
    rules_ = new MatchedRulesView(split);
    split->addWidget(area_);
    split->addWidget(rules_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    connect(pick_, &QToolButton::toggled, this, &PageView::开始选取);
    connect(reload_, &QToolButton::clicked, this, [this] {
        if (page_)
            载入可见页面();
    });
    connect(clearHighlight_, &QToolButton::clicked, this, [this] { 突出显示规则(0); });
    // The signal activated comes from the user's choice and not from setCurrentIndex, so 设置宽度 can
    // move the list without ending up here again.
    connect(widths_, &QComboBox::activated, this, [this](int index) {
        const int w = widths_->itemData(index).toInt();
        widthBox_->setEnabled(w == kCustom);
        if (w == kCustom)
            设置宽度(widthBox_->value());
        else
            设置宽度(w);
    });
    // A change of the value counts while the box is enabled, that is, while "自定义" is chosen. 设置宽度
    // blocks this signal when it writes the box itself.
    connect(widthBox_, &QSpinBox::valueChanged, this, [this](int w) {
        if (widthBox_->isEnabled())
            设置宽度(w);
    });
    connect(rules_, &MatchedRulesView::ruleActivated, this, &PageView::ruleChosen);
    connect(rules_, &MatchedRulesView::trailChosen, this, [this](int index) {
        if (!page_)
            return;
        page_->pickInTrail(index, [this](bool ok) {
            if (ok)
                刷新选中();
        });
    });
    更新状态();
}

// The view is a child widget and outlives this body, so it has to let go of the page before the
// page is destroyed. profile_ still holds its share of the profile during both resets and is
// released with the other members.
PageView::~PageView()
{
    // The page goes before its view and the profile; the page's loader last.
    if (view_)
        view_->setPage(nullptr);
    page_.reset();
    pageLoader_.reset();
}

// Has to come before the page is first built: 建立页面 asks source_ for the profile once, and later
// loads keep the page made with it.
void PageView::设置文档(文档接口 source)
{
    source_ = std::move(source);
}

void PageView::记下样式表(const html::Document& document)
{
    // The table is not known yet (it may be taken apart on a worker): the sheets are matched
    // with its sheets by their rules when it is.
    documentSheets_ = web::knownSheetsOf(document);
}

void PageView::设置网页(const QString& url)
{
    // Decided before url_ and fileDocument_ are overwritten. With no page yet the address is just
    // remembered, and 显示页面 loads it later.
    const bool again = page_ && (url != url_ || fileDocument_);
    url_ = url;
    fileDocument_ = false;
    if (again)
        载入可见页面();
}

// Loads again even when the address is the same, unlike 设置网页. The sheets of the page before are
// dropped at once so that they cannot be merged into a plan for the new one.
void PageView::在页面中查看(const QString& url)
{
    url_ = url;
    fileDocument_ = true;
    pageSheets_.clear();
    loadNote_.clear();
    if (page_)
        载入可见页面();
}

bool PageView::询问并查看(QWidget* owner, const QString& 网页)
{
    const std::optional<QString> answer = platform::dialogs().input(
        owner, QStringLiteral("请输入网页的地址或本地 HTML 文件的路径：\n本文档的样式表会替换页面中同名的样式表（其余的放在页面的样式表之后）。"),
        QStringLiteral("在页面中查看"), url_);
    if (!answer)
        return false;
    const QString given = answer->trimmed();
    if (given.isEmpty())
        return false;
    QString address = given;
    const QUrl url(given);
    const QString scheme = url.scheme().toLower();
    // A path like C:/a.html parses as a URL with the scheme "c", so whatever lacks one of these
    // three schemes is taken as a file path and has to name an existing file.
    if (scheme != u"http" && scheme != u"https" && scheme != u"file") {
        if (!QFileInfo(given).isFile()) {
            platform::showMessage(owner, QStringLiteral("文件不存在：") + given);
            return false;
        }
        address = QUrl::fromLocalFile(QFileInfo(given).absoluteFilePath()).toString();
    }
    // A file document passes an empty 网页 and so goes to the other branch, where its sheets are put
    // in place of the page's.
    if (!网页.isEmpty() && address == 网页)
        设置网页(address);
    else
        在页面中查看(address);
    return true;
}

// Showing the tab again does not reload: once page_ exists, this does nothing.
void PageView::显示页面()
{
    if (url_.isEmpty())
        return;
    if (!page_)
        载入可见页面();
}

// Creates the page, its view and the overlay once; later calls return at the top. A web-page
// document shares the profile of its window when source_ can give one. A file document, or a
// window without a profile, uses the profile of a loader owned here, which is why that loader must
// outlive the page.
void PageView::建立页面()
{
    if (page_)
        return;
    profile_ = fileDocument_ || !source_.配置 ? nullptr : source_.配置();
    if (!profile_) {
        if (!pageLoader_)
            pageLoader_ = std::make_unique<html::Browser>();
        profile_ = pageLoader_->profile();
    }
    page_ = std::make_unique<web::InspectedPage>(profile_);
    view_ = new QWebEngineView(area_);
    view_->setObjectName(QStringLiteral("可见页面"));
    view_->setAccessibleName(QStringLiteral("页面"));
    view_->setPage(page_->page());
    view_->installEventFilter(this);
    overlay_ = new PageOverlay(view_);
    overlay_->setGeometry(view_->rect());
    area_->setWidget(view_);
    更新宽度();

    // Sheets can be replaced from this point on, since 应用样式表 turns back while the page is not
    // loaded. A note left earlier, such as an error from reading the sheets, is more exact than
    // the general one and is kept.
    connect(page_.get(), &web::InspectedPage::loadFinished, this, [this](bool ok) {
        安装输入过滤();
        if (!ok && loadNote_.isEmpty())
            loadNote_ = QStringLiteral("页面没有完全载入：") + url_;
        应用样式表();
        更新状态();
    });
    // The pick, the hover and the outlines all belong to a page that is no longer usable, so they
    // go together, and the message takes the place of the rules.
    connect(page_.get(), &web::InspectedPage::failed, this, [this](const QString& message) {
        loadNote_ = message;
        hasPick_ = false;
        rules_->清空(message);
        overlay_->setPicked(std::nullopt);
        overlay_->setHover(std::nullopt, {});
        overlay_->clearMatches();
        更新状态();
    });
    // The text holds one or more kinds separated by commas, and one report can set off several
    // updates: "picked,scroll" inspects the element again and also moves the outlines.
    connect(page_.get(), &web::InspectedPage::changed, this, [this](const QString& what) {
        const QStringList kinds = what.split(u',');
        if (kinds.contains(QStringLiteral("sheets")))
            应用样式表();
        // The element changed, or the width did (media queries): the matched rules follow.
        if ((kinds.contains(QStringLiteral("picked")) || kinds.contains(QStringLiteral("layout"))) && hasPick_)
            刷新选中();
        // Outlines are drawn over the view at fixed places, so they are stale once the content
        // moves. The hover outline is dropped until the pointer moves again; the others are asked
        // for anew.
        if (kinds.contains(QStringLiteral("scroll")) || kinds.contains(QStringLiteral("layout"))
            || kinds.contains(QStringLiteral("dom"))) {
            overlay_->setHover(std::nullopt, {});
            刷新标注();
        }
        更新状态();
    });
}

// Clears whatever belonged to the former page, then loads in one of two ways. A web-page document
// goes straight to its address. A file document first has pageLoader_ read the page's sheets and
// loads the visible page from that callback, so pageSheets_ is filled before loadFinished leads to
// 当前样式表.
void PageView::载入可见页面()
{
    建立页面();
    hasPick_ = false;
    page_->clearPick();
    rules_->清空(QStringLiteral("正在载入页面……"));
    overlay_->setPicked(std::nullopt);
    overlay_->clearMatches();
    loadNote_.clear();
    if (!fileDocument_) {
        page_->load(QUrl::fromUserInput(url_));
        更新状态();
        return;
    }
    // A file document: the page's own sheets are read first (as a web-page document reads
    // them), for the rules the document does not hold and for what stands in for them.
    if (!pageLoader_)
        pageLoader_ = std::make_unique<html::Browser>();
    pageLoader_->setSilent(true);
    const QPointer<PageView> self(this);
    status_->setText(QStringLiteral("正在读取页面的样式表……"));
    载入网页(*pageLoader_, url_, [self](html::Document* doc) {
        if (self.isNull())
            return;
        // When reading failed there is no document: the list is emptied and the visible page is
        // still loaded, from url_.
        self->pageSheets_ = doc ? web::knownSheetsOf(*doc) : std::vector<web::KnownSheet>{};
        if (doc && !doc->errors().isEmpty())
            self->loadNote_ = doc->errors().join(u'\n');
        // The page shows what the loader ended at.
        const QString url = doc && !doc->url().isEmpty() ? doc->url() : self->url_;
        self->page_->load(QUrl::fromUserInput(url));
        self->更新状态();
    });
}

// Gives the sheets as they stand now. It works on a copy of documentSheets_, so after many edits
// changed still compares the current text with the text as first read. For a file document the
// result is the page's own sheets with the document's put in their place.
std::vector<web::KnownSheet> PageView::当前样式表() const
{
    std::vector<web::KnownSheet> document = documentSheets_;
    const 规则表* table = source_.规则数组;
    for (web::KnownSheet& k : document) {
        k.tableSheet = -1;
        if (table == nullptr || !k.parsed)
            continue;
        for (qsizetype t = 0; t < table->样式表数(); ++t) {
            // Matched by the identity of the parsed sheet, not by address or text, so two sheets
            // with equal content keep separate places in the table.
            if (&table->样式表(t) != k.parsed.get())
                continue;
            k.tableSheet = t;
            if (source_.当前文本) {
                const QString now = source_.当前文本(t);
                k.changed = now != k.text;
                k.text = now;
            }
            break;
        }
    }
    if (!fileDocument_)
        return document;
    // Only the sheets the rule table holds take a page's sheets' place.
    std::vector<web::KnownSheet> own;
    // An imported sheet passes too, even when the table does not hold it.
    for (const web::KnownSheet& k : document)
        if (k.tableSheet >= 0 || !k.importedBy.isEmpty())
            own.push_back(k);
    return web::substituteSheets(pageSheets_, own);
}

// Puts the edited sheets into the page in two asynchronous steps, listing and replacing, with
// applying_ set across both. Calls made meanwhile set applyAgain_, so three edits during one run
// cause one further run, which reads the texts as they are then. Before the page has loaded it
// does nothing; loadFinished calls it again.
void PageView::应用样式表()
{
    if (!page_ || !page_->isLoaded() || source_.规则数组 == nullptr)
        return;
    if (applying_) {
        applyAgain_ = true;
        return;
    }
    applying_ = true;
    applyAgain_ = false;
    const QPointer<PageView> self(this);
    page_->listSheets([self](std::optional<web::PageSheets> sheets) {
        if (self.isNull())
            return;
        PageView* v = self;
        if (!sheets) {
            v->applying_ = false;
            return;
        }
        const web::SheetPlan plan = web::planSheets(*sheets, v->当前样式表());
        v->pageNotes_ = plan.notes;
        if (!v->loadNote_.isEmpty())
            v->pageNotes_.prepend(v->loadNote_);
        v->rules_->设置说明(v->pageNotes_);
        auto built = std::make_shared<cascade::RuleModel>(cascade::RuleModel::build(*v->source_.规则数组, plan.modelSheets));
        // Lines as the edited texts have them now.
        for (std::size_t s = 0; s < plan.modelSheets.size(); ++s) {
            const qsizetype table = plan.modelSheets[s].tableSheet;
            // Sheets outside the table have a negative index and keep their lines, as do those
            // whose text still equals the source that was parsed.
            if (table >= 0 && v->source_.当前文本 && v->source_.当前文本(table) != plan.modelSheets[s].parsed->source)
                built->relineSheet(int(s), v->source_.当前文本(table));
        }
        std::shared_ptr<const cascade::RuleModel> model = std::move(built);
        // The model is set before the sheets are swapped, because the callback below inspects the
        // pick and looks up the highlighted rule against it.
        v->page_->setModel(model);
        v->page_->replaceSheets(plan.disable, plan.standIns, [self](bool) {
            if (self.isNull())
                return;
            PageView* w = self;
            w->applying_ = false;
            // The result is already out of date, so the signal, the inspection and the highlight
            // are left to the next run.
            if (w->applyAgain_) {
                w->应用样式表();
                return;
            }
            emit w->sheetsApplied();
            if (w->hasPick_) {
                w->刷新选中();
                // A transition the change started shows its values for a moment: look again
                // once it is likely over.
                QTimer::singleShot(kAfterTransitions, w, [self] {
                    if (!self.isNull() && self->hasPick_)
                        self->刷新选中();
                });
            } else
                w->rules_->清空(kPickHint);
            // The rule may have other selectors or another place in the new model, so it is looked
            // up afresh. This also brings up a highlight asked for before the page was ready.
            if (w->highlightElement_ > 0)
                w->突出显示规则(w->highlightElement_);
            w->更新状态();
        });
    });
}

void PageView::规则已改()
{
    应用样式表();
}

// Inspects the picked element again. One inspection runs at a time; requests during it are folded
// into one repeat, started by 显示检查结果.
void PageView::刷新选中()
{
    if (!page_)
        return;
    if (inspecting_) {
        inspectAgain_ = true;
        return;
    }
    inspecting_ = true;
    inspectAgain_ = false;
    const QPointer<PageView> self(this);
    page_->inspect([self](web::InspectedPage::Inspected r) {
        if (!self.isNull())
            self->显示检查结果(std::move(r));
    });
}

// Receives the results of both 刷新选中 and 选取于. inspecting_ is cleared first, since otherwise the
// repeat started here would merely set inspectAgain_ again and never run. A result that has been
// overtaken is discarded unshown.
void PageView::显示检查结果(web::InspectedPage::Inspected r)
{
    inspecting_ = false;
    if (inspectAgain_) {
        刷新选中();
        return;
    }
    if (!r.ok) {
        // hasPick_ stays set on this path, which is what makes the callback of 应用样式表 inspect the
        // element again.
        if (r.error == QStringLiteral("页面的规则已更换"))
            return;  // the sheets are being applied: the inspection follows them
        hasPick_ = false;
        rules_->清空(r.error == QStringLiteral("没有选中元素") ? QStringLiteral("选中的元素已不在页面中。点“选取元素”再选一个。")
                                                         : r.error);
        overlay_->setPicked(std::nullopt);
        emit inspected();
        return;
    }
    hasPick_ = true;
    QStringList trail;
    for (const cascade::ElementFacts& e : r.trail.elements)
        trail << cascade::elementLabel(e);
    rules_->显示(r.inspection, trail, r.trail.at, r.trail.gone);
    const QPointer<PageView> self(this);
    page_->pickedRect([self](std::optional<QRectF> rect) {
        if (!self.isNull())
            self->overlay_->setPicked(rect);
    });
    emit inspected();
}

// Asks for the places of the outlines alone, without a new inspection, as this runs on every
// reported scroll.
void PageView::刷新标注()
{
    if (!page_)
        return;
    const QPointer<PageView> self(this);
    if (hasPick_)
        page_->pickedRect([self](std::optional<QRectF> rect) {
            if (!self.isNull())
                self->overlay_->setPicked(rect);
        });
    if (!highlightForms_.isEmpty())
        page_->highlightRects([self](web::InspectedPage::Highlight h) {
            if (self.isNull())
                return;
            self->overlay_->setMatches(h.rects);
            // The status line is rebuilt when the number changes, not at each scroll.
            if (h.count != self->highlightCount_) {
                self->highlightCount_ = h.count;
                self->更新状态();
            }
        });
}

// Remembers the element even when it cannot be outlined yet, so that 应用样式表 can try again once
// there is a model. A highlightCount_ of -1 means no count is known and the status line leaves it
// out; 0 means the search was made and nothing matched.
void PageView::突出显示规则(qsizetype element)
{
    highlightElement_ = element;
    highlightForms_.clear();
    highlightCount_ = -1;
    clearHighlight_->setVisible(element > 0);
    if (element <= 0 || !page_) {
        if (overlay_)
            overlay_->clearMatches();
        if (page_)
            page_->highlight({}, {});
        更新状态();
        return;
    }
    const std::shared_ptr<const cascade::RuleModel> model = page_->model();
    const int rule = model ? model->ruleOfElement(element) : -1;
    if (rule < 0) {
        // Not known yet (the page is still loading), or not a style rule of the page's sheets.
        overlay_->clearMatches();
        if (model) {
            highlightCount_ = 0;
            status_->setText(QStringLiteral("这条规则不在页面的样式表中，或不是样式规则"));
            emit highlighted(0);
        }
        return;
    }
    // A rule with the selectors "h1, h2" adds two forms, and the page is asked about them
    // together.
    for (const cascade::ModelSelector& s : model->rules()[std::size_t(rule)].selectors)
        highlightForms_ << s.form.match;
    const QPointer<PageView> self(this);
    page_->highlight(highlightForms_, [self, element](web::InspectedPage::Highlight h) {
        // An answer for a rule chosen earlier may arrive after another was chosen or the highlight
        // ended; it must not overwrite the newer state.
        if (self.isNull() || self->highlightElement_ != element)
            return;
        self->highlightCount_ = h.count;
        self->overlay_->setMatches(h.rects);
        self->更新状态();
        emit self->highlighted(h.count);
    });
}

// Turns picking on or off, whether asked by the button, the shortcut, a click or Esc. Picking may
// begin before any page exists, in which case the page is loaded here; without an address the
// button springs back.
void PageView::开始选取(bool on)
{
    if (on && !page_) {
        if (url_.isEmpty()) {
            pick_->setChecked(false);
            return;
        }
        载入可见页面();
    }
    picking_ = on;
    // The button may not have caused this call, so it is brought into line. Its signal is blocked
    // because toggled leads back to this method.
    if (pick_->isChecked() != on) {
        const QSignalBlocker block(pick_);
        pick_->setChecked(on);
    }
    if (view_)
        view_->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    if (!on && overlay_)
        overlay_->setHover(std::nullopt, {});
    // Esc ends picking through the key events of the page's widget, so that widget needs the
    // keyboard focus.
    if (on && view_)
        view_->setFocus(Qt::ShortcutFocusReason);
    安装输入过滤();
    更新状态();
}

// The shortcut belongs to the window, so it also works while another tab is shown. showRequested
// goes out before picking starts, which gives the window the chance to bring this tab forward.
void PageView::加入快捷键(QWidget* window)
{
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")), window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (!有页面())
            return;
        if (!isVisible())
            emit showRequested();
        开始选取(!picking_);
    });
}

// Sets the width and brings both controls into line with it. 768 selects its preset at index 2 and
// disables the box; 1000 matches no preset, so "自定义" is selected and the box shows 1000. A width
// typed in the box that equals a preset is shown as that preset.
void PageView::设置宽度(int width)
{
    width_ = std::max(0, width);
    // The list shows the preset, or "自定义" with the width in the box.
    int index = -1;
    for (int i = 0; i < widths_->count(); ++i)
        if (widths_->itemData(i).toInt() == width_)
            index = i;
    if (index < 0) {
        index = widths_->findData(kCustom);
        const QSignalBlocker block(widthBox_);
        widthBox_->setValue(width_);
    }
    widths_->setCurrentIndex(index);
    widthBox_->setEnabled(widths_->itemData(index).toInt() == kCustom);
    更新宽度();
}

void PageView::更新宽度()
{
    if (!view_)
        return;
    if (width_ <= 0) {
        // setFixedSize sets both the minimum and the maximum, so both have to be released before
        // the view can follow the tab again.
        view_->setMinimumSize(0, 0);
        view_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        area_->setWidgetResizable(true);
    } else {
        area_->setWidgetResizable(false);
        // The view is as tall as the viewport, so the page scrolls up and down by itself, and the
        // area scrolls sideways when the width does not fit. The floor of 100 keeps the page from
        // collapsing when the area is very low.
        const int height = std::max(100, area_->viewport()->height());
        view_->setFixedSize(width_, height);
    }
    更新状态();
}

// Serves three watched objects: the area's viewport, the view, and the widget that takes the
// page's input. The last is intercepted just while picking_ is set; returning true there keeps the
// event from the page.
bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_->viewport() && event->type() == QEvent::Resize) {
        // Put off until the running resize is over, because 更新宽度 changes the size of the widget
        // inside the area being laid out.
        if (width_ > 0)
            QTimer::singleShot(0, this, [this] { 更新宽度(); });
    } else if (watched == view_) {
        if (event->type() == QEvent::Resize && overlay_) {
            overlay_->setGeometry(view_->rect());
            overlay_->raise();
        } else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            // When ChildAdded arrives the child may not be fully constructed, so the search for
            // the input widget waits for the event loop.
            QTimer::singleShot(0, this, [this] { 安装输入过滤(); });
        }
    } else if (watched == inputWidget_ && picking_) {
        switch (event->type()) {
        case QEvent::MouseMove:
            请求悬停(static_cast<QMouseEvent*>(event)->position());
            return true;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                选取于(mouse->position());
            else
                开始选取(false);
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::Leave:
            overlay_->setHover(std::nullopt, {});
            return false;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                开始选取(false);
                return true;
            }
            return false;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Can be called at any time and does nothing while the input widget is the same. When the view has
// a new one, the filter moves to it, and the overlay is raised because a newer child would lie
// above it. Mouse tracking makes moves arrive with no button held, which hovering needs.
void PageView::安装输入过滤()
{
    if (!view_)
        return;
    // The view draws the page through a widget of its own, which gets the pointer and keys.
    QWidget* input = view_->focusProxy();
    if (input == nullptr || input == inputWidget_)
        return;
    if (inputWidget_)
        inputWidget_->removeEventFilter(this);
    inputWidget_ = input;
    input->installEventFilter(this);
    input->setMouseTracking(true);
    if (overlay_)
        overlay_->raise();
}

// Turns a point in the widget into CSS pixels: at a zoom of 1.5, (300, 150) becomes (200, 100).
QPointF PageView::页面坐标(QPointF widgetPoint) const
{
    const double zoom = view_ ? view_->zoomFactor() : 1.0;
    return widgetPoint / (zoom > 0 ? zoom : 1.0);
}

// Keeps one hover request on its way and remembers the latest point alone: if the pointer passes B
// and C while A is being answered, B is skipped and C is asked next.
void PageView::请求悬停(QPointF widgetPoint)
{
    if (!page_)
        return;
    if (hoverBusy_) {
        hoverPending_ = widgetPoint;
        return;
    }
    hoverBusy_ = true;
    const QPointer<PageView> self(this);
    page_->hover(页面坐标(widgetPoint), [self](std::optional<web::HoverInfo> info) {
        if (self.isNull())
            return;
        PageView* v = self;
        v->hoverBusy_ = false;
        if (v->picking_) {
            if (info)
                v->overlay_->setHover(info->rect, hoverLabel(*info));
            else
                v->overlay_->setHover(std::nullopt, {});
        }
        if (v->hoverPending_) {
            // Taken out before asking, so that a point arriving during the new request can be
            // stored in its place.
            const QPointF next = *v->hoverPending_;
            v->hoverPending_.reset();
            if (v->picking_)
                v->请求悬停(next);
        }
    });
}

// Picking ends first, which removes the hover outline before the pick is outlined. inspecting_ is
// set here as well, so a refresh during the pick waits for its result. page_ exists because the
// filter that leads here is installed on its view.
void PageView::选取于(QPointF widgetPoint)
{
    开始选取(false);
    inspecting_ = true;
    inspectAgain_ = false;
    const QPointer<PageView> self(this);
    page_->pickAndInspect(页面坐标(widgetPoint), [self](web::InspectedPage::Inspected r) {
        if (!self.isNull())
            self->显示检查结果(std::move(r));
    });
}

QString PageView::状态() const
{
    return status_->text();
}

// Builds the whole line anew from the current state, so callers need not know what else it shows.
// The viewport is given in CSS pixels: a view of 1200 × 800 at a zoom of 1.25 reads 960 × 640. The
// loading text gives way once loadNote_ has something to tell.
void PageView::更新状态()
{
    QStringList parts;
    if (view_) {
        const double zoom = view_->zoomFactor() > 0 ? view_->zoomFactor() : 1.0;
        parts << QStringLiteral("视口 %1 × %2").arg(int(view_->width() / zoom)).arg(int(view_->height() / zoom));
    }
    if (picking_)
        parts << QStringLiteral("正在选取：点一个元素，Esc 结束");
    if (highlightCount_ >= 0)
        parts << QStringLiteral("突出显示：匹配 %1 个元素").arg(highlightCount_);
    if (page_ && !page_->isLoaded() && loadNote_.isEmpty())
        parts << QStringLiteral("正在载入……");
    status_->setText(parts.join(QStringLiteral("　")));
}

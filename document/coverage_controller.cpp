#include "document/coverage_controller.h"

#include "coverage/coverage_run.h"
#include "coverage/removal.h"
#include "css/css_engine.h"
#include "platform/dialogs.h"
#include "web/coverage_page.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QSet>
#include <QWebEngineView>

#include <algorithm>
#include <thread>

namespace {

using coverage::结论;

// The most pages named in a message about pages that could not be checked.
constexpr int kPagesNamed = 10;
// The most pages a window loads at once.
constexpr int kMostPagesAtOnce = 4;

// The selectors edits have written, as a sheet of empty rules: the pages count them too, so
// that the rules they stand in are judged.
std::shared_ptr<const css::Sheet> 编辑过的选择符(const 规则表& table)
{
    QString text;
    QSet<QString> seen;
    for (qsizetype i = 1; i < table.size(); ++i) {
        const 规则表::编辑后规则* edited = table.编辑内容(i);
        if (edited == nullptr || edited->kind != css::RuleKind::Style)
            continue;
        const QString& selector = edited->内容.选择符;
        if (selector.trimmed().isEmpty() || seen.contains(selector))
            continue;
        seen.insert(selector);
        text += selector + QStringLiteral("{}\n");
    }
    if (text.isEmpty())
        return nullptr;
    return std::make_shared<const css::Sheet>(css::parseStyleSheet(text));
}

// The views of the pages being checked: each in a holder inside the window, far outside its
// area. The page is then shown as far as the browser is concerned (a hidden page has its timers
// slowed to one a second and no animation frames: what its scripts do after the load would be
// missed), yet nothing of it is on the screen, no window of its own opens, it takes no focus,
// and screen readers do not see it.
constexpr char k视图容器名[] = "覆盖检查视图";

class 隐藏视图无障碍 : public QAccessibleWidget {
public:
    explicit 隐藏视图无障碍(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.offscreen = true;
        return s;
    }
};

QAccessibleInterface* 隐藏视图工厂(const QString& className, QObject* object)
{
    if (className == QLatin1String("QWidget") && object != nullptr && object->objectName() == QLatin1String(k视图容器名))
        return new 隐藏视图无障碍(static_cast<QWidget*>(object));
    return nullptr;
}

std::shared_ptr<void> 新视图(QWidget* window, QWebEnginePage* page, int width)
{
    static const bool installed = [] {
        QAccessible::installFactory(隐藏视图工厂);
        return true;
    }();
    Q_UNUSED(installed);
    const QSize size(width, width * 5 / 8);
    auto* holder = new QWidget(window);
    holder->setObjectName(QString::fromUtf8(k视图容器名));
    holder->setEnabled(false);
    holder->setFocusPolicy(Qt::NoFocus);
    holder->setGeometry(QRect(QPoint(-4 * size.width() - 20000, -4 * size.height() - 20000), size));
    auto* view = new QWebEngineView(holder);
    view->setFocusPolicy(Qt::NoFocus);
    view->setGeometry(QRect(QPoint(0, 0), size));
    view->setPage(page);
    holder->show();
    // The window deletes it when it goes first.
    return std::shared_ptr<void>(nullptr, [holder = QPointer<QWidget>(holder)](void*) { delete holder.data(); });
}

}  // namespace

QString 结论说明(结论 c)
{
    switch (c) {
    case 结论::使用: return QStringLiteral("已使用");
    case 结论::未使用: return QStringLiteral("未使用");
    case 结论::未知: return QStringLiteral("无法判断");
    case 结论::未判定: break;
    }
    return QStringLiteral("未判定");
}

const coverage::规则结果* 覆盖判定::查(const 规则表& table, qsizetype e) const
{
    if (e < 1 || e >= table.size())
        return nullptr;
    qint32 i = 0;
    if (const 规则表::编辑后规则* edited = table.编辑内容(e)) {
        i = 编辑元素.value(edited, 0);
    } else {
        const 规则表::位置 at = table.所在(e);
        if (at.样式表 < 0 || at.样式表 >= qsizetype(样式表.size())
            || 样式表[std::size_t(at.样式表)] != &table.样式表(at.样式表))
            return nullptr;
        const std::vector<qint32>& rules = 元素[std::size_t(at.样式表)];
        if (at.规则 < 0 || at.规则 >= qsizetype(rules.size()))
            return nullptr;
        i = rules[std::size_t(at.规则)];
    }
    if (i <= 0 || std::size_t(i) >= 结果.size())
        return nullptr;
    const coverage::规则结果& r = 结果[std::size_t(i)];
    return r.判定 == 结论::未判定 ? nullptr : &r;
}

// What a finished check leaves for the judgements: what the pages counted, on which pages each
// sheet is judged, the pages, and where the sheets come from.
struct CoverageController::快照 {
    coverage::匹配表 匹配;
    coverage::判定输入 输入;  // its table and matches are set for each judgement
    std::vector<coverage::覆盖报告::页面项> 页面;
    QStringList 样式表名称;
    QByteArray 编码;
};

namespace {

std::shared_ptr<const 覆盖判定> 判定表(规则表 table, const coverage::匹配表& matches, coverage::判定输入 in,
                                        const std::vector<coverage::覆盖报告::页面项>& pages,
                                        const QStringList& names, const QByteArray& encoding)
{
    auto d = std::make_shared<覆盖判定>();
    d->表 = std::move(table);
    const 规则表& t = d->表;
    in.表 = &t;
    in.匹配 = &matches;
    d->结果 = coverage::判定规则(in);
    d->页面 = pages;

    std::vector<coverage::样式表来源> sources;
    for (qsizetype k = 0; k < t.样式表数(); ++k)
        sources.push_back({names.value(k), encoding});
    const coverage::覆盖报告 report = coverage::生成报告(t, d->结果, pages, sources);
    d->汇总 = report.汇总();
    for (qsizetype k = 0; k < t.样式表数(); ++k)
        d->各样式表.push_back(report.样式表汇总(k));
    for (std::size_t p = 0; p < pages.size(); ++p)
        d->各页面.push_back(report.页面汇总(qsizetype(p)));

    d->删除 = coverage::删除方案(t, d->结果);
    d->删除规则数 = qsizetype(d->删除.删去元素.size());
    for (const 规则编辑器::多处删除::改写& w : d->删除.改写规则)
        for (const coverage::选择符结果& s : d->结果[std::size_t(w.元素)].各选择符)
            d->删除选择符数 += s.判定 == 结论::未使用 ? 1 : 0;

    d->样式表.resize(std::size_t(t.样式表数()));
    d->元素.resize(std::size_t(t.样式表数()));
    for (qsizetype k = 0; k < t.样式表数(); ++k) {
        d->样式表[std::size_t(k)] = &t.样式表(k);
        d->元素[std::size_t(k)].assign(std::size_t(t.样式表(k).ruleCount()), 0);
    }
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (const 规则表::编辑后规则* edited = t.编辑内容(i)) {
            d->编辑元素.insert(edited, qint32(i));
            continue;
        }
        const 规则表::位置 at = t.所在(i);
        if (at.样式表 >= 0 && at.规则 >= 0 && at.规则 < qsizetype(d->元素[std::size_t(at.样式表)].size()))
            d->元素[std::size_t(at.样式表)][std::size_t(at.规则)] = qint32(i);
    }
    return d;
}

}  // namespace

CoverageController::CoverageController(const 规则表& table, QWidget* owner) : table_(table), owner_(owner) {}

CoverageController::~CoverageController()
{
    if (preparer_.joinable())
        preparer_.join();  // the check it made goes with the event that would bring it
    check_.reset();  // its pages before the views' owner
    group_.reset();
    等待判定();
}

void CoverageController::等待判定()
{
    if (worker_.joinable())
        worker_.join();
}

bool CoverageController::开始(检查设置 settings)
{
    if (settings.页面.isEmpty() || 正在检查())
        return false;
    if (table_.size() <= 1) {
        platform::showMessage(owner_, QStringLiteral("文档中没有规则，无需检查页面使用情况。"));
        return false;
    }
    last_ = settings;
    checkedTable_ = table_;
    // The sheets as they were opened (the copy of the table keeps them), and the selectors
    // edits have written since.
    std::vector<coverage::已读样式表> sheets;
    for (qsizetype k = 0; k < checkedTable_.样式表数(); ++k) {
        const css::Sheet& parsed = checkedTable_.样式表(k);
        coverage::已读样式表 sheet;
        sheet.地址 = settings.样式表名称.value(k);
        sheet.样式表.href = sheet.地址;
        sheet.样式表.cssText = parsed.source;
        sheet.样式表.parsed = std::shared_ptr<const css::Sheet>(std::shared_ptr<void>(), &parsed);
        sheets.push_back(std::move(sheet));
    }
    if (std::shared_ptr<const css::Sheet> edited = 编辑过的选择符(checkedTable_)) {
        coverage::已读样式表 sheet;
        sheet.样式表.cssText = edited->source;
        sheet.样式表.parsed = std::move(edited);
        sheets.push_back(std::move(sheet));
    }

    if (group_ == nullptr)
        group_ = std::make_unique<html::覆盖页面组>();
    const int width = settings.宽度;
    group_->设置视图([width, owner = owner_](QWebEnginePage* page) -> std::shared_ptr<void> {
        return 新视图(owner, page, width);
    });
    coverage::检查设置 run;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    run.并行 = settings.并行 > 0 ? settings.并行 : std::min(cores, kMostPagesAtOnce);
    run.新页面 = [group = group_.get()] { return group->新页面(); };
    // Numbering the selectors of hundreds of thousands of rules takes a while: the check is made
    // on a worker thread, then handed to this one.
    preparing_ = true;
    cancelled_ = false;
    emit started(int(settings.页面.size()));
    if (preparer_.joinable())
        preparer_.join();
    QThread* home = thread();
    preparer_ = std::thread([this, home, run = std::move(run), pages = settings.页面, sheets = std::move(sheets)]() mutable {
        auto check = std::make_shared<coverage::CoverageCheck>(std::move(run), std::move(pages), std::move(sheets));
        check->moveToThread(home);
        QMetaObject::invokeMethod(this, [this, check] { 检查就绪(check); }, Qt::QueuedConnection);
    });
    return true;
}

void CoverageController::检查就绪(std::shared_ptr<coverage::CoverageCheck> check)
{
    preparing_ = false;
    if (cancelled_)
        return;  // said already
    check_ = std::move(check);
    connect(check_.get(), &coverage::CoverageCheck::progress, this, &CoverageController::progress);
    // Taken up once the check's own call has returned: the check goes then.
    connect(check_.get(), &coverage::CoverageCheck::finished, this, &CoverageController::检查完成, Qt::QueuedConnection);
    check_->开始();
}

void CoverageController::取消()
{
    if (preparing_ && !cancelled_) {
        // The check being made is dropped when it comes.
        cancelled_ = true;
        emit checkFinished();
    } else if (check_ != nullptr)
        check_->取消();
}

void CoverageController::检查完成()
{
    if (check_ == nullptr || !check_->已完成())
        return;
    const std::shared_ptr<coverage::CoverageCheck> check = std::move(check_);
    const std::vector<coverage::覆盖报告::页面项> pages = check->页面();
    const bool any = std::any_of(pages.begin(), pages.end(), [](const auto& p) { return p.状态 != u"failed"; });
    // The pages that could not be checked, except those the user cancelled.
    QStringList failed;
    for (const coverage::覆盖报告::页面项& page : pages) {
        if (page.状态 == u"failed" && !page.说明.startsWith(QStringLiteral("已取消")))
            failed.append(page.说明.isEmpty() ? QStringLiteral("网页无法载入：") + page.地址 : page.说明);
    }
    if (!any) {
        // Nothing was counted: the figures stay those of the last check.
        if (!failed.isEmpty())
            platform::showMessage(owner_, QStringLiteral("没有一个网页能够检查，页面使用情况没有改变。\n") + failed.first());
        emit checkFinished();
        return;
    }
    auto snapshot = std::make_shared<快照>();
    snapshot->匹配 = check->匹配();
    snapshot->输入 = check->输入(checkedTable_);
    snapshot->输入.表 = nullptr;
    snapshot->输入.匹配 = nullptr;
    snapshot->页面 = pages;
    snapshot->样式表名称 = last_.样式表名称;
    snapshot->编码 = last_.编码;
    snapshot_ = std::move(snapshot);
    emit checkFinished();
    开始判定();
    if (!failed.isEmpty()) {
        QString text = QStringLiteral("有 %1 个网页无法检查，其余网页的结果照常列出：").arg(failed.size());
        for (qsizetype i = 0; i < std::min<qsizetype>(failed.size(), kPagesNamed); ++i)
            text += u'\n' + failed[i];
        if (failed.size() > kPagesNamed)
            text += QStringLiteral("\n……另有 %1 个").arg(failed.size() - kPagesNamed);
        platform::showMessage(owner_, text);
    }
}

void CoverageController::规则表已改()
{
    ++version_;
    if (snapshot_ != nullptr)
        开始判定();
}

void CoverageController::开始判定()
{
    if (running_)
        return;  // the table as it is then is judged when this judgement is done
    running_ = true;
    等待判定();  // done already: it only delivers its judgement before it ends
    const quint64 version = version_;
    worker_ = std::thread([this, table = table_, snapshot = snapshot_, version]() mutable {
        std::shared_ptr<const 覆盖判定> figures = 判定表(std::move(table), snapshot->匹配, snapshot->输入, snapshot->页面,
                                                         snapshot->样式表名称, snapshot->编码);
        // The controller waits for this thread before it goes: it is there to receive it.
        QMetaObject::invokeMethod(this, [this, figures = std::move(figures), version] { 判定完成(figures, version); },
                                  Qt::QueuedConnection);
    });
}

void CoverageController::判定完成(std::shared_ptr<const 覆盖判定> figures, quint64 version)
{
    running_ = false;
    judged_ = std::move(figures);
    judgedVersion_ = version;
    if (version != version_)
        开始判定();  // the table changed while it was judged
    emit judged();
}

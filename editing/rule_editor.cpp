#include "editing/rule_editor.h"

#include "editing/rule_merge.h"
#include "css/css_selectors.h"
#include "texttools/sheet_text.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// An action that removes or puts back this many rows or more tells the list at once.
constexpr std::size_t k成批行数 = 1000;

bool 相同文本(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool 是空白(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The stretch a delete removes from the current text, around the rule's text [cb, ce): the
// rule alone on its line takes its whole line with it (indentation, trailing blanks, line
// break); a rule that ends its line takes the blanks around it, the line break stays; one in
// the middle of a line takes the blanks after it.
std::pair<qsizetype, qsizetype> 删除范围(const QString& text, qsizetype cb, qsizetype ce)
{
    qsizetype left = cb;
    while (left > 0 && 是空白(text[left - 1]))
        --left;
    const bool startsLine = left == 0 || 是换行符(text[left - 1]);
    qsizetype right = ce;
    while (right < text.size() && 是空白(text[right]))
        ++right;
    const qsizetype lineBreak = right < text.size() ? 换行长度(text, right) : 0;
    const bool endsLine = lineBreak > 0 || right == text.size();
    if (startsLine && endsLine)
        return {left, right + lineBreak};
    if (endsLine)
        return {left, right};
    return {cb, right};
}

const QString k已手工改动 = QStringLiteral("这条规则在“原内容”中的文字已被手工改动（或经过了规范化），"
                                           "无法再按规则修改、删除或合并。");

}  // namespace

规则编辑器::规则编辑器(规则表& table, 原文接口 text, 列表接口 rows)
    : table_(table), text_(std::move(text)), rows_(std::move(rows))
{
}

void 规则编辑器::重新开始(const QList<qsizetype>& 面板序号)
{
    撤销栈_.clear();
    重做栈_.clear();
    表_.assign(std::size_t(table_.样式表数()), 表状态{});
    for (qsizetype k = 0; k < table_.样式表数(); ++k) {
        表状态& st = 表_[std::size_t(k)];
        if (k >= 面板序号.size() || 面板序号[k] < 0)
            continue;
        st.预期 = text_.当前文本(面板序号[k]);
        // Positions are those of the parsed source: a pane text that is not that source has none.
        if (相同文本(st.预期, table_.样式表(k).source))
            st.面板 = 面板序号[k];
        st.换行 = 文本换行(st.预期);
    }
}

QString 规则编辑器::同步手工改动()
{
    bool lost = false;
    for (表状态& st : 表_) {
        if (st.面板 < 0)
            continue;
        const QString now = text_.当前文本(st.面板);
        if (相同文本(now, st.预期))
            continue;
        // One stretch changed: between the common beginning and the common end.
        const qsizetype shorter = std::min(now.size(), st.预期.size());
        qsizetype p = 0;
        while (p < shorter && now[p] == st.预期[p])
            ++p;
        qsizetype s = 0;
        while (s < shorter - p && now[now.size() - 1 - s] == st.预期[st.预期.size() - 1 - s])
            ++s;
        const auto covered = st.位置.手工改动(p, st.预期.size() - s, now.size() - s - p);
        lost = lost || std::any_of(covered.begin(), covered.end(), [](const 原文位置表::改动& c) { return !c.手工; });
        st.预期 = now;
    }
    if (lost && (!撤销栈_.empty() || !重做栈_.empty())) {
        撤销栈_.clear();
        重做栈_.clear();
        待说明_ = QStringLiteral("“原内容”中手工改动了之前编辑过的规则的文字，之前的编辑已不能再撤销。");
    }
    // The note goes with the result of the action that follows.
    return std::exchange(待说明_, QString());
}

QString 规则编辑器::查规则(qsizetype i, 规则片段* out) const
{
    const 规则表::位置 at = table_.所在(i);
    const css::RuleRecord* record = table_.规则记录(i);
    if (at.样式表 < 0 || record == nullptr)
        return QStringLiteral("没有选中规则。");
    const 表状态& st = 表_[std::size_t(at.样式表)];
    if (st.面板 < 0)
        return QStringLiteral("这条规则所在的样式表不在“原内容”中，无法修改。");
    if (record->continuation)
        return QStringLiteral("这条规则是嵌套规则后面接续的声明，它和外层规则共用一段原文，无法单独修改、删除或合并"
                              "（可以直接在“原内容”中修改）。");
    const css::Sheet& sheet = table_.样式表(at.样式表);
    // Anything that begins inside the block: a nested rule (the next record, rules being in
    // source order) or an at-rule.
    const std::size_t next = std::size_t(at.规则) + 1;
    bool nested = next < sheet.rules.size() && sheet.rules[next].preludeBegin >= record->blockBegin
                  && sheet.rules[next].preludeBegin < record->end;
    const auto atRule = std::lower_bound(sheet.atRules.begin(), sheet.atRules.end(), record->blockBegin,
                                         [](const css::AtRuleRecord& a, quint32 p) { return a.begin < p; });
    nested = nested || (atRule != sheet.atRules.end() && atRule->begin < record->end);
    if (nested)
        return QStringLiteral("这条规则里嵌套着其他规则或 @ 规则，改写它会连带改掉里面的内容，所以无法修改、删除或合并"
                              "（可以直接在“原内容”中修改）。");
    规则片段 f;
    f.样式表 = at.样式表;
    f.起点 = record->preludeBegin;
    f.终点 = record->end;
    for (const 原文位置表::改动& c : st.位置.范围内改动(f.起点, f.终点)) {
        if (c.手工 || c.起点 != f.起点 || c.终点 != f.终点)
            return k已手工改动;
    }
    // The selector as written; a nested rule's or a keyframe's reads otherwise than the
    // engine's resolved one.
    const qsizetype brace = qsizetype(record->blockBegin) - 1;
    f.写法 = QStringView(sheet.source).sliced(f.起点, std::max<qsizetype>(0, brace - f.起点)).trimmed().toString();
    const css::Sheet alone = css::parseStyleSheet(f.写法 + QStringLiteral("{}"));
    f.派生 = alone.ruleCount() != 1 || alone.selector(0) != sheet.selector(at.规则);
    f.kind = 种类(table_, i);
    if (out != nullptr)
        *out = f;
    return {};
}

QString 规则编辑器::不能编辑的原因(qsizetype i)
{
    // A note on the history stays for the action the user goes on with.
    待说明_ = 同步手工改动();
    return 查规则(i, nullptr);
}

规则检查结果 规则编辑器::检查(qsizetype i, const 规则内容& typed)
{
    规则片段 f;
    return 检查(i, typed, f);
}

规则检查结果 规则编辑器::检查(qsizetype i, const 规则内容& typed, 规则片段& f) const
{
    规则检查结果 checked;
    checked.原因 = 查规则(i, &f);
    if (!checked.ok())
        return checked;
    const 规则内容 current = table_.内容(i);
    if (!f.派生)
        return 检查规则内容(typed, current, {}, 读选择符语境(i));
    if (typed.选择符.simplified() != current.选择符.simplified()) {
        checked.原因 = QStringLiteral("这条规则的选择符“%1”是由外层规则推出来的（原文写作“%2”），"
                                      "这里只能修改它的声明，不能修改选择符。")
                           .arg(current.选择符, f.写法);
        return checked;
    }
    checked = 检查规则内容(typed, current, f.写法);
    checked.内容.选择符 = current.选择符;
    checked.kind = f.kind;
    return checked;
}

选择符语境 规则编辑器::读选择符语境(qsizetype i) const
{
    选择符语境 context;
    const 规则表::位置 at = table_.所在(i);
    const css::RuleRecord* record = table_.规则记录(i);
    if (at.样式表 < 0 || record == nullptr)
        return context;
    const css::Sheet& sheet = table_.样式表(at.样式表);
    context.命名空间 = css::selectors::declaredNamespaces(sheet);
    for (quint32 c = record->context; c != 0 && c < sheet.contexts.size(); c = sheet.contexts[c].parent) {
        if (sheet.view(sheet.contexts[c].keyword).compare(u"@scope", Qt::CaseInsensitive) == 0)
            context.相对 = true;
        if (sheet.contexts[c].parent == c)
            break;
    }
    return context;
}

规则编辑器::文字步骤 规则编辑器::改写步骤(const 规则片段& f, const QString& text) const
{
    const 表状态& st = 表_[std::size_t(f.样式表)];
    const qsizetype cb = st.位置.起点位置(f.起点);
    const qsizetype ce = st.位置.终点位置(f.终点);
    return 文字步骤{f.样式表, f.起点, f.终点, st.预期.mid(cb, ce - cb), text, {}};
}

规则编辑器::文字步骤 规则编辑器::删除步骤(const 规则片段& f) const
{
    const 表状态& st = 表_[std::size_t(f.样式表)];
    const qsizetype cb = st.位置.起点位置(f.起点);
    const qsizetype ce = st.位置.终点位置(f.终点);
    auto [xb, xe] = 删除范围(st.预期, cb, ce);
    // The blanks and the line break around the rule go only where they are the author's
    // untouched text; otherwise the rule's own text alone.
    const qsizetype ob = f.起点 - (cb - xb);
    const qsizetype oe = f.终点 + (xe - ce);
    const bool leftClean = xb == cb || (st.位置.范围内改动(ob, f.起点).empty() && !st.位置.有插入于(f.起点));
    const bool rightClean = xe == ce || (st.位置.范围内改动(f.终点, oe).empty() && !st.位置.有插入于(f.终点));
    if (!leftClean || !rightClean)
        return 文字步骤{f.样式表, f.起点, f.终点, st.预期.mid(cb, ce - cb), QString(), {}};
    return 文字步骤{f.样式表, ob, oe, st.预期.mid(xb, xe - xb), QString(), {}};
}

bool 规则编辑器::可以执行(const 动作& a, bool forward) const
{
    // Every stretch must hold what the action expects: nothing typed into it by hand since.
    for (const 文字步骤& s : a.文字) {
        const 表状态& st = 表_[std::size_t(s.样式表)];
        if (st.面板 < 0)
            return false;
        const qsizetype cb = st.位置.起点位置(s.起点);
        if (forward) {
            const qsizetype ce = st.位置.终点位置(s.终点);
            if (st.预期.mid(cb, ce - cb) != s.旧)
                return false;
        } else {
            const 原文位置表::改动* c = st.位置.找(s.起点, s.终点);
            if (c == nullptr || c->长度 != s.新.size() || QStringView(st.预期).mid(cb, s.新.size()) != s.新)
                return false;
        }
    }
    return true;
}

void 规则编辑器::应用文字(文字步骤& s, bool forward)
{
    表状态& st = 表_[std::size_t(s.样式表)];
    const qsizetype cb = st.位置.起点位置(s.起点);
    // The text the last action left is let go first: the pane's text is then changed in place,
    // not copied whole.
    st.预期 = QString();
    if (forward) {
        const qsizetype ce = st.位置.终点位置(s.终点);
        text_.替换(st.面板, cb, ce, s.新);
        s.原有 = st.位置.替换(s.起点, s.终点, s.新.size());
    } else {
        text_.替换(st.面板, cb, cb + s.新.size(), s.旧);
        st.位置.恢复(s.起点, s.终点, s.原有);
    }
    st.预期 = text_.当前文本(st.面板);
}

void 规则编辑器::应用表(const 表步骤& s, bool forward)
{
    if (!s.删除) {
        table_.替换条目(s.位置, forward ? s.新 : s.旧);
        rows_.已改(s.位置);
    } else if (forward) {
        rows_.删除(s.位置, [&] { table_.删除条目(s.位置); });
    } else {
        rows_.插入(s.位置, [&] { table_.插入条目(s.位置, s.旧); });
    }
}

void 规则编辑器::应用文字组(std::vector<文字步骤>& steps, std::size_t b, std::size_t e, bool forward)
{
    表状态& st = 表_[std::size_t(steps[b].样式表)];
    // Where every step stands now, before any of them is applied.
    std::vector<std::pair<qsizetype, qsizetype>> at;
    for (std::size_t k = b; k < e; ++k) {
        const 文字步骤& s = steps[k];
        const qsizetype cb = st.位置.起点位置(s.起点);
        at.emplace_back(cb, forward ? st.位置.终点位置(s.终点) : cb + s.新.size());
    }
    const qsizetype first = at.front().first;
    const qsizetype last = at.back().second;
    QString middle;
    qsizetype pos = first;
    for (std::size_t k = b; k < e; ++k) {
        const auto [cb, ce] = at[k - b];
        middle += QStringView(st.预期).sliced(pos, cb - pos);
        middle += forward ? steps[k].新 : steps[k].旧;
        pos = ce;
    }
    st.预期 = QString();
    text_.替换(st.面板, first, last, middle);
    if (forward) {
        for (std::size_t k = b; k < e; ++k)
            steps[k].原有 = st.位置.替换(steps[k].起点, steps[k].终点, steps[k].新.size());
    } else {
        for (std::size_t k = e; k-- > b;)
            st.位置.恢复(steps[k].起点, steps[k].终点, steps[k].原有);
    }
    st.预期 = text_.当前文本(st.面板);
}

void 规则编辑器::执行(动作& a, bool forward)
{
    if (a.成批) {
        // Text first going forward, the table first going back, as below; many rows at once
        // when the list can take them so.
        const auto table = [this, &a, forward] {
            const auto apply = [this, &a, forward] {
                if (forward)
                    for (const 表步骤& s : a.表)
                        应用表(s, true);
                else
                    for (auto s = a.表.rbegin(); s != a.表.rend(); ++s)
                        应用表(*s, false);
            };
            if (rows_.成批 && a.表.size() >= k成批行数)
                rows_.成批(apply);
            else
                apply();
        };
        if (!forward)
            table();
        for (std::size_t b = 0; b < a.文字.size();) {
            std::size_t e = b + 1;
            while (e < a.文字.size() && a.文字[e].样式表 == a.文字[b].样式表)
                ++e;
            应用文字组(a.文字, b, e, forward);
            b = e;
        }
        if (forward)
            table();
        return;
    }
    if (forward) {
        for (文字步骤& s : a.文字)
            应用文字(s, true);
        for (const 表步骤& s : a.表)
            应用表(s, true);
        return;
    }
    for (auto s = a.表.rbegin(); s != a.表.rend(); ++s)
        应用表(*s, false);
    for (auto s = a.文字.rbegin(); s != a.文字.rend(); ++s)
        应用文字(*s, false);
}

规则编辑器::结果 规则编辑器::完成(动作 a, const QString& note, QList<规则内容> record)
{
    a.编号 = ++上个编号_;
    执行(a, true);
    结果 r;
    r.成功 = true;
    r.有变化 = true;
    r.说明 = note;
    r.选中 = a.选中;
    r.要记录 = std::move(record);
    撤销栈_.push_back(std::move(a));
    重做栈_.clear();
    return r;
}

规则编辑器::结果 规则编辑器::修改(qsizetype i, const 规则内容& typed)
{
    const QString note = 同步手工改动();
    结果 r;
    规则片段 f;
    const 规则检查结果 checked = 检查(i, typed, f);
    if (!checked.ok()) {
        r.说明 = checked.原因;
        return r;
    }
    if (checked.内容 == table_.内容(i)) {
        // Nothing was changed: nothing changes, not a byte of the text.
        r.成功 = true;
        r.选中 = i;
        r.说明 = note;
        return r;
    }
    const 表状态& st = 表_[std::size_t(f.样式表)];
    const QString text = 单条规则文本(f.派生 ? f.写法 : checked.内容.选择符, checked.内容.声明, st.换行);
    动作 a;
    a.文字.push_back(改写步骤(f, text));
    const 规则表::位置 at = table_.所在(i);
    a.表.push_back(表步骤{false, i, table_.取条目(i),
                          table_.新条目({checked.内容, at.样式表, at.规则, checked.kind})});
    a.选中 = i;
    return 完成(std::move(a), note, {checked.内容});
}

规则编辑器::结果 规则编辑器::删除(qsizetype i)
{
    const QString note = 同步手工改动();
    结果 r;
    规则片段 f;
    r.说明 = 查规则(i, &f);
    if (!r.说明.isEmpty())
        return r;
    动作 a;
    a.文字.push_back(删除步骤(f));
    a.表.push_back(表步骤{true, i, table_.取条目(i), {}});
    // The rule that moves into its row is shown, or the one above it at the end of the list.
    a.选中 = std::min(i, table_.size() - 2);
    return 完成(std::move(a), note, {});
}

规则编辑器::结果 规则编辑器::合并相同(qsizetype i)
{
    const QString note = 同步手工改动();
    结果 r;
    // Where each member stands, as the plan's check found it: every member is checked.
    std::map<qsizetype, 规则片段> pieces;
    const 合并方案 plan = 规划合并(table_, i, [this, &pieces](qsizetype m) {
        规则片段& f = pieces[m];
        QString why = 查规则(m, &f);
        if (why.isEmpty() && f.派生)
            why = QStringLiteral("它是嵌套规则或 @keyframes 的帧，选择符由外层推出，不能合并。");
        return why;
    });
    if (!plan.原因.isEmpty()) {
        r.说明 = plan.原因;
        return r;
    }
    const qsizetype first = plan.成员.first();
    const 规则片段& f = pieces.at(first);
    const 表状态& st = 表_[std::size_t(f.样式表)];
    动作 a;
    a.文字.push_back(改写步骤(f, 单条规则文本(plan.合并后.选择符, plan.合并后.声明, st.换行)));
    for (qsizetype m = 1; m < plan.成员.size(); ++m)
        a.文字.push_back(删除步骤(pieces.at(plan.成员[m])));
    const 规则表::位置 at = table_.所在(first);
    a.表.push_back(表步骤{false, first, table_.取条目(first),
                          table_.新条目({plan.合并后, at.样式表, at.规则, css::RuleKind::Style})});
    // From the last member up, so that the indexes of the others stay as they are.
    for (qsizetype m = plan.成员.size() - 1; m >= 1; --m)
        a.表.push_back(表步骤{true, plan.成员[m], table_.取条目(plan.成员[m]), {}});
    a.选中 = first;
    return 完成(std::move(a), note, {plan.合并后});
}

// Undo (forward false) or redo the last action of one history onto the other.
规则编辑器::结果 规则编辑器::走历史(bool forward)
{
    std::vector<动作>& from = forward ? 重做栈_ : 撤销栈_;
    std::vector<动作>& to = forward ? 撤销栈_ : 重做栈_;
    const QString what = forward ? QStringLiteral("重做") : QStringLiteral("撤销");
    结果 r;
    r.说明 = 同步手工改动();
    if (from.empty()) {
        if (r.说明.isEmpty())
            r.说明 = QStringLiteral("没有可以%1的编辑。").arg(what);
        return r;
    }
    if (!可以执行(from.back(), forward)) {
        撤销栈_.clear();
        重做栈_.clear();
        r.说明 = QStringLiteral("“原内容”中这一步编辑的文字已被手工改动，无法%1；编辑记录已清除。").arg(what);
        return r;
    }
    动作 a = std::move(from.back());
    from.pop_back();
    执行(a, forward);
    r.成功 = true;
    r.有变化 = true;
    r.选中 = forward ? a.选中 : std::min(a.表.empty() ? -1 : a.表.front().位置, table_.size() - 1);
    to.push_back(std::move(a));
    return r;
}

规则编辑器::结果 规则编辑器::删除多处(const 多处删除& plan)
{
    const QString note = 同步手工改动();
    结果 r;
    if (plan.empty()) {
        r.成功 = true;
        r.说明 = note;
        return r;
    }
    动作 a;
    a.成批 = true;
    // Spans with only blanks between them on one line go as one, which then takes its line
    // with it as one rule would.
    std::vector<多处删除::块> blocks = plan.删去;
    std::sort(blocks.begin(), blocks.end(), [](const 多处删除::块& x, const 多处删除::块& y) {
        return x.样式表 != y.样式表 ? x.样式表 < y.样式表 : x.起点 < y.起点;
    });
    std::vector<多处删除::块> spans;
    for (const 多处删除::块& b : blocks) {
        if (!spans.empty() && spans.back().样式表 == b.样式表 && b.样式表 >= 0 && b.样式表 < qsizetype(表_.size())
            && spans.back().终点 <= b.起点) {
            const QString& source = table_.样式表(b.样式表).source;
            const QStringView gap = QStringView(source).sliced(spans.back().终点, b.起点 - spans.back().终点);
            if (std::all_of(gap.begin(), gap.end(), 是空白)
                && 表_[std::size_t(b.样式表)].位置.范围内改动(spans.back().终点, b.起点).empty()) {
                spans.back().终点 = b.终点;
                continue;
            }
        }
        spans.push_back(b);
    }
    for (const 多处删除::块& b : spans) {
        if (b.样式表 < 0 || b.样式表 >= qsizetype(表_.size()) || 表_[std::size_t(b.样式表)].面板 < 0) {
            r.说明 = QStringLiteral("要删除的规则所在的样式表不在“原内容”中，无法删除。");
            return r;
        }
        for (const 原文位置表::改动& c : 表_[std::size_t(b.样式表)].位置.范围内改动(b.起点, b.终点)) {
            if (c.手工) {
                r.说明 = k已手工改动;
                return r;
            }
        }
        规则片段 f;
        f.样式表 = b.样式表;
        f.起点 = b.起点;
        f.终点 = b.终点;
        a.文字.push_back(删除步骤(f));
    }
    for (const 多处删除::改写& w : plan.改写规则) {
        规则片段 f;
        r.说明 = 查规则(w.元素, &f);
        if (!r.说明.isEmpty())
            return r;
        a.文字.push_back(改写步骤(f, w.新文本));
        const 规则表::位置 at = table_.所在(w.元素);
        a.表.push_back(表步骤{false, w.元素, table_.取条目(w.元素),
                              table_.新条目({w.内容, at.样式表, at.规则, css::RuleKind::Style})});
    }
    // In sheet and source order; spans whose blanks overlap become one.
    std::sort(a.文字.begin(), a.文字.end(), [](const 文字步骤& x, const 文字步骤& y) {
        return x.样式表 != y.样式表 ? x.样式表 < y.样式表 : x.起点 < y.起点;
    });
    std::vector<文字步骤> joined;
    for (文字步骤& s : a.文字) {
        if (!joined.empty() && joined.back().样式表 == s.样式表 && s.起点 < joined.back().终点) {
            文字步骤& j = joined.back();
            if (!j.新.isEmpty() || !s.新.isEmpty()) {
                r.说明 = QStringLiteral("要删除的部分互相重叠，无法删除。");
                return r;
            }
            j.终点 = std::max(j.终点, s.终点);
            const 表状态& st = 表_[std::size_t(j.样式表)];
            const qsizetype cb = st.位置.起点位置(j.起点);
            j.旧 = st.预期.mid(cb, st.位置.终点位置(j.终点) - cb);
            continue;
        }
        joined.push_back(std::move(s));
    }
    a.文字 = std::move(joined);
    std::vector<qsizetype> gone = plan.删去元素;
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (auto e = gone.rbegin(); e != gone.rend(); ++e)
        a.表.push_back(表步骤{true, *e, table_.取条目(*e), {}});
    a.选中 = -1;
    return 完成(std::move(a), note, {});
}

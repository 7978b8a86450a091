/*
 * Plans the joining of rules with one selector and changes nothing in the table: the outcome is a
 * 合并方案 that holds either a reason for refusal or the merged content. 规划合并 gathers the group, using
 * 选择符相同 for the selectors and 条件链 for the surrounding conditions. It then checks the kind of the
 * members, asks the callback about them, and lets 找阻挡规则 look for a rule that the moved
 * declarations may not pass. Declarations are joined only after these checks, so 合并后 is filled
 * only when 原因 is empty, and a caller has to test 原因 first.
 */
#include "editing/rule_merge.h"

#include "editing/property_families.h"
#include "css/css_syntax.h"

#include <vector>

using css::syntax::Token;
using css::syntax::TokenType;

namespace {

bool 小写相同(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool 选择符相同(QStringView a, QStringView b)
{
    // Both texts are tokenized in step, and the first differing pair decides. White space counts
    // as written: "a > b" and "a>b" give different token sequences and so are not the same.
    css::syntax::Tokenizer ta(a);
    css::syntax::Tokenizer tb(b);
    bool afterDot = false;      // the previous token was "." (a class name follows)
    bool inAttribute = false;   // inside [ ]
    bool afterMatch = false;    // inside [ ], after "=" or "~=" …: the value
    for (;;) {
        const Token x = ta.next();
        const Token y = tb.next();
        if (x.type != y.type)
            return false;
        if (x.type == TokenType::EndOfInput)
            return true;
        const QStringView tx = a.sliced(x.begin, x.end - x.begin);
        const QStringView ty = b.sliced(y.begin, y.end - y.begin);
        // afterDot and afterMatch still describe the tokens before x here; they are updated only
        // after the comparison. Other tokens, such as element and attribute names, are compared
        // without case.
        const bool keepsCase = x.type == TokenType::Hash || x.type == TokenType::String || x.type == TokenType::Url
                               || x.type == TokenType::BadString
                               || (x.type == TokenType::Ident && (afterDot || afterMatch));
        if (keepsCase ? tx != ty : !小写相同(tx, ty))
            return false;
        afterDot = x.isDelim(a, u'.');
        switch (x.type) {
        case TokenType::LeftBracket:
            inAttribute = true;
            afterMatch = false;
            break;
        case TokenType::RightBracket:
            inAttribute = false;
            afterMatch = false;
            break;
        // These operators arrive as token types of their own, while a plain "=" is a delimiter and
        // is caught in the default branch. afterMatch then holds until a bracket, so a flag after
        // the value keeps its case too: "[a=b i]" and "[a=b I]" count as different.
        case TokenType::IncludeMatch:
        case TokenType::DashMatch:
        case TokenType::PrefixMatch:
        case TokenType::SuffixMatch:
        case TokenType::SubstringMatch:
            afterMatch = inAttribute;
            break;
        default:
            if (x.isDelim(a, u'='))
                afterMatch = inAttribute;
            break;
        }
    }
}

bool 是重要值(QStringView value)
{
    value = value.trimmed();
    if (!value.endsWith(u"important", Qt::CaseInsensitive))
        return false;
    // Nine is the length of "important". White space may stand before the word: "red ! important"
    // leaves "red !" and is accepted, while a bare "important" leaves nothing and is not.
    value.chop(9);
    value = value.trimmed();
    return value.endsWith(u'!');
}

QString 条件链(const css::Sheet& sheet, quint32 context, qsizetype sheetNumber)
{
    QString chain;
    // Walks from the innermost condition outwards and stops at context 0, so a rule outside any
    // condition gets an empty chain.
    for (quint32 c = context; c != 0 && c < sheet.contexts.size(); c = sheet.contexts[c].parent) {
        const css::ContextRecord& record = sheet.contexts[c];
        const QString keyword = sheet.text(record.keyword).toLower();
        const QString prelude = sheet.text(record.prelude);
        chain += keyword + u' ' + prelude;
        // Every block of an anonymous layer is a layer of its own.
        if (keyword.endsWith(u"layer") && prelude.isEmpty())
            chain += u'#' + QString::number(sheetNumber) + u'.' + QString::number(c);
        // The separator ends each condition, so that the texts of two neighbours cannot run
        // together and look like another chain.
        chain += u'\x1';
        // A record that names itself as parent would keep the loop running for ever.
        if (record.parent == c)
            break;
    }
    return chain;
}

css::RuleKind 种类(const 规则表& table, qsizetype i)
{
    if (const 规则表::编辑后规则* edited = table.编辑内容(i))
        return edited->kind;
    const css::RuleRecord* record = table.规则记录(i);
    return record ? record->kind : css::RuleKind::Style;
}

namespace {

QString 规则称呼(const 规则表& table, qsizetype i)
{
    // The selector is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("第 %1 条规则“%2”").arg(i).arg(table.选择符(i));
}

// A declaration that moves up: its family name and importance, and the member it comes from.
struct 移动声明 {
    QString 名称;    // as written
    // Used for comparing, while 名称 appears in the messages.
    QString 规范名;
    quint64 族 = 0;  // its 族位
    bool 重要 = false;
    qsizetype 成员位置 = 0;  // the member's table index
};

// The first rule strictly between the first member and a later member that sets a property of
// a moved declaration's family with the same importance; empty when there is none.
QString 找阻挡规则(const 规则表& table, const QList<qsizetype>& members)
{
    std::vector<移动声明> moved;
    // Starts at the second member: the first one's declarations stay where they are and pass no
    // rule.
    for (qsizetype m = 1; m < members.size(); ++m) {
        const qsizetype at = members[m];
        for (qsizetype j = 1; j <= table.声明数(at); ++j) {
            const QStringView name = table.属性名视图(at, j);
            QString normal = property_families::规范名(name);
            // Has to be computed before normal is moved into the list on the next line.
            const quint64 families = property_families::族位(normal);
            moved.push_back({name.toString(), std::move(normal), families, 是重要值(table.属性值视图(at, j)), at});
        }
    }
    // Relies on the members being in ascending order, which the scan in 规划合并 gives them.
    qsizetype next = 1;  // the next member to pass
    for (qsizetype r = members.first() + 1; r < members.last(); ++r) {
        if (next < members.size() && r == members[next]) {
            ++next;
            continue;
        }
        if (种类(table, r) != css::RuleKind::Style)
            continue;
        for (qsizetype j = 1; j <= table.声明数(r); ++j) {
            const QString name = property_families::规范名(table.属性名视图(r, j));
            const quint64 families = property_families::族位(name);
            const bool important = 是重要值(table.属性值视图(r, j));
            for (const 移动声明& d : moved) {
                // Only declarations from members below r cross it. With members 3, 7 and 12 and r
                // = 9, those of 12 move past r, while those of 7 were already above it. Differing
                // importance is no obstacle, since order does not decide between an important and
                // a normal declaration.
                if (d.成员位置 > r && d.重要 == important
                    && property_families::规范名同族(d.规范名, d.族, name, families)) {
                    // A name in k每一族 matches on suspicion only, so the message says the property
                    // is unknown. Two equal names are a certain conflict and get the plain message
                    // below, even when the name is unknown.
                    if (d.规范名 != name && (d.族 == property_families::k每一族 || families == property_families::k每一族)) {
                        const QString unknown = d.族 == property_families::k每一族 ? d.名称 : table.属性名(r, j);
                        return QStringLiteral("%1设置了“%2”，第 %3 条规则设置了“%4”；程序不认识“%5”，它可能是别的属性的"
                                              "别名或简写。合并要把后者移到前面，可能改变层叠的结果，所以没有合并。")
                            .arg(规则称呼(table, r), table.属性名(r, j), QString::number(d.成员位置), d.名称, unknown);
                    }
                    const QString what = d.规范名 == name
                                             ? QStringLiteral("第 %1 条规则也设置了它").arg(d.成员位置)
                                             : QStringLiteral("第 %1 条规则设置了同一组属性中的“%2”")
                                                   .arg(d.成员位置)
                                                   .arg(d.名称);
                    return QStringLiteral("%1设置了“%2”，%3；合并要把后者移到前面，会改变层叠的结果，所以没有合并。")
                        .arg(规则称呼(table, r), table.属性名(r, j), what);
                }
            }
        }
    }
    return {};
}

}  // namespace

QList<声明内容> 合并声明(const QList<QList<声明内容>>& members)
{
    QList<声明内容> out;
    for (const QList<声明内容>& m : members)
        out += m;
    return out;
}

合并方案 规划合并(const 规则表& table, qsizetype i, const std::function<QString(qsizetype)>& 不能编辑)
{
    合并方案 plan;
    const 规则表::位置 at = table.所在(i);
    const css::RuleRecord* record = table.规则记录(i);
    if (at.样式表 < 0 || record == nullptr) {
        plan.原因 = QStringLiteral("没有选中规则。");
        return plan;
    }
    const QString selector = table.选择符(i);
    const css::Sheet& sheet = table.样式表(at.样式表);
    const QString chain = 条件链(sheet, record->context, at.样式表);
    // elsewhere and caseOnly count the near misses, only to choose the most helpful reason when no
    // group is found.
    qsizetype elsewhere = 0;
    qsizetype caseOnly = 0;
    QString caseExample;
    for (qsizetype j = 1; j < table.size(); ++j) {
        const QStringView other = table.选择符视图(j);
        // Equal selectors are equal apart from letter case; most rows differ already there.
        if (other.size() != selector.size() || other.compare(selector, Qt::CaseInsensitive) != 0)
            continue;
        if (!选择符相同(other, selector)) {
            ++caseOnly;
            caseExample = other.toString();
            continue;
        }
        const 规则表::位置 there = table.所在(j);
        const css::RuleRecord* r = table.规则记录(j);
        // Equal context numbers settle it without building a chain. Otherwise two separate blocks
        // with the same conditions as written, such as two "@media print" blocks, still belong
        // together.
        if (there.样式表 == at.样式表 && r != nullptr
            && (r->context == record->context || 条件链(sheet, r->context, at.样式表) == chain))
            plan.成员.append(j);
        else
            ++elsewhere;
    }
    // The scan also finds element i itself, so a single member means that there is nothing to
    // merge with.
    if (plan.成员.size() < 2) {
        if (elsewhere > 0)
            plan.原因 = QStringLiteral("选择符为“%1”的其他规则在别的样式表中，或在别的 @media、@supports、@layer 等条件中，"
                                       "合并会改变它们起作用的条件，所以没有合并。")
                           .arg(selector);
        else if (caseOnly > 0)
            plan.原因 = QStringLiteral("“%1”和“%2”只是大小写不同，但类名、id 和属性值区分大小写，"
                                       "它们选中的不一定是同样的元素，所以没有合并。")
                           .arg(selector, caseExample);
        else
            plan.原因 = QStringLiteral("没有和“%1”相同的其他规则。").arg(selector);
        return plan;
    }
    // One unsuitable member refuses the whole merge; the group is not reduced to the members that
    // would work.
    for (const qsizetype m : std::as_const(plan.成员)) {
        if (种类(table, m) != css::RuleKind::Style) {
            plan.原因 = QStringLiteral("%1不是普通的样式规则：@font-face、@page、@keyframes 的帧等各自独立，"
                                       "合并会改变它们的含义，所以没有合并。")
                           .arg(规则称呼(table, m));
            return plan;
        }
        if (const QString why = 不能编辑(m); !why.isEmpty()) {
            plan.原因 = 规则称呼(table, m) + QStringLiteral("：") + why;
            return plan;
        }
    }
    plan.原因 = 找阻挡规则(table, plan.成员);
    if (!plan.原因.isEmpty())
        return plan;
    QList<QList<声明内容>> declarations;
    for (const qsizetype m : std::as_const(plan.成员))
        declarations.append(table.内容(m).声明);
    // The first member's spelling is kept: "H1" followed by "h1" gives "H1".
    plan.合并后.选择符 = table.选择符(plan.成员.first());
    plan.合并后.声明 = 合并声明(declarations);
    return plan;
}

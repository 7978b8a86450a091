/*
 * Turns the pages' match counts into a verdict for each rule of a table. 判定规则 goes over the table
 * twice: style rules are judged first from the counts of their selectors, and the font and
 * animation names they mention are collected on the way. The second pass judges @font-face and
 * keyframe rules by looking their names up in those sets, so it depends on the first being
 * complete. Font names are compared in lower case and animation names as written, and both sides
 * of each comparison must keep to that. 汇总 then adds up the verdicts.
 */
#include "coverage/judgement.h"

#include "coverage/selectors.h"
#include "css/css_syntax.h"

#include <QSet>

#include <algorithm>

namespace coverage {
namespace {

using css::syntax::Token;
using css::syntax::TokenType;

// A property name without its vendor prefix, in lower case.
QString plainProperty(QStringView name)
{
    QString n = name.toString().toLower();
    for (const char* prefix : {"-webkit-", "-moz-", "-o-", "-ms-"}) {
        // Only one prefix is removed: "-WebKit-Animation" gives "animation".
        if (n.startsWith(QLatin1String(prefix)))
            return n.mid(qsizetype(qstrlen(prefix)));
    }
    return n;
}

bool isCustomProperty(QStringView name)
{
    return name.startsWith(u"--");
}

// The identifiers and strings of a value: the names an animation list can give.
QStringList animationNames(QStringView value)
{
    // Keywords are collected as well: "fade 2s ease" gives "fade" and "ease". An extra name can
    // only make a keyframe rule look used, not unused.
    QStringList names;
    css::syntax::Tokenizer tokens(value);
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (t.type == TokenType::Ident || t.type == TokenType::String)
            names << css::syntax::tokenValue(value, t);
    }
    return names;
}

css::RuleKind kindOf(const 规则表& table, qsizetype i)
{
    // An edited rule is judged by its edited kind, not by the record it was read from; with
    // neither, it counts as a style rule.
    if (const 规则表::编辑后规则* edited = table.编辑内容(i))
        return edited->kind;
    const css::RuleRecord* record = table.规则记录(i);
    return record != nullptr ? record->kind : css::RuleKind::Style;
}

bool isFontFace(const 规则表& table, qsizetype i)
{
    return kindOf(table, i) == css::RuleKind::AtRuleBlock
           && table.选择符视图(i).trimmed().compare(u"@font-face", Qt::CaseInsensitive) == 0;
}

// Font families and animation names that the rules of one result name.
struct 名字 {
    QSet<QString> fonts;       // lower case
    QSet<QString> animations;  // as written (keyframe names are case-sensitive)
};

void collectNames(const 规则表& table, qsizetype i, 名字& into)
{
    const qsizetype n = table.声明数(i);
    for (qsizetype j = 1; j <= n; ++j) {
        const QStringView name = table.属性名视图(i, j);
        const QStringView value = table.属性值视图(i, j);
        // A custom property can feed var() in a font or an animation, so its value is collected
        // for both sets.
        const bool custom = isCustomProperty(name);
        const QString plain = custom ? QString() : plainProperty(name);
        if (custom || plain == u"font-family" || plain == u"font")
            for (const QString& f : 字体名(value))
                into.fonts.insert(f);
        if (custom || plain == u"animation" || plain == u"animation-name")
            for (const QString& a : animationNames(value))
                into.animations.insert(a);
    }
}

}  // namespace

QLatin1StringView 结论文本(结论 c)
{
    switch (c) {
    case 结论::使用: return QLatin1StringView("used");
    case 结论::未使用: return QLatin1StringView("unused");
    case 结论::未知: return QLatin1StringView("unknown");
    case 结论::未判定: break;
    }
    return QLatin1StringView("not judged");
}

QStringList 字体名(QStringView value)
{
    // An unquoted family may be several identifiers, so a run of them is joined until another
    // token ends it: italic 12px "Open Sans", Noto Serif gives "italic", "open sans" and "noto
    // serif".
    QStringList names;
    QString run;  // identifiers in a row, one space between them
    const auto finish = [&] {
        if (!run.isEmpty())
            names << run.toLower();
        run.clear();
    };
    css::syntax::Tokenizer tokens(value);
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next()) {
        if (t.type == TokenType::Whitespace)
            continue;
        if (t.type == TokenType::Ident) {
            if (!run.isEmpty())
                run += u' ';
            run += css::syntax::tokenValue(value, t);
            continue;
        }
        finish();
        if (t.type == TokenType::String)
            names << css::syntax::tokenValue(value, t).toLower();
    }
    // The value may end in a run that no further token has closed.
    finish();
    return names;
}

QString 字体规则名(const 规则表& table, qsizetype element)
{
    const qsizetype n = table.声明数(element);
    for (qsizetype j = n; j >= 1; --j) {  // the last declaration wins
        if (table.属性名视图(element, j).compare(u"font-family", Qt::CaseInsensitive) == 0) {
            const QStringList names = 字体名(table.属性值视图(element, j));
            return names.isEmpty() ? QString() : names.constFirst();
        }
    }
    return {};
}

QString 关键帧名(const 规则表& table, qsizetype element)
{
    const 规则表::位置 at = table.所在(element);
    const css::RuleRecord* record = table.规则记录(element);
    // Without a place in a sheet or a record there is no prelude to find, and the empty name
    // leaves the rule out of the second pass.
    if (at.样式表 < 0 || record == nullptr)
        return {};
    const css::Sheet& sheet = table.样式表(at.样式表);
    const qsizetype a = keyframesOf(sheet, record->preludeBegin);
    if (a < 0)
        return {};
    const QStringView prelude = sheet.view(sheet.atRules[std::size_t(a)].prelude);
    css::syntax::Tokenizer tokens(prelude);
    for (Token t = tokens.next(); t.type != TokenType::EndOfInput; t = tokens.next())
        if (t.type == TokenType::Ident || t.type == TokenType::String)
            return css::syntax::tokenValue(prelude, t);
    return {};
}

// Needs atRules sorted by their begin. With @media at 0 to 100 and @keyframes at 10 to 50, p = 20
// gives the @keyframes. For p = 60 that one has ended, the @media holds p, and the result is -1.
qsizetype keyframesOf(const css::Sheet& sheet, quint32 p)
{
    // The last at-rule that begins before p and holds it.
    auto it = std::upper_bound(sheet.atRules.begin(), sheet.atRules.end(), p,
                               [](quint32 v, const css::AtRuleRecord& a) { return v < a.begin; });
    while (it != sheet.atRules.begin()) {
        --it;
        if (it->end <= p || !it->hasBlock)
            continue;
        // The innermost block decides, and the search goes no further out. Comparing the end of
        // the keyword admits prefixed forms such as @-webkit-keyframes.
        return sheet.view(it->keyword).endsWith(u"keyframes", Qt::CaseInsensitive) ? qsizetype(it - sheet.atRules.begin()) : -1;
    }
    return -1;
}

// The result has one entry for each table index. Entry 0 is not judged, and neither are rules of
// kinds that neither pass handles; these keep their defaults.
std::vector<规则结果> 判定规则(const 判定输入& in)
{
    const 规则表& table = *in.表;
    const 匹配表& m = *in.匹配;
    std::vector<规则结果> out(std::size_t(table.size()));
    // pagesOf returns a reference, so the empty list for rules without a known sheet has to
    // outlive each call.
    const std::vector<int> none;
    const auto pagesOf = [&](qsizetype sheet) -> const std::vector<int>& {
        return sheet >= 0 && std::size_t(sheet) < in.判定页面.size() ? in.判定页面[std::size_t(sheet)] : none;
    };
    const auto answered = [&](const std::vector<int>& pages) {
        return std::any_of(pages.begin(), pages.end(), [&](int p) { return m.已回答(p); });
    };
    名字 usedNames;
    名字 unknownNames;
    std::vector<int> ids;

    for (qsizetype i = 1; i < table.size(); ++i) {
        if (kindOf(table, i) != css::RuleKind::Style)
            continue;
        规则结果& r = out[std::size_t(i)];
        const 规则表::位置 at = table.所在(i);
        const std::vector<int>& pages = pagesOf(at.样式表);
        const QStringView selector = table.选择符视图(i);
        const std::vector<选择符位置> parts = 拆分选择符列表(selector);
        // -1 marks a page that gave no count for the rule, as distinct from 0, where it was asked
        // and nothing matched.
        r.各页 = QList<qint32>(in.页数, -1);
        ids.clear();
        bool anyUsed = false;
        bool anyUnknown = false;
        bool anyUnused = false;
        for (const 选择符位置& part : parts) {
            选择符结果 s;
            s.选择符 = selector.sliced(part.起点, part.终点 - part.起点).toString();
            s.各页 = QList<qint32>(in.页数, -1);
            const int id = m.查选择符(s.选择符);
            ids.push_back(id);
            if (id >= 0 && m.未知(id)) {
                s.判定 = 结论::未知;
            } else if (id >= 0) {
                bool judged = false;
                for (const int p : pages) {
                    if (!m.已回答(p))
                        continue;
                    judged = true;
                    const qint64 n = m.选择符次数(p, id);
                    s.各页[p] = qint32(n);
                    s.合计 += n;
                }
                // Without any answering page the selector is not judged, rather than unused.
                // Counts of 0 and 3 on two pages make it used, 0 and 0 unused.
                s.判定 = !judged ? 结论::未判定 : s.合计 > 0 ? 结论::使用 : 结论::未使用;
            }
            anyUsed = anyUsed || s.判定 == 结论::使用;
            anyUnknown = anyUnknown || s.判定 == 结论::未知;
            anyUnused = anyUnused || s.判定 == 结论::未使用;
            r.各选择符.push_back(std::move(s));
        }
        // A single selector's figures become the rule's own, so 各选择符 is filled only for lists of
        // two or more.
        if (r.各选择符.size() == 1) {
            r.各页 = r.各选择符.front().各页;
            r.合计 = r.各选择符.front().合计;
            r.各选择符.clear();
        } else if (!r.各选择符.empty()) {
            // The list has a count of its own, because adding up the parts of ".a, .b" would count
            // an element with both classes twice. If any part has no number the list is not looked
            // up, and the verdict rests on the parts alone.
            const bool allNumbered = std::none_of(ids.begin(), ids.end(), [](int id) { return id < 0; });
            const int list = allNumbered ? m.查列表(ids) : -1;
            for (const int p : pages) {
                if (!m.已回答(p) || list < 0)
                    continue;
                const qint64 n = m.列表次数(p, list);
                r.各页[p] = qint32(n);
                r.合计 += n;
            }
        }
        // One used part keeps the whole rule. An unknown part outranks unused ones, since it might
        // still match: unused plus unknown gives unknown.
        r.判定 = anyUsed ? 结论::使用 : anyUnknown ? 结论::未知 : anyUnused ? 结论::未使用 : 结论::未判定;
        if (r.判定 == 结论::使用) {
            // Applied at the page's width on some page where it matched?
            const css::RuleRecord* record = table.规则记录(i);
            std::vector<int> media;
            if (record != nullptr)
                for (const QStringView q : 媒体条件(table.样式表(at.样式表), *record))
                    media.push_back(m.查媒体(q));
            bool applied = false;
            for (const int p : pages) {
                if (r.各页[p] <= 0)
                    continue;
                // All conditions around the rule must hold on the same page, and one that was not
                // found in the table counts as not met. A rule without conditions passes, as
                // all_of is true for an empty list.
                bool matches = std::all_of(media.begin(), media.end(),
                                           [&](int q) { return q >= 0 && m.媒体符合(p, q); });
                // The media under which this page loads the sheet must hold too; no entry means no
                // such condition.
                const auto sheetMedia = in.样式表媒体.find({int(at.样式表), p});
                if (sheetMedia != in.样式表媒体.end())
                    matches = matches && m.媒体符合(p, sheetMedia->second);
                if (matches) {
                    applied = true;
                    break;
                }
            }
            r.只在不符媒体下 = !applied;
            // Names from unused rules are collected nowhere, so a font that only they mention
            // comes out as unused.
            collectNames(table, i, usedNames);
        } else if (r.判定 == 结论::未知) {
            collectNames(table, i, unknownNames);
        }
    }

    // @font-face and @keyframes, by the names the rules judged above give.
    for (qsizetype i = 1; i < table.size(); ++i) {
        const css::RuleKind kind = kindOf(table, i);
        QString name;
        const QSet<QString>* used = nullptr;
        const QSet<QString>* unknown = nullptr;
        if (kind == css::RuleKind::Keyframe) {
            name = 关键帧名(table, i);
            used = &usedNames.animations;
            unknown = &unknownNames.animations;
        } else if (isFontFace(table, i)) {
            name = 字体规则名(table, i);
            used = &usedNames.fonts;
            unknown = &unknownNames.fonts;
        } else {
            continue;
        }
        if (name.isEmpty() || !answered(pagesOf(table.所在(i).样式表)))
            continue;
        // The used set is asked first, so a name given by both a used and an unknown rule counts
        // as used.
        out[std::size_t(i)].判定 = used->contains(name) ? 结论::使用 : unknown->contains(name) ? 结论::未知 : 结论::未使用;
    }
    return out;
}

覆盖汇总 汇总(const std::vector<规则结果>& results)
{
    覆盖汇总 s;
    // Starts at 1 like the table's rules. Each result adds to 规则 and to one verdict; 媒体不符 is a
    // part of 使用, not a further verdict.
    for (std::size_t i = 1; i < results.size(); ++i) {
        const 规则结果& r = results[i];
        ++s.规则;
        switch (r.判定) {
        case 结论::使用:
            ++s.使用;
            if (r.只在不符媒体下)
                ++s.媒体不符;
            break;
        case 结论::未使用: ++s.未使用; break;
        case 结论::未知: ++s.未知; break;
        case 结论::未判定: ++s.未判定; break;
        }
    }
    return s;
}

}  // namespace coverage

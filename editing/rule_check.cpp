/*
 * Turns a typed rule into text and decides whether that text can be written into a sheet. 检查规则内容
 * runs the whole check: it puts the selector line and each value through 检查片段, which walks the
 * tokens and returns the first 问题 it meets, and two functions turn that into a message naming the
 * place. Fragments that pass are joined into one trial rule while their offsets are noted, and the
 * engine's parse of that rule is held against the offsets. The first fault ends the check with its
 * reason set, so later steps may rely on the earlier ones. 单条规则文本 stands apart: it only lays out
 * content and tests nothing.
 */
#include "editing/rule_check.h"

#include "css/css_selectors.h"
#include "css/css_syntax.h"

#include <algorithm>
#include <vector>

using css::syntax::Token;
using css::syntax::TokenType;

// Name and value go in unescaped and untrimmed, so the content should come from a passed check.
// With "\n" as lineBreak, selector "p" and color/red give "p\n{\ncolor:red;\n}".
QString 单条规则文本(QStringView selectorLine, const QList<声明内容>& declarations, QStringView lineBreak)
{
    QString text;
    text += selectorLine;
    text += lineBreak;
    text += u'{';
    text += lineBreak;
    for (const 声明内容& d : declarations) {
        text += d.属性名;
        text += u':';
        text += d.属性值;
        text += u';';
        text += lineBreak;
    }
    text += u'}';
    return text;
}

namespace {

// What a piece of typed text holds that would not stay inside it once written into a rule.
enum class 问题 { 无, 引号, 注释, 网址, 括号, 分号, 右花括号, 花括号 };

// A string cut off by the end of the text still arrives as a String token, so the closing quote
// has to be looked for. The last character must equal the opening quote and must not be escaped,
// which an odd number of backslashes before it means: "a\" has one and is still open, "a\\" has
// two and is closed.
bool 字符串已结束(QStringView text, const Token& t)
{
    // A lone quote is both first and last character and would match itself without the length
    // test.
    if (t.end - t.begin < 2 || text[t.end - 1] != text[t.begin])
        return false;
    qsizetype backslashes = 0;
    for (qsizetype i = t.end - 2; i > t.begin && text[i] == u'\\'; --i)
        ++backslashes;
    return backslashes % 2 == 0;
}

// A stretch between two tokens is a comment (the tokenizer skips them); it is closed when it
// ends with "*/" after its "/*".
bool 注释已结束(QStringView gap)
{
    return gap.size() >= 4 && gap.endsWith(u"*/");
}

// allowBraces: "{" and "}" may stand in pairs (a value may hold a {} block); a selector holds
// none.
问题 检查片段(QStringView text, bool allowBraces)
{
    css::syntax::Tokenizer tokens(text);
    // The closers still awaited, innermost last: after "calc([" it holds ")" and then "]".
    std::vector<TokenType> open;
    qsizetype lastEnd = 0;
    for (;;) {
        const Token t = tokens.next();
        // Tested before the end of input is acted on, so that a comment running to the end of the
        // text is seen as well.
        if (t.begin > lastEnd && !注释已结束(text.sliced(lastEnd, t.begin - lastEnd)))
            return 问题::注释;
        if (t.type == TokenType::EndOfInput)
            break;
        lastEnd = t.end;
        switch (t.type) {
        case TokenType::BadString:
            return 问题::引号;
        case TokenType::String:
            if (!字符串已结束(text, t))
                return 问题::引号;
            break;
        case TokenType::BadUrl:
            return 问题::网址;
        case TokenType::Url:
            // The end of the text also completes a url( token, so its last character shows whether
            // the ")" was typed.
            if (text[t.end - 1] != u')')
                return 问题::括号;
            break;
        case TokenType::Semicolon:
            // Inside an open bracket or block a ";" does not end the declaration, so only one at
            // the top level is a fault.
            if (open.empty())
                return 问题::分号;
            break;
        case TokenType::LeftBrace:
            if (!allowBraces)
                return 问题::花括号;
            open.push_back(TokenType::RightBrace);
            break;
        case TokenType::RightBrace:
            if (!allowBraces)
                return 问题::花括号;
            // With nothing open the "}" would close the rule itself and gets its own message; with
            // another closer awaited, as in "(}", it is a plain mismatch.
            if (open.empty())
                return 问题::右花括号;
            if (open.back() != t.type)
                return 问题::括号;
            open.pop_back();
            break;
        case TokenType::RightParen:
        case TokenType::RightBracket:
            if (open.empty() || open.back() != t.type)
                return 问题::括号;
            open.pop_back();
            break;
        default:
            if (t.opensBlock())
                open.push_back(css::syntax::closerOf(t.type));
            break;
        }
    }
    // Closers left over mean something was never closed: "calc(1px" ends with ")" still awaited.
    return open.empty() ? 问题::无 : 问题::括号;
}

QString 选择符问题说明(问题 p)
{
    switch (p) {
    case 问题::引号: return QStringLiteral("选择符中的引号没有配对。");
    case 问题::注释: return QStringLiteral("选择符中有没有结束的注释“/*”。");
    case 问题::花括号:
    case 问题::右花括号:
    case 问题::分号: return QStringLiteral("选择符中不能有“{”、“}”或“;”：它们会提前结束选择符或规则。");
    case 问题::网址:
    case 问题::括号: return QStringLiteral("选择符中的括号没有配对。");
    case 问题::无: break;
    }
    return {};
}

QString 值问题说明(问题 p, const QString& name)
{
    switch (p) {
    case 问题::引号: return QStringLiteral("属性“%1”的值中引号没有配对。").arg(name);
    case 问题::注释: return QStringLiteral("属性“%1”的值中有没有结束的注释“/*”。").arg(name);
    case 问题::网址: return QStringLiteral("属性“%1”的值中 url(…) 写得不对（地址里的空格、引号或括号要放在引号中）。").arg(name);
    case 问题::括号:
    case 问题::花括号: return QStringLiteral("属性“%1”的值中括号没有配对。").arg(name);
    case 问题::分号: return QStringLiteral("属性“%1”的值中有“;”，它会提前结束这条声明。").arg(name);
    case 问题::右花括号: return QStringLiteral("属性“%1”的值中有“}”，它会提前结束这条规则。").arg(name);
    case 问题::无: break;
    }
    return {};
}

// One identifier token and nothing else (a custom property "--x" is one too).
bool 是标识符(QStringView name)
{
    css::syntax::Tokenizer tokens(name);
    const Token t = tokens.next();
    return t.type == TokenType::Ident && t.begin == 0 && t.end == name.size()
           && tokens.next().type == TokenType::EndOfInput;
}

// Where a top-level "!important" stands wrongly in a value: something after it (a second one
// too), or nothing before it (a custom property may be empty). Returns the message, empty when
// the value is good.
QString 重要标记问题(QStringView value, const QString& name)
{
    const bool custom = name.startsWith(u"--");
    css::syntax::Tokenizer tokens(value);
    // One counter serves all kinds of bracket, since 检查片段 has already matched them in pairs.
    int depth = 0;
    bool before = false;     // a token of the value before the "!important"
    bool important = false;  // a "!important" was met
    for (Token t = tokens.next(); !t.is(TokenType::EndOfInput); t = tokens.next()) {
        if (t.is(TokenType::Whitespace))
            continue;
        if (important && depth == 0)
            return QStringLiteral("属性“%1”的值中“!important”只能写一次，而且要写在最后；浏览器会丢弃这样的声明。")
                .arg(name);
        // "!" and "important" are separate tokens, so "! important" counts as the mark too. Inside
        // brackets the "!" is an ordinary token.
        if (depth == 0 && t.isDelim(value, u'!')) {
            Token next = tokens.next();
            while (next.is(TokenType::Whitespace))
                next = tokens.next();
            if (next.is(TokenType::Ident) && css::syntax::nameEquals(value, next, QLatin1StringView("important"))) {
                if (!before && !custom)
                    return QStringLiteral("属性“%1”的值只有“!important”，缺少值；浏览器会丢弃这样的声明。").arg(name);
                important = true;
                continue;
            }
            // The token read ahead was not "important"; it is handled here as part of the value,
            // otherwise a bracket after the "!" would be missing from depth.
            t = next;
            if (t.is(TokenType::EndOfInput))
                break;
        }
        before = true;
        if (t.opensBlock())
            ++depth;
        else if (t.is(TokenType::RightParen) || t.is(TokenType::RightBracket) || t.is(TokenType::RightBrace))
            depth = std::max(0, depth - 1);
    }
    return QString();
}

// name and value come trimmed from the caller. A match in any row counts, so moving a declaration
// does not make it a new one.
bool 原规则有此声明(const 规则内容& original, const QString& name, const QString& value)
{
    for (const 声明内容& d : original.声明) {
        if (d.属性名.trimmed() == name && d.属性值.trimmed() == value)
            return true;
    }
    return false;
}

bool 原规则有此属性(const 规则内容& original, const QString& name)
{
    for (const 声明内容& d : original.声明) {
        if (d.属性名.trimmed() == name)
            return true;
    }
    return false;
}

const QString k不一致 = QStringLiteral("无法把填写的内容写成一条规则：样式表引擎读出的规则和填写的不一致，"
                                       "请检查选择符和属性值中的特殊字符。");

}  // namespace

规则检查结果 检查规则内容(const 规则内容& typed, const 规则内容& original, const QString& selectorLine,
                         const 选择符语境& context)
{
    规则检查结果 out;
    const QString selector = typed.选择符.trimmed();
    if (selector.isEmpty()) {
        out.原因 = QStringLiteral("选择符不能为空。");
        return out;
    }
    const QString line = selectorLine.isEmpty() ? selector : selectorLine;
    if (const 问题 p = 检查片段(line, false); p != 问题::无) {
        out.原因 = 选择符问题说明(p);
        return out;
    }
    // A selector a browser would not read drops the whole rule; a label such as "@font-face"
    // is no selector, and a nested rule's selector cannot be changed here.
    if (selectorLine.isEmpty() && !selector.startsWith(u'@') && selector != original.选择符.trimmed()) {
        css::selectors::Options options;
        options.nested = context.相对;
        options.namespaces = context.命名空间;
        const css::selectors::Result read = css::selectors::checkSelectorList(typed.选择符, options);
        if (!read.ok()) {
            out.原因 = css::selectors::describe(read, typed.选择符)
                       + (read.fault == css::selectors::Fault::TooDeep
                              ? QStringLiteral("。")
                              : QStringLiteral("。浏览器会丢弃选择符不合语法的整条规则。"));
            return out;
        }
    }

    // The rule's text, and where each declaration must begin and end in it.
    QString text = line + u'{';
    std::vector<std::pair<qsizetype, qsizetype>> places;
    QList<声明内容> declarations;
    for (const 声明内容& d : typed.声明) {
        const QString name = d.属性名.trimmed();
        const QString value = d.属性值.trimmed();
        if (name.isEmpty()) {
            out.原因 = QStringLiteral("有一行只填了属性值“%1”，缺少属性名。").arg(value);
            return out;
        }
        // Only the name has to be in the original; its value may have been changed.
        if (!是标识符(name) && !原规则有此属性(original, name)) {
            out.原因 = QStringLiteral("“%1”不是合法的属性名：属性名应是一个标识符（如 color、-webkit-transition），"
                                      "或自定义属性（如 --main-color）。")
                           .arg(name);
            return out;
        }
        if (value.isEmpty()) {
            out.原因 = QStringLiteral("属性“%1”的值为空。").arg(name);
            return out;
        }
        if (const 问题 p = 检查片段(value, true); p != 问题::无) {
            out.原因 = 值问题说明(p, name);
            return out;
        }
        // Only the "!important" test is waived for an unchanged declaration. 检查片段 has run on it
        // regardless, since an open bracket or string would swallow what follows in the rule.
        if (!原规则有此声明(original, name, value)) {
            if (const QString why = 重要标记问题(value, name); !why.isEmpty()) {
                out.原因 = why;
                return out;
            }
        }
        // With line "p" the text is "p{", so "color:red;" takes the place from 2 to 12, the end
        // lying just past the ";".
        const qsizetype begin = text.size();
        text += name + u':' + value + u';';
        places.emplace_back(begin, text.size());
        declarations.append({name, value});
    }
    text += u'}';

    // What the engine reads must be exactly what was typed: one rule, its block where the "{"
    // stands, each declaration from its name to its ";".
    const css::Sheet sheet = css::parseStyleSheet(text);
    // Leaves before rule 0 is read below, as there may be none.
    if (sheet.ruleCount() != 1 || sheet.contexts.size() != 1) {
        out.原因 = k不一致;
        return out;
    }
    const css::RuleRecord& rule = sheet.rules[0];
    const qsizetype n = sheet.declarationCount(0);
    // blockBegin is the offset just after the "{", hence line.size() + 1. The counts are compared
    // here so that the loop, which stops once same is false, never indexes past places.
    bool same = !rule.continuation && rule.preludeBegin == 0 && qsizetype(rule.blockBegin) == line.size() + 1
                && qsizetype(rule.end) == text.size() && n == qsizetype(places.size());
    for (qsizetype j = 0; same && j < n; ++j) {
        const css::DeclarationRecord& d = sheet.declaration(0, j);
        same = qsizetype(d.begin) == places[std::size_t(j)].first && qsizetype(d.end) == places[std::size_t(j)].second
               && sheet.name(d) == declarations[j].属性名;
    }
    if (!same) {
        out.原因 = k不一致;
        return out;
    }
    // With a selectorLine the engine has read only the written form, so the typed selector is
    // kept. toString makes copies that outlive the local sheet.
    out.内容.选择符 = selectorLine.isEmpty() ? sheet.selector(0).toString() : selector;
    for (qsizetype j = 0; j < n; ++j) {
        const css::DeclarationRecord& d = sheet.declaration(0, j);
        out.内容.声明.append({sheet.name(d).toString(), sheet.value(d).toString()});
    }
    // Read from the rule standing alone; for a selector that depends on its surroundings,
    // 规则编辑器::检查 puts its own kind in place of this one.
    out.kind = rule.kind;
    return out;
}

#include "rules/sheet_imports.h"

#include "css/css_engine.h"
#include "css/css_syntax.h"

#include <limits>

namespace html {

namespace {

using css::syntax::Token;
using css::syntax::TokenType;
using css::syntax::Tokenizer;

// The at-rule's name, in lower case with escapes resolved ("@IMPORT" gives "import").
QString atName(const css::Sheet& sheet, const css::AtRuleRecord& rule)
{
    const QStringView keyword = sheet.view(rule.keyword);
    Tokenizer tokens(keyword);
    const Token token = tokens.next();
    if (!token.is(TokenType::AtKeyword))
        return {};
    return css::syntax::tokenValue(keyword, token).toLower();
}

Token nextSignificant(Tokenizer& tokens)
{
    Token token = tokens.next();
    while (token.is(TokenType::Whitespace))
        token = tokens.next();
    return token;
}

// The address and condition of an @import's prelude: a string or url() first; false when the
// prelude starts with anything else (the rule is then ignored, as browsers ignore it).
bool readImport(QStringView prelude, SheetImport* out)
{
    Tokenizer tokens(prelude);
    const Token first = nextSignificant(tokens);
    if (first.is(TokenType::String) || first.is(TokenType::Url)) {
        out->url = css::syntax::tokenValue(prelude, first);
    } else if (first.is(TokenType::Function)
               && css::syntax::nameEquals(prelude, first, QLatin1StringView("url"))) {
        // url( "a.css" ): the function form with a quoted address.
        const Token value = nextSignificant(tokens);
        if (!value.is(TokenType::String))
            return false;
        out->url = css::syntax::tokenValue(prelude, value);
        if (!nextSignificant(tokens).is(TokenType::RightParen))
            return false;
    } else {
        return false;
    }
    out->condition = css::syntax::trimmedWhitespace(prelude.sliced(tokens.position())).toString();
    return true;
}

// The at-rules browsers know at the top level of a sheet besides @import, @charset and @layer
// statements: one of them before an @import makes it ignored. An unknown at-rule is dropped by
// the browser and stops nothing.
bool isKnownRule(const QString& name, bool hasBlock)
{
    static const QStringList known{
        QStringLiteral("media"), QStringLiteral("supports"), QStringLiteral("font-face"),
        QStringLiteral("font-feature-values"), QStringLiteral("font-palette-values"),
        QStringLiteral("keyframes"), QStringLiteral("-webkit-keyframes"), QStringLiteral("page"),
        QStringLiteral("namespace"), QStringLiteral("counter-style"), QStringLiteral("property"),
        QStringLiteral("container"), QStringLiteral("scope"), QStringLiteral("starting-style"),
        QStringLiteral("view-transition"), QStringLiteral("position-try")};
    if (name == QLatin1String("layer"))
        return hasBlock;  // a statement stops nothing
    return known.contains(name);
}

}  // namespace

QList<SheetImport> importsOf(const css::Sheet& sheet)
{
    // Where the first rule that is no @import, @charset or @layer statement begins: an @import
    // after it is ignored. The blocks of at-rules are told by their at-rule, below.
    quint32 firstOther = std::numeric_limits<quint32>::max();
    for (const css::RuleRecord& rule : sheet.rules) {
        if (rule.kind == css::RuleKind::Style && rule.context == 0) {
            firstOther = rule.preludeBegin;
            break;
        }
    }
    QList<const css::AtRuleRecord*> candidates;
    for (const css::AtRuleRecord& rule : sheet.atRules) {
        if (rule.context != 0)
            continue;
        if (rule.begin >= firstOther)
            break;
        const QString name = atName(sheet, rule);
        if (name == QLatin1String("import") && !rule.hasBlock)
            candidates.append(&rule);
        else if (isKnownRule(name, rule.hasBlock))
            firstOther = std::min(firstOther, rule.begin);
    }
    QList<SheetImport> imports;
    for (const css::AtRuleRecord* rule : std::as_const(candidates)) {
        SheetImport import;
        if (rule->begin < firstOther && readImport(sheet.view(rule->prelude), &import))
            imports.append(import);
    }
    return imports;
}

}  // namespace html

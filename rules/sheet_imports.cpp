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

}  // namespace

QList<SheetImport> importsOf(const css::Sheet& sheet)
{
    // Where the first rule that is no @import, @charset or @layer statement begins: an @import
    // after it is ignored.
    quint32 firstOther = std::numeric_limits<quint32>::max();
    if (!sheet.rules.empty())
        firstOther = sheet.rules.front().preludeBegin;
    QList<const css::AtRuleRecord*> candidates;
    for (const css::AtRuleRecord& rule : sheet.atRules) {
        if (rule.context != 0)
            continue;
        if (rule.begin >= firstOther)
            break;
        const QString name = atName(sheet, rule);
        if (name == QLatin1String("import") && !rule.hasBlock)
            candidates.append(&rule);
        else if (name == QLatin1String("charset") || (name == QLatin1String("layer") && !rule.hasBlock)
                 || (name == QLatin1String("import") && rule.hasBlock))
            continue;  // an @import with a block is no @import, and stops nothing
        else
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

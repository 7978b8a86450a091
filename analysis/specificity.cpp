#include "analysis/specificity.h"

#include "analysis/values.h"
#include "css/css_syntax.h"

#include <algorithm>

namespace analysis {

namespace {

using css::syntax::Token;
using css::syntax::TokenType;
using css::syntax::Tokenizer;
using css::syntax::nameEquals;

// What the argument of a functional pseudo-class adds up to.
enum class ArgumentMode : quint8 {
    MostSpecific,  // :is(), :not(), :has(), :host(), ::slotted()
    Nothing,       // :where()
    AfterOf,       // :nth-child(An+B of S): only S counts, once "of" is met
};

// One open selector argument (or the top level, the first frame): the complex selector being
// read and the most specific one finished so far.
struct Frame {
    ArgumentMode mode = ArgumentMode::MostSpecific;
    bool reading = true;     // false in :nth-child( before "of"
    Specificity extra;       // what the function itself counts for
    Specificity current;
    Specificity best;
};

bool isLegacyPseudoElement(QStringView source, const Token& name)
{
    for (const char* legacy : {"before", "after", "first-line", "first-letter"}) {
        if (nameEquals(source, name, QLatin1StringView(legacy)))
            return true;
    }
    return false;
}

constexpr Specificity kPseudoClass{0, 1, 0};
constexpr Specificity kPseudoElement{0, 0, 1};

class SelectorReader {
public:
    SelectorReader(QStringView list, std::vector<SelectorPart>& out, std::vector<QStringView>* prefixed)
        : m_source(list), m_tokens(list), m_out(out), m_prefixed(prefixed)
    {
        m_frames.push_back(Frame{});
    }

    void read()
    {
        for (;;) {
            const Token t = m_tokens.next();
            if (t.type == TokenType::EndOfInput)
                break;
            token(t);
        }
        // Arguments left open by the end of input close there.
        while (m_frames.size() > 1)
            closeArgument();
        finishPart();
    }

private:
    Frame& frame() { return m_frames.back(); }
    bool atTop() const { return m_frames.size() == 1; }

    void mark(qsizetype begin, qsizetype end)
    {
        if (m_partBegin < 0)
            m_partBegin = begin;
        m_partEnd = end;
    }

    void finishPart()
    {
        if (m_partBegin >= 0)
            m_out.push_back(SelectorPart{m_source.sliced(m_partBegin, m_partEnd - m_partBegin), frame().current});
        frame().current = Specificity{};
        m_partBegin = -1;
    }

    void add(const Specificity& s) { frame().current += s; }

    // Skips the block the token opens; the part runs to its end.
    void skip(const Token& opener)
    {
        m_tokens.skipBlock(opener.type);
        if (atTop())
            mark(opener.begin, m_tokens.position());
    }

    void openArgument(ArgumentMode mode, const Specificity& extra)
    {
        Frame f;
        f.mode = mode;
        f.reading = mode != ArgumentMode::AfterOf;
        f.extra = extra;
        m_frames.push_back(f);
    }

    void closeArgument()
    {
        const Frame done = m_frames.back();
        m_frames.pop_back();
        Specificity total = done.extra;
        if (done.mode != ArgumentMode::Nothing)
            total += std::max(done.best, done.current);
        add(total);
    }

    void token(const Token& t)
    {
        if (t.type == TokenType::Whitespace)
            return;
        if (atTop() && t.type != TokenType::Comma)
            mark(t.begin, t.end);
        if (t.type == TokenType::RightParen) {
            if (!atTop()) {
                closeArgument();
                if (atTop())
                    mark(t.begin, t.end);
            }
            return;
        }
        if (!frame().reading) {
            // :nth-child(An+B of S): the formula counts nothing.
            if (t.type == TokenType::Ident && nameEquals(m_source, t, QLatin1StringView("of")))
                frame().reading = true;
            else if (t.opensBlock())
                skip(t);
            return;
        }
        switch (t.type) {
        case TokenType::Comma:
            if (atTop()) {
                finishPart();
            } else {
                frame().best = std::max(frame().best, frame().current);
                frame().current = Specificity{};
            }
            return;
        case TokenType::Hash:
            add(Specificity{1, 0, 0});
            return;
        case TokenType::LeftBracket:
            add(kPseudoClass);  // an attribute selector weighs as much as a class
            skip(t);
            return;
        case TokenType::Ident:
            // "ns|div": the namespace prefix is no type selector of its own.
            if (t.end < m_source.size() && m_source[t.end] == u'|'
                && !(t.end + 1 < m_source.size() && m_source[t.end + 1] == u'='))
                return;
            add(kPseudoElement);  // a type selector
            return;
        case TokenType::Delim:
            delim(t);
            return;
        case TokenType::Colon:
            pseudo();
            return;
        default:
            if (t.opensBlock())
                skip(t);
            return;
        }
    }

    void delim(const Token& t)
    {
        const char16_t c = m_source[t.begin].unicode();
        if (c == u'.') {
            // A class selector: "." and the name that follows it.
            const Token name = m_tokens.next();
            if (name.type == TokenType::Ident && name.begin == t.end) {
                add(kPseudoClass);
                if (atTop())
                    mark(name.begin, name.end);
            } else if (name.type != TokenType::EndOfInput) {
                token(name);
            }
        } else if (c == u'&') {
            add(kPseudoClass);  // an unresolved "&" matches :scope
        }
    }

    // After ":": a pseudo-class, or with a second ":" a pseudo-element.
    void pseudo()
    {
        const qsizetype colon = m_tokens.position() - 1;
        Token name = m_tokens.next();
        const bool element = name.type == TokenType::Colon;
        if (element)
            name = m_tokens.next();
        if (atTop())
            mark(name.begin, name.end);
        if (m_prefixed && (name.type == TokenType::Ident || name.type == TokenType::Function)) {
            const qsizetype nameEnd = name.type == TokenType::Function ? name.end - 1 : name.end;
            if (hasVendorPrefix(m_source.sliced(name.begin, nameEnd - name.begin)))
                m_prefixed->push_back(m_source.sliced(colon, nameEnd - colon));
        }
        if (name.type == TokenType::Ident) {
            add(element || isLegacyPseudoElement(m_source, name) ? kPseudoElement : kPseudoClass);
            return;
        }
        if (name.type != TokenType::Function) {
            // Not a pseudo-class at all ("a: b"); the token is read as it stands.
            if (name.type != TokenType::EndOfInput)
                token(name);
            return;
        }
        const auto is = [&](const char* n) { return nameEquals(m_source, name, QLatin1StringView(n)); };
        if (element) {
            if (is("slotted"))
                openArgument(ArgumentMode::MostSpecific, kPseudoElement);
            else {
                add(kPseudoElement);
                skip(name);
            }
            return;
        }
        if (is("is") || is("not") || is("has") || is("matches"))
            openArgument(ArgumentMode::MostSpecific, Specificity{});
        else if (is("where"))
            openArgument(ArgumentMode::Nothing, Specificity{});
        else if (is("nth-child") || is("nth-last-child"))
            openArgument(ArgumentMode::AfterOf, kPseudoClass);
        else if (is("host") || is("host-context"))
            openArgument(ArgumentMode::MostSpecific, kPseudoClass);
        else {
            add(kPseudoClass);
            skip(name);
        }
    }

    QStringView m_source;
    Tokenizer m_tokens;
    std::vector<SelectorPart>& m_out;
    std::vector<QStringView>* m_prefixed;
    std::vector<Frame> m_frames;
    qsizetype m_partBegin = -1;
    qsizetype m_partEnd = -1;
};

}  // namespace

void readSelectorList(QStringView list, std::vector<SelectorPart>& out, std::vector<QStringView>* prefixedPseudos)
{
    out.clear();
    if (prefixedPseudos)
        prefixedPseudos->clear();
    SelectorReader reader(list, out, prefixedPseudos);
    reader.read();
}

Specificity specificityOf(QStringView selector)
{
    std::vector<SelectorPart> parts;
    readSelectorList(selector, parts);
    Specificity best;
    for (const SelectorPart& part : parts)
        best = std::max(best, part.specificity);
    return best;
}

}  // namespace analysis

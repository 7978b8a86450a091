// libFuzzer harness of the CSS engine: decodes the input as a stylesheet file would be decoded,
// parses it (with the usual limits, or with tiny ones so that the budgets are hit often) and
// checks that every record of the compact sheet points where it may; parsed again in small
// pieces, it must give the very same records. A violation traps.
#include "css/css_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Traps rather than using assert, so the checks stay active in builds that define NDEBUG, and
// libFuzzer sees the trap as a crash and keeps the input that caused it.
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The built flag selects which of the sheet's two buffers the range belongs to. The bound is
// tested before view() is called, so a bad range traps here instead of being read.
void checkRef(const css::Sheet& sheet, css::TextRef t)
{
    const QString& buffer = t.built ? sheet.built : sheet.source;
    // Each number is widened before the addition: where qsizetype has 64 bits, two large 32-bit
    // values then cannot wrap round to a small sum that would pass.
    require(qsizetype(t.begin) + qsizetype(t.size) <= buffer.size());
    const QStringView view = sheet.view(t);
    require(view.size() == qsizetype(t.size));
}

void checkSheet(const css::Sheet& sheet, const css::Limits& limits)
{
    const qsizetype size = sheet.source.size();
    require(!sheet.contexts.empty());
    // Context 0 is left out because no index is below 0, so it could not pass the parent test. For
    // the others, a parent with a smaller index means that a walk up the parents has no cycle and
    // ends at 0.
    for (std::size_t c = 1; c < sheet.contexts.size(); ++c) {
        const css::ContextRecord& context = sheet.contexts[c];
        require(context.parent < c);
        require(context.begin <= context.end && qsizetype(context.end) <= size);
        checkRef(sheet, context.keyword);
        checkRef(sheet, context.prelude);
    }
    // First-declaration indexes may repeat from rule to rule but must not go down: 0, 2, 2, 5
    // passes, while 0, 3, 2 traps at the third rule.
    quint32 previousFirst = 0;
    for (qsizetype r = 0; r < sheet.ruleCount(); ++r) {
        const css::RuleRecord& rule = sheet.rules[std::size_t(r)];
        checkRef(sheet, rule.selector);
        // A built selector is a folded one (never longer than the source) or an expansion
        // (never longer than the limit).
        if (rule.selector.built)
            require(qsizetype(rule.selector.size) <= std::max(limits.maxSelector, size));
        require(rule.firstDeclaration >= previousFirst);
        // Equality is allowed, since a rule without declarations at the end of the sheet may point
        // one past the last record.
        require(rule.firstDeclaration <= sheet.declarations.size());
        previousFirst = rule.firstDeclaration;
        require(rule.preludeBegin <= rule.blockBegin && rule.blockBegin <= rule.end);
        require(qsizetype(rule.end) <= size);
        require(rule.context < sheet.contexts.size());
        const qsizetype n = sheet.declarationCount(r);
        // Needed on its own: a negative count would merely skip the loop below and go unnoticed.
        require(n >= 0);
        for (qsizetype j = 0; j < n; ++j) {
            const css::DeclarationRecord& d = sheet.declaration(r, j);
            checkRef(sheet, d.name());
            checkRef(sheet, d.value);
            require(d.nameSize > 0);
            require(d.begin < d.end && qsizetype(d.end) <= size);
            // A declaration stands inside its rule's block.
            require(d.begin >= rule.blockBegin && d.end <= rule.end);
        }
    }
    for (const css::AtRuleRecord& atRule : sheet.atRules) {
        checkRef(sheet, atRule.keyword);
        checkRef(sheet, atRule.prelude);
        require(atRule.context < sheet.contexts.size());
        require(atRule.begin <= atRule.end && qsizetype(atRule.end) <= size);
    }
    require(sheet.warnings.size() <= 3);
}

// Compares positions, not text, so equal words taken from different places count as different.
bool sameRef(css::TextRef a, css::TextRef b)
{
    return a.begin == b.begin && a.size == b.size && a.built == b.built;
}

// The sizes are compared before the loops, because each loop runs to the size of a's list and
// indexes b with the same number.
void checkSameSheet(const css::Sheet& a, const css::Sheet& b)
{
    require(a.warnings == b.warnings && a.built == b.built);
    require(a.rules.size() == b.rules.size() && a.declarations.size() == b.declarations.size());
    require(a.contexts.size() == b.contexts.size() && a.atRules.size() == b.atRules.size());
    for (std::size_t i = 0; i < a.rules.size(); ++i) {
        const css::RuleRecord& x = a.rules[i];
        const css::RuleRecord& y = b.rules[i];
        require(sameRef(x.selector, y.selector) && x.firstDeclaration == y.firstDeclaration
                && x.preludeBegin == y.preludeBegin && x.blockBegin == y.blockBegin && x.end == y.end
                && x.context == y.context && x.kind == y.kind && x.continuation == y.continuation);
    }
    for (std::size_t i = 0; i < a.declarations.size(); ++i) {
        const css::DeclarationRecord& x = a.declarations[i];
        const css::DeclarationRecord& y = b.declarations[i];
        require(x.begin == y.begin && x.nameSize == y.nameSize && x.important == y.important
                && sameRef(x.value, y.value) && x.end == y.end);
    }
    for (std::size_t i = 0; i < a.contexts.size(); ++i) {
        const css::ContextRecord& x = a.contexts[i];
        const css::ContextRecord& y = b.contexts[i];
        require(x.parent == y.parent && sameRef(x.keyword, y.keyword) && sameRef(x.prelude, y.prelude)
                && x.begin == y.begin && x.end == y.end);
    }
    for (std::size_t i = 0; i < a.atRules.size(); ++i) {
        const css::AtRuleRecord& x = a.atRules[i];
        const css::AtRuleRecord& y = b.atRules[i];
        require(sameRef(x.keyword, y.keyword) && sameRef(x.prelude, y.prelude) && x.context == y.context
                && x.begin == y.begin && x.end == y.end && x.hasBlock == y.hasBlock);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An input of exactly 1048576 bytes is still run; longer ones are skipped to keep each run
    // short.
    if (size > (std::size_t(1) << 20))
        return 0;
    // No copy is made, so the array is valid only as long as libFuzzer's buffer, which lasts until
    // this function returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    css::Limits limits;
    // The lowest bit of the first byte picks the limits, and that byte stays part of the
    // stylesheet. Text starting with "a" (0x61) gets the tiny limits, text starting with "."
    // (0x2E) the usual ones.
    if (size > 0 && (data[0] & 1) != 0) {
        limits.maxSelector = 64;
        limits.builtMultiple = 1;
        limits.builtFloor = 16;
        limits.maxDepth = 6;
    }
    const QString text = css::decodeStyleSheet(bytes).text;
    const css::Sheet sheet = css::parseStyleSheet(text, limits);
    checkSheet(sheet, limits);
    // Cuts every few characters, on up to four threads.
    const int threads = size > 1 ? 1 + data[1] % 4 : 2;
    // The second number runs from 1 to 61: an input of 100 bytes gives 1 + 39 = 40. The limits
    // must be those of the first parse, or the two sheets could rightly differ.
    checkSameSheet(sheet, css::parseStyleSheetInPieces(text, css::Pieces{threads, 1 + qsizetype(size % 61)}, limits));
    return 0;
}

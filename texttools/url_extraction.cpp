#include "texttools/url_extraction.h"

#include "css/css_syntax.h"
#include "platform/trimmed.h"
#include "texttools/normaliser.h"

#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr QStringView kOpen = u"url(";

// A reference as it is listed: white space around it trimmed, line breaks and tabs as well as
// spaces (the normaliser leaves what stands inside url() as written).
QStringView trimmedReference(QStringView text)
{
    return css::syntax::trimmedWhitespace(text);
}

// The references of one stretch of a text that is cut at every "url(" (exact letters): each
// runs from a cut to the first ")" before the next cut, the stretch before the first cut is
// no reference. What this stretch alone cannot tell is left to the stretches around it.
struct StretchReferences {
    QStringList references;   // of the cuts whose ")" is in this stretch, in order
    qsizetype firstCut = -1;  // the first "url(", -1 when there is none
    qsizetype openFrom = -1;  // after the last "url(" when no ")" follows it here
};

StretchReferences referencesIn(QStringView text)
{
    StretchReferences found;
    qsizetype cut = text.indexOf(kOpen);
    found.firstCut = cut;
    while (cut >= 0) {
        const qsizetype start = cut + kOpen.size();
        cut = text.indexOf(kOpen, start);
        const qsizetype end = cut < 0 ? text.size() : cut;
        const qsizetype close = text.sliced(start, end - start).indexOf(u')');
        if (close >= 0) {
            const QStringView reference = trimmedReference(text.sliced(start, close));
            if (!reference.isEmpty())
                found.references.append(reference.toString());
        } else if (cut < 0) {
            found.openFrom = start;
        }
    }
    return found;
}

// The references of the text the stretches make when joined, in order.
QStringList referencesOf(const std::vector<QString>& stretches)
{
    std::vector<StretchReferences> found(stretches.size());
    {
        std::vector<std::jthread> workers;
        for (std::size_t k = 1; k < stretches.size(); ++k)
            workers.emplace_back([&, k] { found[k] = referencesIn(stretches[k]); });
        if (!stretches.empty())
            found[0] = referencesIn(stretches[0]);
    }  // the workers are joined here
    QStringList references;
    // A reference whose ")" was not in its own stretch: its text so far.
    std::optional<QString> open;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const QStringView text(stretches[k]);
        StretchReferences& here = found[k];
        if (open) {
            const QStringView before = here.firstCut < 0 ? text : text.first(here.firstCut);
            const qsizetype close = before.indexOf(u')');
            if (close >= 0) {
                open->append(before.first(close));
                const QStringView reference = trimmedReference(*open);
                if (!reference.isEmpty())
                    references.append(reference.toString());
                open.reset();
            } else if (here.firstCut >= 0) {
                open.reset();  // the next "url(" came first: no reference
            } else {
                open->append(text);
            }
        }
        references.append(std::move(here.references));
        if (here.openFrom >= 0)
            open = text.sliced(here.openFrom).toString();
    }
    return references;
}

}  // namespace

void 提取网址到数组(const QString& text, QStringList& list)
{
    list = QStringList{QString()};
    list.append(referencesIn(text).references);
}

QStringList 提取网址列表(const QString& paneText, const 规范化分段& pieces)
{
    // The normalised text is read in the stretches it is laid out in, each on a thread of its
    // own; it is never put together.
    QStringList references;
    for (const QString& element : referencesOf(规范化文本分段(paneText, pieces))) {
        const QStringView reference = platform::去空格视图(element);
        if (!reference.isEmpty())
            references.append(reference.toString());
    }
    return references;
}

QString 提取网址结果(const QString& paneText)
{
    QString result;
    for (const QString& reference : 提取网址列表(paneText)) {
        result.append(reference);
        result.append(QStringView(u"\r\n"));
    }
    return result;
}

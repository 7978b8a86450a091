/*
 * Pairs the style sheets of a page with known sheets and works out the sheets for the cascade
 * model, the page's slots to disable and the texts put in their place. planSheets matches groups,
 * a top sheet with its imports, to slots in one forward pass, finds the first changed place and
 * then emits group by group. knownSheetsOf builds its input from a document, and substituteSheets
 * can first swap in the sheets of another one. List order carries meaning throughout.
 */
#include "web/page_sheets.h"

#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace web {

namespace {

// The known sheets in groups: a sheet of the page itself and, before it, the sheets it
// imports (each import stands before the sheet that imports it).
struct Group {
    int top = -1;
    std::vector<int> imports;
};

// Imports gather in pending until a sheet without importedBy comes, which takes them all. For
// import, import, top, top the groups are {2, {0, 1}} and {3, {}}. Imports with no top after them
// end up in no group.
std::vector<Group> groupsOf(const std::vector<KnownSheet>& known)
{
    std::vector<Group> groups;
    std::vector<int> pending;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (!known[i].importedBy.isEmpty()) {
            pending.push_back(int(i));
            continue;
        }
        groups.push_back(Group{int(i), std::move(pending)});
        pending.clear();
    }
    return groups;
}

// The query stays, so /a.css?v=1 and /a.css?v=2 remain different sheets, while /x/../a.css#top
// equals /a.css.
QUrl normalised(const QString& address)
{
    return QUrl(address.trimmed()).adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

bool sameAddress(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && normalised(a) == normalised(b);
}

// A style element is matched by kind alone, its text is not compared, so the order planSheets
// keeps decides which one it is. A link matches by its href as written or else by its full
// address.
bool stands(const PageSlot& slot, const KnownSheet& sheet, const QUrl& pageUrl)
{
    if (slot.kind == PageSlot::Kind::Style)
        return sheet.inPage;
    if (sheet.inPage)
        return false;
    if (!slot.href.isEmpty() && slot.href == sheet.href)
        return true;
    return sameAddress(slot.url, pageUrl.resolved(QUrl(sheet.href)).toString());
}

bool isAllMedia(const QString& media)
{
    const QString m = media.trimmed().toLower();
    return m.isEmpty() || m == u"all";
}

// "@supports" wants a condition: a bare declaration gets its parentheses.
QString supportsCondition(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u'(') || t.startsWith(QLatin1String("selector(")) || t.startsWith(QLatin1String("font-"))
        || t.startsWith(QLatin1String("not ")))
        return t;
    return u'(' + t + u')';
}

// What an import puts around its sheet, outermost first.
struct Wrapping {
    std::vector<cascade::Condition> conditions;
    QStringList layerPath;
    QStringList around;  // at-rule preludes: "@layer base", "@supports (x)", "@media print"
};

}  // namespace

QString sheetFileName(const QString& hrefOrPath)
{
    QString s = hrefOrPath.trimmed();
    // Cut before the slash is looked for, since a query may hold slashes itself. Percent signs are
    // decoded last, so an encoded slash does not split the name.
    const qsizetype query = s.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        s.truncate(query);
    s.replace(u'\\', u'/');
    const qsizetype slash = s.lastIndexOf(u'/');
    return QUrl::fromPercentEncoding(s.mid(slash + 1).toUtf8()).toLower();
}

SheetPlan planSheets(const PageSheets& page, const std::vector<KnownSheet>& known)
{
    SheetPlan plan;
    const QUrl pageUrl(page.url);
    const std::vector<Group> groups = groupsOf(known);
    std::vector<int> slotOfGroup(groups.size(), -1);
    std::vector<int> groupOfSlot(page.sheets.size(), -1);
    // Matching only moves forward. With groups A, B, C and slots A, C, the second slot passes over
    // B, which stays without a slot. A slot that matches nothing leaves next alone, so the slots
    // after it lose no group.
    std::size_t next = 0;
    for (std::size_t s = 0; s < page.sheets.size(); ++s) {
        for (std::size_t g = next; g < groups.size(); ++g) {
            // An appended sheet has no copy in the page, so it must not take a slot even if its
            // address fits.
            if (known[std::size_t(groups[g].top)].appended)
                continue;
            if (stands(page.sheets[s], known[std::size_t(groups[g].top)], pageUrl)) {
                slotOfGroup[g] = int(s);
                groupOfSlot[s] = int(g);
                next = g + 1;
                break;
            }
        }
    }

    // From where the page's own give way: the first slot whose sheets changed.
    int from = -1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        bool changed = known[std::size_t(groups[g].top)].changed;
        // A changed import counts for the whole group, because the page's copy of the top brings
        // its own import along.
        for (const int i : groups[g].imports)
            changed = changed || known[std::size_t(i)].changed;
        if (!changed)
            continue;
        const int at = slotOfGroup[g] >= 0 ? slotOfGroup[g]
                                           : known[std::size_t(groups[g].top)].appended ? int(page.sheets.size()) : -1;
        if (at >= 0 && (from < 0 || at < from))
            from = at;
    }

    const auto emitGroup = [&](const Group& g, int slot) {
        const KnownSheet& top = known[std::size_t(g.top)];
        const PageSlot* ps = slot >= 0 && std::size_t(slot) < page.sheets.size() ? &page.sheets[std::size_t(slot)] : nullptr;
        // The import chains, from the top down: each import's importer is the first sheet
        // after it in the group that has its importer's address (else the top).
        std::vector<int> members = g.imports;
        members.push_back(g.top);
        std::vector<Wrapping> wrap(members.size());
        if (ps && !isAllMedia(ps->media))
            wrap.back().conditions.push_back({cascade::Condition::Kind::Media, ps->media});
        // Runs from the sheet before the top back to the first. An importer stands after its
        // imports, so its wrapping is complete by the time they copy it.
        for (std::size_t k = members.size() - 1; k-- > 0;) {
            const KnownSheet& sheet = known[std::size_t(members[k])];
            std::size_t importer = members.size() - 1;
            for (std::size_t j = k + 1; j + 1 < members.size(); ++j) {
                const KnownSheet& candidate = known[std::size_t(members[j])];
                if (sameAddress(candidate.href, sheet.importedBy) || candidate.name == sheet.importedBy) {
                    importer = j;
                    break;
                }
            }
            // The top's own media is the stand-in's media, not a wrapper: it has none.
            wrap[k] = wrap[importer];
            const cascade::ImportCondition c = cascade::parseImportCondition(sheet.importCondition);
            if (c.layered) {
                // A layer without a name is one empty path entry, and a.b gives two. Layer,
                // supports and media are added in this order, the layer outermost.
                wrap[k].layerPath << (c.layer.isEmpty() ? QStringList{QString()} : c.layer.split(u'.'));
                wrap[k].around << (QStringLiteral("@layer ") + c.layer).trimmed();
            }
            if (!c.supports.isEmpty()) {
                wrap[k].conditions.push_back({cascade::Condition::Kind::Supports, c.supports});
                wrap[k].around << QStringLiteral("@supports ") + supportsCondition(c.supports);
            }
            if (!isAllMedia(c.media)) {
                wrap[k].conditions.push_back({cascade::Condition::Kind::Media, c.media});
                wrap[k].around << QStringLiteral("@media ") + c.media;
            }
        }
        // Groups from the first changed slot on are given as text, even the unchanged ones, so
        // that their order against the changed sheet holds.
        const bool standIn = from >= 0 && (slot < 0 ? top.appended : slot >= from);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const KnownSheet& sheet = known[std::size_t(members[k])];
            QString address;
            // For a style element the address stays empty, and its text is then used without
            // rewriting its URLs. A link prefers the address the page reports over one resolved
            // from its href.
            if (k + 1 == members.size())
                address = sheet.inPage ? QString() : ps && !ps->url.isEmpty() ? ps->url : pageUrl.resolved(QUrl(sheet.href)).toString();
            else
                address = sheet.href;
            if (sheet.parsed) {
                cascade::ModelSheet m;
                m.name = sheet.name;
                m.address = address;
                m.tableSheet = sheet.tableSheet;
                m.parsed = sheet.parsed;
                m.conditions = wrap[k].conditions;
                m.layerPath = wrap[k].layerPath;
                m.disabled = ps && (ps->alternate || ps->disabled);
                plan.modelSheets.push_back(std::move(m));
                // Pushed along with the model sheet: the two lists share their indices.
                plan.slotOfSheet.push_back(slot);
            }
            if (!standIn)
                continue;
            QString text = address.isEmpty() ? sheet.text : absoluteUrls(sheet.text, QUrl(address));
            // Going from the last entry to the first puts the innermost rule on first: @layer
            // base, @media print gives @layer base { @media print { text } }.
            for (qsizetype w = wrap[k].around.size(); w-- > 0;)
                text = wrap[k].around[w] + QStringLiteral(" {\n") + text + QStringLiteral("\n}");
            plan.standIns.push_back(StandInSheet{text, ps && !isAllMedia(ps->media) ? ps->media : QString()});
        }
    };

    for (std::size_t s = 0; s < page.sheets.size(); ++s) {
        const int g = groupOfSlot[s];
        if (g < 0) {
            const PageSlot& slot = page.sheets[s];
            if (slot.kind == PageSlot::Kind::Style)
                plan.notes << QStringLiteral("网页内的第 %1 个样式表不在文档中，它的规则没有列出").arg(s + 1);
            else
                plan.notes << QStringLiteral("网页的样式表 %1 不在文档中，它的规则没有列出").arg(slot.url);
            continue;
        }
        if (from >= 0 && int(s) >= from)
            plan.disable.push_back(int(s));
        emitGroup(groups[std::size_t(g)], int(s));
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (known[std::size_t(groups[g].top)].appended)
            emitGroup(groups[g], -1);
    return plan;
}

// Works like sheetFileName but keeps the case for display; when no file name is left, as with an
// address ending in a slash, the href itself is shown.
QString sheetName(const html::StyleSheet& sheet, int pageTextNumber)
{
    if (sheet.href.isEmpty())
        return QStringLiteral("网页内样式表 %1").arg(pageTextNumber);
    QString s = sheet.href.trimmed();
    const qsizetype query = s.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        s.truncate(query);
    s.replace(u'\\', u'/');
    const QString file = QUrl::fromPercentEncoding(s.mid(s.lastIndexOf(u'/') + 1).toUtf8());
    return file.isEmpty() ? sheet.href : file;
}

std::vector<KnownSheet> knownSheetsOf(const html::Document& document, const 规则表* table)
{
    std::vector<KnownSheet> out;
    int pageTexts = 0;
    for (int i = 0; i < document.styleSheets().length(); ++i) {
        const html::StyleSheet* sheet = document.styleSheets().item(i);
        KnownSheet k;
        k.href = sheet->href;
        k.importedBy = sheet->importedBy;
        k.importCondition = sheet->importCondition;
        k.inPage = sheet->href.isEmpty() && sheet->importedBy.isEmpty();
        k.parsed = sheet->parsed;
        k.text = sheet->cssText;
        k.name = sheetName(*sheet, k.inPage ? ++pageTexts : pageTexts);
        // Compared by identity of the parsed object, not by content; without a table or a match
        // tableSheet stays -1.
        for (qsizetype t = 0; table && t < table->样式表数() && sheet->parsed; ++t)
            if (&table->样式表(t) == sheet->parsed.get())
                k.tableSheet = t;
        out.push_back(std::move(k));
    }
    return out;
}

std::vector<KnownSheet> substituteSheets(const std::vector<KnownSheet>& pageSheets,
                                         const std::vector<KnownSheet>& documentSheets)
{
    std::vector<KnownSheet> out;
    const std::vector<Group> pageGroups = groupsOf(pageSheets);
    const std::vector<Group> documentGroups = groupsOf(documentSheets);
    std::vector<bool> used(documentGroups.size(), false);
    const auto emitDocument = [&](const Group& g, const QString& href, bool appended) {
        for (const int i : g.imports) {
            KnownSheet s = documentSheets[std::size_t(i)];
            s.changed = true;
            s.appended = false;
            out.push_back(std::move(s));
        }
        KnownSheet top = documentSheets[std::size_t(g.top)];
        // The page's href replaces the document's, so that planSheets finds the slot of the copy
        // it replaces.
        if (!href.isEmpty())
            top.href = href;
        top.inPage = false;
        top.changed = true;
        top.appended = appended;
        out.push_back(std::move(top));
    };
    for (const Group& pg : pageGroups) {
        const KnownSheet& top = pageSheets[std::size_t(pg.top)];
        int match = -1;
        if (!top.inPage) {
            const QString name = sheetFileName(top.href);
            // Each document group is used once: if two page links end in site.css and the document
            // has one, the first gets it and the second stays as the page's.
            for (std::size_t d = 0; d < documentGroups.size() && match < 0; ++d)
                if (!used[d] && !name.isEmpty() && sheetFileName(documentSheets[std::size_t(documentGroups[d].top)].href) == name)
                    match = int(d);
        }
        if (match >= 0) {
            used[std::size_t(match)] = true;
            emitDocument(documentGroups[std::size_t(match)], top.href, false);
            continue;
        }
        for (const int i : pg.imports)
            out.push_back(pageSheets[std::size_t(i)]);
        out.push_back(top);
    }
    // A style element of the document has no file name to match and so ends up here.
    for (std::size_t d = 0; d < documentGroups.size(); ++d)
        if (!used[d])
            emitDocument(documentGroups[d], {}, true);
    return out;
}

}  // namespace web

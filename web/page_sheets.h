#pragma once
// Which of the sheets the program knows stands for each of a page's own sheets, in the order the
// cascade takes them, and what the page is given instead of its own copies.
//
// A web page's document holds the page's sheets in the page's order (each imported sheet
// before the one that imports it): each of the page's <style> and <link> sheets is matched, in
// order, with the next known sheet of the same kind (a <style> with a text of the page, a link
// with the sheet read from the same address). A file document shown in a page (in the place of
// the page's own copies) comes in through substituteSheets: a page's sheet whose file name is
// that of a sheet of the document is the document's; the document's other sheets go after the
// page's.
//
// What stands in for the page's own: once a known sheet's text is not what the page loaded
// (an edit, a file put in its place), that sheet and every sheet after it are given to the page
// as constructed sheets, in order, their addresses made absolute, the conditions and layer of an
// import around them; the page's own copies of them are disabled. A sheet of the page the
// program does not know stays as the page has it.
#include "cascade/rule_model.h"
#include "rules/html_document.h"
#include "web/inspected_page.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace web {

struct KnownSheet {
    // As the document has it: the href as written for a page's link, the address for an import,
    // empty for a text of the page; the href of the sheet that imports it, and what the import
    // states after its address.
    QString href;
    QString importedBy;
    QString importCondition;
    bool inPage = false;  // a <style> of the page
    std::shared_ptr<const css::Sheet> parsed;  // null: not read (nothing of it is known)
    qsizetype tableSheet = -1;  // the rule table's sheet; -1: a sheet only the page has
    QString name;               // as the view names it
    QString text;               // its text now
    bool changed = false;       // not what the page loaded itself
    bool appended = false;      // a sheet of a file document that no sheet of the page stands for
};

struct SheetPlan {
    std::vector<cascade::ModelSheet> modelSheets;
    std::vector<int> slotOfSheet;  // per model sheet: the page's slot it stands in (-1: after them)
    std::vector<int> disable;      // the page's slots that give way
    std::vector<StandInSheet> standIns;
    QStringList notes;             // what the view should say: sheets of the page not known
};

SheetPlan planSheets(const PageSheets& page, const std::vector<KnownSheet>& known);

// The sheets of a document as known sheets: each with the rule table's sheet it is (the one
// that shares its parsed rules), its text as read, unchanged.
std::vector<KnownSheet> knownSheetsOf(const html::Document& document, const 规则表* table = nullptr);

// How the view names a sheet: the file name of its address, or "网页内样式表 N" for the N-th
// text of the page.
QString sheetName(const html::StyleSheet& sheet, int pageTextNumber);

// The known sheets of a page (read by the hidden loader) with those of a file document put in
// the place of the page's copies of the same file name (with the document's imports instead of
// the page's); the document's sheets without a copy in the page come after the page's, marked
// appended. Every sheet of the document is changed: the page has its own copies.
std::vector<KnownSheet> substituteSheets(const std::vector<KnownSheet>& pageSheets,
                                         const std::vector<KnownSheet>& documentSheets);

// The file name of an href or address, in lower case ("Site.CSS?v=2" gives "site.css").
QString sheetFileName(const QString& hrefOrPath);

}  // namespace web

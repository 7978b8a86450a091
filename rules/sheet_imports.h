#pragma once
// The @import rules of a parsed sheet, as a browser follows them: only those that stand before
// every other rule of the sheet (@charset and @layer statements aside; an unknown at-rule, which
// browsers drop, stops nothing), with an address. A style rule always counts as a rule here,
// even one whose selector a browser would throw away.
#include <QList>
#include <QString>

namespace css {
struct Sheet;
}

namespace html {

struct SheetImport {
    QString url;        // the address as written, escapes resolved
    QString condition;  // what follows the address (layer, supports(), media queries); may be empty
};

QList<SheetImport> importsOf(const css::Sheet& sheet);

}  // namespace html

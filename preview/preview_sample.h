#pragma once
// The sample elements of the effect preview for a read selector: nested elements for its
// descendant and child combinators, preceding siblings for "+" and "~", siblings that put the
// target where :nth-child() and its kin want it, the attributes, ids and classes its compounds
// name, the state classes of the preview's copy, and a text in the target element.
#include "preview/preview_selector.h"

#include <QString>
#include <QStringList>

namespace preview {

struct Sample {
    QString htmlAttributes;  // written into <html …> (" class=\"dark\""), for :root and html
    QString bodyAttributes;  // written into <body …>
    QString markup;          // the elements inside the body
    QStringList notes;       // what the sample could not satisfy, in Chinese
    QString targetTag;       // the target element's tag; empty when the page itself is the target
};

// The text of every sample.
inline constexpr char16_t kSampleText[] = u"CSS效果";

Sample buildSample(const ComplexSelector& selector);

// Whether <tag>text</tag>, written alone in a body, is that element holding the text: not so
// for void elements, table parts, select and option, details and SVG shapes.
bool holdsTextAlone(const QString& tag);

}  // namespace preview

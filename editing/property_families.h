#pragma once
// Property families: the properties whose declarations can decide the same computed value, so
// that the order of two declarations of one family can matter and that of two declarations of
// different families never does. Merging rules moves declarations past the rules in between;
// it is safe only where none of those sets a property of a moved declaration's family.
//
// One family holds:
// - a shorthand and its longhands: margin with margin-top, margin-inline-start …; border with
//   its sides, widths, styles, colours, radius and image; background, font (with line-height,
//   which font resets), list-style, outline, flex, grid (with the gaps), columns, transition,
//   animation, text-decoration, text-emphasis, mask, overflow, white-space and text-wrap,
//   the scroll margins and paddings, container, offset, the alignment properties (place-*,
//   align-*, justify-*), inset with top, right, bottom and left, vertical-align with the
//   baseline properties;
// - the logical and physical forms of one box side or size (margin-inline-start and margin-left
//   are already one family; width, height, inline-size, block-size and their min-/max- forms
//   are one family);
// - aliases: word-wrap and overflow-wrap, page-break-before and break-before …;
// - vendor-prefixed and hack forms: -webkit-transition is transition, *zoom and _zoom are zoom,
//   -webkit-logical-width is width;
// - names with CSS escapes, read as a browser reads them: c\olor and \63 olor are color.
// A property the table lists as standing alone (color, display, opacity …) is a family of its
// own. A property the table does not know at all may be an alias or a shorthand of anything
// (browsers add them: position-try, text-spacing …), so it is taken as a member of every
// family. `all` sets every property except the custom ones, so it is of every family too; a
// custom property (--x) is a family of its own, letter case included. The table errs on the
// generous side (border-collapse counts with border): a family too wide only refuses a merge
// that would have been safe.
#include <QString>
#include <QStringView>

namespace property_families {

// The name as the families compare it: escapes resolved, ASCII lower case, without a hack
// prefix (*, _, +, #) or a vendor prefix (-webkit-, -moz-, -ms-, -o- …); a custom property
// keeps its letter case.
QString 规范名(QStringView name);

// Whether declarations of the two properties can decide the same value (see above).
bool 同族(QStringView a, QStringView b);

// The same, with names already made by 规范名 (for loops over many declarations).
bool 规范名同族(const QString& a, const QString& b);

// The families of the table a name made by 规范名 belongs to, one bit each (0: it stands
// alone); k每一族 for a name the table does not know.
inline constexpr quint64 k每一族 = ~quint64(0);
quint64 族位(const QString& name);
// 规范名同族 with each name's 族位 worked out once beforehand.
bool 规范名同族(const QString& a, quint64 族a, const QString& b, quint64 族b);

}  // namespace property_families

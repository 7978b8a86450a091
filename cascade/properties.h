#pragma once
// What the cascade needs to know of properties beyond what the engine tells: which ones inherit.
#include <QStringView>

namespace cascade {

// Whether a property (a longhand, in lower case) takes its value from the parent when nothing
// sets it: the inherited properties of Chromium, custom properties (--x) included.
bool isInherited(QStringView longhand);

// Whether a property is a custom property ("--x").
inline bool isCustomProperty(QStringView name)
{
    return name.size() > 2 && name[0] == u'-' && name[1] == u'-';
}

// The inherited longhands, and the shorthands that set only inherited longhands (font,
// list-style ...), by name.
QStringList inheritedProperties();
bool isInheritedShorthand(QStringView name);

// Whether the "all" shorthand sets a property: every one but direction, unicode-bidi and the
// custom properties.
bool setByAll(QStringView longhand);

}  // namespace cascade

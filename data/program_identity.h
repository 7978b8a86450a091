#pragma once
// How the desktop knows the program: its icon and its desktop id (the name of the installed
// desktop entry, icon and metainfo).
#include <QIcon>
#include <QString>

// Every rendered size of the program's icon, for the frame, its child windows and dialogs: a
// young rice shoot between the braces of a style rule, on the banner's green. Null only when
// the resource is missing from the build.
QIcon 程序图标();

// The desktop id, e.g. "com.example.QingheStyleWorkshop"; the installed desktop entry is this
// name followed by ".desktop".
QString 桌面标识();

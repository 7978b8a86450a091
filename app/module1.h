#pragma once
// Module1: file names, the user's applications folder and the start-menu entry.
#include <QString>

// The user's applications folder, filled by 取系统文件夹 at start-up.
extern QString 程序文件夹;

// The bare file name of a path or address; 文件类型 receives the extension (at most five
// characters after the last "."; otherwise empty and the name keeps its dot and tail).
QString 取纯文件名(const QString& 路径, QString& 文件类型);

// Fills 程序文件夹 with the user's applications folder.
void 取系统文件夹();

// Makes every missing folder along the "/" path, cleaning each level to be made with 清理文件名
// first; levels that exist as written are kept as they are.
// Returns the (cleaned) path when something exists there afterwards, else an empty text.
QString 创建多级文件夹(const QString& path);

// The name cleaned for use as one file or folder name.
QString 清理文件名(const QString& name);

// The text of the desktop entry that 创建快捷方式 writes.
QString 快捷方式内容(const QString& title, const QString& description, const QString& target,
                      const QString& folder);

// Writes folder + title + ".desktop" anew (a missing trailing "/" is appended to the caller's
// folder). Silent on every failure.
void 创建快捷方式(const QString& title, const QString& description, const QString& target, QString& folder);

// The desktop entry that an installation put beside the program (<prefix>/bin/qinghe has
// <prefix>/share/applications/<desktop id>.desktop); empty when the program runs from
// anywhere else, such as a build folder.
QString 已安装的桌面项(const QString& 程序路径);

// The start-menu step of the start-up: the folder "青禾软件" under the applications folder with
// the program's entry in it. Silent on every failure. An installed program has the menu entry
// of its package and writes no second one.
void 写开始菜单项();

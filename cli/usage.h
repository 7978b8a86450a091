#pragma once
// What qinghe-css says about itself: the help of the program and of each command, the version,
// and the form of its messages on standard error ("qinghe-css: 文件不存在：…").
#include <QString>
#include <QStringList>

namespace cli {

inline constexpr char k程序名[] = "qinghe-css";

// The commands, in the order the help lists them.
QStringList 命令列表();
bool 是命令(const QString& name);

// The help of the whole program ("qinghe-css --help"), and of one command
// ("qinghe-css decompose --help").
QString 程序帮助();
QString 命令帮助(const QString& command);
// "qinghe-css 1.3.926"
QString 版本行();

// The message with the program's name before each of its lines, ending in a line break.
QString 带程序名(const QString& message);
// Writes 带程序名(message) to standard error, in UTF-8.
void 报告(const QString& message);
// A wrong usage: the reason as 报告 writes it, then the usage of the command (of the program
// when command is empty or not one), on standard error.
void 报告用法错误(const QString& why, const QString& command = {});

}  // namespace cli

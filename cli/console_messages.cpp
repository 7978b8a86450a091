/*
 * Lets code that asks through platform::Dialogs run with no window: the text goes to 报告, and
 * whatever needs a person's choice comes back at once as the declining or empty result.
 */
#include "cli/console_messages.h"

#include "cli/usage.h"

namespace cli {

platform::MessageResult 终端消息::message(QWidget*, const QString& text, const QString&, platform::MessageIcon,
                                          platform::MessageButtons buttons)
{
    报告(text);
    switch (buttons) {
    case platform::MessageButtons::YesNo: return platform::MessageResult::No;
    case platform::MessageButtons::YesNoCancel: return platform::MessageResult::Cancel;
    case platform::MessageButtons::Ok: break;
    }
    return platform::MessageResult::Ok;
}

std::optional<QString> 终端消息::input(QWidget*, const QString&, const QString&, const QString&)
{
    // No value, not an empty string, so a declined prompt stays distinct from an empty answer.
    return std::nullopt;
}

QString 终端消息::openFile(QWidget*, const QString&) { return {}; }
QStringList 终端消息::openFiles(QWidget*, const QString&) { return {}; }
QString 终端消息::saveFile(QWidget*, const QString&, const QString&) { return {}; }

}  // namespace cli

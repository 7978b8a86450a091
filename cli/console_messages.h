#pragma once
// The batch command's messages: what the window would show in a message box goes to standard
// error, each line after the program's name ("qinghe-css: 文件不存在：…"). A question is answered
// "no" (or "cancel"); no dialog is ever shown.
#include "platform/dialogs.h"

namespace cli {

class 终端消息 final : public platform::Dialogs {
public:
    platform::MessageResult message(QWidget*, const QString& text, const QString& caption, platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override;
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override;
    QString openFile(QWidget*, const QString&) override;
    QStringList openFiles(QWidget*, const QString&) override;
    QString saveFile(QWidget*, const QString&, const QString&) override;
};

}  // namespace cli

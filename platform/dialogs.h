#pragma once
// The one seam through which the program shows message boxes, the input box and the file
// dialogs. The window program uses the real Qt dialogs (platform/qt_dialogs.h); tests install
// their own answers and read what was shown; the batch command writes messages to standard
// error. This header and its source need nothing of Qt Widgets.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Question, Critical };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageResult { Ok, Yes, No, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageResult message(QWidget* owner, const QString& text, const QString& caption,
                                  MessageIcon icon, MessageButtons buttons) = 0;
    // A Yes/No question (question icon) whose default button, the one Enter presses, is given.
    // The default implementation asks through message(), with its own default button.
    virtual MessageResult question(QWidget* owner, const QString& text, const QString& caption,
                                   MessageResult defaultButton);
    // The input box: nullopt when cancelled.
    virtual std::optional<QString> input(QWidget* owner, const QString& prompt,
                                         const QString& caption, const QString& defaultText) = 0;
    // Open one file: the full path, empty when cancelled.
    virtual QString openFile(QWidget* owner, const QString& filter) = 0;
    // Open several files: full paths in the order the dialog returns them; empty when cancelled.
    virtual QStringList openFiles(QWidget* owner, const QString& filter) = 0;
    // Save as: the chosen path, empty when cancelled. A name typed without an extension
    // receives defaultSuffix.
    virtual QString saveFile(QWidget* owner, const QString& filter, const QString& defaultSuffix) = 0;
};

// The dialogs in use. Never null.
Dialogs& dialogs();
// Installs other dialogs (not owned); nullptr puts the standard ones back.
void setDialogs(Dialogs* replacement);
// The standard dialogs, used when no others are installed (not owned): console dialogs until
// the window program puts the Qt dialogs there (platform/qt_dialogs.h); nullptr puts the
// console ones back.
void setStandardDialogs(Dialogs* standard);

// The caption a dialog shows: the one given, else the application title.
QString captionOrTitle(const QString& caption);

// The filter of the file dialogs, "*.css|*.css|*.*|*.*", in Qt's syntax; "*.*" lists every
// file, also those without an extension.
QString qtFileFilter(const QString& filter);

// Short forms. The caption defaults to the application title.
void showMessage(QWidget* owner, const QString& text, MessageIcon icon = MessageIcon::Critical,
                 const QString& caption = {});
bool askYesNo(QWidget* owner, const QString& text, const QString& caption = {},
              MessageResult defaultButton = MessageResult::Yes);
// A Yes/No/Cancel question (question icon, Yes the default); closing the box is Cancel.
MessageResult askYesNoCancel(QWidget* owner, const QString& text, const QString& caption = {});

// Dialogs that write every message to standard error and answer nothing (batch use).
class ConsoleDialogs final : public Dialogs {
public:
    MessageResult message(QWidget*, const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override;
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override;
    QString openFile(QWidget*, const QString&) override;
    QStringList openFiles(QWidget*, const QString&) override;
    QString saveFile(QWidget*, const QString&, const QString&) override;
};

}  // namespace platform

#pragma once
// The one seam through which the program shows message boxes, the input box and the file
// dialogs. The window program uses the real Qt dialogs (platform/qt_dialogs.h); tests install
// their own answers and read what was shown; the batch command writes messages to standard
// error. This header and its source need nothing of Qt Widgets.
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {

// Information for a note or a search that found nothing, Warning for a request refused (and
// why), Critical only for a failure.
enum class MessageIcon { None, Information, Question, Warning, Critical };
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
    // Save as, opening in startPath's folder with its file name filled in (empty: where the
    // dialog likes). It never asks about replacing a file itself: its caller does. The default
    // implementation asks saveFile().
    virtual QString saveFileFrom(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                                 const QString& startPath);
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

// While one lives, a box or dialog is open on owner and its caller waits for the answer; the
// short forms below keep one. A window must not go while a box of its own is open: the code
// that asked runs on in it when the box is answered (a box's event loop serves other events,
// a "close all windows" among them).
class DialogScope {
public:
    explicit DialogScope(const QWidget* owner);
    ~DialogScope();
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;
};
// The owners of the boxes and dialogs open now, the innermost last (only compared, never used:
// an owner may be gone).
QList<const QWidget*> openDialogOwners();

// Short forms. The caption defaults to the application title.
void showMessage(QWidget* owner, const QString& text, MessageIcon icon = MessageIcon::Critical,
                 const QString& caption = {});
bool askYesNo(QWidget* owner, const QString& text, const QString& caption = {},
              MessageResult defaultButton = MessageResult::Yes);
// A Yes/No/Cancel question (question icon, Yes the default); closing the box is Cancel.
MessageResult askYesNoCancel(QWidget* owner, const QString& text, const QString& caption = {});
// The save dialog (saveFileFrom) with a DialogScope.
QString chooseSaveFile(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                       const QString& startPath = {});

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

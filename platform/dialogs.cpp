// The seam itself, without any dialog of Qt Widgets: the batch command links this alone; the
// window program puts the Qt dialogs (platform/qt_dialogs.cpp) behind it.
#include "platform/dialogs.h"

#include "platform/application.h"

#include <QTextStream>
#include <cstdio>

namespace platform {

// Passes the program's messages and questions to whichever Dialogs object is in place and tracks
// the windows waiting on one. dialogs() takes an installed replacement first and the standard
// object otherwise; that one starts as the console object, so no setup is needed before the first
// call. The short forms keep a DialogScope for the length of the call, put the application title
// in place of an empty caption and then ask that object. The pointers and the owner list are
// statics without locks, so callers belong on one thread.
QString captionOrTitle(const QString& caption)
{
    return caption.isEmpty() ? 应用程序标题 : caption;
}

// Qt's filter syntax from the "description|pattern|description|pattern" form. "*.*" means
// every file, as it does where the form comes from; to Qt it would mean names with a dot.
QString qtFileFilter(const QString& filter)
{
    // For "CSS|*.css;*.txt|All|*.*" the four parts are taken in pairs and give "CSS (*.css
    // *.txt);;All (*)". A description left over without a pattern is dropped, and an empty filter
    // gives an empty string.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

Dialogs*& current()
{
    static Dialogs* installed = nullptr;
    return installed;
}

ConsoleDialogs& consoleDialogs()
{
    static ConsoleDialogs instance;
    return instance;
}

// Returned by reference so that setStandardDialogs can assign to it. It never holds null, which
// lets dialogs() dereference it unchecked.
Dialogs*& standard()
{
    static Dialogs* dialogs = &consoleDialogs();
    return dialogs;
}

}  // namespace

Dialogs& dialogs()
{
    Dialogs* installed = current();
    return installed ? *installed : *standard();
}

void setStandardDialogs(Dialogs* dialogs)
{
    standard() = dialogs ? dialogs : &consoleDialogs();
}

void setDialogs(Dialogs* replacement)
{
    current() = replacement;
}

namespace {

QList<const QWidget*>& openOwners()
{
    static QList<const QWidget*> owners;
    return owners;
}

}  // namespace

// Adds one entry per scope, so an owner with two nested boxes is listed twice and stays listed
// until the outer one ends. A null owner is stored as well.
DialogScope::DialogScope(const QWidget* owner)
{
    openOwners().append(owner);
}

// Removes the newest entry whatever owner it holds, so scopes must end in the reverse order of
// their creation, as local variables do.
DialogScope::~DialogScope()
{
    openOwners().removeLast();
}

QList<const QWidget*> openDialogOwners()
{
    return openOwners();
}

QString Dialogs::saveFileFrom(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                              const QString&)
{
    return saveFile(owner, filter, defaultSuffix);
}

void showMessage(QWidget* owner, const QString& text, MessageIcon icon, const QString& caption)
{
    const DialogScope open(owner);
    dialogs().message(owner, text, captionOrTitle(caption), icon, MessageButtons::Ok);
}

MessageResult Dialogs::question(QWidget* owner, const QString& text, const QString& caption,
                               MessageResult)
{
    return message(owner, text, caption, MessageIcon::Question, MessageButtons::YesNo);
}

bool askYesNo(QWidget* owner, const QString& text, const QString& caption, MessageResult defaultButton)
{
    const DialogScope open(owner);
    return dialogs().question(owner, text, captionOrTitle(caption), defaultButton) == MessageResult::Yes;
}

MessageResult askYesNoCancel(QWidget* owner, const QString& text, const QString& caption)
{
    const DialogScope open(owner);
    return dialogs().message(owner, text, captionOrTitle(caption), MessageIcon::Question,
                             MessageButtons::YesNoCancel);
}

QString chooseSaveFile(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                       const QString& startPath)
{
    const DialogScope open(owner);
    return dialogs().saveFileFrom(owner, filter, defaultSuffix, startPath);
}

// The answer is fixed: No to a Yes/No question, Cancel where that is offered. A batch run
// therefore goes on without waiting and without agreeing to anything.
MessageResult ConsoleDialogs::message(QWidget*, const QString& text, const QString&, MessageIcon,
                                      MessageButtons buttons)
{
    QTextStream err(stderr);
    err << text << Qt::endl;
    switch (buttons) {
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::YesNoCancel: return MessageResult::Cancel;
    case MessageButtons::Ok: break;
    }
    return MessageResult::Ok;
}

std::optional<QString> ConsoleDialogs::input(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

QString ConsoleDialogs::openFile(QWidget*, const QString&) { return {}; }
QStringList ConsoleDialogs::openFiles(QWidget*, const QString&) { return {}; }
QString ConsoleDialogs::saveFile(QWidget*, const QString&, const QString&) { return {}; }

}  // namespace platform

#include "platform/dialogs.h"

#include "platform/application.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

QString captionOrTitle(const QString& caption)
{
    return caption.isEmpty() ? 应用程序标题 : caption;
}

}  // namespace

// Qt's filter syntax from the "description|pattern|description|pattern" form. "*.*" means
// every file, as it does where the form comes from; to Qt it would mean names with a dot.
QString qtFileFilter(const QString& filter)
{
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

// The window manager draws a caption beside the window's icon and its buttons; a box sized to
// a short text such as "OK!" would show only "…" of it. The box is made wide enough for the
// whole caption in a bold title font.
void 留出标题宽度(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 6 * bar;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());  // the layout owns the spacer
}

// A web address is long: the input box shows about 100 characters of it, within the screen.
void 加宽输入框(QInputDialog& dialog)
{
    auto* edit = dialog.findChild<QLineEdit*>();
    if (edit == nullptr)
        return;
    int width = edit->fontMetrics().averageCharWidth() * 100;
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    edit->setMinimumWidth(width);
}

// Qt's own file dialog, not the desktop's: it speaks Chinese with Qt's translations whatever
// the desktop's language is, and it is the same dialog on every desktop.
constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::DontUseNativeDialog;

class QtDialogs final : public Dialogs {
public:
    MessageResult message(QWidget* owner, const QString& text, const QString& caption,
                          MessageIcon icon, MessageButtons buttons) override
    {
        return show(owner, text, caption, icon, buttons, MessageResult::Yes);
    }

    MessageResult question(QWidget* owner, const QString& text, const QString& caption,
                           MessageResult defaultButton) override
    {
        return show(owner, text, caption, MessageIcon::Question, MessageButtons::YesNo, defaultButton);
    }

    std::optional<QString> input(QWidget* owner, const QString& prompt, const QString& caption,
                                 const QString& defaultText) override
    {
        QInputDialog dialog(owner);
        dialog.setWindowTitle(captionOrTitle(caption));
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(defaultText);
        加宽输入框(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QString openFile(QWidget* owner, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(owner, {}, {}, qtFileFilter(filter), nullptr, kFileDialogOptions);
    }

    QStringList openFiles(QWidget* owner, const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(owner, {}, {}, qtFileFilter(filter), nullptr, kFileDialogOptions);
    }

    QString saveFile(QWidget* owner, const QString& filter, const QString& defaultSuffix) override
    {
        QFileDialog dialog(owner);
        dialog.setOptions(kFileDialogOptions);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(qtFileFilter(filter));
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

private:
    MessageResult show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons, MessageResult defaultButton)
    {
        QMessageBox box(owner);
        box.setWindowTitle(captionOrTitle(caption));
        box.setText(text);
        switch (icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        留出标题宽度(box);
        if (buttons == MessageButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(defaultButton == MessageResult::No ? QMessageBox::No : QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
        }
        if (buttons == MessageButtons::YesNoCancel) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            const int answer = box.exec();
            return answer == QMessageBox::Yes  ? MessageResult::Yes
                   : answer == QMessageBox::No ? MessageResult::No
                                               : MessageResult::Cancel;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return MessageResult::Ok;
    }
};

QtDialogs& qtDialogs()
{
    static QtDialogs instance;
    return instance;
}

Dialogs*& current()
{
    static Dialogs* installed = nullptr;
    return installed;
}

}  // namespace

Dialogs& dialogs()
{
    Dialogs* installed = current();
    return installed ? *installed : qtDialogs();
}

void setDialogs(Dialogs* replacement)
{
    current() = replacement;
}

void showMessage(QWidget* owner, const QString& text, MessageIcon icon, const QString& caption)
{
    dialogs().message(owner, text, captionOrTitle(caption), icon, MessageButtons::Ok);
}

MessageResult Dialogs::question(QWidget* owner, const QString& text, const QString& caption,
                               MessageResult)
{
    return message(owner, text, caption, MessageIcon::Question, MessageButtons::YesNo);
}

bool askYesNo(QWidget* owner, const QString& text, const QString& caption, MessageResult defaultButton)
{
    return dialogs().question(owner, text, captionOrTitle(caption), defaultButton) == MessageResult::Yes;
}

MessageResult askYesNoCancel(QWidget* owner, const QString& text, const QString& caption)
{
    return dialogs().message(owner, text, captionOrTitle(caption), MessageIcon::Question,
                             MessageButtons::YesNoCancel);
}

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

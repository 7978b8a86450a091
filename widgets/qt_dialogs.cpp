// The Qt dialogs behind the seam of platform/dialogs.h: message boxes, the input box and the
// file dialogs of Qt Widgets.
#include "widgets/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace platform {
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
        return saveFileFrom(owner, filter, defaultSuffix, {});
    }

    QString saveFileFrom(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                         const QString& startPath) override
    {
        QFileDialog dialog(owner);
        dialog.setOptions(kFileDialogOptions);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(qtFileFilter(filter));
        dialog.setDefaultSuffix(defaultSuffix);
        // The caller asks before a file is replaced (and says what it is).
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!startPath.isEmpty()) {
            const QFileInfo start(startPath);
            if (start.absoluteDir().exists())
                dialog.setDirectory(start.absolutePath());
            if (!start.fileName().isEmpty())
                dialog.selectFile(start.fileName());
        }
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
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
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

}  // namespace

Dialogs& qtDialogs()
{
    static QtDialogs instance;
    return instance;
}

void useQtDialogs()
{
    setStandardDialogs(&qtDialogs());
}

}  // namespace platform

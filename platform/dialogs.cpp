#include "platform/dialogs.h"

#include "platform/application.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>

namespace platform {
namespace {

QString captionOrTitle(const QString& caption)
{
    return caption.isEmpty() ? 应用程序标题 : caption;
}

// Qt's filter syntax from the "description|pattern|description|pattern" form.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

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
        bool ok = false;
        const QString answer = QInputDialog::getText(owner, captionOrTitle(caption), prompt,
                                                     QLineEdit::Normal, defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return answer;
    }

    QString openFile(QWidget* owner, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(owner, {}, {}, qtFilter(filter));
    }

    QStringList openFiles(QWidget* owner, const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(owner, {}, {}, qtFilter(filter));
    }

    QString saveFile(QWidget* owner, const QString& filter, const QString& defaultSuffix) override
    {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(qtFilter(filter));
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
        if (buttons == MessageButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(defaultButton == MessageResult::No ? QMessageBox::No : QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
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

MessageResult ConsoleDialogs::message(QWidget*, const QString& text, const QString&, MessageIcon,
                                      MessageButtons buttons)
{
    QTextStream err(stderr);
    err << text << Qt::endl;
    return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
}

std::optional<QString> ConsoleDialogs::input(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

QString ConsoleDialogs::openFile(QWidget*, const QString&) { return {}; }
QStringList ConsoleDialogs::openFiles(QWidget*, const QString&) { return {}; }
QString ConsoleDialogs::saveFile(QWidget*, const QString&, const QString&) { return {}; }

}  // namespace platform

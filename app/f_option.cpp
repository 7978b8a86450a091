/*
 * Shows a small fixed-size dialog with one check box for the flag 隐藏编号分隔符. The constructor builds
 * the widgets and then lets Form_Load copy the flag into the box. Command1_Click copies it back
 * and saves it, so the shared flag and the stored setting change together.
 */
#include "app/f_option.h"

#include "platform/program_values.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

fOption::fOption(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fOption"));
    setWindowTitle(QStringLiteral("设置"));
    Check1 = new QCheckBox(QStringLiteral("现内容中不显示编号分隔符"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, &fOption::Command1_Click);
    // Form_Load needs Check1, so it runs after the widgets exist.
    Form_Load();

    // The size must be settled before rect() is used for centring.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void fOption::Form_Load()
{
    // Any value but 0 shows as ticked; saving writes 0 or 1.
    Check1->setChecked(隐藏编号分隔符 != 0);
}

// Closing the dialog any other way (close box, Escape) changes neither the flag nor the setting.
void fOption::Command1_Click()
{
    隐藏编号分隔符 = Check1->isChecked() ? 1 : 0;
    platform::writeSetting(QStringLiteral("不显示编号"), QString::number(隐藏编号分隔符));
    accept();
}

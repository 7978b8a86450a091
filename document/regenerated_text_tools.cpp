/*
 * Makes the tool row's controls and turns their clicks, and Enter in the find box, into signals
 * that leave the work to whoever is connected. Wrapping is the one thing carried out here,
 * straight on the pane. The pane is made after the row, so 设置面板 has to hand it over before the
 * switch has an effect. 登记 enters the same controls in the window's geometry.
 */
#include "document/regenerated_text_tools.h"

#include "document/view_style.h"
#include "document/window_geometry.h"
#include "widgets/rich_text_settings.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

RegeneratedTextTools::RegeneratedTextTools(QWidget* tab)
    : wrap_(新开关(tab, QStringLiteral("自动换行"), QStringLiteral("Check2"))),
      find_(新文本框(tab, QStringLiteral("Text2"))),
      findButton_(新按钮(tab, QStringLiteral("查找"), QStringLiteral("Command9"))),
      save_(新按钮(tab, QStringLiteral("保存"), QStringLiteral("Command7"))),
      saveAs_(新按钮(tab, QStringLiteral("另存为"), QStringLiteral("Command5")))
{
    connect(wrap_, &QPushButton::clicked, this, [this](bool on) {
        // Until 设置面板 has run pane_ is null and a click only changes the switch itself.
        if (pane_ != nullptr)
            设置自动换行(pane_, on ? 1 : 0);
    });
    connect(findButton_, &QPushButton::clicked, this, &RegeneratedTextTools::findRequested);
    connect(find_, &QLineEdit::returnPressed, this, &RegeneratedTextTools::findRequested);
    connect(save_, &QPushButton::clicked, this, &RegeneratedTextTools::saveRequested);
    connect(saveAs_, &QPushButton::clicked, this, &RegeneratedTextTools::saveAsRequested);
}

void RegeneratedTextTools::设置面板(QPlainTextEdit* pane)
{
    pane_ = pane;
}

void RegeneratedTextTools::登记(WindowGeometry& geometry) const
{
    geometry.登记(控件::Check2, wrap_);
    geometry.登记(控件::Text2, find_);
    geometry.登记(控件::Command9, findButton_);
    geometry.登记(控件::Command7, save_);
    geometry.登记(控件::Command5, saveAs_);
}

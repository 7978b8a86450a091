/*
 * Builds the tools and the text pane of one tab and turns clicks into signals. Only the wrap
 * switch acts on the pane directly; the other buttons, and Enter in the find box, just emit a
 * request. Wider spacing thus takes two steps: the button emits lineSpacingRequested, and 调整行间距
 * changes the pane when called.
 */
#include "document/old_text_tools.h"

#include "document/view_style.h"
#include "document/window_geometry.h"
#include "widgets/rich_text_settings.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Extra line spacing of "调整行间距", in twips.
constexpr int kExtraLineSpacing = 50;

}  // namespace

// Initialisers run in the order the header declares the members, whatever the order here, so the
// focus order follows those declarations.
OldTextTools::OldTextTools(QWidget* tab)
    : reopen_(新按钮(tab, QStringLiteral("重新打开"), QStringLiteral("Command1"))),
      wrap_(新开关(tab, QStringLiteral("自动换行"), QStringLiteral("Check1"))),
      spacing_(新按钮(tab, QStringLiteral("调整行间距"), QStringLiteral("Command2"))),
      normalise_(新按钮(tab, QStringLiteral("规范化"), QStringLiteral("Command3"))),
      find_(新文本框(tab, QStringLiteral("Text3"))),
      findButton_(新按钮(tab, QStringLiteral("查找"), QStringLiteral("Command6"))),
      pane_(新文本面板(tab, QStringLiteral("RtbOld")))
{
    connect(reopen_, &QPushButton::clicked, this, &OldTextTools::reopenRequested);
    // setChecked does not emit clicked, so code that sets the switch must set the wrapping too.
    connect(wrap_, &QPushButton::clicked, this, [this](bool on) { 设置自动换行(pane_, on ? 1 : 0); });
    connect(spacing_, &QPushButton::clicked, this, &OldTextTools::lineSpacingRequested);
    connect(normalise_, &QPushButton::clicked, this, &OldTextTools::normaliseRequested);
    connect(findButton_, &QPushButton::clicked, this, &OldTextTools::findRequested);
    connect(find_, &QLineEdit::returnPressed, this, &OldTextTools::findRequested);
}

void OldTextTools::调整行间距()
{
    设置行间距(pane_, kExtraLineSpacing);
}

void OldTextTools::登记(WindowGeometry& geometry) const
{
    geometry.登记(控件::Command1, reopen_);
    geometry.登记(控件::Check1, wrap_);
    geometry.登记(控件::Command2, spacing_);
    geometry.登记(控件::Command3, normalise_);
    geometry.登记(控件::Text3, find_);
    geometry.登记(控件::Command6, findButton_);
    geometry.登记(控件::RtbOld, pane_);
}

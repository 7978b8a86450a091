/*
 * Builds the dialog by hand and keeps its preview of the rule in step with the selector box and
 * the declaration table. Those two widgets are the only store of what is typed: 填写内容 reads them
 * afresh for the preview, for the check and for the caller. The row buttons act on the table's
 * current row and then refresh the preview. 确定 first commits an open cell, then runs the check
 * given to the constructor, and closes the dialog only if it passes.
 */
#include "document/rule_edit_dialog.h"

#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* 新按钮(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter pressed in the selector box
    // would click one of them.
    b->setAutoDefault(false);
    return b;
}

QString 格文本(const QTableWidget* table, int row, int column)
{
    // A cell that was never given an item yields null and counts as empty text.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

RuleEditDialog::RuleEditDialog(const 规则内容& rule, 检查函数 check, QWidget* parent)
    : QDialog(parent), check_(std::move(check))
{
    setObjectName(QStringLiteral("RuleEditDialog"));
    setWindowTitle(QStringLiteral("修改规则"));

    auto* selectorLabel = new QLabel(QStringLiteral("选择符："), this);
    选择符框 = new QLineEdit(rule.选择符, this);
    选择符框->setObjectName(QStringLiteral("选择符"));
    选择符框->setAccessibleName(QStringLiteral("选择符"));
    selectorLabel->setBuddy(选择符框);

    声明表 = new QTableWidget(0, 2, this);
    声明表->setObjectName(QStringLiteral("声明"));
    声明表->setAccessibleName(QStringLiteral("声明"));
    声明表->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    声明表->horizontalHeader()->setStretchLastSection(true);
    声明表->setSelectionBehavior(QAbstractItemView::SelectRows);
    声明表->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows have to exist before the items are set: setItem does nothing for a cell outside the
    // table.
    声明表->setRowCount(int(rule.声明.size()));
    for (int r = 0; r < rule.声明.size(); ++r) {
        声明表->setItem(r, 0, new QTableWidgetItem(rule.声明[r].属性名));
        声明表->setItem(r, 1, new QTableWidgetItem(rule.声明[r].属性值));
    }
    声明表->resizeColumnToContents(0);

    添加按钮 = 新按钮(QStringLiteral("添加"), QStringLiteral("添加"), this);
    删除按钮 = 新按钮(QStringLiteral("删除"), QStringLiteral("删除"), this);
    上移按钮 = 新按钮(QStringLiteral("上移"), QStringLiteral("上移"), this);
    下移按钮 = 新按钮(QStringLiteral("下移"), QStringLiteral("下移"), this);
    auto* rowButtons = new QVBoxLayout;
    for (QPushButton* b : {添加按钮, 删除按钮, 上移按钮, 下移按钮})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(声明表, 1);
    tableRow->addLayout(rowButtons);

    规则文本 = new QPlainTextEdit(this);
    规则文本->setObjectName(QStringLiteral("规则文本"));
    规则文本->setAccessibleName(QStringLiteral("规则文本"));
    规则文本->setReadOnly(true);

    确定按钮 = 新按钮(QStringLiteral("确定"), QStringLiteral("确定"), this);
    取消按钮 = 新按钮(QStringLiteral("取消"), QStringLiteral("取消"), this);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(确定按钮);
    okRow->addWidget(取消按钮);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selectorLabel);
    layout->addWidget(选择符框);
    layout->addWidget(new QLabel(QStringLiteral("声明（属性和值；!important 写在值里）："), this));
    layout->addLayout(tableRow, 2);
    layout->addWidget(new QLabel(QStringLiteral("规则文本："), this));
    layout->addWidget(规则文本, 1);
    layout->addLayout(okRow);
    resize(640, 480);

    // Connected only after the table is filled, so that loading a rule does not rebuild the
    // preview for each cell; the call at the end builds it once.
    connect(选择符框, &QLineEdit::textChanged, this, &RuleEditDialog::更新规则文本);
    connect(声明表, &QTableWidget::itemChanged, this, &RuleEditDialog::更新规则文本);
    connect(添加按钮, &QPushButton::clicked, this, &RuleEditDialog::添加声明);
    connect(删除按钮, &QPushButton::clicked, this, &RuleEditDialog::删除声明);
    connect(上移按钮, &QPushButton::clicked, this, &RuleEditDialog::上移);
    connect(下移按钮, &QPushButton::clicked, this, &RuleEditDialog::下移);
    connect(确定按钮, &QPushButton::clicked, this, &RuleEditDialog::确定);
    connect(取消按钮, &QPushButton::clicked, this, &QDialog::reject);
    更新规则文本();
}

// The text is returned as typed, spaces included. A row with just one side filled, such as an
// empty name with the value "red", is kept so that the check gets to see it; a row holding only
// spaces on both sides is dropped.
规则内容 RuleEditDialog::填写内容() const
{
    规则内容 rule;
    rule.选择符 = 选择符框->text();
    for (int r = 0; r < 声明表->rowCount(); ++r) {
        const QString name = 格文本(声明表, r, 0);
        const QString value = 格文本(声明表, r, 1);
        if (!name.trimmed().isEmpty() || !value.trimmed().isEmpty())
            rule.声明.append({name, value});
    }
    return rule;
}

// Names, values and the selector are trimmed for the preview only; the check and the caller get
// the untrimmed text from 填写内容.
void RuleEditDialog::更新规则文本()
{
    const 规则内容 rule = 填写内容();
    QList<声明内容> declarations;
    for (const 声明内容& d : rule.声明)
        declarations.append({d.属性名.trimmed(), d.属性值.trimmed()});
    规则文本->setPlainText(单条规则文本(rule.选择符.trimmed(), declarations, u"\n"));
}

int RuleEditDialog::当前行() const
{
    return 声明表->currentRow();
}

void RuleEditDialog::设置声明(int row, const QString& name, const QString& value)
{
    for (int c = 0; c < 2; ++c) {
        if (声明表->item(row, c) == nullptr)
            声明表->setItem(row, c, new QTableWidgetItem);
        // Setting the text fires itemChanged, which refreshes the preview, so no explicit call is
        // needed here.
        声明表->item(row, c)->setText(c == 0 ? name : value);
    }
}

void RuleEditDialog::添加声明()
{
    // The new row goes below the current one: with row 1 current it becomes row 2. With no current
    // row (-1) it goes to the end.
    const int row = 当前行() >= 0 ? 当前行() + 1 : 声明表->rowCount();
    声明表->insertRow(row);
    声明表->setItem(row, 0, new QTableWidgetItem);
    声明表->setItem(row, 1, new QTableWidgetItem);
    声明表->setCurrentCell(row, 0);
    // A cell editor is opened only in a dialog on screen; when the dialog is driven without being
    // shown, the row is just added.
    if (isVisible())
        声明表->editItem(声明表->item(row, 0));
    更新规则文本();
}

void RuleEditDialog::删除声明()
{
    const int row = 当前行();
    if (row < 0)
        return;
    声明表->removeRow(row);
    // The row that moved up into the gap becomes current, or the new last row if the last was
    // removed: deleting row 2 of 0 to 2 selects min(2, 1) = 1. Pressing the button again thus goes
    // on deleting.
    if (声明表->rowCount() > 0)
        声明表->setCurrentCell(std::min(row, 声明表->rowCount() - 1), 0);
    // Removing a row does not fire itemChanged, so the preview is refreshed by hand.
    更新规则文本();
}

void RuleEditDialog::移动(int by)
{
    const int row = 当前行();
    const int to = row + by;
    // The test of row itself matters: with no current row, -1 + 1 gives the valid target 0.
    if (row < 0 || to < 0 || to >= 声明表->rowCount())
        return;
    const int column = 声明表->currentColumn();
    for (int c = 0; c < 2; ++c) {
        // takeItem hands the item over without deleting it. Both cells are emptied before either
        // is filled, because setItem deletes an item it replaces.
        QTableWidgetItem* a = 声明表->takeItem(row, c);
        QTableWidgetItem* b = 声明表->takeItem(to, c);
        声明表->setItem(row, c, b);
        声明表->setItem(to, c, a);
    }
    // The current cell follows the moved declaration, so repeated clicks carry the same one
    // further.
    声明表->setCurrentCell(to, std::max(column, 0));
    更新规则文本();
}

void RuleEditDialog::上移()
{
    移动(-1);
}

void RuleEditDialog::下移()
{
    移动(1);
}

void RuleEditDialog::确定()
{
    // A cell still being edited counts with what it shows: leaving it commits it.
    const int row = 声明表->currentRow();
    const int column = 声明表->currentColumn();
    声明表->setCurrentCell(-1, -1);
    声明表->setCurrentCell(row, column);
    // Has to come after the commit above, since 填写内容 reads the table's items and not an open cell
    // editor. A refused result also stays in 结果_ until the next try, so it describes an accepted
    // rule only once the dialog has been accepted.
    结果_ = check_(填写内容());
    if (!结果_.ok()) {
        platform::showMessage(this, 结果_.原因, platform::MessageIcon::Warning);
        return;
    }
    accept();
}

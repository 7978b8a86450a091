/*
 * Shows a list of addresses in a non-modal dialog and copies them to the clipboard as text. One
 * window serves for repeated use: each call of 显示网址() replaces the entries and brings the window
 * to the front. The button and the copy shortcut in the list both end in 复制(), which takes its
 * text from 选中文本().
 */
#include "document/url_list_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

UrlListWindow::UrlListWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UrlListWindow"));
    setWindowTitle(QStringLiteral("提取网址"));
    setModal(false);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("网址数"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("网址列表"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    // Lets eventFilter() see the list's key presses before the list handles them.
    list_->installEventFilter(this);
    copy_ = new QPushButton(QStringLiteral("复制"), this);
    copy_->setObjectName(QStringLiteral("复制网址"));
    copy_->setToolTip(QStringLiteral("复制选中的网址（没有选中时复制全部）"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("关闭网址列表"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_, 1);
    buttons->addWidget(copy_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(copy_, &QPushButton::clicked, this, &UrlListWindow::复制);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void UrlListWindow::显示网址(const QStringList& references, const QString& source)
{
    setWindowTitle(QStringLiteral("提取网址 - ") + source);
    // addItems() appends, so the entries of the last call have to go first.
    list_->clear();
    list_->addItems(references);
    count_->setText(QStringLiteral("网址数：") + QString::number(references.size()));
    copy_->setEnabled(!references.isEmpty());
    show();
    // show() alone does not bring forward a window that is already open behind another.
    raise();
    activateWindow();
}

QString UrlListWindow::选中文本() const
{
    QStringList lines;
    // In list order, whatever order the entries were selected in.
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        if (item->isSelected())
            lines << item->text();
    }
    // With nothing selected, the whole list is taken.
    if (lines.isEmpty()) {
        for (int row = 0; row < list_->count(); ++row)
            lines << list_->item(row)->text();
    }
    // Each line ends in CR LF, the last one too: a and b give "a\r\nb\r\n". An empty list gives an
    // empty string, not a lone line break.
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void UrlListWindow::复制()
{
    QApplication::clipboard()->setText(选中文本());
}

bool UrlListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        复制();
        // Stops the event here; otherwise the list's own copying would follow and replace the
        // clipboard text.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

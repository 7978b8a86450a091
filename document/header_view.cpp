/*
 * Creates the header controls on the window passed in and keeps them fitting as sizes change. The
 * constructor only makes and configures them; the window has to place them before the banner is
 * drawn or the captions are shrunk, because both steps read the labels' current sizes. Filling the
 * sheet list appends, so a new document's sheets need the list cleared first. Banner clicks come
 * in through an event filter, since QLabel has no clicked signal.
 */
#include "document/header_view.h"

#include "about/contact_links.h"
#include "document/banner.h"
#include "document/view_style.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

void 缩小字号以容纳(QLabel* label)
{
    QFont font = label->font();
    // Goes down half a point at a time until the text fits or the size is 6 or less. A font set in
    // pixels reports a point size of -1 and so is left alone.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

}  // namespace

HeaderView::HeaderView(QWidget* window)
{
    banner_ = new QLabel(window);
    banner_->setObjectName(QStringLiteral("Image1"));
    banner_->setToolTip(QStringLiteral("作者网站"));
    banner_->setCursor(Qt::PointingHandCursor);
    banner_->installEventFilter(this);

    addressLabel_ = new QLabel(QStringLiteral("文件或网址:"), window);
    address_ = 新文本框(window, QStringLiteral("Text1"));
    address_->setReadOnly(true);
    sheetsLabel_ = new QLabel(QStringLiteral("多个文件或网页CSS:"), window);
    sheets_ = new QComboBox(window);
    sheets_->setObjectName(QStringLiteral("Combo1"));
    sheets_->setEditable(false);
}

void HeaderView::更新横幅(qreal devicePixelRatio)
{
    if (banner_->pixmap().size() != banner_->size())
        banner_->setPixmap(绘制横幅(banner_->size(), devicePixelRatio));
}

void HeaderView::适应标签()
{
    for (QLabel* label : {addressLabel_, sheetsLabel_})
        缩小字号以容纳(label);
}

void HeaderView::清空样式表()
{
    sheets_->clear();
}

void HeaderView::填入样式表(const QList<样式表条目>& sheets)
{
    for (const 样式表条目& entry : sheets)
        sheets_->addItem(entry.entry);
    if (sheets_->count() > 0)
        sheets_->setCurrentIndex(0);
}

bool HeaderView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == banner_ && event->type() == QEvent::MouseButtonRelease) {
        // A release of another button is consumed as well, but opens nothing.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            新窗口打开网址(contact::主页网址());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

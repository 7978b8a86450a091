/*
 * Paints the header banner from left to right: a green gradient, a white shoot in a square as wide
 * as the banner is high, then the program's title. Lengths are fractions of the height, so the
 * drawing scales with it.
 */
#include "document/banner.h"

#include "platform/application.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap 绘制横幅(const QSize& size, qreal devicePixelRatio)
{
    // Allocated in device pixels but painted in logical ones: 300 x 40 at ratio 2 gives 600 x 80
    // pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // An empty size makes a null pixmap, which a painter cannot draw on.
    if (size.isEmpty())
        return pixmap;

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size.width(), size.height());
    QLinearGradient fill(area.topLeft(), area.topRight());
    fill.setColorAt(0.0, QColor(46, 125, 50));
    fill.setColorAt(1.0, QColor(165, 214, 167));
    p.fillRect(area, fill);

    // A young rice shoot: two leaves on a stem, at the left end.
    const qreal h = area.height();
    p.setPen(QPen(QColor(255, 255, 255, 220), std::max<qreal>(1.0, h / 14)));
    p.drawLine(QPointF(h * 0.5, h * 0.9), QPointF(h * 0.5, h * 0.25));
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(h * 0.15, h * 0.3, h * 0.35, h * 0.18));
    p.drawEllipse(QRectF(h * 0.5, h * 0.15, h * 0.35, h * 0.18));

    QFont font = p.font();
    font.setBold(true);
    // At height 40 the letters are 22 pixels high; 8 is the floor for very low banners.
    font.setPixelSize(std::max(8, int(h * 0.55)));
    p.setFont(font);
    p.setPen(Qt::white);
    // The text starts one height in, clear of the right leaf, which ends at 0.85 of the height.
    p.drawText(area.adjusted(h, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               platform::应用程序标题);
    return pixmap;
}

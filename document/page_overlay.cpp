/*
 * Keeps the marks in page coordinates and paints them over the view. Each setter replaces its own
 * state and asks for a repaint; paintEvent then scales the rectangles by the current zoom. Nothing
 * is stored scaled, so zoom and rectangles may be set in any order.
 */
#include "document/page_overlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

PageOverlay::PageOverlay(QWidget* view) : QWidget(view)
{
    setObjectName(QStringLiteral("页面标注"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PageOverlay::setZoom(double zoom)
{
    // Zero, negative and NaN factors all become 1.0, so the marks cannot collapse or flip.
    zoom_ = zoom > 0 ? zoom : 1.0;
    update();
}

void PageOverlay::setHover(std::optional<QRectF> rect, const QString& label)
{
    hover_ = rect;
    hoverLabel_ = label;
    update();
}

void PageOverlay::setPicked(std::optional<QRectF> rect)
{
    picked_ = rect;
    update();
}

void PageOverlay::setMatches(std::vector<QRectF> rects)
{
    matches_ = std::move(rects);
    update();
}

void PageOverlay::clearMatches()
{
    matches_.clear();
    update();
}

QRectF PageOverlay::toWidget(const QRectF& css) const
{
    return QRectF(css.x() * zoom_, css.y() * zoom_, css.width() * zoom_, css.height() * zoom_);
}

void PageOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!matches_.empty()) {
        QPen pen(QColor(200, 0, 160), 1.5, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(QColor(200, 0, 160, 28));
        for (const QRectF& r : matches_)
            p.drawRect(toWidget(r).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (picked_) {
        p.setPen(QPen(QColor(230, 120, 0), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the 2-pixel line ends at the box's edge.
        p.drawRect(toWidget(*picked_).adjusted(1, 1, -1, -1));
    }
    if (hover_) {
        const QRectF r = toWidget(*hover_);
        p.setPen(QPen(QColor(30, 110, 220), 1));
        p.setBrush(QColor(60, 140, 230, 70));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        if (!hoverLabel_.isEmpty()) {
            // The label sits above the box, or below it at the top of the view, inside the view.
            const QFontMetrics fm(font());
            const QSize size(fm.horizontalAdvance(hoverLabel_) + 12, fm.height() + 6);
            qreal y = r.top() - size.height() - 2;
            // With a label 20 high, a box from 10 to 50 gives y = -12, so the label moves to 52; a
            // view 60 high holds it at 40.
            if (y < 0)
                y = std::min(r.bottom() + 2, qreal(height() - size.height()));
            // The inner max keeps the upper bound at 0 or more when the label is wider than the
            // view; std::clamp needs ordered bounds.
            const qreal x = std::clamp(r.left(), qreal(0), std::max(qreal(0), qreal(width() - size.width())));
            const QRectF box(QPointF(x, std::max(qreal(0), y)), size);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 40, 48, 230));
            p.drawRoundedRect(box, 3, 3);
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, hoverLabel_);
        }
    }
}

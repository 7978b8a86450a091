#pragma once
// What the page tab draws over the visible page: the element under the pointer while an
// element is being picked (its box, and a label with its tag, id, classes and size), the
// element picked, and the outlines of every element a rule matches. It is drawn by Qt on a
// widget over the view, never into the page: nothing is added to the page's document, so
// nothing of what the page's selectors match (:last-child, "*", sibling selectors, counts)
// changes, and the page's own scripts never see it. It takes no input: the pointer goes to the
// page, or to the picking, through the view.
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class PageOverlay : public QWidget {
    Q_OBJECT
public:
    explicit PageOverlay(QWidget* view);

    // Rectangles are in CSS pixels of the page's viewport; zoom is the view's zoom factor.
    void setZoom(double zoom);
    void setHover(std::optional<QRectF> rect, const QString& label);
    void setPicked(std::optional<QRectF> rect);
    void setMatches(std::vector<QRectF> rects);
    void clearMatches();

    // What is drawn now (for tests).
    std::optional<QRectF> hover() const { return hover_; }
    QString hoverLabel() const { return hoverLabel_; }
    std::optional<QRectF> picked() const { return picked_; }
    const std::vector<QRectF>& matches() const { return matches_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF toWidget(const QRectF& css) const;

    double zoom_ = 1.0;
    std::optional<QRectF> hover_;
    QString hoverLabel_;
    std::optional<QRectF> picked_;
    std::vector<QRectF> matches_;
};

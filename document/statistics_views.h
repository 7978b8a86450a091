#pragma once
// The painted views of the "统计" tab: the specificity graph, the colour palette and the bars of
// counted values. Each holds plain data handed to it and paints only what is visible; none
// reads the rule table itself.
#include "analysis/statistics.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// A colour as CSS writes it, as the screen shows it: hex colours of 3, 4, 6 and 8 digits, the
// named colours, transparent, rgb()/rgba() and hsl()/hsla() with plain numbers; nothing for the
// rest (currentcolor, system colours, lab(), color-mix(), var() ...), which the palette shows
// as text.
std::optional<QColor> 屏幕颜色(QStringView css);

// The hue group a colour is shown in: 0 grey (little saturation) or transparent, then red,
// orange, yellow, green, cyan, blue, purple, pink; 9 for a colour the screen cannot show.
int 色系(const std::optional<QColor>& colour);
QString 色系名(int group);

// Specificity in source order: selector index across, a*100 + b*10 + c up the side, each pixel
// column drawn as high as its most specific selector, so that a spike is one selector that
// stands out. Hovering tells the selector; a click picks the rule of the column's most specific
// selector.
class SpecificityGraph : public QWidget {
    Q_OBJECT
public:
    explicit SpecificityGraph(QWidget* parent = nullptr);

    void setSequence(std::vector<analysis::Specificity> sequence, std::vector<qsizetype> rules);
    // Says what a rule is in the tooltip (its selector).
    void setDescribe(std::function<QString(qsizetype rule)> describe) { m_describe = std::move(describe); }

    // The selector a point of the graph stands for (-1 for none): the most specific one of the
    // pixel column under x.
    qsizetype selectorAt(int x) const;
    QRect plotArea() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void ruleClicked(qsizetype rule);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static quint64 score(const analysis::Specificity& s);
    void fitColumns() const;

    std::vector<analysis::Specificity> m_sequence;
    std::vector<qsizetype> m_rules;
    quint64 m_maxScore = 0;
    std::function<QString(qsizetype)> m_describe;
    // Per pixel column of the plot: the index of its most specific selector (-1: none).
    mutable std::vector<qsizetype> m_columns;
    mutable int m_columnsFor = -1;
};

// The colours as swatches grouped by hue, each with its count under it; hovering tells the
// value as written, its count and the properties it appears in. A group shows its most used
// colours only, and says how many it has.
class ColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit ColorPalette(QWidget* parent = nullptr);

    void setColors(const QList<analysis::ColorCount>& colors);
    qsizetype swatchCount() const { return qsizetype(m_swatches.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Swatch {
        QString value;
        qsizetype count = 0;
        QStringList properties;
        std::optional<QColor> colour;
        int group = 0;
        QRect rect;  // where it was laid out last
    };
    struct Row {
        int group = 0;
        int top = 0;
    };
    int layOut(int width);  // places the swatches; returns the height used

    std::vector<Swatch> m_swatches;  // in group order, each group by lightness
    std::array<qsizetype, 10> m_groupSizes{};  // the colours of each group, shown or not
    std::vector<Row> m_rows;          // the group headings
    int m_laidOutFor = -1;
};

// Counted values as horizontal bars, most first: the value, a bar as long as its share of the
// largest count, and the count.
class CountBars : public QWidget {
    Q_OBJECT
public:
    explicit CountBars(QWidget* parent = nullptr);

    // Shows at most limit values; a last line says how many more there are.
    void setCounts(const QList<analysis::Count>& counts, qsizetype limit = 30);
    qsizetype shown() const { return qsizetype(m_counts.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;

    QList<analysis::Count> m_counts;
    qsizetype m_more = 0;
};

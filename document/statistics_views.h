#pragma once
// The painted views of the "统计" tab: the specificity graph, the colour palette and the bars of
// counted values. Each holds plain data handed to it and paints only what is visible; none
// reads the rule table itself.
//
// Assistive technology reads each of them as a table (QAccessible's table interface), one row
// per bar or swatch, each cell named by its text: what a screen reader finds is what the view
// paints.
#include "analysis/statistics.h"

#include <QColor>
#include <QList>
#include <QStringList>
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

// What a painted view offers to assistive technology: its figures as a table. The version
// changes whenever the rows do.
class FigureTable {
public:
    virtual ~FigureTable() = default;
    virtual QString tableSummary() const = 0;
    virtual QStringList tableColumns() const = 0;
    virtual int tableRowCount() const = 0;
    virtual QString tableCell(int row, int column) const = 0;
    // Where the row's bar or swatch is painted, in the view's coordinates.
    virtual QRect tableRowRect(int row) const = 0;
    quint64 tableVersion() const { return version_; }

protected:
    void tableChanged();

private:
    quint64 version_ = 0;
};

// Specificity in source order: selector index across, a*100 + b*10 + c up the side. While the
// selectors fit, each has a bar of its own, a few pixels wide (a small sheet's graph does not
// dwindle to hairlines); beyond that each pixel column is a bar drawn as high as its most
// specific selector, so that a spike is one selector that stands out. Hovering tells the
// selector; a click picks the rule of the bar's most specific selector.
class SpecificityGraph : public QWidget, public FigureTable {
    Q_OBJECT
public:
    explicit SpecificityGraph(QWidget* parent = nullptr);

    // What the graph draws: the specificities in source order and their rules; beyond a
    // 65 536 selectors, the highest of each run of step selectors (made on a worker: sample).
    struct Sample {
        qsizetype count = 0;   // the selectors
        qsizetype step = 1;    // the selectors an entry stands for
        std::vector<analysis::Specificity> best;
        std::vector<qsizetype> rules;
        std::vector<qsizetype> positions;  // each entry's selector; empty while step is 1
    };
    static Sample sample(const analysis::SpecificitySequence& sequence, const analysis::RuleNumbers& rules);
    void setSample(Sample sample);
    void setSequence(std::vector<analysis::Specificity> sequence, std::vector<qsizetype> rules);
    // Says what a rule is in the tooltip (its selector).
    void setDescribe(std::function<QString(qsizetype rule)> describe) { m_describe = std::move(describe); }

    // The selector a point of the graph stands for (-1 for none): the most specific one of the
    // bar under x.
    qsizetype selectorAt(int x) const;
    // The bar that shows selector i (an empty rectangle for none).
    QRect barRect(qsizetype i) const;
    QRect plotArea() const;

    QString tableSummary() const override;
    QStringList tableColumns() const override;
    int tableRowCount() const override;
    QString tableCell(int row, int column) const override;
    QRect tableRowRect(int row) const override;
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
    // A bar: the selectors it stands for and the most specific of them, and where it is drawn
    // (from the plot's left edge).
    struct Bar {
        qsizetype first = 0;
        qsizetype last = 0;
        qsizetype best = 0;
        int x = 0;
        int width = 1;
    };
    static quint64 score(const analysis::Specificity& s);
    void fitBars() const;
    qsizetype barAt(int x) const;
    QRect barArea(const Bar& bar) const;

    // The selector entry e stands for, and the first and last of its run.
    qsizetype position(qsizetype e) const;
    qsizetype runStart(qsizetype e) const { return e * m_sample.step; }
    qsizetype runEnd(qsizetype e) const { return std::min(m_sample.count, (e + 1) * m_sample.step) - 1; }

    Sample m_sample;
    quint64 m_maxScore = 0;
    std::function<QString(qsizetype)> m_describe;
    mutable std::vector<Bar> m_bars;
    mutable int m_barsFor = -1;  // the plot width they were fitted to
};

// The colours as swatches grouped by hue, each with its count under it; hovering tells the
// value as written, its count and the properties it appears in; a click asks for the rules
// that use the colour (colorClicked). A group shows its most used colours only, and says how
// many it has. A colour the screen cannot show is its text, cut in the middle when too long.
class ColorPalette : public QWidget, public FigureTable {
    Q_OBJECT
public:
    explicit ColorPalette(QWidget* parent = nullptr);

    void setColors(const QList<analysis::ColorCount>& colors);
    qsizetype swatchCount() const { return qsizetype(m_swatches.size()); }
    // The colour of swatch i as written, and where it is (laid out for the current width).
    QString swatchValue(qsizetype i) const;
    QRect swatchRect(qsizetype i) const;
    // The text a swatch of a colour the screen cannot show paints (the whole value when it
    // fits); its tooltip has the whole value.
    QString swatchText(qsizetype i) const;
    QString swatchToolTip(qsizetype i) const;
    qsizetype swatchAt(const QPoint& pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    QString tableSummary() const override;
    QStringList tableColumns() const override;
    int tableRowCount() const override;
    QString tableCell(int row, int column) const override;
    QRect tableRowRect(int row) const override;

Q_SIGNALS:
    void colorClicked(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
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
    void layOutForWidth() const;  // for the current width, when not done yet

    std::vector<Swatch> m_swatches;  // in group order, each group by lightness
    std::array<qsizetype, 10> m_groupSizes{};  // the colours of each group, shown or not
    std::vector<Row> m_rows;          // the group headings
    int m_laidOutFor = -1;
};

// Counted values as horizontal bars, most first: the value (cut in the middle when too long, the
// whole of it in the tooltip), a bar as long as its share of the largest count, and the count.
class CountBars : public QWidget, public FigureTable {
    Q_OBJECT
public:
    explicit CountBars(QWidget* parent = nullptr);

    // Shows at most limit values; a last line says how many more there are.
    void setCounts(const QList<analysis::Count>& counts, qsizetype limit = 30);
    qsizetype shown() const { return qsizetype(m_counts.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QString tableSummary() const override;
    QStringList tableColumns() const override;
    int tableRowCount() const override;
    QString tableCell(int row, int column) const override;
    QRect tableRowRect(int row) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowHeight() const;

    QList<analysis::Count> m_counts;
    qsizetype m_more = 0;
};

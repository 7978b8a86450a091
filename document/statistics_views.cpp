/*
 * Turns CSS colour text into screen colours and hue groups, and paints three summaries of plain
 * data: a column graph, a swatch palette and a bar list. The setters store their data and schedule
 * a repaint; positions are worked out later from the widget's width. The graph and the palette
 * keep those positions together with the width they were made for, and setting new data resets
 * that width to -1 so that they are worked out again. Painting and mouse handling read the same
 * positions, so a tooltip or click matches what was drawn. Both the palette and the bars rely on
 * lists that come most used first.
 */
#include "document/statistics_views.h"

#include "analysis/statistics_report.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int kSwatch = 34;       // a swatch's square, in pixels
constexpr int kCellWidth = 46;    // a swatch with its gaps
constexpr int kTextSwatch = 200;  // a colour shown as its text
// The most swatches a group shows (a framework has thousands of colours; the tab stays short).
constexpr qsizetype kSwatchesShown = 96;
constexpr qsizetype kTextSwatchesShown = 24;
// The 22 pixels beyond the 34 of the swatch hold the count and the gap to the next row.
constexpr int kCellHeight = 56;   // a swatch with its count under it
constexpr int kHeading = 22;      // a group's heading line
constexpr int kGraphLeft = 44;    // room for the figures up the side
constexpr int kGraphBottom = 22;  // room for the line under the graph

// Returns -1 for a character that is no hex digit, which hexColor() takes as the sign to reject
// the whole value.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Takes the digits without the leading #. One bad digit, or a length other than 3, 4, 6 or 8,
// gives nothing; that covers an empty string too.
std::optional<QColor> hexColor(QStringView digits)
{
    QList<int> v;
    for (const QChar c : digits) {
        const int h = hexValue(c);
        if (h < 0)
            return std::nullopt;
        v.append(h);
    }
    switch (v.size()) {
    case 3:
    case 4:
        // The short form doubles each digit, and multiplying by 17 does the same: a is 10, 10 * 17
        // = 170, which is 0xAA. Without a fourth digit the colour is opaque.
        return QColor(v[0] * 17, v[1] * 17, v[2] * 17, v.size() == 4 ? v[3] * 17 : 255);
    case 6:
    case 8:
        return QColor(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], v.size() == 8 ? v[6] * 16 + v[7] : 255);
    default:
        return std::nullopt;
    }
}

// The arguments of rgb() or hsl(), legacy (commas) or modern (spaces, "/ alpha").
QStringList colorArguments(QStringView inner)
{
    // Commas and the slash become spaces and empty parts are dropped, so "1, 2, 3" and "1 2 3/50%"
    // split alike, the latter into four parts. The slash leaves no trace: alpha is known only by
    // being the fourth part.
    QString text = inner.toString();
    text.replace(u',', u' ').replace(u'/', u' ');
    return text.split(u' ', Qt::SkipEmptyParts);
}

// A number, or a percentage of full (full for 100%); nothing for anything else.
std::optional<double> amount(const QString& text, double full)
{
    bool ok = false;
    if (text.endsWith(u'%')) {
        // Only a percentage is scaled by full: with full 255, "50%" gives 127.5 while "50" stays
        // 50. Nothing is clamped here; functionColor() does that.
        const double v = text.chopped(1).toDouble(&ok);
        return ok ? std::optional<double>(v * full / 100.0) : std::nullopt;
    }
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// An angle in degrees, from 0 up to but not including 360; a number without a unit is taken as
// degrees. The text is a copy because the unit is cut off it.
std::optional<double> hue(QString text)
{
    double scale = 1;
    // The order matters: "100grad" also ends in "rad", so grad has to be tried first. Otherwise
    // "100g" would be left, which is no number.
    for (const auto& [unit, factor] : {std::pair{"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / std::numbers::pi}, {"turn", 360.0}}) {
        if (text.endsWith(QLatin1StringView(unit))) {
            text.chop(qsizetype(std::strlen(unit)));
            scale = factor;
            break;
        }
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The inner fmod keeps the sign of a negative angle, so a full turn is added and the remainder
    // taken again: -30 gives 330, and 390 gives 30.
    return ok ? std::optional<double>(std::fmod(std::fmod(v * scale, 360.0) + 360.0, 360.0)) : std::nullopt;
}

// Expects the name in lower case and the text between the parentheses. Three parts or four are
// accepted, the fourth being alpha; a part that cannot be read makes the whole colour nothing
// rather than a guess.
std::optional<QColor> functionColor(const QString& name, QStringView inner)
{
    const QStringList args = colorArguments(inner);
    if (args.size() != 3 && args.size() != 4)
        return std::nullopt;
    const std::optional<double> alpha = args.size() == 4 ? amount(args[3], 1.0) : std::optional<double>(1.0);
    if (!alpha)
        return std::nullopt;
    const double a = std::clamp(*alpha, 0.0, 1.0);
    if (name == u"rgb" || name == u"rgba") {
        double c[3];
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> v = amount(args[i], 255.0);
            if (!v)
                return std::nullopt;
            // Out-of-range channels are pulled to the nearest end, as alpha was above: 300 becomes
            // 255 and -5 becomes 0.
            c[i] = std::clamp(*v, 0.0, 255.0);
        }
        return QColor::fromRgbF(float(c[0] / 255), float(c[1] / 255), float(c[2] / 255), float(a));
    }
    const std::optional<double> h = hue(args[0]);
    const std::optional<double> s = amount(args[1], 1.0);
    const std::optional<double> l = amount(args[2], 1.0);
    // Saturation and lightness must carry a percent sign. amount() would pass a plain 50 through
    // unscaled, and the clamp below would then turn it into full strength.
    if (!h || !s || !l || !args[1].endsWith(u'%') || !args[2].endsWith(u'%'))
        return std::nullopt;
    return QColor::fromHslF(float(*h / 360.0), float(std::clamp(*s, 0.0, 1.0)), float(std::clamp(*l, 0.0, 1.0)), float(a));
}

}  // namespace

std::optional<QColor> 屏幕颜色(QStringView css)
{
    const QStringView value = css.trimmed();
    if (value.startsWith(u'#'))
        return hexColor(value.sliced(1));
    // Names and functions are compared in lower case. The hex branch above needs no such step,
    // since hexValue() takes both cases.
    const QString lower = value.toString().toLower();
    if (lower == u"transparent")
        return QColor(0, 0, 0, 0);
    const qsizetype open = lower.indexOf(u'(');
    // The inner length leaves out the name and both parentheses: "rgb(1,2,3)" has 10 characters
    // with the parenthesis at 3, so 10 - 3 - 2 = 5 are passed on. The view stays valid because
    // lower outlives the call.
    if (open > 0 && lower.endsWith(u')'))
        return functionColor(lower.left(open), QStringView(lower).sliced(open + 1, lower.size() - open - 2));
    if (open < 0 && QColor::isValidColorName(lower) && lower != u"currentcolor")
        return QColor::fromString(lower);
    return std::nullopt;
}

int 色系(const std::optional<QColor>& colour)
{
    if (!colour)
        return 9;
    const QColor& c = *colour;
    // These tests come before the hue is read: near black, near white or with little saturation, a
    // hue says little to the eye, and a pure grey has none (hslHue() gives -1).
    if (c.alpha() == 0 || c.hslSaturationF() < 0.15 || c.lightnessF() < 0.06 || c.lightnessF() > 0.97)
        return 0;
    // Where each hue group ends, from red (which also takes the hues from 345 on) to pink.
    static constexpr int kEnds[] = {15, 45, 70, 160, 200, 255, 290, 345};
    const int h = c.hslHue();
    // Each end is exclusive, and the position in the table plus one is the group: hue 120 is not
    // below 15, 45 or 70 but is below 160, the fourth entry, so it falls in group 4, green. Hue 15
    // is already orange.
    for (int group = 0; group < int(std::size(kEnds)); ++group) {
        if (h < kEnds[group])
            return group + 1;
    }
    return 1;
}

QString 色系名(int group)
{
    // The order must match the group numbers 色系() returns, with 9 last. A new group also means
    // changing the clamp below, m_groupSizes and the tests for 9 in the palette.
    static const char* const kNames[] = {"灰色与透明", "红色", "橙色", "黄色", "绿色", "青色", "蓝色", "紫色", "粉色",
                                         "其他写法（屏幕上无法直接显示）"};
    return QString::fromUtf8(kNames[std::clamp(group, 0, 9)]);
}

// ---------------------------------------------------------------------------------------------

SpecificityGraph::SpecificityGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SpecificityGraph"));
    setAccessibleName(QStringLiteral("特异性图"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

quint64 SpecificityGraph::score(const analysis::Specificity& s)
{
    // The casts come before the multiplications, so the sums are done in 64 bits. An a, b, c of 1,
    // 2, 3 scores 123.
    return quint64(s.a) * 100 + quint64(s.b) * 10 + s.c;
}

// The two lists run in parallel: entry i of rules is the number of the rule that selector i
// belongs to. The highest score is taken once here because the painting scales every column by it.
void SpecificityGraph::setSequence(std::vector<analysis::Specificity> sequence, std::vector<qsizetype> rules)
{
    m_sequence = std::move(sequence);
    m_rules = std::move(rules);
    m_maxScore = 0;
    for (const analysis::Specificity& s : m_sequence)
        m_maxScore = std::max(m_maxScore, score(s));
    m_columnsFor = -1;
    update();
}

QSize SpecificityGraph::sizeHint() const
{
    return {600, 200};
}

QSize SpecificityGraph::minimumSizeHint() const
{
    return {200, 120};
}

QRect SpecificityGraph::plotArea() const
{
    // Both sides are kept at 1 or more, so a tiny widget still has a column to fill. At 600 by 200
    // the plot is 548 by 172.
    return QRect(kGraphLeft, 6, std::max(1, width() - kGraphLeft - 8), std::max(1, height() - 6 - kGraphBottom));
}

void SpecificityGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_columnsFor = -1;
}

// Rebuilds the columns only when the plot's width has changed or setSequence() has reset it. It is
// const, working on mutable members, so that selectorAt() can call it as well as the painting.
void SpecificityGraph::fitColumns() const
{
    const int columns = plotArea().width();
    if (m_columnsFor == columns)
        return;
    m_columns.assign(size_t(columns), -1);
    const qsizetype n = qsizetype(m_sequence.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Spreads the n selectors evenly over the width; as i is below n, x stays below columns.
        // With 1000 selectors on 548 columns, number 500 lands in column 274. With fewer selectors
        // than columns, some columns stay at -1.
        const size_t x = size_t(i * columns / n);
        qsizetype& best = m_columns[x];
        // The strict comparison keeps the earliest selector in source order when scores are equal.
        if (best < 0 || score(m_sequence[size_t(best)]) < score(m_sequence[size_t(i)]))
            best = i;
    }
    m_columnsFor = columns;
}

qsizetype SpecificityGraph::selectorAt(int x) const
{
    if (m_sequence.empty())
        return -1;
    fitColumns();
    const QRect plot = plotArea();
    const int column = x - plot.left();
    if (column < 0 || column >= plot.width())
        return -1;
    // A thin graph of many columns: the nearest column that holds a selector.
    for (int d = 0; d < 4; ++d) {
        // Looks up to three pixels to either side, the left one first at equal distance; farther
        // from a drawn column the answer is -1.
        for (const int c : {column - d, column + d}) {
            if (c >= 0 && c < int(m_columns.size()) && m_columns[size_t(c)] >= 0)
                return m_columns[size_t(c)];
        }
    }
    return -1;
}

void SpecificityGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRect plot = plotArea();
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm(font());
    // At least 1, since the heights are divided by it and a sheet of nothing but zero scores has a
    // maximum of 0.
    const quint64 top = std::max<quint64>(m_maxScore, 1);
    p.drawText(QRect(0, plot.top(), kGraphLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignTop, QString::number(top));
    p.drawText(QRect(0, plot.bottom() - fm.height(), kGraphLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("0"));
    p.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), kGraphBottom - 2), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("选择符（按源顺序，共 %1 个）　高度：a×100 + b×10 + c").arg(m_sequence.size()));
    if (m_sequence.empty())
        return;
    fitColumns();
    for (int x = 0; x < int(m_columns.size()); ++x) {
        const qsizetype i = m_columns[size_t(x)];
        if (i < 0)
            continue;
        const analysis::Specificity& s = m_sequence[size_t(i)];
        // The highest score reaches exactly the top row: with a plot 172 high and a top of 123, a
        // score of 123 gives 171 and a score of 10 gives 14. A height of 0 is raised to 1 below,
        // so such a selector still leaves a mark.
        const int h = int(std::lround(double(score(s)) * (plot.height() - 1) / double(top)));
        // Red where an id counts, blue for classes, grey for types alone.
        p.setPen(s.a > 0 ? QColor(0xD0, 0x30, 0x30) : s.b > 0 ? QColor(0x30, 0x60, 0xC0) : QColor(0x90, 0x90, 0x90));
        p.drawLine(plot.left() + x, plot.bottom(), plot.left() + x, plot.bottom() - std::max(h, 1));
    }
}

void SpecificityGraph::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const qsizetype i = selectorAt(int(event->position().x()));
    // What goes out is the rule's number from m_rules, not the selector's index; one rule can
    // stand behind several selectors.
    if (i >= 0 && size_t(i) < m_rules.size())
        emit ruleClicked(m_rules[size_t(i)]);
}

bool SpecificityGraph::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype i = selectorAt(help->pos().x());
        if (i < 0) {
            QToolTip::hideText();
        } else {
            const qsizetype rule = m_rules[size_t(i)];
            QString text = QStringLiteral("第 %1 个选择符，规则 %2，特异性 %3")
                               .arg(i + 1).arg(rule).arg(analysis::specificityText(m_sequence[size_t(i)]));
            // The description is optional: without setDescribe() the function is empty, and
            // calling it would throw.
            if (m_describe)
                text += u'\n' + m_describe(rule);
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

ColorPalette::ColorPalette(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorPalette"));
    setAccessibleName(QStringLiteral("颜色"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height follows from the width, as narrower palettes need more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ColorPalette::setColors(const QList<analysis::ColorCount>& colors)
{
    m_swatches.clear();
    m_groupSizes.fill(0);
    // The most used colours of each group (the list comes most used first).
    for (const analysis::ColorCount& c : colors) {
        const std::optional<QColor> colour = 屏幕颜色(c.value);
        const int group = 色系(colour);
        // The size is counted up for every colour, but a swatch is kept only while the earlier
        // count is below the limit. With 100 blues the group size is 100 and 96 swatches are kept,
        // which is how the heading knows that some are left out.
        if (m_groupSizes[size_t(group)]++ < (group == 9 ? kTextSwatchesShown : kSwatchesShown))
            m_swatches.push_back(Swatch{c.value, c.count, c.properties, colour, group, {}});
    }
    // By group, then light to dark, then by count.
    std::stable_sort(m_swatches.begin(), m_swatches.end(), [](const Swatch& x, const Swatch& y) {
        if (x.group != y.group)
            return x.group < y.group;
        // Colours without a screen value all compare as 0, so the stable sort leaves them in the
        // order they came, most used first.
        const double lx = x.colour ? x.colour->lightnessF() : 0;
        const double ly = y.colour ? y.colour->lightnessF() : 0;
        return lx > ly;
    });
    m_laidOutFor = -1;
    updateGeometry();
    update();
}

// Walks the sorted swatches once, starting a heading at each change of group; a group must
// therefore be contiguous in m_swatches. At width 600 a row holds 592 / 46 = 12 swatches, so a
// single group of 13 takes 22 + 2 * 56 = 134 pixels.
int ColorPalette::layOut(int width)
{
    m_rows.clear();
    int perRow = std::max(1, (width - 8) / kCellWidth);
    int cellWidth = kCellWidth;
    int swatchWidth = kSwatch;
    int y = 0;
    int column = 0;
    int group = -1;
    for (Swatch& s : m_swatches) {
        if (s.group != group) {
            // Closes the last row of the group before; the first group has none to close.
            if (column > 0)
                y += kCellHeight;
            group = s.group;
            // What the screen cannot show is shown as its text, in wider cells.
            swatchWidth = group == 9 ? kTextSwatch : kSwatch;
            cellWidth = swatchWidth + kCellWidth - kSwatch;
            perRow = std::max(1, (width - 8) / cellWidth);
            m_rows.push_back(Row{group, y});
            y += kHeading;
            column = 0;
        } else if (column == perRow) {
            y += kCellHeight;
            column = 0;
        }
        s.rect = QRect(4 + column * cellWidth, y, swatchWidth, kSwatch);
        ++column;
    }
    if (column > 0)
        y += kCellHeight;
    m_laidOutFor = width;
    // An empty palette still gets one line of height for its "no colours" text.
    return std::max(y, kHeading);
}

int ColorPalette::heightForWidth(int width) const
{
    // Asking for a height also moves the stored rectangles to that width. m_laidOutFor records
    // which width they fit, and paintEvent() lays them out again when it is not the real one.
    return const_cast<ColorPalette*>(this)->layOut(width);
}

QSize ColorPalette::sizeHint() const
{
    return {600, heightForWidth(600)};
}

void ColorPalette::paintEvent(QPaintEvent* event)
{
    if (m_laidOutFor != width())
        layOut(width());
    QPainter p(this);
    const QFontMetrics fm(font());
    if (m_swatches.empty()) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("（没有颜色）"));
        return;
    }
    for (const Row& row : m_rows) {
        const qsizetype size = m_groupSizes[size_t(row.group)];
        // Has to use the same limits as setColors(), or the heading would state a number other
        // than that of the swatches below it.
        const qsizetype shown = std::min<qsizetype>(size, row.group == 9 ? kTextSwatchesShown : kSwatchesShown);
        const QString heading = shown < size ? QStringLiteral("%1：最常用的 %2 种（共 %3 种，完整列表见 qinghe-css stats --json）")
                                                   .arg(色系名(row.group)).arg(shown).arg(size)
                                             : QStringLiteral("%1：%2 种").arg(色系名(row.group)).arg(size);
        p.drawText(QRect(4, row.top, width() - 8, kHeading), Qt::AlignLeft | Qt::AlignVCenter, heading);
    }
    const QBrush checks(Qt::lightGray, Qt::Dense5Pattern);
    for (const Swatch& s : m_swatches) {
        // The rectangle is stretched downwards so that a repaint touching only the count under a
        // swatch still draws it.
        if (!s.rect.adjusted(0, 0, 0, kCellHeight).intersects(event->rect()))
            continue;
        if (s.colour) {
            p.fillRect(s.rect, checks);  // shows through transparent colours
            p.fillRect(s.rect, *s.colour);
        }
        p.setPen(palette().color(QPalette::Mid));
        // drawRect() with a thin pen reaches one pixel beyond the rectangle's width and height,
        // hence the -1.
        p.drawRect(s.rect.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        if (!s.colour)
            p.drawText(s.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(s.value, Qt::ElideMiddle, s.rect.width() - 8));
        // Six pixels more on either side make the count as wide as the cell (34 + 12 = 46), so
        // long numbers use the gaps without running into their neighbours.
        p.drawText(QRect(s.rect.left() - 6, s.rect.bottom() + 1, s.rect.width() + 12, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(s.count));
    }
}

bool ColorPalette::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const Swatch& s : m_swatches) {
            if (s.rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("%1\n出现 %2 次\n属性：%3").arg(s.value).arg(s.count).arg(s.properties.join(QStringLiteral("、"))),
                                   this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

CountBars::CountBars(QWidget* parent) : QWidget(parent) {}

// Expects the counts largest first: the cut keeps the head of the list, and paintEvent() takes the
// first entry as the largest.
void CountBars::setCounts(const QList<analysis::Count>& counts, qsizetype limit)
{
    m_counts = counts.mid(0, limit);
    m_more = counts.size() - m_counts.size();
    updateGeometry();
    update();
}

int CountBars::rowHeight() const
{
    return fontMetrics().height() + 6;
}

QSize CountBars::sizeHint() const
{
    // One row more for the line about the rest, and at least one for the text of an empty list: 45
    // values at a limit of 30 need 31 rows.
    const qsizetype rows = std::max<qsizetype>(m_counts.size() + (m_more > 0 ? 1 : 0), 1);
    return {320, int(rows) * rowHeight() + 4};
}

QSize CountBars::minimumSizeHint() const
{
    // The same height as the size hint, so a layout that respects it does not cut rows off; only
    // the width may shrink.
    return {160, sizeHint().height()};
}

void CountBars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int h = rowHeight();
    if (m_counts.isEmpty()) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("（无）"));
        return;
    }
    int labelWidth = 0;
    for (const analysis::Count& c : m_counts)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(c.text));
    // Long labels get at most a third of the width and are elided, which leaves room for the bars.
    labelWidth = std::min(labelWidth + 8, width() / 3);
    // The first count is the largest and so has the most digits; its width is enough for the
    // others.
    const int countWidth = fm.horizontalAdvance(QString::number(m_counts.first().count)) + 8;
    const int barRoom = std::max(10, width() - labelWidth - countWidth - 8);
    const double largest = double(std::max<qsizetype>(m_counts.first().count, 1));
    for (qsizetype i = 0; i < m_counts.size(); ++i) {
        const analysis::Count& c = m_counts[i];
        const int y = int(i) * h + 2;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(0, y, labelWidth - 8, h), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(c.text, Qt::ElideRight, labelWidth - 8));
        // With 200 pixels of room and a largest count of 40, a count of 10 gets 50 pixels. Very
        // small counts keep a visible 2.
        const int bar = std::max(2, int(std::lround(barRoom * double(c.count) / largest)));
        p.fillRect(QRect(labelWidth, y + 3, bar, h - 6), QColor(0x4A, 0x7F, 0xC0));
        p.drawText(QRect(labelWidth + bar + 4, y, countWidth, h), Qt::AlignLeft | Qt::AlignVCenter, QString::number(c.count));
    }
    if (m_more > 0)
        p.drawText(QRect(0, int(m_counts.size()) * h + 2, width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("……另有 %1 项").arg(m_more));
}

/*
 * Paints three statistics figures with Qt widgets: a bar graph of selector specificity, colour
 * swatches grouped by hue, and horizontal bars for counted values. Each view also describes itself
 * as a table through FigureTable, and the accessible classes here turn that table into cells for
 * screen readers. A setter stores the data, marks the cached geometry stale where the view keeps
 * one, calls tableChanged() and then requests a repaint. The graph and the palette work out bars
 * and swatch positions lazily, so painting, mouse hits and table queries first bring the cache up
 * to date for the current width. Table rows, tooltips and clicks index the same stored items that
 * are painted.
 */
#include "document/statistics_views.h"

#include "analysis/statistics_report.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWindow>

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
// Lower than the limit for colour squares because each of these takes a cell over 200 pixels wide,
// so only a few fit on a line.
constexpr qsizetype kTextSwatchesShown = 24;
constexpr int kCellHeight = 56;   // a swatch with its count under it
constexpr int kHeading = 22;      // a group's heading line
constexpr int kGraphLeft = 44;    // room for the figures up the side
constexpr int kGraphBottom = 22;  // room for the line under the graph

// Returns -1 for anything but an ASCII hex digit, which hexColor() takes as a reason to reject the
// whole value.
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

// Takes the digits after the '#'. CSS puts alpha last, so the digits are split by hand here:
// QColor's own eight-digit form expects alpha first. A length other than 3, 4, 6 or 8, including
// no digits, gives nullopt.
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
        // Short forms double each digit, and multiplying by 17 does that: 8 becomes 136, which is
        // 0x88, and f becomes 255. Without a fourth digit the colour is opaque.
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
    QString text = inner.toString();
    // Turning commas and the slash into spaces lets one split serve both syntaxes: "255, 0, 0,
    // 0.5" and "255 0 0 / 0.5" both give four arguments. Empty parts are skipped, so repeated
    // spaces do no harm.
    text.replace(u',', u' ').replace(u'/', u' ');
    return text.split(u' ', Qt::SkipEmptyParts);
}

// A number, or a percentage of full (full for 100%); nothing for anything else.
std::optional<double> amount(const QString& text, double full)
{
    bool ok = false;
    if (text.endsWith(u'%')) {
        // With full at 255, "50%" gives 127.5. A plain number is returned as it stands and is not
        // scaled by full, so alpha "0.5" stays 0.5.
        const double v = text.chopped(1).toDouble(&ok);
        return ok ? std::optional<double>(v * full / 100.0) : std::nullopt;
    }
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Returns degrees brought into one turn. The text is taken by value because the unit is cut off it
// before the number is parsed; a bare number counts as degrees.
std::optional<double> hue(QString text)
{
    double scale = 1;
    // "grad" has to be tried before "rad", since it also ends in "rad": "100grad" would otherwise
    // be cut to "100g" and fail to parse. In this order it gives 100 × 0.9 = 90 degrees.
    for (const auto& [unit, factor] : {std::pair{"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / std::numbers::pi}, {"turn", 360.0}}) {
        if (text.endsWith(QLatin1StringView(unit))) {
            text.chop(qsizetype(std::strlen(unit)));
            scale = factor;
            break;
        }
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    // fmod keeps the sign of its input, hence the added turn and the second fmod: -30 becomes 330,
    // and 400 becomes 40.
    return ok ? std::optional<double>(std::fmod(std::fmod(v * scale, 360.0) + 360.0, 360.0)) : std::nullopt;
}

// Expects a lower-case name and the text between the parentheses. Three arguments mean an opaque
// colour and a fourth is alpha; an argument that does not parse makes the whole result nullopt,
// while numbers beyond the range are clamped.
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
            c[i] = std::clamp(*v, 0.0, 255.0);
        }
        // The float form keeps fractions that whole 0 to 255 channels would lose, such as the
        // 127.5 that comes from 50%.
        return QColor::fromRgbF(float(c[0] / 255), float(c[1] / 255), float(c[2] / 255), float(a));
    }
    const std::optional<double> h = hue(args[0]);
    const std::optional<double> s = amount(args[1], 1.0);
    const std::optional<double> l = amount(args[2], 1.0);
    // Saturation and lightness must be written as percentages, so a bare number is refused even
    // though amount() can read it.
    if (!h || !s || !l || !args[1].endsWith(u'%') || !args[2].endsWith(u'%'))
        return std::nullopt;
    // fromHslF() wants the hue as a fraction of a turn, so 120 degrees is passed as one third.
    return QColor::fromHslF(float(*h / 360.0), float(std::clamp(*s, 0.0, 1.0)), float(std::clamp(*l, 0.0, 1.0)), float(a));
}

}  // namespace

// Turns CSS colour text into a colour that can be painted, or nullopt when it cannot be read as
// one; callers then show the text itself. Spaces around the value and letter case do not matter.
std::optional<QColor> 屏幕颜色(QStringView css)
{
    const QStringView value = css.trimmed();
    if (value.startsWith(u'#'))
        return hexColor(value.sliced(1));
    const QString lower = value.toString().toLower();
    if (lower == u"transparent")
        return QColor(0, 0, 0, 0);
    const qsizetype open = lower.indexOf(u'(');
    // A function name must stand before the parenthesis. The slice drops the name and both
    // parentheses: for "rgb(1 2 3)", 10 characters with '(' at index 3, it takes 5 characters from
    // index 4, "1 2 3".
    if (open > 0 && lower.endsWith(u')'))
        return functionColor(lower.left(open), QStringView(lower).sliced(open + 1, lower.size() - open - 2));
    // Plain words are looked up as colour names. currentcolor is kept out because it depends on
    // the element it is used on and has no fixed colour to show.
    if (open < 0 && QColor::isValidColorName(lower) && lower != u"currentcolor")
        return QColor::fromString(lower);
    return std::nullopt;
}

// Gives a group number from 0 to 9, which also sets the order of the groups in the palette: 0 for
// greys, 1 to 8 by hue, 9 for text without a screen colour. The numbers index the names in 色系名()
// and the palette's group sizes, so the three must change together.
int 色系(const std::optional<QColor>& colour)
{
    if (!colour)
        return 9;
    const QColor& c = *colour;
    // These have to be sorted out before the hue is looked at: a pure grey has no hue, and QColor
    // reports -1 for it, which the loop below would put in the red group. Nearly black, nearly
    // white and fully transparent colours join the greys.
    if (c.alpha() == 0 || c.hslSaturationF() < 0.15 || c.lightnessF() < 0.06 || c.lightnessF() > 0.97)
        return 0;
    // Where each hue group ends, from red (which also takes the hues from 345 on) to pink.
    static constexpr int kEnds[] = {15, 45, 70, 160, 200, 255, 290, 345};
    const int h = c.hslHue();
    // The first end above the hue decides, so an end belongs to the next group: hue 30 gives group
    // 2, and hue 45 gives group 3.
    for (int group = 0; group < int(std::size(kEnds)); ++group) {
        if (h < kEnds[group])
            return group + 1;
    }
    return 1;
}

// The order of the names must match the numbers returned by 色系(). A number outside 0 to 9 is
// clamped to the nearest name.
QString 色系名(int group)
{
    static const char* const kNames[] = {"灰色与透明", "红色", "橙色", "黄色", "绿色", "青色", "蓝色", "紫色", "粉色",
                                         "其他写法（屏幕上无法直接显示）"};
    return QString::fromUtf8(kNames[std::clamp(group, 0, 9)]);
}

// ---------------------------------------------------------------------------------------------
// The painted views as tables for assistive technology

namespace {

constexpr int kMaxBar = 20;  // the widest bar of the specificity graph, in pixels
// Beyond this many selectors (some thousand times the widest plot) the graph is drawn from the
// highest of each run of them.
constexpr qsizetype kSampleEntries = qsizetype(1) << 16;

// A cell of a painted view's table: its text is read from the view whenever it is asked for.
class FigureCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // view and data are the same widget seen through two types. Only view_ can tell that the
    // widget is gone, so data_ may be used only after view_ has been checked.
    FigureCellAccessible(QWidget* view, const FigureTable* data, int row, int column)
        : view_(view), data_(data), row_(row), column_(column)
    {
    }

    bool isValid() const override
    {
        // The null test must come first, as data_ dangles once the widget is destroyed. The row
        // and column are tested against the current table because a client may hold a cell after
        // the data has shrunk.
        return !view_.isNull() && row_ < data_->tableRowCount() && column_ < int(data_->tableColumns().size());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Asks Qt for the view's interface and keeps no pointer to it. table() relies on this too, and
    // indexOfChild() compares the result with its own address.
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
        // Name and value carry the same text, while the description gives the column title, so
        // that a number read aloud can be told from its neighbours.
        case QAccessible::Value:
            return data_->tableCell(row_, column_);
        case QAccessible::Description:
            return data_->tableColumns().value(column_);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The cells of a row share one rectangle, because the row is a single bar or swatch on
        // screen. It is converted to global coordinates, as accessibility clients expect.
        const QRect r = data_->tableRowRect(row_);
        return QRect(view_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = view_.isNull() || !view_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: with two base classes the table cell part lies at a different address
        // from the object's first base, and a void pointer loses the type that would correct it.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<QWidget> view_;
    const FigureTable* data_;
    int row_;
    int column_;
};

// A painted view as a table: its rows and columns those the view gives, the cells made when
// they are first asked for and dropped when the rows change.
class FigureTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Makes a painted widget report the table role. The rows, columns and summary are read from
    // data on each request, and only the cell objects are cached.
    FigureTableAccessible(QWidget* view, const FigureTable* data) : QAccessibleWidget(view, QAccessible::Table), data_(data) {}
    ~FigureTableAccessible() override { clearCells(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return data_->tableSummary();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        // Cells are numbered along the rows: with 4 columns, index 6 is row 1, column 2. Testing
        // the column count first keeps the division from dividing by zero.
        return columns > 0 && index >= 0 && index < childCount() ? cellAt(index / columns, index % columns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessibleTableCellInterface* cell =
            child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        // Accepts only cells of this table. The number it returns is the inverse of the split in
        // child().
        if (cell == nullptr || cell->table() != this)
            return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < rowCount(); ++row) {
            // A point identifies a row but not a column, since the cells of a row share its
            // rectangle, so the first column stands for the row.
            if (data_->tableRowRect(row).contains(local))
                return cellAt(row, 0);
        }
        return nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Returns the cached cell or makes one. The same position gives the same object until the data
    // changes, and a position outside the table gives null.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        // Comparing versions here catches changes for which no event came, since tableChanged()
        // sends one only while accessibility is active. The old cells must go before the lookup
        // below, which would otherwise return them.
        if (version_ != data_->tableVersion()) {
            const_cast<FigureTableAccessible*>(this)->clearCells();
            version_ = data_->tableVersion();
        }
        // Row in the upper 32 bits and column in the lower, so that no two positions share a key:
        // row 2, column 3 gives 0x200000003.
        const quint64 key = (quint64(row) << 32) | quint32(column);
        if (const auto found = cells_.constFind(key); found != cells_.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new FigureCellAccessible(widget(), data_, row, column);
        // Registering hands the cell over to Qt's accessibility cache. The table keeps just the id
        // and must delete the cell through it, as clearCells() does.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return data_->tableColumns().value(column); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return int(data_->tableColumns().size()); }
    int rowCount() const override { return data_->tableRowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { clearCells(); }

private:
    // Deletes the registered cells by their ids and then forgets the ids. Pointers handed out
    // earlier by cellAt() are invalid after this.
    void clearCells()
    {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    const FigureTable* data_;
    mutable QHash<quint64, QAccessible::Id> cells_;
    mutable quint64 version_ = 0;
};

// Qt offers an object under its own class name and then under those of its base classes; this
// answers to the object's own name alone. Null for a widget that is no FigureTable leaves it to
// Qt's other factories.
QAccessibleInterface* figureTableFactory(const QString& key, QObject* object)
{
    auto* view = qobject_cast<QWidget*>(object);
    if (view == nullptr || key != QLatin1StringView(view->metaObject()->className()))
        return nullptr;
    if (const auto* data = dynamic_cast<const FigureTable*>(view))
        return new FigureTableAccessible(view, data);
    return nullptr;
}

void installFigureTableFactory()
{
    // The views' constructors all call this, and the static's initialiser runs on the first call
    // only.
    static const bool installed = [] {
        QAccessible::installFactory(figureTableFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

// To be called after the rows, columns or their rectangles change, once the new data is in place
// and the cached geometry is marked stale, because a client may query the table during the event.
void FigureTable::tableChanged()
{
    // Raised whether or not anyone listens, so that cells cached earlier are dropped the next time
    // cellAt() is asked.
    ++version_;
    if (auto* view = dynamic_cast<QWidget*>(this); view != nullptr && QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

// ---------------------------------------------------------------------------------------------

SpecificityGraph::SpecificityGraph(QWidget* parent) : QWidget(parent)
{
    installFigureTableFactory();
    setObjectName(QStringLiteral("SpecificityGraph"));
    setAccessibleName(QStringLiteral("特异性图"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

// One number for bar height and for picking the highest of a run. Ten classes weigh as much as one
// id: (0,10,0) and (1,0,0) both give 100. Widening before multiplying keeps large counts from
// overflowing.
quint64 SpecificityGraph::score(const analysis::Specificity& s)
{
    return quint64(s.a) * 100 + quint64(s.b) * 10 + s.c;
}

// Reduces a long sequence in one pass to at most kSampleEntries entries, each the highest of a run
// of step selectors, together with its rule and its place in the source.
SpecificityGraph::Sample SpecificityGraph::sample(const analysis::SpecificitySequence& sequence, const analysis::RuleNumbers& rules)
{
    Sample out;
    out.count = qsizetype(sequence.size());
    // Rounded up, so that the limit holds: 200000 selectors give a step of 4 and 50000 entries. An
    // empty sequence still gets step 1, which keeps the divisions valid.
    out.step = std::max<qsizetype>(1, (out.count + kSampleEntries - 1) / kSampleEntries);
    const auto entries = std::size_t((out.count + out.step - 1) / out.step);
    out.best.reserve(entries);
    out.rules.reserve(entries);
    if (out.step > 1)
        out.positions.reserve(entries);
    auto rule = rules.begin();
    qsizetype i = 0;
    for (const analysis::Specificity& s : sequence) {
        // Rules are walked in step with the selectors; where they run out, the rule number is 0.
        const qsizetype r = rule != rules.end() ? *rule : 0;
        if (rule != rules.end())
            ++rule;
        // The first selector of a run opens the entry and later ones replace it only when strictly
        // higher, so a tie keeps the earliest. With step 1 this branch is taken for each selector,
        // and positions stays empty because the entry index is already the source position.
        if (i % out.step == 0) {
            out.best.push_back(s);
            out.rules.push_back(r);
            if (out.step > 1)
                out.positions.push_back(i);
        } else if (score(out.best.back()) < score(s)) {
            out.best.back() = s;
            out.rules.back() = r;
            out.positions.back() = i;
        }
        ++i;
    }
    return out;
}

void SpecificityGraph::setSequence(std::vector<analysis::Specificity> sequence, std::vector<qsizetype> rules)
{
    Sample exact;
    // The count has to be read before the sequence is moved away on the next line.
    exact.count = qsizetype(sequence.size());
    exact.best = std::move(sequence);
    exact.rules = std::move(rules);
    setSample(std::move(exact));
}

void SpecificityGraph::setSample(Sample sample)
{
    m_sample = std::move(sample);
    m_maxScore = 0;
    for (const analysis::Specificity& s : m_sample.best)
        m_maxScore = std::max(m_maxScore, score(s));
    // Must precede tableChanged(), since a listener asking for rows would otherwise get bars
    // fitted to the old data.
    m_barsFor = -1;
    tableChanged();
    update();
}

// Turns an index into the sample into a zero-based place in the source. Bars and rules use sample
// indices, while texts shown to the user and selectorAt() use source positions.
qsizetype SpecificityGraph::position(qsizetype e) const
{
    return m_sample.positions.empty() ? e : m_sample.positions[size_t(e)];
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
    // At 600 by 200 the plot is 548 by 172. Keeping both sides at 1 or more protects fitBars(),
    // which divides by the width, in a very small widget.
    return QRect(kGraphLeft, 6, std::max(1, width() - kGraphLeft - 8), std::max(1, height() - 6 - kGraphBottom));
}

void SpecificityGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width decides which selectors share a bar; the height is read afresh when painting
    // and in barArea().
    if (m_barsFor != plotArea().width()) {
        m_barsFor = -1;
        tableChanged();  // the bars are others now
    }
}

// While every selector has a pixel column of its own, each gets a bar as wide as the plot
// allows (at most kMaxBar); otherwise each pixel column is a bar for the selectors that fall
// on it.
void SpecificityGraph::fitBars() const
{
    const int columns = plotArea().width();
    // m_barsFor holds the plot width the bars were made for, and -1 means they are stale. Bars are
    // therefore rebuilt once per change, however often painting, hit tests and table queries call
    // this.
    if (m_barsFor == columns)
        return;
    m_bars.clear();
    const qsizetype n = qsizetype(m_sample.best.size());
    if (n > 0 && n <= columns) {
        // With 548 columns, 100 entries get bars 5 pixels wide; 10 entries would get 54 and are
        // held to 20, leaving the right of the plot empty.
        const int width = std::clamp(int(columns / n), 1, kMaxBar);
        m_bars.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            m_bars.push_back(Bar{i, i, i, int(i) * width, width});
    } else if (n > columns) {
        m_bars.reserve(size_t(columns));
        for (int x = 0; x < columns; ++x) {
            // The ranges join without gaps or overlaps, because a bar ends just before the next
            // one's start. With 1000 entries on 548 columns, column 0 covers entry 0 and column 1
            // covers entries 1 and 2. More entries than columns means that no range is empty.
            Bar bar{n * x / columns, n * (x + 1) / columns - 1, 0, x, 1};
            bar.best = bar.first;
            for (qsizetype i = bar.first + 1; i <= bar.last; ++i) {
                if (score(m_sample.best[size_t(bar.best)]) < score(m_sample.best[size_t(i)]))
                    bar.best = i;
            }
            m_bars.push_back(bar);
        }
    }
    m_barsFor = columns;
}

// Returns the index of the bar under a widget x coordinate, or -1 beside the bars. One division is
// enough because the bars share one width and start at the plot's left edge.
qsizetype SpecificityGraph::barAt(int x) const
{
    fitBars();
    const int at = x - plotArea().left();
    if (m_bars.empty() || at < 0)
        return -1;
    const Bar& last = m_bars.back();
    if (at >= last.x + last.width)
        return -1;
    return qsizetype(at / m_bars.front().width);
}

QRect SpecificityGraph::barArea(const Bar& bar) const
{
    const QRect plot = plotArea();
    // The full height of the plot rather than the painted height, so that a bar one pixel high has
    // a usable area.
    return QRect(plot.left() + bar.x, plot.top(), bar.width, plot.height());
}

qsizetype SpecificityGraph::selectorAt(int x) const
{
    const qsizetype b = barAt(x);
    return b >= 0 ? position(m_bars[size_t(b)].best) : -1;
}

// Takes a source position, not a sample index, and finds the bar whose run contains it. Without
// such a bar the rectangle is empty.
QRect SpecificityGraph::barRect(qsizetype i) const
{
    fitBars();
    for (const Bar& bar : m_bars) {
        if (i >= runStart(bar.first) && i <= runEnd(bar.last))
            return barArea(bar);
    }
    return {};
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
    // At least 1, as the heights are divided by it; the highest score is 0 when there are no
    // selectors.
    const quint64 top = std::max<quint64>(m_maxScore, 1);
    p.drawText(QRect(0, plot.top(), kGraphLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignTop, QString::number(top));
    p.drawText(QRect(0, plot.bottom() - fm.height(), kGraphLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("0"));
    p.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), kGraphBottom - 2), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("选择符（按源顺序，共 %1 个）　高度：a×100 + b×10 + c").arg(m_sample.count));
    fitBars();
    for (const Bar& bar : m_bars) {
        const analysis::Specificity& s = m_sample.best[size_t(bar.best)];
        // With a plot 172 high and a top score of 200, a score of 50 gives 42.75, rounded to 43
        // pixels. A score of 0 still gets one pixel, so the selector stays visible.
        const int h = std::max(1, int(std::lround(double(score(s)) * (plot.height() - 1) / double(top))));
        // Red where an id counts, blue for classes, grey for types alone; wide bars keep a
        // pixel apart.
        const QColor colour = s.a > 0 ? QColor(0xD0, 0x30, 0x30) : s.b > 0 ? QColor(0x30, 0x60, 0xC0) : QColor(0x90, 0x90, 0x90);
        const int width = bar.width >= 4 ? bar.width - 1 : bar.width;
        p.fillRect(QRect(plot.left() + bar.x, plot.bottom() - h + 1, width, h), colour);
    }
}

void SpecificityGraph::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const qsizetype b = barAt(int(event->position().x()));
    // The sample index is kept here instead of calling selectorAt(), because rules runs parallel
    // to the sample and a source position would pick the wrong entry once selectors are combined.
    const qsizetype e = b >= 0 ? m_bars[size_t(b)].best : -1;
    if (e >= 0 && size_t(e) < m_sample.rules.size())
        emit ruleClicked(m_sample.rules[size_t(e)]);
}

bool SpecificityGraph::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype b = barAt(help->pos().x());
        const qsizetype e = b >= 0 ? m_bars[size_t(b)].best : -1;
        // rules is handed in separately and may be shorter than the sequence, so its own size is
        // checked before it is read.
        if (e < 0 || size_t(e) >= m_sample.rules.size()) {
            QToolTip::hideText();
        } else {
            const qsizetype rule = m_sample.rules[size_t(e)];
            QString text = QStringLiteral("第 %1 个选择符，规则 %2，特异性 %3")
                               .arg(position(e) + 1).arg(rule).arg(analysis::specificityText(m_sample.best[size_t(e)]));
            if (m_describe)
                text += u'\n' + m_describe(rule);
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

QString SpecificityGraph::tableSummary() const
{
    return QStringLiteral("%1 个选择符按源顺序的特异性，共 %2 条柱，最高 %3")
        .arg(m_sample.count)
        .arg(tableRowCount())
        .arg(m_maxScore);
}

QStringList SpecificityGraph::tableColumns() const
{
    return {QStringLiteral("选择符"), QStringLiteral("特异性"), QStringLiteral("规则"), QStringLiteral("序号")};
}

int SpecificityGraph::tableRowCount() const
{
    // A client may ask for the table before the first paint, so the bars are fitted here as well.
    // Rows are bars, not selectors.
    fitBars();
    return int(m_bars.size());
}

QString SpecificityGraph::tableCell(int row, int column) const
{
    fitBars();
    if (row < 0 || size_t(row) >= m_bars.size())
        return {};
    const Bar& bar = m_bars[size_t(row)];
    const qsizetype rule = bar.best < qsizetype(m_sample.rules.size()) ? m_sample.rules[size_t(bar.best)] : 0;
    // Positions are shown counting from 1: a run from 3 to 6 inside reads as 4 to 7. Column 3
    // gives that range and names the selector in it that set the bar's height.
    const qsizetype first = runStart(bar.first) + 1;
    const qsizetype last = runEnd(bar.last) + 1;
    const qsizetype best = position(bar.best) + 1;
    switch (column) {
    case 0:
        return m_describe ? m_describe(rule) : QStringLiteral("第 %1 个选择符").arg(best);
    case 1:
        return analysis::specificityText(m_sample.best[size_t(bar.best)]);
    case 2:
        return QString::number(rule);
    case 3:
        return first == last ? QStringLiteral("第 %1 个").arg(first)
                             : QStringLiteral("第 %1–%2 个中最高的第 %3 个").arg(first).arg(last).arg(best);
    default:
        return {};
    }
}

QRect SpecificityGraph::tableRowRect(int row) const
{
    fitBars();
    return row >= 0 && size_t(row) < m_bars.size() ? barArea(m_bars[size_t(row)]) : QRect();
}

// ---------------------------------------------------------------------------------------------

ColorPalette::ColorPalette(QWidget* parent) : QWidget(parent)
{
    installFigureTableFactory();
    setObjectName(QStringLiteral("ColorPalette"));
    setAccessibleName(QStringLiteral("颜色"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width, so that they ask heightForWidth() and
    // leave room for the wrapped rows.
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
        // The size counts each colour, but only those within the limit become swatches: the 97th
        // colour of a hue group is counted and not stored. The headings use the difference to say
        // how many are left out.
        if (m_groupSizes[size_t(group)]++ < (group == 9 ? kTextSwatchesShown : kSwatchesShown))
            m_swatches.push_back(Swatch{c.value, c.count, c.properties, colour, group, {}});
    }
    // By group, then light to dark, then by count.
    std::stable_sort(m_swatches.begin(), m_swatches.end(), [](const Swatch& x, const Swatch& y) {
        if (x.group != y.group)
            return x.group < y.group;
        // Text without a colour counts as lightness 0, so that group compares equal throughout and
        // the stable sort leaves it in its incoming order, most used first.
        const double lx = x.colour ? x.colour->lightnessF() : 0;
        const double ly = y.colour ? y.colour->lightnessF() : 0;
        return lx > ly;
    });
    m_laidOutFor = -1;
    tableChanged();
    updateGeometry();
    update();
}

// Places the swatches for a given width and returns the height needed. The swatches must already
// be sorted by group, since a change of group starts a new heading.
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
            // Closes the last row of the group before. The column is 0 only ahead of the first
            // group, where there is nothing to close.
            if (column > 0)
                y += kCellHeight;
            group = s.group;
            // What the screen cannot show is shown as its text, in wider cells.
            swatchWidth = group == 9 ? kTextSwatch : kSwatch;
            cellWidth = swatchWidth + kCellWidth - kSwatch;
            // At width 600 there are 12 colour squares to a row (592 / 46) but only 2 text
            // swatches (592 / 212); the 8 pixels are the margins at both sides.
            perRow = std::max(1, (width - 8) / cellWidth);
            m_rows.push_back(Row{group, y});
            y += kHeading;
            // A row is ended only when another swatch follows, so a group that exactly fills its
            // row leaves no blank one. Thirteen squares at width 600 take 22 + 2 × 56 = 134
            // pixels.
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
    // An empty palette still gets the height of a heading, which leaves room for the text painted
    // in place of swatches.
    return std::max(y, kHeading);
}

void ColorPalette::layOutForWidth() const
{
    // Layouts may have asked heightForWidth() about some other width, and that moved the swatches.
    // The rectangles are therefore checked against the real width before they are used.
    if (m_laidOutFor != width())
        const_cast<ColorPalette*>(this)->layOut(width());
}

int ColorPalette::heightForWidth(int width) const
{
    return const_cast<ColorPalette*>(this)->layOut(width);
}

QSize ColorPalette::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QString ColorPalette::swatchValue(qsizetype i) const
{
    return i >= 0 && size_t(i) < m_swatches.size() ? m_swatches[size_t(i)].value : QString();
}

QRect ColorPalette::swatchRect(qsizetype i) const
{
    layOutForWidth();
    return i >= 0 && size_t(i) < m_swatches.size() ? m_swatches[size_t(i)].rect : QRect();
}

QString ColorPalette::swatchText(qsizetype i) const
{
    const QRect r = swatchRect(i);
    // The 8 pixels match the 4 on either side that paintEvent() leaves around the text.
    return fontMetrics().elidedText(swatchValue(i), Qt::ElideMiddle, r.width() - 8);
}

QString ColorPalette::swatchToolTip(qsizetype i) const
{
    if (i < 0 || size_t(i) >= m_swatches.size())
        return {};
    const Swatch& s = m_swatches[size_t(i)];
    return QStringLiteral("%1\n出现 %2 次\n属性：%3\n单击：在“分解规则”页中列出用到它的规则")
        .arg(s.value)
        .arg(s.count)
        .arg(s.properties.join(QStringLiteral("、")));
}

// Finds the swatch itself; the gaps between swatches, the headings and the counts below give -1.
qsizetype ColorPalette::swatchAt(const QPoint& pos) const
{
    layOutForWidth();
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        if (m_swatches[i].rect.contains(pos))
            return qsizetype(i);
    }
    return -1;
}

void ColorPalette::paintEvent(QPaintEvent* event)
{
    layOutForWidth();
    QPainter p(this);
    if (m_swatches.empty()) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("（没有颜色）"));
        return;
    }
    const QFontMetrics fm(font());
    for (const Row& row : m_rows) {
        const qsizetype size = m_groupSizes[size_t(row.group)];
        // The limits must be those of setColors(), or the heading would name a wrong number of
        // swatches.
        const qsizetype shown = std::min<qsizetype>(size, row.group == 9 ? kTextSwatchesShown : kSwatchesShown);
        const QString heading = shown < size ? QStringLiteral("%1：最常用的 %2 种（共 %3 种，完整列表见 qinghe-css stats --json）")
                                                   .arg(色系名(row.group)).arg(shown).arg(size)
                                             : QStringLiteral("%1：%2 种").arg(色系名(row.group)).arg(size);
        p.drawText(QRect(4, row.top, width() - 8, kHeading), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(heading, Qt::ElideMiddle, width() - 8));
    }
    const QBrush checks(Qt::lightGray, Qt::Dense5Pattern);
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        const Swatch& s = m_swatches[i];
        // Skips swatches outside the area being repainted. The rectangle is extended downwards
        // because the count is drawn below the swatch and may need repainting when the swatch does
        // not.
        if (!s.rect.adjusted(0, 0, 0, kCellHeight).intersects(event->rect()))
            continue;
        if (s.colour) {
            p.fillRect(s.rect, checks);  // shows through transparent colours
            p.fillRect(s.rect, *s.colour);
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(s.rect.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        if (!s.colour)
            p.drawText(s.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, swatchText(qsizetype(i)));
        // Six pixels more on either side use up the 12-pixel gap between cells, so wide counts get
        // room without running into a neighbour.
        p.drawText(QRect(s.rect.left() - 6, s.rect.bottom() + 1, s.rect.width() + 12, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(s.count));
    }
}

void ColorPalette::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (const qsizetype i = swatchAt(event->position().toPoint()); i >= 0)
        emit colorClicked(m_swatches[size_t(i)].value);
}

bool ColorPalette::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // With the swatch's rectangle given, Qt hides the tip once the pointer leaves that swatch.
        if (const qsizetype i = swatchAt(help->pos()); i >= 0)
            QToolTip::showText(help->globalPos(), swatchToolTip(i), this, swatchRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QString ColorPalette::tableSummary() const
{
    QStringList groups;
    for (int g = 0; g < int(m_groupSizes.size()); ++g) {
        // These are the full group sizes, so the summary may name more colours than the table has
        // rows.
        if (m_groupSizes[size_t(g)] > 0)
            groups.append(QStringLiteral("%1 %2 种").arg(色系名(g)).arg(m_groupSizes[size_t(g)]));
    }
    return groups.isEmpty() ? QStringLiteral("没有颜色") : QStringLiteral("按色系列出的颜色：") + groups.join(QStringLiteral("，"));
}

QStringList ColorPalette::tableColumns() const
{
    return {QStringLiteral("颜色"), QStringLiteral("次数"), QStringLiteral("色系"), QStringLiteral("属性")};
}

int ColorPalette::tableRowCount() const
{
    return int(m_swatches.size());
}

QString ColorPalette::tableCell(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_swatches.size())
        return {};
    const Swatch& s = m_swatches[size_t(row)];
    switch (column) {
    case 0:
        return s.value;
    case 1:
        return QString::number(s.count);
    case 2:
        return 色系名(s.group);
    case 3:
        return s.properties.join(QStringLiteral("、"));
    default:
        return {};
    }
}

QRect ColorPalette::tableRowRect(int row) const
{
    // Rows are swatches in painted order. swatchRect() brings the layout up to date and returns an
    // empty rectangle for a row out of range.
    return swatchRect(row);
}

// ---------------------------------------------------------------------------------------------

CountBars::CountBars(QWidget* parent) : QWidget(parent)
{
    installFigureTableFactory();
}

// Expects the counts with the largest first, as painting scales the bars by the first one. Those
// beyond limit are dropped and only their number is kept: 30 counts with a limit of 20 leave
// m_more at 10.
void CountBars::setCounts(const QList<analysis::Count>& counts, qsizetype limit)
{
    m_counts = counts.mid(0, limit);
    m_more = counts.size() - m_counts.size();
    tableChanged();
    updateGeometry();
    update();
}

// Read from the current font at each use. Painting, the size hint, the tooltip and the table
// rectangles share it, so they agree on where a row lies.
int CountBars::rowHeight() const
{
    return fontMetrics().height() + 6;
}

QSize CountBars::sizeHint() const
{
    // One line more when some counts were left out, and at least one line for the text shown when
    // there are none.
    const qsizetype rows = std::max<qsizetype>(m_counts.size() + (m_more > 0 ? 1 : 0), 1);
    return {320, int(rows) * rowHeight() + 4};
}

QSize CountBars::minimumSizeHint() const
{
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
    // Labels get the room of the longest, but no more than a third of the width, so that one long
    // value cannot squeeze out the bars.
    labelWidth = std::min(labelWidth + 8, width() / 3);
    // The first count is the largest, so its digits bound the width of the others.
    const int countWidth = fm.horizontalAdvance(QString::number(m_counts.first().count)) + 8;
    const int barRoom = std::max(10, width() - labelWidth - countWidth - 8);
    const double largest = double(std::max<qsizetype>(m_counts.first().count, 1));
    for (qsizetype i = 0; i < m_counts.size(); ++i) {
        const analysis::Count& c = m_counts[i];
        const int y = int(i) * h + 2;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(0, y, labelWidth - 8, h), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(c.text, Qt::ElideMiddle, labelWidth - 8));
        // With 188 pixels of room and a largest count of 50, a count of 10 gives 37.6, rounded to
        // 38. The minimum of 2 keeps rare values visible.
        const int bar = std::max(2, int(std::lround(barRoom * double(c.count) / largest)));
        p.fillRect(QRect(labelWidth, y + 3, bar, h - 6), QColor(0x4A, 0x7F, 0xC0));
        p.drawText(QRect(labelWidth + bar + 4, y, countWidth, h), Qt::AlignLeft | Qt::AlignVCenter, QString::number(c.count));
    }
    if (m_more > 0)
        p.drawText(QRect(0, int(m_counts.size()) * h + 2, width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("……另有 %1 项").arg(m_more));
}

bool CountBars::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The whole value: a long one is cut in the middle on the bar's left.
        const auto* help = static_cast<QHelpEvent*>(event);
        // Rows start 2 pixels down, as in paintEvent(). Points above that need the explicit test,
        // because integer division rounds towards zero and would put them in row 0. The line about
        // further values fails the size check below and gets no tip.
        const int row = help->pos().y() >= 2 ? (help->pos().y() - 2) / rowHeight() : -1;
        if (row >= 0 && row < m_counts.size())
            QToolTip::showText(help->globalPos(), QStringLiteral("%1\n出现 %2 次").arg(m_counts[row].text).arg(m_counts[row].count),
                               this, tableRowRect(row));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QString CountBars::tableSummary() const
{
    if (m_counts.isEmpty())
        return QStringLiteral("（无）");
    return m_more > 0 ? QStringLiteral("最常见的 %1 项，另有 %2 项").arg(m_counts.size()).arg(m_more)
                      : QStringLiteral("共 %1 项").arg(m_counts.size());
}

QStringList CountBars::tableColumns() const
{
    return {QStringLiteral("值"), QStringLiteral("次数")};
}

int CountBars::tableRowCount() const
{
    // The line about left-out values is no row; only the summary mentions it.
    return int(m_counts.size());
}

QString CountBars::tableCell(int row, int column) const
{
    if (row < 0 || row >= m_counts.size())
        return {};
    return column == 0 ? m_counts[row].text : column == 1 ? QString::number(m_counts[row].count) : QString();
}

QRect CountBars::tableRowRect(int row) const
{
    // Does not check the row itself. The accessible cell, childAt() and the tooltip code make sure
    // that the row exists before calling.
    return QRect(0, row * rowHeight() + 2, width(), rowHeight());
}

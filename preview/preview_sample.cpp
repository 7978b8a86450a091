#include "preview/preview_sample.h"

#include "preview/preview.h"

#include <QHash>
#include <QRegularExpression>

#include <utility>

namespace preview {

namespace {

constexpr int kMaxFillers = 64;   // siblings put before or after one element
constexpr int kMaxNodes = 2000;   // elements of one sample

const QString kText = QString::fromUtf16(kSampleText);

bool oneOf(const QString& tag, std::initializer_list<const char16_t*> tags)
{
    for (const char16_t* t : tags)
        if (tag == QStringView(t))
            return true;
    return false;
}

bool isVoid(const QString& tag)
{
    return oneOf(tag, {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link",
                       u"meta", u"param", u"source", u"track", u"wbr"});
}

bool isSvg(const QString& tag)
{
    return oneOf(tag, {u"svg", u"path", u"circle", u"rect", u"ellipse", u"line", u"polyline",
                       u"polygon", u"g", u"use", u"text", u"tspan", u"symbol", u"defs",
                       u"lineargradient", u"radialgradient", u"stop", u"clippath", u"mask",
                       u"pattern", u"foreignobject", u"image"});  // an HTML <image> is read as img
}

bool isTablePart(const QString& tag)
{
    return oneOf(tag, {u"td", u"th", u"tr", u"tbody", u"thead", u"tfoot", u"caption", u"colgroup", u"col"});
}

bool isPhrasingParent(const QString& tag)
{
    return oneOf(tag, {u"p", u"a", u"span", u"b", u"i", u"em", u"strong", u"small", u"label",
                       u"button", u"code", u"abbr", u"cite", u"q", u"s", u"u", u"sub", u"sup",
                       u"mark", u"kbd", u"samp", u"var", u"time", u"del", u"ins"});
}

// Elements the sample never writes: they would run, fetch, change the page or swallow what
// follows them as text.
bool isRefused(const QString& tag)
{
    return oneOf(tag, {u"script", u"style", u"template", u"plaintext", u"xmp", u"noembed",
                       u"noframes", u"frameset", u"frame", u"base", u"meta", u"link", u"head",
                       u"title", u"html", u"body"});
}

bool isFormControl(const QString& tag)
{
    return oneOf(tag, {u"button", u"input", u"select", u"textarea", u"fieldset", u"optgroup", u"option"});
}

bool validTag(const QString& tag)
{
    static const QRegularExpression name(QStringLiteral("^[a-z][a-z0-9-]{0,99}$"));
    return name.match(tag).hasMatch();
}

// An attribute name the markup can carry as written; event handlers are never written.
bool validAttribute(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\s\"'<>/=&\\x00-\\x1f\\x7f]"));
    return !name.isEmpty() && !forbidden.match(name).hasMatch()
        && !name.startsWith(QLatin1String("on"), Qt::CaseInsensitive);
}

// The parent an element needs to be what it is: a td only in a tr, an option in a select, an
// SVG shape in an svg. Optional ones (li in ul) only matter at the top of the page.
QString requiredParent(const QString& tag, bool* optional)
{
    *optional = false;
    if (tag == u"td" || tag == u"th")
        return QStringLiteral("tr");
    if (tag == u"tr")
        return QStringLiteral("tbody");
    if (oneOf(tag, {u"tbody", u"thead", u"tfoot", u"caption", u"colgroup"}))
        return QStringLiteral("table");
    if (tag == u"col")
        return QStringLiteral("colgroup");
    if (tag == u"option" || tag == u"optgroup")
        return QStringLiteral("select");
    if (isSvg(tag) && tag != u"svg")
        return QStringLiteral("svg");
    *optional = true;
    if (tag == u"li")
        return QStringLiteral("ul");
    if (tag == u"dt" || tag == u"dd")
        return QStringLiteral("dl");
    if (tag == u"summary")
        return QStringLiteral("details");
    if (tag == u"legend")
        return QStringLiteral("fieldset");
    if (tag == u"figcaption")
        return QStringLiteral("figure");
    return QString();
}

bool acceptsChild(const QString& parent, const QString& child)
{
    if (child == u"td" || child == u"th")
        return parent == u"tr";
    if (child == u"tr")
        return oneOf(parent, {u"tbody", u"thead", u"tfoot"});
    if (oneOf(child, {u"tbody", u"thead", u"tfoot", u"caption", u"colgroup"}))
        return parent == u"table";
    if (child == u"col")
        return parent == u"colgroup" || parent == u"table";
    if (child == u"option")
        return oneOf(parent, {u"select", u"optgroup", u"datalist"});
    if (child == u"optgroup")
        return parent == u"select";
    if (isSvg(child) && child != u"svg")
        return isSvg(parent) && parent != u"text" && parent != u"tspan";
    bool optional = false;
    const QString wanted = requiredParent(child, &optional);
    return wanted.isEmpty() || parent == wanted || (child == u"li" && oneOf(parent, {u"ol", u"menu"}));
}

// An element without a type selector that holds nothing of the selector's: what its parent
// holds naturally.
QString leafDefault(const QString& parent)
{
    if (oneOf(parent, {u"ul", u"ol", u"menu"}))
        return QStringLiteral("li");
    if (parent == u"tr")
        return QStringLiteral("td");
    if (oneOf(parent, {u"tbody", u"thead", u"tfoot"}))
        return QStringLiteral("tr");
    if (parent == u"table")
        return QStringLiteral("caption");
    if (oneOf(parent, {u"select", u"datalist", u"optgroup"}))
        return QStringLiteral("option");
    if (parent == u"dl")
        return QStringLiteral("dd");
    if (parent == u"colgroup")
        return QStringLiteral("col");
    if (isSvg(parent))
        return QStringLiteral("text");
    if (isPhrasingParent(parent))
        return QStringLiteral("span");
    return QStringLiteral("p");
}

// The input type a pseudo-element of form controls belongs to ("range" for a slider thumb).
QString inputTypeOf(const QString& pe)
{
    if (pe == u"file-selector-button" || pe == u"-webkit-file-upload-button")
        return QStringLiteral("file");
    if (pe.contains(u"slider") || pe.contains(u"range") || pe == u"-ms-thumb" || pe.startsWith(u"-ms-fill")
        || pe == u"-ms-track")
        return QStringLiteral("range");
    if (pe.contains(u"spin-button"))
        return QStringLiteral("number");
    if (pe.startsWith(u"-webkit-search"))
        return QStringLiteral("search");
    if (pe.contains(u"datetime") || pe.contains(u"calendar-picker"))
        return QStringLiteral("date");
    if (pe.contains(u"color-swatch"))
        return QStringLiteral("color");
    return QString();
}

// The element a pseudo-element, an attribute or a state asks for when no type is given.
QString inferredTag(const Compound& c)
{
    const QString& pe = c.pseudoElement;
    if (pe == u"placeholder" || !inputTypeOf(pe).isEmpty())
        return QStringLiteral("input");
    if (pe == u"marker")
        return QStringLiteral("li");
    if (pe == u"-ms-expand")
        return QStringLiteral("select");
    if (pe.contains(u"progress"))
        return QStringLiteral("progress");
    if (pe == u"-webkit-details-marker")
        return QStringLiteral("summary");
    if (pe == u"-moz-focus-inner")
        return QStringLiteral("button");
    for (const AttributeCondition& a : c.attributes) {
        const QString name = a.name.toLower();
        if (name == u"type" || name == u"placeholder" || name == u"checked")
            return QStringLiteral("input");
        if (name == u"href")
            return QStringLiteral("a");
        if (name == u"for")
            return QStringLiteral("label");
    }
    for (const QString& s : c.states) {
        if (oneOf(s, {u"checked", u"indeterminate", u"placeholder-shown", u"invalid", u"valid",
                      u"required", u"optional", u"read-only", u"read-write", u"in-range",
                      u"out-of-range", u"autofill", u"-webkit-autofill", u"user-invalid",
                      u"user-valid"}))
            return QStringLiteral("input");
        if (oneOf(s, {u"link", u"visited", u"any-link", u"local-link"}))
            return QStringLiteral("a");
        if (s == u"disabled" || s == u"enabled")
            return QStringLiteral("button");
    }
    return QString();
}

// The input type a pseudo-element or a state asks for.
QString inferredInputType(const Compound& c)
{
    const QString type = inputTypeOf(c.pseudoElement);
    if (!type.isEmpty())
        return type;
    if (c.states.contains(u"checked") || c.states.contains(u"indeterminate"))
        return QStringLiteral("checkbox");
    return QString();
}

// A value that meets every condition on one attribute: "http" for [href^=http], "col- x" for
// [class^=col-] with the class x.
QString attributeValue(const std::vector<const AttributeCondition*>& conditions, const QStringList& words)
{
    QString prefix, suffix;
    QStringList listed = words, contained;
    for (const AttributeCondition* a : conditions) {
        switch (a->op) {
        case u'=':
            return a->value;
        case u'^':
            if (prefix.isEmpty())
                prefix = a->value;
            break;
        case u'|':
            if (prefix.isEmpty())
                prefix = conditions.size() == 1 ? a->value : a->value + u'-';
            break;
        case u'$':
            if (suffix.isEmpty())
                suffix = a->value;
            break;
        case u'*':
            contained.append(a->value);
            break;
        case u'~':
            listed.append(a->value);
            break;
        default:
            break;
        }
    }
    QString v = prefix;
    if (!listed.isEmpty()) {
        if (!v.isEmpty())
            v += u' ';
        v += listed.join(u' ');
        if (!contained.isEmpty() || !suffix.isEmpty())
            v += u' ';
    }
    return v + contained.join(QString()) + suffix;
}

struct Node {
    QString tag;
    QList<std::pair<QString, QString>> attributes;  // a null value: written without "="
    QString text;
    bool selection = false;  // the text is wrapped as the stand-in of ::selection
    std::vector<int> children;
};

// A node's attributes as they are written in its start tag: ` name="value"` each, or ` name`
// alone for a null value.
QString 属性文本(const Node& node)
{
    QString out;
    for (const auto& [name, value] : node.attributes) {
        out += u' ' + name;
        if (!value.isNull())
            out += QStringLiteral("=\"") + HTML转义(value) + u'"';
    }
    return out;
}

class Builder {
public:
    Sample build(const ComplexSelector& selector);

private:
    std::vector<Node> nodes_;  // nodes_[0] is the body
    Node html_;
    QStringList notes_;
    bool tooMany_ = false;
    bool positionsMissed_ = false;

    int add(Node node, int parent)
    {
        if (int(nodes_.size()) >= kMaxNodes) {
            tooMany_ = true;
            return -1;
        }
        nodes_.push_back(std::move(node));
        const int index = int(nodes_.size()) - 1;
        if (parent >= 0)
            nodes_[parent].children.push_back(index);
        return index;
    }
    void note(const QString& text)
    {
        if (!notes_.contains(text))
            notes_.append(text);
    }

    void chain(const ComplexSelector& c, size_t from, int parent, Combinator relation, bool main,
               int* target);
    std::vector<int> level(const ComplexSelector& c, size_t first, size_t last, int parent,
                           Combinator relation, const QStringList& tags);
    QStringList resolveTags(const ComplexSelector& c, size_t from, int parent) const;
    QString ownTag(const Compound& c, bool container) const;
    int wrap(int parent, const QString& tag);
    void describe(Node& node, const Compound& c);
    void fillTarget(int target, const Compound& c);
    void addHas(int element, const Compound& c, int parent);
    static void applyTo(Node& node, const Compound& c, bool isHtml);
    QString serialise(int index) const;
};

// The tag a compound names itself or asks for through a pseudo-element, attribute or state;
// empty when it leaves the choice to its surroundings.
QString Builder::ownTag(const Compound& c, bool container) const
{
    if (!c.tag.isEmpty() && c.tag != u"*") {
        if (!validTag(c.tag))
            return QString();
        return c.tag;
    }
    return container ? QString() : inferredTag(c);
}

// The tags of the compounds from `from` on. Elements that hold others take what their first
// child needs (a tr for a td); the others take what their parent holds (an li in a ul).
QStringList Builder::resolveTags(const ComplexSelector& c, size_t from, int parent) const
{
    const size_t n = c.compounds.size();
    QStringList tags;
    tags.resize(qsizetype(n));
    const auto down = [&](size_t i) {
        return i + 1 < n && (c.combinators[i] == Combinator::Descendant || c.combinators[i] == Combinator::Child);
    };
    const auto holdsChildren = [&](size_t i) {
        if (down(i))
            return true;
        for (const ComplexSelector& relative : c.compounds[i].has)
            if (relative.leading == Combinator::Descendant || relative.leading == Combinator::Child)
                return true;
        return false;
    };
    // Bottom up: containers by their first child.
    for (size_t k = n; k-- > from;) {
        const Compound& compound = c.compounds[k];
        tags[k] = ownTag(compound, holdsChildren(k));
        if (!tags[k].isEmpty() || !holdsChildren(k))
            continue;
        QString child;
        if (down(k))
            child = tags[k + 1];
        else
            for (const ComplexSelector& relative : compound.has)
                if (relative.leading == Combinator::Descendant || relative.leading == Combinator::Child) {
                    child = ownTag(relative.compounds.front(), false);
                    break;
                }
        // Through a child combinator the parent the child needs (a tr for a td); through a
        // descendant combinator the outermost of them (a table).
        bool optional = false;
        QString wanted = child.isEmpty() ? QString() : requiredParent(child, &optional);
        for (QString outer = wanted; !outer.isEmpty() && down(k) && c.combinators[k] == Combinator::Descendant;) {
            wanted = outer;
            outer = requiredParent(outer, &optional);
            if (optional)
                break;
        }
        tags[k] = wanted.isEmpty() ? QStringLiteral("div") : wanted;
    }
    // Top down: the others by their parent.
    QString parentTag = nodes_[parent].tag;
    for (size_t k = from; k < n; ++k) {
        if (tags[k].isEmpty())
            tags[k] = leafDefault(parentTag);
        // Inside a p, a container is a span: a div would end the p.
        if (tags[k] == u"div" && isPhrasingParent(parentTag) && c.compounds[k].tag.isEmpty())
            tags[k] = QStringLiteral("span");
        for (const QString& other : {QStringLiteral("div"), QStringLiteral("span"), QStringLiteral("section")})
            if (c.compounds[k].negatedTags.contains(tags[k]) && c.compounds[k].tag.isEmpty())
                tags[k] = other;
        if (isRefused(tags[k]))  // said in the notes; written as what its parent would hold
            tags[k] = holdsChildren(k) ? QStringLiteral("div") : leafDefault(parentTag);
        if (down(k))
            parentTag = tags[k];
    }
    return tags;
}

// Wraps what follows into the elements a tag needs around it (a table, tbody and tr for a td).
int Builder::wrap(int parent, const QString& tag)
{
    // Inside a table only its parts stand; anything else goes into a cell.
    const QString& inside = nodes_[parent].tag;
    if (!isTablePart(tag) && oneOf(inside, {u"table", u"tbody", u"thead", u"tfoot", u"tr"})) {
        const QStringList path = inside == u"table" ? QStringList{QStringLiteral("tbody"), QStringLiteral("tr"), QStringLiteral("td")}
            : inside == u"tr"                        ? QStringList{QStringLiteral("td")}
                                                     : QStringList{QStringLiteral("tr"), QStringLiteral("td")};
        for (const QString& t : path) {
            Node n;
            n.tag = t;
            parent = add(std::move(n), parent);
            if (parent < 0)
                return -1;
        }
        return parent;
    }
    bool optional = false;
    const QString wanted = requiredParent(tag, &optional);
    if (wanted.isEmpty() || acceptsChild(nodes_[parent].tag, tag) || (optional && parent != 0))
        return parent;
    const int outer = wrap(parent, wanted);
    if (outer < 0)
        return -1;
    Node n;
    n.tag = wanted;
    return add(std::move(n), outer);
}

void Builder::applyTo(Node& node, const Compound& c, bool isHtml)
{
    // Attributes by name (ignoring case), in the order they were first named.
    QStringList order;
    QHash<QString, std::vector<const AttributeCondition*>> byName;
    for (const AttributeCondition& a : c.attributes) {
        const QString key = a.name.toLower();
        if (!byName.contains(key))
            order.append(key);
        byName[key].push_back(&a);
    }
    QStringList classes = c.classes;
    for (const QString& s : c.states)
        if (c.statesAsAttributes)
            node.attributes.append({QStringLiteral("data-") + stateClass(s), QString()});
        else
            classes.append(stateClass(s));
    if (!c.id.isEmpty() && !byName.contains(QStringLiteral("id")))
        node.attributes.append({QStringLiteral("id"), c.id});
    if (!classes.isEmpty() && !byName.contains(QStringLiteral("class")))
        node.attributes.append({QStringLiteral("class"), classes.join(u' ')});
    for (const QString& key : order) {
        const std::vector<const AttributeCondition*>& conditions = byName[key];
        if (!validAttribute(conditions.front()->name))
            continue;
        QStringList words;
        if (key == u"class")
            words = classes;
        QString value = attributeValue(conditions, words);
        if (key == u"id" && value.isEmpty())
            value = c.id;
        node.attributes.append({conditions.front()->name, value});
    }
    if (!c.lang.isEmpty())
        node.attributes.append({QStringLiteral("lang"), c.lang});
    if (!c.dir.isEmpty())
        node.attributes.append({QStringLiteral("dir"), c.dir});
    if (isHtml)
        return;
    // The real state as well, where the element has one: a ticked box looks ticked.
    const auto named = [&](const char16_t* name) { return byName.contains(QString::fromUtf16(name)); };
    if (node.tag == u"input") {
        const QString type = inferredInputType(c);
        if (!type.isEmpty() && !named(u"type"))
            node.attributes.prepend({QStringLiteral("type"), type});
        if (c.states.contains(u"checked") && !named(u"checked"))
            node.attributes.append({QStringLiteral("checked"), QString()});
    }
    if (c.states.contains(u"disabled") && isFormControl(node.tag) && !named(u"disabled"))
        node.attributes.append({QStringLiteral("disabled"), QString()});
}

void Builder::describe(Node& node, const Compound& c)
{
    applyTo(node, c, false);
    if (c.notEmpty && !isVoid(node.tag))
        node.text = QString(QChar(0x00A0));
}

// What the target element holds: the sample text, where the element can show it.
void Builder::fillTarget(int target, const Compound& c)
{
    Node& node = nodes_[target];
    const QString tag = node.tag;
    if (c.empty) {
        node.text.clear();
        return;
    }
    const auto has = [&](const char16_t* name) {
        for (const auto& a : node.attributes)
            if (a.first.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const bool placeholder = c.pseudoElement == u"placeholder" || c.states.contains(u"placeholder-shown");
    if (tag == u"input") {
        QString type;
        for (const auto& a : node.attributes)
            if (a.first.compare(QLatin1String("type"), Qt::CaseInsensitive) == 0)
                type = a.second.toLower();
        const bool textual = type.isEmpty()
            || oneOf(type, {u"text", u"search", u"email", u"url", u"tel", u"password", u"submit",
                            u"reset", u"button"});
        if (placeholder && !has(u"placeholder"))
            node.attributes.append({QStringLiteral("placeholder"), kText});
        else if (textual && !placeholder && !has(u"value"))
            node.attributes.append({QStringLiteral("value"), kText});
        return;
    }
    if (tag == u"textarea" && placeholder) {
        if (!has(u"placeholder"))
            node.attributes.append({QStringLiteral("placeholder"), kText});
        return;
    }
    if (tag == u"img") {
        if (!has(u"alt"))
            node.attributes.append({QStringLiteral("alt"), kText});
        return;
    }
    if (isVoid(tag) || oneOf(tag, {u"iframe", u"video", u"audio", u"canvas", u"object", u"colgroup",
                                   u"progress", u"meter"})
        || (isSvg(tag) && tag != u"svg" && tag != u"text" && tag != u"tspan"))
        return;
    // Elements that show text only through a child of theirs.
    QStringList inner;
    if (tag == u"table")
        inner = {QStringLiteral("tbody"), QStringLiteral("tr"), QStringLiteral("td")};
    else if (oneOf(tag, {u"tbody", u"thead", u"tfoot"}))
        inner = {QStringLiteral("tr"), QStringLiteral("td")};
    else if (tag == u"tr")
        inner = {QStringLiteral("td")};
    else if (oneOf(tag, {u"ul", u"ol", u"menu"}))
        inner = {QStringLiteral("li")};
    else if (oneOf(tag, {u"select", u"datalist", u"optgroup"}))
        inner = {QStringLiteral("option")};
    else if (tag == u"details")
        inner = {QStringLiteral("summary")};
    else if (tag == u"svg")
        inner = {QStringLiteral("text")};
    int holder = target;
    for (const QString& t : inner) {
        Node n;
        n.tag = t;
        if (t == u"text")
            n.attributes = {{QStringLiteral("x"), QStringLiteral("10")}, {QStringLiteral("y"), QStringLiteral("30")}};
        holder = add(std::move(n), holder);
        if (holder < 0)
            return;
    }
    nodes_[holder].text = kText;
    nodes_[holder].selection = c.pseudoElement == u"selection";
}

// The sibling a filler is when it must not count as one of the same type.
QString otherTag(const QString& tag)
{
    if (tag == u"td")
        return QStringLiteral("th");
    if (tag == u"th")
        return QStringLiteral("td");
    return tag == u"span" ? QStringLiteral("b") : QStringLiteral("span");
}

// How many plain siblings go before each element of a level and after the last one, so that
// the positions the compounds ask for hold: `same` of the element's own type, `other` of
// another type.
struct LevelPlan {
    struct Fillers {
        int same = 0;
        int other = 0;
    };
    std::vector<Fillers> before;
    Fillers after;
    bool ok = true;
};

LevelPlan planLevel(const ComplexSelector& c, size_t first, size_t last, const QStringList& tags, int lead)
{
    LevelPlan plan;
    const auto startHolds = [&](const Compound& e, int index, int typeIndex) {
        for (const Position& p : e.positions)
            if (!p.fromEnd && p.holdsAt(p.ofType ? typeIndex : index) == p.negated)
                return false;
        return true;
    };
    // The smallest number of fillers, tried in order of their total, that satisfies `holds`.
    const auto search = [&](int least, const auto& holds) {
        for (int total = least; total <= kMaxFillers; ++total)
            for (int same = total; same >= 0; --same)
                if (holds(same, total - same))
                    return LevelPlan::Fillers{same, total - same};
        plan.ok = false;
        return LevelPlan::Fillers{};
    };
    int count = 0;
    QHash<QString, int> typeCount;
    std::vector<int> indexOf, typeIndexOf;
    for (size_t i = first; i <= last; ++i) {
        const Compound& e = c.compounds[i];
        const QString& tag = tags[qsizetype(i)];
        LevelPlan::Fillers f;
        if (i > first && c.combinators[i - 1] == Combinator::Next) {
            plan.ok = plan.ok && startHolds(e, count + 1, typeCount.value(tag) + 1);
        } else {
            f = search(i == first ? lead : 0, [&](int same, int other) {
                return startHolds(e, count + same + other + 1, typeCount.value(tag) + same + 1);
            });
        }
        plan.before.push_back(f);
        count += f.same + f.other + 1;
        typeCount[otherTag(tag)] += f.other;
        typeCount[tag] += f.same + 1;
        indexOf.push_back(count);
        typeIndexOf.push_back(typeCount[tag]);
    }
    // After the level: positions counted from the end, and :not(:only-child).
    const QString& lastTag = tags[qsizetype(last)];
    plan.after = search(0, [&](int same, int other) {
        const int total = count + same + other;
        for (size_t i = first; i <= last; ++i) {
            const Compound& e = c.compounds[i];
            const QString& tag = tags[qsizetype(i)];
            const size_t k = i - first;
            const int typeTotal = typeCount.value(tag) + (tag == lastTag ? same : 0)
                + (otherTag(lastTag) == tag ? other : 0);
            for (const Position& p : e.positions)
                if (p.fromEnd
                    && p.holdsAt(p.ofType ? typeTotal - typeIndexOf[k] + 1 : total - indexOf[k] + 1) == p.negated)
                    return false;
            if ((e.hasSibling && total < 2) || (e.hasTypeSibling && typeTotal < 2))
                return false;
        }
        return true;
    });
    return plan;
}

// The elements of one level: compounds [first, last] joined by "+" or "~", under parent, with
// the siblings their positions ask for. Returns the nodes of the compounds.
std::vector<int> Builder::level(const ComplexSelector& c, size_t first, size_t last, int parent,
                                Combinator relation, const QStringList& tags)
{
    std::vector<int> placed;
    if (relation == Combinator::Descendant)
        parent = wrap(parent, tags[qsizetype(first)]);
    if (parent < 0)
        return placed;
    // A last child that must have siblings has them before it.
    LevelPlan plan = planLevel(c, first, last, tags, 0);
    if (!plan.ok) {
        const LevelPlan led = planLevel(c, first, last, tags, 1);
        if (led.ok)
            plan = led;
    }
    positionsMissed_ = positionsMissed_ || !plan.ok;
    const auto fill = [&](const QString& tag, LevelPlan::Fillers f) {
        for (int k = 0; k < f.same + f.other; ++k) {
            Node n;
            n.tag = k < f.same ? tag : otherTag(tag);
            add(std::move(n), parent);
        }
    };
    for (size_t i = first; i <= last; ++i) {
        fill(tags[qsizetype(i)], plan.before[i - first]);
        Node n;
        n.tag = tags[qsizetype(i)];
        describe(n, c.compounds[i]);
        const int index = add(std::move(n), parent);
        if (index < 0)
            return placed;
        placed.push_back(index);
    }
    // What :has(+ x) or :has(~ x) asks for comes right after the element it is on.
    addHas(placed.back(), c.compounds[last], parent);
    fill(tags[qsizetype(last)], plan.after);
    return placed;
}

// The elements :has() asks for: children for "> x" and " x", following siblings for "+ x" and
// "~ x". For the siblings, the element must be the last of its level.
void Builder::addHas(int element, const Compound& c, int parent)
{
    for (const ComplexSelector& relative : c.has) {
        const bool sibling = relative.leading == Combinator::Next || relative.leading == Combinator::Later;
        int unused = -1;
        chain(relative, 0, sibling ? parent : element, sibling ? Combinator::Child : relative.leading,
              false, &unused);
    }
}

// Builds compounds [from, end) of c under parent; for the main selector, *target gets the
// subject's node.
void Builder::chain(const ComplexSelector& c, size_t from, int parent, Combinator relation, bool main,
                    int* target)
{
    const size_t n = c.compounds.size();
    if (from >= n || parent < 0)
        return;
    const QStringList tags = resolveTags(c, from, parent);
    for (qsizetype k = qsizetype(from); k < tags.size(); ++k)
        if (isRefused(c.compounds[size_t(k)].tag))
            note(QStringLiteral("样例里不放“%1”元素。").arg(c.compounds[size_t(k)].tag));
    size_t first = from;
    while (first < n) {
        size_t last = first;
        while (last + 1 < n
               && (c.combinators[last] == Combinator::Next || c.combinators[last] == Combinator::Later))
            ++last;
        const bool subjectLevel = last + 1 == n;
        const std::vector<int> placed = level(c, first, last, parent, relation, tags);
        if (placed.size() != last - first + 1)
            return;
        if (subjectLevel) {
            if (main) {
                *target = placed.back();
                fillTarget(placed.back(), c.compounds[last]);
            }
            return;
        }
        parent = placed.back();
        relation = c.combinators[last];
        first = last + 1;
    }
}

Sample Builder::build(const ComplexSelector& selector)
{
    Sample sample;
    Node body;
    body.tag = QStringLiteral("body");
    nodes_.push_back(std::move(body));
    html_.tag = QStringLiteral("html");

    // :root and html go on the page's own html element, body on its body.
    size_t from = 0;
    const std::vector<Compound>& parts = selector.compounds;
    const auto joinsDown = [&](size_t i) {
        return i == 0 || selector.combinators[i - 1] == Combinator::Descendant
            || selector.combinators[i - 1] == Combinator::Child;
    };
    if (parts[0].root || parts[0].tag == u"html") {
        applyTo(html_, parts[0], true);
        from = 1;
    }
    Combinator relation = from > 0 && !selector.combinators.empty() ? selector.combinators[0]
                                                                     : Combinator::Descendant;
    if (from < parts.size() && parts[from].tag == u"body" && joinsDown(from)) {
        applyTo(nodes_[0], parts[from], true);
        relation = from + 1 < parts.size() ? selector.combinators[from] : Combinator::Descendant;
        ++from;
    }
    int target = -1;
    if (from >= parts.size())
        nodes_[0].text = kText;  // the page itself is the target
    else
        chain(selector, from, 0, relation, true, &target);

    sample.htmlAttributes = 属性文本(html_);
    sample.bodyAttributes = 属性文本(nodes_[0]);
    if (target > 0)
        sample.targetTag = nodes_[size_t(target)].tag;
    sample.markup = HTML转义(nodes_[0].text);
    for (const int child : nodes_[0].children)
        sample.markup += serialise(child);
    if (positionsMissed_)
        note(QStringLiteral("样例无法满足选择符里的全部位置条件（如 :nth-child），效果可能不显示。"));
    if (tooMany_)
        note(QStringLiteral("样例需要的元素太多，只生成了一部分。"));
    sample.notes = notes_;
    return sample;
}

QString Builder::serialise(int index) const
{
    const Node& n = nodes_[size_t(index)];
    QString out = u'<' + n.tag + 属性文本(n) + u'>';
    if (isVoid(n.tag))
        return out;
    if (n.selection)
        out += QStringLiteral("<span class=\"") + stateClass(QStringLiteral("selection")) + QStringLiteral("\">")
            + HTML转义(n.text) + QStringLiteral("</span>");
    else
        out += HTML转义(n.text);
    for (const int child : n.children)
        out += serialise(child);
    return out + QStringLiteral("</") + n.tag + u'>';
}

}  // namespace

bool holdsTextAlone(const QString& tag)
{
    const QString t = tag.toLower();
    bool optional = false;
    const bool needsParent = !requiredParent(t, &optional).isEmpty() && !optional;
    return !isVoid(t) && !needsParent && !isSvg(t)
        && !oneOf(t, {u"table", u"select", u"datalist", u"details"});
}

Sample buildSample(const ComplexSelector& selector)
{
    if (selector.compounds.empty())
        return {};
    return Builder().build(selector);
}

}  // namespace preview

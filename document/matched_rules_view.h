#pragma once
// The picked element's rules, beside the page: a breadcrumb of the element's ancestors to climb
// the tree, then the rules that apply in cascade order (the style attribute first, then the
// rules, the winner first), each with its selector (the one of a list that matched marked), its
// sheet and line, its grouping rules and layer; every declaration that loses struck out, the
// winner named in its tooltip, the computed value beside one that applies and var() replaced;
// the pseudo-elements' rules; the ancestors' declarations of inherited properties, each
// ancestor in a section of its own ("继承自 div.card"); and the computed value of every
// property the rules set. A click on a rule of the document asks for it in 分解规则.
//
// Everything shown comes from the page as data (tag names, ids, classes, style attributes) and
// is shown as plain text.
#include "cascade/cascade.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

class MatchedRulesView : public QWidget {
    Q_OBJECT
public:
    explicit MatchedRulesView(QWidget* parent = nullptr);

    // The element's rules; trail: its ancestors from the element picked last up (labels), at:
    // the one shown now, gone: those no longer in the page.
    void 显示(const cascade::Inspection& inspection, const QStringList& trail, int at, const std::vector<bool>& gone);
    // Nothing picked: the text says why.
    void 清空(const QString& text);
    // What is shown for the page as a whole (sheets the document lacks ...), above the rules.
    void 设置说明(const QStringList& notes);

    QTreeWidget* 列表() const { return tree_; }
    // A declaration row's cascade::DeclarationState::Status, as an int.
    static constexpr int kStatusRole = Qt::UserRole + 2;
    // The breadcrumb's labels, the element picked last first (for tests).
    QStringList 路径() const;

Q_SIGNALS:
    // A rule of the document was clicked: its element in the rule table.
    void ruleActivated(qsizetype element);
    // An element of the breadcrumb was clicked: its place in the trail (0 the one picked last).
    void trailChosen(int index);

private:
    void 填入路径(const QStringList& trail, int at, const std::vector<bool>& gone);
    QTreeWidgetItem* 加入节(const cascade::Section& section);
    void 加入规则(QTreeWidgetItem* parent, const cascade::RuleState& rule);
    QTreeWidgetItem* 加入计算值(const std::vector<cascade::ComputedEntry>& computed);

    QLabel* notes_ = nullptr;
    QLabel* pageNotes_ = nullptr;
    QScrollArea* crumbArea_ = nullptr;
    QWidget* crumbs_ = nullptr;
    QHBoxLayout* crumbLayout_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QStringList path_;
    QList<QTreeWidgetItem*> spanned_;  // rows whose first column spans the others, once in the tree
};

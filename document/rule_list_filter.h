#pragma once
// What the rule list is filtered by, and the filtering itself, off the window's thread.
//
// A filter is a set of conditions that must all hold for a rule of the table to keep its row:
//   文字   the selector, a property name or a value holds the text (letter case ignored);
//   颜色   a declaration's value uses the colour, read as the statistics read colours (the
//          same value apart from letter case: "#FFF" is "#fff", not "#ffffff");
//   附加   further conditions other views add (each a name and a test), e.g. the rules a page
//          does not use. A test is called on worker threads, on a copy of the rule table: it
//          reads only data that nothing changes while it runs.
// The text of the filter box gives the first two: "颜色:" (or "颜色：") followed by a colour
// filters by that colour, any other text is looked for as it is.
//
// RuleListFilter runs a filter over a copy of the table (copies share the sheets) on worker
// threads, a stretch of the table each, and hands the elements that pass, in table order, to
// the window's thread. A newer run ends the one going on; a run whose conditions only narrow
// the last one's (a letter typed at the end of the text) looks only at the rows that one kept.
#include "rules/rule_table.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

struct 规则筛选 {
    struct 附加条件 {
        QString 名称;  // two conditions of one name are the same condition
        std::function<bool(const 规则表& table, qsizetype element)> 符合;
    };

    QString 文字;
    QString 颜色;
    QList<附加条件> 附加;

    bool 为空() const { return 文字.isEmpty() && 颜色.isEmpty() && 附加.isEmpty(); }
    // Whether every rule this filter keeps is kept by earlier too (so that a run can start from
    // earlier's rows).
    bool 收窄自(const 规则筛选& earlier) const;
};

// The filter box's text as conditions (附加 stays empty).
规则筛选 解析筛选文字(const QString& text);
// The filter box's text for a colour.
QString 颜色筛选文字(const QString& colour);

// A filter made ready for testing rules: the text's matcher, the colour. Testing is const and
// may run on several threads at once.
class 规则筛选器 {
public:
    explicit 规则筛选器(规则筛选 filter);
    ~规则筛选器();
    规则筛选器(const 规则筛选器&) = delete;
    规则筛选器& operator=(const 规则筛选器&) = delete;

    bool 符合(const 规则表& table, qsizetype element) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

class RuleListFilter : public QObject {
    Q_OBJECT
public:
    explicit RuleListFilter(QObject* parent = nullptr);
    ~RuleListFilter() override;  // ends a run going on and waits for it

    // Filters table (a copy is kept for the run) by filter. from: the elements to look at, in
    // table order, when the filter narrows the one that gave them; nothing for all. Ends the
    // run going on, if any. The outcome comes with finished(run), run being what this returns.
    quint64 开始(const 规则表& table, const 规则筛选& filter, std::optional<std::vector<qint32>> from = {});
    // Ends the run going on; its outcome never comes.
    void 停止();
    bool 正在筛选() const { return running_ != 0; }

    // The elements of a table that filter keeps, in order, on the calling thread and on up to
    // threads workers (0: by the table's size and the machine's cores). stop ends it early
    // (the outcome is then incomplete).
    static std::vector<qint32> 筛选(const 规则表& table, const 规则筛选器& filter, const std::vector<qint32>* from,
                                    int threads = 0, const std::atomic<bool>* stop = nullptr);

Q_SIGNALS:
    void finished(quint64 run, std::vector<qint32> elements);

private:
    void 等待();

    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> stop_;
    quint64 last_ = 0;
    quint64 running_ = 0;  // the run whose outcome is awaited, 0 for none
};

#pragma once
// What the pages of a check are asked and what they answer.
//
// Every selector, list and media query a check counts is numbered once, in the order it is
// first met; a page is asked for a set of them (the selectors of the sheets it is judged on)
// and answers with a number of elements for each. A page keeps only what is not zero.
//
// The page script (web/coverage_page.js) reads the request and writes the answer:
//   request  {"selectors": [[text, judged form]...], "lists": [[i, j, ...]...], "media": [query...]}
//            (the judged form is left out when it is the text; a list names selectors of the
//            same request by their place in it and is counted as one: each element once)
//   answer   {"elements": n, "selectors": [n | -1...], "lists": [n...], "media": [0 | 1...]}
//            (-1: the page's engine cannot parse the selector)
#include "css/css_engine.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace coverage {

class 匹配表 {
public:
    // What one page is asked, by number.
    struct 请求 {
        std::vector<int> 选择符;
        std::vector<int> 列表;
        std::vector<int> 媒体;
        bool empty() const { return 选择符.empty() && 媒体.empty(); }
    };

    // Numbers: the same text gives the same number.
    int 选择符号(QStringView selector);
    int 查选择符(QStringView selector) const;
    // A list of two or more selectors (by number), counted as one.
    int 列表号(const std::vector<int>& selectors);
    int 查列表(const std::vector<int>& selectors) const;
    int 媒体号(QStringView query);
    int 查媒体(QStringView query) const;

    qsizetype 选择符数() const { return qsizetype(选择符_.size()); }
    const QString& 选择符(int id) const { return 选择符_[std::size_t(id)].text; }
    const QString& 判定形式(int id) const { return 选择符_[std::size_t(id)].judged; }
    const QString& 媒体(int id) const { return 媒体_[std::size_t(id)]; }

    // Registers the style rules of a sheet (each selector, each list of two or more, the
    // @media queries around them) and returns what a page is asked for them.
    请求 登记样式表(const css::Sheet& sheet);
    // a and b together, each number once.
    static 请求 合并(const 请求& a, const 请求& b);

    // The request as the page script reads it (UTF-8 JSON).
    QByteArray 请求文本(const 请求& r) const;

    // A page: its number.
    int 新页面();
    int 页数() const { return int(页_.size()); }
    // Takes the page's answer to r; false when the answer is none (nothing is kept then).
    bool 记下回答(int page, const 请求& r, const QByteArray& answer);
    bool 已回答(int page) const { return 页_[std::size_t(page)].answered; }
    qint64 元素数(int page) const { return 页_[std::size_t(page)].elements; }
    // Elements matched on the page (0 also for what the page was not asked).
    qint64 选择符次数(int page, int selector) const;
    qint64 列表次数(int page, int list) const;
    bool 媒体符合(int page, int query) const;
    // The engine of a page that was asked could not parse the selector.
    bool 未知(int selector) const { return 选择符_[std::size_t(selector)].unknown; }

private:
    struct 选择符项 {
        QString text;
        QString judged;
        bool unknown = false;
    };
    struct 页面 {
        bool answered = false;
        qint64 elements = 0;
        std::vector<std::pair<int, qint32>> selectors;  // by number, not zero
        std::vector<std::pair<int, qint32>> lists;
        std::vector<int> media;  // the queries that match, by number
    };
    static QString 列表键(const std::vector<int>& selectors);

    std::vector<选择符项> 选择符_;
    QHash<QString, int> 选择符号_;
    std::vector<std::vector<int>> 列表_;
    QHash<QString, int> 列表号_;
    std::vector<QString> 媒体_;
    QHash<QString, int> 媒体号_;
    std::vector<页面> 页_;
};

// The @media queries a rule of the sheet stands in, innermost first, by their text.
std::vector<QStringView> 媒体条件(const css::Sheet& sheet, const css::RuleRecord& rule);

}  // namespace coverage

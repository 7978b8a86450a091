#include "rules/source_offsets.h"

#include <algorithm>

qsizetype 原文位置表::起点位置(qsizetype p) const
{
    qsizetype at = p;
    for (const 改动& c : 改动_) {
        if (c.终点 > p)
            break;
        at += 差(c);
    }
    return at;
}

qsizetype 原文位置表::终点位置(qsizetype p) const
{
    qsizetype at = p;
    for (const 改动& c : 改动_) {
        if (c.终点 > p || (c.终点 == p && c.起点 == p))
            break;
        at += 差(c);
    }
    return at;
}

std::vector<原文位置表::改动> 原文位置表::范围内改动(qsizetype b, qsizetype e) const
{
    std::vector<改动> found;
    for (const 改动& c : 改动_) {
        if (c.起点 < e && c.终点 > b)
            found.push_back(c);
    }
    return found;
}

bool 原文位置表::有插入于(qsizetype p) const
{
    return std::any_of(改动_.begin(), 改动_.end(), [p](const 改动& c) { return c.起点 == p && c.终点 == p; });
}

void 原文位置表::放入(const 改动& c)
{
    const auto at = std::lower_bound(改动_.begin(), 改动_.end(), c, [](const 改动& x, const 改动& y) {
        return x.起点 != y.起点 ? x.起点 < y.起点 : x.终点 < y.终点;
    });
    改动_.insert(at, c);
}

std::vector<原文位置表::改动> 原文位置表::替换(qsizetype b, qsizetype e, qsizetype 长度)
{
    std::vector<改动> inside;
    std::vector<改动> kept;
    for (const 改动& c : 改动_) {
        const bool emptyAtEnd = c.起点 == c.终点 && (c.起点 == b || c.起点 == e);
        if (c.起点 >= b && c.终点 <= e && !emptyAtEnd)
            inside.push_back(c);
        else
            kept.push_back(c);
    }
    改动_ = std::move(kept);
    放入(改动{b, e, 长度, false});
    return inside;
}

void 原文位置表::恢复(qsizetype b, qsizetype e, const std::vector<改动>& 原有)
{
    const auto it = std::find_if(改动_.begin(), 改动_.end(),
                                 [b, e](const 改动& c) { return c.起点 == b && c.终点 == e && !c.手工; });
    if (it != 改动_.end())
        改动_.erase(it);
    for (const 改动& c : 原有)
        放入(c);
}

const 原文位置表::改动* 原文位置表::找(qsizetype b, qsizetype e) const
{
    for (const 改动& c : 改动_) {
        if (c.起点 == b && c.终点 == e && !c.手工)
            return &c;
    }
    return nullptr;
}

std::vector<原文位置表::改动> 原文位置表::手工改动(qsizetype c1, qsizetype c2, qsizetype n)
{
    // Where every change stands in the current text.
    std::vector<改动> covered;
    std::vector<改动> kept;
    qsizetype before = 0;      // the changes so far moved the text by this much
    qsizetype delta1 = 0;      // those wholly before c1, as a start
    qsizetype delta2 = 0;      // those wholly before c2, as an end
    qsizetype currentStart = c1;
    qsizetype currentEnd = c2;
    qsizetype sourceStart = -1;
    qsizetype sourceEnd = -1;
    for (const 改动& c : 改动_) {
        const qsizetype cb = c.起点 + before;
        const qsizetype ce = cb + c.长度;
        const bool touches = (c1 < c2 && c.长度 > 0 && cb < c2 && ce > c1)
                             || (c1 < c2 && c.长度 == 0 && cb > c1 && cb < c2)
                             || (c1 == c2 && c.长度 > 0 && cb < c1 && c1 < ce)
                             || (c.手工 && (ce == c1 || cb == c2));
        if (touches) {
            covered.push_back(c);
            currentStart = std::min(currentStart, cb);
            currentEnd = std::max(currentEnd, ce);
            sourceStart = sourceStart < 0 ? c.起点 : std::min(sourceStart, c.起点);
            sourceEnd = std::max(sourceEnd, c.终点);
        } else {
            kept.push_back(c);
        }
        if (ce <= c1)
            delta1 += 差(c);
        if ((c.长度 > 0 && ce <= c2) || (c.长度 == 0 && cb < c2))
            delta2 += 差(c);
        before += 差(c);
    }
    // An end of the stretch inside a change's text has no source position of its own: the
    // change's end is taken; an end in untouched text maps back by the changes before it.
    qsizetype o1 = c1 - delta1;
    qsizetype o2 = c1 == c2 && covered.empty() ? o1 : c2 - delta2;
    if (!covered.empty()) {
        o1 = currentStart < c1 ? sourceStart : std::min(o1, sourceStart);
        o2 = currentEnd > c2 ? sourceEnd : std::max(o2, sourceEnd);
    }
    改动_ = std::move(kept);
    const qsizetype length = (currentEnd - currentStart) + (n - (c2 - c1));
    if (o1 != o2 || length != 0)
        放入(改动{o1, o2, length, true});
    return covered;
}

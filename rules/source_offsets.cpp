#include "rules/source_offsets.h"

#include <algorithm>

namespace {

using 改动 = 原文位置表::改动;

bool 先于(const 改动& x, const 改动& y)
{
    return x.起点 != y.起点 ? x.起点 < y.起点 : x.终点 < y.终点;
}

}  // namespace

qsizetype 原文位置表::移动(std::size_t k) const
{
    if (!前缀有效_) {
        前缀_.resize(改动_.size() + 1);
        前缀_[0] = 0;
        for (std::size_t i = 0; i < 改动_.size(); ++i)
            前缀_[i + 1] = 前缀_[i] + 差(改动_[i]);
        前缀有效_ = true;
    }
    return 前缀_[k];
}

qsizetype 原文位置表::起点位置(qsizetype p) const
{
    // The changes that end at or before p.
    const auto stop = std::upper_bound(改动_.begin(), 改动_.end(), p, [](qsizetype v, const 改动& c) { return v < c.终点; });
    return p + 移动(std::size_t(stop - 改动_.begin()));
}

qsizetype 原文位置表::终点位置(qsizetype p) const
{
    // The changes that end before p, and those that end at p and are not empty there.
    auto stop = std::lower_bound(改动_.begin(), 改动_.end(), p, [](const 改动& c, qsizetype v) { return c.终点 < v; });
    while (stop != 改动_.end() && stop->终点 == p && stop->起点 != p)
        ++stop;
    return p + 移动(std::size_t(stop - 改动_.begin()));
}

std::vector<原文位置表::改动> 原文位置表::范围内改动(qsizetype b, qsizetype e) const
{
    std::vector<改动> found;
    for (auto it = std::upper_bound(改动_.begin(), 改动_.end(), b, [](qsizetype v, const 改动& c) { return v < c.终点; });
         it != 改动_.end() && it->起点 < e; ++it)
        found.push_back(*it);
    return found;
}

bool 原文位置表::有插入于(qsizetype p) const
{
    const auto it = std::lower_bound(改动_.begin(), 改动_.end(), 改动{p, p, 0, false}, 先于);
    return it != 改动_.end() && it->起点 == p && it->终点 == p;
}

void 原文位置表::放入(const 改动& c)
{
    改动_.insert(std::lower_bound(改动_.begin(), 改动_.end(), c, 先于), c);
    前缀有效_ = false;
}

std::vector<原文位置表::改动> 原文位置表::替换(qsizetype b, qsizetype e, qsizetype 长度)
{
    // The changes inside [b, e) are a run of the list: from the first that begins at b or
    // later (after those empty at b) to the first that ends past e (or is empty at e).
    auto from = std::lower_bound(改动_.begin(), 改动_.end(), b, [](const 改动& c, qsizetype v) { return c.起点 < v; });
    while (from != 改动_.end() && from->起点 == b && from->终点 == b)
        ++from;
    auto to = from;
    while (to != 改动_.end() && to->终点 <= e && !(to->起点 == e && to->终点 == e))
        ++to;
    std::vector<改动> inside(from, to);
    改动_.erase(from, to);
    放入(改动{b, e, 长度, false});
    return inside;
}

void 原文位置表::恢复(qsizetype b, qsizetype e, const std::vector<改动>& 原有)
{
    auto it = std::lower_bound(改动_.begin(), 改动_.end(), 改动{b, e, 0, false}, 先于);
    while (it != 改动_.end() && it->起点 == b && it->终点 == e && it->手工)
        ++it;
    if (it != 改动_.end() && it->起点 == b && it->终点 == e) {
        改动_.erase(it);
        前缀有效_ = false;
    }
    for (const 改动& c : 原有)
        放入(c);
}

const 原文位置表::改动* 原文位置表::找(qsizetype b, qsizetype e) const
{
    for (auto it = std::lower_bound(改动_.begin(), 改动_.end(), 改动{b, e, 0, false}, 先于);
         it != 改动_.end() && it->起点 == b && it->终点 == e; ++it) {
        if (!it->手工)
            return &*it;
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
    前缀有效_ = false;
    const qsizetype length = (currentEnd - currentStart) + (n - (c2 - c1));
    if (o1 != o2 || length != 0)
        放入(改动{o1, o2, length, true});
    return covered;
}

#pragma once
// Where the positions of a sheet's source, as it was parsed, stand in the sheet's text as it is
// now. The changes made since are kept as ranges of the parsed source, each with the length of
// the text that stands in its place now; a position outside every change moves by the changes
// before it. A change is what an edit of rules wrote (a rule's span, a deleted rule's line) or
// what was typed by hand (found by comparing texts); a hand change may be empty in the source
// (text typed between two characters of it).
//
// Changes never overlap; they are kept in source order (so their ends are in order too), and
// found by binary search: a sheet may hold hundreds of thousands of them. An edit asks for
// positions only outside changes, or at the ends of one.
#include <QtGlobal>

#include <vector>

class 原文位置表 {
public:
    struct 改动 {
        qsizetype 起点 = 0;  // [起点, 终点) of the parsed source
        qsizetype 终点 = 0;
        qsizetype 长度 = 0;  // of the text in its place now
        bool 手工 = false;   // typed by hand, not written by an edit of rules
    };

    // Source position p in the current text, as the start of a stretch (text typed by hand just
    // before p counts before it) or as its end (such text counts after it).
    qsizetype 起点位置(qsizetype p) const;
    qsizetype 终点位置(qsizetype p) const;

    // The changes that touch [b, e) of the source: that overlap it, or stand empty strictly
    // inside it. A change that only touches an end of the range is not among them.
    std::vector<改动> 范围内改动(qsizetype b, qsizetype e) const;
    // Whether text typed by hand stands right at source position p (a change empty in the source).
    bool 有插入于(qsizetype p) const;

    // [b, e) of the source now stands for a text of length 长度: the changes inside it go (they
    // are returned, to be put back by 恢复) and one change [b, e) takes their place. No change
    // may overlap an end of the range.
    std::vector<改动> 替换(qsizetype b, qsizetype e, qsizetype 长度);
    // Undoes 替换(b, e, …): the change [b, e) goes and the changes it took the place of come back.
    void 恢复(qsizetype b, qsizetype e, const std::vector<改动>& 原有);
    // The change [b, e) as an edit of rules left it, if it is there.
    const 改动* 找(qsizetype b, qsizetype e) const;

    // The stretch [c1, c2) of the current text was replaced by hand with a text of length n.
    // It becomes one hand change, widened to the whole of every change it touches (and of the
    // hand changes right beside it); the changes it took in are returned.
    std::vector<改动> 手工改动(qsizetype c1, qsizetype c2, qsizetype n);

    const std::vector<改动>& 全部() const { return 改动_; }

private:
    static qsizetype 差(const 改动& c) { return c.长度 - (c.终点 - c.起点); }
    void 放入(const 改动& c);
    // How much the first k changes move the text (the sums are made again after a change, when
    // a position is next asked for: a batch of changes in a row costs one pass).
    qsizetype 移动(std::size_t k) const;

    std::vector<改动> 改动_;
    mutable std::vector<qsizetype> 前缀_;  // [k]: the sum of 差 over the first k changes
    mutable bool 前缀有效_ = false;
};

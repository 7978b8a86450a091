#pragma once
// The result of a check as the batch command reports it, and the combining of results made
// on several machines (each with part of the pages).
//
// A rule is known by its identity: its sheet's address, the byte offset of its rule in the
// sheet's text (in the sheet's encoding, from the first character after any byte-order mark)
// and its selector. Results are combined by identity: the pages of each part in turn, a rule
// used if any part used it (else unknown if any part could not parse it, else unused if any
// part judged it), its matches per page side by side.
//
// As JSON (one object on one line, UTF-8, written by output::JsonWriter as every command's JSON:
// its strings escaped alike, a lone surrogate as U+FFFD):
//   pages    [{address, elements, status: "ok" | "unsettled" | "failed", message}]
//   sheets   [{address, sha256 (of the text as UTF-8), bytes, bytesAfterRemoval (when known)}]
//   rules    in rule-list order: {selector (as decompose --json gives it), sheet (its address),
//            line, offset, bytes, used (true, false, or null when unknown or not judged),
//            judgement ("used", "unused", "unknown", "not judged"), matches ({total, pages:
//            [n or null per page]}, null for a rule not counted), onlyUnmatchedMedia, and for a
//            list of two or more, selectors: [{selector, used, judgement, matches}]}
//   summary  {rules, used, unused, unknown, notJudged, usedOnlyUnderUnmatchedMedia, bytes
//            (of the sheets), usedBytes, unusedBytes, unknownBytes (of the rules so judged,
//            each counted once: a rule nested in another with the same judgement is in its
//            bytes)}
#include "coverage/judgement.h"
#include "output/utf8_sink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace coverage {

struct 覆盖报告 {
    struct 页面项 {
        QString 地址;
        qint64 元素数 = -1;  // -1: not counted
        QString 状态;        // "ok", "unsettled", "failed"
        QString 说明;
    };
    struct 样式表项 {
        QString 地址;
        QString 摘要;  // SHA-256 of the text as UTF-8, in hex
        qint64 字节 = 0;
        qint64 删除后字节 = -1;  // -1: not known
    };
    struct 选择符项 {
        QString 文本;
        结论 判定 = 结论::未判定;
        qint64 合计 = 0;
        QList<qint32> 各页;
    };
    struct 规则项 {
        QString 选择符;
        qsizetype 样式表 = 0;  // in 样式表
        qint64 行 = 0;
        qint64 偏移 = 0;
        qint64 字节 = 0;
        结论 判定 = 结论::未判定;
        bool 计数 = false;  // matches were counted (a style rule)
        qint64 合计 = 0;
        QList<qint32> 各页;
        bool 只在不符媒体下 = false;
        std::vector<选择符项> 各选择符;
    };
    std::vector<页面项> 页面;
    std::vector<样式表项> 样式表;
    std::vector<规则项> 规则;

    覆盖汇总 汇总() const;
    // The same for the rules of one sheet (by its number), or of those matched on one page
    // (used: matched there; unused: judged there and matched nothing; unknown as a whole).
    覆盖汇总 样式表汇总(qsizetype sheet) const;
    覆盖汇总 页面汇总(qsizetype page) const;

private:
    覆盖汇总 汇总(const std::function<bool(const 规则项&)>& take, qsizetype page) const;
};

// Where each sheet of the table comes from.
struct 样式表来源 {
    QString 地址;
    QByteArray 编码;  // empty: UTF-8
};

// The report of a judged table: sheets[k] tells about the table's sheet k; after, when given,
// holds each sheet's text once the unused rules are removed (its size is reported).
覆盖报告 生成报告(const 规则表& table, const std::vector<规则结果>& results,
                  const std::vector<覆盖报告::页面项>& pages, const std::vector<样式表来源>& sheets,
                  const std::vector<QString>* after = nullptr);

// Reads a result written as JSON; false with the reason in Chinese.
bool 读取报告(const QByteArray& json, 覆盖报告* out, QString* why);

// The parts combined into one (see above). A sheet whose text differs between parts (another
// SHA-256 for the same address) is named in warnings.
覆盖报告 合并报告(const std::vector<覆盖报告>& parts, QStringList* warnings = nullptr);

// The byte offsets of positions of a text in an encoding (empty: UTF-8).
class 字节位置 {
public:
    字节位置(const QString& text, const QByteArray& encoding);
    qint64 operator()(qsizetype position) const;

private:
    qint64 bytesOf(qsizetype begin, qsizetype end) const;

    const QString& text_;
    QByteArray encoding_;
    int unit_ = 0;  // bytes per UTF-16 unit when fixed (UTF-16); 0: counted
    bool utf8_ = false;
    std::vector<qint64> blocks_;  // bytes before each block of kBlock units
};

// The SHA-256 of a text as UTF-8, in hex.
QString 文本摘要(const QString& text);

// The JSON of a report (see above), one object on one line.
void 写报告JSON(const 覆盖报告& r, output::Utf8Sink& out);

// The report in Chinese: the pages, the sheets, the summary, then the unused rules (and the
// unused selectors of used lists) and the unknown rules, each with its sheet and line.
void 写报告(const 覆盖报告& r, output::Utf8Sink& out);

}  // namespace coverage

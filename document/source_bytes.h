#pragma once
// A source file's bytes beside the text decoding made of them, and the current text as pieces of
// that text and new text: what a save writes back is spliced, every piece of the text as read
// taken from the bytes as read, so that nothing the user did not change changes, not even bytes
// that no character of the file's encoding stands for.
//
// 原字节表 finds where bytes and text correspond byte for byte. Where decoding replaced bytes
// (a Latin-1 "é" read as GB18030 becomes U+FFFD, which GB18030 writes as four other bytes), the
// stretch is a 坏段: its bytes are kept as they are, but a piece boundary must not cut it and
// its text must not be written anew (that would write the replacement character's bytes).
// 拼接表 is the current text as pieces; the window tells it every replacement a rule edit makes
// and it takes what else changed (typing) from a comparison of the texts.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class 原字节表 {
public:
    // bytes: the whole file, byte-order mark included; text: what decoding bytes as encoding
    // gave (without the mark).
    static 原字节表 分析(const QByteArray& bytes, const QByteArray& encoding, const QString& text);

    // The bytes decode into the text (else they are not the bytes the text was read from).
    bool 有效() const { return 有效_; }
    // Valid, and encoding the text gives exactly the bytes.
    bool 完好() const { return 有效_ && 坏段_.empty(); }
    const QByteArray& 字节() const { return 字节_; }
    const QByteArray& 编码() const { return 编码_; }
    qsizetype 文本长度() const { return 文本长度_; }

    // A stretch of the text as read whose bytes decoding replaced, with those bytes (after the
    // byte-order mark).
    struct 坏段 {
        qsizetype 文本起点 = 0;
        qsizetype 文本终点 = 0;
        qsizetype 字节起点 = 0;
        qsizetype 字节终点 = 0;
    };
    const std::vector<坏段>& 坏段表() const { return 坏段_; }
    // Whether [begin, end) of the text as read holds any part of a 坏段, and whether it cuts
    // one (holds a part of it but not all).
    bool 含有坏字节(qsizetype begin, qsizetype end) const;
    bool 切开坏字节(qsizetype begin, qsizetype end) const;
    // Where the byte at offset 字节 (after the mark) stands: its line, from 1.
    qsizetype 行号(qsizetype 字节) const;

    // The offset (after the mark) of the bytes of text position p; nullopt when p lies inside a
    // 坏段 or the table is not valid.
    std::optional<qsizetype> 字节位置(qsizetype p, const QString& text) const;
    qsizetype 标记长度() const { return 标记长度_; }

private:
    // A stretch of text and its bytes; a good one is at most about 64 K characters, so that a
    // position inside it costs encoding that much at most.
    struct 段 {
        qsizetype 文本起点 = 0;
        qsizetype 字节起点 = 0;
        bool 好 = true;
    };
    QByteArray 字节_;
    QByteArray 编码_;
    qsizetype 标记长度_ = 0;
    qsizetype 文本长度_ = 0;
    bool 有效_ = false;
    std::vector<段> 段_;  // in order; the last one ends at the text's and the bytes' end
    std::vector<坏段> 坏段_;
};

class 拼接表 {
public:
    // A piece of the text as read ([原起点, 原终点)), or new text (原起点 < 0).
    struct 片 {
        qsizetype 原起点 = -1;
        qsizetype 原终点 = 0;
        QString 新;
        qsizetype 长度() const { return 原起点 >= 0 ? 原终点 - 原起点 : 新.size(); }
    };

    // The text as read, of length 原长, unchanged.
    void 重置(qsizetype 原长);
    // [begin, end) of the current text replaced by text. New text that equals the text as read
    // between the pieces around it becomes that piece again (an edit undone).
    void 替换(const QString& 原文, qsizetype begin, qsizetype end, const QString& text);
    // The current text is 当前: what differs from the pieces (a change they were not told of,
    // typed into the pane) is taken in as one replacement between the common beginning and end.
    void 同步(const QString& 原文, const QString& 当前);
    const std::vector<片>& 片表() const { return 片_; }
    qsizetype 长度() const;
    // Nothing differs from the text as read.
    bool 未改动() const { return 片_.size() == 1 && 片_.front().原起点 == 0 && 片_.front().原终点 == 原长_; }

private:
    void 整理(const QString& 原文);

    std::vector<片> 片_;
    qsizetype 原长_ = 0;
};

// The bytes of the current text: the pieces of the text as read from the table's bytes, new
// text in the table's encoding. Nothing when it cannot be done; 原因 then says why: a piece
// boundary cuts a 坏段 (切开坏字节), or new text holds a character the encoding cannot hold
// (无法编码).
enum class 拼接失败 { 无, 切开坏字节, 无法编码, 无效 };
std::optional<QByteArray> 拼接字节(const 原字节表& table, const 拼接表& pieces, const QString& 原文,
                                   拼接失败* 原因 = nullptr);

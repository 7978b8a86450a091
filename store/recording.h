#pragma once
// Recording declarations in the template table: a declaration's key as the store takes it
// (trimmed texts, cleaned key, case-folded digest), the stored keys read ahead, the check that
// comes before anything is written into a store, and the write of many declarations at once.
// 加入数据库 (module_database.h) records one declaration with these.
#include "store/template_key.h"
#include "store/template_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <vector>

namespace db {
class Connection;
}

// One declaration in the store's terms.
struct 模板键 {
    QByteArray 文本;        // TI "|" PR "|" VA, each trimmed, as UTF-8
    qsizetype 属性名起点 = 0;  // where PR begins in 文本
    qsizetype 属性值起点 = 0;  // where VA begins in 文本
    QByteArray 清理后;      // the cleaned key (ABC), when 文本 holds "'" or "%"
    bool 要清理 = false;
    db::KeyDigest 摘要{};

    QByteArrayView TI() const { return QByteArrayView(文本).first(属性名起点 - 1); }
    QByteArrayView PR() const { return QByteArrayView(文本).sliced(属性名起点, 属性值起点 - 1 - 属性名起点); }
    QByteArrayView VA() const { return QByteArrayView(文本).sliced(属性值起点); }
    QByteArrayView ABC() const { return 要清理 ? QByteArrayView(清理后) : QByteArrayView(文本); }
};

// Builds the key of one declaration into 键, reusing its buffers (scratch: the caller's buffer
// for the folded key). False when the declaration is not recorded: a text that is empty once
// trimmed and cleaned of "'" and "%".
bool 建立模板键(QStringView TI, QStringView PR, QStringView VA, 模板键& 键, QByteArray& scratch);
// The same with the digest already known (built before by 建立模板键 for the same texts).
bool 建立模板键(QStringView TI, QStringView PR, QStringView VA, 模板键& 键, const db::KeyDigest& 摘要);

// Only the digest of a declaration's key, straight from its texts (no texts built): the same
// digest as 建立模板键 gives, in a fraction of its time. False when the declaration is not
// recorded. scratch: the caller's buffer.
bool 模板键摘要(QStringView TI, QStringView PR, QStringView VA, db::KeyDigest& 摘要, QByteArray& scratch);

// True when the recording through cnn has met the key: recorded or found through it, or read
// ahead from the store. Only reads: safe from several threads while nothing records through cnn.
bool 已知模板键(const db::Connection* cnn, const db::KeyDigest& 摘要);

// Before a walk that records about 声明数 declarations through cnn: a store that is small beside
// them has all its keys read at once (one scan, which also checks every page of its table), so
// that a declaration it holds already costs no statement at all; a bigger store is asked key by
// key. cnn may be null.
void 预读模板键(db::Connection* cnn, qsizetype 声明数);

// Before the first write through cnn: every page of the store's table is read (unless the keys
// were read ahead, which read them all), so that a damaged store is never written into; a page
// that cannot be read fails the recording with the damage message. True when the store is sound.
bool 检查数据库(db::Connection& cnn);

// How long a recording waits for another program that is writing to the store.
inline constexpr int k写入等待毫秒 = 60000;

// Begins the write transaction of a recording through cnn (the store checked first), waiting up
// to 等待毫秒 while another program writes to the store. False when it could not begin: the
// failure is noted in cnn (and reported when it closes), saying how long it waited when the wait
// ran out.
bool 开始写入(db::Connection& cnn, int 等待毫秒 = k写入等待毫秒);

// Many declarations in the store's terms, their texts end to end in one buffer (no allocation per
// declaration): what a walk hands to the store.
class 模板键表 {
public:
    // Room for declarations whose texts have `chars` UTF-16 units in all: nothing written moves.
    void 预留(qsizetype count, qsizetype chars);
    // Appends one declaration whose digest is known (模板键摘要); false, and nothing appended, when
    // it is not recorded.
    bool 加入(QStringView TI, QStringView PR, QStringView VA, const db::KeyDigest& 摘要);
    qsizetype size() const { return qsizetype(entries_.size()); }
    // Declaration i's texts and digest, valid while the table lives unchanged.
    db::TemplateRowUtf8 行(qsizetype i) const;
    const db::KeyDigest& 摘要(qsizetype i) const { return entries_[std::size_t(i)].digest; }

private:
    struct Entry {
        qsizetype text;    // TI|PR|VA
        qsizetype pr;
        qsizetype va;
        qsizetype end;
        qsizetype abc;     // the cleaned key, or -1 when it is the text itself
        qsizetype abcEnd;
        db::KeyDigest digest;
    };
    QByteArray bytes_;
    std::vector<Entry> entries_;
};

// Records the declarations (distinct keys, none known to cnn yet, each table in the order of the
// digests and the tables one after the other in that order too) through cnn in one transaction;
// the first row of a key in the store stays. A failure is noted in cnn.
void 记录模板键(db::Connection* cnn, const std::vector<模板键表>& 表);

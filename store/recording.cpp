// Keys, the read-ahead, the check and the bulk write of a recording.
#include "store/recording.h"

#include "store/connection.h"
#include "store/template_table.h"
#include "platform/trimmed.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

// True when the text has nothing left once every "'" and "%" is removed.
bool cleanedIsEmpty(QStringView trimmed)
{
    for (const QChar c : trimmed)
        if (c != u'\'' && c != u'%')
            return false;
    return true;
}

// Appends text to out as UTF-8 (the same bytes as QString::toUtf8, which the store has always
// held) and returns where it begins.
qsizetype appendUtf8(QByteArray& out, QStringView text)
{
    const qsizetype begin = out.size();
    // A lone surrogate becomes "?" there, U+FFFD in the encoder: such rare text takes the
    // longer way.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        out.append(text.toUtf8());
        return begin;
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    out.resize(begin + encoder.requiredSpace(text.size()));
    char* end = encoder.appendToBuffer(out.data() + begin, text);
    out.resize(end - out.constData());
    return begin;
}

// The part of bytes, without every "'" and "%" (single bytes in UTF-8, never part of another
// character), appended to out.
void appendCleaned(QByteArray& out, QByteArrayView bytes)
{
    for (const char c : bytes)
        if (c != '\'' && c != '%')
            out.append(c);
}

bool usable(const db::Connection* cnn)
{
    return cnn && cnn->State() == 1 && !cnn->hasFailure();
}

}  // namespace

bool 建立模板键(QStringView TI, QStringView PR, QStringView VA, 模板键& 键, QByteArray& scratch)
{
    const QStringView ti = platform::去空格视图(TI);
    const QStringView pr = platform::去空格视图(PR);
    const QStringView va = platform::去空格视图(VA);
    if (cleanedIsEmpty(ti) || cleanedIsEmpty(pr) || cleanedIsEmpty(va))
        return false;

    // The three trimmed texts are converted to UTF-8 once, joined by "|": that is the key
    // itself unless a text holds "'" or "%", and the columns are bound as parts of it.
    QByteArray& text = 键.文本;
    text.clear();
    appendUtf8(text, ti);
    text.append('|');
    键.属性名起点 = appendUtf8(text, pr);
    text.append('|');
    键.属性值起点 = appendUtf8(text, va);
    键.要清理 = std::memchr(text.constData(), '\'', size_t(text.size())) != nullptr
                || std::memchr(text.constData(), '%', size_t(text.size())) != nullptr;
    if (键.要清理) {
        QByteArray& key = 键.清理后;
        key.clear();
        appendCleaned(key, 键.TI());
        key.append('|');
        appendCleaned(key, 键.PR());
        key.append('|');
        appendCleaned(key, 键.VA());
    }
    键.摘要 = db::keyDigest(键.ABC(), scratch);
    return true;
}

bool 已知模板键(const db::Connection* cnn, const db::KeyDigest& 摘要)
{
    return cnn && const_cast<db::Connection*>(cnn)->recording().seen.contains(摘要);
}

void 预读模板键(db::Connection* cnn, qsizetype 声明数)
{
    if (!usable(cnn) || 声明数 <= 0)
        return;
    // A row of the corpus takes about 220 bytes of the file; counting 160 guesses more rows than
    // there are. A scan reads a row for a fraction of what one keyed probe costs, and there is at
    // most one probe per declaration: beyond twice the declarations the probes are cheaper, and
    // the keys read stay proportional to the walk.
    constexpr qint64 kBytesPerRow = 160;
    const qint64 rows = QFileInfo(cnn->path()).size() / kBytesPerRow;
    if (rows > 2 * qint64(声明数))
        return;
    db::RecordingState& state = cnn->recording();
    if (db::loadTemplateDigests(*cnn, state.seen))
        state.checked = true;
    else
        cnn->noteFailure(cnn->lastError());  // a store that cannot be read to the end is damaged
}

bool 检查数据库(db::Connection& cnn)
{
    db::RecordingState& state = cnn.recording();
    if (state.checked)
        return !cnn.hasFailure();
    if (cnn.hasFailure())
        return false;
    // Counting the rows reads every page of the table's tree, and SQLCipher checks each page it
    // reads: a page overwritten anywhere in the table is found here, before the first write.
    if (db::countRows(cnn, QStringLiteral("CSS")) < 0) {
        cnn.noteFailure(cnn.lastError());
        return false;
    }
    state.checked = true;
    return true;
}

bool 开始写入(db::Connection& cnn, int 等待毫秒)
{
    if (cnn.hasFailure())
        return false;
    if (cnn.inTransaction())
        return true;
    if (!检查数据库(cnn))
        return false;
    if (cnn.beginWrite(等待毫秒))
        return true;
    if (cnn.busy())
        cnn.noteFailure(QStringLiteral("模板库正被其他程序写入，等了 %1 秒仍然轮不到，这次的声明没有记录（%2）。")
                            .arg(QString::number((等待毫秒 + 999) / 1000), cnn.lastError()));
    else
        cnn.noteFailure(cnn.lastError());
    return false;
}

void 记录模板键(db::Connection* cnn, std::vector<模板键>& 键)
{
    if (!usable(cnn) || 键.empty())
        return;
    // In key order the inserts walk the table's tree from one end to the other: every page is
    // reached once, and a new store's pages are filled in turn.
    std::sort(键.begin(), 键.end(), [](const 模板键& a, const 模板键& b) { return a.摘要 < b.摘要; });
    if (!开始写入(*cnn))
        return;
    db::RecordingState& state = cnn->recording();
    for (const 模板键& k : 键) {
        if (db::recordTemplateUtf8(*cnn, k.TI(), k.PR(), k.VA(), k.ABC(), k.摘要) == db::Recorded::Failed) {
            cnn->noteFailure(cnn->lastError());
            return;
        }
        state.seen.insert(k.摘要);
    }
}

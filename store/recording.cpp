// Keys, the read-ahead, the check and the bulk write of a recording.
#include "store/recording.h"

#include "store/connection.h"
#include "store/template_table.h"
#include "platform/trimmed.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <thread>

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

namespace {

// The texts and the cleaned key of 键; its digest is left to the caller.
bool 建立文本(QStringView TI, QStringView PR, QStringView VA, 模板键& 键)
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
    text.reserve(3 * (ti.size() + pr.size() + va.size()) + 2);  // UTF-8 takes at most 3 bytes a UTF-16 unit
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
    return true;
}

}  // namespace

bool 建立模板键(QStringView TI, QStringView PR, QStringView VA, 模板键& 键, QByteArray& scratch)
{
    if (!建立文本(TI, PR, VA, 键))
        return false;
    键.摘要 = db::keyDigest(键.ABC(), scratch);
    return true;
}

bool 建立模板键(QStringView TI, QStringView PR, QStringView VA, 模板键& 键, const db::KeyDigest& 摘要)
{
    if (!建立文本(TI, PR, VA, 键))
        return false;
    键.摘要 = 摘要;
    return true;
}

namespace {

// Appends one trimmed text to out as it is in the key's digest: without "'" and "%", case-folded,
// in UTF-8 (a lone surrogate as "?", as QString::toUtf8 writes it). Returns the bytes written.
qsizetype appendFoldedCleaned(QStringView text, char*& out)
{
    char* const begin = out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (c == u'\'' || c == u'%')
                continue;
            *out++ = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
            continue;
        }
        char32_t code = c;
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
                code = QChar::surrogateToUcs4(c, text[++i].unicode());
            else
                code = u'?';
        }
        code = QChar::toCaseFolded(code);
        if (code < 0x80) {
            *out++ = char(code);
        } else if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
            *out++ = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        } else {
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        }
    }
    return out - begin;
}

}  // namespace

bool 模板键摘要(QStringView TI, QStringView PR, QStringView VA, db::KeyDigest& 摘要, QByteArray& scratch)
{
    const QStringView ti = platform::去空格视图(TI);
    const QStringView pr = platform::去空格视图(PR);
    const QStringView va = platform::去空格视图(VA);
    const qsizetype most = 4 * (ti.size() + pr.size() + va.size()) + 2;
    if (scratch.size() < most)
        scratch.resize(most);
    char* out = scratch.data();
    if (appendFoldedCleaned(ti, out) == 0)
        return false;
    *out++ = '|';
    if (appendFoldedCleaned(pr, out) == 0)
        return false;
    *out++ = '|';
    if (appendFoldedCleaned(va, out) == 0)
        return false;
    摘要 = db::digestOfFolded(QByteArrayView(scratch.constData(), out - scratch.constData()));
    return true;
}

bool 已知模板键(const db::Connection* cnn, const db::KeyDigest& 摘要)
{
    return cnn && const_cast<db::Connection*>(cnn)->recording().seen.contains(摘要);
}

namespace {

// A store this big is read on several threads (below it, opening the readers costs more).
constexpr qint64 kSplitReadBytes = 2 * 1024 * 1024;
constexpr int kReaders = 4;

// The store's digests read by kReaders connections side by side, each a quarter of the keys
// (by their first byte); together they read every page of the table. False with *failure when a
// part could not be read to the end.
bool 分段读取摘要(db::Connection& cnn, db::DigestSet& seen, QString* failure)
{
    std::vector<std::vector<db::KeyDigest>> parts(kReaders);
    std::vector<QString> errors(kReaders);
    std::vector<char> ok(kReaders, 0);
    const auto read = [&](db::Connection& reader, int k) {
        ok[std::size_t(k)] = db::loadTemplateDigests(reader, parts[std::size_t(k)], 256 * k / kReaders, 256 * (k + 1) / kReaders);
        if (!ok[std::size_t(k)])
            errors[std::size_t(k)] = reader.lastError();
    };
    {
        std::vector<std::jthread> readers;
        for (int k = 1; k < kReaders; ++k) {
            readers.emplace_back([&, k] {
                db::Connection reader;
                if (reader.OpenAlongside(cnn))
                    read(reader, k);
                else
                    errors[std::size_t(k)] = reader.lastError();
            });
        }
        read(cnn, 0);
    }
    for (int k = 0; k < kReaders; ++k) {
        if (!ok[std::size_t(k)]) {
            *failure = errors[std::size_t(k)];
            return false;
        }
        for (const db::KeyDigest& digest : parts[std::size_t(k)])
            seen.insert(digest);
    }
    return true;
}

}  // namespace

void 预读模板键(db::Connection* cnn, qsizetype 声明数)
{
    if (!usable(cnn) || 声明数 <= 0 || cnn->recording().checked)
        return;  // (keys read once: every page of the table has been read then)
    // A row of the corpus takes about 220 bytes of the file; counting 160 guesses more rows than
    // there are. A scan reads a row for a fraction of what one keyed probe costs, and there is at
    // most one probe per declaration: beyond twice the declarations the probes are cheaper, and
    // the keys read stay proportional to the walk.
    constexpr qint64 kBytesPerRow = 160;
    const qint64 rows = QFileInfo(cnn->path()).size() / kBytesPerRow;
    if (rows > 2 * qint64(声明数))
        return;
    db::RecordingState& state = cnn->recording();
    bool read = false;
    QString failure;
    if (db::templateLayout(*cnn) == db::TableLayout::Digest && QFileInfo(cnn->path()).size() >= kSplitReadBytes) {
        read = 分段读取摘要(*cnn, state.seen, &failure);
    } else {
        read = db::loadTemplateDigests(*cnn, state.seen);
        failure = cnn->lastError();
    }
    if (read)
        state.checked = true;
    else
        cnn->noteFailure(failure);  // a store that cannot be read to the end is damaged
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

void 模板键表::预留(qsizetype count, qsizetype chars)
{
    entries_.reserve(std::size_t(count));
    // UTF-8 takes at most 3 bytes a UTF-16 unit; the text and the cleaned key, two bars each.
    bytes_.reserve(2 * (3 * chars + 2 * count));
}

bool 模板键表::加入(QStringView TI, QStringView PR, QStringView VA, const db::KeyDigest& 摘要)
{
    const QStringView ti = platform::去空格视图(TI);
    const QStringView pr = platform::去空格视图(PR);
    const QStringView va = platform::去空格视图(VA);
    if (cleanedIsEmpty(ti) || cleanedIsEmpty(pr) || cleanedIsEmpty(va))
        return false;
    Entry e{};
    e.text = bytes_.size();
    appendUtf8(bytes_, ti);
    bytes_.append('|');
    e.pr = appendUtf8(bytes_, pr);
    bytes_.append('|');
    e.va = appendUtf8(bytes_, va);
    e.end = bytes_.size();
    const QByteArrayView text = QByteArrayView(bytes_).sliced(e.text, e.end - e.text);
    e.abc = -1;
    if (text.contains('\'') || text.contains('%')) {
        e.abc = bytes_.size();
        appendCleaned(bytes_, QByteArrayView(bytes_.constData() + e.text, e.pr - 1 - e.text));
        bytes_.append('|');
        appendCleaned(bytes_, QByteArrayView(bytes_.constData() + e.pr, e.va - 1 - e.pr));
        bytes_.append('|');
        appendCleaned(bytes_, QByteArrayView(bytes_.constData() + e.va, e.end - e.va));
        e.abcEnd = bytes_.size();
    }
    e.digest = 摘要;
    entries_.push_back(e);
    return true;
}

db::TemplateRowUtf8 模板键表::行(qsizetype i) const
{
    const Entry& e = entries_[std::size_t(i)];
    const char* base = bytes_.constData();
    const QByteArrayView ti(base + e.text, e.pr - 1 - e.text);
    const QByteArrayView pr(base + e.pr, e.va - 1 - e.pr);
    const QByteArrayView va(base + e.va, e.end - e.va);
    const QByteArrayView abc = e.abc < 0 ? QByteArrayView(base + e.text, e.end - e.text) : QByteArrayView(base + e.abc, e.abcEnd - e.abc);
    return {ti, pr, va, abc, &e.digest};
}

namespace {

void 写入行(db::Connection* cnn, const std::vector<db::TemplateRowUtf8>& rows)
{
    if (!开始写入(*cnn))
        return;
    if (!db::recordTemplatesUtf8(*cnn, rows.data(), qsizetype(rows.size()))) {
        cnn->noteFailure(cnn->lastError());
        return;
    }
    db::RecordingState& state = cnn->recording();
    for (const db::TemplateRowUtf8& row : rows)
        state.seen.insert(*row.digest);
}

}  // namespace

void 记录模板键(db::Connection* cnn, const std::vector<模板键表>& 表)
{
    if (!usable(cnn))
        return;
    std::vector<db::TemplateRowUtf8> rows;
    for (const 模板键表& t : 表)
        for (qsizetype i = 0; i < t.size(); ++i)
            rows.push_back(t.行(i));
    if (!rows.empty())
        写入行(cnn, rows);
}

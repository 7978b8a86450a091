#include "document/source_bytes.h"

#include "texttools/find_and_save.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <algorithm>

namespace {

// Characters in a good stretch of the table: a position inside one costs encoding this many.
constexpr qsizetype kGoodStretch = 64 * 1024;
// Bytes in a chunk of the first, coarse look for replaced bytes.
constexpr qsizetype kCoarseChunk = 64 * 1024;

QByteArray 编码名(const QByteArray& encoding)
{
    return encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
}

qsizetype 标记字节数(const QByteArray& bytes, const QByteArray& encoding)
{
    const QByteArray name = 编码名(encoding).toUpper();
    if (name == "UTF-8" && bytes.startsWith("\xEF\xBB\xBF"))
        return 3;
    if ((name == "UTF-16LE" && bytes.startsWith("\xFF\xFE")) || (name == "UTF-16BE" && bytes.startsWith("\xFE\xFF")))
        return 2;
    return 0;
}

// How the bytes of an encoding are cut where no character spans the cut: before a byte below
// "0" (never a trail byte of the multi-byte encodings read here), in UTF-16 before such a code
// unit. A stateful encoding (ISO-2022-JP) is never cut.
struct 切点 {
    int 单位 = 1;      // bytes a code unit
    int 高位 = -1;     // UTF-16: which byte of a unit is the high one (0 BE, 1 LE)
    bool 可切 = true;

    explicit 切点(const QByteArray& encoding)
    {
        const QByteArray name = 编码名(encoding).toUpper();
        if (name == "UTF-16LE") {
            单位 = 2;
            高位 = 1;
        } else if (name == "UTF-16BE") {
            单位 = 2;
            高位 = 0;
        } else if (name.startsWith("ISO-2022")) {
            可切 = false;
        }
    }
    // Whether the bytes may be cut before offset i of body (a multiple of the unit).
    bool 在(QByteArrayView body, qsizetype i) const
    {
        if (!可切 || i + 单位 > body.size())
            return false;
        if (单位 == 1)
            return uchar(body[i]) < 0x30;
        const uchar high = uchar(body[i + 高位]);
        const uchar low = uchar(body[i + 1 - 高位]);
        return high == 0 && low < 0x30;
    }
};

// The end of a slice of text from begin of at most n characters that does not split a
// surrogate pair.
qsizetype 切片终点(const QString& text, qsizetype begin, qsizetype n)
{
    qsizetype end = std::min(text.size(), begin + n);
    if (end < text.size() && end > begin && text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

QByteArray 编码成字节(QStringEncoder& encoder, QStringView text)
{
    return encoder.encode(text);
}

// The length of one code point at i (1 or 2).
qsizetype 码点长(const QString& text, qsizetype i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

struct 块 {
    qsizetype 文本起点 = 0;
    qsizetype 文本终点 = 0;
    qsizetype 字节起点 = 0;
    qsizetype 字节终点 = 0;
    bool 好 = true;
};

// Decodes body[from, to) in chunks that end before a cut point, each at least chunk bytes (1:
// every cut point), as the whole would be decoded; each chunk is good when its text encodes back
// into exactly its bytes. False when the text decoded is not text at tp.
//
// Qt's own decoders (UTF-8, UTF-16) end every call with the characters for bytes left
// incomplete, as a decoding of the whole does before the next character; the others (ICU) do
// that only when the next byte comes, so they decode the chunks as one stream.
bool 分块解码(QByteArrayView body, qsizetype from, qsizetype to, qsizetype chunk, const 切点& cut,
              const QByteArray& encoding, const QString& text, qsizetype tp, std::vector<块>& out)
{
    const bool builtIn = QStringConverter::encodingForName(encoding.constData()).has_value();
    QStringDecoder decoder(encoding.constData(),
                           builtIn ? QStringConverter::Flag::Stateless : QStringConverter::Flag::Default);
    QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        return false;
    qsizetype b = from;
    while (b < to) {
        qsizetype e = std::min(to, b + std::max<qsizetype>(chunk, cut.单位));
        while (e < to && !cut.在(body, e))
            e += cut.单位;
        e = std::min(e, to);
        const QByteArrayView bytes = body.sliced(b, e - b);
        const QString decoded = decoder.decode(bytes);
        if (tp + decoded.size() > text.size() || QStringView(text).sliced(tp, decoded.size()) != decoded)
            return false;
        const bool good = 编码成字节(encoder, decoded) == bytes;
        out.push_back({tp, tp + decoded.size(), b, e, good});
        tp += decoded.size();
        b = e;
    }
    return true;
}

}  // namespace

原字节表 原字节表::分析(const QByteArray& bytes, const QByteArray& encoding, const QString& text)
{
    原字节表 table;
    table.字节_ = bytes;
    table.编码_ = 编码名(encoding);
    table.标记长度_ = 标记字节数(bytes, encoding);
    table.文本长度_ = text.size();
    const QByteArrayView body = QByteArrayView(bytes).sliced(table.标记长度_);
    QStringEncoder encoder(table.编码_.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return table;

    // Most files: the text encoded slice by slice gives the bytes back.
    {
        std::vector<段> stretches;
        qsizetype tp = 0;
        qsizetype bp = 0;
        bool same = true;
        while (tp < text.size()) {
            const qsizetype end = 切片终点(text, tp, kGoodStretch);
            const QByteArray encoded = 编码成字节(encoder, QStringView(text).sliced(tp, end - tp));
            if (bp + encoded.size() > body.size() || body.sliced(bp, encoded.size()) != encoded) {
                same = false;
                break;
            }
            stretches.push_back({tp, bp, true});
            tp = end;
            bp += encoded.size();
        }
        if (same && bp == body.size()) {
            table.段_ = std::move(stretches);
            table.有效_ = true;
            return table;
        }
    }

    // Some bytes do not survive. They are the file's only when they decode into the text, as
    // the file was read.
    {
        QStringDecoder whole(table.编码_.constData(), QStringConverter::Flag::Stateless);
        if (!whole.isValid() || whole.decode(body) != text)
            return table;
    }
    // Chunks of the bytes are decoded in turn, and those whose text does not encode back are
    // looked at again cut at every cut point.
    const 切点 cut(table.编码_);
    std::vector<块> coarse;
    if (!分块解码(body, 0, body.size(), kCoarseChunk, cut, table.编码_, text, 0, coarse)) {
        // Decoded in pieces, the bytes do not give the text: the whole is looked at as one.
        coarse.assign(1, 块{0, text.size(), 0, body.size(), false});
    }
    // Decoding the whole at once may end in characters for bytes left incomplete at the end.
    const qsizetype decodedLength = coarse.empty() ? 0 : coarse.back().文本终点;
    if (decodedLength < text.size()) {
        if (coarse.empty())
            coarse.push_back({0, 0, 0, body.size(), false});
        coarse.back().文本终点 = text.size();
        coarse.back().好 = false;
    }

    // Each run of bad chunks is decoded again in smaller chunks, down to cutting at every cut
    // point.
    std::vector<块> fine = std::move(coarse);
    for (const qsizetype size : {qsizetype(4096), qsizetype(256), qsizetype(16), qsizetype(1)}) {
        std::vector<块> finer;
        for (std::size_t i = 0; i < fine.size();) {
            if (fine[i].好) {
                finer.push_back(fine[i]);
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < fine.size() && !fine[j].好)
                ++j;
            const 块 run{fine[i].文本起点, fine[j - 1].文本终点, fine[i].字节起点, fine[j - 1].字节终点, false};
            std::vector<块> pieces;
            if (!分块解码(body, run.字节起点, run.字节终点, size, cut, table.编码_, text, run.文本起点, pieces))
                pieces.assign(1, run);  // looked at as one
            // What the whole decoding added at the end belongs to the last piece.
            if (pieces.empty())
                pieces.push_back({run.文本起点, run.文本起点, run.字节起点, run.字节终点, false});
            if (pieces.back().文本终点 < run.文本终点) {
                pieces.back().文本终点 = run.文本终点;
                pieces.back().好 = false;
            }
            finer.insert(finer.end(), pieces.begin(), pieces.end());
            i = j;
        }
        fine = std::move(finer);
    }

    // Good text in stretches of at most kGoodStretch characters; runs of bad chunks, each
    // shrunk to the characters from the first to the last whose bytes differ.
    const auto addGood = [&](qsizetype tp, qsizetype end, qsizetype bp) {
        while (tp < end) {
            const qsizetype next = 切片终点(text, tp, std::min(kGoodStretch, end - tp));
            const qsizetype stop = next > tp ? next : std::min(end, tp + 码点长(text, tp));
            table.段_.push_back({tp, bp, true});
            bp += 编码成字节(encoder, QStringView(text).sliced(tp, stop - tp)).size();
            tp = stop;
        }
    };
    for (std::size_t i = 0; i < fine.size();) {
        if (fine[i].好) {
            addGood(fine[i].文本起点, fine[i].文本终点, fine[i].字节起点);
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < fine.size() && !fine[j].好)
            ++j;
        const qsizetype runText = fine[i].文本起点;
        const qsizetype runBytes = fine[i].字节起点;
        const qsizetype runTextEnd = fine[j - 1].文本终点;
        qsizetype t0 = runText;
        qsizetype t1 = runTextEnd;
        qsizetype b0 = runBytes;
        qsizetype b1 = fine[j - 1].字节终点;
        while (t0 < t1) {
            const qsizetype n = 码点长(text, t0);
            const QByteArray e = 编码成字节(encoder, QStringView(text).sliced(t0, n));
            if (b0 + e.size() > b1 || body.sliced(b0, e.size()) != e)
                break;
            t0 += n;
            b0 += e.size();
        }
        while (t1 > t0) {
            const qsizetype n = t1 - 2 >= t0 && text.at(t1 - 1).isLowSurrogate() && text.at(t1 - 2).isHighSurrogate() ? 2 : 1;
            const QByteArray e = 编码成字节(encoder, QStringView(text).sliced(t1 - n, n));
            if (b1 - e.size() < b0 || body.sliced(b1 - e.size(), e.size()) != e)
                break;
            t1 -= n;
            b1 -= e.size();
        }
        if (t0 == t1 && b0 == b1) {
            // Nothing differs after all.
            addGood(runText, runTextEnd, runBytes);
            i = j;
            continue;
        }
        addGood(runText, t0, runBytes);
        table.段_.push_back({t0, b0, false});
        table.坏段_.push_back({t0, t1, b0, b1});
        addGood(t1, runTextEnd, b1);
        i = j;
    }
    table.有效_ = true;
    return table;
}

std::optional<qsizetype> 原字节表::字节位置(qsizetype p, const QString& text) const
{
    if (!有效_ || p < 0 || p > 文本长度_ || text.size() != 文本长度_)
        return std::nullopt;
    const qsizetype bodySize = 字节_.size() - 标记长度_;
    // A stretch whose bytes decoding dropped without a character of their own (at a cut point
    // only: the end of the text) is kept with the text before it.
    if (p == 文本长度_)
        return bodySize;
    for (const 坏段& bad : 坏段_) {
        if (bad.文本起点 > p)
            break;
        if (bad.文本起点 < p && p < bad.文本终点)
            return std::nullopt;
        if (bad.文本起点 == p && bad.文本终点 == p)
            return std::nullopt;
    }
    if (p > 0 && p < text.size() && text.at(p - 1).isHighSurrogate() && text.at(p).isLowSurrogate())
        return std::nullopt;
    // The last stretch that starts at or before p.
    auto it = std::upper_bound(段_.begin(), 段_.end(), p, [](qsizetype v, const 段& s) { return v < s.文本起点; });
    if (it == 段_.begin())
        return p == 0 ? std::optional<qsizetype>(0) : std::nullopt;
    --it;
    if (it->文本起点 == p)
        return it->字节起点;
    if (!it->好)
        return std::nullopt;
    QStringEncoder encoder(编码_.constData(), QStringConverter::Flag::Stateless);
    return it->字节起点 + 编码成字节(encoder, QStringView(text).sliced(it->文本起点, p - it->文本起点)).size();
}

bool 原字节表::含有坏字节(qsizetype begin, qsizetype end) const
{
    return std::any_of(坏段_.begin(), 坏段_.end(), [&](const 坏段& bad) {
        if (bad.文本起点 == bad.文本终点)
            return begin <= bad.文本起点 && bad.文本起点 < end;
        return bad.文本起点 < end && bad.文本终点 > begin;
    });
}

bool 原字节表::切开坏字节(qsizetype begin, qsizetype end) const
{
    return std::any_of(坏段_.begin(), 坏段_.end(), [&](const 坏段& bad) {
        const auto inside = [&](qsizetype p) { return bad.文本起点 < p && p < bad.文本终点; };
        return inside(begin) || inside(end);
    });
}

// ---------------------------------------------------------------------------------------------

void 拼接表::重置(qsizetype 原长)
{
    原长_ = 原长;
    片_.clear();
    片_.push_back({0, 原长, {}});
}

qsizetype 拼接表::长度() const
{
    qsizetype n = 0;
    for (const 片& p : 片_)
        n += p.长度();
    return n;
}

void 拼接表::替换(const QString& 原文, qsizetype begin, qsizetype end, const QString& text)
{
    const qsizetype total = 长度();
    begin = std::clamp<qsizetype>(begin, 0, total);
    end = std::clamp<qsizetype>(end, begin, total);
    std::vector<片> out;
    out.reserve(片_.size() + 2);
    const auto part = [](const 片& p, qsizetype from, qsizetype to) {
        片 q;
        if (p.原起点 >= 0) {
            q.原起点 = p.原起点 + from;
            q.原终点 = p.原起点 + to;
        } else {
            q.新 = p.新.mid(from, to - from);
        }
        return q;
    };
    qsizetype pos = 0;
    bool inserted = false;
    for (const 片& p : 片_) {
        const qsizetype len = p.长度();
        const qsizetype pb = pos;
        const qsizetype pe = pos + len;
        pos = pe;
        if (pb < begin)
            out.push_back(part(p, 0, std::min(len, begin - pb)));
        if (!inserted && pe >= begin) {
            if (!text.isEmpty())
                out.push_back({-1, 0, text});
            inserted = true;
        }
        if (pe > end)
            out.push_back(part(p, std::max<qsizetype>(0, end - pb), len));
    }
    if (!inserted && !text.isEmpty())
        out.push_back({-1, 0, text});
    片_ = std::move(out);
    整理(原文);
}

void 拼接表::整理(const QString& 原文)
{
    // Empty pieces go, neighbours of one kind are joined.
    std::vector<片> joined;
    joined.reserve(片_.size());
    const auto join = [&joined](片 p) {
        if (p.长度() == 0)
            return;
        if (!joined.empty()) {
            片& last = joined.back();
            if (p.原起点 < 0 && last.原起点 < 0) {
                last.新 += p.新;
                return;
            }
            if (p.原起点 >= 0 && last.原起点 >= 0 && last.原终点 == p.原起点) {
                last.原终点 = p.原终点;
                return;
            }
        }
        joined.push_back(std::move(p));
    };
    for (片& p : 片_)
        join(std::move(p));
    // New text that is exactly the text as read between the pieces around it is that text again.
    std::vector<片> result;
    result.reserve(joined.size());
    片_.clear();
    for (std::size_t i = 0; i < joined.size(); ++i) {
        片& p = joined[i];
        if (p.原起点 < 0) {
            const qsizetype from = i > 0 ? joined[i - 1].原终点 : 0;
            const qsizetype to = i + 1 < joined.size() ? joined[i + 1].原起点 : 原长_;
            if (to - from == p.新.size() && QStringView(原文).sliced(from, to - from) == p.新) {
                p.原起点 = from;
                p.原终点 = to;
                p.新.clear();
            }
        }
    }
    // Pieces of the text as read that meet again are one.
    for (片& p : joined) {
        if (p.原起点 >= 0 && !result.empty() && result.back().原起点 >= 0 && result.back().原终点 == p.原起点) {
            result.back().原终点 = p.原终点;
            continue;
        }
        result.push_back(std::move(p));
    }
    片_ = std::move(result);
}

void 拼接表::同步(const QString& 原文, const QString& 当前)
{
    // The common beginning, piece by piece.
    qsizetype prefix = 0;
    bool differs = false;
    for (const 片& p : 片_) {
        const QStringView piece = p.原起点 >= 0 ? QStringView(原文).sliced(p.原起点, p.原终点 - p.原起点) : QStringView(p.新);
        const qsizetype n = std::min(piece.size(), 当前.size() - prefix);
        const auto [a, b] = std::mismatch(piece.begin(), piece.begin() + n, 当前.begin() + prefix);
        prefix += a - piece.begin();
        if (a != piece.end()) {
            differs = true;
            break;
        }
    }
    const qsizetype total = 长度();
    if (!differs && prefix == 当前.size() && total == 当前.size())
        return;
    // The common end, not reaching into the common beginning.
    qsizetype suffix = 0;
    const qsizetype limit = std::min(total, 当前.size()) - prefix;
    for (auto it = 片_.rbegin(); it != 片_.rend() && suffix < limit; ++it) {
        const QStringView piece = it->原起点 >= 0 ? QStringView(原文).sliced(it->原起点, it->原终点 - it->原起点) : QStringView(it->新);
        qsizetype k = 0;
        const qsizetype n = std::min(piece.size(), limit - suffix);
        while (k < n && piece[piece.size() - 1 - k] == 当前[当前.size() - 1 - suffix - k])
            ++k;
        suffix += k;
        if (k < piece.size())
            break;
    }
    // A surrogate pair stays in one piece.
    if (prefix > 0 && prefix < 当前.size() && 当前.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && 当前.size() - suffix > prefix && 当前.at(当前.size() - suffix).isLowSurrogate())
        --suffix;
    替换(原文, prefix, total - suffix, 当前.mid(prefix, 当前.size() - suffix - prefix));
}

std::optional<QByteArray> 拼接字节(const 原字节表& table, const 拼接表& pieces, const QString& 原文, 拼接失败* 原因)
{
    const auto fail = [原因](拼接失败 why) {
        if (原因 != nullptr)
            *原因 = why;
        return std::nullopt;
    };
    if (原因 != nullptr)
        *原因 = 拼接失败::无;
    if (!table.有效() || 原文.size() != table.文本长度())
        return fail(拼接失败::无效);
    const QByteArray& bytes = table.字节();
    QByteArray out;
    out.reserve(bytes.size() + 1024);
    out.append(bytes.left(table.标记长度()));
    for (const 拼接表::片& p : pieces.片表()) {
        if (p.原起点 >= 0) {
            const std::optional<qsizetype> from = table.字节位置(p.原起点, 原文);
            const std::optional<qsizetype> to = table.字节位置(p.原终点, 原文);
            if (!from || !to)
                return fail(拼接失败::切开坏字节);
            out.append(QByteArrayView(bytes).sliced(table.标记长度() + *from, *to - *from));
            continue;
        }
        const std::optional<QByteArray> encoded = 编码文本(p.新, table.编码(), false);
        if (!encoded)
            return fail(拼接失败::无法编码);
        out.append(*encoded);
    }
    return out;
}

#include "texttools/normaliser.h"

#include "css/css_syntax.h"
#include "texttools/find_and_save.h"

#include <QStringEncoder>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using css::syntax::Token;
using css::syntax::TokenType;
using css::syntax::Tokenizer;

constexpr QStringView kBreak = u"\r\n";

// What stands before the white space and comments being laid out: decides what they become.
enum class Before : quint8 {
    Start,    // the start of the text
    Layout,   // ";", "{" or "}": the line break after it is the layout's, white space beside it goes
    Prelude,  // an at-keyword: white space before a "(" right after it goes ("@media(")
    Colon,    // ":": white space between it and a ";" or "}" is a whole value ("--x: ;") and stays
    Token,    // any other token: white space between it and the next one stays
    Sticky,   // a bad string or a lone "\": the line break after it ends it, so it stays as written
};

bool isLayout(TokenType type)
{
    return type == TokenType::Semicolon || type == TokenType::LeftBrace || type == TokenType::RightBrace;
}

// A stretch of a piece's source between two tokens: white space, or one or more comments.
struct GapPart {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool comments = false;
};

// The laid-out text, written through a pointer into room made beforehand (more is made when a
// token runs past the stretch that was counted).
class Output {
public:
    explicit Output(qsizetype room)
    {
        m_text.resize(room);
        m_at = begin();
        m_end = m_at + room;
    }
    void append(QStringView text)
    {
        make(text.size());
        std::copy_n(text.utf16(), text.size(), m_at);
        m_at += text.size();
    }
    void append(char16_t c)
    {
        make(1);
        *m_at++ = c;
    }
    QString take()
    {
        m_text.resize(m_at - begin());
        return std::move(m_text);
    }

private:
    char16_t* begin() { return reinterpret_cast<char16_t*>(m_text.data()); }
    void make(qsizetype n)
    {
        if (m_end - m_at >= n)
            return;
        const qsizetype used = m_at - begin();
        m_text.resize(std::max(used + n, m_text.size() + m_text.size() / 2 + 16));
        m_at = begin() + used;
        m_end = begin() + m_text.size();
    }

    QString m_text;
    char16_t* m_at = nullptr;
    char16_t* m_end = nullptr;
};

// Lays out one stretch of the text: from a place where a token begins, with what stands before
// it, through the first token that ends at or past a stop (a url() read whole), or the end.
class PieceWriter {
public:
    PieceWriter(QStringView source, qsizetype begin, Before before, Output& out)
        : m_source(source), m_tokens(source, begin, source.size()), m_lastEnd(begin), m_before(before), m_out(out)
    {
        m_gap.reserve(8);
    }

    // Returns where it stopped: just after the token that reached the stop, or the end.
    qsizetype run(qsizetype stop)
    {
        for (;;) {
            const Token t = m_tokens.next();
            if (t.begin > m_lastEnd)
                addGapPart(GapPart{m_lastEnd, t.begin, true});
            if (t.type == TokenType::Whitespace) {
                addGapPart(GapPart{t.begin, t.end, false});
                m_lastEnd = t.end;
                continue;
            }
            if (!m_gap.empty())
                writeGap(t);
            if (t.type == TokenType::EndOfInput)
                return m_tokens.position();
            writeToken(t);
            m_lastEnd = m_tokens.position();
            if (m_lastEnd >= stop)
                return m_lastEnd;
        }
    }

    Before before() const { return m_before; }

private:
    QStringView text(qsizetype begin, qsizetype end) const { return m_source.sliced(begin, end - begin); }

    void addGapPart(const GapPart& part)
    {
        m_gapHasSpace = m_gapHasSpace || !part.comments;
        m_gap.push_back(part);
        // Between two tokens any number of comments and white space may stand: once there is
        // white space among them, all but the last can be written (only the last one depends on
        // the token after them), so that they are never held.
        if (m_gap.size() >= 64 && m_gapHasSpace)
            writeGapParts(m_gap.size() - 1, nullptr);
    }

    // The white space and comments in front of next.
    void writeGap(const Token& next)
    {
        writeGapParts(m_gap.size(), &next);
        m_gapWritten = 0;
        m_gapHasSpace = false;
    }

    // Writes the first count parts held; next is the token after the gap when they are the last.
    void writeGapParts(std::size_t count, const Token* next)
    {
        const bool nextIsToken = next != nullptr && next->type != TokenType::EndOfInput;
        // Comments right between two tokens: a line break after them would separate the two (or
        // give an empty value white space).
        const bool glued = !m_gapHasSpace && m_before != Before::Start && m_before != Before::Layout && nextIsToken
            && (!isLayout(next->type) || m_before == Before::Colon);
        for (std::size_t j = 0; j < count; ++j) {
            const GapPart& part = m_gap[j];
            const std::size_t i = m_gapWritten + j;  // its place in the whole gap
            if (part.comments) {
                writeComments(part, !glued);
                continue;
            }
            if (i == 0 && m_before == Before::Sticky) {
                m_out.append(text(part.begin, part.end));
                continue;
            }
            // After comments the line break stands for the white space; beside ";", "{" and
            // "}" the layout's line breaks do.
            if (i > 0 || m_before == Before::Layout)
                continue;
            if (next != nullptr && j + 1 == count && nextIsToken) {
                if (isLayout(next->type) && m_before != Before::Colon)
                    continue;
                // The start of a prelude, like the start of the text, has no white space that
                // counts.
                if (next->type == TokenType::LeftParen && (m_before == Before::Start || m_before == Before::Prelude))
                    continue;
            }
            m_out.append(u' ');
        }
        m_gap.erase(m_gap.begin(), m_gap.begin() + std::ptrdiff_t(count));
        m_gapWritten += count;
    }

    // One or more comments written one after the other, each ended by a line break unless
    // breaks is false; one left open at the end of the text gets none.
    void writeComments(const GapPart& part, bool breaks)
    {
        qsizetype at = part.begin;
        while (at < part.end) {
            const qsizetype close = m_source.indexOf(QStringView(u"*/"), at + 2);
            const bool closed = close >= 0 && close + 2 <= part.end;
            const qsizetype end = closed ? close + 2 : part.end;
            m_out.append(text(at, end));
            if (closed && breaks)
                m_out.append(kBreak);
            at = end;
        }
    }

    void writeToken(const Token& t)
    {
        switch (t.type) {
        case TokenType::Semicolon:
            m_out.append(QStringView(u";\r\n"));
            m_before = Before::Layout;
            return;
        case TokenType::LeftBrace:
            m_out.append(QStringView(u"{\r\n"));
            m_before = Before::Layout;
            return;
        case TokenType::RightBrace:
            m_out.append(QStringView(u"}\r\n\r\n"));
            m_before = Before::Layout;
            return;
        case TokenType::Function:
            if (css::syntax::nameEquals(m_source, t, QLatin1StringView("url"))) {
                // url("…"): everything up to its ")" stays as written.
                m_tokens.skipBlock(TokenType::Function);
                m_out.append(text(t.begin, m_tokens.position()));
                m_before = Before::Token;
                return;
            }
            break;
        case TokenType::BadString:
            m_out.append(text(t.begin, t.end));
            m_before = Before::Sticky;
            return;
        case TokenType::Delim:
            if (t.isDelim(m_source, u'\\')) {
                m_out.append(u'\\');
                m_before = Before::Sticky;
                return;
            }
            break;
        default:
            break;
        }
        m_out.append(text(t.begin, t.end));
        m_before = t.type == TokenType::AtKeyword ? Before::Prelude
                   : t.type == TokenType::Colon   ? Before::Colon
                                                  : Before::Token;
    }

    QStringView m_source;
    Tokenizer m_tokens;
    qsizetype m_lastEnd;
    Before m_before;
    Output& m_out;
    std::vector<GapPart> m_gap;  // the white space and comments not yet written since the last token
    std::size_t m_gapWritten = 0;  // of the gap, parts written already
    bool m_gapHasSpace = false;    // there is white space in the gap
};

struct Piece {
    QString text;
    qsizetype stopped = 0;
    Before before = Before::Start;  // what stands before the text after it
};

// Room for the laid-out text of source[begin, stop): every ";", "{" and comment may gain a line
// break, every "}" two; white space only ever shrinks.
qsizetype roomFor(QStringView source, qsizetype begin, qsizetype stop)
{
    qsizetype room = stop - begin + 16;
    const char16_t* chars = reinterpret_cast<const char16_t*>(source.data());
    for (qsizetype i = begin; i < stop; ++i) {
        switch (chars[i]) {
        case u';':
        case u'{':
        case u'/':
            room += 2;
            break;
        case u'}':
            room += 4;
            break;
        default:
            break;
        }
    }
    return room;
}

Piece layOutPiece(QStringView source, qsizetype begin, qsizetype stop, Before before)
{
    Piece piece;
    Output out(roomFor(source, begin, std::min(stop, source.size())));
    PieceWriter writer(source, begin, before, out);
    piece.stopped = writer.run(stop);
    piece.before = writer.before();
    piece.text = out.take();
    return piece;
}

// Where the pieces begin: 0, then just after a "}" near each further share of the text. Only a
// guess (the "}" may stand in a comment or a string): the piece before must stop exactly there,
// after a "}" token, for the piece to count.
std::vector<qsizetype> findCuts(QStringView text, int pieces)
{
    const qsizetype share = text.size() / pieces;
    std::vector<qsizetype> cuts{0};
    for (int k = 1; k < pieces; ++k) {
        const qsizetype brace = text.indexOf(u'}', std::max(share * k, cuts.back()));
        if (brace < 0 || brace + 1 >= text.size())
            break;
        cuts.push_back(brace + 1);
    }
    return cuts;
}

int pieceCount(qsizetype size, const 规范化分段& pieces)
{
    const int threads = pieces.threads > 0 ? pieces.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    const qsizetype share = std::max<qsizetype>(pieces.minPiece, 1);
    return int(std::clamp<qsizetype>(size / share, 1, std::clamp(threads, 1, 16)));
}

// Lays the text out in pieces and hands each piece's text to take, in order.
template <typename Take>
void layOut(const QString& text, const 规范化分段& pieces, Take&& take)
{
    const QStringView source(text);
    std::vector<qsizetype> cuts = findCuts(source, pieceCount(source.size(), pieces));
    cuts.push_back(source.size());
    const std::size_t count = cuts.size() - 1;

    // Every piece after the first is laid out on a thread of its own as if a "}" stood before it;
    // the first on this thread.
    std::vector<Piece> laidOut(count);
    std::vector<std::jthread> workers(count);
    for (std::size_t k = 1; k < count; ++k)
        workers[k] = std::jthread([&, k] { laidOut[k] = layOutPiece(source, cuts[k], cuts[k + 1], Before::Layout); });
    laidOut[0] = layOutPiece(source, 0, cuts[1], Before::Start);

    // A piece counts when the one before stopped exactly where it begins, after a "}": then it
    // holds what one pass over the whole text writes from there. Else the text from where that
    // one stopped is laid out again here, in order.
    qsizetype at = 0;
    Before before = Before::Start;
    for (std::size_t k = 0; k < count; ++k) {
        if (workers[k].joinable())
            workers[k].join();
        Piece piece = std::move(laidOut[k]);
        if (at >= cuts[k + 1])
            continue;  // laid out already, by a token or comment that ran past this piece
        if (at != cuts[k] || before != (k == 0 ? Before::Start : Before::Layout))
            piece = layOutPiece(source, at, cuts[k + 1], before);
        at = piece.stopped;
        before = piece.before;
        take(std::move(piece.text));
    }
}

}  // namespace

void 规范化文本到(const QString& text, const std::function<void(QStringView)>& write, const 规范化分段& pieces)
{
    layOut(text, pieces, [&](QString&& part) { write(part); });
}

std::vector<QString> 规范化文本分段(const QString& text, const 规范化分段& pieces)
{
    std::vector<QString> parts;
    layOut(text, pieces, [&](QString&& part) { parts.push_back(std::move(part)); });
    return parts;
}

QString 规范化文本(const QString& text, const 规范化分段& pieces)
{
    std::vector<QString> parts = 规范化文本分段(text, pieces);
    if (parts.size() == 1)
        return std::move(parts.front());
    qsizetype size = 0;
    for (const QString& part : parts)
        size += part.size();
    QString result;
    result.reserve(size);
    for (QString& part : parts) {
        result.append(part);
        part = QString();
    }
    return result;
}

QString 规范化文本(const QString& text)
{
    return 规范化文本(text, 规范化分段{});
}

QString 规范化文本写出(const QString& text, const 源格式& format, const std::function<void(QByteArrayView)>& write)
{
    const QByteArray encoding = format.编码.isEmpty() ? QByteArrayLiteral("UTF-8") : format.编码;
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0) {
        // UTF-8 holds every character: written as each stretch is laid out.
        QStringEncoder utf8(QStringEncoder::Utf8, format.有BOM ? QStringEncoder::Flag::WriteBom
                                                              : QStringEncoder::Flag::Default);
        规范化文本到(text, [&](QStringView part) { write(QByteArray(utf8.encode(part))); });
        return {};
    }
    const QString normalised = 规范化文本(text);
    // UTF-16 and UTF-32 are recognised again on reading only by their byte-order mark.
    const bool bom = format.有BOM || encoding.toUpper().startsWith("UTF-16") || encoding.toUpper().startsWith("UTF-32");
    if (const std::optional<QByteArray> bytes = 编码文本(normalised, encoding, bom)) {
        write(*bytes);
        return {};
    }
    if (const std::optional<QByteArray> bytes = 编码文本(声明为UTF8(normalised), QByteArrayLiteral("UTF-8"), format.有BOM))
        write(*bytes);
    return QStringLiteral("文本中有 %1 编码无法表示的字符，已改用 UTF-8 编码输出。").arg(编码名称(encoding));
}

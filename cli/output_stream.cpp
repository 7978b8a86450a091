/*
 * Collects UTF-16 text, ASCII literals, numbers and ready UTF-8 in one 1 MiB buffer and hands it
 * to the C stream when the next piece would not fit. Each append first calls 腾出 for room, then
 * copies at used_ and moves used_ on. The first failed write or flush sets failed_; from then on
 * buffered bytes are dropped and 完成 returns false. The destructor also ends with 完成, so the FILE
 * must still be open then.
 */
#include "cli/output_stream.h"

#include "cli/json_text.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace cli {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 20;
// The most bytes one UTF-16 code unit becomes (a surrogate pair is 4 bytes for 2 units).
constexpr std::size_t kMaxBytesPerUnit = 3;

// UTF-16 to UTF-8, as QString::toUtf8 does it: a lone surrogate becomes "?".
char* utf8(QStringView text, char* out)
{
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    while (s < end) {
        const char16_t c = *s++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
            // U+1F33E arrives as D83C DF3E and leaves as F0 9F 8C BE.
            const char32_t u = QChar::surrogateToUcs4(c, *s++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *out++ = '?';
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads errno, so it has to run directly after the call that failed.
void 报告写出失败()
{
    const QString message = QStringLiteral("写出结果失败：") + QString::fromLocal8Bit(std::strerror(errno));
    std::fputs(message.toUtf8().append('\n').constData(), stderr);
}

}  // namespace

输出流::输出流(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

输出流::~输出流()
{
    // The result is lost here; a caller that needs it calls 完成 itself first.
    完成();
}

void 输出流::写出缓冲()
{
    if (used_ > 0 && !failed_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
        failed_ = true;
        报告写出失败();
    }
    // Emptied even after a failure, so that 腾出 still makes room and later output is dropped
    // instead of running past the buffer.
    used_ = 0;
}

void 输出流::腾出(std::size_t bytes)
{
    // used_ never exceeds the buffer size, so the subtraction cannot wrap. A request above
    // kBufferSize cannot be met, even by an empty buffer.
    if (buffer_.size() - used_ < bytes)
        写出缓冲();
}

void 输出流::写(QStringView text)
{
    // In pieces that always fit the buffer; a surrogate pair is never cut.
    constexpr qsizetype kPiece = qsizetype(kBufferSize / kMaxBytesPerUnit / 2);
    while (!text.isEmpty()) {
        qsizetype n = std::min(text.size(), kPiece);
        // A high surrogate at the end waits for the next piece, because utf8 would turn each lone
        // half into "?". A full piece is 174762 units, so n stays well above zero and the loop
        // advances.
        if (n < text.size() && QChar::isHighSurrogate(text[n - 1].unicode()))
            --n;
        腾出(std::size_t(n) * kMaxBytesPerUnit);
        used_ = std::size_t(utf8(text.first(n), buffer_.data() + used_) - buffer_.data());
        text = text.sliced(n);
    }
}

void 输出流::写(QLatin1StringView text)
{
    // Our own Latin-1 literals are ASCII.
    腾出(std::size_t(text.size()));
    std::memcpy(buffer_.data() + used_, text.data(), std::size_t(text.size()));
    used_ += std::size_t(text.size());
}

void 输出流::写字节(QByteArrayView utf8)
{
    while (!utf8.isEmpty()) {
        // Asks for the whole rest or, if that is longer, an empty buffer: 2.5 MiB goes in as 1, 1
        // and 0.5 MiB.
        腾出(std::min<std::size_t>(std::size_t(utf8.size()), buffer_.size()));
        const std::size_t n = std::min<std::size_t>(std::size_t(utf8.size()), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, utf8.data(), n);
        used_ += n;
        utf8 = utf8.sliced(qsizetype(n));
    }
}

void 输出流::写数(qint64 n)
{
    // The longest value, -9223372036854775808, takes 20 characters and the terminating zero.
    char digits[24];
    const int size = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    写(QLatin1StringView(digits, size));
}

void 输出流::写json字符串(QStringView text)
{
    写JSON字符串(text, [this](QStringView piece) { 写(piece); });
}

bool 输出流::完成()
{
    写出缓冲();
    // Skipped once a write has failed, which keeps the message to a single one.
    if (!failed_ && std::fflush(file_) != 0) {
        failed_ = true;
        报告写出失败();
    }
    return !failed_;
}

}  // namespace cli

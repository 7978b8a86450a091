/*
 * Collects encoded bytes in a 1 MiB buffer and passes them to a stdio file or a callback. Writers
 * secure room through reserve(), which empties the buffer when space is short. UTF-16 text goes
 * through the stateful encoder; ASCII and ready UTF-8 bypass it and must first settle a high
 * surrogate it still holds.
 */
#include "output/utf8_sink.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace output {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 20;
// The most UTF-16 code units encoded at once: their UTF-8 (at most 3 bytes a unit, and a
// character the encoder held back) always fits the buffer.
constexpr qsizetype kPiece = qsizetype(kBufferSize / 4);
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

Utf8Sink::Utf8Sink(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

Utf8Sink::Utf8Sink(Target target) : target_(std::move(target)), buffer_(kBufferSize) {}

Utf8Sink::~Utf8Sink()
{
    finish();
}

void Utf8Sink::writeBuffer()
{
    if (used_ > 0 && !failed_) {
        const QByteArrayView bytes(buffer_.data(), qsizetype(used_));
        if (file_ != nullptr) {
            if (std::fwrite(bytes.data(), 1, used_, file_) != used_) {
                failed_ = true;
                errorNumber_ = errno;
            }
        } else if (target_ && !target_(bytes)) {
            failed_ = true;
        }
    }
    // Cleared even after a failure: later output is dropped, yet reserve() still delivers the room
    // its callers rely on.
    used_ = 0;
}

void Utf8Sink::reserve(std::size_t bytes)
{
    if (buffer_.size() - used_ < bytes)
        writeBuffer();
}

// A high surrogate the encoder holds is followed by something other than text: it stands alone.
void Utf8Sink::endPendingSurrogate()
{
    if (!pendingSurrogate_)
        return;
    pendingSurrogate_ = false;
    // Makes the encoder forget the held half, which would otherwise surface in the next text.
    encoder_.resetState();
    reserve(3);
    std::memcpy(buffer_.data() + used_, kReplacement, 3);
    used_ += 3;
}

void Utf8Sink::write(QStringView text)
{
    while (!text.isEmpty()) {
        const QStringView piece = text.first(std::min(text.size(), kPiece));
        reserve(std::size_t(encoder_.requiredSpace(piece.size())));
        char* const end = encoder_.appendToBuffer(buffer_.data() + used_, piece);
        used_ = std::size_t(end - buffer_.data());
        text = text.sliced(piece.size());
        // A cut inside a pair does no harm: the encoder joins the held half to the next piece.
        pendingSurrogate_ = piece.back().isHighSurrogate();
    }
}

void Utf8Sink::write(QLatin1StringView ascii)
{
    endPendingSurrogate();
    writeUtf8(QByteArrayView(ascii.data(), ascii.size()));
}

void Utf8Sink::write(char c)
{
    endPendingSurrogate();
    reserve(1);
    buffer_[used_++] = c;
}

void Utf8Sink::writeNumber(qint64 n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    writeUtf8(QByteArrayView(digits, end - digits));
}

void Utf8Sink::writeUtf8(QByteArrayView bytes)
{
    endPendingSurrogate();
    while (!bytes.isEmpty()) {
        // Asks for one whole buffer at most, so larger input goes in rounds: 2.5 MiB into an empty
        // buffer is copied as 1, 1 and 0.5 MiB.
        reserve(std::min<std::size_t>(std::size_t(bytes.size()), buffer_.size()));
        const std::size_t n = std::min<std::size_t>(std::size_t(bytes.size()), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes = bytes.sliced(qsizetype(n));
    }
}

bool Utf8Sink::finish()
{
    endPendingSurrogate();
    writeBuffer();
    // fwrite() may leave bytes in stdio's own buffer, so a full disk can first show up here.
    if (!failed_ && file_ != nullptr && std::fflush(file_) != 0) {
        failed_ = true;
        errorNumber_ = errno;
    }
    return !failed_;
}

}  // namespace output

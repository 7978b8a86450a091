/*
 * Encodes UTF-16 text as UTF-8 straight into the writer's buffer, one code point at a time.
 */
#include "analysis/text_sink.h"

namespace analysis {

void SinkWriter::writeText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            m_buffer.append(char(c));
            continue;
        }
        // The ++i below passes over the second half of the pair: D83D DE00 is U+1F600 and gives
        // the bytes F0 9F 98 80.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            m_buffer.append(char(0xC0 | (c >> 6)));
            m_buffer.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            m_buffer.append(char(0xE0 | (c >> 12)));
            m_buffer.append(char(0x80 | ((c >> 6) & 0x3F)));
            m_buffer.append(char(0x80 | (c & 0x3F)));
        } else {
            m_buffer.append(char(0xF0 | (c >> 18)));
            m_buffer.append(char(0x80 | ((c >> 12) & 0x3F)));
            m_buffer.append(char(0x80 | ((c >> 6) & 0x3F)));
            m_buffer.append(char(0x80 | (c & 0x3F)));
        }
    }
    // Checked once after the whole text, so a long text can grow the buffer past kChunk, but no
    // code point is split between two chunks.
    if (m_buffer.size() >= kChunk)
        flush();
}

}  // namespace analysis

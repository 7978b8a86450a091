#pragma once
// Where the statistics are written: a function that takes UTF-8 text piece by piece (a file,
// standard output, a buffer), fed through a writer that gathers small pieces into chunks.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <charconv>
#include <functional>

namespace analysis {

using TextSink = std::function<void(QByteArrayView)>;

class SinkWriter {
public:
    explicit SinkWriter(const TextSink& sink) : m_sink(sink) { m_buffer.reserve(kChunk + 256); }
    ~SinkWriter() { flush(); }
    SinkWriter(const SinkWriter&) = delete;
    SinkWriter& operator=(const SinkWriter&) = delete;

    void write(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void write(char c)
    {
        m_buffer.append(c);
        if (m_buffer.size() >= kChunk)
            flush();
    }
    // UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
    void writeText(QStringView text);
    void writeNumber(qint64 n)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        write(QByteArrayView(digits, end - digits));
    }
    void flush()
    {
        if (!m_buffer.isEmpty()) {
            m_sink(m_buffer);
            m_buffer.clear();
        }
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;
    const TextSink& m_sink;
    QByteArray m_buffer;
};

}  // namespace analysis

#pragma once
// UTF-8 output written as it goes: texts are encoded (QStringEncoder) piece by piece into one
// buffer, which is handed to the target whenever it fills, so that no output is ever held whole
// in memory. Every command of qinghe-css writes through one of these, and so do the statistics'
// JSON object and report wherever they go.
//
// The encoder keeps its state from one text to the next: the output is the UTF-8 of everything
// written, in order, as if it were one text. A surrogate pair split between two writes stays one
// character; a lone surrogate becomes U+FFFD.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringEncoder>
#include <QStringView>

#include <cstdio>
#include <functional>
#include <vector>

namespace output {

class Utf8Sink {
public:
    // Takes the bytes of one full buffer; false when they could not be written.
    using Target = std::function<bool(QByteArrayView)>;

    // Writes to the file (standard output by default); finish() flushes it.
    explicit Utf8Sink(std::FILE* file = stdout);
    explicit Utf8Sink(Target target);
    ~Utf8Sink();  // writes out what is buffered
    Utf8Sink(const Utf8Sink&) = delete;
    Utf8Sink& operator=(const Utf8Sink&) = delete;

    void write(QStringView text);
    // ASCII text (the programs' own literals).
    void write(QLatin1StringView ascii);
    void write(char c);
    void writeNumber(qint64 n);
    // Text already in UTF-8, as it is.
    void writeUtf8(QByteArrayView bytes);
    // For code that streams QStringView pieces to a callable.
    void operator()(QStringView text) { write(text); }

    // Writes out what is buffered (and flushes the file). False when any write failed.
    bool finish();
    bool failed() const { return failed_; }
    // The errno of the first write to the file that failed (0: none, or not a file).
    int errorNumber() const { return errorNumber_; }

private:
    void reserve(std::size_t bytes);
    void writeBuffer();
    void endPendingSurrogate();

    std::FILE* file_ = nullptr;
    Target target_;
    QStringEncoder encoder_{QStringEncoder::Utf8};
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool pendingSurrogate_ = false;  // the last text written ended in a high surrogate
    bool failed_ = false;
    int errorNumber_ = 0;
};

}  // namespace output

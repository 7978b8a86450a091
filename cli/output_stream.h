#pragma once
// Standard output of the batch command: texts are converted to UTF-8 piece by piece into one
// buffer that is written whenever it fills, so that no output is ever held whole in memory.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>

#include <cstdio>
#include <vector>

namespace cli {

class 输出流 {
public:
    explicit 输出流(std::FILE* file = stdout);
    ~输出流();
    输出流(const 输出流&) = delete;
    输出流& operator=(const 输出流&) = delete;

    void 写(QStringView text);
    void 写(QLatin1StringView text);
    void 写(char c) { 写(QLatin1StringView(&c, 1)); }
    void 写数(qint64 n);
    // Text already in UTF-8, as it is, of any length.
    void 写字节(QByteArrayView utf8);
    // A JSON string literal for text, quotes included.
    void 写json字符串(QStringView text);
    void operator()(QStringView text) { 写(text); }

    // Writes out what is buffered and flushes. False when any write failed; the message
    // ("写出结果失败：…") has gone to standard error once.
    bool 完成();

private:
    void 腾出(std::size_t bytes);
    void 写出缓冲();

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace cli

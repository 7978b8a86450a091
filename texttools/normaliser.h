#pragma once
// The text normaliser behind "规范化": the text is laid out again in one uniform shape, one
// declaration a line: white space between tokens becomes a single space, a line break follows
// every ";" and "{", two follow every "}" (an empty line between rules), one follows every
// comment, and the white space beside ";", "{" and "}" goes. Line breaks written are CR LF.
//
// It works on the tokens of the text as CSS reads them, so that what it writes reads as the same
// tokens: strings, url() and comments are copied as they stand (a ";" or "}" in them breaks
// nothing), and white space between two tokens stays, as one space, except where a value, a
// block or a prelude begins or ends, where CSS never counts it: beside ";", "{" and "}", before
// a "(" right after an at-keyword ("@media (" becomes "@media(") and at the start of the text.
// After a comment the line break stands for it. A space before any other "(" stays ("and ("
// would be the function "and(", and calc() needs white space around + and -). A comment written
// between two tokens with no white space around it gets no line break after it, since one would
// separate them ("a/**/.b"). A bad string or a lone "\" keeps the line break that ends it.
//
// Long texts are laid out in pieces on several threads; the result is the same, character for
// character, as laying it out on one.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

struct 源格式;

// How a long text is laid out in pieces.
struct 规范化分段 {
    int threads = 0;                  // at most this many at once; 0: one per core (at most 16)
    qsizetype minPiece = 256 * 1024;  // characters; a text shorter than two pieces is one piece
};

QString 规范化文本(const QString& text);
QString 规范化文本(const QString& text, const 规范化分段& pieces);

// The normalised text in consecutive stretches (one for a short text): joined, they are
// 规范化文本(text). No stretch ends inside a token or a comment.
std::vector<QString> 规范化文本分段(const QString& text, const 规范化分段& pieces = {});

// The normalised text handed to write in consecutive stretches, in order; the whole text is
// never put together.
void 规范化文本到(const QString& text, const std::function<void(QStringView)>& write,
                  const 规范化分段& pieces = {});

// The normalised text as the bytes of a file in format (its encoding, with its byte-order mark
// when it had one), handed to write in consecutive stretches: what the file's own encoding and
// "@charset" say, the result says too. When that encoding cannot hold the text, it is UTF-8, with
// an "@charset" at its start changed to name UTF-8, and the message saying so is returned (else
// an empty text).
QString 规范化文本写出(const QString& text, const 源格式& format, const std::function<void(QByteArrayView)>& write);

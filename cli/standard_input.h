#pragma once
// "-" as a source: the sheet read from standard input, decoded as a file is (byte-order mark,
// @charset, UTF-8, else GB18030), at most as large as a file may be. Its name in headings and
// messages is "标准输入".
#include <QString>
#include <QStringList>

namespace html {
class Document;
struct StyleSheet;
}

namespace cli {

inline const QString k标准输入 = QStringLiteral("标准输入");

inline bool 是标准输入(const QString& source)
{
    return source == QLatin1String("-");
}

// Reads standard input into sheet (href "标准输入"); with parse, its rules too. False with the
// message in Chinese when it cannot be read, is too large or is not text. bom, when given, says
// whether the bytes began with a byte-order mark.
bool 读标准输入(html::StyleSheet* sheet, bool parse, QString* error, bool* bom = nullptr);

// The sources into doc, in order, as the document window loads several files (empty entries
// skipped), "-" as standard input. Sources that cannot be read are reported together and left
// out; false then.
bool 读入来源(html::Document& doc, const QStringList& sources);

}  // namespace cli

/*
 * Loads stylesheets into a document, taking "-" from standard input and other names through the
 * document's own file loading. Standard input passes a size limit, decoding and a check for NUL
 * before anything is stored, so a refused input leaves the caller's sheet untouched. A source that
 * fails does not stop the ones after it: the reasons are gathered and shown in one message at the
 * end, and the sheets that could be read stay in the document.
 */
#include "cli/standard_input.h"

#include "output/system_error.h"
#include "css/css_engine.h"
#include "platform/dialogs.h"
#include "rules/html_document.h"
#include "rules/html_document_p.h"
#include "texttools/find_and_save.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace cli {

namespace {

// At most limit bytes of standard input, and whether it ended there; errno on a read error.
bool 读字节(QByteArray& bytes, qint64 limit, int& errorNumber)
{
    constexpr qint64 kPiece = qint64(1) << 20;
    // Each round grows the buffer by up to 1 MiB and cuts it back to what read() delivered, since
    // a pipe may hand over less than was asked.
    while (bytes.size() < limit) {
        const qsizetype at = bytes.size();
        const qint64 want = std::min(kPiece, limit - at);
        bytes.resize(at + qsizetype(want));
        const ssize_t n = ::read(STDIN_FILENO, bytes.data() + at, std::size_t(want));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n <= 0) {
            bytes.resize(at);
            errorNumber = n < 0 ? errno : 0;
            return n == 0;
        }
        bytes.resize(at + qsizetype(n));
    }
    return true;
}

}  // namespace

bool 读标准输入(html::StyleSheet* sheet, bool parse, QString* error, bool* bom)
{
    QByteArray bytes;
    int errorNumber = 0;
    // One byte more than allowed is asked for, so a size above the maximum proves the input too
    // large without reading the rest.
    if (!读字节(bytes, html::kMaxLocalSheetBytes + 1, errorNumber)) {
        *error = QStringLiteral("无法读取%1：%2").arg(k标准输入, output::systemErrorText(errorNumber));
        return false;
    }
    if (bytes.size() > html::kMaxLocalSheetBytes) {
        *error = QStringLiteral("%1太大，最多只能读入 %2 MB 的CSS。").arg(k标准输入).arg(html::kMaxLocalSheetBytes >> 20);
        return false;
    }
    // Needs the raw bytes, so it comes before they are dropped below.
    if (bom != nullptr)
        *bom = 识别源格式(bytes.first(std::min<qsizetype>(bytes.size(), 4)), {}).有BOM;
    css::DecodedText decoded = css::decodeStyleSheet(bytes);
    // Frees the raw copy before the rules are parsed.
    bytes = QByteArray();
    // NUL never occurs in a stylesheet: such content is binary.
    if (decoded.text.contains(QChar(0))) {
        *error = QStringLiteral("无法打开%1。内容含有空字符（NUL），不是文本格式的CSS。").arg(k标准输入);
        return false;
    }
    sheet->href = k标准输入;
    sheet->encoding = decoded.encoding;
    sheet->cssText = std::move(decoded.text);
    if (parse)
        html::fillRules(sheet, sheet->cssText);
    return true;
}

bool 读入来源(html::Document& doc, const QStringList& sources)
{
    QStringList errors;
    for (const QString& source : sources) {
        QString error;
        if (是标准输入(source)) {
            html::StyleSheet sheet;
            if (读标准输入(&sheet, true, &error))
                doc.styleSheets().append(std::move(sheet));
            else
                errors.append(error);
        } else if (!source.isEmpty() && !doc.createStyleSheet(source, &error)) {
            errors.append(error.isEmpty() ? QStringLiteral("无法读取CSS文件：") + source : error);
        }
    }
    if (errors.isEmpty())
        return true;
    platform::showMessage(nullptr, errors.join(QLatin1Char('\n')), platform::MessageIcon::Critical);
    return false;
}

}  // namespace cli

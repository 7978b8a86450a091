#pragma once
// Shared inside the HTML engine: turning the bytes of a stylesheet into a filled sheet.
#include "platform/html_engine.h"

#include <QByteArray>

namespace html {

// Decodes bytes (protocolEncoding: an HTTP charset, when known), refuses binary content and
// fills sheet->cssText, encoding and rules. href is left as it is.
bool decodeAndFillSheet(const QByteArray& bytes, const QByteArray& protocolEncoding,
                        StyleSheet* sheet, QString* error);

}  // namespace html

#pragma once
// Shared inside the HTML engine: turning the bytes of a stylesheet into a filled sheet.
#include "rules/html_document.h"

#include <QByteArray>

namespace html {

// A local stylesheet may be large (generated bundles of 50 or 64 MB load fine), but a file past
// this size is refused before it is read.
constexpr qint64 kMaxLocalSheetBytes = qint64(256) * 1024 * 1024;

// Decodes bytes (protocolEncoding: an HTTP charset, when known), refuses binary content and
// fills sheet->cssText, encoding and rules. href is left as it is. The bytes are let go before
// the text is parsed.
bool decodeAndFillSheet(QByteArray bytes, const QByteArray& protocolEncoding, StyleSheet* sheet,
                        QString* error);

}  // namespace html

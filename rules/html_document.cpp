// The document and stylesheet object model: local stylesheet files are read, decoded and
// parsed here, without any browser.
#include "rules/html_document.h"

#include "css/css_engine.h"
#include "output/system_error.h"
#include "platform/whole_file.h"
#include "rules/html_document_p.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace html {

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// "file:///a/b.css" and "/a/b.css" both name /a/b.css.
QString localPathOf(const QString& pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(pathOrUrl);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return pathOrUrl;
}

// Reads the whole file, but never more than limit bytes.
QByteArray readAtMost(QFile& file, qint64 limit)
{
    return platform::readWholeFile(file, limit);
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

}  // namespace

Rule StyleSheet::rule(qsizetype i) const
{
    Rule out;
    if (!parsed || i < 0 || i >= parsed->ruleCount())
        return out;
    out.selectorText = parsed->selector(i).toString();
    const qsizetype n = parsed->declarationCount(i);
    for (qsizetype j = 0; j < n; ++j) {
        const css::DeclarationRecord& d = parsed->declaration(i, j);
        if (j > 0)
            out.style.cssText += QLatin1Char(';');
        out.style.cssText += parsed->name(d);
        out.style.cssText += QLatin1Char(':');
        out.style.cssText += parsed->value(d);
    }
    return out;
}

void fillRules(StyleSheet* sheet, const QString& text)
{
    // A long sheet is parsed in pieces on several threads; the records are those of one parse.
    sheet->parsed = std::make_shared<const css::Sheet>(css::parseStyleSheetInPieces(text));
}

namespace {

// Decodes bytes into sheet->cssText and encoding; false for binary content.
bool decodeSheet(const QByteArray& bytes, const QByteArray& protocolEncoding, StyleSheet* sheet,
                 QString* error)
{
    css::DecodedText decoded = css::decodeStyleSheet(bytes, protocolEncoding);
    // NUL never occurs in a stylesheet: such content is a binary file (checked after decoding,
    // so that UTF-16 text with its many zero bytes is not mistaken for one).
    if (decoded.text.contains(QChar(0))) {
        setError(error, QStringLiteral("内容含有空字符（NUL），不是文本格式的CSS文件。"));
        return false;
    }
    sheet->encoding = decoded.encoding;
    sheet->cssText = std::move(decoded.text);
    return true;
}

}  // namespace

bool decodeAndFillSheet(QByteArray bytes, const QByteArray& protocolEncoding, StyleSheet* sheet,
                        QString* error)
{
    if (!decodeSheet(bytes, protocolEncoding, sheet, error))
        return false;
    bytes = QByteArray();
    fillRules(sheet, sheet->cssText);
    return true;
}

bool readStyleSheetFile(const QString& path, StyleSheet* sheet, QString* error)
{
    const QString localPath = localPathOf(path);
    if (localPath.isEmpty()) {
        setError(error, QStringLiteral("没有给出CSS文件的路径。"));
        return false;
    }
    const QFileInfo info(localPath);
    if (!info.exists()) {
        setError(error, QStringLiteral("文件不存在：%1").arg(localPath));
        return false;
    }
    if (info.isDir()) {
        setError(error, QStringLiteral("这是一个文件夹，不是CSS文件：%1").arg(localPath));
        return false;
    }
    if (info.size() > kMaxLocalSheetBytes) {
        setError(error, QStringLiteral("文件太大（%1 MB），最多只能打开 %2 MB 的CSS文件：%3")
                            .arg(megabytes(info.size()), megabytes(kMaxLocalSheetBytes), localPath));
        return false;
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法读取文件：%1（%2）").arg(localPath, output::chineseSystemError(file.errorString())));
        return false;
    }
    QByteArray bytes = readAtMost(file, kMaxLocalSheetBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("无法读取文件：%1（%2）").arg(localPath, output::chineseSystemError(file.errorString())));
        return false;
    }
    if (bytes.size() > kMaxLocalSheetBytes) {
        setError(error, QStringLiteral("文件太大，最多只能打开 %1 MB 的CSS文件：%2")
                            .arg(megabytes(kMaxLocalSheetBytes), localPath));
        return false;
    }
    StyleSheet loaded;
    loaded.href = path;
    QString contentError;
    if (!decodeSheet(bytes, {}, &loaded, &contentError)) {
        setError(error, QStringLiteral("无法打开文件：%1。%2").arg(localPath, contentError));
        return false;
    }
    *sheet = std::move(loaded);
    return true;
}

bool loadStyleSheetFile(const QString& path, StyleSheet* sheet, QString* error)
{
    // The file's bytes are gone before the text is parsed.
    if (!readStyleSheetFile(path, sheet, error))
        return false;
    fillRules(sheet, sheet->cssText);
    return true;
}

bool Document::createStyleSheet(const QString& path, QString* error)
{
    // While the preview page is being written the page links the file (the view reads it when
    // shown); the sheet is also read here when it can be.
    if (writing_)
        linkedFiles_.append(localPathOf(path));
    StyleSheet sheet;
    if (!loadStyleSheetFile(path, &sheet, error))
        return false;
    sheets_.append(std::move(sheet));
    return true;
}

void Document::open(const QString& type)
{
    Q_UNUSED(type);  // only "text/html" is ever written
    markup_.clear();
    linkedFiles_.clear();
    sheets_.clear();
    errors_.clear();
    notes_.clear();
    writing_ = true;
}

void Document::write(const QString& text)
{
    if (!writing_)  // writing into a closed document opens it anew
        open(QStringLiteral("text/html"));
    markup_ += text;
}

void Document::close()
{
    if (!writing_)
        return;
    writing_ = false;
    if (closeHandler_)
        closeHandler_();
}

void Document::reset(const QString& url)
{
    url_ = url;
    sheets_.clear();
    markup_.clear();
    linkedFiles_.clear();
    errors_.clear();
    notes_.clear();
    writing_ = false;
}

}  // namespace html

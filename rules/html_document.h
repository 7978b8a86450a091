#pragma once
// The HTML engine's document and stylesheet object model that the document window and the batch
// command walk.
//
// Local files (one or several) never need a browser: createStyleSheet reads, decodes and parses
// the file and the sheet's rules are there when it returns; the document's url is "about:blank"
// and each sheet's href is the path as given. Web pages are loaded by Qt WebEngine in a hidden
// page of an off-the-record profile; the linked sheets' text is fetched by the program itself, and
// once the wait has ended, the hidden page (web/browser.h) lists the page's sheets.
#include "css/css_engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace html {

// A rule of the flat rules collection as the object model lists it, built when asked.
struct RuleStyle {
    QString cssText;  // declarations as "name:value" joined by ";"
};

struct Rule {
    QString selectorText;
    RuleStyle style;
};

struct StyleSheet {
    QString href;     // as written; empty for a sheet embedded in the page
    QString cssText;  // the whole sheet as decoded
    // The engine's rules, declarations and at-rules over cssText (which they share). Null
    // until the sheet is filled.
    std::shared_ptr<const css::Sheet> parsed;
    QByteArray encoding;  // what the text was decoded from (files and fetched sheets)
    // A sheet brought in by an @import: the href of the sheet that imports it, and what the
    // import states after the address (media queries, supports(), layer), if anything. Its own
    // href is then the address it was read from, in full.
    QString importedBy;
    QString importCondition;

    qsizetype ruleCount() const { return parsed ? parsed->ruleCount() : 0; }
    // Rule i (from 0) in the object model's form: for tests and diagnostics.
    Rule rule(qsizetype i) const;
};

class StyleSheetCollection {
public:
    int length() const { return int(sheets_.size()); }
    // The sheet at index, or nullptr for a bad index.
    const StyleSheet* item(int index) const
    {
        return index >= 0 && index < sheets_.size() ? &sheets_[index] : nullptr;
    }
    StyleSheet* item(int index) { return index >= 0 && index < sheets_.size() ? &sheets_[index] : nullptr; }
    void append(StyleSheet sheet) { sheets_.append(std::move(sheet)); }
    void clear() { sheets_.clear(); }

private:
    QList<StyleSheet> sheets_;
};

class Document {
public:
    explicit Document(QString url = QStringLiteral("about:blank")) : url_(std::move(url)) {}

    QString url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    const StyleSheetCollection& styleSheets() const { return sheets_; }
    StyleSheetCollection& styleSheets() { return sheets_; }

    // Appends the sheet read from the local file at path. On failure nothing is appended,
    // false is returned and *error (when given) holds a message in Chinese.
    bool createStyleSheet(const QString& path, QString* error = nullptr);

    // Replaces the document with generated markup (the preview page).
    void open(const QString& type);
    void write(const QString& text);
    void close();
    QString markup() const { return markup_; }
    // The local stylesheets added by createStyleSheet since the last open(), in order.
    QStringList linkedFiles() const { return linkedFiles_; }
    bool isOpenForWriting() const { return writing_; }

    // What went wrong while the document was filled (a page that failed to load, a linked
    // sheet that could not be fetched), in Chinese, in the order it happened.
    QStringList errors() const { return errors_; }
    void addError(const QString& message) { errors_.append(message); }
    // What the user should know although nothing failed (an import that would repeat a sheet
    // of its own chain, an address the source may not read), in Chinese, in order.
    QStringList notes() const { return notes_; }
    void addNote(const QString& message) { notes_.append(message); }

    // Runs when close() ends writing (the preview shows the page then).
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    // Empties the document in place (sheets, markup, links, errors, notes) and gives it a new url.
    void reset(const QString& url);

private:
    QString url_;
    StyleSheetCollection sheets_;
    QString markup_;
    QStringList linkedFiles_;
    bool writing_ = false;
    QStringList errors_;
    QStringList notes_;
    std::function<void()> closeHandler_;
};

// Reads, decodes and parses one local stylesheet file. Errors (missing, a folder, unreadable,
// binary, too large) give false with a message in Chinese.
bool loadStyleSheetFile(const QString& path, StyleSheet* sheet, QString* error);
// The same without parsing: href, cssText and encoding only (for the text tools).
bool readStyleSheetFile(const QString& path, StyleSheet* sheet, QString* error);
// Parses decoded text into sheet->parsed (the text is shared, not copied).
void fillRules(StyleSheet* sheet, const QString& text);

}  // namespace html

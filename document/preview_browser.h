#pragma once
// The preview view: generated pages with their linked local stylesheets, shown without scripts.
#include "rules/html_document.h"

#include <QWidget>
#include <memory>

namespace html {

// The preview browser (WebBrowser1): a view that runs no JavaScript.
class PreviewBrowser : public QWidget {
    Q_OBJECT
public:
    explicit PreviewBrowser(QWidget* parent = nullptr);
    ~PreviewBrowser() override;

    void setSilent(bool silent);
    // Makes the view's profile now rather than at the first page. The first profile of the
    // process starts the web engine, which starts its helper processes by forking this one:
    // cheap while the process is small, a good part of a second once it holds a big document.
    void 预备();
    void navigate(const QString& url);
    // The document the next page is written into; after close() the view shows it.
    Document* document();
    void refresh();
    // What the view was last given (for tests): the markup with the linked sheets.
    QString shownMarkup() const;

Q_SIGNALS:
    void pageShown();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace html

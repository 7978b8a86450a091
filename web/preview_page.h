#pragma once
// The preview's page and profile: generated pages with their local stylesheets, no scripts.
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

namespace web {

// An off-the-record profile that keeps nothing: no cache, no persistent cookies, no spell check.
std::unique_ptr<QWebEngineProfile> makePreviewProfile();

// A page of profile (which must outlive it) that runs no JavaScript, opens no windows, loads no
// plugins or icons and stays the page it was given; it may read the local stylesheets it links.
// The view that shows it lists no window of its own to screen readers.
QWebEnginePage* makePreviewPage(QWebEngineProfile* profile, QObject* parent);

}  // namespace web
